// Native image files: frames of each depth, frame selection, compression, and the channel and matte
// rules applied while pixels are stored.
#include "framework/app/DiskImage.h"
#include "framework/app/tests/DiskImageTestSupport.h"

#include "platform/win32/tests/LayerFixture.h"

#include <gtest/gtest.h>

using namespace diskimage_test;

namespace {

class ImageFrames : public LayerTest {};

struct FrameSpec {
    int width = 0, height = 0;
    uint8_t depth = 8;
    uint8_t compression = 1;
    uint8_t alphaBits = 0;
    std::vector<uint32_t> palette;   // 0xRRGGBB
    uint16_t background = 0;
    Bytes data;
};

void PutFrame(Writer& w, const FrameSpec& f) {
    w.U32(0x3F800000);                                   // frame time 1.0
    w.Rect(0, 0, f.height, f.width);
    w.U8(f.depth).U8(f.depth <= 8 ? 1 : 0);
    w.Rect(0, 0, f.height, f.width);
    w.U8(f.compression).U8(f.alphaBits).U32(uint32_t(f.data.size()));
    w.U16(uint32_t(f.palette.size())).U16(f.background);
    for (uint32_t c : f.palette) w.U8(c >> 16).U8(c >> 8).U8(c);
    w.Raw(f.data);
}

std::string WriteImageFile(const TempFolder& folder, const std::vector<FrameSpec>& frames) {
    Writer w;
    w.U16(5).U32(uint32_t(frames.size()));
    for (const FrameSpec& f : frames) PutFrame(w, f);
    const std::string path = folder / "image.ovdi";
    WriteFile(path, w.bytes);
    return path;
}

std::vector<uint32_t> Load(const std::string& path, int32_t frameIndex, void (*setUp)(DiskImage&) = nullptr) {
    DiskImage image{FWDynamicString(path.c_str())};
    if (setUp) setUp(image);
    EXPECT_TRUE(image.Load(frameIndex, 0));
    std::vector<uint32_t> pixels;
    for (int r = 0; r < image.Height(); ++r)
        for (int c = 0; c < image.Width(); ++c) pixels.push_back(image.Pixel(r, c));
    return pixels;
}

using Pixels = std::vector<uint32_t>;

TEST_F(ImageFrames, FramesOfEachDepthDecode) {
    TempFolder folder;
    std::vector<FrameSpec> frames;
    // 8-bit, 3 wide: the fourth pixel starts the second row; a run (flag 1) and literals (flag 0x81).
    frames.push_back({3, 2, 8, 1, 0, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, 0, {0x01, 1, 0x81, 2, 3, 0x01, 0, 0x00, 3}});
    // 24-bit: red, green, blue bytes, opaque.
    frames.push_back({2, 1, 24, 1, 0, {0x000000}, 0, {0x81, 10, 20, 30, 40, 50, 60}});
    // 24-bit with 8 alpha bits: four-byte values, alpha first (the file constructor's matte is turned off).
    frames.push_back({2, 1, 24, 1, 8, {0x000000}, 0, {0x01, 0x80, 1, 2, 3}});
    // 1-bit: two rows of 10 pixels, each row starting on a new byte.
    frames.push_back({10, 2, 1, 1, 0, {0xFFFFFF, 0x000000}, 0, {0x83, 0xA0, 0x40, 0x00, 0xC0}});
    // 16-bit 5-5-5: each component c becomes c * 255 / 31.
    frames.push_back({2, 1, 16, 1, 0, {0x000000}, 0, {0x81, 0x7C, 0x00, 0x00, 0x10}});
    // Stored without compression.
    frames.push_back({2, 1, 24, 0, 0, {0x000000}, 0, {1, 2, 3, 4, 5, 6}});
    // No pixel data: all pixels stay 0.
    frames.push_back({2, 2, 24, 0, 0, {}, 0, {}});
    const std::string path = WriteImageFile(folder, frames);

    auto noMatte = [](DiskImage& image) { image.matte = 0; };
    EXPECT_EQ(Load(path, 0), (Pixels{0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF000000u, 0xFF000000u}));
    EXPECT_EQ(Load(path, 1), (Pixels{0xFF0A141Eu, 0xFF28323Cu}));
    EXPECT_EQ(Load(path, 2, noMatte), (Pixels{0x80010203u, 0x80010203u}));
    const uint32_t w = 0xFFFFFFFFu, b = 0xFF000000u;
    EXPECT_EQ(Load(path, 3), (Pixels{b, w, b, w, w, w, w, w, w, b, w, w, w, w, w, w, w, w, b, b}));
    EXPECT_EQ(Load(path, 4), (Pixels{0xFFFF0000u, 0xFF000083u}));
    EXPECT_EQ(Load(path, 5), (Pixels{0xFF010203u, 0xFF040506u}));
    EXPECT_EQ(Load(path, 6), (Pixels{0, 0, 0, 0}));

    // A positive offset goes straight to that frame.
    DiskImage direct{FWDynamicString(path.c_str())};
    Writer head;
    head.U16(5).U32(7);
    PutFrame(head, frames[0]);
    ASSERT_TRUE(direct.Load(0, int32_t(head.bytes.size())));
    EXPECT_EQ(direct.Pixel(0, 1), 0xFF28323Cu);
}

TEST_F(ImageFrames, MatteAndChannelRules) {
    TempFolder folder;
    // 32-bit pixels: transparent black, opaque red, half-covered green; background palette entry blue.
    FrameSpec f{3, 1, 24, 1, 8, {0x0000FF}, 0, {0x82, 0, 0, 0, 0, 255, 255, 0, 0, 128, 0, 255, 0}};
    const std::string path = WriteImageFile(folder, {f});
    // Matte (the file constructor's default): composited over the background, alpha 0 afterwards.
    EXPECT_EQ(Load(path, 0), (Pixels{0x000000FFu, 0x00FF0000u, 0x0000807Fu}));
    // Without matte a stored all-zero pixel still takes the background colour, alpha unchanged.
    EXPECT_EQ(Load(path, 0, [](DiskImage& i) { i.matte = 0; }), (Pixels{0x000000FFu, 0xFFFF0000u, 0x8000FF00u}));
    EXPECT_EQ(Load(path, 0, [](DiskImage& i) {
                  i.matte = 0;
                  i.useOwnBackground = 1;
                  i.ownBackground = FWColor32::FromARGB(0xFF102030u);
              }),
              (Pixels{0x00102030u, 0xFFFF0000u, 0x8000FF00u}));
    // Grey: pure red becomes 76.
    EXPECT_EQ(Load(path, 0, [](DiskImage& i) {
                  i.matte = 0;
                  i.channelMode = 1;
              })[1],
              0xFF4C4C4Cu);
    // Red channel only, without and with copying it into the others.
    EXPECT_EQ(Load(path, 0, [](DiskImage& i) {
                  i.matte = 0;
                  i.channelMode = 2;
              })[1],
              0xFFFF0000u);
    EXPECT_EQ(Load(path, 0, [](DiskImage& i) {
                  i.matte = 0;
                  i.channelMode = 2;
                  i.channelAsGrey = 1;
              })[1],
              0xFFFFFFFFu);
    // Alpha as grey.
    EXPECT_EQ(Load(path, 0, [](DiskImage& i) { i.channelMode = 5; })[2], 0x00808080u);
}

}  // namespace
