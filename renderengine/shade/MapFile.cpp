// IFF bit-plane and TGA pictures read by the engine itself, into 32-bit pixels (alpha, red, green, blue bytes).
//
// The palettes hold 256 entries: colour maps with more entries are read only as far as they fit, and a TGA index
// outside the palette reads opaque black. Only rows and columns inside the caller's buffer are stored.
#include "renderengine/shade/MapFile.h"

#include <cctype>
#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/services/EngineCommon.h"
#include "renderengine/services/Err.h"
#include "renderengine/services/Helpers.h"
#include "renderengine/services/PStr.h"
#include "renderengine/services/Rle.h"

namespace {

const PixelWord kOpaqueBlack = Pixel_Make(255, 0, 0, 0);

enum class FileKind { None, Ilbm, Tga };

FileKind KindOfName(EngineFile* file) {
    const unsigned char* leaf = ANIO_LeafName(file);
    if (leaf == nullptr) return FileKind::None;
    char name[256];
    int n = leaf[0];
    for (int i = 0; i < n; ++i) name[i] = char(std::toupper(leaf[1 + i]));
    name[n] = 0;
    if (std::strstr(name, ".IFF") != nullptr) return FileKind::Ilbm;
    if (std::strstr(name, ".TGA") != nullptr) return FileKind::Tga;
    return FileKind::None;
}

void SetRunState(EngineFile* file, bool raw) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    if (r == nullptr) return;
    r->rle.count = raw ? 0x7FFFFFFF : 0;
    r->rle.value = 0;
}

void ClearBuffer(uint8_t* buffer, int32_t rowStep, int32_t height) {
    if (buffer != nullptr && rowStep > 0 && height > 0) std::memset(buffer, 0, size_t(int64_t(rowStep) * height));
}

void StorePixel(uint8_t* buffer, int32_t rowStep, int32_t x, int32_t y, PixelWord p) {
    std::memcpy(buffer + int64_t(y) * rowStep + int64_t(x) * 4, &p, 4);
}

uint8_t Widen5(uint32_t c) { return uint8_t((c << 3) | (c >> 2)); }

TgaHeader ReadTgaHeader(EngineFile* file) {
    TgaHeader h{};
    h.idLength = BFIO_ReadByte(file);
    h.colourMapType = BFIO_ReadByte(file);
    h.imageType = BFIO_ReadByte(file);
    h.colourMapOrigin = BFIO_ReadInt16LE(file);
    h.colourMapLength = BFIO_ReadInt16LE(file);
    h.colourMapDepth = BFIO_ReadByte(file);
    h.xOrigin = BFIO_ReadInt16LE(file);
    h.yOrigin = BFIO_ReadInt16LE(file);
    h.width = BFIO_ReadInt16LE(file);
    h.height = BFIO_ReadInt16LE(file);
    h.pixelDepth = BFIO_ReadByte(file);
    h.descriptor = BFIO_ReadByte(file);
    return h;
}

// One plane row: bits for the width's columns, then the padding up to a multiple of 16 columns.
template <typename Use>
void ReadPlaneRow(EngineFile* file, int32_t width, Use use) {
    int32_t padded = (width + 15) & ~15;
    uint8_t byte = 0;
    for (int32_t x = 0; x < padded; ++x) {
        if ((x & 7) == 0) byte = Rle_ReadPackBitsByte(file);
        if (x < width) use(x, (byte >> (7 - (x & 7))) & 1);
    }
}

}  // namespace

bool MapFile_ReadInfo(EngineFile* file, EngineRect* rect, int32_t* depth, int32_t* imageCount) {
    switch (KindOfName(file)) {
    case FileKind::Ilbm: return Ilbm_ReadInfo(file, rect, depth, imageCount);
    case FileKind::Tga: return Tga_ReadInfo(file, rect, depth, imageCount);
    default: return false;
    }
}

bool MapFile_ReadPixels(EngineFile* file, EngineRect* rect, int32_t* depth, int32_t* imageCount, uint8_t* buffer,
                        int32_t rowStep) {
    switch (KindOfName(file)) {
    case FileKind::Ilbm: return Ilbm_ReadPixels(file, rect, depth, imageCount, buffer, rowStep);
    case FileKind::Tga: return Tga_ReadPixels(file, rect, depth, imageCount, buffer, rowStep);
    default: return false;
    }
}

// --- IFF ---------------------------------------------------------------------------------------------------------

namespace {
// IFF writers follow a chunk of odd size with a pad byte that its size does not count.
int64_t Padded(int64_t size) { return size + (size & 1); }
}  // namespace

int64_t Ilbm_ReadBitmapHeader(EngineFile* file, IlbmHeader* h) {
    int64_t size = int64_t(BFIO_ReadInt32(file));
    int64_t start = BFIO_Position(file);
    if (size >= 20) {
        h->width = BFIO_ReadInt16(file);
        h->height = BFIO_ReadInt16(file);
        h->xOrigin = int16_t(BFIO_ReadInt16(file));
        h->yOrigin = int16_t(BFIO_ReadInt16(file));
        h->planes = BFIO_ReadByte(file);
        h->masking = BFIO_ReadByte(file);
        h->compression = BFIO_ReadByte(file);
        h->pad = BFIO_ReadByte(file);
        h->transparent = BFIO_ReadInt16(file);
        h->xAspect = BFIO_ReadByte(file);
        h->yAspect = BFIO_ReadByte(file);
        h->pageWidth = int16_t(BFIO_ReadInt16(file));
        h->pageHeight = int16_t(BFIO_ReadInt16(file));
    }
    BFIO_Seek(file, start + Padded(size));
    return Padded(size) + 4;
}

int64_t Ilbm_ReadColorMap(EngineFile* file, uint32_t palette[256]) {
    int64_t n = int64_t(BFIO_ReadInt32(file));
    int64_t start = BFIO_Position(file);
    int64_t entries = n / 3;
    // Entries past the palette's 256 are left unread; the seek below passes them.
    for (int64_t i = 0; i < entries && i < 256 && !Err_Aborted(); ++i) {
        uint8_t r = BFIO_ReadByte(file), g = BFIO_ReadByte(file), b = BFIO_ReadByte(file);
        palette[i] = Pixel_Make(255, r, g, b);
    }
    for (int64_t i = entries; i < 256; ++i) palette[i] = kOpaqueBlack;
    BFIO_Seek(file, start + Padded(n));
    return Padded(n) + 4;
}

bool Ilbm_FindBody(EngineFile* file, IlbmHeader* h, uint32_t palette[256]) {
    for (int i = 0; i < 256; ++i) palette[i] = kOpaqueBlack;
    std::memset(h, 0, sizeof *h);
    if (BFIO_ReadInt32(file) != FourCC("FORM")) return false;
    int64_t remaining = int64_t(BFIO_ReadInt32(file));
    if (BFIO_ReadInt32(file) != FourCC("ILBM")) return false;
    remaining -= 4;
    while (remaining > 7 && !Err_Aborted()) {
        uint32_t tag = BFIO_ReadInt32(file);
        remaining -= 4;
        if (tag == FourCC("BMHD")) {
            remaining -= Ilbm_ReadBitmapHeader(file, h);
        } else if (tag == FourCC("CMAP")) {
            remaining -= Ilbm_ReadColorMap(file, palette);
        } else if (tag == FourCC("BODY")) {
            return h->width != 0 && h->height != 0 && h->compression <= 1 &&
                   ((h->planes >= 1 && h->planes <= 8) || h->planes == 24) && h->masking <= 8;
        } else {
            int64_t size = Padded(int64_t(BFIO_ReadInt32(file)));
            BFIO_Skip(file, size);
            remaining -= size + 4;
        }
    }
    return false;
}

namespace {
int32_t IlbmDepth(const IlbmHeader& h) { return h.planes == 24 && h.masking == 8 ? 32 : 24; }
}  // namespace

bool Ilbm_ReadInfo(EngineFile* file, EngineRect* rect, int32_t* depth, int32_t* imageCount) {
    if (!BFIO_Open(file)) return false;
    IlbmHeader h;
    static uint32_t palette[256];
    bool found = Ilbm_FindBody(file, &h, palette);
    if (found) {
        Rec_SetRect(rect, h.xOrigin, h.yOrigin, h.xOrigin + int32_t(h.width), h.yOrigin + int32_t(h.height));
        *depth = IlbmDepth(h);
        *imageCount = 1;
    }
    BFIO_Close(file);
    return found && !Err_Aborted();
}

void Ilbm_DecodeIndexedPlanes(EngineFile* file, uint8_t* buffer, int32_t rowStep, const IlbmHeader* h,
                              const uint32_t palette[256], int32_t roomWidth, int32_t roomHeight) {
    int32_t width = h->width;
    uint8_t* indices = nullptr;
    static uint8_t rowIndices[65536];
    indices = rowIndices;
    int32_t rows = rowStep == 0 ? 1 : int32_t(h->height);
    for (int32_t y = 0; y < rows && !Err_Aborted(); ++y) {
        std::memset(indices, 0, size_t(width));
        for (int32_t plane = 0; plane < h->planes; ++plane)
            ReadPlaneRow(file, width, [&](int32_t x, int bit) { indices[x] |= uint8_t(bit << plane); });
        if (y >= roomHeight) continue;
        for (int32_t x = 0; x < width && x < roomWidth; ++x) StorePixel(buffer, rowStep, x, y, palette[indices[x]]);
    }
}

void Ilbm_DecodeDeepPlanes(EngineFile* file, uint8_t* buffer, int32_t rowStep, const IlbmHeader* h,
                           int32_t roomWidth, int32_t roomHeight) {
    int32_t width = h->width;
    int32_t alphaPlanes = h->masking;
    uint8_t scale[256];
    for (int i = 0; i < 256; ++i) scale[i] = 255;
    if (alphaPlanes != 8 && alphaPlanes > 0) {
        int32_t top = (1 << alphaPlanes) - 1;
        for (int32_t i = 0; i <= top; ++i) scale[i] = uint8_t(i * 255 / top);
    }
    static uint8_t channels[65536][4];
    int32_t rows = rowStep == 0 ? 1 : int32_t(h->height);
    for (int32_t y = 0; y < rows && !Err_Aborted(); ++y) {
        std::memset(channels, 0, size_t(width) * 4);
        for (int32_t plane = 0; plane < 24 + alphaPlanes; ++plane) {
            int channel = plane < 24 ? 1 + plane / 8 : 0;
            int bitIndex = plane < 24 ? plane % 8 : plane - 24;
            ReadPlaneRow(file, width, [&](int32_t x, int bit) { channels[x][channel] |= uint8_t(bit << bitIndex); });
        }
        if (y >= roomHeight) continue;
        for (int32_t x = 0; x < width && x < roomWidth; ++x) {
            uint8_t a = alphaPlanes == 8 ? channels[x][0] : scale[channels[x][0]];
            StorePixel(buffer, rowStep, x, y, Pixel_Make(a, channels[x][1], channels[x][2], channels[x][3]));
        }
    }
}

bool Ilbm_ReadPixels(EngineFile* file, EngineRect* rect, int32_t* depth, int32_t* imageCount, uint8_t* buffer,
                     int32_t rowStep) {
    int32_t roomWidth = rect->width, roomHeight = rect->height;
    if (!BFIO_Open(file)) return false;
    IlbmHeader h;
    static uint32_t palette[256];
    bool decoded = false;
    if (Ilbm_FindBody(file, &h, palette)) {
        Rec_SetRect(rect, 0, 0, h.width, h.height);
        *depth = IlbmDepth(h);
        *imageCount = 1;
        ClearBuffer(buffer, rowStep, roomHeight);
        int64_t size = int64_t(BFIO_ReadInt32(file));
        int64_t start = BFIO_Position(file);
        SetRunState(file, h.compression == 0);
        if (h.planes == 24) Ilbm_DecodeDeepPlanes(file, buffer, rowStep, &h, roomWidth, roomHeight);
        else Ilbm_DecodeIndexedPlanes(file, buffer, rowStep, &h, palette, roomWidth, roomHeight);
        BFIO_Seek(file, start + size);
        decoded = true;
    }
    BFIO_Close(file);
    return decoded && !Err_Aborted();
}

// --- TGA -----------------------------------------------------------------------------------------------------------

bool Tga_ReadInfo(EngineFile* file, EngineRect* rect, int32_t* depth, int32_t* imageCount) {
    if (!BFIO_Open(file)) return false;
    TgaHeader h = ReadTgaHeader(file);
    Rec_SetRect(rect, 0, 0, h.width, h.height);
    *depth = h.pixelDepth == 32 ? 32 : 24;
    *imageCount = 1;
    BFIO_Close(file);
    return !Err_Aborted();
}

bool Tga_ReadColorMap(EngineFile* file, const TgaHeader* h, uint32_t palette[256]) {
    for (uint32_t i = 0; i < 256; ++i) palette[i] = Pixel_Make(255, uint8_t(i), uint8_t(i), uint8_t(i));
    if (h->colourMapType == 0) return true;
    if (h->colourMapType != 1) return false;
    if (!(h->colourMapOrigin < h->colourMapLength && h->colourMapLength <= 256)) return false;
    int32_t n = h->colourMapLength;
    for (int32_t i = 0; i < n && !Err_Aborted(); ++i) {
        switch (h->colourMapDepth) {
        case 0: return true;
        case 8: {
            uint8_t v = BFIO_ReadByte(file);
            palette[i] = Pixel_Make(255, v, v, v);
            break;
        }
        case 15:
        case 16: {
            uint32_t v = BFIO_ReadInt16LE(file);
            palette[i] = Pixel_Make(255, uint8_t(((v >> 10) & 31) * 255 / 31), uint8_t(((v >> 5) & 31) * 255 / 31),
                                    uint8_t((v & 31) * 255 / 31));
            break;
        }
        case 24:
        case 32: {
            uint8_t b = BFIO_ReadByte(file), g = BFIO_ReadByte(file), r = BFIO_ReadByte(file);
            if (h->colourMapDepth == 32) BFIO_ReadByte(file);
            palette[i] = Pixel_Make(255, r, g, b);
            break;
        }
        default: return false;
        }
    }
    return !Err_Aborted();
}

bool Tga_DecodeRows(EngineFile* file, const EngineRect* rect, uint8_t* buffer, int32_t rowStep, const TgaHeader* h,
                    const uint32_t palette[256], bool raw) {
    int32_t roomHeight = rect->height, roomWidth = rect->width;
    ClearBuffer(buffer, rowStep, roomHeight);
    bool topDown = (h->descriptor & 0x20) != 0;
    SetRunState(file, raw);
    int32_t height = h->height, width = h->width;
    for (int32_t row = 0; row < height && !Err_Aborted(); ++row) {
        int32_t y = topDown ? row : height - 1 - row;
        bool rowInside = y < roomHeight;
        for (int32_t x = 0; x < width; ++x) {
            PixelWord p;
            switch (h->pixelDepth) {
            case 8: {
                int32_t index = int32_t(Rle_ReadTgaByte8(file)) - int32_t(h->colourMapOrigin);
                p = index >= 0 && index < 256 ? palette[index] : kOpaqueBlack;
                break;
            }
            case 15:
            case 16: {
                uint32_t v = uint32_t(Rle_ReadTgaValue16(file)) & 0xFFFF;
                p = Pixel_Make(255, Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31));
                break;
            }
            case 24: {
                PixelWord f = Rle_ReadTgaPixel24(file);   // alpha 255, then blue, green, red
                p = Pixel_Make(255, Pixel_Byte(f, 3), Pixel_Byte(f, 2), Pixel_Byte(f, 1));
                break;
            }
            default: {
                PixelWord f = Rle_ReadTgaPixel32(file);   // blue, green, red, alpha
                p = Pixel_Make(Pixel_Byte(f, 3), Pixel_Byte(f, 2), Pixel_Byte(f, 1), Pixel_Byte(f, 0));
                break;
            }
            }
            if (rowInside && x < roomWidth) StorePixel(buffer, rowStep, x, y, p);
        }
    }
    return !Err_Aborted();
}

bool Tga_ReadPixels(EngineFile* file, EngineRect* rect, int32_t* depth, int32_t* imageCount, uint8_t* buffer,
                    int32_t rowStep) {
    if (!BFIO_Open(file)) return false;
    TgaHeader h = ReadTgaHeader(file);
    *depth = h.pixelDepth == 32 ? 32 : 24;
    *imageCount = 1;
    BFIO_Skip(file, h.idLength);
    static uint32_t palette[256];
    bool mapped = Tga_ReadColorMap(file, &h, palette);
    bool ok = false;
    bool raw = h.imageType >= 1 && h.imageType <= 3;
    bool needs8 = h.imageType == 1 || h.imageType == 3 || h.imageType == 9 || h.imageType == 11;
    bool known = raw || (h.imageType >= 9 && h.imageType <= 11);
    bool depthOk = h.pixelDepth == 8 || h.pixelDepth == 15 || h.pixelDepth == 16 || h.pixelDepth == 24 ||
                   h.pixelDepth == 32;
    if (mapped && known && depthOk && (!needs8 || h.pixelDepth == 8))
        ok = Tga_DecodeRows(file, rect, buffer, rowStep, &h, palette, raw);
    BFIO_Close(file);
    return ok && !Err_Aborted();
}
