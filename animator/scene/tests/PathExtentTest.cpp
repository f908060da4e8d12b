// Motion path extent: the sampled span, its widening and the Bezier handle points.
#include "animator/scene/PathExtent.h"

#include <gtest/gtest.h>

#include "animator/scene/FrameCache.h"
#include "animator/scene/KeyCurve.h"
#include "animator/scene/TimeBase.h"
#include "util/RepeatMapping.h"

namespace {

class PathExtentCurves : public ::testing::Test {
protected:
    void SetUp() override {
        Time_InitDefaults();
        TimeSettings& t = Time_Settings();
        t.startTime = 0;
        t.frameRate = 30;
        t.totalFrames = 100;
        t.endTime = 99.0 / 30;
        Time_InvalidateProjectFrameTimes();
        for (int k = 0; k < 3; ++k) {
            Key_InitCurve(&curve[k], 0, kInterpLinear, 5);
            // Keys at frames 10 and 20, held before and after.
            AddKey(curve[k], 10, 0.0 + k, 0, 0);
            AddKey(curve[k], 20, 10.0 + k, 0, 0);
            curve[k].beforeRange = curve[k].afterRange = kRepeatHold;
        }
    }
    void TearDown() override {
        for (KeyCurve& c : curve) Key_ClearCurve(&c);
    }
    static KeyRecord* AddKey(KeyCurve& c, int32_t frame, double value, double out, double in) {
        KeyRecord* key = Key_New(value, Time_FromFrame(frame), c.interpolation);
        key->params.outTangent = out;
        key->params.inTangent = in;
        Key_AppendKey(&c, key);   // in time order
        Key_UpdateTimeRange(&c);
        return key;
    }
    KeyCurve curve[3];
};

}  // namespace

TEST_F(PathExtentCurves, HeldKeysAtTenAndTwentySampleFramesTenToTwentyOne) {
    int32_t first = 0, end = 0;
    ASSERT_TRUE(PathExtent_FrameRange(&curve[0], &curve[1], &curve[2], nullptr, nullptr, nullptr, &first, &end));
    EXPECT_EQ(first, 10);
    EXPECT_EQ(end, 21);
    double lo[3], hi[3];
    ASSERT_TRUE(PathExtent_Sample(&curve[0], &curve[1], &curve[2], nullptr, nullptr, nullptr, nullptr, lo, hi));
    EXPECT_DOUBLE_EQ(lo[0], 0);
    EXPECT_DOUBLE_EQ(hi[0], 10);
    EXPECT_DOUBLE_EQ(lo[2], 2);
    EXPECT_DOUBLE_EQ(hi[2], 12);
    // A curve that repeats after its last key runs to the project's end, plus one.
    curve[1].afterRange = kRepeatCycle;
    ASSERT_TRUE(PathExtent_FrameRange(&curve[0], &curve[1], &curve[2], nullptr, nullptr, nullptr, &first, &end));
    EXPECT_EQ(end, 101);
    curve[1].afterRange = kRepeatHold;
    // A per-frame cache widens the span to its frames.
    Key_PutFrameEntry(&curve[2], FrameCacheEntry{0, 1, 0.0});
    Key_PutFrameEntry(&curve[2], FrameCacheEntry{0, 100, 0.0});
    ASSERT_TRUE(PathExtent_FrameRange(&curve[0], &curve[1], &curve[2], nullptr, nullptr, nullptr, &first, &end));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(end, 101);
    // No main x curve, or a span after the project's last frame: nothing.
    EXPECT_FALSE(PathExtent_FrameRange(nullptr, &curve[1], &curve[2], nullptr, nullptr, nullptr, &first, &end));
    Time_Settings().totalFrames = 5;
    Key_FreeFrameCache(&curve[2]);
    EXPECT_FALSE(PathExtent_FrameRange(&curve[0], &curve[1], &curve[2], nullptr, nullptr, nullptr, &first, &end));
}

TEST_F(PathExtentCurves, HandlesOfTheCurrentKey) {
    for (int k = 0; k < 3; ++k) {
        Key_ClearCurve(&curve[k]);
        Key_InitCurve(&curve[k], 0, kInterpHermite, 5);
        AddKey(curve[k], 10, 0, 3, 3);
        AddKey(curve[k], 20, 10, 30, 30);
        AddKey(curve[k], 30, 20, 3, 3);
    }
    double lo[3], hi[3];
    for (KeyCurve& c : curve) c.currentKey = Key_GetNth(c.firstKey, 2);
    ASSERT_TRUE(PathExtent_AddKeyHandles(&curve[0], &curve[1], &curve[2], nullptr, nullptr, nullptr, nullptr, lo, hi));
    EXPECT_DOUBLE_EQ(lo[0], 0);    // 10 - 30 / 3: the in-handle
    EXPECT_DOUBLE_EQ(hi[0], 20);   // 10 + 30 / 3: the out-handle
    for (KeyCurve& c : curve) c.currentKey = c.firstKey;   // the first key has only its out-handle
    ASSERT_TRUE(PathExtent_AddKeyHandles(&curve[0], &curve[1], &curve[2], nullptr, nullptr, nullptr, nullptr, lo, hi));
    EXPECT_DOUBLE_EQ(lo[0], 1);
    EXPECT_DOUBLE_EQ(hi[0], 1);
    for (KeyCurve& c : curve) c.currentKey = Key_GetNth(c.firstKey, 3);   // the last only its in-handle
    ASSERT_TRUE(PathExtent_AddKeyHandles(&curve[0], &curve[1], &curve[2], nullptr, nullptr, nullptr, nullptr, lo, hi));
    EXPECT_DOUBLE_EQ(lo[0], 19);
    EXPECT_DOUBLE_EQ(hi[0], 19);
}
