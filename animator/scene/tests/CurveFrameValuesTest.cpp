// Curve values and key attributes at a frame: per-frame entries, evaluation, held values.
#include "animator/scene/CurveFrameValues.h"

#include <gtest/gtest.h>

#include "animator/scene/Channel.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ChannelAutoKey.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/FrameCache.h"
#include "animator/scene/KeyCurve.h"
#include "animator/scene/KeyInterpolation.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"

namespace {

class CurveFrameValues : public ::testing::Test {
protected:
    void SetUp() override {
        Time_InitDefaults();
        TimeSettings& t = Time_Settings();
        t.startTime = 0;
        t.frameRate = 30;
        t.totalFrames = 100;
        t.endTime = 99.0 / 30;
        t.currentFrame = 5;
        Time_InvalidateProjectFrameTimes();
        Elem_InstallSceneAccess();
        element = Elem_CreateRecord(kKindGroup);
        const double zero[3] = {0, 0, 0};
        channel = Chan_Create(kChannelVector, 1010, 0, 0, 0, 0, element, nullptr, 0, 0, 0, nullptr, kInterpLinear, 2,
                              zero);
        ASSERT_NE(channel, nullptr);
        Scene_SetElementChannels(element, channel);
        // x: 0 at frame 1, 30 at frame 31 (one unit a frame); y: 2 keys with TCB values.
        VectorPart* p = Chan_Vector(channel);
        AddKey(p->x, 1, 0.0);
        AddKey(p->x, 31, 30.0);
        KeyRecord* k = AddKey(p->y, 1, 5.0);
        k->params.tension = 0.25f;
        AddKey(p->y, 31, 5.0)->params.tension = 0.75f;
        Key_UpdateCurveTangents(&p->x);
        Key_UpdateCurveTangents(&p->y);
    }
    void TearDown() override {
        Scene_SetElementChannels(element, nullptr);
        Chan_DestroyList(&channel);
        Elem_FreeRecord(&element);
        Scene_SetElementAccess(nullptr);
    }
    static KeyRecord* AddKey(KeyCurve& c, int32_t frame, double value) {
        KeyRecord* key = Key_New(value, Time_FromFrame(frame), c.interpolation);
        Key_AppendKey(&c, key);
        Key_UpdateTimeRange(&c);
        return key;
    }
    KeyCurve& X() { return Chan_Vector(channel)->x; }
    NodeHeader* element = nullptr;
    ChannelRecord* channel = nullptr;
};

}  // namespace

TEST_F(CurveFrameValues, EvaluatesBetweenKeysAndMarksKeyFrames) {
    FrameCacheEntry e{};
    EXPECT_NEAR(Curve_FrameEntryAt(&X(), &Time_ProjectFrameTimes(), 11, &e), 10.0, 1e-9);
    EXPECT_EQ(e.frame, 11);
    EXPECT_EQ(e.flags & 1, 0);
    Curve_FrameEntryAt(&X(), &Time_ProjectFrameTimes(), 31, &e);
    EXPECT_EQ(e.flags & 1, 1);
    EXPECT_NEAR(Curve_ValueAtFrame(&X(), &Time_ProjectFrameTimes(), 21), 20.0, 1e-9);
}

TEST_F(CurveFrameValues, PerFrameEntryIsReturnedUnchanged) {
    ASSERT_TRUE(Key_AllocFrameCache(&X(), 0));   // an empty block, as a cleared cache leaves
    Key_PutFrameEntry(&X(), FrameCacheEntry{1, 12, 99.5});
    FrameCacheEntry e{};
    EXPECT_DOUBLE_EQ(Curve_FrameEntryAt(&X(), &Time_ProjectFrameTimes(), 12, &e), 99.5);
    EXPECT_EQ(e.flags, 1);   // the cached key flag, though no key lies on frame 12
    EXPECT_EQ(e.frame, 12);
    FrameCacheEntry a{};
    Elem_CurveAttributeAtFrame(element, 1012, 12, kCurveAttrValue, &a);
    EXPECT_DOUBLE_EQ(a.value, 99.5);
}

TEST_F(CurveFrameValues, HeldValueShowsOnlyAtTheCurrentFrame) {
    Chan_Vector(channel)->current[0] = 42.0;
    channel->stateFlags |= 1u << kChannelHeldValue;
    FrameCacheEntry e{};
    Elem_CurveAttributeAtFrame(element, 1012, 5, kCurveAttrValue, &e);
    EXPECT_DOUBLE_EQ(e.value, 42.0);
    EXPECT_EQ(e.frame, 5);
    Elem_CurveAttributeAtFrame(element, 1012, 6, kCurveAttrValue, &e);
    EXPECT_NEAR(e.value, 5.0, 1e-9);
    Elem_CurveAttributeAtFrame(element, 1012 + 10, 6, kCurveAttrValue + 9, &e);   // no channel 1020: untouched
    EXPECT_NEAR(e.value, 5.0, 1e-9);
}

TEST_F(CurveFrameValues, AttributesAndTheirAliases) {
    struct Case {
        int32_t id;
        int16_t attribute;
        int32_t frame;
        double expected;
    };
    for (Case c : {Case{1012, kCurveAttrVelocity, 11, 30.0},        // slope: one unit a frame, 30 a second
                   Case{1012, kCurveAttrVelocity + 9, 11, 30.0},
                   Case{1013, kCurveAttrTension, 11, 0.25},         // the key in force is the first
                   Case{1013, kCurveAttrTension + 9, 40, 0.75},     // from the last key on, the last
                   Case{0, kCurveAttrValue, 7, 0.0}}) {
        SCOPED_TRACE(c.attribute);
        FrameCacheEntry e{-1, -1, -1.0};
        Elem_CurveAttributeAtFrame(element, c.id, c.frame, c.attribute, &e);
        EXPECT_NEAR(e.value, c.expected, 1e-6);
        EXPECT_EQ(e.frame, c.frame);
        EXPECT_EQ(e.flags, 0);
    }
    FrameCacheEntry e{-1, -1, -1.0};
    Elem_CurveAttributeAtFrame(element, 1012, 11, 9, &e);
    EXPECT_EQ(e.frame, -1);
    EXPECT_DOUBLE_EQ(e.value, -1.0);
}
