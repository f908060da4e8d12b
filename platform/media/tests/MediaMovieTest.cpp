// Movies written by ffmpeg at test time report their natural bounds and video depths through the media layer.
#include "platform/media/MediaMovie.h"
#include "platform/media/tests/TestMovies.h"

namespace {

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

}  // namespace
