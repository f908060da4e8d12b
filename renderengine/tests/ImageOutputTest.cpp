// Image output: the run-length codecs, native image files read back by an independent reader, movies
// read by ffprobe and ffmpeg, PICT pictures read by ImageMagick, the Animation line codes and the QFX lines.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/Rastrel.h"
#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/output/Out.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/output/Qtio.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/services/Rle.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

using enginetest::Shell;

namespace fs = std::filesystem;
using enginetest::ReadAllBytes;
using enginetest::WriteAllBytes;
using Bytes = std::vector<uint8_t>;


Bytes FromHex(const std::string& hex) {
    Bytes out;
    if (hex == "-") return out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

PixelWord Px(uint8_t a, uint8_t r, uint8_t g, uint8_t b) { return Pixel_Make(a, r, g, b); }

// An image of w x h pixels with runs, single pixels and (optionally) partial coverage.
struct Image {
    int32_t width = 0, height = 0;
    std::vector<PixelWord> pixels;
    PixelWord At(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
};

Image Pattern(int32_t w, int32_t h, int seed, bool partialCoverage) {
    Image im{w, h, {}};
    uint32_t s = uint32_t(seed) * 2654435761u + 1;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            const bool run = x % 16 < 9;  // runs of equal pixels, then distinct ones
            const uint8_t v = run ? uint8_t(y * 7 + seed * 40) : uint8_t(s >> 24);
            const uint8_t a = partialCoverage ? (run ? 255 : uint8_t(s >> 8)) : 255;
            im.pixels.push_back(Px(a, v, uint8_t(v ^ 0x5A), uint8_t(x * 3)));
        }
    return im;
}

class ImageOutputTest : public enginetest::EngineJobTest {
protected:
    uint64_t Budget() const override { return uint64_t(16) << 20; }

    void SetUp() override {
        EngineJobTest::SetUp();
        Out_Reset();
    }
    void TearDown() override {
        Out_Reset();
        EngineJobTest::TearDown();
    }

    EngineFile* Open(const fs::path& path) { return ANIO_OpenByName(path.c_str(), nullptr); }

    void SetFrame(int32_t bits, int32_t w, int32_t h) {
        gImageOutput.bits = bits;
        gImageOutput.frame = EngineRect{0, 0, h, w, w, h};
    }

    // Writes one frame in bands of bandRows rows; fails the job after the first band when asked.
    void WriteFrame(EngineFile* file, const Image& im, int32_t bandRows, bool failInside = false,
                    bool hasContent = true) {
        Out_BeginFrame(file);
        std::vector<PixelWord> copy = im.pixels;
        for (int32_t top = 0; top < im.height; top += bandRows) {
            const int32_t bottom = std::min(im.height, top + bandRows);
            std::vector<void*> rows;
            for (int32_t y = top; y < bottom; ++y) rows.push_back(&copy[size_t(y) * im.width]);
            EngineRect band{top, 0, bottom, im.width, im.width, bottom - top};
            Out_WriteBand(file, rows.data(), &band, hasContent, false);
            if (failInside) {
                Err_ReportInternal(FourCC("TEST"), 1, 0, nullptr);
                break;
            }
        }
        Out_EndFrame(file);
    }

    // The native file as the independent reader sees it.
    struct ReadFrame {
        int depth, kind, alpha, compression, width, height, colours, index;
        std::string nearText, farText;
        Bytes palette, pixels;
    };
    std::vector<ReadFrame> ReadNative(const fs::path& path, int* count) {
        const std::string script = std::string(std::getenv("SUITE_SOURCE_DIR")) + "/renderengine/tests/read_native_image.py";
        std::istringstream in(Shell("/usr/bin/python3 " + script + " " + path.string() + " 2>&1"));
        std::vector<ReadFrame> frames;
        std::string word;
        *count = -1;
        while (in >> word) {
            if (word == "count") {
                in >> *count;
            } else if (word == "frame") {
                ReadFrame f{};
                int64_t length;
                in >> f.depth >> f.kind >> f.alpha >> f.compression >> f.width >> f.height >> length >> f.colours >>
                    f.index >> f.nearText >> f.farText;
                frames.push_back(f);
            } else if (word == "palette" || word == "pixels") {
                std::string hex;
                in >> hex;
                if (frames.empty()) break;
                (word == "palette" ? frames.back().palette : frames.back().pixels) = FromHex(hex);
            } else {
                ADD_FAILURE() << "reader said: " << word << in.rdbuf();
                break;
            }
        }
        return frames;
    }

    Bytes WriteStream(const std::function<void(EngineFile*)>& write) {
        const fs::path path = folder / "stream.bin";
        EngineFile* f = Open(path);
        BFIO_CreateWrite(f, 0, 0);
        write(f);
        BFIO_CloseWrite(f);
        ANIO_DisposeFile(f);
        return ReadAllBytes(path);
    }
};

// --- Run-length codecs -------------------------------------------------------------------------------------------

TEST_F(ImageOutputTest, RunLengthPacketsFollowEachConvention) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> values;  // value, count
        void (*writer)(EngineFile*, uint32_t, uint32_t);
        Bytes expected;
    };
    const Case cases[] = {
        {"300 equal bytes, engine packets", {{9, 300}}, Rle_WriteByte8, {127, 9, 127, 9, 43, 9}},
        {"300 equal bytes, PackBits", {{9, 300}}, Rle_WritePackBitsByte, {0x81, 9, 0x81, 9, 257 - 44, 9}},
        {"a pair after a pending literal stays literal", {{1, 1}, {2, 2}, {3, 1}}, Rle_WriteByte8, {131, 1, 2, 2, 3}},
        {"a pair at the start repeats", {{2, 2}, {3, 1}}, Rle_WriteByte8, {1, 2, 128, 3}},
        {"16-bit pairs always repeat", {{1, 1}, {0x1234, 2}}, Rle_WriteValue16, {128, 0, 1, 1, 0x12, 0x34}},
        {"129 copies: 128 and a repeat of one", {{5, 129}}, Rle_WriteByte8, {127, 5, 0, 5}},
        {"an end with nothing pending writes nothing", {}, Rle_WriteByte8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes got = WriteStream([&](EngineFile* f) {
            for (auto [v, n] : c.values) c.writer(f, v, n);
            c.writer(f, 0, 0);
        });
        EXPECT_EQ(got, c.expected);
    }
    // A literal list of 128 values goes out at once, the run after it in its own packet.
    Bytes got = WriteStream([](EngineFile* f) {
        for (uint32_t i = 0; i < 128; ++i) Rle_WriteByte8(f, i * 2 + 1, 1);
        Rle_WriteByte8(f, 7, 3);
        Rle_WriteByte8(f, 0, 0);
    });
    ASSERT_EQ(got.size(), 129u + 2u);
    EXPECT_EQ(got[0], 255);
    EXPECT_EQ(got[129], 2);
    EXPECT_EQ(got[130], 7);
}

TEST_F(ImageOutputTest, EveryEngineCodecReadsBackWhatItWroteAndSkips) {
    // Values with runs of every length across the buffer's end (2 MB of 24-bit pixels straddle it).
    std::vector<uint32_t> values;
    uint32_t s = 7;
    while (values.size() < 200000) {
        s = s * 1103515245u + 12345u;
        const uint32_t n = (s >> 16) % 5 == 0 ? (s >> 8) % 300 + 1 : 1;
        for (uint32_t i = 0; i < n; ++i) values.push_back(s);
    }
    struct Codec {
        void (*write)(EngineFile*, uint32_t, uint32_t);
        uint32_t (*read)(EngineFile*);
        void (*skip)(EngineFile*, int64_t);
        uint32_t mask;
    };
    const Codec codecs[] = {
        {Rle_WriteByte8, [](EngineFile* f) { return uint32_t(Rle_ReadByte8(f)); }, Rle_SkipBytes8, 0xFF},
        {Rle_WriteValue16, [](EngineFile* f) { return uint32_t(Rle_ReadValue16(f)) & 0xFFFF; }, Rle_SkipValues16, 0xFFFF},
        {Rle_WriteValue32, Rle_ReadValue32, nullptr, 0xFFFFFFFF},
        {Rle_WritePixel32, Rle_ReadPixel32, Rle_SkipPixels32, 0xFFFFFFFF},
        {Rle_WritePixel24, Rle_ReadPixel24, Rle_SkipPixels24, 0},
    };
    for (const Codec& c : codecs) {
        auto expect = [&](uint32_t v) {
            if (c.mask != 0) return v & c.mask;
            return Pixel_Make(255, Pixel_Byte(v, 1), Pixel_Byte(v, 2), Pixel_Byte(v, 3));
        };
        const fs::path path = folder / "codec.bin";
        EngineFile* f = Open(path);
        BFIO_CreateWrite(f, 0, 0);
        for (size_t i = 0; i < values.size(); ++i) {
            c.write(f, values[i], 1);
            if (i % 1000 == 999) c.write(f, 0, 0);  // segments end at rows
        }
        c.write(f, 0, 0);
        BFIO_CloseWrite(f);
        ASSERT_TRUE(BFIO_Open(f));
        size_t mismatches = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            if (c.skip != nullptr && i % 5000 == 17) {
                c.skip(f, 150);  // into the middle of packets, and on
                i += 150;
            }
            if (i < values.size() && c.read(f) != expect(values[i])) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0u);
        EXPECT_FALSE(Err_Aborted());
        BFIO_Close(f);
        ANIO_DisposeFile(f);
    }
}

TEST_F(ImageOutputTest, PackBitsAndTgaReadersTakeTheirOwnCounts) {
    const fs::path path = folder / "packed.bin";
    WriteAllBytes(path, {128, 0xAB, 1, 1, 2, 0x85, 3, 1, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70});
    EngineFile* f = Open(path);
    ASSERT_TRUE(BFIO_Open(f));
    for (int i = 0; i < 129; ++i) ASSERT_EQ(Rle_ReadPackBitsByte(f), 0xAB) << i;  // 128 gives 129 copies
    EXPECT_EQ(Rle_ReadPackBitsByte(f), 1);
    EXPECT_EQ(Rle_ReadPackBitsByte(f), 2);
    BFIO_Close(f);
    // TGA: 0x85 repeats the next value six times; 1 is a literal of two; a preset count reads plainly.
    ASSERT_TRUE(BFIO_Open(f));
    BFIO_Skip(f, 5);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Rle_ReadTgaByte8(f), 3);
    EXPECT_EQ(Rle_ReadTgaValue16(f), 0x2010);
    EXPECT_EQ(Rle_ReadTgaValue16(f), 0x4030);
    BFIO_ReadBufferOf(f)->rle = {0x7FFFFFFF, 0};
    EXPECT_EQ(Rle_ReadTgaPixel24(f), Pixel_Make(255, 0x50, 0x60, 0x70));
    BFIO_Close(f);
    ANIO_DisposeFile(f);
}

// --- Native image files ---------------------------------------------------------------------------------------------

TEST_F(ImageOutputTest, ANativeFrameIsWrittenFieldByField) {
    const fs::path path = folder / "small.ovd";
    EngineFile* file = Open(path);
    SetFrame(32, 3, 1);
    Out_SetBackground(7, 8, 9);
    gImageOutput.timeValue = 1.0f;
    Image im{3, 1, {Px(255, 1, 2, 3), Px(255, 1, 2, 3), Px(128, 4, 5, 6)}};
    WriteFrame(file, im, 1);
    ANIO_DisposeFile(file);
    const Bytes expected = {
        0x00, 0x05, 0x00, 0x00, 0x00, 0x01,              // version 5, one image
        0x3F, 0x80, 0x00, 0x00,                          // time 1.0
        0, 0, 0, 0, 0, 1, 0, 3,                          // top, left, bottom, right
        24, 0,                                           // colour bits 24 for 32-bit output, direct colour
        0, 0, 0, 0, 0, 1, 0, 3,                          // the rectangle again
        1, 8,                                            // run-length coded, eight alpha bits
        0x00, 0x00, 0x00, 0x0A,                          // ten bytes of pixel data
        0x00, 0x01, 0x00, 0x00, 7, 8, 9,                 // one colour: the background
        1, 255, 1, 2, 3,                                 // a repeat packet of two pixels
        128, 128, 4, 5, 6,                               // a literal packet of one
    };
    EXPECT_EQ(ReadAllBytes(path), expected);
}

TEST_F(ImageOutputTest, ThreeNativeFramesReadBackWithTheirPixels) {
    const int32_t w = 37, h = 11;
    for (int32_t bits : {32, 24}) {
        SCOPED_TRACE(bits);
        const fs::path path = folder / ("frames" + std::to_string(bits) + ".ovd");
        EngineFile* file = Open(path);
        Out_Reset();
        SetFrame(bits, w, h);
        Out_SetBackground(10, 20, 30);
        std::vector<Image> images;
        for (int i = 0; i < 3; ++i) {
            images.push_back(Pattern(w, h, i, bits == 32));
            WriteFrame(file, images.back(), 4);
        }
        ANIO_DisposeFile(file);
        ASSERT_FALSE(Err_Aborted());
        int count = 0;
        std::vector<ReadFrame> frames = ReadNative(path, &count);
        EXPECT_EQ(count, 3);
        ASSERT_EQ(frames.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const ReadFrame& f = frames[size_t(i)];
            EXPECT_EQ(f.depth, 24);
            EXPECT_EQ(f.alpha, bits == 32 ? 8 : 0);
            EXPECT_EQ(f.kind, 0);
            EXPECT_EQ(f.compression, 1);
            EXPECT_EQ(f.palette, (Bytes{10, 20, 30}));
            Bytes expected;
            for (PixelWord p : images[size_t(i)].pixels)
                for (int b = bits == 32 ? 0 : 1; b < 4; ++b) expected.push_back(Pixel_Byte(p, b));
            EXPECT_EQ(f.pixels, expected);
        }
    }
}

TEST_F(ImageOutputTest, OneBitFramesAreExactBlackAndWhite) {
    // A width of 13 leaves a partial last byte: its spare bits are white on a white background, black else.
    const int32_t w = 13, h = 5;
    Image im{w, h, {}};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            im.pixels.push_back((x + y) % 3 == 0 ? Px(255, 0, 0, 0) : Px(255, 255, 255, 255));
    for (uint8_t grey : {255, 128}) {
        const fs::path path = folder / ("bw" + std::to_string(grey) + ".ovd");
        EngineFile* file = Open(path);
        Out_Reset();
        SetFrame(1, w, h);
        Out_SetBackground(grey, grey, grey);
        for (int i = 0; i < 3; ++i) WriteFrame(file, im, 2);
        ANIO_DisposeFile(file);
        int count = 0;
        std::vector<ReadFrame> frames = ReadNative(path, &count);
        ASSERT_EQ(frames.size(), 3u);
        Bytes expected;
        for (PixelWord p : im.pixels) expected.push_back(p == Px(255, 0, 0, 0) ? 1 : 0);
        EXPECT_EQ(frames[2].pixels, expected);
        EXPECT_EQ(frames[2].kind, 1);
        EXPECT_EQ(frames[2].index, grey == 255 ? 0 : 1);
        EXPECT_EQ(frames[2].palette, (Bytes{255, 255, 255, 0, 0, 0}));
        EXPECT_EQ(count, 3);
    }
}

TEST_F(ImageOutputTest, SpareBitsOfAOneBitRowTakeTheBackground) {
    // 13 white pixels: the second byte's three low bits are set on a grey background, clear on white.
    for (uint8_t grey : {128, 255}) {
        const fs::path path = folder / "spare.ovd";
        fs::remove(path);
        EngineFile* file = Open(path);
        Out_Reset();
        SetFrame(1, 13, 1);
        Out_SetBackground(grey, grey, grey);
        WriteFrame(file, Image{13, 1, std::vector<PixelWord>(13, Px(255, 255, 255, 255))}, 1);
        ANIO_DisposeFile(file);
        const Bytes bytes = ReadAllBytes(path);
        ASSERT_GE(bytes.size(), 3u);
        const Bytes expected = grey == 255 ? Bytes{1, 0x00} : Bytes{129, 0x00, 0x07};  // a repeat of two, or two literals
        EXPECT_EQ(Bytes(bytes.end() - long(expected.size()), bytes.end()), expected);
    }
}

TEST_F(ImageOutputTest, EightAndSixteenBitFramesFollowTheirFormulas) {
    const int32_t w = 40, h = 6;
    Image im = Pattern(w, h, 3, true);
    im.pixels[0] = Px(255, 0, 0, 0);
    im.pixels[1] = Px(255, 255, 255, 255);
    im.pixels[2] = Px(0, 1, 2, 3);
    const uint8_t bg[3] = {200, 100, 50};
    const uint32_t luma = (19595u * bg[0] + 38470u * bg[1] + 7471u * bg[2]) >> 16;
    for (int32_t bits : {8, 16}) {
        SCOPED_TRACE(bits);
        const fs::path path = folder / ("f" + std::to_string(bits) + ".ovd");
        EngineFile* file = Open(path);
        Out_Reset();
        SetFrame(bits, w, h);
        Out_SetBackground(bg[0], bg[1], bg[2]);
        for (int i = 0; i < 3; ++i) WriteFrame(file, im, 3);
        ANIO_DisposeFile(file);
        int count = 0;
        std::vector<ReadFrame> frames = ReadNative(path, &count);
        ASSERT_EQ(frames.size(), 3u);
        const ReadFrame& f = frames[2];
        ASSERT_EQ(f.pixels.size(), size_t(w * h * (bits / 8)));
        for (size_t i = 0; i < im.pixels.size(); ++i) {
            const PixelWord p = im.pixels[i];
            const uint32_t c = Pixel_Byte(p, 0);
            if (bits == 8) {
                uint32_t g = luma;
                if (c != 0) {
                    g = (19595u * Pixel_Byte(p, 1) + 38470u * Pixel_Byte(p, 2) + 7471u * Pixel_Byte(p, 3)) >> 16;
                    if (c < 255) g = (g * c + (256 - c) * luma) >> 8;
                }
                ASSERT_EQ(f.pixels[i], 255 - g) << i;
                continue;
            }
            const uint32_t v = (uint32_t(f.pixels[2 * i]) << 8) | f.pixels[2 * i + 1];
            ASSERT_EQ(v & 0x8000, 0u);
            for (int ch = 0; ch < 3; ++ch) {
                uint32_t x = Pixel_Byte(p, ch + 1);
                if (c == 0) x = bg[ch];
                else if (c < 255) x = (x * c + bg[ch] * (256 - c)) >> 8;
                const int32_t got = int32_t((v >> (10 - 5 * ch)) & 31);
                auto quantise = [](int32_t y) { return y <= 0 ? 0 : y >= 248 ? 31 : y >> 3; };
                ASSERT_GE(got, quantise(int32_t(x) - 4)) << i;
                ASSERT_LE(got, quantise(int32_t(x) + 3)) << i;
            }
        }
        if (bits == 16) {  // black and white stay exact whatever the noise
            EXPECT_EQ(f.pixels[0] << 8 | f.pixels[1], 0);
            EXPECT_EQ(f.pixels[2] << 8 | f.pixels[3], 0x7FFF);
        } else {
            EXPECT_EQ(f.index, int(255 - luma));
            EXPECT_EQ(f.palette[3 * 7], 255 - 7);
        }
    }
}

TEST_F(ImageOutputTest, AFailedFrameLeavesTheFileAsItWas) {
    const int32_t w = 20, h = 8;
    const fs::path path = folder / "cut.ovd";
    EngineFile* file = Open(path);
    SetFrame(24, w, h);
    WriteFrame(file, Pattern(w, h, 1, false), 4);
    WriteFrame(file, Pattern(w, h, 2, false), 4);
    const Bytes twoFrames = ReadAllBytes(path);
    WriteFrame(file, Pattern(w, h, 3, false), 2, true);
    EXPECT_EQ(ReadAllBytes(path), twoFrames);
    Err_ResetJobErrors();
    WriteFrame(file, Pattern(w, h, 4, false), 4);  // and the next frame appends behind the good ones
    int count = 0;
    EXPECT_EQ(ReadNative(path, &count).size(), 3u);
    EXPECT_EQ(count, 3);
    ANIO_DisposeFile(file);

    // A failure in the first frame of a new file deletes it.
    const fs::path fresh = folder / "fresh.ovd";
    file = Open(fresh);
    WriteFrame(file, Pattern(w, h, 1, false), 2, true);
    EXPECT_FALSE(fs::exists(fresh));
    ANIO_DisposeFile(file);
}

TEST_F(ImageOutputTest, ShortOrForeignFilesAreReplacedNotAppendedTo) {
    const std::vector<Bytes> olds = {Bytes(40, 0), [] { Bytes b(64, 0); b[1] = 4; b[5] = 1; return b; }(),
                                     [] { Bytes b(64, 0); b[1] = 5; return b; }()};
    SetFrame(24, 4, 2);
    for (const Bytes& old : olds) {
        const fs::path path = folder / "old.ovd";
        WriteAllBytes(path, old);
        EngineFile* file = Open(path);
        WriteFrame(file, Pattern(4, 2, 0, false), 2);
        ANIO_DisposeFile(file);
        int count = 0;
        EXPECT_EQ(ReadNative(path, &count).size(), 1u);
        EXPECT_EQ(count, 1);
    }
}

TEST_F(ImageOutputTest, BandsWithoutContentWriteTheBackground) {
    const int32_t w = 9, h = 2;
    Image junk = Pattern(w, h, 5, true);
    struct Case { int32_t bits; Bytes pixel; };
    for (const Case& c : {Case{24, {1, 2, 3}}, Case{32, {0, 0, 0, 0}}}) {
        const fs::path path = folder / "empty.ovd";
        fs::remove(path);
        EngineFile* file = Open(path);
        Out_Reset();
        SetFrame(c.bits, w, h);
        Out_SetBackground(1, 2, 3);
        WriteFrame(file, junk, 2, false, false);
        ANIO_DisposeFile(file);
        int count = 0;
        std::vector<ReadFrame> frames = ReadNative(path, &count);
        ASSERT_EQ(frames.size(), 1u);
        Bytes expected;
        for (int i = 0; i < w * h; ++i) expected.insert(expected.end(), c.pixel.begin(), c.pixel.end());
        EXPECT_EQ(frames[0].pixels, expected);
    }
}

TEST_F(ImageOutputTest, FloatDepthFramesKeepTheirFloatsAndRange) {
    const int32_t w = 5, h = 3;
    std::vector<float> depths = {1.5f, 1.5f, 2.25f, 0.0f, 7.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, -1.0f, 8.5f, 2.0f, 2.0f, 4.0f};
    const fs::path path = folder / "depth.ovd";
    EngineFile* file = Open(path);
    gImageOutput.floatDepth = true;
    SetFrame(0, w, h);
    Out_BeginFrame(file);
    std::vector<void*> rows;
    for (int32_t y = 0; y < h; ++y) rows.push_back(&depths[size_t(y * w)]);
    EngineRect band{0, 0, h, w, w, h};
    Out_WriteBand(file, rows.data(), &band, true, false);
    gImageOutput.nearDepth = 0.5f;  // as the depth sampling leaves them
    gImageOutput.farDepth = 8.5f;
    Out_EndFrame(file);
    ANIO_DisposeFile(file);
    int count = 0;
    std::vector<ReadFrame> frames = ReadNative(path, &count);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].depth, 32);
    EXPECT_EQ(frames[0].kind, 2);
    EXPECT_EQ(frames[0].colours, 4);
    EXPECT_EQ(frames[0].nearText, "0.5");
    EXPECT_EQ(frames[0].farText, "8.5");
    Bytes expected;
    for (float d : depths) {
        uint32_t bits;
        std::memcpy(&bits, &d, 4);
        for (int i = 3; i >= 0; --i) expected.push_back(uint8_t(bits >> (8 * i)));
    }
    EXPECT_EQ(frames[0].pixels, expected);
}

TEST_F(ImageOutputTest, FieldPassesMergeIntoOneFrame) {
    const int32_t w = 12, h = 7;
    for (int32_t bits : {24, 8, 1}) {
        Image first = Pattern(w, h, 1, false), second = Pattern(w, h, 2, false);
        if (bits == 1)
            for (Image* im : {&first, &second})
                for (PixelWord& p : im->pixels)
                    p = (Pixel_Byte(p, 1) & 1) != 0 ? Px(255, 0, 0, 0) : Px(255, 255, 255, 255);
        for (bool oddFirst : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + (oddFirst ? " odd first" : " even first"));
            const fs::path path = folder / "fields.ovd";
            const fs::path fieldPath = folder / "field.ovt";
            fs::remove(path);
            EngineFile* file = Open(path);
            EngineFile* field = Open(fieldPath);
            Out_Reset();
            SetFrame(bits, w, h);
            gImageOutput.fields = true;
            gImageOutput.oddFieldFirst = oddFirst;
            gImageOutput.fieldFile = field;
            WriteFrame(file, first, 3);
            EXPECT_FALSE(fs::exists(path));  // the first pass leaves only the field file
            EXPECT_TRUE(fs::exists(fieldPath));
            gImageOutput.secondPass = true;
            WriteFrame(file, second, 2);
            EXPECT_FALSE(fs::exists(fieldPath));
            ANIO_DisposeFile(file);
            ANIO_DisposeFile(field);
            ASSERT_FALSE(Err_Aborted());
            int count = 0;
            std::vector<ReadFrame> frames = ReadNative(path, &count);
            ASSERT_EQ(frames.size(), 1u);
            // An even-first frame takes its even rows from the first pass.
            Image merged{w, h, {}};
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    merged.pixels.push_back(((y & 1) == (oddFirst ? 1 : 0)) ? first.At(x, y) : second.At(x, y));
            Bytes expected;
            for (PixelWord p : merged.pixels) {
                const uint8_t g = uint8_t((19595u * Pixel_Byte(p, 1) + 38470u * Pixel_Byte(p, 2) +
                                           7471u * Pixel_Byte(p, 3)) >> 16);
                if (bits == 24) expected.insert(expected.end(), {Pixel_Byte(p, 1), Pixel_Byte(p, 2), Pixel_Byte(p, 3)});
                else if (bits == 8) expected.push_back(uint8_t(255 - g));
                else expected.push_back(p == Px(255, 0, 0, 0) ? 1 : 0);
            }
            EXPECT_EQ(frames[0].pixels, expected);
        }
    }
}

TEST_F(ImageOutputTest, ThePreviewShowsTheBackgroundOfABandWithoutContent) {
    const int32_t w = 6, h = 4;
    auto block = std::make_unique<CameraParamBlock>();
    std::vector<unsigned char> preview(size_t(w * h * 4), 0xEE);
    block->previewPixels = preview.data();
    block->previewRowBytes = w * 4;
    block->previewRect[2] = w;
    block->previewRect[3] = h;
    gBlock = block.get();
    const fs::path path = folder / "preview.ovd";
    EngineFile* file = Open(path);
    SetFrame(32, w, h);
    Out_SetBackground(10, 20, 30);
    gImageOutput.preview = true;
    WriteFrame(file, Pattern(w, h, 1, true), 2, false, false);
    ANIO_DisposeFile(file);
    gBlock = nullptr;
    for (int32_t i = 0; i < w * h; ++i)
        ASSERT_EQ(Bytes(preview.begin() + i * 4, preview.begin() + i * 4 + 4), (Bytes{30, 20, 10, 255})) << i;
    EXPECT_EQ(block->previewDirty[2], w);
    EXPECT_EQ(block->previewDirty[3], h);
    int count = 0;
    std::vector<ReadFrame> frames = ReadNative(path, &count);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pixels, Bytes(size_t(w * h * 4), 0));  // the file holds transparent pixels
}

// The preview of depth bands: near is white, far and beyond black, between them a grey ramp; a band
// without content shows black. Shared by the float depth image and the depth map (below).
void ExpectDepthPreview(const std::vector<unsigned char>& preview, int32_t w) {
    const uint8_t mid = uint8_t(255 - int32_t(std::floor(4.0f * (255.99f / 8.0f))));
    const uint8_t greys[5] = {255, mid, mid, 0, 0};
    for (int32_t j = 0; j < w; ++j) {
        EXPECT_EQ(Bytes(preview.begin() + j * 4, preview.begin() + j * 4 + 4), (Bytes{greys[j], greys[j], greys[j], 255}))
            << j;
        EXPECT_EQ(Bytes(preview.begin() + (w + j) * 4, preview.begin() + (w + j) * 4 + 4), (Bytes{0, 0, 0, 255})) << j;
    }
}

// Two one-row bands, the second without content, with the range the depth sampling has reached.
void WriteDepthPreviewBands(EngineFile* file, std::vector<unsigned char>* preview, CameraParamBlock* block) {
    const int32_t w = 5;
    preview->assign(size_t(w * 2 * 4), 0xEE);
    block->previewPixels = preview->data();
    block->previewRowBytes = w * 4;
    block->previewRect[2] = w;
    block->previewRect[3] = 2;
    gBlock = block;
    gImageOutput.preview = true;
    gImageOutput.nearDepth = 0.5f;
    gImageOutput.farDepth = 8.5f;
    std::vector<float> depths = {0.5f, 4.5f, 4.5f, 8.5f, 20.0f}, unread(size_t(w), 3.0f);
    void* first[] = {depths.data()};
    void* second[] = {unread.data()};
    EngineRect band0{0, 0, 1, w, w, 1}, band1{1, 0, 2, w, w, 1};
    Out_WriteBand(file, first, &band0, true, false);
    Out_WriteBand(file, second, &band1, false, false);
    gBlock = nullptr;
}

TEST_F(ImageOutputTest, ThePreviewShowsFloatDepthBandsAsGrey) {
    EngineFile* file = Open(folder / "preview-depth.ovd");
    gImageOutput.floatDepth = true;
    SetFrame(0, 5, 2);
    Out_BeginFrame(file);
    auto block = std::make_unique<CameraParamBlock>();
    std::vector<unsigned char> preview;
    WriteDepthPreviewBands(file, &preview, block.get());
    Out_EndFrame(file);
    ANIO_DisposeFile(file);
    ASSERT_FALSE(Err_Aborted());
    ExpectDepthPreview(preview, 5);
}

// --- Depth maps: the frame's depths in tiles of the tile cache -------------------------------------------------------

class DepthMapTest : public ImageOutputTest {
protected:
    void SetUp() override {
        ImageOutputTest::SetUp();
        gCtrl.sectionData = nullptr;
        gSettings.cacheMemory = -32768;
        gSettings.pageFileStamp = 0;
        gPageFile = ANIO_OpenPageFile(nullptr, nullptr);
        CACB_Init();
        Arena_SetPurgeCallback(CACB_Purge);
        CACB_OpenPageFile();
        CACB_AddBuffers(2);  // fewer buffers than tiles: pages are written back and read again
        gImageOutput.depthMap = true;
    }
    void TearDown() override {
        EndRun();
        ANIO_DisposeFile(gPageFile);
        gPageFile = nullptr;
        ImageOutputTest::TearDown();
    }
    void EndRun() {
        CACB_FlushPages();
        CACB_ClosePageFile();
    }
    static float DepthAt(int32_t x, int32_t y, int seed) { return float(seed) + float(x) * 0.5f + float(y) * 1000.0f; }

    // One frame in bands of 20 rows; the band of rows 40..59 has no content. Fails after the first band when asked.
    void WriteDepthFrame(EngineFile* file, int32_t w, int32_t h, int seed, bool fail = false) {
        SetFrame(0, w, h);
        gFrame.sampleRect = EngineRect{-(h / 2), -(w / 2), h - h / 2, w - w / 2, w, h};
        Out_BeginFrame(file);
        std::vector<float> depths(size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) depths[size_t(y) * w + x] = DepthAt(x, y, seed);
        for (int32_t top = 0; top < h; top += 20) {
            const int32_t bottom = std::min(h, top + 20);
            std::vector<void*> rows;
            for (int32_t y = top; y < bottom; ++y) rows.push_back(&depths[size_t(y) * w]);
            EngineRect band{top, 0, bottom, w, w, bottom - top};
            Out_WriteBand(file, rows.data(), &band, top != 40, true);
            if (fail) {
                Err_ReportInternal(FourCC("TEST"), 1, 0, nullptr);
                break;
            }
        }
        gImageOutput.nearDepth = 1.0f;  // as the depth sampling leaves them
        gImageOutput.farDepth = 9.0f;
        Out_EndFrame(file);
    }

    // Every float of the tiles (margins included) read through the cache, against the frame written.
    void ExpectTiles(CachedShadowMap* entry, int32_t w, int32_t h, int seed) {
        const int32_t columns = int32_t(entry->pagesPerRow), tileRows = (h + 63) / 64;
        for (int32_t y = 0; y < tileRows * 64; ++y)
            for (int32_t x = 0; x < columns * 64; ++x) {
                PageEntry* page = entry->entries + (y / 64) * columns + x / 64;
                const uint8_t* data = CACB_ReadablePage(page);
                ASSERT_NE(data, nullptr);
                float stored;
                std::memcpy(&stored, data + (y % 64) * 256 + (x % 64) * 4, 4);
                const bool inside = x < w && y < h && (y < 40 || y >= 60);
                ASSERT_EQ(stored, inside ? DepthAt(x, y, seed) : 0.0f) << x << "," << y;
            }
    }
};

TEST_F(DepthMapTest, TheFramesDepthsAreKeptInTilesAndInThePageFile) {
    const int32_t w = 150, h = 130;  // three tiles across (the last 22 wide), three down (the last 2 high)
    const fs::path path = folder / "light.zbuf";
    EngineFile* file = Open(path);
    gCamera.nearDistance = 0.25;
    gCamera.perspective = 2.0;
    gCamera.frameNumber = 7;
    WriteDepthFrame(file, w, h, 1);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_FALSE(fs::exists(path));  // a depth map writes no file
    ASSERT_EQ(gCacheDirectory.shadowCount, 1);
    CachedShadowMap* entry = gCacheDirectory.shadowHead;
    EXPECT_EQ(entry->complete, 1);
    EXPECT_EQ(entry->width, uint32_t(w));
    EXPECT_EQ(entry->height, uint32_t(h));
    EXPECT_EQ(entry->pagesPerRow, 3u);
    EXPECT_EQ(entry->extent->pageCount, 9u);
    EXPECT_EQ(entry->x0, -75);
    EXPECT_EQ(entry->y1, 65);
    EXPECT_EQ(entry->factors[0], 1.0f);
    EXPECT_EQ(entry->factors[1], 9.0f);
    EXPECT_EQ(entry->values[0], 0.25);
    EXPECT_EQ(entry->values[1], 1.0);
    EXPECT_EQ(entry->frameStamp, 7u);
    uint32_t identity[2];
    ANIO_FileIdentity(file, identity);
    EXPECT_EQ(entry->nameHash[0], identity[0]);
    EXPECT_EQ(entry->nameHash[1], identity[1]);
    ExpectTiles(entry, w, h, 1);

    // The next render run finds the depth map in the page file's directory and reads the same depths.
    EndRun();
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    CACB_OpenPageFile();
    ASSERT_EQ(gCacheDirectory.shadowCount, 1);
    CACB_AddBuffers(1);
    entry = gCacheDirectory.shadowHead;
    EXPECT_EQ(entry->nameHash[0], identity[0]);
    EXPECT_EQ(entry->factors[1], 9.0f);
    ExpectTiles(entry, w, h, 1);
    ANIO_DisposeFile(file);
}

TEST_F(DepthMapTest, EachFrameAddsAnEntryAtTheHeadAndAFailedOneLeavesNone) {
    EngineFile* file = Open(folder / "light.zbuf");
    WriteDepthFrame(file, 70, 65, 1);
    CachedShadowMap* first = gCacheDirectory.shadowHead;
    WriteDepthFrame(file, 70, 65, 2, true);
    EXPECT_EQ(gCacheDirectory.shadowCount, 1);
    EXPECT_EQ(gCacheDirectory.shadowHead, first);
    Err_ResetJobErrors();
    WriteDepthFrame(file, 70, 65, 3);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    ASSERT_EQ(gCacheDirectory.shadowCount, 2);
    EXPECT_EQ(gCacheDirectory.shadowHead->next, first);
    ExpectTiles(gCacheDirectory.shadowHead, 70, 65, 3);
    ExpectTiles(first, 70, 65, 1);
    ANIO_DisposeFile(file);
}

TEST_F(DepthMapTest, ThePreviewShowsDepthMapBandsAsGrey) {
    EngineFile* file = Open(folder / "light.zbuf");
    SetFrame(0, 5, 2);
    Out_BeginFrame(file);
    auto block = std::make_unique<CameraParamBlock>();
    std::vector<unsigned char> preview;
    WriteDepthPreviewBands(file, &preview, block.get());
    Out_EndFrame(file);
    ANIO_DisposeFile(file);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    ExpectDepthPreview(preview, 5);
}

// --- Movies -------------------------------------------------------------------------------------------------------------

TEST_F(ImageOutputTest, AnimationLinesFollowTheCodecsCodes) {
    const PixelWord p = Px(1, 2, 3, 4);
    Bytes got = WriteStream([&](EngineFile* f) {
        QTUT_ResetAnimationEncoders();
        QTUT_WriteAnimationPixel24(f, p, 200, false);
        QTUT_WriteAnimationPixel24(f, 0, 0, false);
    });
    EXPECT_EQ(got, (Bytes{1, 0x80, 2, 3, 4, uint8_t(-72), 2, 3, 4, 0xFF}));
    got = WriteStream([&](EngineFile* f) {
        QTUT_WriteAnimationUnit32(f, 0x01020304, 129, false);
        QTUT_WriteAnimationUnit32(f, 0, 0, false);
    });
    EXPECT_EQ(got, (Bytes{1, 0x80, 1, 2, 3, 4, 1, 1, 2, 3, 4, 0xFF}));
    got = WriteStream([&](EngineFile* f) {
        for (uint32_t i = 0; i < 300; ++i) QTUT_WriteAnimationPixel16(f, i, 1, false);
        QTUT_WriteAnimationPixel16(f, 0, 0, false);
    });
    ASSERT_EQ(got.size(), 1 + 3 + 300 * 2 + 1u);
    EXPECT_EQ(got[1], 127);
    EXPECT_EQ(got[2 + 254], 127);
    EXPECT_EQ(got[3 + 508], 46);
    got = WriteStream([&](EngineFile* f) {  // an 8-bit row of 10: three units, the last padded
        for (uint32_t i = 0; i < 10; ++i) QTUT_WriteAnimationBytes8(f, i + 1, 1, false);
        QTUT_WriteAnimationBytes8(f, 0, 0, false);
    });
    EXPECT_EQ(got, (Bytes{1, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0xFF}));
    got = WriteStream([&](EngineFile* f) {  // a 1-bit row: skip 0x80 before its first code, no end code
        QTUT_WriteAnimationBytes1(f, 0xF0, 1, false);
        QTUT_WriteAnimationBytes1(f, 0, 0, false);
    });
    EXPECT_EQ(got, (Bytes{0x80, 1, 0xF0, 0}));
}

class MovieTest : public ImageOutputTest {
protected:
    // Renders the frames into a hand-written movie, then decodes them with ffmpeg as rgb24 or argb.
    fs::path WriteMovie(const std::vector<Image>& images, int32_t bits, bool raw, int failFrame = -1) {
        const fs::path path = folder / "movie.mov";
        EngineFile* file = Open(path);
        gImageOutput.movie = true;
        gImageOutput.rawCodec = raw;
        gImageOutput.frameTime = 1.0 / 30.0;
        gImageOutput.timeStamp = 1000;
        SetFrame(bits, images[0].width, images[0].height);
        for (size_t i = 0; i < images.size(); ++i) WriteFrame(file, images[i], 5, int(i) == failFrame);
        ANIO_DisposeFile(file);
        return path;
    }
    std::string Probe(const fs::path& path) {
        return Shell("ffprobe -v error -count_frames -select_streams v -show_entries "
                   "stream=codec_name,nb_read_frames,width,height -of default=nw=1 " + path.string() + " 2>&1");
    }
    Bytes Decode(const fs::path& path, const char* format) {
        const fs::path out = folder / "decoded.raw";
        Shell("ffmpeg -v error -y -i " + path.string() + " -f rawvideo -pix_fmt " + format + " " + out.string());
        return ReadAllBytes(out);
    }
};

TEST_F(MovieTest, TwoAnimationFramesDecodeToTheirPixels) {
    const int32_t w = 33, h = 12;
    std::vector<Image> images = {Pattern(w, h, 1, false), Pattern(w, h, 2, false)};
    struct Case { int32_t bits; bool raw; const char* codec; const char* format; };
    for (const Case& c : {Case{24, false, "qtrle", "rgb24"}, Case{32, false, "qtrle", "argb"},
                          Case{24, true, "rawvideo", "rgb24"}}) {
        SCOPED_TRACE(c.format);
        fs::remove(folder / "movie.mov");
        Out_Reset();
        const fs::path path = WriteMovie(images, c.bits, c.raw);
        ASSERT_FALSE(Err_Aborted());
        EXPECT_EQ(Probe(path), std::string("codec_name=") + c.codec + "\nwidth=33\nheight=12\nnb_read_frames=2\n");
        Bytes expected;
        for (const Image& im : images)
            for (PixelWord p : im.pixels)
                for (int b = c.bits == 32 ? 0 : 1; b < 4; ++b) expected.push_back(Pixel_Byte(p, b));
        EXPECT_EQ(Decode(path, c.format), expected);
    }
}

TEST_F(MovieTest, GreyAndThousandsOfColoursDecodeToTheirFormulas) {
    const int32_t w = 21, h = 6;
    std::vector<Image> images = {Pattern(w, h, 1, false), Pattern(w, h, 2, false)};
    for (int32_t bits : {8, 16}) {
        SCOPED_TRACE(bits);
        fs::remove(folder / "movie.mov");
        Out_Reset();
        const fs::path path = WriteMovie(images, bits, false);
        ASSERT_FALSE(Err_Aborted());
        EXPECT_NE(Probe(path).find("nb_read_frames=2"), std::string::npos);
        const Bytes got = Decode(path, "rgb24");  // the grey palette's entries have three equal components
        ASSERT_EQ(got.size(), size_t(2 * w * h * 3));
        size_t at = 0;
        for (const Image& im : images)
            for (PixelWord p : im.pixels) {
                if (bits == 8) {
                    const uint32_t g = (19595u * Pixel_Byte(p, 1) + 38470u * Pixel_Byte(p, 2) + 7471u * Pixel_Byte(p, 3)) >> 16;
                    ASSERT_EQ(got[at], g);
                    at += 3;
                    continue;
                }
                for (int ch = 1; ch <= 3; ++ch) {  // 5 bits with noise of -4..3, widened again by the decoder
                    const int32_t x = Pixel_Byte(p, ch), y = got[at++];
                    ASSERT_LE(std::abs((y >> 3) - std::clamp(x >> 3, 0, 31)), 1) << x << " " << y;
                }
            }
    }
}

TEST_F(MovieTest, AnEmptyRecordTakesTheMovieOverFromTheFile) {
    const int32_t w = 10, h = 4;
    const fs::path path = WriteMovie({Pattern(w, h, 1, false), Pattern(w, h, 2, false)}, 32, false);
    const Bytes bytes = ReadAllBytes(path);
    const uint32_t movieAt = uint32_t(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 8), (Bytes{'m', 'd', 'a', 't'}));
    EXPECT_EQ(movieAt + (uint32_t(bytes[movieAt]) << 24 | bytes[movieAt + 1] << 16 | bytes[movieAt + 2] << 8 |
                         bytes[movieAt + 3]), bytes.size());
    EngineFile* file = Open(path);
    BFIO_OpenWrite(file);
    MovieRecord m{};
    m.frameTableSize = 8;
    EXPECT_EQ(QTIO_ReadExistingMovie(file, &m), int64_t(movieAt));
    EXPECT_EQ(m.timeScale, 3000);
    EXPECT_EQ(m.codecType, kCodecAnimation);
    EXPECT_EQ(m.width, w);
    EXPECT_EQ(m.height, h);
    EXPECT_EQ(m.depthCode, 32);
    ASSERT_EQ(m.frameCount, 2);
    EXPECT_EQ(m.frameTable[0].offset, 8);
    EXPECT_EQ(m.frameTable[1].offset, 8 + m.frameTable[0].size);
    EXPECT_EQ(m.frameTable[1].offset + m.frameTable[1].size, int32_t(movieAt));
    EXPECT_EQ(m.frameTableSize, 3 * 8);  // one spare entry for the frame to be added
    Arena_Free(m.frameTable);
    BFIO_CloseWrite(file);
    ANIO_DisposeFile(file);
}

TEST_F(MovieTest, AFailedFrameKeepsTheEarlierFramesPlayable) {
    const int32_t w = 16, h = 10;
    std::vector<Image> images = {Pattern(w, h, 1, false), Pattern(w, h, 2, false), Pattern(w, h, 3, false)};
    const fs::path path = WriteMovie({images[0], images[1]}, 24, false);
    const Bytes twoFrames = ReadAllBytes(path);
    WriteMovie({images[2]}, 24, false, 0);  // a third frame that fails
    EXPECT_EQ(ReadAllBytes(path), twoFrames);
    EXPECT_NE(Probe(path).find("nb_read_frames=2"), std::string::npos);
    Err_ResetJobErrors();
    WriteMovie({images[2]}, 24, false);
    EXPECT_NE(Probe(path).find("nb_read_frames=3"), std::string::npos);

    // A record that asks for raw frames does not take a movie of Animation frames.
    Out_Reset();
    WriteMovie({images[0]}, 24, true);
    EXPECT_EQ(gJobErrors.libraryCode, kQtioCode);
    EXPECT_EQ(gJobErrors.number, kQtioField32);
    Err_ResetJobErrors();
    EXPECT_NE(Probe(path).find("nb_read_frames=3"), std::string::npos);

    fs::remove(path);
    WriteMovie({images[0]}, 24, false, 0);  // a failed first frame of a new movie deletes it
    EXPECT_FALSE(fs::exists(path));
}

// --- PICT ---------------------------------------------------------------------------------------------------------------

TEST_F(ImageOutputTest, PictPicturesDecodeToTheirPixels) {
    // Widths keep every row at 8 bytes or more (ImageMagick unpacks no narrower packed rows); odd widths
    // test the pad byte of 8-bit rows; 300 pixels of 8 bits take two-byte row counts.
    struct Case { int32_t bits; int32_t width; };
    for (const Case& c : {Case{24, 21}, Case{32, 9}, Case{8, 301}, Case{8, 17}, Case{1, 80}, Case{16, 14}}) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, width " + std::to_string(c.width));
        const int32_t h = 7;
        Image im = Pattern(c.width, h, c.bits, false);
        if (c.bits == 1)
            for (PixelWord& p : im.pixels) p = (Pixel_Byte(p, 1) & 1) != 0 ? Px(255, 0, 0, 0) : Px(255, 255, 255, 255);
        const fs::path path = folder / "out.pict";
        EngineFile* file = Open(path);
        Out_Reset();
        gImageOutput.pict = true;
        SetFrame(c.bits, c.width, h);
        WriteFrame(file, im, 3);
        ANIO_DisposeFile(file);
        ASSERT_FALSE(Err_Aborted());
        const fs::path out = folder / "out.rgb";
        Shell("convert PICT:" + path.string() + " -depth 8 rgb:" + out.string() + " 2>&1");
        Bytes expected;
        for (PixelWord p : im.pixels) {
            if (c.bits == 8) {
                const uint8_t g = uint8_t((19595u * Pixel_Byte(p, 1) + 38470u * Pixel_Byte(p, 2) +
                                           7471u * Pixel_Byte(p, 3)) >> 16);
                expected.insert(expected.end(), {g, g, g});
            } else {
                for (int b = 1; b < 4; ++b) expected.push_back(Pixel_Byte(p, b));
            }
        }
        const Bytes got = ReadAllBytes(out);
        if (c.bits == 16) {  // five bits a channel with noise of -4..3
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_LE(std::abs((got[i] >> 3) - (expected[i] >> 3)), 1) << i;
        } else {
            EXPECT_EQ(got, expected);
        }
        const Bytes pict = ReadAllBytes(path);
        ASSERT_GT(pict.size(), 540u);
        EXPECT_EQ((pict[512] << 8 | pict[513]), int((pict.size() - 512) & 0xFFFF));
    }
}

// --- QFX ------------------------------------------------------------------------------------------------------------------

TEST_F(ImageOutputTest, NoQfxDeviceIsInstalledAndLinesGoNowhere) {
    const unsigned char settings[628] = {0};
    EXPECT_FALSE(Qfx_CreateDevice(settings, sizeof settings));
    EXPECT_TRUE(Qfx_DeviceMissing());
    EXPECT_FALSE(Qfx_SendLine(&gQfxLines));
    Qfx_Finish();
}

TEST_F(ImageOutputTest, QfxLinesFollowEachMode) {
    constexpr int32_t w = 1;
    std::array<float, 1> z{}, w1{}, w2{}, w3{}, a1{}, b1{};
    std::array<uint8_t, w> value{}, alpha{}, weight1{}, weight2{}, weight3{};
    std::array<uint8_t, 3 * w> colour{};
    std::array<double, w> f1{}, s1{}, f2{}, s2{}, f3{}, s3{};
    gQfxLines = QfxLineRecord{value.data(), alpha.data(), {weight1.data(), f1.data(), s1.data()}, 0, {},
                              colour.data(), {weight2.data(), f2.data(), s2.data()},
                              {weight3.data(), f3.data(), s3.data()}};
    gQfxChannels = QfxChannels{};
    gQfxChannels.z = z.data();
    gQfxChannels.weight[0] = w1.data();
    gQfxChannels.weight[1] = w2.data();
    gQfxChannels.weight[2] = w3.data();
    gQfxChannels.first[0] = a1.data();
    gQfxChannels.second[0] = b1.data();
    gQfxChannels.rowFloats = w;
    a1[0] = 0.25f;
    b1[0] = 0.75f;

    gQfxChannels.mode = 0;
    for (auto [depth, expected] : {std::pair{0.5f, 127}, {1.0f, 255}, {3.0f, 255}}) {
        z[0] = depth;
        const PixelWord p = Px(255, 0, 0, 0);
        Qfx_FillLine(&p, 0, w);
        EXPECT_EQ(value[0], expected);
    }
    gQfxChannels.mode = 1;
    const PixelWord half = Px(100, 10, 20, 30);
    Qfx_FillLine(&half, 0, w);
    EXPECT_EQ(alpha[0], 100);
    EXPECT_EQ(colour, (std::array<uint8_t, 3>{30, 20, 10}));

    gQfxChannels.mode = 5;
    w1[0] = 1.0f;
    w2[0] = w3[0] = 0.0f;
    Qfx_FillLine(&half, 0, w);
    EXPECT_EQ(weight1[0], 255);
    EXPECT_EQ(weight2[0], 0);
    EXPECT_EQ(weight3[0], 0);
    EXPECT_EQ(f1[0], 0.25);
    EXPECT_EQ(f2[0], 1.1);
    EXPECT_EQ(s3[0], 1.1);

    gQfxChannels.mode = 6;
    const PixelWord white = Px(255, 255, 255, 255);
    w1[0] = 0.25f;
    Qfx_FillLine(&white, 0, w);
    EXPECT_EQ(alpha[0], 255);
    EXPECT_EQ(colour, (std::array<uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ(weight1[0], 0);
    EXPECT_EQ(f1[0], 0.0);
    const PixelWord grey = Px(255, 51, 51, 51);  // M = 0.2, S = 0.25: M becomes 0.75
    Qfx_FillLine(&grey, 0, w);
    EXPECT_EQ(alpha[0], 191);
    EXPECT_EQ(colour[0], 68);
    EXPECT_EQ(weight1[0], 255);
    EXPECT_EQ(f1[0], 0.25);

    gQfxChannels.mode = 8;
    const PixelWord none = Px(0, 9, 9, 9);
    Qfx_FillLine(&none, 0, w);
    EXPECT_EQ(value[0], 0);
    EXPECT_EQ(alpha[0], 0);
    EXPECT_EQ(weight1[0], 0);
    gQfxLines = QfxLineRecord{};
    gQfxChannels = QfxChannels{};
}

}  // namespace
