// The icon and pattern decoders of DiskImage: black-and-white icons with masks, 8-bit and 4-bit icons
// on the Mac system colour tables, colour icons ('cicn') and pixel patterns ('ppat').
#include "framework/app/DiskImage.h"

#include "framework/app/internal/DecoderStream.h"
#include "framework/tarvik/Rsrc_Resources.h"

#include <algorithm>

using namespace diskimage_internal;

namespace {

bool gIconTablesBuilt = false;
uint32_t gIconTable8[256];
uint32_t gIconTable4[16];

const uint8_t kIconTable4Rgb[16][3] = {
    {0, 0, 0},     {252, 243, 5}, {255, 100, 2},  {221, 8, 6},     {242, 8, 132},   {70, 0, 65},
    {0, 0, 212},   {2, 171, 234}, {31, 183, 20},  {0, 100, 17},    {86, 44, 5},     {144, 113, 58},
    {192, 192, 192}, {128, 128, 128}, {64, 64, 64}, {0, 0, 0},
};

FWRect SquareBounds(int32_t size) { return FWRect(0, 0, int16_t(size), int16_t(size)); }

// The 1-bit family whose mask an 8-bit or 4-bit icon of this size uses.
uint32_t MaskFamilyFor(int32_t size) {
    return size == 32 ? FW_FourCC("ICN#") : size == 16 ? FW_FourCC("ics#") : FW_FourCC("icm#");
}

int32_t IconRowBytes(int32_t size) { return (size + 7) / 8; }

}  // namespace

void FW_InitIconColorTables() {
    if (gIconTablesBuilt) return;
    int i = 0;
    for (int r = 255; r >= 0; r -= 51)
        for (int g = 255; g >= 0; g -= 51)
            for (int b = 255; b >= 0; b -= 51)
                if (r || g || b) gIconTable8[i++] = FW_MakeColor32(255, uint8_t(r), uint8_t(g), uint8_t(b));
    for (int ramp = 0; ramp < 4; ++ramp) {
        for (int n = 15; n >= 1; --n) {
            if (n % 3 == 0) continue;
            const uint8_t v = uint8_t(17 * n);
            gIconTable8[i++] = ramp == 0   ? FW_MakeColor32(255, v, 0, 0)
                               : ramp == 1 ? FW_MakeColor32(255, 0, v, 0)
                               : ramp == 2 ? FW_MakeColor32(255, 0, 0, v)
                                           : FW_MakeColor32(255, v, v, v);
        }
    }
    gIconTable8[i] = FW_MakeColor32(255, 0, 0, 0);
    for (int k = 0; k < 16; ++k)
        gIconTable4[k] = FW_MakeColor32(255, kIconTable4Rgb[k][0], kIconTable4Rgb[k][1], kIconTable4Rgb[k][2]);
    gIconTablesBuilt = true;
}

uint32_t FW_IconColor8(uint8_t index) {
    FW_InitIconColorTables();
    return gIconTable8[index];
}

uint32_t FW_IconColor4(uint8_t index) {
    FW_InitIconColorTables();
    return gIconTable4[index & 15];
}

void DiskImage::ApplyMaskBits(const uint8_t* maskBytes, size_t maskLength, int32_t maskRowBytes) {
    if (!HasStorage() || maskRowBytes < 0) return;
    for (int32_t i = 0; i < Height(); ++i) {
        uint32_t* row = PixelRow(i);
        for (int32_t j = 0; j < Width(); ++j) {
            const size_t at = size_t(i) * size_t(maskRowBytes) + size_t(j / 8);
            const bool opaque = at < maskLength && (maskBytes[at] >> (7 - j % 8) & 1);
            row[j] = (row[j] & 0x00FFFFFF) | (opaque ? 0xFF000000u : 0u);
        }
    }
}

void DiskImage::ReadIconBits(FWStream& stream, int32_t size) {
    const int32_t rowBytes = IconRowBytes(size);
    std::vector<uint8_t> bits(size_t(rowBytes) * size_t(size));
    ReadBytes(stream, bits.data(), uint32_t(bits.size()));
    AllocateStorage(SquareBounds(size));
    for (int32_t i = 0; i < size; ++i) {
        uint32_t* row = PixelRow(i);
        for (int32_t j = 0; j < size; ++j) {
            const bool black = bits[size_t(i) * size_t(rowBytes) + size_t(j / 8)] >> (7 - j % 8) & 1;
            row[j] = black ? FW_MakeColor32(0, 0, 0, 0) : FW_MakeColor32(0, 255, 255, 255);
        }
    }
    ReadBytes(stream, bits.data(), uint32_t(bits.size()));   // the mask, as many bytes as the icon
    ApplyMaskBits(bits.data(), bits.size(), rowBytes);
}

namespace {

// Applies the mask of the 1-bit icon with the image's id, when that resource exists and is whole.
void ApplyFamilyMask(DiskImage& image, int32_t size) {
    Rsrc_Handle handle = Rsrc_GetResource(MaskFamilyFor(size), image.resourceId);
    if (!handle) return;
    const size_t iconBytes = size_t(IconRowBytes(size)) * size_t(size);
    const int32_t length = Rsrc_GetHandleSize(handle);
    if (length >= 0 && size_t(length) >= 2 * iconBytes) {
        const uint8_t* data = static_cast<const uint8_t*>(handle->data);
        image.ApplyMaskBits(data + iconBytes, iconBytes, IconRowBytes(size));
    }
    Rsrc_ReleaseResource(handle);
}

}  // namespace

void DiskImage::ReadIcon8(FWStream& stream, int32_t size) {
    FW_InitIconColorTables();
    std::vector<uint8_t> bytes(size_t(size) * size_t(size));
    ReadBytes(stream, bytes.data(), uint32_t(bytes.size()));
    AllocateStorage(SquareBounds(size));
    for (int32_t i = 0; i < size; ++i)
        for (int32_t j = 0; j < size; ++j) PixelRow(i)[j] = gIconTable8[bytes[size_t(i) * size_t(size) + size_t(j)]];
    ApplyFamilyMask(*this, size);
}

void DiskImage::ReadIcon4(FWStream& stream, int32_t size) {
    FW_InitIconColorTables();
    std::vector<uint8_t> bytes(size_t(size) * size_t(size) / 2);
    ReadBytes(stream, bytes.data(), uint32_t(bytes.size()));
    AllocateStorage(SquareBounds(size));
    for (int32_t i = 0; i < size; ++i) {
        for (int32_t j = 0; j < size; ++j) {
            const size_t k = size_t(i) * size_t(size) + size_t(j);
            PixelRow(i)[j] = gIconTable4[(bytes[k / 2] >> (k % 2 ? 0 : 4)) & 15];
        }
    }
    ApplyFamilyMask(*this, size);
}

void DiskImage::DecodeIconRows(FWStream& stream, int32_t rowBytes, int32_t pixelSize, const PictColorTable& table) {
    const int32_t width = Width();
    const int64_t used = (int64_t(width) * pixelSize + 7) / 8;
    if (used > rowBytes) throw DiskImageDamagedX("pixel rows shorter than their width");
    std::vector<uint8_t> row(size_t(rowBytes) + 4);
    auto tableColor = [&](uint32_t index) -> uint32_t {
        if (index >= table.size()) return 0;   // beyond the table: black
        return FW_MakeColor32(0, table[index].red, table[index].green, table[index].blue);
    };
    for (int32_t i = 0; i < Height(); ++i) {
        ReadBytes(stream, row.data(), uint32_t(rowBytes));
        uint32_t* out = PixelRow(i);
        for (int32_t j = 0; j < width; ++j) {
            uint32_t rgb;
            switch (pixelSize) {
            case 1:
            case 2:
            case 4:
            case 8: {
                const int32_t perByte = 8 / pixelSize;
                const int32_t shift = 8 - pixelSize * (j % perByte + 1);
                rgb = tableColor(uint32_t(row[size_t(j / perByte)] >> shift) & ((1u << pixelSize) - 1));
                break;
            }
            case 16: {
                const uint32_t w = uint32_t(row[2 * size_t(j)]) << 8 | row[2 * size_t(j) + 1];
                auto widen = [](uint32_t v) { return uint8_t((v << 3) | (v >> 2)); };
                rgb = FW_MakeColor32(0, widen(w >> 10 & 31), widen(w >> 5 & 31), widen(w & 31));
                break;
            }
            case 32: rgb = FW_MakeColor32(0, row[4 * size_t(j) + 1], row[4 * size_t(j) + 2], row[4 * size_t(j) + 3]); break;
            default: continue;
            }
            out[j] = (out[j] & 0xFF000000u) | rgb;
        }
    }
}

void DiskImage::ReadColorIcon(FWStream& stream) {
    Skip(stream, 4);   // base address
    const int32_t rowBytes = stream.ReadUInt16() & 0x3FFF;
    FWRect iconBounds;
    iconBounds.top = stream.ReadSInt16();
    iconBounds.left = stream.ReadSInt16();
    iconBounds.bottom = stream.ReadSInt16();
    iconBounds.right = stream.ReadSInt16();
    Skip(stream, 18);
    const int32_t pixelSize = stream.ReadSInt16();
    Skip(stream, 20);
    const int32_t maskRowBytes = stream.ReadUInt16();
    Skip(stream, 12);
    const int32_t iconRowBytes = stream.ReadUInt16();
    Skip(stream, 12);
    if (iconBounds.IsEmpty()) throw DiskImageDamagedX("colour icon with empty bounds");
    AllocateStorage(iconBounds);
    if (int64_t(maskRowBytes) * 8 < Width()) throw DiskImageDamagedX("colour icon mask rows too short");

    std::vector<uint8_t> maskBits(size_t(maskRowBytes) * size_t(Height()));
    ReadBytes(stream, maskBits.data(), uint32_t(maskBits.size()));
    ApplyMaskBits(maskBits.data(), maskBits.size(), maskRowBytes);
    Skip(stream, int64_t(iconRowBytes) * Height());   // the 1-bit icon

    PictColorTable table;
    ReadColorTable(stream, &table, pixelSize, true);
    DecodeIconRows(stream, rowBytes, pixelSize, table);
}

void DiskImage::ReadPattern(FWStream& stream) {
    const int64_t start = stream.GetPosition();
    const uint16_t type = stream.ReadUInt16();
    if (type == 0) {
        Skip(stream, 14);
        uint8_t rows[8];
        ReadBytes(stream, rows, 8);
        AllocateStorage(SquareBounds(8));
        for (int32_t i = 0; i < 8; ++i)
            for (int32_t j = 0; j < 8; ++j)
                PixelRow(i)[j] = (rows[i] >> (7 - j) & 1) ? FW_MakeColor32(255, 0, 0, 0) : FW_MakeColor32(255, 255, 255, 255);
    } else if (type == 2) {
        Skip(stream, 14);
        const uint8_t red = uint8_t(stream.ReadUInt16() >> 8);
        const uint8_t green = uint8_t(stream.ReadUInt16() >> 8);
        const uint8_t blue = uint8_t(stream.ReadUInt16() >> 8);
        AllocateStorage(SquareBounds(8));
        Fill(FWColor32{blue, green, red, 255});
    } else if (type == 1) {
        const int64_t pixMapOffset = stream.ReadUInt32();
        const int64_t pixDataOffset = stream.ReadUInt32();
        Skip(stream, 18);
        if (start + pixMapOffset > int64_t(stream.GetPosition())) Seek(stream, start + pixMapOffset);
        Skip(stream, 4);
        const int32_t rowBytes = stream.ReadUInt16() & 0x3FFF;
        FWRect patternBounds;
        patternBounds.top = stream.ReadSInt16();
        patternBounds.left = stream.ReadSInt16();
        patternBounds.bottom = stream.ReadSInt16();
        patternBounds.right = stream.ReadSInt16();
        if (patternBounds.IsEmpty()) throw DiskImageDamagedX("pattern with empty bounds");
        Skip(stream, 18);
        const int32_t pixelSize = stream.ReadSInt16();
        Skip(stream, 8);
        const int64_t tableOffset = stream.ReadUInt32();
        AllocateStorage(patternBounds);
        Fill(FWColor32{0, 0, 0, 255});

        Seek(stream, start + tableOffset);
        Skip(stream, 6);
        const uint16_t n = stream.ReadUInt16();
        PictColorTable table;
        if (n < 0x7FFF) {
            for (uint32_t i = 0; i <= n; ++i) {
                Skip(stream, 2);
                PictColor color;
                color.red = uint8_t(stream.ReadUInt16() >> 8);
                color.green = uint8_t(stream.ReadUInt16() >> 8);
                color.blue = uint8_t(stream.ReadUInt16() >> 8);
                table.push_back(color);
            }
        }
        Seek(stream, start + pixDataOffset);
        DecodeIconRows(stream, rowBytes, pixelSize, table);
    }
}
