// The movie engine on the media layer: frames of ffmpeg-made movies against ffmpeg's own decode, movies
// written here against ffprobe, and sound tracks added to them.
#include "animator/media/ImageFile.h"
#include "animator/media/VidEngineQTV.h"

#include "animator/media/tests/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace VideoImage;
using namespace media_test;

namespace {

std::vector<PixelWord> ReadFrame(ImageFile& file, int frame) {
    std::vector<PixelWord> pixels(size_t(file.GetWidth()) * file.GetHeight(), 0x12345678);
    file.BeginRead(frame, file.GetWidth());
    file.ReadRows(pixels.data(), file.GetHeight(), file.GetWidth() * 4);
    file.EndRead();
    return pixels;
}

std::string Probe(const std::string& file, const std::string& entries, const char* stream = "v:0") {
    return RunCommand("ffprobe -v error -select_streams " + std::string(stream) + " -show_entries " + entries +
                      " -of default=nw=1 " + file);
}

}  // namespace

// First in the file: the program-wide settings, once made, last for the process.
TEST(MovieEngine, WithoutProgramSettingsFramesLastOneThirtiethAtTimeScale600) {
    if (!HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe missing";
    if (Vid_QTCompressorExists()) GTEST_SKIP() << "the program-wide settings exist in this process already";
    TempFolder folder;
    const std::string movie = folder.File("plain.mov");
    {
        ImageFileWriter writer(PathOf(movie, FourCC("MooV")));
        std::vector<PixelWord> pixels(8 * 8, 0xFF336699);
        for (int f = 0; f < 3; ++f) {
            writer.BeginWrite(8, 8, 32, 0.0f);
            writer.WriteRows(pixels.data(), 8, 32);
            writer.EndWrite();
        }
    }
    EXPECT_NE(Probe(movie, "stream=time_base,duration").find("time_base=1/600\nduration=0.100000"), std::string::npos)
        << Probe(movie, "stream=time_base,duration");
}

TEST(MovieEngine, FramesOfFfmpegMoviesEqualFfmpegsDecode) {
    if (!HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    TempFolder folder;
    struct Case {
        const char* codec;
        uint32_t codecType;
        int depth;
    };
    for (const Case& c : {Case{"qtrle", FourCC("rle "), 24}, Case{"mjpeg", FourCC("jpeg"), 24}}) {
        const std::string movie = folder.File(std::string(c.codec) + ".mov");
        int status = 0;
        RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=5 -frames:v 6 -c:v " + std::string(c.codec) + " " + movie,
                   &status);
        ASSERT_EQ(status, 0);
        ImageFile file(PathOf(movie, FourCC("MooV")));
        EXPECT_EQ(file.GetFrameCount(), 6);
        EXPECT_EQ(file.GetDepth(), c.depth);
        EXPECT_EQ(file.GetAlphaDepth(), 0);
        EXPECT_NEAR(file.GetFrameTime(), 0.2, 1e-9);
        EXPECT_EQ(file.Engine().GetCodecType(), c.codecType);
        for (int frame : {4, 1, 6, 9}) {   // out of order; 9 is past the end: the last frame
            const std::string raw = folder.File("frame.raw");
            const int index = std::min(frame, 6) - 1;
            RunCommand("ffmpeg -v error -y -i " + movie + " -vf 'select=eq(n\\," + std::to_string(index) +
                           ")' -frames:v 1 -sws_flags neighbor+accurate_rnd+full_chroma_int+full_chroma_inp -f rawvideo"
                           " -pix_fmt bgra " + raw, &status);
            ASSERT_EQ(status, 0);
            const Bytes expected = ReadFile(raw);
            auto pixels = ReadFrame(file, frame);
            ASSERT_EQ(expected.size(), pixels.size() * 4);
            for (size_t i = 0; i < pixels.size(); ++i) {
                uint32_t theirs;
                std::memcpy(&theirs, &expected[i * 4], 4);
                ASSERT_EQ(pixels[i], theirs | 0xFF000000u) << c.codec << " frame " << frame << " pixel " << i;
            }
        }
    }
}

TEST(MovieEngine, WritesMoviesWithTheSettingsTimeScaleAndAddsSoundTracks) {
    if (!HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe missing";
    TempFolder folder;
    const std::string movie = folder.File("out.mov");
    Vid_GetQTCompressor().SetDefaults();
    Image_SetMovieFrameRate(15.0);
    const int w = 24, h = 16;
    std::vector<std::vector<PixelWord>> frames;
    {
        ImageFileWriter writer(PathOf(movie, FourCC("MooV")));
        for (int f = 0; f < 10; ++f) {
            std::vector<PixelWord> pixels(size_t(w) * h);
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u + f * 977u) & 0x00FFFFFFu;
            writer.BeginWrite(w, h, 24, 0.0f);
            writer.WriteRows(pixels.data(), h, w * 4);
            writer.EndWrite();
            for (auto& p : pixels) p |= 0xFF000000u;   // a 24-bit source is written opaque
            frames.push_back(pixels);
        }
        writer.Close();
    }
    EXPECT_NE(Probe(movie, "stream=time_base,duration").find("time_base=1/1500\nduration=0.666667"), std::string::npos)
        << Probe(movie, "stream=time_base,duration");
    {
        ImageFile file(PathOf(movie, FourCC("MooV")));
        ASSERT_EQ(file.GetFrameCount(), 10);
        EXPECT_NEAR(file.GetFrameTime(), 1.0 / 15, 1e-9);
        for (int f : {1, 7, 10}) EXPECT_EQ(ReadFrame(file, f), frames[size_t(f) - 1]) << f;
    }
    // Half a second of stereo 16-bit sound at 22050 Hz starting at 1.5 s.
    const int64_t soundFrames = 11025;
    Bytes samples(size_t(soundFrames) * 4);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 7);
    Vid_QTAddSoundTrack(PathOf(movie, FourCC("MooV")), 1.5f, 22050, 2, 16, soundFrames, samples.data());
    const std::string sound = Probe(movie, "stream=codec_name,start_time,sample_rate,channels", "a:0");
    EXPECT_NE(sound.find("codec_name=pcm_s16be"), std::string::npos) << sound;
    EXPECT_NE(sound.find("start_time=1.500000"), std::string::npos) << sound;
    EXPECT_NE(sound.find("channels=2"), std::string::npos) << sound;
    EXPECT_NE(Probe(movie, "stream=time_base,duration").find("time_base=1/1500\nduration=0.666667"), std::string::npos);
    {
        // Frames are still stepped by the video track with a sound track after it.
        ImageFile file(PathOf(movie, FourCC("MooV")));
        EXPECT_EQ(file.GetFrameCount(), 10);
        EXPECT_EQ(ReadFrame(file, 7), frames[6]);
    }
    // A movie that cannot be read is reported and left as it was.
    const std::string broken = folder.File("broken.mov");
    WriteFile(broken, Bytes{1, 2, 3, 4});
    EXPECT_THROW(Vid_QTAddSoundTrack(PathOf(broken, FourCC("MooV")), 0.0f, 8000, 1, 8, 1, samples.data()), Vid_QuickTimeX);
    EXPECT_EQ(ReadFile(broken), (Bytes{1, 2, 3, 4}));
}


// What the media layer makes of damaged movies reaches the engine checked: refused, or read within bounds.
TEST(MovieEngine, MutationLoopOverAMovieFindsNothing) {
    if (!HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    TempFolder folder;
    const std::string movie = folder.File("small.mov"), mutated = folder.File("mutated.mov");
    int status = 0;
    RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=8x8:rate=5 -frames:v 3 -c:v qtrle " + movie, &status);
    ASSERT_EQ(status, 0);
    auto read = [](const std::string& name) {
        ImageFile file(PathOf(name, FourCC("MooV")));
        for (int frame = 1; frame <= std::min(file.GetFrameCount(), 4); ++frame) ReadFrame(file, frame);
    };
    auto refused = [](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Vid_ExceptionX&) {
            return true;
        } catch (...) {
            return false;
        }
    };
    EXPECT_GT(MutationLoop(ReadFile(movie), mutated, read, refused, 84, 60, 37), 0);
}
