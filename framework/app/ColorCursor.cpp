// Colour cursors from Mac 'crsr' resources.
//
// The colour part of the native cursor is drawn where the resource's mask is set and is black elsewhere,
// and the AND mask is the resource's mask inverted, so that the screen shows through exactly where the
// cursor is transparent.
#include "framework/app/ColorCursor.h"

#include "framework/app/DiskImage.h"
#include "framework/app/internal/DecoderStream.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "framework/util/FWMemoryStream.h"

#include <cstring>
#include <vector>

using namespace diskimage_internal;

bool FW_DecodeColorCursor(FWStream& stream, FWColorCursorData& cursor) {
    cursor = FWColorCursorData{};
    Skip(stream, 2);    // cursor type
    Skip(stream, 18);   // offsets to the pixel map and data, expanded data, its depth and handle
    Skip(stream, 32);   // the 1-bit image
    uint8_t mask[32];
    ReadBytes(stream, mask, 32);
    cursor.hotSpotV = stream.ReadSInt16();
    cursor.hotSpotH = stream.ReadSInt16();
    const bool hotSpotInside = cursor.hotSpotV >= 0 && cursor.hotSpotV < 16 && cursor.hotSpotH >= 0 && cursor.hotSpotH < 16;
    Skip(stream, 12);   // rest of the cursor header, the pixel map's base address
    const int32_t rowBytes = stream.ReadUInt16() & 0x3FFF;
    Skip(stream, 26);
    const int32_t pixelSize = stream.ReadSInt16();
    Skip(stream, 16);
    if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8 && pixelSize != 16 && pixelSize != 32)
        return false;
    if (rowBytes < 16 * pixelSize / 8 || !hotSpotInside) return false;
    std::vector<uint8_t> rows(size_t(rowBytes) * 16);
    ReadBytes(stream, rows.data(), uint32_t(rows.size()));

    uint32_t table[256] = {};
    table[1] = 0xFFFFFF;
    if (pixelSize <= 8) {
        Skip(stream, 6);   // seed, flags
        const int32_t count = int32_t(stream.ReadSInt16()) + 1;
        for (int32_t i = 0; i < count; ++i) {
            const uint16_t index = stream.ReadUInt16();
            const uint32_t red = stream.ReadUInt16() >> 8, green = stream.ReadUInt16() >> 8, blue = stream.ReadUInt16() >> 8;
            if (index >= 256) return false;
            table[index] = red << 16 | green << 8 | blue;
        }
    }

    for (int32_t v = 0; v < 16; ++v) {
        const uint8_t* row = rows.data() + size_t(v) * size_t(rowBytes);
        for (int32_t h = 0; h < 16; ++h) {
            const bool inside = mask[2 * v + h / 8] >> (7 - h % 8) & 1;
            if (!inside) {
                cursor.andMask[4 * v + h / 8] |= uint8_t(0x80 >> (h % 8));
                continue;
            }
            uint32_t rgb;
            if (pixelSize <= 8) {
                const int32_t perByte = 8 / pixelSize;
                const int32_t shift = 8 - pixelSize * (h % perByte + 1);
                rgb = table[(row[h / perByte] >> shift) & ((1 << pixelSize) - 1)];
            } else if (pixelSize == 16) {
                const uint32_t w = uint32_t(row[2 * h]) << 8 | row[2 * h + 1];
                auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
                rgb = widen(w >> 10 & 31) << 16 | widen(w >> 5 & 31) << 8 | widen(w & 31);
            } else {
                rgb = uint32_t(row[4 * h + 1]) << 16 | uint32_t(row[4 * h + 2]) << 8 | row[4 * h + 3];
            }
            cursor.color[16 * v + h] = rgb;
        }
    }
    return true;
}

HBITMAP FW_MakeDIBImage(int32_t width, int32_t height, const void* rows, int32_t depth, int32_t tableCount,
                        const RGBQUAD* table) {
    if (width <= 0 || height <= 0 || tableCount < 0 || tableCount > 256) return nullptr;
    std::vector<uint8_t> header(sizeof(BITMAPINFO) + 256 * sizeof(RGBQUAD), 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = -height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = WORD(depth);
    info->bmiHeader.biCompression = BI_RGB;
    for (int32_t i = 0; i < tableCount && table; ++i) {
        info->bmiColors[i] = table[i];
        info->bmiColors[i].rgbReserved = 0;
    }
    HDC display = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    void* bits = nullptr;
    HBITMAP image = CreateDIBSection(display, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    DeleteDC(display);
    if (!image || !bits) return image;
    const size_t rowLength = (size_t(width) * size_t(depth) + 31) / 32 * 4;
    if (rows) std::memcpy(bits, rows, rowLength * size_t(height));
    return image;
}

bool FW_ReadColorCursor(FWStream& stream, HBITMAP* colorImage, HBITMAP* maskImage, int16_t* hotSpotV,
                        int16_t* hotSpotH) {
    *colorImage = nullptr;
    *maskImage = nullptr;
    FWColorCursorData cursor;
    if (!FW_DecodeColorCursor(stream, cursor)) return false;
    const RGBQUAD blackAndWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    *maskImage = FW_MakeDIBImage(16, 16, cursor.andMask, 1, 2, blackAndWhite);
    *colorImage = FW_MakeDIBImage(16, 16, cursor.color, 32, 0, nullptr);
    if (!*maskImage || !*colorImage) {
        if (*maskImage) DeleteObject(*maskImage);
        if (*colorImage) DeleteObject(*colorImage);
        *colorImage = *maskImage = nullptr;
        return false;
    }
    *hotSpotV = cursor.hotSpotV;
    *hotSpotH = cursor.hotSpotH;
    return true;
}

HCURSOR FW_GetColorCursor(int32_t id) {
    Rsrc_Handle handle = Rsrc_GetResource(FW_FourCC("crsr"), id);
    if (!handle) return nullptr;
    FWMemoryStream stream(kFWReadOnly, kFWBigEndian, handle->data, uint32_t(std::max(Rsrc_GetHandleSize(handle), 0)));
    HBITMAP color = nullptr, mask = nullptr;
    int16_t v = 0, h = 0;
    bool decoded = false;
    try {
        decoded = FW_ReadColorCursor(stream, &color, &mask, &v, &h);
    } catch (const FWException&) {
        decoded = false;
    }
    if (!decoded) return nullptr;
    ICONINFO info{};
    info.fIcon = FALSE;
    info.xHotspot = DWORD(h);
    info.yHotspot = DWORD(v);
    info.hbmMask = mask;
    info.hbmColor = color;
    HCURSOR cursor = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(color);
    return cursor;
}
