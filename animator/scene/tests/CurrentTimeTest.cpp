// The current time: moving it and bringing the scene there, the frame rate and its presets, keeping
// the time inside the project, and the time-settings undo record.
#include "animator/scene/CurrentTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "animator/scene/ChannelKeys.h"
#include "animator/scene/UndoSettingsRecords.h"
#include "animator/scene/tests/LinkSceneFixture.h"

namespace {

using linktest::LinkScene;

class CurrentTime : public LinkScene {};

TEST_F(CurrentTime, MovingTheTimePostsAndBringsAnAnimatedHierarchyThere) {
    NodeHeader* parent = Make(kKindGroup);
    NodeHeader* child = Make(kKindGroup, parent);
    ChannelRecord* moves = AddChannel(parent, kChannelVector, 1010);
    const double start[3] = {0, 0, 0}, later[3] = {10, 0, 0}, offset[3] = {0, 1, 0};
    Chan_SetKeyValue(moves, 1, kValueVector, start);
    Chan_AddKey(moves, 1.0, kValueVector, later);
    Chan_SetKeyValue(AddChannel(child, kChannelVector, 1010), 1, kValueVector, offset);
    Time_ApplySettings();
    double m[4][4];
    Elem_GetTransformMatrix(child, m);
    EXPECT_NEAR(m[3][0], 0.0, 1e-12);
    Posted();

    Time_Settings().currentFrame = 16;   // 0.5 s
    Time_ApplyCurrentFrame();
    EXPECT_DOUBLE_EQ(Time_Settings().currentTime, 0.5);
    EXPECT_EQ(Posted(), (std::vector<int32_t>{33, 32, 51}));
    Time_ApplySettings();   // what message 33 does once dispatched
    Elem_GetTransformMatrix(child, m);
    EXPECT_NEAR(m[3][0], 5.0, 1e-9);   // linear keys: halfway
    EXPECT_NEAR(m[3][1], 1.0, 1e-12);
}

TEST_F(CurrentTime, RateChangeRescalesTheRangeAndRefusesNonPositiveRates) {
    TimeSettings& ts = Time_Settings();
    ts.rangeStart = 11;
    ts.rangeEnd = 20;
    ts.currentTime = 1.0;
    ts.currentFrame = 31;
    ASSERT_TRUE(Time_SetFrameRate(60.0, false));
    EXPECT_EQ(ts.rangeStart, 21);
    EXPECT_EQ(ts.rangeEnd, 39);
    EXPECT_EQ(ts.currentTime, 1.0);
    EXPECT_EQ(ts.currentFrame, 61);
    EXPECT_DOUBLE_EQ(ts.snapWindow, 1.0 / 120.0);
    EXPECT_EQ(Time_ProjectFrameTimes().lastFrame, ts.totalFrames);   // rebuilt for the new rate

    const TimeSettings before = ts;
    for (double bad : {0.0, -30.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(Time_SetFrameRate(bad, false)) << bad;
        EXPECT_EQ(ts.endTime, before.endTime);
        EXPECT_EQ(ts.rangeEnd, before.rangeEnd);
        EXPECT_EQ(ts.frameRate, 60.0);
    }
}

TEST_F(CurrentTime, PresetsAndClamping) {
    EXPECT_EQ(Time_PresetForRate(29.97, false), 1);
    EXPECT_EQ(Time_PresetForRate(60, false), 1);
    EXPECT_EQ(Time_PresetForRate(60, true), 3);
    EXPECT_EQ(Time_PresetForRate(24, false), 6);
    Time_SetRatePreset(4);
    EXPECT_EQ(Time_Settings().frameRate, 25.0);
    EXPECT_EQ(Time_Settings().ratePreset, 3);

    TimeSettings& ts = Time_Settings();
    Time_InitDefaults();
    ts.startTime = 1.0;
    ts.currentTime = 0.9;
    Time_ClampCurrentTime();
    EXPECT_EQ(ts.currentTime, 1.0);
    EXPECT_EQ(ts.currentFrame, 1);
    const double frameTime = Time_FromFrame(10);
    ts.currentTime = frameTime + 5e-8;
    Time_ClampCurrentTime();
    EXPECT_EQ(ts.currentTime, frameTime);
    ts.currentTime = frameTime + 0.01;
    Time_ClampCurrentTime();
    EXPECT_EQ(ts.currentTime, frameTime + 0.01);
}

TEST_F(CurrentTime, UndoPutsTheTimeSettingsBack) {
    OpenUndo();
    TimeSettings& ts = Time_Settings();
    ts.rangeStart = 11;
    ts.rangeEnd = 20;
    const TimeSettings before = ts;
    Undo_BeginStep();
    Undo_RecordTimeSettings();
    Time_SetFrameRate(24.0, false);
    ts.rangeSwapped = 1;
    Undo_EndStep();
    Undo_UndoLastStep();
    EXPECT_EQ(ts.frameRate, before.frameRate);
    EXPECT_EQ(ts.rangeStart, 11);
    EXPECT_EQ(ts.rangeEnd, 20);
    EXPECT_EQ(ts.endTime, before.endTime);
    EXPECT_EQ(ts.totalFrames, before.totalFrames);
    EXPECT_EQ(ts.rangeSwapped, 0);
    EXPECT_EQ(ts.snapWindow, before.snapWindow);
}

}  // namespace
