// The movie toolbox: movies assembled from native frames over several calls, checked with ffprobe and by
// decoding them back; sound tracks added to a movie; images, pictures and movie frames as texture sources.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/output/Out.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/output/Qtut.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

using enginetest::Shell;

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;


std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v);
}

// A native image file of uncompressed 32-bit frames (alpha, red, green, blue per pixel) over a black
// background colour.
void WriteFrames(const fs::path& path, int32_t w, int32_t h, const std::vector<std::vector<PixelWord>>& frames) {
    Bytes b;
    Put16(b, 5);
    Put32(b, uint32_t(frames.size()));
    for (const auto& frame : frames) {
        Put32(b, 0);                                 // time
        for (int pass = 0; pass < 2; ++pass) {
            Put16(b, 0);
            Put16(b, 0);
            Put16(b, uint32_t(h));
            Put16(b, uint32_t(w));
            if (pass == 0) {
                b.push_back(24);                     // depth
                b.push_back(0);                      // kind
            }
        }
        b.push_back(0);                              // not compressed
        b.push_back(8);                              // alpha bits
        Put32(b, uint32_t(w * h * 4));
        Put16(b, 1);
        Put16(b, 0);
        b.insert(b.end(), {0, 0, 0});                // background colour
        for (PixelWord p : frame)
            for (int i = 0; i < 4; ++i) b.push_back(Pixel_Byte(p, i));
    }
    enginetest::WriteAllBytes(path, b);
}

std::vector<PixelWord> Flat(int32_t w, int32_t h, PixelWord p) { return std::vector<PixelWord>(size_t(w * h), p); }

// Pixels of a repeatable pattern: every channel varies, alpha included when asked.
std::vector<PixelWord> Pattern(int32_t w, int32_t h, uint32_t seed, bool alpha) {
    std::vector<PixelWord> out;
    uint32_t s = seed * 2654435761u + 7;
    for (int32_t i = 0; i < w * h; ++i) {
        s = s * 1103515245u + 12345u;
        out.push_back(Pixel_Make(alpha ? uint8_t(s >> 4) : 255, uint8_t(s >> 24), uint8_t(s >> 12), uint8_t(i * 5 + seed)));
    }
    return out;
}

// A picture written by the engine's own PICT output at the given depth.
void WriteEnginePict(EngineFile* file, int32_t bits, int32_t w, int32_t h, std::vector<PixelWord> pixels) {
    Out_Reset();
    gImageOutput.pict = true;
    gImageOutput.bits = bits;
    gImageOutput.frame = EngineRect{0, 0, h, w, w, h};
    Out_BeginFrame(file);
    std::vector<void*> rows;
    for (int32_t y = 0; y < h; ++y) rows.push_back(&pixels[size_t(y) * size_t(w)]);
    EngineRect band{0, 0, h, w, w, h};
    Out_WriteBand(file, rows.data(), &band, true, false);
    Out_EndFrame(file);
}

// The first decoded frame (or the one at index) as RGB24 bytes.
Bytes DecodeFrame(const fs::path& movie, int index) {
    const std::string out = Shell("ffmpeg -v error -i " + Quote(movie) + " -vf \"select=eq(n\\," + std::to_string(index) +
                                  ")\" -vsync 0 -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    return Bytes(out.begin(), out.end());
}

class MovieToolboxTest : public enginetest::EngineJobTest {
protected:
    uint64_t Budget() const override { return uint64_t(32) << 20; }
    void SetUp() override {
        EngineJobTest::SetUp();
        Out_Reset();
        gCtrl = CtrlState{};
        gFrame = FrameSettings{};
        QTUT_InitMovieSettings(&settings, false);
    }
    void TearDown() override {
        QTUT_StopQuickTime();
        Out_Reset();
        EngineJobTest::TearDown();
    }
    EngineFile* Open(const fs::path& path) { return ANIO_OpenByName(path.c_str(), nullptr); }
    void Append(const fs::path& frames, const fs::path& movie) {
        EngineFile* source = Open(frames);
        EngineFile* target = Open(movie);
        QTUT_AppendFramesToMovie(&settings, source, target, nullptr, nullptr);
        ANIO_DisposeFile(source);
        ANIO_DisposeFile(target);
    }
    MovieSettings settings{};
};

}  // namespace

TEST_F(MovieToolboxTest, AMovieBuiltOverSeveralCallsHasOneTrackWithEveryFrame) {
    const int32_t w = 16, h = 8;
    const fs::path movie = folder / "movie.mov";
    enginetest::WriteAllBytes(movie, {});   // not a movie of the engine's: replaced
    const PixelWord red = Pixel_Make(255, 200, 0, 0), blue = Pixel_Make(255, 0, 0, 200);
    WriteFrames(folder / "a.ovd", w, h, {Flat(w, h, red), Flat(w, h, blue)});
    Append(folder / "a.ovd", movie);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    WriteFrames(folder / "b.ovd", w, h, {Flat(w, h, Pixel_Make(255, 0, 200, 0))});
    Append(folder / "b.ovd", movie);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();

    const std::string probe = Shell("ffprobe -v error -count_frames -show_entries "
                                    "stream=codec_type,codec_tag_string,width,height,nb_read_frames,time_base "
                                    "-of default=nw=1 " + Quote(movie));
    EXPECT_EQ(probe, "codec_type=video\ncodec_tag_string=rle \nwidth=16\nheight=8\ntime_base=1/3000\nnb_read_frames=3\n");
    const std::string times = Shell("ffprobe -v error -select_streams v -show_entries packet=pts,duration "
                                    "-of csv=p=0 " + Quote(movie));
    EXPECT_EQ(times, "0,100\n100,100\n200,100\n");
    const Bytes first = DecodeFrame(movie, 0), third = DecodeFrame(movie, 2);
    ASSERT_EQ(first.size(), size_t(w * h * 3));
    ASSERT_EQ(third.size(), size_t(w * h * 3));
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 3), (Bytes{200, 0, 0}));
    EXPECT_EQ(Bytes(third.begin(), third.begin() + 3), (Bytes{0, 200, 0}));
}

TEST_F(MovieToolboxTest, PartlyCoveredPixelsAreCompositedBelowDepth32AndKeptAt32) {
    const int32_t w = 8, h = 8;
    WriteFrames(folder / "f.ovd", w, h, {Flat(w, h, Pixel_Make(128, 200, 0, 0))});
    Append(folder / "f.ovd", folder / "flat.mov");
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const Bytes flat = DecodeFrame(folder / "flat.mov", 0);
    ASSERT_EQ(flat.size(), size_t(w * h * 3));
    EXPECT_EQ(flat[0], 100);   // 128 x 200 / 256 over black

    settings.words[1] = 32;
    Append(folder / "f.ovd", folder / "alpha.mov");
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const std::string alpha = Shell("ffmpeg -v error -i " + Quote(folder / "alpha.mov") +
                                    " -frames:v 1 -f rawvideo -pix_fmt argb - 2>/dev/null");
    ASSERT_EQ(alpha.size(), size_t(w * h * 4));
    EXPECT_EQ(uint8_t(alpha[0]), 128);
    EXPECT_EQ(uint8_t(alpha[1]), 200);
}

TEST_F(MovieToolboxTest, CompressedCodecsEncodeAndAnUnknownCodecIsTheUsersError) {
    const int32_t w = 32, h = 16;
    WriteFrames(folder / "f.ovd", w, h, {Flat(w, h, Pixel_Make(255, 0, 0, 255))});
    for (const char* codec : {"jpeg", "png ", "raw "}) {
        settings.words[0] = uint32_t(uint8_t(codec[0])) << 24 | uint32_t(uint8_t(codec[1])) << 16 |
                            uint32_t(uint8_t(codec[2])) << 8 | uint8_t(codec[3]);
        const fs::path movie = folder / (std::string(codec, 3) + ".mov");
        Append(folder / "f.ovd", movie);
        ASSERT_FALSE(Err_Aborted()) << codec << ": " << enginetest::KeptMessage();
        const Bytes frame = DecodeFrame(movie, 0);
        ASSERT_EQ(frame.size(), size_t(w * h * 3)) << codec;
        EXPECT_NEAR(frame[2], 255, 6) << codec;
        EXPECT_NEAR(frame[0], 0, 6) << codec;
    }
    settings.words[0] = FourCC("zzzz");
    Append(folder / "f.ovd", folder / "none.mov");
    EXPECT_TRUE(Err_Aborted());
    EXPECT_EQ(gJobErrors.libraryCode, 0u);
    EXPECT_EQ(gJobErrors.number, 5);
    EXPECT_FALSE(fs::exists(folder / "none.mov"));   // a movie this call made is not left behind
}

TEST_F(MovieToolboxTest, AFrameOfAnotherSizeStopsTheJobAndTheMovieStaysPlayable) {
    WriteFrames(folder / "a.ovd", 8, 8, {Flat(8, 8, Pixel_Make(255, 1, 2, 3))});
    Append(folder / "a.ovd", folder / "m.mov");
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    WriteFrames(folder / "b.ovd", 8, 4, {Flat(8, 4, Pixel_Make(255, 1, 2, 3))});
    Append(folder / "b.ovd", folder / "m.mov");
    ASSERT_TRUE(Err_Aborted());
    EXPECT_EQ(gJobErrors.libraryCode, kQtutCode);
    EXPECT_EQ(gJobErrors.number, 3);
    EXPECT_EQ(Shell("ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 " +
                    Quote(folder / "m.mov")),
              "1\n");
}

TEST_F(MovieToolboxTest, SoundTracksAreCopiedIntoTheFlattenedMovie) {
    WriteFrames(folder / "a.ovd", 8, 8, {Flat(8, 8, Pixel_Make(255, 1, 2, 3))});
    const fs::path movie = folder / "m.mov";
    Append(folder / "a.ovd", movie);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    Shell("sox -n -r 22050 -c 1 -b 16 " + Quote(folder / "s.aiff") + " synth 0.5 sine 440 2>&1");
    ASSERT_TRUE(fs::exists(folder / "s.aiff"));
    EngineFile* sound = Open(folder / "s.aiff");
    EngineFile* target = Open(movie);
    QTUT_AddSoundAndFlatten(&sound, &target, 1);
    ANIO_DisposeFile(sound);
    ANIO_DisposeFile(target);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(Shell("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 " + Quote(movie)), "video\naudio\n");
    // A "sound" file with no sound track copies nothing and the movie is still flattened.
    Shell("ffmpeg -v error -f lavfi -i color=red:s=8x8:d=0.1 -frames:v 1 " + Quote(folder / "still.png"));
    sound = Open(folder / "still.png");
    target = Open(movie);
    QTUT_AddSoundAndFlatten(&sound, &target, 0);
    ANIO_DisposeFile(sound);
    ANIO_DisposeFile(target);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(Shell("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 " + Quote(movie)), "video\naudio\n");
}

TEST_F(MovieToolboxTest, AJpegMovieAppendedTwiceKeepsOneTrackWithEveryFrameAndItsTiming) {
    settings.words[0] = FourCC("jpeg");
    const int32_t w = 32, h = 16;
    WriteFrames(folder / "a.ovd", w, h, {Flat(w, h, Pixel_Make(255, 200, 0, 0)), Flat(w, h, Pixel_Make(255, 0, 0, 200))});
    Append(folder / "a.ovd", folder / "j.mov");
    Append(folder / "a.ovd", folder / "j.mov");
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(Shell("ffprobe -v error -count_frames -show_entries stream=codec_type,codec_tag_string,nb_read_frames,time_base "
                    "-of default=nw=1 " + Quote(folder / "j.mov")),
              "codec_type=video\ncodec_tag_string=jpeg\ntime_base=1/3000\nnb_read_frames=4\n");
    EXPECT_EQ(Shell("ffprobe -v error -select_streams v -show_entries packet=pts,duration -of csv=p=0 " +
                    Quote(folder / "j.mov")),
              "0,100\n100,100\n200,100\n300,100\n");
}

TEST_F(MovieToolboxTest, AnimatedTexturesWrapAroundTheMovieDuration) {
    // Two frames at one frame a second: a 2-second movie.
    settings.words[4] = 1u << 16;
    const int32_t w = 4, h = 4;
    WriteFrames(folder / "a.ovd", w, h, {Flat(w, h, Pixel_Make(255, 250, 0, 0)), Flat(w, h, Pixel_Make(255, 0, 250, 0))});
    Append(folder / "a.ovd", folder / "m.mov");
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EngineFile* movie = Open(folder / "m.mov");
    int16_t rect[4];
    QTUT_GetMovieFileSize(movie, rect);
    EXPECT_EQ(rect[2], h);
    EXPECT_EQ(rect[3], w);
    std::vector<uint32_t> pixels(size_t(w * h));
    int32_t depth = 0;
    ASSERT_TRUE(QTUT_LoadMovieFrame(movie, rect, reinterpret_cast<uint8_t*>(pixels.data()), w * 4, 5.0, &depth));
    const uint8_t* p = reinterpret_cast<const uint8_t*>(pixels.data());
    EXPECT_EQ(depth, 24);
    EXPECT_NEAR(p[1], 0, 4);     // 5 s into a 2 s movie shows the frame at 1 s
    EXPECT_NEAR(p[2], 250, 4);
    ASSERT_TRUE(QTUT_LoadMovieFrame(movie, rect, reinterpret_cast<uint8_t*>(pixels.data()), w * 4, 4.2, &depth));
    EXPECT_NEAR(p[1], 250, 4);
    ANIO_DisposeFile(movie);
}

TEST_F(MovieToolboxTest, MovieSizesTakeTheLargestOfTheirVideoTracks) {
    const fs::path movie = folder / "two.mov";
    Shell("ffmpeg -v error -f lavfi -i color=red:s=320x240:d=0.2 -f lavfi -i color=blue:s=640x120:d=0.2 "
          "-map 0 -map 1 -c:v png " + Quote(movie));
    ASSERT_TRUE(fs::exists(movie));
    EngineFile* file = Open(movie);
    int16_t rect[4];
    QTUT_GetMovieFileSize(file, rect);
    ANIO_DisposeFile(file);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(rect[3], 640);
    EXPECT_EQ(rect[2], 240);
}

TEST_F(MovieToolboxTest, ImagesLoadWithTheirDepthAndUnknownFilesAreTheUsersError) {
    Shell("ffmpeg -v error -f lavfi -i color=0x0A64C8:s=6x4 -frames:v 1 " + Quote(folder / "i.jpg"));
    Shell("ffmpeg -v error -f lavfi -i color=0x0A64C880:s=6x4 -frames:v 1 -pix_fmt rgba " + Quote(folder / "i.png"));
    struct Case {
        const char* name;
        int32_t depth;
        uint8_t red;
    } cases[] = {{"i.jpg", 24, 10}, {"i.png", 32, 10}};
    for (const Case& c : cases) {
        EngineFile* file = Open(folder / c.name);
        int16_t rect[4] = {};
        ASSERT_TRUE(QTUT_GetImageFileSize(file, rect)) << c.name;
        EXPECT_EQ(rect[3], 6);
        EXPECT_EQ(rect[2], 4);
        std::vector<uint32_t> pixels(24);
        int32_t depth = 0;
        ASSERT_TRUE(QTUT_LoadImageFile(file, rect, reinterpret_cast<uint8_t*>(pixels.data()), 24, &depth)) << c.name;
        ANIO_DisposeFile(file);
        EXPECT_EQ(depth, c.depth) << c.name;
        EXPECT_NEAR(reinterpret_cast<const uint8_t*>(pixels.data())[1], c.red, 6) << c.name;
    }
    enginetest::WriteAllBytes(folder / "notes.txt", {'h', 'e', 'l', 'l', 'o'});
    EngineFile* text = Open(folder / "notes.txt");
    int16_t rect[4] = {0, 0, 1, 1};
    EXPECT_FALSE(QTUT_GetImageFileSize(text, rect));
    uint32_t pixel = 0;
    int32_t depth = 0;
    EXPECT_FALSE(QTUT_LoadImageFile(text, rect, reinterpret_cast<uint8_t*>(&pixel), 4, &depth));
    ANIO_DisposeFile(text);
    EXPECT_EQ(gJobErrors.libraryCode, 0u);
    EXPECT_EQ(gJobErrors.number, 4);
}

TEST_F(MovieToolboxTest, AlphaPassesLookOnlyAtTheRectangle) {
    // 2 x 2 pixels of a 3-pixel row: the third pixel of each row is outside.
    uint8_t pixels[2 * 12] = {0, 10, 200, 30, 0, 1, 2, 3, 9, 9, 9, 9,
                              0, 0, 0, 0, 0, 50, 40, 30, 9, 9, 9, 9};
    const int16_t rect[4] = {0, 0, 2, 2};
    EXPECT_FALSE(QTUT_HasAlpha(rect, pixels, 12, nullptr));
    EXPECT_EQ(QTUT_SetAlphaToMaxChannel(pixels, 12, rect, nullptr, nullptr), 2);
    EXPECT_EQ(pixels[0], 200);
    EXPECT_EQ(pixels[4], 3);
    EXPECT_EQ(pixels[12], 0);
    EXPECT_EQ(pixels[16], 50);
    EXPECT_EQ(pixels[8], 9);
    EXPECT_TRUE(QTUT_HasAlpha(rect, pixels, 12, nullptr));
}

// --- Pictures ------------------------------------------------------------------------------------------------------

TEST_F(MovieToolboxTest, PicturesOfTheEngineAndOfAnotherToolDrawToTheirPixels) {
    // The engine's own pictures at every depth it writes, narrow ones (rows under 8 bytes, which the engine
    // packs) included, and pictures ImageMagick writes from raw pixels: direct, with alpha, indexed, narrow.
    struct Case {
        const char* writer;
        int32_t bits, width;
        int32_t depth;    // the answer expected
    };
    const Case cases[] = {
        {"engine", 32, 9, 32}, {"engine", 32, 1, 32}, {"engine", 24, 21, 24}, {"engine", 16, 14, 24},
        {"engine", 8, 301, 24}, {"engine", 8, 3, 24},  {"engine", 1, 80, 24},  {"tool", 24, 13, 24},
        {"tool", 32, 9, 32},    {"tool", 8, 13, 24},   {"tool", 24, 1, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.writer) + " " + std::to_string(c.bits) + " bits, width " + std::to_string(c.width));
        const int32_t w = c.width, h = 5;
        std::vector<PixelWord> im = Pattern(w, h, uint32_t(c.bits + w), c.bits == 32);
        if (c.bits == 1)
            for (PixelWord& p : im) p = (Pixel_Byte(p, 1) & 1) != 0 ? Pixel_Make(255, 0, 0, 0) : Pixel_Make(255, 255, 255, 255);
        if (c.bits == 8 && std::string(c.writer) == "tool")   // a few colours, so the tool writes a colour table
            for (PixelWord& p : im) p = Pixel_Make(255, uint8_t(Pixel_Byte(p, 1) & 0xC0), 40, uint8_t(Pixel_Byte(p, 3) & 0x80));
        const fs::path path = folder / "p.pict";
        fs::remove(path);
        if (std::string(c.writer) == "engine") {
            EngineFile* file = Open(path);
            WriteEnginePict(file, c.bits, w, h, im);
            ANIO_DisposeFile(file);
            ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
        } else {
            Bytes raw;
            for (PixelWord p : im) {
                for (int i = 1; i < 4; ++i) raw.push_back(Pixel_Byte(p, i));
                if (c.bits == 32) raw.push_back(Pixel_Byte(p, 0));
            }
            enginetest::WriteAllBytes(folder / "p.raw", raw);
            const std::string format = c.bits == 32 ? "rgba" : "rgb";
            Shell("convert -size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 8 " + format + ":" +
                  Quote(folder / "p.raw") + (c.bits == 8 ? " -type palette" : "") + " PICT:" + Quote(path));
            ASSERT_TRUE(fs::exists(path));
        }
        EngineFile* file = Open(path);
        int16_t rect[4];
        QTUT_GetPictFileSize(file, rect);
        ASSERT_EQ(rect[3], w);
        ASSERT_EQ(rect[2], h);
        std::vector<PixelWord> got(size_t(w * h), 0);
        int32_t depth = 0;
        const bool loaded = QTUT_LoadPictFile(file, rect, reinterpret_cast<uint8_t*>(got.data()), w * 4, &depth, nullptr, nullptr);
        ANIO_DisposeFile(file);
        ASSERT_TRUE(loaded) << enginetest::KeptMessage();
        EXPECT_EQ(depth, c.depth);
        for (size_t i = 0; i < im.size(); ++i) {
            const PixelWord p = im[i];
            if (c.bits == 8 && std::string(c.writer) == "engine") {   // the engine writes grey levels
                const uint8_t g = uint8_t((19595u * Pixel_Byte(p, 1) + 38470u * Pixel_Byte(p, 2) + 7471u * Pixel_Byte(p, 3)) >> 16);
                ASSERT_EQ(got[i], Pixel_Make(0, g, g, g)) << i;
            } else if (c.bits == 16) {   // five bits a channel, written with noise of -4..3
                for (int b = 1; b < 4; ++b) ASSERT_LE(std::abs((Pixel_Byte(got[i], b) >> 3) - (Pixel_Byte(p, b) >> 3)), 1) << i;
                ASSERT_EQ(Pixel_Byte(got[i], 0), 0) << i;
            } else {
                ASSERT_EQ(got[i], c.bits == 32 ? p : (p & ~Pixel_Make(255, 0, 0, 0))) << i;
            }
        }
    }
}

TEST_F(MovieToolboxTest, DamagedAndForeignPicturesAreRefused) {
    const int32_t w = 21, h = 4;
    EngineFile* file = Open(folder / "good.pict");
    WriteEnginePict(file, 24, w, h, Pattern(w, h, 3, false));
    ANIO_DisposeFile(file);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const Bytes good = enginetest::ReadAllBytes(folder / "good.pict");
    std::vector<PixelWord> pixels(size_t(w * h));
    const int16_t rect[4] = {0, 0, int16_t(h), int16_t(w)};
    auto load = [&](const Bytes& bytes) {
        enginetest::WriteAllBytes(folder / "bad.pict", bytes);
        EngineFile* bad = Open(folder / "bad.pict");
        int32_t depth = 0;
        const bool ok = QTUT_LoadPictFile(bad, rect, reinterpret_cast<uint8_t*>(pixels.data()), w * 4, &depth, nullptr, nullptr);
        ANIO_DisposeFile(bad);
        const std::pair<int32_t, std::string> report{gJobErrors.number, enginetest::KeptMessage()};
        EXPECT_EQ(ok, !Err_Aborted());
        if (Err_Aborted()) {
            EXPECT_EQ(gJobErrors.libraryCode, kQtutCode);
        }
        Err_ResetJobErrors();
        return ok ? std::pair<int32_t, std::string>{0, ""} : report;
    };
    EXPECT_EQ(load(good).first, 0);
    // Cut anywhere, the picture is refused (and nothing is read past its end).
    for (size_t n = 0; n < good.size(); ++n)
        ASSERT_EQ(load(Bytes(good.begin(), good.begin() + long(n))).first, n < 522 ? 25 : 27) << n;
    // A row count running past the row's data.
    Bytes counted = good;
    size_t rows = 0;
    for (size_t i = 512; i + 2 <= good.size(); ++i)
        if (good[i] == 0x00 && good[i + 1] == 0x40 && i > 600) {   // the transfer mode ends the raster's header
            rows = i + 2;
            break;
        }
    ASSERT_GT(rows, 0u);
    counted[rows] = 0xF0;
    const auto damaged = load(counted);
    EXPECT_EQ(damaged.first, 27);
    EXPECT_NE(damaged.second.find(std::to_string(kQtutPictureDamaged)), std::string::npos) << damaged.second;
    // An opcode that draws something else (a framed rectangle) is refused by number.
    Bytes foreign(good.begin(), good.end() - 2);
    if ((foreign.size() & 1) != 0) foreign.push_back(0);
    foreign.insert(foreign.end(), {0x00, 0x30, 0, 0, 0, 0, 0, 2, 0, 2, 0x00, 0xFF});
    const auto refused = load(foreign);
    EXPECT_EQ(refused.first, 27);
    EXPECT_NE(refused.second.find("48"), std::string::npos) << refused.second;
}

TEST_F(MovieToolboxTest, APictureIsAFrameOfAMovie) {
    const int32_t w = 16, h = 8;
    EngineFile* file = Open(folder / "frame.pict");
    WriteEnginePict(file, 24, w, h, std::vector<PixelWord>(size_t(w * h), Pixel_Make(255, 20, 200, 60)));
    ANIO_DisposeFile(file);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const fs::path movie = folder / "m.mov";
    Append(folder / "frame.pict", movie);
    Append(folder / "frame.pict", movie);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(Shell("ffprobe -v error -count_frames -show_entries stream=width,height,nb_read_frames -of csv=p=0 " +
                    Quote(movie)),
              "16,8,2\n");
    const Bytes second = DecodeFrame(movie, 1);
    ASSERT_EQ(second.size(), size_t(w * h * 3));
    EXPECT_EQ(Bytes(second.end() - 3, second.end()), (Bytes{20, 200, 60}));
}

TEST_F(MovieToolboxTest, RecompressingAPictureKeepsItAndAnUnknownCodecIsTheUsersError) {
    const int32_t w = 12, h = 6;
    const fs::path path = folder / "out.pict";
    EngineFile* file = Open(path);
    WriteEnginePict(file, 24, w, h, Pattern(w, h, 1, false));
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const Bytes written = enginetest::ReadAllBytes(path);
    settings.words[0] = FourCC("jpeg");
    QTUT_CompressPictFile(&settings, file, nullptr, nullptr);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(enginetest::ReadAllBytes(path), written);
    settings.words[0] = FourCC("zzzz");
    QTUT_CompressPictFile(&settings, file, nullptr, nullptr);
    ANIO_DisposeFile(file);
    EXPECT_TRUE(Err_Aborted());
    EXPECT_EQ(gJobErrors.libraryCode, 0u);
    EXPECT_EQ(gJobErrors.number, 6);
}

TEST_F(MovieToolboxTest, APictureRasterIsScaledToItsDestinationInsideItsMask) {
    // Hand-made: a 2 x 2 direct raster of unpacked 32-bit rows drawn into 4 x 4 through a mask region
    // holding the top-left and bottom-right quarters.
    Bytes b(512, 0);
    Put16(b, 0);
    for (uint32_t v : {0u, 0u, 4u, 4u}) Put16(b, v);
    Put16(b, 0x0011);
    Put16(b, 0x02FF);
    Put16(b, 0x0C00);
    Put32(b, 0xFFFFFFFF);
    for (uint32_t v : {0u, 0u, 4u << 16, 4u << 16, 0u}) Put32(b, v);
    Put16(b, 0x0001);
    for (uint32_t v : {10u, 0u, 0u, 4u, 4u}) Put16(b, v);
    Put16(b, 0x009B);
    Put32(b, 0xFF);
    Put16(b, 0x8008);
    for (uint32_t v : {0u, 0u, 2u, 2u, 0u, 1u}) Put16(b, v);   // bounds, version, unpacked rows
    for (uint32_t v : {0u, 0x480000u, 0x480000u}) Put32(b, v);
    for (uint32_t v : {16u, 32u, 3u, 8u}) Put16(b, v);
    for (int i = 0; i < 3; ++i) Put32(b, 0);
    for (uint32_t v : {0u, 0u, 2u, 2u, 0u, 0u, 4u, 4u, 0x40u}) Put16(b, v);   // source, destination, mode
    for (uint32_t v : {36u, 0u, 0u, 4u, 4u, 0u, 0u, 2u, 0x7FFFu, 2u, 0u, 4u, 0x7FFFu, 4u, 2u, 4u, 0x7FFFu, 0x7FFFu})
        Put16(b, v);
    const PixelWord source[4] = {Pixel_Make(0, 10, 20, 30), Pixel_Make(0, 40, 50, 60), Pixel_Make(0, 70, 80, 90),
                                 Pixel_Make(0, 100, 110, 120)};
    for (PixelWord p : source)
        for (int i = 0; i < 4; ++i) b.push_back(Pixel_Byte(p, i));
    Put16(b, 0x00FF);
    enginetest::WriteAllBytes(folder / "masked.pict", b);

    const PixelWord untouched = Pixel_Make(1, 2, 3, 4);
    std::vector<PixelWord> got(16, untouched);
    EngineFile* file = Open(folder / "masked.pict");
    const int16_t rect[4] = {0, 0, 4, 4};
    int32_t depth = 0;
    ASSERT_TRUE(QTUT_LoadPictFile(file, rect, reinterpret_cast<uint8_t*>(got.data()), 16, &depth, nullptr, nullptr))
        << enginetest::KeptMessage();
    ANIO_DisposeFile(file);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            const bool inside = (x < 2) == (y < 2);
            EXPECT_EQ(got[size_t(y * 4 + x)], inside ? source[(y / 2) * 2 + x / 2] : untouched) << x << " " << y;
        }
}
