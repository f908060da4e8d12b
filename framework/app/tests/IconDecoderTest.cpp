// Icon, pattern and cursor decoders on hand-made resources: colour tables indexed by value, row padding,
// the icon colour tables, 2-bit cursors and direct cursors without a colour table.
#include "framework/app/ColorCursor.h"
#include "framework/app/DiskImage.h"
#include "framework/app/tests/DiskImageTestSupport.h"

#include "platform/win32/tests/LayerFixture.h"

#include <gtest/gtest.h>

using namespace diskimage_test;

namespace {

class IconDecoder : public LayerTest {};

// A 'cicn' with every pixel inside its mask; entries are (value, 0xRRGGBB).
Bytes ColorIcon(int width, int height, int pixelSize, int rowBytes, const std::vector<std::pair<int, uint32_t>>& table,
                const Bytes& rows) {
    const int maskRowBytes = (width + 15) / 16 * 2;
    Writer w;
    w.U32(0).U16(0x8000u | uint32_t(rowBytes)).Rect(0, 0, height, width).Zeros(18).U16(uint32_t(pixelSize)).Zeros(20);
    w.U16(uint32_t(maskRowBytes)).Zeros(12).U16(uint32_t(maskRowBytes)).Zeros(12);
    w.bytes.insert(w.bytes.end(), size_t(maskRowBytes * height), 0xFF);
    w.Zeros(size_t(maskRowBytes * height));
    w.Zeros(6).U16(uint32_t(table.size() - 1));
    for (auto [value, rgb] : table) w.U16(uint32_t(value)).U16((rgb >> 16 & 255) * 257).U16((rgb >> 8 & 255) * 257).U16((rgb & 255) * 257);
    w.Raw(rows);
    return w.bytes;
}

TEST_F(IconDecoder, ColourIconTablesGoByValueAndRowsSkipTheirPadding) {
    DiskImage byValue;
    DecodeAs(byValue, &DiskImage::ReadColorIcon,
             ColorIcon(2, 1, 8, 2, {{3, 0xFF0000}, {1, 0x00FF00}}, {1, 3}));
    EXPECT_EQ(byValue.Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(byValue.Pixel(0, 1), 0xFFFF0000u);

    // 20 pixels of 4 bits use 10 of the 12 row bytes.
    Bytes rows(24, 0x11);
    rows[10] = rows[11] = 0xFF;
    rows[12] = 0x21;
    rows[21] = 0x13;
    rows[22] = rows[23] = 0xFF;
    DiskImage padded;
    DecodeAs(padded, &DiskImage::ReadColorIcon,
             ColorIcon(20, 2, 4, 12, {{1, 0x111111}, {2, 0x222222}, {3, 0x333333}}, rows));
    EXPECT_EQ(padded.Pixel(0, 19), 0xFF111111u);
    EXPECT_EQ(padded.Pixel(1, 0), 0xFF222222u);
    EXPECT_EQ(padded.Pixel(1, 19), 0xFF333333u);
}

TEST_F(IconDecoder, PatternsOfEachType) {
    Writer bits;
    bits.U16(0).Zeros(14).U8(0xAA).Zeros(7);
    DiskImage pattern;
    DecodeAs(pattern, &DiskImage::ReadPattern, bits.bytes);
    EXPECT_EQ(pattern.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(pattern.Pixel(0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(pattern.Pixel(0, 2), 0xFF000000u);
    EXPECT_EQ(pattern.Pixel(1, 0), 0xFFFFFFFFu);

    Writer rgb;
    rgb.U16(2).Zeros(14).U16(0x1200).U16(0x34FF).U16(0x5601);
    DiskImage solid;
    DecodeAs(solid, &DiskImage::ReadPattern, rgb.bytes);
    EXPECT_EQ(solid.Pixel(7, 7), 0xFF123456u);

    // A pixel value beyond the pattern's table is black.
    Writer indexed;
    indexed.U16(1).U32(28).U32(78).Zeros(18);
    indexed.U32(0).U16(0x8002).Rect(0, 0, 1, 2).Zeros(18).U16(8).Zeros(8).U32(80).U32(0);
    indexed.U8(0).U8(5);
    indexed.Zeros(6).U16(0).U16(0).U16(0xAB00).U16(0xCD00).U16(0xEF00);
    DiskImage lookup;
    DecodeAs(lookup, &DiskImage::ReadPattern, indexed.bytes);
    EXPECT_EQ(lookup.Pixel(0, 0), 0xFFABCDEFu);
    EXPECT_EQ(lookup.Pixel(0, 1), 0xFF000000u);
}

TEST_F(IconDecoder, IconColourTables) {
    EXPECT_EQ(FW_IconColor4(0), 0xFF000000u);
    EXPECT_EQ(FW_IconColor4(5), 0xFF460041u);
    EXPECT_EQ(FW_IconColor8(0), 0xFFFFFFFFu);
    EXPECT_EQ(FW_IconColor8(214), 0xFF000033u);
    EXPECT_EQ(FW_IconColor8(215), 0xFFEE0000u);
    EXPECT_EQ(FW_IconColor8(254), 0xFF111111u);
    EXPECT_EQ(FW_IconColor8(255), 0xFF000000u);
}

Bytes Cursor(int pixelSize, int rowBytes, const Bytes& rows, const std::vector<std::pair<int, uint32_t>>& table) {
    Writer w;
    w.U16(0x8001).Zeros(18).Zeros(32);
    w.bytes.insert(w.bytes.end(), 32, 0xFF);   // mask: every pixel
    w.U16(3).U16(5).Zeros(12).U16(0x8000u | uint32_t(rowBytes)).Zeros(26).U16(uint32_t(pixelSize)).Zeros(16).Raw(rows);
    if (!table.empty()) {
        w.Zeros(6).U16(uint32_t(table.size() - 1));
        for (auto [value, rgb] : table)
            w.U16(uint32_t(value)).U16((rgb >> 16 & 255) << 8).U16((rgb >> 8 & 255) << 8).U16((rgb & 255) << 8);
    }
    return w.bytes;
}

TEST_F(IconDecoder, CursorsOfTwoBitsAndOfDirectPixels) {
    Bytes twoBit(64, 0);
    twoBit[0] = 0x1B;   // pixels 0, 1, 2, 3
    FWColorCursorData data;
    {
        const Bytes bytes = Cursor(2, 4, twoBit, {{0, 0x101010}, {1, 0x202020}, {2, 0x303030}, {3, 0x404040}});
        FWMemoryStream stream(kFWReadOnly, kFWBigEndian, bytes.data(), uint32_t(bytes.size()));
        ASSERT_TRUE(FW_DecodeColorCursor(stream, data));
    }
    EXPECT_EQ(data.color[0], 0x101010u);
    EXPECT_EQ(data.color[1], 0x202020u);
    EXPECT_EQ(data.color[2], 0x303030u);
    EXPECT_EQ(data.color[3], 0x404040u);
    EXPECT_EQ(data.hotSpotV, 3);
    EXPECT_EQ(data.hotSpotH, 5);

    // 32 bits: no colour table follows, and none is read.
    Bytes direct(16 * 64, 0);
    direct[4 * 5 + 1] = 0xAB;
    {
        const Bytes bytes = Cursor(32, 64, direct, {});
        FWMemoryStream stream(kFWReadOnly, kFWBigEndian, bytes.data(), uint32_t(bytes.size()));
        ASSERT_TRUE(FW_DecodeColorCursor(stream, data));
    }
    EXPECT_EQ(data.color[5], 0xAB0000u);
    EXPECT_EQ(data.andMask[0], 0);
}

}  // namespace
