// Post-passes over rendered frames: the frame blur against an independent reference, the glow kernel and
// rows, and the 256-colour conversion into native 8-bit files, movies and PICT pictures.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/post/Lens.h"
#include "renderengine/output/Out.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/output/Qtut.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/services/Rle.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

using enginetest::Shell;

namespace fs = std::filesystem;
using enginetest::ReadAllBytes;
using enginetest::WriteAllBytes;
using Bytes = std::vector<uint8_t>;


std::string Script(const char* name) {
    return "/usr/bin/python3 " + std::string(std::getenv("SUITE_SOURCE_DIR")) + "/renderengine/tests/" + name;
}

Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

struct Frame {
    int depth = 0, kind = 0, alpha = 0, width = 0, height = 0, colours = 0, index = 0;
    Bytes palette, pixels;
};

std::vector<Frame> ReadNative(const fs::path& path) {
    std::istringstream in(Shell(Script("read_native_image.py") + " " + path.string() + " 2>&1"));
    std::vector<Frame> frames;
    std::string word;
    while (in >> word) {
        if (word == "count") {
            int count;
            in >> count;
        } else if (word == "frame") {
            Frame f;
            int compression;
            int64_t length;
            std::string near, far;
            in >> f.depth >> f.kind >> f.alpha >> compression >> f.width >> f.height >> length >> f.colours >> f.index >>
                near >> far;
            frames.push_back(f);
        } else if ((word == "palette" || word == "pixels") && !frames.empty()) {
            std::string hex;
            in >> hex;
            (word == "palette" ? frames.back().palette : frames.back().pixels) = hex == "-" ? Bytes{} : FromHex(hex);
        } else {
            ADD_FAILURE() << "reader said: " << word << in.rdbuf();
            break;
        }
    }
    return frames;
}

using Pixels = std::vector<PixelWord>;

class PostPassTest : public enginetest::EngineJobTest {
protected:
    uint64_t Budget() const override { return uint64_t(32) << 20; }
    void SetUp() override {
        EngineJobTest::SetUp();
        Out_Reset();
        gCtrl = CtrlState{};
        gFrame = FrameSettings{};
        gFrame.optionWordB = 3;
    }
    void TearDown() override {
        Out_Reset();
        EngineJobTest::TearDown();
    }
    EngineFile* Open(const fs::path& path) { return ANIO_OpenByName(path.c_str(), nullptr); }

    // A native file of the frames, written by the engine's own output at the given depth.
    void WriteNative(const fs::path& path, int32_t bits, int32_t w, int32_t h, const std::vector<Pixels>& frames,
                     uint8_t bg[3]) {
        Out_Reset();
        gImageOutput.bits = bits;
        gImageOutput.frame = EngineRect{0, 0, h, w, w, h};
        Out_SetBackground(bg[0], bg[1], bg[2]);
        EngineFile* file = Open(path);
        for (const Pixels& im : frames) {
            Pixels copy = im;
            std::vector<void*> rows;
            for (int32_t y = 0; y < h; ++y) rows.push_back(&copy[size_t(y) * w]);
            EngineRect band{0, 0, h, w, w, h};
            Out_BeginFrame(file);
            Out_WriteBand(file, rows.data(), &band, true, false);
            Out_EndFrame(file);
        }
        ANIO_DisposeFile(file);
        ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    }

    // Runs the frame blur into a 32-bit native output and answers its pixels (alpha, red, green, blue).
    Bytes Blur(const fs::path& source, uint32_t radius) {
        const fs::path out = folder / "blurred.ovd";
        fs::remove(out);
        Out_Reset();
        gImageOutput.bits = 32;
        EngineFile* in = Open(source);
        EngineFile* target = Open(out);
        MBLR_BlurFrames(in, target, radius);
        ANIO_DisposeFile(in);
        ANIO_DisposeFile(target);
        if (Err_Aborted()) return {};
        std::vector<Frame> frames = ReadNative(out);
        return frames.size() == 1 ? frames[0].pixels : Bytes{};
    }
};

Pixels Pattern(int32_t w, int32_t h, uint32_t seed, bool alpha) {
    Pixels out;
    uint32_t s = seed * 2654435761u + 7;
    for (int32_t i = 0; i < w * h; ++i) {
        s = s * 1103515245u + 12345u;
        uint8_t a = 255;
        if (alpha) a = (s >> 8) % 3 == 0 ? 0 : uint8_t(s >> 16);
        out.push_back(Pixel_Make(a, uint8_t(s >> 24), uint8_t(s >> 12), uint8_t(i * 5 + seed)));
    }
    return out;
}

// --- Frame blur ------------------------------------------------------------------------------------------------

TEST_F(PostPassTest, FrameBlurEqualsTheIndependentReference) {
    uint8_t bg[3] = {1, 2, 3};
    struct Case { int32_t bits; int frames; uint32_t radius; };
    for (const Case& c : {Case{32, 5, 10}, Case{24, 4, 1}, Case{32, 3, 0}, Case{24, 1, 3}}) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.frames << " frames, radius " << c.radius);
        std::vector<Pixels> frames;
        for (int i = 0; i < c.frames; ++i) frames.push_back(Pattern(13, 7, uint32_t(i + c.bits), c.bits == 32));
        const fs::path source = folder / "source.ovd";
        fs::remove(source);
        WriteNative(source, c.bits, 13, 7, frames, bg);
        const Bytes ours = Blur(source, c.radius);
        ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
        const std::string reference =
            Shell(Script("frame_blur_reference.py") + " " + source.string() + " " + std::to_string(c.radius));
        EXPECT_EQ(ours, FromHex(reference.substr(0, reference.find('\n'))));
    }
}

TEST_F(PostPassTest, FrameWeightsRampUpHoldAndRampDown) {
    auto weights = [](uint32_t n, uint32_t radius) {
        std::vector<uint32_t> w;
        const uint32_t r = radius < n / 2 ? radius : n / 2;
        for (uint32_t i = 0; i < n; ++i) w.push_back(MBLR_FrameWeight(i, n, r));
        return w;
    };
    EXPECT_EQ(weights(5, 10), (std::vector<uint32_t>{1, 2, 3, 2, 1}));
    EXPECT_EQ(weights(4, 1), (std::vector<uint32_t>{1, 2, 2, 1}));
    EXPECT_EQ(weights(3, 0), (std::vector<uint32_t>{1, 1, 1}));
}

TEST_F(PostPassTest, DamagedSourceHeadersAreReportedWithTheirNumbers) {
    uint8_t bg[3] = {0, 0, 0};
    const fs::path good = folder / "good.ovd";
    WriteNative(good, 24, 4, 2, {Pattern(4, 2, 1, false)}, bg);
    const Bytes bytes = ReadAllBytes(good);
    struct Case { size_t at; uint8_t value; int32_t number; };
    // Offsets: version 0-1, count 2-5, then the image header: time 6, rect 10, depth 18, kind 19, compression 28.
    for (const Case& c : {Case{1, 4, 2}, Case{5, 0, 3}, Case{18, 12, 24}, Case{19, 1, 19}, Case{28, 0, 20}}) {
        SCOPED_TRACE(c.number);
        Bytes damaged = bytes;
        damaged[c.at] = c.value;
        const fs::path path = folder / "damaged.ovd";
        WriteAllBytes(path, damaged);
        Err_ResetJobErrors();
        EXPECT_TRUE(Blur(path, 1).empty());
        EXPECT_EQ(gJobErrors.libraryCode, kMblrCode);
        EXPECT_EQ(gJobErrors.number, c.number);
        EXPECT_FALSE(fs::exists(folder / "blurred.ovd"));
    }
    Err_ResetJobErrors();
}

// --- Glow ------------------------------------------------------------------------------------------------------

TEST_F(PostPassTest, GlowKernelFollowsTheGaussianOfTheRadius) {
    uint8_t* kernel = nullptr;
    const int32_t k = MBLR_MakeGlowKernel(2.5, &kernel);
    ASSERT_EQ(k, 4);
    EXPECT_EQ(Bytes(kernel, kernel + 9), (Bytes{0, 4, 41, 162, 255, 162, 41, 4, 0}));
    Arena_Free(kernel);
    EXPECT_EQ(MBLR_MakeGlowKernel(0.0, &kernel), 2);  // R is at least 2
    Arena_Free(kernel);
    // Radii past what a frame can use widen the curve, not the kernel: no overflow into a wild size.
    for (double huge : {2147483648.0, 1e10, 1e300, std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()}) {
        const int32_t reach = MBLR_MakeGlowKernel(huge, &kernel, 40);
        EXPECT_LE(reach, 40) << huge;
        EXPECT_GE(reach, 2) << huge;
        ASSERT_NE(kernel, nullptr);
        EXPECT_EQ(kernel[reach], 255);
        Arena_Free(kernel);
    }
}

TEST_F(PostPassTest, GlowAddsOntoTheBaseAndABlackGlowChangesNothing) {
    uint8_t bg[3] = {0, 0, 0};
    const int32_t w = 11, h = 9;
    Pixels base = Pattern(w, h, 3, false);
    Pixels black(size_t(w * h), Pixel_Make(255, 0, 0, 0));
    Pixels spot = black;
    spot[size_t(4 * w + 5)] = Pixel_Make(255, 255, 255, 255);
    WriteNative(folder / "base.ovd", 24, w, h, {base}, bg);
    WriteNative(folder / "black.ovd", 24, w, h, {black}, bg);
    WriteNative(folder / "spot.ovd", 24, w, h, {spot}, bg);
    auto glow = [&](const char* glowName, const char* baseName, float radius = 2.0f) {
        const fs::path out = folder / "glowed.ovd";
        fs::remove(out);
        Out_Reset();
        gImageOutput.bits = 32;
        EngineFile* g = Open(folder / glowName);
        EngineFile* b = baseName != nullptr ? Open(folder / baseName) : nullptr;
        EngineFile* o = Open(out);
        MBLR_GlowFrames(g, b, o, radius, 1.0f);
        ANIO_DisposeFile(g);
        ANIO_DisposeFile(b);
        ANIO_DisposeFile(o);
        std::vector<Frame> frames = ReadNative(out);
        return frames.size() == 1 ? frames[0].pixels : Bytes{};
    };
    Bytes expected;
    for (PixelWord p : base)
        for (int i = 0; i < 4; ++i) expected.push_back(Pixel_Byte(p, i));
    EXPECT_EQ(glow("black.ovd", "base.ovd"), expected);

    // A single white pixel over transparent black: a round glow, strongest at the pixel, nothing beyond k.
    const Bytes alone = glow("spot.ovd", nullptr);
    ASSERT_EQ(alone.size(), size_t(w * h * 4));
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    auto at = [&](int x, int y, int c) { return int(alone[size_t((y * w + x) * 4 + c)]); };
    // The glow spreads the pixel's energy: its alpha is the glow's largest byte, strongest at the pixel and
    // symmetric up to the one-step dither, and nothing reaches beyond k = 3.
    EXPECT_GT(at(5, 4, 0), at(6, 4, 0));
    EXPECT_NEAR(at(4, 4, 0), at(6, 4, 0), 1);
    EXPECT_NEAR(at(5, 3, 0), at(5, 5, 0), 1);
    EXPECT_EQ(at(1, 4, 0), 0);
    EXPECT_EQ(at(5, 0, 0), 0);
    EXPECT_EQ(at(6, 4, 1), 255);  // transparent base: colour = glow x 255 / its largest byte

    // A radius of 1e10 (once a signed overflow and a write far out of bounds) spreads the pixel over the
    // whole frame.
    const Bytes wide = glow("spot.ovd", nullptr, 1e10f);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    ASSERT_EQ(wide.size(), size_t(w * h * 4));
    EXPECT_GT(int(wide[0]), 0);
    EXPECT_NEAR(int(wide[0]), int(wide[size_t((4 * w + 5) * 4)]), 2);
}

// --- 256 colours -----------------------------------------------------------------------------------------------

class ConvertTest : public PostPassTest {
protected:
    // Writes frames as a 24-bit animation, converts it and answers the converted file's path.
    fs::path Convert(const std::vector<Pixels>& frames, int32_t w, int32_t h, uint8_t bg[3]) {
        const fs::path path = folder / "animation.ovd";
        fs::remove(path);
        WriteNative(path, 24, w, h, frames, bg);
        EngineFile* file = Open(path);
        CVTI_ConvertTo256Colors(file);
        ANIO_DisposeFile(file);
        return path;
    }
    static std::vector<std::array<uint8_t, 3>> Colours(const Frame& f) {
        std::vector<std::array<uint8_t, 3>> out;
        for (uint8_t i : f.pixels) out.push_back({f.palette[i * 3u], f.palette[i * 3u + 1], f.palette[i * 3u + 2]});
        return out;
    }
};

Pixels FewColours(int32_t w, int32_t h, uint32_t seed) {
    static const uint8_t kColours[][3] = {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}, {0, 0, 0},     {255, 255, 255},
                                          {17, 34, 51},  {18, 34, 51},  {90, 90, 91},  {250, 128, 3}, {5, 6, 7}};
    Pixels out;
    for (int32_t i = 0; i < w * h; ++i) {
        const uint8_t* c = kColours[(uint32_t(i / 3) * 7 + seed) % 10];
        out.push_back(Pixel_Make(255, c[0], c[1], c[2]));
    }
    return out;
}

TEST_F(ConvertTest, FewColoursConvertWithoutLossAndTheBackgroundTakesEntry254) {
    uint8_t bg[3] = {40, 50, 60};
    const std::vector<Pixels> frames = {FewColours(21, 5, 0), FewColours(21, 5, 3)};
    const fs::path path = Convert(frames, 21, 5, bg);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const std::vector<Frame> read = ReadNative(path);
    ASSERT_EQ(read.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Frame& f = read[i];
        EXPECT_EQ(f.depth, 8);
        EXPECT_EQ(f.kind, 1);
        EXPECT_EQ(f.colours, 256);
        EXPECT_EQ(f.index, 254);
        EXPECT_EQ((Bytes{f.palette[0], f.palette[1], f.palette[2]}), (Bytes{255, 255, 255}));
        EXPECT_EQ((Bytes{f.palette[765], f.palette[766], f.palette[767]}), (Bytes{0, 0, 0}));
        EXPECT_EQ((Bytes{f.palette[762], f.palette[763], f.palette[764]}), (Bytes{40, 50, 60}));
        const auto colours = Colours(f);
        for (size_t p = 0; p < colours.size(); ++p) {
            const PixelWord s = frames[i][p];
            ASSERT_EQ(colours[p], (std::array<uint8_t, 3>{Pixel_Byte(s, 1), Pixel_Byte(s, 2), Pixel_Byte(s, 3)}))
                << "frame " << i << " pixel " << p;
        }
    }
    // Nothing but the converted file is left in the folder.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(ConvertTest, BlackAndWhiteKeepTheirEntriesAndLeaveTheRestGrey) {
    for (uint8_t background : {uint8_t(0), uint8_t(255)}) {
        SCOPED_TRACE(int(background));
        uint8_t bg[3] = {background, background, background};
        Pixels im;
        for (int i = 0; i < 40; ++i) im.push_back(i % 3 == 0 ? Pixel_Make(255, 0, 0, 0) : Pixel_Make(255, 255, 255, 255));
        const fs::path path = Convert({im}, 8, 5, bg);
        ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
        const std::vector<Frame> read = ReadNative(path);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].index, background == 0 ? 255 : 0);
        for (int e = 1; e < 255; ++e)
            ASSERT_EQ((Bytes{read[0].palette[e * 3u], read[0].palette[e * 3u + 1], read[0].palette[e * 3u + 2]}),
                      (Bytes{128, 128, 128}))
                << e;
        for (int i = 0; i < 40; ++i) EXPECT_EQ(read[0].pixels[size_t(i)], i % 3 == 0 ? 255 : 0);
    }
}

TEST_F(ConvertTest, ManyColoursTakeTheMostPopularBucketsExactly) {
    // 60 frequent colours on the 5-bit levels, far apart, and 600 rare ones: more buckets than slots.
    const int32_t w = 40, h = 30;
    uint8_t bg[3] = {0, 0, 0};
    Pixels im;
    std::vector<std::array<uint8_t, 3>> frequent;
    for (int i = 0; i < 60; ++i)
        frequent.push_back({uint8_t((i % 4) * 8 * 255 / 31), uint8_t((i / 4 % 4) * 8 * 255 / 31), uint8_t((i / 16) * 10 * 255 / 31)});
    for (int32_t p = 0; p < w * h; ++p) {
        if (p < 600) {
            const auto& c = frequent[size_t(p % 60)];
            im.push_back(Pixel_Make(255, c[0], c[1], c[2]));
        } else {
            const int q = p - 600;
            im.push_back(Pixel_Make(255, uint8_t(q * 37 % 251 + 2), uint8_t(q * 11 % 249 + 3), uint8_t(q % 247 + 4)));
        }
    }
    const fs::path path = Convert({im}, w, h, bg);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const std::vector<Frame> read = ReadNative(path);
    ASSERT_EQ(read.size(), 1u);
    const auto colours = Colours(read[0]);
    for (int32_t p = 0; p < 600; ++p) ASSERT_EQ(colours[size_t(p)], frequent[size_t(p % 60)]) << p;
    // Every other pixel takes the entry nearest (city-block, first wins) to its 15-bit bucket's colour.
    const Bytes& pal = read[0].palette;
    for (int32_t p = 600; p < w * h; ++p) {
        const PixelWord s = im[size_t(p)];
        int level[3];
        for (int c = 0; c < 3; ++c) level[c] = (Pixel_Byte(s, 1 + c) >> 3) * 255 / 31;
        int best = 0, bestDistance = 1 << 30;
        for (int e = 0; e < 256; ++e) {
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(int(pal[size_t(e * 3 + c)]) - level[c]);
            if (d < bestDistance) bestDistance = d, best = e;
        }
        ASSERT_EQ(read[0].pixels[size_t(p)], best) << p;
    }
}

TEST_F(ConvertTest, APictOfTheFirstFrameOnlyWithItsSizeWordsAndRowBytes) {
    gCtrl.pictOutput = true;
    uint8_t bg[3] = {9, 9, 9};
    const std::vector<Pixels> frames = {FewColours(101, 3, 1), FewColours(101, 3, 5)};
    const fs::path path = Convert(frames, 101, 3, bg);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const Bytes bytes = ReadAllBytes(path);
    const size_t length = bytes.size() - 512;
    EXPECT_EQ((bytes[512] << 8 | bytes[513]), int(length & 0xFFFF));
    // 0x0C00 header opcode at 512 + 2 + 8 + 4; its word follows.
    ASSERT_EQ((bytes[526] << 8 | bytes[527]), 0x0C00);
    EXPECT_EQ(uint32_t(bytes[528]) << 24 | uint32_t(bytes[529]) << 16 | uint32_t(bytes[530]) << 8 | bytes[531],
              uint32_t(length));
    ASSERT_EQ((bytes[564] << 8 | bytes[565]), 0x0098);
    EXPECT_EQ((bytes[566] << 8 | bytes[567]), 0x8066);
    // ImageMagick decodes the first frame's colours.
    const std::string rgb = Shell("convert 'PICT:" + path.string() + "' -depth 8 RGB:- 2>/dev/null | od -An -v -tx1 | tr -d ' \\n'");
    Bytes expected;
    for (PixelWord p : frames[0])
        for (int c = 1; c < 4; ++c) expected.push_back(Pixel_Byte(p, c));
    EXPECT_EQ(FromHex(rgb), expected);
    // So does the engine's own picture reader.
    EngineFile* picture = ANIO_OpenByName(path.c_str(), nullptr);
    const int16_t bounds[4] = {0, 0, 3, 101};
    Pixels drawn(size_t(101 * 3));
    int32_t depth = 0;
    ASSERT_TRUE(QTUT_LoadPictFile(picture, bounds, reinterpret_cast<uint8_t*>(drawn.data()), 101 * 4, &depth, nullptr,
                                  nullptr))
        << enginetest::KeptMessage();
    ANIO_DisposeFile(picture);
    for (size_t i = 0; i < drawn.size(); ++i)
        ASSERT_EQ(drawn[i], Pixel_Make(0, expected[i * 3], expected[i * 3 + 1], expected[i * 3 + 2])) << i;
}

TEST_F(ConvertTest, AMovieOfPaletteFramesDecodesToTheColours) {
    gCtrl.movieOutput = true;
    gImageOutput.frameTime = 0.1;
    uint8_t bg[3] = {9, 9, 9};
    const std::vector<Pixels> frames = {FewColours(24, 6, 2), FewColours(24, 6, 4), FewColours(24, 6, 6)};
    const fs::path path = Convert(frames, 24, 6, bg);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const fs::path movie = folder / "animation.mov";
    fs::rename(path, movie);
    const std::string count = Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                    "stream=nb_read_frames -of csv=p=0 '" + movie.string() + "' 2>&1");
    EXPECT_EQ(count, "3\n");
    const std::string rgb = Shell("ffmpeg -v error -i '" + movie.string() +
                                  "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null | od -An -v -tx1 | tr -d ' \\n'");
    Bytes expected;
    for (const Pixels& f : frames)
        for (PixelWord p : f)
            for (int c = 1; c < 4; ++c) expected.push_back(Pixel_Byte(p, c));
    EXPECT_EQ(FromHex(rgb), expected);
}

TEST_F(ConvertTest, DitheringCountsAFlatColourOnItsCells) {
    gFrame.palettedOutput = true;
    uint8_t bg[3] = {0, 0, 0};
    // Value 100 per channel: k = (128 + 12400) / 255 = 49, q = 12, k & 3 = 1: cell 0 takes the upper level.
    Pixels im(size_t(8 * 4), Pixel_Make(255, 100, 100, 100));
    const fs::path path = Convert({im}, 8, 4, bg);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const std::vector<Frame> read = ReadNative(path);
    ASSERT_EQ(read.size(), 1u);
    const auto colours = Colours(read[0]);
    const uint8_t lo = 12 * 255 / 31, hi = 13 * 255 / 31;
    int high = 0;
    for (size_t p = 0; p < colours.size(); ++p) {
        const int x = int(p % 8), y = int(p / 8);
        const int cell = 2 * ((4 - y) & 1) + ((8 - x) & 1);
        const uint8_t v = cell == 0 ? hi : lo;
        EXPECT_EQ(colours[p], (std::array<uint8_t, 3>{v, v, v})) << p;
        high += cell == 0;
    }
    EXPECT_EQ(high, 8);
}

TEST_F(ConvertTest, ABadAnimationKeepsTheInputAndLeavesNoOutput) {
    uint8_t bg[3] = {1, 2, 3};
    const fs::path path = folder / "animation.ovd";
    WriteNative(path, 32, 4, 2, {Pattern(4, 2, 1, true)}, bg);  // 32-bit frames are refused: alpha bits 8
    const Bytes before = ReadAllBytes(path);
    EngineFile* file = Open(path);
    CVTI_ConvertTo256Colors(file);
    ANIO_DisposeFile(file);
    EXPECT_EQ(gJobErrors.libraryCode, kCvtiCode);
    EXPECT_EQ(gJobErrors.number, 4);
    EXPECT_EQ(ReadAllBytes(path), before);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) ++files;
    EXPECT_EQ(files, 1);
    Err_ResetJobErrors();
}

}  // namespace

// --- Vector motion blur ------------------------------------------------------------------------------------

namespace {

class MotionBlurTest : public enginetest::EngineJobTest {
protected:
    static constexpr int32_t W = 24, H = 9;
    void SetUp() override {
        EngineJobTest::SetUp();
        gMotionStore = MotionStore{};
        gMotionStore.width = W;
        gMotionStore.height = H;
        gMotionStore.factor = 2;
        gMotionStore.rows = static_cast<uint8_t**>(Arena_Allocate(sizeof(uint8_t*) * (H + 1)));
        for (int32_t y = 0; y <= H; ++y) {
            gMotionStore.rows[y] = static_cast<uint8_t*>(Arena_Allocate(size_t(W + 1) * 12));
            std::memset(gMotionStore.rows[y], 0, size_t(W + 1) * 12);
        }
        gGeneratorState = 1;
    }
    void TearDown() override {
        gMotionStore = MotionStore{};
        EngineJobTest::TearDown();
    }
    static void Set(int32_t x, int32_t y, PixelWord p, float mx, float my) {
        uint8_t* r = gMotionStore.rows[y] + size_t(x) * 12;
        std::memcpy(r, &p, 4);
        std::memcpy(r + 4, &mx, 4);
        std::memcpy(r + 8, &my, 4);
    }
    static PixelWord Out(int32_t x, int32_t y) {
        PixelWord p;
        std::memcpy(&p, gMotionStore.rows[y] + size_t(x) * 4, 4);
        return p;
    }
    // Every record opaque grey, without motion.
    static void FillStatic() {
        for (int32_t y = 0; y <= H; ++y)
            for (int32_t x = 0; x <= W; ++x) Set(x, y, Pixel_Make(255, 40, 40, 40), 0.0f, 0.0f);
    }
};

}  // namespace

TEST_F(MotionBlurTest, AFrameWithoutMotionComesOutUnchanged) {
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) Set(x, y, Pixel_Make(uint8_t(x * 10), uint8_t(y), uint8_t(x), 7), 0.0f, 0.0f);
    MBLR_RunMotionBlur();
    ASSERT_FALSE(Err_Aborted());
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) ASSERT_EQ(Out(x, y), Pixel_Make(uint8_t(x * 10), uint8_t(y), uint8_t(x), 7)) << x << "," << y;
}

TEST_F(MotionBlurTest, AveragedMotionOfExactlyZeroStillMoves) {
    FillStatic();
    Set(5, 4, Pixel_Make(255, 255, 255, 255), 2.0f, 0.0f);
    Set(6, 4, Pixel_Make(255, 255, 255, 255), -2.0f, 0.0f);
    MBLR_ComputeMotion();
    // Each window starts at the record it writes: (3, 4) sees only the first vector, (4, 4) and (5, 4) both,
    // (6, 4) only the second; the factor 2 turns samples into pixels.
    auto motionX = [](int32_t x) {
        float mx;
        std::memcpy(&mx, gMotionStore.rows[4] + size_t(x) * 12 + 4, 4);
        return mx;
    };
    EXPECT_EQ(motionX(3), 1.0f);
    EXPECT_EQ(motionX(4), 1e-10f);
    EXPECT_EQ(motionX(5), 1e-10f);
    EXPECT_EQ(motionX(6), -1.0f);
}

TEST_F(MotionBlurTest, AMovingPixelLeavesAStreakAlongItsMotionOnly) {
    FillStatic();
    // A white pixel moving 12 samples (6 pixels) to the right; its neighbourhood carries the same motion so
    // that the averaged vectors agree.
    for (int32_t y = 3; y <= 5; ++y)
        for (int32_t x = 9; x <= 11; ++x)
            Set(x, y, x == 10 && y == 4 ? Pixel_Make(255, 255, 255, 255) : Pixel_Make(255, 40, 40, 40), 12.0f, 0.0f);
    MBLR_RunMotionBlur();
    ASSERT_FALSE(Err_Aborted());
    int brighter = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const uint8_t red = Pixel_Byte(Out(x, y), 1);
            EXPECT_EQ(Pixel_Byte(Out(x, y), 0), 255);
            if (red > 40) {
                ++brighter;
                EXPECT_GE(y, 1) << x << "," << y;
                EXPECT_LE(y, 6) << x << "," << y;
                EXPECT_GE(x, 2) << x << "," << y;
                EXPECT_LE(x, 18) << x << "," << y;
            }
            if (x < 2 || x > 18 || y < 1 || y > 6) {
                EXPECT_EQ(Out(x, y), Pixel_Make(255, 40, 40, 40)) << x << "," << y;
            }
        }
    EXPECT_GT(brighter, 4);  // smeared over several pixels, not left in place
}

TEST_F(MotionBlurTest, AStoreRowThatCannotBeHadStopsTheJob) {
    FillStatic();
    Arena_Shutdown();
    Arena_Init(uint64_t(64) << 10);  // far too small for the blur rows
    gMotionStore.rows = static_cast<uint8_t**>(Arena_Allocate(sizeof(uint8_t*) * (H + 1)));
    ASSERT_NE(gMotionStore.rows, nullptr);
    for (int32_t y = 0; y <= H; ++y) gMotionStore.rows[y] = static_cast<uint8_t*>(Arena_Allocate(size_t(W + 1) * 12));
    gMotionStore.width = 4000;  // rows of 4001 x 28 bytes
    gMotionStore.height = 2;
    MBLR_ExpandStore();
    EXPECT_EQ(gJobErrors.libraryCode, kMblrCode);
    EXPECT_EQ(gJobErrors.number, 1);
    Err_ResetJobErrors();
}

// --- Panoramas -----------------------------------------------------------------------------------------------

TEST_F(PostPassTest, PanoramaSizesFollowTheViews) {
    EXPECT_EQ(QVRW_PanoramaRowPixels(320, true), 228);
    EXPECT_EQ(QVRW_PanoramaRows(240), 960);
    EXPECT_EQ(QVRW_PanoramaRows(100), 480);
    EXPECT_EQ(QVRW_PanoramaRowPixels(8000, true), 4092);
    EXPECT_EQ(QVRW_PanoramaRowPixels(8000, false), 5660);
}

TEST_F(PostPassTest, APanoramaShowsEachViewMirroredInItsRows) {
    const int32_t w = 20, h = 16;  // 80 warped rows of 96
    uint8_t bg[3] = {0, 0, 0};
    // View k: left half one colour, right half another.
    std::vector<Pixels> views;
    for (int k = 0; k < 4; ++k) {
        Pixels v;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                v.push_back(x < w / 2 ? Pixel_Make(255, uint8_t(10 + k), 0, 0) : Pixel_Make(255, 0, uint8_t(20 + k), 0));
        views.push_back(v);
    }
    const fs::path source = folder / "views.ovd";
    WriteNative(source, 32, w, h, views, bg);
    const fs::path out = folder / "panorama.ovd";
    EngineFile* in = Open(source);
    EngineFile* target = Open(out);
    QVRW_MakePanorama(in, target);
    ANIO_DisposeFile(in);
    ANIO_DisposeFile(target);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const std::vector<Frame> frames = ReadNative(out);
    ASSERT_EQ(frames.size(), 1u);
    const int32_t H = QVRW_PanoramaRowPixels(h, false), rows = QVRW_PanoramaRows(w);
    EXPECT_EQ(frames[0].width, H);
    EXPECT_EQ(frames[0].height, rows);
    EXPECT_EQ(frames[0].alpha, 8);
    const Bytes& px = frames[0].pixels;
    auto at = [&](int32_t t, int32_t j) {
        const size_t i = (size_t(t) * H + size_t(j)) * 4;
        return Pixel_Make(px[i], px[i + 1], px[i + 2], px[i + 3]);
    };
    for (int k = 0; k < 4; ++k) {
        // The first direction of a view looks at its right edge (the strip is mirrored), the last at its left.
        for (int32_t j = 0; j < H; ++j) {
            ASSERT_EQ(at(k * w, j), Pixel_Make(255, 0, uint8_t(20 + k), 0)) << k << " " << j;
            ASSERT_EQ(at(k * w + w - 1, j), Pixel_Make(255, uint8_t(10 + k), 0, 0)) << k << " " << j;
        }
    }
    for (int32_t j = 0; j < H; ++j) ASSERT_EQ(at(rows - 1, j), 0u);  // past the warp: cleared
}

TEST_F(PostPassTest, APanoramaPictDecodesAndThreeViewsAreRefused) {
    const int32_t w = 24, h = 12;
    uint8_t bg[3] = {0, 0, 0};
    std::vector<Pixels> views(4, Pixels(size_t(w * h), Pixel_Make(255, 30, 60, 90)));
    const fs::path source = folder / "views.ovd";
    WriteNative(source, 24, w, h, views, bg);
    gCtrl.pictOutput = true;
    const fs::path out = folder / "panorama.pict";
    EngineFile* in = Open(source);
    EngineFile* target = Open(out);
    QVRW_MakePanorama(in, target);
    ANIO_DisposeFile(in);
    ANIO_DisposeFile(target);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const int32_t H = QVRW_PanoramaRowPixels(h, true), rows = QVRW_PanoramaRows(w);
    const std::string size = Shell("identify -format '%w %h' 'PICT:" + out.string() + "' 2>&1");
    EXPECT_EQ(size, std::to_string(H) + " " + std::to_string(rows));
    const std::string rgb =
        Shell("convert 'PICT:" + out.string() + "' -depth 8 RGB:- 2>/dev/null | od -An -v -tx1 | tr -d ' \\n'");
    const Bytes decoded = FromHex(rgb);
    ASSERT_EQ(decoded.size(), size_t(H * rows * 3));
    for (int32_t t = 0; t < 4 * w; ++t)
        for (int32_t j = 0; j < H; ++j)
            ASSERT_EQ((Bytes{decoded[size_t((t * H + j) * 3)], decoded[size_t((t * H + j) * 3 + 1)],
                             decoded[size_t((t * H + j) * 3 + 2)]}),
                      (Bytes{30, 60, 90}))
                << t << " " << j;
    // The engine's own picture reader sees the same pixels.
    EngineFile* picture = Open(out);
    const int16_t bounds[4] = {0, 0, int16_t(rows), int16_t(H)};
    std::vector<PixelWord> drawn(size_t(H * rows));
    int32_t depth = 0;
    ASSERT_TRUE(QTUT_LoadPictFile(picture, bounds, reinterpret_cast<uint8_t*>(drawn.data()), H * 4, &depth, nullptr, nullptr))
        << enginetest::KeptMessage();
    ANIO_DisposeFile(picture);
    EXPECT_EQ(depth, 24);
    for (size_t i = 0; i < drawn.size(); ++i)
        ASSERT_EQ(drawn[i], Pixel_Make(0, decoded[i * 3], decoded[i * 3 + 1], decoded[i * 3 + 2])) << i;

    const fs::path three = folder / "three.ovd";
    WriteNative(three, 24, w, h, {views[0], views[1], views[2]}, bg);
    in = Open(three);
    target = Open(folder / "none.ovd");
    QVRW_MakePanorama(in, target);
    ANIO_DisposeFile(in);
    ANIO_DisposeFile(target);
    EXPECT_EQ(gJobErrors.libraryCode, kQvrwCode);
    EXPECT_EQ(gJobErrors.number, 46);
    EXPECT_FALSE(fs::exists(folder / "none.ovd"));
    Err_ResetJobErrors();
}

TEST_F(PostPassTest, APanoramaMovieHoldsTheTilesAndTheSceneTrack) {
    const int32_t w = 24, h = 12;   // 8 pixels a panorama row, 96 rows: tiles of 8 x 4
    uint8_t bg[3] = {0, 0, 0};
    std::vector<Pixels> views;
    for (int k = 0; k < 4; ++k) views.push_back(Pattern(w, h, uint32_t(k), false));
    const fs::path source = folder / "views.ovd";
    WriteNative(source, 24, w, h, views, bg);
    auto make = [&](const fs::path& out) {
        EngineFile* in = Open(source);
        EngineFile* target = Open(out);
        QVRW_MakePanorama(in, target);
        ANIO_DisposeFile(in);
        ANIO_DisposeFile(target);
    };
    // The panorama itself, from the native output, to compare the movie's tiles with.
    gCtrl.movieOutput = false;
    make(folder / "panorama.ovd");
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const std::vector<Frame> native = ReadNative(folder / "panorama.ovd");
    ASSERT_EQ(native.size(), 1u);
    gCtrl.movieOutput = true;
    QTUT_InitMovieSettings(&gCtrl.movieSettings, false);
    const fs::path out = folder / "panorama.mov";
    make(out);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const int32_t H = QVRW_PanoramaRowPixels(h, true), rows = QVRW_PanoramaRows(w);
    ASSERT_EQ(H, 8);
    ASSERT_EQ(rows, 96);

    std::istringstream atoms(Shell(Script("read_movie_atoms.py") + " --tracks " + out.string() + " 2>&1"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(atoms, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 9u) << atoms.str();
    EXPECT_EQ(lines[0], "scale 600 poster 0 selection 0 0 current 0");
    EXPECT_EQ(lines[1], "item ctyp 5354706e");
    EXPECT_EQ(lines[2], "track 1 14 vide 600 1440 8 4");   // disabled
    EXPECT_EQ(lines[3].substr(0, 17), "description rle  ");
    std::string durations = "durations";
    for (int i = 0; i < 24; ++i) durations += " 60";
    EXPECT_EQ(lines[4], durations);
    EXPECT_EQ(lines[5], "track 2 15 STpn 600 1440 400 300");
    // v = atan(4 x 8 / 96) in degrees x 65535: 18.434949 degrees.
    const double v = std::atan(4.0 * 8 / 96) * 180.0 / M_PI * 65535.0;
    const auto word = [](int64_t x) {
        char text[9];
        std::snprintf(text, sizeof text, "%08x", uint32_t(x));
        return std::string(text);
    };
    const std::string description =
        "00000098" "70616e6f" "00000000" "00000001" "0000" "0000" "00000001" "00000000" + std::string(48, '0') +
        "00000000" + std::string(72, '0') + "00000000" "01680000" + word(std::lround(v)) + word(-std::lround(v)) +
        "00000000" "00000000" "00000008" "00000060" "00000018" "0000" "0001" "0018" "0020" "00000000" "00000000"
        "0000" "0000" "0000" "0008";
    EXPECT_EQ(lines[6], "description pano " + description);
    EXPECT_EQ(lines[7], "durations 1440");
    EXPECT_EQ(lines[8], "sample 00000040" "70486472" "00000000" "00000000" "00000000" + word(std::lround(1.5 * v)) +
                            std::string(80, '0'));

    // The movie plays its 24 tiles of 60 units; stacked, they are the panorama.
    EXPECT_EQ(Shell("ffprobe -v error -select_streams v -count_frames -show_entries "
                    "stream=codec_tag_string,width,height,time_base,nb_read_frames -of csv=p=0 '" + out.string() + "'"),
              "rle ,8,4,1/600,24\n");
    EXPECT_EQ(Shell("ffprobe -v error -show_entries stream=codec_type,codec_tag_string -of csv=p=0 '" + out.string() +
                    "'"),
              "video,rle \ndata,pano\n");
    const std::string rgb = Shell("ffmpeg -v error -i '" + out.string() + "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    ASSERT_EQ(rgb.size(), size_t(H * rows * 3));
    for (size_t i = 0; i < size_t(H * rows); ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(uint8_t(rgb[i * 3 + size_t(c)]), native[0].pixels[i * 4 + 1 + size_t(c)]) << i;

    // A codec without an encoder stops the job; neither the output nor the temporary movie is left behind.
    gCtrl.movieSettings.words[0] = FourCC("zzzz");
    make(folder / "none.mov");
    EXPECT_EQ(gJobErrors.libraryCode, kQvrwCode);
    EXPECT_EQ(gJobErrors.number, 32);
    Err_ResetJobErrors();
    EXPECT_FALSE(fs::exists(folder / "none.mov"));
    for (const auto& entry : fs::recursive_directory_iterator(folder / "cache"))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

// --- Object movies -------------------------------------------------------------------------------------------

TEST_F(PostPassTest, TheInitialViewFollowsThePosterFrame) {
    struct Case { int32_t columns, rows, loop; float pans[4]; uint32_t poster, duration; int32_t pan, tilt; };
    const Case cases[] = {
        {36, 1, 1, {0, 360, 0, 0}, 30, 10, 3 * 10 * 65536, 0},      // a closed circle: 360 / 36 degrees apart
        {36, 1, 1, {0, 350, 0, 0}, 30, 10, 3 * 10 * 65536, 0},      // open: 350 / 35
        {4, 3, 1, {0, 90, 30, -30}, 40, 10, 0, 0},                  // view 4 of 4 columns: column 0, row 1
        {4, 3, 2, {0, 90, 30, -30}, 0, 10, 0, 30 * 65536},          // poster time 0: the start view
        {1, 1, 1, {15, 90, 5, -30}, 50, 10, 15 * 65536, 5 * 65536}, // one column and row: the starts
    };
    for (const Case& c : cases) {
        ObjectMovieParameters p{{1, c.columns, c.rows, c.loop, 0}, {c.pans[0], c.pans[1], c.pans[2], c.pans[3], 60}};
        int32_t pan = -1, tilt = -1;
        ASSERT_TRUE(QVRW_InitialView(p, c.poster, c.duration, &pan, &tilt));
        EXPECT_EQ(pan, c.pan) << c.columns << " " << c.poster;
        EXPECT_EQ(tilt, c.tilt) << c.columns << " " << c.poster;
    }
    ObjectMovieParameters empty{{1, 0, 1, 1, 0}, {0, 360, 0, 0, 60}};
    int32_t pan, tilt;
    EXPECT_FALSE(QVRW_InitialView(empty, 0, 10, &pan, &tilt));
}

TEST_F(PostPassTest, AnObjectMovieGainsItsNavigationRecordAndStaysPlayable) {
    const fs::path path = folder / "object.mov";
    EngineFile* file = Open(path);
    gImageOutput.movie = true;
    gImageOutput.frameTime = 1.0 / 30.0;
    gImageOutput.bits = 24;
    gImageOutput.frame = EngineRect{0, 0, 6, 8, 8, 6};
    for (int i = 0; i < 4; ++i) {
        Pixels im = Pattern(8, 6, uint32_t(i), false);
        std::vector<void*> rows;
        for (int32_t y = 0; y < 6; ++y) rows.push_back(&im[size_t(y) * 8]);
        EngineRect band{0, 0, 6, 8, 8, 6};
        Out_BeginFrame(file);
        Out_WriteBand(file, rows.data(), &band, true, false);
        Out_EndFrame(file);
    }
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    ObjectMovieParameters p{{1, 2, 2, 1, 5}, {0.0f, 90.0f, 20.0f, -20.0f, 45.5f}};
    for (int run = 0; run < 2; ++run) {  // a second run replaces the items instead of adding more
        QVRW_MakeObjectMovie(file, p);
        ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    }
    ANIO_DisposeFile(file);
    const std::string atoms = Shell(Script("read_movie_atoms.py") + " " + path.string() + " 2>&1");
    // Time scale 3000 at 30 frames per second, one frame lasting 100; poster 0: column 0, row 0.
    const std::string navg = "0001" "0002" "0002" "0000" "0001" "0064" "0001" "0005"
                             "002d8000" "00000000" "005a0000" "ffec0000" "00140000" "00000000" "00140000" "00000000";
    EXPECT_EQ(atoms, "scale 3000 poster 0 selection 0 100 current 0\nitem NAVG " + navg + "\nitem ctyp 73746e61\n");
    const std::string count = Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                    "stream=nb_read_frames -of csv=p=0 '" + path.string() + "' 2>&1");
    EXPECT_EQ(count, "4\n");
}

namespace {

// Reads every pixel of a hand-made uncompressed byte stream through a pixel source of the given depth.
class PixelFetchTest : public PostPassTest {
protected:
    std::vector<PixelWord> Fetch(const Bytes& stored, PixelSource& source, int count, PixelWord start = 0x01020304) {
        const fs::path path = folder / "pixels.bin";
        WriteAllBytes(path, stored);
        EngineFile* file = Open(path);
        EXPECT_TRUE(BFIO_Open(file));
        BFIO_ReadBufferOf(file)->rle = RleReadState{0x7FFFFFFF, 0};
        std::vector<PixelWord> out(size_t(count), start);
        for (PixelWord& p : out) QVRW_FetchPixel(file, &source, &p);
        BFIO_Close(file);
        ANIO_DisposeFile(file);
        return out;
    }
};

}  // namespace

TEST_F(PostPassTest, TheWarpImageHeaderHoldsTheRectanglesAndTheOneColour) {
    const fs::path path = folder / "header.ovd";
    EngineFile* file = Open(path);
    BFIO_CreateWrite(file, FourCC("OVAD"), FourCC("OVDI"));
    const int64_t sizeAt = QVRW_PutImageHeader(file, 640, 480, Pixel_Make(255, 10, 20, 30));
    BFIO_CloseWrite(file);
    ANIO_DisposeFile(file);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(sizeAt, 4 + 8 + 2 + 8 + 2);
    EXPECT_EQ(ReadAllBytes(path), FromHex("00000000"          // 0.0
                                          "0000000001E00280"  // top, left, bottom 480, right 640
                                          "1800"              // 24 bits, no alpha
                                          "0000000001E00280"  // the rectangle again
                                          "0108"
                                          "00000000"          // data length, filled in later
                                          "00010000"          // one colour
                                          "0A141E"));
}

TEST_F(PixelFetchTest, EveryDepthBecomesAnEnginePixel) {
    PixelSource source{};
    for (int i = 0; i < 256; ++i) source.palette[i] = Pixel_Make(uint8_t(i), uint8_t(i), 0, 0);  // alpha as stored
    source.depth = 16;
    EXPECT_EQ(Fetch(FromHex("7FFF4210"), source, 2),
              (std::vector<PixelWord>{Pixel_Make(255, 255, 255, 255), Pixel_Make(255, 132, 132, 132)}));
    source.depth = 8;
    EXPECT_EQ(Fetch(FromHex("07"), source, 1), (std::vector<PixelWord>{source.palette[7]}));
    source.depth = 24;
    EXPECT_EQ(Fetch(FromHex("0A141E"), source, 1), (std::vector<PixelWord>{Pixel_Make(255, 10, 20, 30)}));
    // Depth 4: one byte gives two pixels, the third fetch reads a new byte.
    source.depth = 4;
    EXPECT_EQ(Fetch(FromHex("A530"), source, 3),
              (std::vector<PixelWord>{source.palette[10], source.palette[5], source.palette[3]}));
    // Depth 1 over a row of 3 pixels: the byte's other 5 bits wait for the next row.
    source.depth = 1;
    source.bitBuffer = 0;
    source.bitsLeft = 0;
    EXPECT_EQ(Fetch(FromHex("A0"), source, 3),
              (std::vector<PixelWord>{source.palette[1], source.palette[0], source.palette[1]}));
    EXPECT_EQ(source.bitsLeft, 5);
    EXPECT_EQ(source.bitBuffer, 0u);
    // Depths the format does not have leave the destination as it was and read nothing.
    for (int16_t depth : {int16_t(0), int16_t(12), int16_t(33)}) {
        source.depth = depth;
        EXPECT_EQ(Fetch(FromHex("FFFFFFFF"), source, 1, 0x11223344), (std::vector<PixelWord>{0x11223344u})) << depth;
    }
}

TEST_F(PixelFetchTest, HalfCoveredPixelsAreLaidOverTheBackgroundWhenCompositing) {
    PixelSource source{};
    source.depth = 32;
    source.composite = 1;
    source.background = Pixel_Make(255, 0, 40, 80);
    EXPECT_EQ(Fetch(FromHex("80C80000" "00FFFFFF" "FF010203"), source, 3),
              (std::vector<PixelWord>{Pixel_Make(255, 100, 20, 40), source.background, Pixel_Make(255, 1, 2, 3)}));
    source.composite = 0;
    EXPECT_EQ(Fetch(FromHex("80C80000"), source, 1), (std::vector<PixelWord>{Pixel_Make(128, 200, 0, 0)}));
}
