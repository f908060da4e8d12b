// Key editing across all curves of a channel: lock-step keys, deletion, attributes and re-derivation.
#include "animator/scene/ChannelKeys.h"

#include <gtest/gtest.h>

#include <vector>

#include "animator/scene/ChannelValue.h"
#include "animator/scene/ChannelVelocity.h"

namespace {

ChannelRecord* Make(int16_t kind, int16_t interpolation = kInterpLinear) {
    return Chan_Create(kind, 1010, 0, 1, 1, 1, nullptr, nullptr, 0, 0, kKindReal, nullptr, interpolation, 2, nullptr);
}

struct Destroy {
    ChannelRecord* c;
    ~Destroy() { Chan_Destroy(&c); }
};

std::vector<double> Times(const KeyCurve* curve) {
    std::vector<double> out;
    for (const KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) out.push_back(k->time);
    return out;
}

// Every curve of the channel (velocity included when on) holds keys at the given times.
void ExpectLockStep(ChannelRecord* channel, const std::vector<double>& times) {
    const int16_t selectors[] = {0, 1, 2, 3, 4, 5};
    for (int16_t s : selectors)
        if (KeyCurve* c = Chan_GetCurve(channel, s)) {
            SCOPED_TRACE(s);
            EXPECT_EQ(Times(c), times);
        }
}

TEST(ChannelKeys, AddKeyReachesEveryCurveOfEachKind) {
    for (int16_t kind : {kChannelScalar, kChannelVector, kChannelColour}) {
        SCOPED_TRACE(kind);
        ChannelRecord* c = Make(kind);
        Destroy guard{c};
        Chan_SetVelocityCurve(c, true);
        const double v[3] = {1, 2, 3};
        Chan_AddKey(c, 1.0, kValueVector, v);   // the constant's key at time 0 joins it
        Chan_AddKey(c, 2.0, kValueVector, v);
        Chan_AddKey(c, 2.0, kValueVector, v);   // already a key there
        EXPECT_EQ(Chan_GetKeyCount(c), 3);
        ExpectLockStep(c, {0.0, 1.0, 2.0});
    }
}

TEST(ChannelKeys, ColourKeysTakeBytesPerComponent) {
    ChannelRecord* c = Make(kChannelColour, kInterpTcb);
    Destroy guard{c};
    const ByteColor argb{10, 20, 30, 40};
    Chan_AddKey(c, 1.0, kValueColourAlpha, &argb);
    ColourPart* p = Chan_Colour(c);
    EXPECT_EQ(Key_GetKeyValue(&p->red, 2), 20.0);
    EXPECT_EQ(Key_GetKeyValue(&p->green, 2), 30.0);
    EXPECT_EQ(Key_GetKeyValue(&p->blue, 2), 40.0);
    EXPECT_EQ(Key_GetKeyValue(&p->alpha, 2), 10.0);
}

TEST(ChannelKeys, DeleteAllMakesConstantsAtCurrentValue) {
    ChannelRecord* c = Make(kChannelVector);
    Destroy guard{c};
    Chan_SetVelocityCurve(c, true);
    const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6}, now[3] = {7, 8, 9};
    Chan_AddKey(c, 1.0, kValueVector, a);
    Chan_AddKey(c, 2.0, kValueVector, b);
    Chan_SetStaticValue(c, kValueVector, now);
    c->stateFlags |= 1u << kChannelKeysDeleted;
    Chan_DeleteKeys(c, kSelectAllKeys, 5.0);
    EXPECT_FALSE(c->stateFlags >> kChannelKeysDeleted & 1u);
    VectorPart* v = Chan_Vector(c);
    for (KeyCurve* curve : {&v->x, &v->y, &v->z, &v->velocity}) {
        EXPECT_EQ(curve->keyCount, 1);
        EXPECT_EQ(curve->firstKeyTime, 5.0);
        EXPECT_EQ(curve->lastKeyTime, 5.0);
    }
    EXPECT_EQ(v->y.constant, 8.0);
    EXPECT_EQ(v->velocity.constant, 0.0);
    EXPECT_EQ(v->current[2], 9.0);
}

TEST(ChannelKeys, DeleteSelectedKeepsCurvesInStep) {
    ChannelRecord* c = Make(kChannelVector);
    Destroy guard{c};
    Chan_SetVelocityCurve(c, true);
    for (double t : {1.0, 2.0, 3.0, 4.0}) {
        const double v[3] = {t, -t, 2 * t};
        Chan_AddKey(c, t, kValueVector, v);
    }
    Chan_SetKeyFlags(c, 3, 1u << kKeySelected);
    Chan_DeleteKeys(c, kSelectSelectedKeys, 0.0);
    ExpectLockStep(c, {0.0, 1.0, 3.0, 4.0});
    Chan_DeleteKeys(c, 2, 0.0);
    ExpectLockStep(c, {0.0, 3.0, 4.0});
}

TEST(ChannelKeys, EditingAValueReDerivesTangentsAndDropsTimeTable) {
    Time_InitDefaults();
    ChannelRecord* c = Make(kChannelScalar, kInterpTcb);
    Destroy guard{c};
    for (double t : {0.0, 1.0, 2.0}) {
        const double v = t * t;
        Chan_AddKey(c, t, kValueDouble, &v);
    }
    Chan_SetVelocityCurve(c, true);
    ScalarPart* s = Chan_Scalar(c);
    const double before = Key_GetNth(s->value.firstKey, 2)->params.outTangent;
    double value;
    Chan_GetValue(c, nullptr, kValueDouble, &value);   // builds the due time table
    EXPECT_GE(s->timeTable.firstFrame, 1);

    const double high = 10;
    Chan_SetKeyValue(c, 3, kValueDouble, &high);
    EXPECT_NE(Key_GetNth(s->value.firstKey, 2)->params.outTangent, before);
    EXPECT_EQ(s->timeTable.firstFrame, -1);
    EXPECT_GT(Key_GetNth(s->velocity.firstKey, 2)->value, 8.0);   // segment length re-measured

    // The value-only setter leaves the velocity lengths as they are.
    const double low = 4;
    const double length = Key_GetNth(s->velocity.firstKey, 2)->value;
    Chan_SetKeyValueOnly(c, 3, kValueDouble, &low);
    EXPECT_EQ(Key_GetNth(s->velocity.firstKey, 2)->value, length);
}

TEST(ChannelKeys, HoldMarksFollowTolerance) {
    ChannelRecord* c = Make(kChannelScalar);
    Destroy guard{c};
    Chan_SetHoldTolerance(0.0001);
    const double values[] = {1.0, 1.00005, 1.0002};
    for (int i = 1; i < 3; ++i) Chan_AddKey(c, i, kValueDouble, &values[i]);   // after the constant's key at 0
    Chan_SetKeyValue(c, 1, kValueDouble, &values[0]);
    EXPECT_FALSE(Chan_GetKeyFlags(c, 1) >> kKeyHold & 1u);
    EXPECT_TRUE(Chan_GetKeyFlags(c, 2) >> kKeyHold & 1u);
    EXPECT_FALSE(Chan_GetKeyFlags(c, 3) >> kKeyHold & 1u);
}

TEST(ChannelKeys, KeyTimesMoveAcrossCurvesAndResort) {
    ChannelRecord* c = Make(kChannelColour);
    Destroy guard{c};
    for (double t : {1.0, 2.0}) Chan_AddKey(c, t, kValueColourAlpha, nullptr);
    Chan_SetKeyTimeAll(c, 1, 3.0);
    ExpectLockStep(c, {1.0, 2.0, 3.0});
    Chan_SetKeyTimeEach(c, 3, 2.5);
    ExpectLockStep(c, {1.0, 2.0, 2.5});
    Chan_ShiftKeys(c, kSelectAllKeys, 1.0);
    Chan_RebuildCurves(c);
    ExpectLockStep(c, {2.0, 3.0, 3.5});
    EXPECT_EQ(Chan_GetKeyTime(c, 3), 3.5);
}

TEST(ChannelKeys, InterpolationAndTcbReachValueCurvesOnly) {
    ChannelRecord* c = Make(kChannelVector);
    Destroy guard{c};
    Chan_SetVelocityCurve(c, true);
    for (double t : {1.0, 2.0, 3.0}) {
        const double v[3] = {t, 0, 0};
        Chan_AddKey(c, t, kValueVector, v);
    }
    Chan_SetInterpolation(c, kInterpTcb);
    VectorPart* v = Chan_Vector(c);
    EXPECT_EQ(v->z.interpolation, kInterpTcb);
    EXPECT_EQ(v->velocity.interpolation, kInterpVelocity);
    Chan_SetKeyTCB(c, 1, 2, 0.5);
    EXPECT_FLOAT_EQ(Key_GetKeyTcb(&v->y, 1, 2), 0.5);
    EXPECT_FLOAT_EQ(Chan_GetKeyTCB(c, 1, 2), 0.5);
    Chan_SetKeyHandle(c, 1, 2, 9.0);   // not a handle type: nothing
    EXPECT_EQ(Chan_GetKeyHandle(c, 1, 2), Key_GetKeyHandle(&v->x, 1, 2));
}

TEST(ChannelKeys, VelocityCurveFollowsMainCurveKeys) {
    ChannelRecord* c = Make(kChannelScalar);
    Destroy guard{c};
    Chan_SetVelocityCurve(c, true);
    EXPECT_TRUE(Chan_HasVelocityCurve(c));
    EXPECT_EQ(Chan_Scalar(c)->velocity.firstKey, nullptr);
    Chan_SetVelocityCurve(c, false);
    for (double t : {1.0, 2.0, 3.0}) {
        const double v = t;
        Chan_AddKey(c, t, kValueDouble, &v);
    }
    Chan_SetVelocityCurve(c, true);
    EXPECT_EQ(Times(&Chan_Scalar(c)->velocity), (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
    Chan_SetVelocityCurve(c, false);
    EXPECT_FALSE(Chan_HasVelocityCurve(c));
    EXPECT_EQ(Chan_Scalar(c)->velocity.firstKey, nullptr);
}

TEST(ChannelKeys, SelectionMarksSyncToOtherCurves) {
    ChannelRecord* c = Make(kChannelVector);
    Destroy guard{c};
    for (double t : {1.0, 2.0}) Chan_AddKey(c, t, kValueVector, nullptr);
    VectorPart* v = Chan_Vector(c);
    Key_SetFlag(Key_GetNth(v->x.firstKey, 2), kKeySelected, true);
    Key_SetCurveFlag(&v->x, kCurveSelected, true);
    Chan_SyncKeyMarks(c);
    EXPECT_TRUE(Key_GetFlag(Key_GetNth(v->z.firstKey, 2), kKeySelected));
    EXPECT_TRUE(Chan_IsCurveMarked(c));
    EXPECT_TRUE(Chan_ClearKeySelection(c));
    EXPECT_FALSE(Key_GetFlag(Key_GetNth(v->z.firstKey, 2), kKeySelected));
    EXPECT_FALSE(Chan_ClearKeySelection(c));
}

TEST(ChannelKeys, TransformVectorMovesKeysHandlesAndCurrentValue) {
    ChannelRecord* c = Make(kChannelVector, kInterpHermite);
    Destroy guard{c};
    const double a[3] = {1, 0, 0}, b[3] = {2, 0, 0};
    Chan_AddKey(c, 1.0, kValueVector, a);
    Chan_AddKey(c, 2.0, kValueVector, b);
    Chan_SetStaticValue(c, kValueVector, a);
    VectorPart* v = Chan_Vector(c);
    const double outX = Key_GetNth(v->x.firstKey, 2)->params.outTangent;
    M3D_Matrix m;
    M3D_MatIdentity(m);
    M3D_MatScale(m, 2, 1, 1);
    M3D_MatTranslate(m, 0, 5, 0);
    Chan_TransformVector(c, m);
    EXPECT_DOUBLE_EQ(Key_GetKeyValue(&v->x, 3), 4.0);
    EXPECT_DOUBLE_EQ(Key_GetKeyValue(&v->y, 3), 5.0);
    EXPECT_DOUBLE_EQ(Key_GetNth(v->x.firstKey, 2)->params.outTangent, 2 * outX);   // handles scale, not move
    EXPECT_DOUBLE_EQ(v->current[0], 2.0);
    EXPECT_DOUBLE_EQ(v->current[1], 5.0);
}

TEST(ChannelKeys, AppendKeyAddsUnsortedWithoutDerivation) {
    ChannelRecord* c = Make(kChannelScalar);
    Destroy guard{c};
    const double one = 1;
    Chan_AppendKey(c, 2.0, kValueDouble, &one);
    Chan_AppendKey(c, 1.0, kValueDouble, &one);
    EXPECT_EQ(Times(&Chan_Scalar(c)->value), (std::vector<double>{2.0, 1.0}));
    Chan_RebuildCurves(c);
    EXPECT_EQ(Times(&Chan_Scalar(c)->value), (std::vector<double>{1.0, 2.0}));
}

TEST(ChannelKeys, NearestKeySelectsOnEveryCurve) {
    ChannelRecord* c = Make(kChannelVector);
    Destroy guard{c};
    for (double t : {1.0, 2.0, 3.0}) Chan_AddKey(c, t, kValueVector, nullptr);
    EXPECT_EQ(Chan_SelectNearestKey(c, 2.1, 0.2), 2.0);
    EXPECT_EQ(Chan_Vector(c)->z.currentKey, Key_GetNth(Chan_Vector(c)->z.firstKey, 3));
    EXPECT_EQ(Chan_SelectNearestKey(c, 2.5, 0.1), 2.7);
    EXPECT_TRUE(Chan_HasKeyAt(c, 3.0, 0));
    EXPECT_FALSE(Chan_HasKeyAt(c, 3.0, 4));
}

}  // namespace
