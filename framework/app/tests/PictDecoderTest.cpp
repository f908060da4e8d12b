// The PICT decoder against pictures of independent encoders and an independent decoder, and against
// hand-made pictures for the opcode walk and the row forms of our own render engine.
#include "framework/app/DiskImage.h"
#include "framework/app/tests/DiskImageTestSupport.h"

#include "platform/win32/tests/LayerFixture.h"

#include <gtest/gtest.h>

using namespace diskimage_test;

namespace {

class PictDecoder : public LayerTest {};

void DecodePicture(DiskImage& image, const Bytes& bytes) { DecodeAs(image, &DiskImage::ReadPicture, bytes); }

// A picture file's bytes without the 512-byte file header, as a resource holds them.
Bytes PictureResource(const std::string& path) {
    Bytes file = ReadFile(path);
    return Bytes(file.begin() + 512, file.end());
}

PpmImage TestPattern(int width, int height, int colors) {
    PpmImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p;
            if (colors > 0) {
                // Runs of equal pixels next to single ones, so that both PackBits item kinds occur.
                const uint32_t k = uint32_t((x / 3 + y * 7) % colors);
                p = k * 0x2F1B37u;
            } else {
                p = uint32_t((x * 7) % 256) << 16 | uint32_t((y * 29 + x) % 256) << 8 | uint32_t((x * y) % 251);
            }
            image.pixels.push_back(0xFF000000u | (p & 0x00FFFFFF));
        }
    }
    return image;
}

struct EncoderCase {
    const char* name;
    int width, height, colors;   // colors 0: every pixel its own colour
    const char* command;         // %in% and %out% stand for the files
    // ImageMagick packs rows under 8 bytes, which its own reader (like the standard) takes unpacked:
    // there the source image is the reference.
    bool sourceIsReference = false;
};

std::string Expand(std::string command, const std::string& in, const std::string& out) {
    for (auto [key, value] : {std::pair<std::string, std::string>{"%in%", in}, {"%out%", out}}) {
        for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
    }
    return command;
}

class PictIndependentEncoder : public LayerTest, public ::testing::WithParamInterface<EncoderCase> {};

// RGB must match what an independent decoder makes of the same file (netpbm's picttoppm is not in
// Debian, so ImageMagick's reader is the reference); the decoder adds alpha 255.
TEST_P(PictIndependentEncoder, DecodesToTheSamePixelsAsAnIndependentDecoder) {
    const EncoderCase& c = GetParam();
    TempFolder folder;
    WritePpm(folder / "in.ppm", TestPattern(c.width, c.height, c.colors));
    RunCommand(Expand(c.command, folder / "in.ppm", folder / "out.pict"));
    RunCommand("convert '" + folder / "out.pict" + "' '" + folder / "ref.ppm" + "'");
    const PpmImage reference = ReadPpm(folder / (c.sourceIsReference ? "in.ppm" : "ref.ppm"));
    ASSERT_EQ(reference.width, c.width);
    ASSERT_EQ(reference.height, c.height);

    DiskImage image;
    DecodePicture(image, PictureResource(folder / "out.pict"));
    ASSERT_TRUE(image.HasStorage());
    ASSERT_EQ(image.Width(), c.width);
    ASSERT_EQ(image.Height(), c.height);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (image.Pixel(y, x) != reference.pixels[size_t(y * c.width + x)] && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << y << ", " << x << "): " << std::hex << image.Pixel(y, x) << " against "
                              << reference.pixels[size_t(y * c.width + x)];
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, PictIndependentEncoder,
    ::testing::Values(
        EncoderCase{"Netpbm8BitByteCounts", 40, 11, 200, "ppmtopict '%in%' > '%out%' 2>/dev/null"},
        EncoderCase{"Netpbm8BitWordCounts", 300, 5, 60, "ppmtopict '%in%' > '%out%' 2>/dev/null"},
        EncoderCase{"Magick24BitByteCounts", 37, 9, 0, "convert '%in%' -type TrueColor 'PICT:%out%'"},
        EncoderCase{"Magick24BitWordCounts", 90, 7, 0, "convert '%in%' -type TrueColor 'PICT:%out%'"},
        EncoderCase{"Magick8BitPalette", 37, 9, 16, "convert '%in%' -type Palette 'PICT:%out%'"},
        EncoderCase{"Magick24BitNarrow", 1, 9, 0, "convert '%in%' -type TrueColor 'PICT:%out%'", true},
        EncoderCase{"Magick8BitNarrow", 5, 9, 4, "convert '%in%' -type Palette 'PICT:%out%'", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- hand-made pictures ----

// Size word, frame, version 2 and a header opcode; the caller adds opcodes and the end.
Writer PictureStart(int height, int width) {
    Writer w;
    w.U16(0).Rect(0, 0, height, width).U16(0x0011).U16(0x02FF).U16(0x0C00).Zeros(24);
    return w;
}

Writer& End(Writer& w) {
    if (w.bytes.size() % 2) w.U8(0);
    return w.U16(0x00FF);
}

// A direct pixel map header after the base address: row bytes, bounds, pack type, 32 bits, components.
Writer& DirectPixMap(Writer& w, int rowBytes, int height, int width, int packType, int components) {
    w.U32(0xFF).U16(0x8000u | uint32_t(rowBytes)).Rect(0, 0, height, width).U16(0).U16(uint32_t(packType)).U32(0);
    w.U32(0x00480000).U32(0x00480000).U16(16).U16(32).U16(uint32_t(components)).U16(8).U32(0).U32(0).U32(0);
    return w;
}

TEST_F(PictDecoder, VersionOnePictureDecodesNothing) {
    Writer w;
    w.U16(0).Rect(0, 0, 2, 2).U16(0x1101).U16(0xFF00);
    DiskImage image;
    DecodePicture(image, w.bytes);
    EXPECT_FALSE(image.HasStorage());
}

// Our render engine writes every row count in 16 bits and packs even rows under 8 bytes; both forms
// must read back beside the standard ones.
TEST_F(PictDecoder, ReadsTheRenderEnginesNarrowRowsAndWordCounts) {
    // One pixel wide: row bytes 4, four planes packed behind a 16-bit count.
    Writer w = PictureStart(2, 1);
    w.U16(0x009A);
    DirectPixMap(w, 4, 2, 1, 4, 4);
    w.Rect(0, 0, 2, 1).Rect(0, 0, 2, 1).U16(0x40);
    for (uint8_t row = 0; row < 2; ++row) w.U16(8).Raw({0, 0x80, 0, uint8_t(0x10 + row), 0, 0x20, 0, 0x30});
    End(w);
    DiskImage narrow;
    DecodePicture(narrow, w.bytes);
    ASSERT_TRUE(narrow.HasStorage());
    EXPECT_EQ(narrow.Pixel(0, 0), 0x80102030u);
    EXPECT_EQ(narrow.Pixel(1, 0), 0x80112030u);

    // Three pixels wide: row bytes 12 take a byte count in the standard form; the engine's 16-bit
    // count starts with a 0 byte.
    Writer v = PictureStart(1, 3);
    v.U16(0x009A);
    DirectPixMap(v, 12, 1, 3, 4, 3);
    v.Rect(0, 0, 1, 3).Rect(0, 0, 1, 3).U16(0);
    v.U16(6).Raw({0xFE, 0x11, 0xFE, 0x22, 0xFE, 0x33});
    End(v);
    DiskImage counted;
    DecodePicture(counted, v.bytes);
    ASSERT_TRUE(counted.HasStorage());
    for (int x = 0; x < 3; ++x) EXPECT_EQ(counted.Pixel(0, x), 0xFF112233u);
}

TEST_F(PictDecoder, UnpackedNarrowRowsOfTheStandardForm) {
    Writer w = PictureStart(2, 1);
    w.U16(0x009A);
    DirectPixMap(w, 4, 2, 1, 4, 3);
    w.Rect(0, 0, 2, 1).Rect(0, 0, 2, 1).U16(0);
    w.Raw({0, 1, 2, 3, 0, 4, 5, 6});
    End(w);
    DiskImage image;
    DecodePicture(image, w.bytes);
    EXPECT_EQ(image.Pixel(0, 0), 0x00010203u);
    EXPECT_EQ(image.Pixel(1, 0), 0x00040506u);
}

// A plain bitmap (16 pixels a row, 2 bytes) draws black and white; it follows an odd-length opcode with
// its pad byte, a long comment, and a bits opcode in mode 1 that must be skipped without drawing.
TEST_F(PictDecoder, OpcodeWalkSkipsWhatItDoesNotDraw) {
    Writer w = PictureStart(2, 16);
    w.U16(0x0004).U8(1).U8(0);                              // TxFace, 1 byte and a pad byte
    w.U16(0x00A1).U16(100).U16(6).Zeros(6);                 // LongComment
    w.U16(0x0098).U16(2).Rect(0, 0, 2, 16).Rect(0, 0, 2, 16).Rect(0, 0, 2, 16).U16(1);   // mode 1: skipped
    w.Raw({0xFF, 0xFF, 0xFF, 0xFF});
    w.U16(0x0098).U16(2).Rect(0, 0, 2, 16).Rect(0, 0, 2, 16).Rect(0, 0, 2, 16).U16(0);
    w.Raw({0xA5, 0x0F, 0x00, 0xFF});                        // rows under 8 bytes: unpacked
    End(w);
    DiskImage image;
    DecodePicture(image, w.bytes);
    ASSERT_TRUE(image.HasStorage());
    const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;
    EXPECT_EQ(image.Pixel(0, 0), black);
    EXPECT_EQ(image.Pixel(0, 1), white);
    EXPECT_EQ(image.Pixel(0, 2), black);
    EXPECT_EQ(image.Pixel(0, 12), black);
    EXPECT_EQ(image.Pixel(1, 7), white);
    EXPECT_EQ(image.Pixel(1, 8), black);
}

}  // namespace
