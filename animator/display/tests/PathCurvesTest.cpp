// The motion-path record: the frame range from key times, range behaviours and frame caches, and the
// path's box.
#include "animator/display/PathCurves.h"

#include <gtest/gtest.h>

#include "animator/scene/KeyCurve.h"
#include "animator/scene/TimeBase.h"

namespace {

double FrameTime(int32_t frame) { return (frame - 1) / 30.0; }

// A linear curve with keys on two frames.
struct Curve {
    KeyCurve c{};
    Curve(int32_t frameA, double a, int32_t frameB, double b) {
        Key_InitCurve(&c, 0.0, kInterpLinear);
        Key_AppendKey(&c, Key_New(a, FrameTime(frameA), kInterpLinear));
        Key_AppendKey(&c, Key_New(b, FrameTime(frameB), kInterpLinear));
        Key_UpdateTimeRange(&c);
    }
    ~Curve() { Key_ClearCurve(&c); }
};

class PathCurvesTest : public ::testing::Test {
protected:
    void SetUp() override { Time_InitDefaults(); }   // 300 frames at 30 per second from 0
    void SetFrames(int32_t n) {
        Time_Base().totalFrames = n;
        Time_Base().endTime = FrameTime(n);
    }
};

TEST_F(PathCurvesTest, RangeFollowsKeysAndProjectLength) {
    Curve x(10, 0, 20, 10), y(10, 5, 20, 5), z(12, -1, 18, 1);
    PathCurves* record = DL_NewPositionPathCurves(&x.c, &y.c, &z.c);
    int32_t first, end;
    ASSERT_TRUE(DL_PathFrameRange(record, &first, &end));
    EXPECT_EQ(first, 10);
    EXPECT_EQ(end, 21);
    SetFrames(15);
    DL_PathFrameRange(record, &first, &end);
    EXPECT_EQ(end, 16);
    SetFrames(300);

    double mn[3], mx[3];
    ASSERT_TRUE(DL_PathExtent(record, nullptr, mn, mx));   // frames 10 to 21: x holds 10 past frame 20
    EXPECT_DOUBLE_EQ(mn[0], 0);
    EXPECT_DOUBLE_EQ(mx[0], 10);
    EXPECT_DOUBLE_EQ(mn[2], -1);
    Curve added(10, 100, 20, 100);
    DL_SetPathCurves(record, &x.c, &y.c, &z.c, &added.c, nullptr, nullptr);
    M3D_Matrix shift = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 7, 1}};
    ASSERT_TRUE(DL_PathExtent(record, shift, mn, mx));
    EXPECT_DOUBLE_EQ(mx[0], 110);
    EXPECT_DOUBLE_EQ(mn[2], 6);
    DL_FreePathCurves(&record);
    EXPECT_EQ(record, nullptr);
}

TEST_F(PathCurvesTest, BehavioursEarlyKeysAndFrameCachesWidenTheRange) {
    Curve x(10, 0, 20, 10), y(10, 0, 20, 0), z(10, 0, 20, 0);
    y.c.afterRange = 0;   // cycles after its keys: the path reaches the project's end
    PathCurves record{};
    DL_SetPositionPathCurves(&record, &x.c, &y.c, &z.c);
    int32_t first, end;
    DL_PathFrameRange(&record, &first, &end);
    EXPECT_EQ(first, 10);
    EXPECT_EQ(end, 301);
    y.c.afterRange = 2;
    z.c.beforeRange = 1;
    DL_PathFrameRange(&record, &first, &end);
    EXPECT_EQ(first, 1);
    z.c.beforeRange = 2;

    Curve early(-30, 0, 5, 0);   // keys before the start: the first frame is still 1
    DL_SetPositionPathCurves(&record, &early.c, &y.c, &z.c);
    DL_PathFrameRange(&record, &first, &end);
    EXPECT_EQ(first, 1);

    DL_SetPositionPathCurves(&record, &x.c, &y.c, &z.c);
    Key_SetFrameValue(&x.c, -1, 0);
    Key_FillFrameRange(&x.c, 4, 30);
    DL_PathFrameRange(&record, &first, &end);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(end, 31);
    Key_FreeFrameCache(&x.c);
}

TEST_F(PathCurvesTest, EmptyRecordHasNoRange) {
    PathCurves record{};
    DL_SetPositionPathCurves(&record, nullptr, nullptr, nullptr);
    int32_t first, end;
    EXPECT_FALSE(DL_PathFrameRange(&record, &first, &end));
    EXPECT_FALSE(DL_PathFrameRange(nullptr, &first, &end));
    double mn[3], mx[3];
    EXPECT_FALSE(DL_PathExtent(&record, nullptr, mn, mx));
}

} // namespace
