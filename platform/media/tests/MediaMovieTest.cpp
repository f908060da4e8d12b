// Movies written by ffmpeg at test time report their natural bounds and video depths, through the
// media layer and through the framework's movie utilities once the layer is installed.
#include "framework/util/FWUtilities.h"
#include "platform/media/MediaFrameworkServices.h"
#include "platform/media/MediaMovie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class MediaMovies : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (std::filesystem::temp_directory_path() / "media_test_XXXXXX").string();
        folder = mkdtemp(pattern.data());
        auto run = [](const std::string& arguments) {
            std::string command = "ffmpeg -nostdin -v error -y " + arguments;
            return std::system(command.c_str()) == 0;
        };
        made = run("-f lavfi -i testsrc=size=320x240:rate=10:duration=1 -c:v mpeg4 " + Path("color.mov")) &&
               run("-f lavfi -i testsrc=size=160x120:rate=10:duration=1 -pix_fmt gray -c:v rawvideo " +
                   Path("grey.mov")) &&
               run("-f lavfi -i testsrc=size=160x120:rate=10:duration=1 -f lavfi -i testsrc=size=176x144:rate=10:duration=1 "
                   "-map 0 -map 1 -c:v rawvideo -pix_fmt:v:0 gray -pix_fmt:v:1 rgb555be " + Path("two.mov")) &&
               run("-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -f lavfi -i sine=duration=1 -c:v mpeg4 -c:a aac "
                   "-shortest " + Path("sound.mp4")) &&
               run("-f lavfi -i sine=duration=1 " + Path("tone.wav")) &&
               run("-f lavfi -i testsrc=size=32x32 -frames:v 1 " + Path("still.png"));
        std::ofstream(Path("letter.txt")) << "not a movie";
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }
    void SetUp() override { ASSERT_TRUE(made) << "ffmpeg could not write the test movies"; }

    static std::string Path(const char* name) { return folder + "/" + name; }
    static inline std::string folder;
    static inline bool made = false;
};

TEST_F(MediaMovies, LayerReportsBoundsTracksAndDepths) {
    Media_Movie* movie = Media_OpenMovieFile(Path("two.mov").c_str());
    ASSERT_NE(movie, nullptr);
    Media_Rect box = Media_GetMovieBox(movie);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, 144);
    EXPECT_EQ(box.right, 176);
    ASSERT_EQ(Media_GetMovieTrackCount(movie), 2);
    EXPECT_EQ(Media_GetTrackMediaType(movie, 1), kMediaVideoType);
    EXPECT_EQ(Media_GetTrackSampleDepth(movie, 1), 8);   // 8-bit grey: the reader keeps the bit count
    EXPECT_EQ(Media_GetTrackSampleDepth(movie, 2), 16);
    EXPECT_EQ(Media_GetMoviesError(), kMediaNoError);
    Media_GetTrackMediaType(movie, 3);
    EXPECT_EQ(Media_GetMoviesError(), kMediaBadTrackIndex);
    Media_DisposeMovie(movie);

    movie = Media_OpenMovieFile(Path("sound.mp4").c_str());
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(Media_GetMovieTrackCount(movie), 2);
    EXPECT_EQ(Media_GetTrackMediaType(movie, 2), kMediaSoundType);
    EXPECT_EQ(Media_GetTrackSampleDepth(movie, 1), 24);
    Media_DisposeMovie(movie);
}

TEST_F(MediaMovies, OtherFilesAreNoMovies) {
    for (const char* name : {"letter.txt", "tone.wav", "still.png", "missing.mov"}) {
        Media_Movie* movie = Media_OpenMovieFile(Path(name).c_str());
        EXPECT_EQ(movie, nullptr) << name;
        Media_DisposeMovie(movie);
        EXPECT_EQ(Media_GetMoviesError(), kMediaNotAMovie) << name;
    }
}

TEST_F(MediaMovies, FrameworkUtilitiesReadNaturalBoundsAndDepth) {
    Media_InstallFrameworkServices();
    FWMovieBox box;
    FWU_GetMovieBounds(Path("color.mov").c_str(), box);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.bottom, 240);
    EXPECT_EQ(box.right, 320);

    struct Case { const char* name; int16_t depth; } cases[] = {
        {"color.mov", 24}, {"grey.mov", 8}, {"two.mov", 16}, {"sound.mp4", 24},
    };
    for (const Case& c : cases) {
        int16_t depth = 0;
        FWU_GetMovieBoundsAndDepth(Path(c.name).c_str(), box, depth);
        EXPECT_EQ(depth, c.depth) << c.name;
    }
    FWMovieBox untouched{1, 2, 3, 4};
    FWU_GetMovieBounds(Path("letter.txt").c_str(), untouched);
    EXPECT_EQ(untouched.bottom, 3);
    FW_SetMovieServices(nullptr);
}

}  // namespace
