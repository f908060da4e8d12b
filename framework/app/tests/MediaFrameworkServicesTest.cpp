// The framework's movie utilities read natural bounds and video depths once the media layer is installed.
#include "framework/app/MediaFrameworkServices.h"
#include "framework/util/FWUtilities.h"
#include "platform/media/tests/TestMovies.h"

namespace {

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
