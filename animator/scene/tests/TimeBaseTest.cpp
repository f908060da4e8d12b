// The time base conversions, the playback walk, frame-time tables and evaluation requests.
#include "animator/scene/TimeBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TimeBaseTest : public ::testing::Test {
protected:
    void SetUp() override { Time_InitDefaults(); }
    void TearDown() override { Time_InitDefaults(); }
    TimeBase& tb = Time_Base();

    // Frames visited by forward stepping with wrap from the first position, n steps.
    std::vector<int32_t> Walk(int n, int16_t direction = 1) {
        PlaybackRange range = Time_PlaybackRange();
        std::vector<int32_t> frames{range.position.frame};
        PlaybackPosition p = range.position;
        for (int i = 1; i < n; ++i) {
            Time_StepWrap(direction, range.first, range.last, &p);
            frames.push_back(p.frame);
        }
        return frames;
    }
};

TEST_F(TimeBaseTest, DefaultsGiveThreeHundredFramesAndRoundHalfUp) {
    EXPECT_EQ(tb.totalFrames, 300);
    EXPECT_EQ(tb.rangeEnd, 300);
    EXPECT_DOUBLE_EQ(tb.snapWindow, 1.0 / 60.0);
    EXPECT_EQ(Time_ToFrame(0.05), 3);
    EXPECT_EQ(Time_ToFrameFloor(0.05), 2);
    EXPECT_NEAR(Time_FromFrame(300), 9.9666666667, 1e-9);
    EXPECT_EQ(Time_FrameCountFromEnd(), 300);
    EXPECT_NEAR(Time_SnapToFrame(0.04), 1.0 / 30.0, 1e-15);
}

TEST_F(TimeBaseTest, SingleFrameProjectAndZeroRate) {
    tb.totalFrames = 1;
    tb.startTime = 2.0;
    EXPECT_EQ(Time_FromFrame(17), 2.0);
    tb.frameRate = 0.0;
    EXPECT_EQ(Time_GetFrameDuration(), 0.0);
}

TEST_F(TimeBaseTest, FieldNumbersPairIntoFrames) {
    tb.fields = 1;
    EXPECT_EQ(Time_FieldStart(4), 3);
    EXPECT_EQ(Time_FieldStart(3), 3);
    EXPECT_EQ(Time_FrameIndex(4), 1);
    EXPECT_FALSE(Time_IsFramesMode());
    tb.currentFrame = 4;
    EXPECT_EQ(Walk(3), (std::vector<int32_t>{3, 4, 3}));
    EXPECT_FALSE(Time_IsOffCurrent(3));
    EXPECT_TRUE(Time_IsOffCurrent(5));
    PlaybackPosition p{6, 0, 0, 0};
    Time_FramePosition(&p);
    EXPECT_DOUBLE_EQ(p.frameTime, 2.0 / 30.0);
    EXPECT_DOUBLE_EQ(p.time, 5.0 / 30.0);
}

TEST_F(TimeBaseTest, CurrentFrameSelectionWrapsOntoItselfBothWays) {
    tb.currentFrame = 7;
    EXPECT_EQ(Walk(3, 1), (std::vector<int32_t>{7, 7, 7}));
    EXPECT_EQ(Walk(3, -1), (std::vector<int32_t>{7, 7, 7}));
    EXPECT_TRUE(Time_IsSinglePosition());
}

TEST_F(TimeBaseTest, StepModeCountsAndWalksOnTheGrid) {
    tb.totalFrames = 10;
    tb.selectionMode = kSelectAllFrames;
    tb.stepMode = 1;
    tb.frameStep = 2;
    EXPECT_EQ(Time_PlaybackRange().count, 5);
    EXPECT_EQ(Walk(7), (std::vector<int32_t>{1, 3, 5, 7, 9, 1, 3}));
    // Backwards from the start wraps to the last frame on the grid, never outside the range.
    EXPECT_EQ(Walk(3, -1), (std::vector<int32_t>{1, 9, 7}));
    tb.reverse = 1;
    EXPECT_EQ(Walk(6), (std::vector<int32_t>{9, 7, 5, 3, 1, 9}));

    // A lagging playback advances by at least one step, rounded to whole steps.
    tb.reverse = 0;
    PlaybackPosition p{3, 0, 0, 0};
    Time_AdvanceBy(&p, 1);
    EXPECT_EQ(p.frame, 5);
    Time_AdvanceBy(&p, 5);
    EXPECT_EQ(p.frame, 11);
    Time_RetreatBy(&p, 2);
    EXPECT_EQ(p.frame, 9);
    p.frame = 8;
    Time_AlignToStep(&p);
    EXPECT_EQ(p.frame, 8);
    p.frame = 9;
    Time_AlignToStep(&p);
    EXPECT_EQ(p.frame, 8);

    tb.fields = 1;
    tb.selectionMode = kSelectRange;
    tb.rangeStart = 3;
    tb.rangeEnd = 12;   // fields 3..12
    EXPECT_EQ(Time_PlaybackRange().count, ((12 - 3) / 4) * 2 + 2);
    EXPECT_EQ(Walk(7), (std::vector<int32_t>{3, 4, 7, 8, 11, 12, 3}));
}

TEST_F(TimeBaseTest, RangeAndAdvanceWithoutStepMode) {
    tb.selectionMode = kSelectRange;
    tb.rangeStart = 5;
    tb.rangeEnd = 8;
    PlaybackRange range = Time_PlaybackRange();
    EXPECT_EQ(range.first, 5);
    EXPECT_EQ(range.last, 8);
    EXPECT_EQ(range.count, 4);
    EXPECT_EQ(range.position.frame, 5);
    EXPECT_TRUE(Time_IsOutsideRange(9));
    EXPECT_FALSE(Time_IsOutsideRange(8));
    PlaybackPosition p = range.position;
    Time_StepWrapBy(1, 5, 8, 3, &p);
    EXPECT_EQ(p.frame, 8);
    Time_StepWrapBy(1, 5, 8, 3, &p);
    EXPECT_EQ(p.frame, 5);
    Time_StepWrapBy(-1, 5, 8, 2, &p);
    EXPECT_EQ(p.frame, 8);
    tb.reverse = 1;
    EXPECT_EQ(Time_PlaybackRange().position.frame, 8);
}

TEST_F(TimeBaseTest, PositionModes) {
    tb.currentFrame = 31;
    tb.currentTime = 1.01;
    tb.keyPosition = 4;
    int32_t f = -5;
    double t = -5;
    Time_GetPosition(9, &f, &t);
    EXPECT_EQ(f, -5);
    Time_GetPosition(1, &f, &t);
    EXPECT_EQ(f, 4);
    EXPECT_EQ(t, 0.0);
    Time_GetPosition(2, &f, &t);
    EXPECT_EQ(t, 1.01);
    Time_GetPosition(3, &f, &t);
    EXPECT_EQ(f, 31);
    EXPECT_DOUBLE_EQ(t, 1.0);
}

TEST(FrameTime, TablesOfEveryKind) {
    FrameTimeRecord r;
    FrameTime_Init(&r);
    EXPECT_EQ(FrameTime_Lookup(&r, 3), 0.0);

    FrameTime_Build(&r, 0.0, 1.0 / 30, 5, 5);
    EXPECT_EQ(r.entryCount, 1);
    EXPECT_DOUBLE_EQ(FrameTime_Lookup(&r, 99), 4.0 / 30);
    FrameTime_Free(&r);

    FrameTime_Build(&r, 0.0, 1.0 / 30, 1, 3);
    ASSERT_EQ(r.entryCount, 3);
    EXPECT_EQ(FrameTime_Lookup(&r, 1), 0.0);
    EXPECT_DOUBLE_EQ(FrameTime_Lookup(&r, 2), 1.0 / 30);
    EXPECT_DOUBLE_EQ(FrameTime_Lookup(&r, 7), 2.0 / 30);
    EXPECT_EQ(FrameTime_Lookup(&r, 0), 0.0);
    FrameTime_Free(&r);
    EXPECT_EQ(r.entryCount, 0);
    EXPECT_EQ(r.firstFrame, -1);

    FrameTime_Build(&r, 0.0, 0.5, 0, 2);
    EXPECT_EQ(r.firstFrame, 1);
    EXPECT_DOUBLE_EQ(r.endTime, 0.5);
    FrameTime_Free(&r);
}

TEST(FrameTime, SubFramesSpreadOverTheFraction) {
    FrameTimeRecord r;
    FrameTime_Init(&r);
    FrameTime_BuildSub(&r, 0.0, 1.0, 1, 2, 2, 0.5f);
    ASSERT_EQ(r.entryCount, 6);
    const double expected[] = {0, 0.25, 0.75, 1, 1.25, 1.75};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(r.table[i], expected[i]) << i;
    EXPECT_EQ(r.firstFrame, 1);
    EXPECT_EQ(r.lastFrame, 4);
    EXPECT_EQ(Time_SubframeIndex(2, 2), 4);
    EXPECT_EQ(FrameTime_Lookup(&r, 4), 1.0);
    EXPECT_EQ(FrameTime_Lookup(&r, 5), 1.0);   // later samples of the last frame read entry L - F
    EXPECT_EQ(FrameTime_Lookup(&r, 6), 1.0);
    FrameTime_Free(&r);
}

TEST(FrameTime, OversizedTableThrowsAndKeepsNoTable) {
    FrameTimeRecord r;
    FrameTime_Init(&r);
    try {
        FrameTime_BuildSub(&r, 0.0, 1.0, 1, 1 << 30, 100, 0.5f);
        FAIL() << "no exception";
    } catch (const TimingException& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_TRUE(FrameTime_IsMissing(&r));
    EXPECT_EQ(FrameTime_Lookup(&r, 3), 2.0);   // (f - 1) * d + s without a table
    FrameTime_Free(&r);
}

TEST(EvalRequestTest, FramePairAndOptions) {
    EvalRequest r;
    Chan_InitEvalRequest(&r, kEvalTime, 0, 12, 0.4, 0.04);
    EXPECT_EQ(EvalRequest_GetFrame(&r), 12);
    EvalRequest_SetOptions(&r, 0x1ff, -1);
    EXPECT_EQ(r.optionA, 0xff);
    EXPECT_EQ(r.optionB, 0xff);
    EvalRequest_SetFramePair(&r, 3, 4, 0.1, 0.2);
    EXPECT_EQ(r.flags, 4);
    EXPECT_EQ(EvalRequest_GetFrame(&r), 3);
}

}  // namespace
