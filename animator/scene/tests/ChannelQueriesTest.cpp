// Element-wide channel queries and bulk operations.
#include "animator/scene/ChannelQueries.h"

#include <gtest/gtest.h>

#include "animator/scene/ChannelKeys.h"
#include "animator/scene/tests/LinkSceneFixture.h"

namespace {

using linktest::LinkScene;

class ChannelQueries : public LinkScene {};

TEST_F(ChannelQueries, MirroringKeyTimesKeepsTheKeysInOrder) {
    NodeHeader* g = Make(kKindGroup);
    ChannelRecord* c = AddChannel(g, kChannelScalar, 1030);
    for (double t : {1.0, 2.0, 4.0}) {
        const double v = t * 10;
        Chan_AddKey(c, t, kValueDouble, &v);
    }
    Elem_ScaleKeyTimes(g, 2.0, -1.0);
    KeyCurve* main = Chan_GetMainCurve(c);
    double previous = -1e9;
    for (int32_t i = 1; i <= main->keyCount; ++i) {
        EXPECT_GT(Key_GetKeyTime(main, i), previous);
        previous = Key_GetKeyTime(main, i);
    }
    EXPECT_EQ(Key_GetKeyTime(main, main->keyCount), 4.0);   // the key of time 0 went to 4
    double first = 0, last = 0;
    Elem_GetKeyTimeRange(g, &first, &last);
    EXPECT_EQ(first, 0.0);
    EXPECT_EQ(last, 4.0);
}

TEST_F(ChannelQueries, NoSelectedKeyNearGivesTimePlusTwiceTheTolerance) {
    NodeHeader* g = Make(kKindGroup);
    ChannelRecord* c = AddChannel(g, kChannelScalar, 1030);
    const double v = 1;
    Chan_AddKey(c, 3.0, kValueDouble, &v);
    EXPECT_EQ(Elem_NearestSelectedKeyTime(g, 1.0, 0.1, nullptr), 1.2);
    EXPECT_EQ(Elem_NearestSelectedKeyTime(g, 2.95, 0.1, nullptr), 3.0);
}

TEST_F(ChannelQueries, EmptyFolderHasNoKeysAndItsOwnCurvesAreNotAsked) {
    NodeHeader* g = Make(kKindGroup);
    ChannelRecord* folder = AddChannel(g, kChannelFolder, 900);
    EXPECT_EQ(Chan_FolderMaxKeyCount(folder), 0);
    EXPECT_FALSE(Chan_FolderIsAnimated(folder));
    EXPECT_FALSE(Chan_HasVelocityInside(folder));
}

TEST_F(ChannelQueries, OffsetsReachTheChannelsOfTheLayout) {
    NodeHeader* camera = Make(kKindCamera);
    ChannelRecord* x = AddChannel(camera, kChannelScalar, 1030);
    AddChannel(camera, kChannelScalar, 1040);
    AddChannel(camera, kChannelScalar, 1050);
    ChannelRecord* roll = AddChannel(camera, kChannelScalar, 1110);
    const double position[3] = {1, 0, 0}, angles[3] = {0, 0, 15};
    Elem_OffsetTransformAnimation(camera, position, nullptr, angles, nullptr, 0.0, 0);
    EXPECT_EQ(Chan_GetMainCurve(x)->constant, 1.0);
    EXPECT_EQ(Chan_GetMainCurve(roll)->constant, 15.0);   // cameras take the z angle as roll
}

}  // namespace
