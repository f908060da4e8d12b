// Colours on streams: byte order and field order against hand-written bytes, and a round trip.
#include "framework/app/FWColor.h"
#include "framework/util/FWMemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<unsigned char> Bytes(FWMemoryStream& s) { return std::vector<unsigned char>(s.GetData(), s.GetData() + s.GetSize()); }

TEST(ColorStream, WritesAlphaRedGreenBlue) {
    FWMemoryStream out(kFWReadWrite, kFWBigEndian);
    FW_WriteColor32(out, FWColor32{0x30, 0x20, 0x10, 0xFF});
    FW_WriteColorARGB(out, ColorARGB{0.0f, 0.5f, 1.0f, 0.25f});
    const std::vector<unsigned char> expected = {
        0xFF, 0x10, 0x20, 0x30,    // alpha, red, green, blue
        0x3E, 0x80, 0x00, 0x00,    // alpha 0.25 first on a big-endian stream
        0x3F, 0x80, 0x00, 0x00,    // red 1.0
        0x3F, 0x00, 0x00, 0x00,    // green 0.5
        0x00, 0x00, 0x00, 0x00,    // blue 0.0
    };
    EXPECT_EQ(Bytes(out), expected);
    out.SetPosition(0);
    FWColor32 c;
    ColorARGB f;
    FW_ReadColor32(out, c);
    FW_ReadColorARGB(out, f);
    EXPECT_EQ(c.ToARGB(), 0xFF102030u);
    EXPECT_EQ(f.alpha, 0.25f);
    EXPECT_EQ(f.red, 1.0f);
    EXPECT_EQ(f.green, 0.5f);
    EXPECT_EQ(f.blue, 0.0f);
}

}  // namespace
