// Key curves: evaluation of every interpolation type and range mode, tangents against an independent
// spline, key lists, and whole-curve edits.
#include "animator/scene/KeyCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "animator/scene/FrameCache.h"
#include "animator/scene/KeyEditing.h"
#include "animator/scene/KeyEvaluation.h"
#include "animator/scene/KeyInterpolation.h"

namespace {

struct K {
    double t, v;
    uint32_t flags = 0;
    double out = 0, in = 0;        // stored tangents (type 4)
    float tension = 0, continuity = 0, bias = 0;
    int32_t handleFlags = 0;
    double outAngle = 0, inAngle = 0;
};

// A curve owning its keys, freed at the end of the test.
struct Curve {
    KeyCurve c{};
    explicit Curve(int16_t type, const std::vector<K>& keys = {}, bool derive = true) {
        Key_InitCurve(&c, 0.0, type, 5);
        for (const K& k : keys) {
            KeyRecord* key = Key_New(k.v, k.t, type);
            Node_SetRecordWord(&key->header, k.flags);
            key->params.outTangent = k.out;
            key->params.inTangent = k.in;
            key->params.tension = k.tension;
            key->params.continuity = k.continuity;
            key->params.bias = k.bias;
            key->params.handleFlags = k.handleFlags;
            key->params.outAngle = k.outAngle;
            key->params.inAngle = k.inAngle;
            Key_AppendKey(&c, key);
        }
        Key_UpdateTimeRange(&c);
        if (derive) Key_UpdateCurveTangents(&c);
    }
    ~Curve() { Key_ClearCurve(&c); }
    std::vector<double> Times() const {
        std::vector<double> t;
        for (const KeyRecord* k = c.firstKey; k; k = Key_GetNext(k)) t.push_back(k->time);
        return t;
    }
    std::vector<double> Values() const {
        std::vector<double> v;
        for (const KeyRecord* k = c.firstKey; k; k = Key_GetNext(k)) v.push_back(k->value);
        return v;
    }
};

constexpr uint32_t kHold = 1u << kKeyHold;
constexpr uint32_t kStep = 1u << kKeyStep;
constexpr int32_t kLin = (1 << kHandleOutLinear) | (1 << kHandleInLinear);
constexpr int32_t kFixed = 1 << kHandleAnglesFixed;

struct EvalCase {
    const char* name;
    int16_t type;
    std::vector<K> keys;
    int16_t beforeMode, beforeOffset, afterMode, afterOffset;
    double time, dt, expected;
};

TEST(KeyCurveEval, TableOfTypesRangeModesAndFlags) {
    const std::vector<K> ramp{{0, 0}, {1, 10}};
    const std::vector<K> peak{{0, 0}, {1, 10}, {2, 0}};
    const std::vector<EvalCase> cases{
        // Linear, inside and outside the range.
        {"linear inside", kInterpLinear, ramp, 2, 0, 2, 0, 0.25, 0, 2.5},
        {"at first key", kInterpLinear, ramp, 2, 0, 2, 0, 0.0, 0, 0.0},
        {"at last key", kInterpLinear, ramp, 2, 0, 2, 0, 1.0, 0, 10.0},
        {"cycle after with offset", kInterpLinear, ramp, 2, 0, 0, 1, 1.5, 0, 15.0},
        {"cycle after, second repeat", kInterpLinear, ramp, 2, 0, 0, 1, 2.5, 0, 25.0},
        {"cycle after without offset", kInterpLinear, ramp, 2, 0, 0, 0, 2.5, 0, 5.0},
        {"oscillate after", kInterpLinear, ramp, 2, 0, 1, 0, 1.25, 0, 7.5},
        {"hold after with offset", kInterpLinear, ramp, 2, 0, 2, 1, 1.5, 0, 20.0},
        {"hold after", kInterpLinear, ramp, 2, 0, 2, 0, 7.0, 0, 10.0},
        {"hold before", kInterpLinear, ramp, 2, 0, 2, 0, -3.0, 0, 0.0},
        {"cycle before with offset", kInterpLinear, ramp, 0, 1, 2, 0, -0.25, 0, -2.5},
        {"oscillate before", kInterpLinear, ramp, 1, 0, 2, 0, -0.25, 0, 2.5},
        {"no mapping after", kInterpLinear, ramp, 2, 0, 7, 0, 3.0, 0, 10.0},
        {"linear step key flat", kInterpLinear, {{0, 0, kStep}, {1, 10}}, 2, 0, 2, 0, 0.5, 0, 0.0},
        {"linear ignores hold", kInterpLinear, {{0, 0}, {1, 10, kHold}}, 2, 0, 2, 0, 0.5, 0, 5.0},
        // Natural spline: D = 15, 0, -15.
        {"natural", kInterpNatural, peak, 2, 0, 2, 0, 0.5, 0, 6.875},
        {"natural hold ends flat", kInterpNatural, {{0, 0}, {1, 10}, {2, 10, kHold}, {3, 0}}, 2, 0, 2, 0, 1.5, 0, 10.0},
        {"natural step key", kInterpNatural, {{0, 0, kStep}, {1, 10}, {2, 0}}, 2, 0, 2, 0, 0.5, 0, 0.0},
        // TCB: tangents 10, 0, -10 with zero parameters.
        {"tcb", kInterpTcb, peak, 2, 0, 2, 0, 0.5, 0, 6.25},
        {"tcb bias", kInterpTcb, {{0, 0}, {1, 10, 0, 0, 0, 0, 0, 0.5f}, {2, 0}}, 2, 0, 2, 0, 0.5, 0, 5.625},
        {"tcb linear segment", kInterpTcb, {{0, 0}, {1, 10, 0, 0, 0, 0, 0, 0, 1}, {2, 0}}, 2, 0, 2, 0, 0.25, 0, 2.5},
        {"tcb hold", kInterpTcb, {{0, 4}, {1, 10, kHold}}, 2, 0, 2, 0, 0.5, 0, 4.0},
        // Step: the next key's value within half a frame of it.
        {"step near next", kInterpStep, {{0, 1}, {1, 2}}, 2, 0, 2, 0, 0.96, 0.1, 2.0},
        {"step outside half frame", kInterpStep, {{0, 1}, {1, 2}}, 2, 0, 2, 0, 0.94, 0.1, 1.0},
        {"step without duration", kInterpStep, {{0, 1}, {1, 2}}, 2, 0, 2, 0, 0.96, 0.0, 1.0},
        {"step cycled", kInterpStep, {{0, 1}, {1, 2}}, 2, 0, 0, 0, 1.5, 0.1, 1.0},
        // Hermite with stored tangents.
        {"hermite stored tangent", kInterpHermite, {{0, 0, 0, 20, 0}, {1, 10}}, 2, 0, 2, 0, 0.5, 0, 7.5},
        {"hermite hold zeroes tangents", kInterpHermite, {{0, 0, 0, 20, 0}, {1, 0, kHold, 0, 5}, {2, 10}}, 2, 0, 2, 0, 1.5, 0, 5.0},
        // Bezier from angles: a flat peak, straight handles, a fixed 45 degree handle.
        {"bezier auto angles", kInterpBezier, peak, 2, 0, 2, 0, 0.25, 0, 10 * (0.15625)},
        {"bezier linear handles", kInterpBezier, {{0, 0, 0, 0, 0, 0, 0, 0, kLin}, {1, 10, 0, 0, 0, 0, 0, 0, kLin}, {2, 0, 0, 0, 0, 0, 0, 0, kLin}}, 2, 0, 2, 0, 0.25, 0, 2.5},
        {"bezier fixed angle", kInterpBezier, {{0, 0, 0, 0, 0, 0, 0, 0, kFixed, 45, 45}, {1, 10, 0, 0, 0, 0, 0, 0, kFixed}}, 2, 0, 2, 0, 0.5, 0, 5.125},
        {"bezier step key", kInterpBezier, {{0, 3, kStep}, {1, 10}}, 2, 0, 2, 0, 0.5, 0, 3.0},
        // Rational Bezier with unit weights is the cubic Bezier.
        {"rational linear handles", kInterpRational, {{0, 0, 0, 0, 0, 0, 0, 0, kLin}, {1, 10, 0, 0, 0, 0, 0, 0, kLin}}, 2, 0, 2, 0, 0.25, 0, 2.5},
        {"rational hold", kInterpRational, {{0, 3}, {1, 10, kHold}}, 2, 0, 2, 0, 0.5, 0, 3.0},
        // Velocity curves give the speed: 10 units in 1 s at constant speed; a zero-length segment is still.
        {"velocity constant speed", kInterpVelocity, {{0, 10}, {1, 0}}, 2, 0, 2, 0, 0.5, 0, 10.0},
        {"velocity after the range", kInterpVelocity, {{0, 10}, {1, 0}}, 2, 0, 2, 0, 4.0, 0, 10.0},
        {"velocity hold segment", kInterpVelocity, {{0, 0}, {1, 5}, {2, 0}}, 2, 0, 2, 0, 0.5, 0, 0.0},
    };
    for (const EvalCase& c : cases) {
        Curve curve(c.type, c.keys);
        Key_SetRangeMode(&curve.c, kRangeBefore, c.beforeMode);
        Key_SetRangeOffset(&curve.c, kRangeBefore, c.beforeOffset);
        Key_SetRangeMode(&curve.c, kRangeAfter, c.afterMode);
        Key_SetRangeOffset(&curve.c, kRangeAfter, c.afterOffset);
        EXPECT_NEAR(Key_EvalCurve(&curve.c, c.time, c.dt), c.expected, 1e-5) << c.name;
        // The remembered segment gives the same answer on a second call.
        EXPECT_NEAR(Key_EvalCurve(&curve.c, c.time, c.dt), c.expected, 1e-5) << c.name << " (again)";
    }
}

TEST(KeyCurveEval, ConstantCurvesAndSequentialTimes) {
    Curve constant(kInterpLinear);
    constant.c.constant = 4.5;
    EXPECT_EQ(Key_EvalCurve(&constant.c, 17.0, 0.0), 4.5);
    Curve velocity(kInterpVelocity);
    velocity.c.constant = 4.5;
    EXPECT_EQ(Key_EvalCurve(&velocity.c, 1.0, 0.0), 0.0);

    Curve line(kInterpLinear, {{0, 0}, {1, 1}, {2, 0}, {3, 1}});
    for (int i = 0; i <= 30; ++i) {
        const double t = i * 0.1;
        const double expected = (i / 10) % 2 == 0 ? t - (i / 10) : 1 - (t - (i / 10));
        EXPECT_NEAR(Key_EvalCurve(&line.c, t, 0), expected, 1e-12) << t;
    }
    // Backwards after forwards: the remembered segment is checked, not trusted.
    EXPECT_NEAR(Key_EvalCurve(&line.c, 0.5, 0), 0.5, 1e-12);
}

TEST(KeyCurveEval, RationalWeightsPullTowardsTheirControlValue) {
    KeyRecord* k0 = Key_New(0, 0, kInterpRational);
    KeyRecord* k1 = Key_New(10, 1, kInterpRational);
    k0->params.outTangent = 3;   // P1 = 1
    k1->params.inTangent = 3;    // P2 = 9
    EXPECT_NEAR(Key_EvalRationalSegment(k0, k1, 0.5), 5.0, 1e-12);
    EXPECT_NEAR(Key_EvalRationalSegment(k0, k1, 0.3), Key_EvalHermiteSegment(k0, k1, 0.3), 1e-12);
    k0->params.outWeight = 2;
    EXPECT_NEAR(Key_EvalRationalSegment(k0, k1, 0.5), 5.375 / 1.375, 1e-12);
    Key_Free(&k0);
    Key_Free(&k1);
}

TEST(KeyCurveEval, VelocitySegmentsAndLookups) {
    Curve v(kInterpVelocity, {{0, 10}, {1, 0}, {2, 5}, {3, 0}});
    const KeyRecord* k0 = v.c.firstKey;
    const KeyRecord* k1 = Key_GetNext(k0);
    // Average 10 per second, end velocities (fallback, average of neighbours): the polynomial covers 10.
    const float* c = k0->params.coefficients;
    EXPECT_NEAR(c[0] + c[1] + c[2] + c[3] + c[4], 10.0, 1e-5);
    EXPECT_EQ(Key_EvalVelocitySegment(k1, Key_GetNext(k1), 0.5), 0.0);
    EXPECT_NEAR(Key_VelocityAt(&v.c, 1, 0.0), k0->params.velocity, 0);
    EXPECT_NEAR(Key_VelocityAt(&v.c, 2, 0.5), 0.0, 0);
    EXPECT_EQ(Key_VelocityAt(&v.c, 3, 0.5), 0.0);
}

TEST(KeyTangents, LinearTcbAndTwoKeyNatural) {
    Curve line(kInterpLinear, {{0, 0}, {1, 10}});
    EXPECT_EQ(line.c.firstKey->params.outTangent, 10);
    EXPECT_EQ(Key_GetNext(line.c.firstKey)->params.inTangent, 10);
    Curve natural(kInterpNatural, {{0, 2}, {1, 7}});
    EXPECT_NEAR(natural.c.firstKey->params.outTangent, 5, 1e-6);
    EXPECT_NEAR(Key_GetNext(natural.c.firstKey)->params.inTangent, 5, 1e-6);
    Curve tcb(kInterpTcb, {{0, 1}, {1, 4}, {2, 9}});
    const KeyRecord* inner = Key_GetNext(tcb.c.firstKey);
    EXPECT_EQ(inner->params.outTangent, 4);
    EXPECT_EQ(inner->params.inTangent, 4);
}

TEST(KeyTangents, NaturalSplineAgreesWithScipy) {
    const std::vector<double> values{0.5, 3.25, -1.0, 4.0, 4.0, 10.5, -7.25, 2.0, 0.0};
    std::vector<K> keys;
    std::string args;
    for (size_t i = 0; i < values.size(); ++i) {
        keys.push_back({0.4 * double(i), values[i]});
        args += " " + std::to_string(values[i]);
    }
    Curve curve(kInterpNatural, keys);
    // Tangents are per segment, so the spline is fitted at unit spacing whatever the key times are.
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from scipy.interpolate import CubicSpline; import numpy as np;"
        "y=np.array([float(a) for a in sys.argv[1:]]); s=CubicSpline(np.arange(len(y)), y, bc_type='natural');"
        "print(' '.join(repr(float(d)) for d in s(np.arange(len(y)), 1)))\"" + args;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<double> expected;
    double d;
    while (std::fscanf(pipe, "%lf", &d) == 1) expected.push_back(d);
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_EQ(expected.size(), values.size());
    size_t i = 0;
    for (const KeyRecord* k = curve.c.firstKey; k; k = Key_GetNext(k), ++i) {
        EXPECT_NEAR(k->params.outTangent, expected[i], 1e-5 * (1 + std::abs(expected[i]))) << i;
        EXPECT_EQ(k->params.outTangent, k->params.inTangent);
    }
}

TEST(KeyTangents, HoldKeysCarryTheTangentsOfTheKeyBefore) {
    Curve curve(kInterpNatural, {{0, 0}, {1, 10}, {2, 10}, {3, 0}}, false);
    Key_MarkHoldKeys(&curve.c, 0.0001);
    EXPECT_TRUE(Key_GetFlag(Key_GetNth(curve.c.firstKey, 3), kKeyHold));
    EXPECT_FALSE(Key_GetFlag(Key_GetNth(curve.c.firstKey, 2), kKeyHold));
    Key_UpdateCurveTangents(&curve.c);
    // The fit runs over 0, 10, 0; the hold key takes the middle key's tangent (0).
    const KeyRecord* k2 = Key_GetNth(curve.c.firstKey, 2);
    const KeyRecord* k3 = Key_GetNth(curve.c.firstKey, 3);
    EXPECT_NEAR(k2->params.outTangent, 0, 1e-6);
    EXPECT_EQ(k3->params.outTangent, k2->params.outTangent);
    EXPECT_NEAR(curve.c.firstKey->params.outTangent, 15, 1e-5);

    Curve bezier(kInterpBezier, {{0, 0, kHold}, {1, 0, kHold}});
    Key_MarkHoldKeys(&bezier.c, 1);
    EXPECT_FALSE(Key_GetFlag(Key_GetNext(bezier.c.firstKey), kKeyHold));

    Curve x(kInterpLinear, {{0, 0}, {1, 0.00003}, {2, 1}}), y(kInterpLinear, {{0, 0}, {1, 0.00003}, {2, 0}}),
        z(kInterpLinear, {{0, 0}, {1, 0.00003}, {2, 0}});
    Key_MarkHoldKeys3(&x.c, &y.c, &z.c, 0.0001);
    EXPECT_TRUE(Key_GetFlag(Key_GetNth(z.c.firstKey, 2), kKeyHold));   // distance 0.000052
    EXPECT_FALSE(Key_GetFlag(Key_GetNth(z.c.firstKey, 3), kKeyHold));
}

TEST(KeyTangents, AnglesOnConversionSetBrokenAboveAHundredthOfADegree) {
    for (double in : {45.005, 45.02}) {
        Curve curve(kInterpLinear, {{0, 0}, {1, 1}, {2, 2}}, false);
        KeyRecord* mid = Key_GetNext(curve.c.firstKey);
        mid->params.outTangent = 1.0;
        mid->params.inTangent = std::tan(in * 0.017453292519943295);
        Key_SetType(&curve.c, kInterpRational);
        EXPECT_NEAR(mid->params.outAngle, 45.0, 1e-4);
        EXPECT_NEAR(mid->params.inAngle, in, 1e-4);
        EXPECT_EQ(mid->params.handleFlags, in > 45.01 ? 3 : 2) << in;
        EXPECT_EQ(mid->params.outWeight, 1.0);
    }
}

TEST(KeyTangents, SegmentDerivativesOfTheCubicForm) {
    Curve curve(kInterpHermite, {{0, 0, 0, 6, 0}, {1, 10, 0, 0, 3}});
    const KeyRecord* k0 = curve.c.firstKey;
    const KeyRecord* k1 = Key_GetNext(k0);
    EXPECT_NEAR(Key_SegmentDerivative(&curve.c, k0, k1, 1, 0.0), 6, 1e-12);
    EXPECT_NEAR(Key_SegmentDerivative(&curve.c, k0, k1, 1, 1.0), 3, 1e-12);
    const double h = 1e-5;
    EXPECT_NEAR(Key_SegmentDerivative(&curve.c, k0, k1, 1, 0.4),
                (Key_EvalHermiteSegment(k0, k1, 0.4 + h) - Key_EvalHermiteSegment(k0, k1, 0.4 - h)) / (2 * h), 1e-6);
    EXPECT_NEAR(Key_SegmentDerivative(&curve.c, k0, k1, 0, 0.4), Key_EvalHermiteSegment(k0, k1, 0.4), 1e-12);
    EXPECT_EQ(Key_SegmentDerivative(&curve.c, k0, k1, 3, 0.4), 0.0);
    EXPECT_NEAR(Key_EvalDerivative(&curve.c, 1, 2.0, 0), 3, 1e-12);
    EXPECT_NEAR(Key_KeyDerivative(&curve.c, 1, 1), 6, 1e-12);
}

TEST(KeyList, InsertionIntoConstantAndEqualTimes) {
    Curve curve(kInterpLinear);
    curve.c.constant = 3.0;
    curve.c.firstKeyTime = 0.5;
    Key_InsertKey(&curve.c, Key_New(8.0, 2.0, kInterpLinear));
    EXPECT_EQ(curve.c.keyCount, 2);
    EXPECT_EQ(curve.Values(), (std::vector<double>{3.0, 8.0}));
    EXPECT_EQ(curve.Times(), (std::vector<double>{0.5, 2.0}));
    KeyRecord* same = Key_New(9.0, 0.5, kInterpLinear);
    Key_InsertKey(&curve.c, same);
    EXPECT_EQ(curve.Values(), (std::vector<double>{3.0, 9.0, 8.0}));
    EXPECT_EQ(Key_GetCurrentKey(&curve.c), same);
    Key_InsertKey(&curve.c, Key_New(1.0, 0.1, kInterpLinear));
    EXPECT_EQ(curve.Times(), (std::vector<double>{0.1, 0.5, 0.5, 2.0}));
    EXPECT_EQ(curve.c.firstKeyTime, 0.1);
    EXPECT_EQ(curve.c.keyCount, 4);
}

TEST(KeyList, IndexConventions) {
    Curve curve(kInterpLinear, {{0, 1}, {1, 2}, {2, 3}});
    Key_SelectKey(&curve.c, 2);
    EXPECT_EQ(Key_GetKeyValue(&curve.c, 0), 2);
    EXPECT_EQ(Key_GetKeyValue(&curve.c, 9), 3);
    Key_SetKeyValue(&curve.c, 9, 50);
    EXPECT_EQ(curve.Values(), (std::vector<double>{1, 2, 3}));
    Key_SetKeyValue(&curve.c, -1, 7);
    EXPECT_EQ(curve.Values(), (std::vector<double>{7, 7, 7}));
    Key_SetKeyTime(&curve.c, 1, 5.0);
    EXPECT_EQ(curve.Times(), (std::vector<double>{1, 2, 5}));
    EXPECT_EQ(curve.c.lastKeyTime, 5.0);
    EXPECT_EQ(Key_GetRangeMode(&curve.c, 3), 2);
    Key_SetRangeOffset(&curve.c, kRangeAfter, 1);
    EXPECT_EQ(Key_GetRangeMode(&curve.c, kRangeAfter), 2);
    EXPECT_EQ(curve.c.afterRange, 0x10002);
    Key_SetCurveFlag(&curve.c, 16, true);
    EXPECT_EQ(curve.c.flags, 0);
}

TEST(KeyList, HandleAnglesAndWeights) {
    Curve curve(kInterpLinear, {{0, 0}, {2, 2}}, false);
    KeyRecord* k = curve.c.firstKey;
    k->params.outTangent = 2;
    EXPECT_NEAR(Key_GetHandle(k, kInterpLinear, 3), 45.0, 1e-5);
    EXPECT_NEAR(Key_GetHandle(Key_GetNext(k), kInterpLinear, 4), 0.0, 1e-12);
    KeyRecord* lone = Key_New(0, 0, kInterpLinear);
    lone->params.outTangent = 2;
    EXPECT_EQ(Key_GetHandle(lone, kInterpLinear, 3), 2.0);
    EXPECT_EQ(Key_GetWeight(lone, 3), 1.0);
    EXPECT_EQ(Key_GetWeight(nullptr, 1), 1.0);
    EXPECT_EQ(Key_GetHandle(lone, kInterpStep, 1), 0.0);
    Key_Free(&lone);
    EXPECT_EQ(lone, nullptr);
}

TEST(KeyList, DeletionTurnsCurvesConstant) {
    {
        Curve curve(kInterpLinear, {{0, 1}, {1, 2}, {2, 3}});
        Key_DeleteKeys(&curve.c, 2, 9.0, 0.0);
        EXPECT_EQ(curve.c.keyCount, 2);
        Key_DeleteKeys(&curve.c, 0, 9.0, 0.0);   // the current key (the last appended)
        EXPECT_EQ(curve.c.keyCount, 1);
        EXPECT_EQ(curve.c.firstKey, nullptr);
        EXPECT_EQ(curve.c.constant, 1.0);
        EXPECT_EQ(curve.c.firstKeyTime, 0.0);
    }
    {
        Curve curve(kInterpLinear, {{0, 1, 1u << kKeySelected}, {1, 2, 1u << kKeySelected}});
        Key_SetCurveFlag(&curve.c, kCurveSelected, true);
        Key_DeleteKeys(&curve.c, kSelectSelectedKeys, 5.0, 42.0);
        EXPECT_EQ(curve.c.constant, 42.0);
        EXPECT_EQ(curve.c.firstKeyTime, 0.0);
        EXPECT_EQ(curve.c.lastKeyTime, 0.0);
        EXPECT_FALSE(Key_GetCurveFlag(&curve.c, kCurveSelected));
    }
    {
        Curve curve(kInterpLinear, {{0, 1}, {1, 2, 1u << kKeyMarked}, {3, 5}});
        Key_DeleteKeys(&curve.c, kSelectMarkedKeys, 0, 0);
        EXPECT_EQ(curve.Times(), (std::vector<double>{0, 3}));
        EXPECT_EQ(Key_GetCurrentKey(&curve.c), nullptr);
        Key_DeleteKeys(&curve.c, 2, 6.0, 0);
        EXPECT_EQ(curve.c.constant, 1.0);
        EXPECT_EQ(curve.c.firstKeyTime, 6.0);
    }
}

TEST(KeyList, SortingAndCopying) {
    Curve curve(kInterpTcb, {{3, 3}, {1, 1}, {2, 2}}, false);
    curve.c.firstKey->params.tension = 0.5f;
    Key_SortKeys(&curve.c);
    EXPECT_EQ(curve.Times(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(curve.c.firstKeyTime, 1.0);
    EXPECT_EQ(curve.c.lastKeyTime, 3.0);
    Key_PutFrameEntry(&curve.c, FrameCacheEntry{1, 4, 99.0});

    Curve copy(kInterpLinear, {{0, 8}, {1, 9}});
    Key_CopyCurve(&curve.c, &copy.c);
    EXPECT_EQ(copy.Times(), curve.Times());
    EXPECT_EQ(copy.c.interpolation, kInterpTcb);
    EXPECT_EQ(Key_GetNth(copy.c.firstKey, 3)->params.tension, 0.5f);
    EXPECT_EQ(Key_GetCurrentKey(&copy.c), Key_GetNth(copy.c.firstKey, 3));
    double v = 0;
    EXPECT_TRUE(Key_GetFrameValue(&copy.c, 4, &v));
    EXPECT_EQ(v, 99.0);
    EXPECT_NE(Node_GetId(&copy.c.firstKey->header), Node_GetId(&Key_GetNth(curve.c.firstKey, 1)->header));
    EXPECT_EQ(Key_ValueMax(&copy.c), 99.0);
}

TEST(KeySearch, NearestSnapAndFrames) {
    Curve curve(kInterpLinear, {{0, 0}, {1, 1}, {1.01, 1}, {3, 0}});
    EXPECT_EQ(Key_NearestKeyTime(&curve.c, 2.0), 1.01);
    Curve two(kInterpLinear, {{0, 0}, {1, 1}});
    EXPECT_EQ(Key_NearestKeyTime(&two.c, 0.5), 0.0);
    EXPECT_EQ(Key_SnapToKey(&curve.c, 1.5, 0.1), 1.7);
    EXPECT_EQ(Key_GetCurrentKey(&curve.c), nullptr);
    EXPECT_EQ(Key_SnapToKey(&curve.c, 1.012, 0.1), 1.01);
    EXPECT_EQ(Key_GetCurrentKey(&curve.c), Key_GetNth(curve.c.firstKey, 3));
    EXPECT_EQ(Key_FirstKeyAtOrAfter(&curve.c, 1.0), 2);
    EXPECT_FALSE(Key_HasCoincidentKeys(&curve.c));
    EXPECT_TRUE(Key_HasKeyAt(&curve.c, 0, 3.0));
    EXPECT_FALSE(Key_HasKeyAt(&curve.c, 4, 3.0));
    Key_SetFlag(curve.c.firstKey, kKeySelected, true);
    EXPECT_TRUE(Key_ShiftWouldCollide(&curve.c, kSelectSelectedKeys, 1.0));
    EXPECT_FALSE(Key_ShiftWouldCollide(&curve.c, kSelectSelectedKeys, 0.5));

    // At 30 frames per second keys at 1 s and 1.01 s both lie on frame 31.
    std::vector<int32_t> found;
    for (int32_t n = Key_KeyAtFrame(&curve.c, 0, 31, 100, 0.0, 30.0); n; n = Key_KeyAtFrame(&curve.c, n + 1, 31, 100, 0.0, 30.0))
        found.push_back(n);
    EXPECT_EQ(found, (std::vector<int32_t>{2, 3}));
    FrameCacheEntry entry{};
    Key_MakeFrameEntry(&curve.c, 31, 100, 1.0, 0.0, 30.0, &entry);
    EXPECT_EQ(entry.flags, 1);
    EXPECT_EQ(entry.value, 1.0);
    Key_ApplyAtFrame(&curve.c, FrameCacheEntry{0, 31, 4.0}, kFrameEditValue, 100, 0.0, 30.0);
    EXPECT_EQ(curve.Values(), (std::vector<double>{0, 4, 4, 0}));
    EXPECT_EQ(Key_FrameOfTime(-1, 100, 0, 30), 1);
    EXPECT_EQ(Key_FrameOfTime(50, 100, 0, 30), 100);
}

TEST(KeyEdit, RemapInRange) {
    EXPECT_EQ(Key_RemapInRange(kRemapUpper, 5, 0, 10, 10, 20), 10);
    EXPECT_EQ(Key_RemapInRange(kRemapUpper, 15, 0, 10, 10, 20), 25);
    EXPECT_EQ(Key_RemapInRange(kRemapUpper, -1, 0, 10, 10, 20), -1);
    EXPECT_EQ(Key_RemapInRange(kRemapInner, 5, 0, 10, 5, 8), 8);
    EXPECT_EQ(Key_RemapInRange(kRemapInner, 10, 0, 10, 5, 8), 10);
    EXPECT_EQ(Key_RemapInRange(kRemapInner, 2.5, 0, 10, 5, 8), 4);
    EXPECT_EQ(Key_RemapInRange(kRemapLower, -2, 0, 10, 0, 4), 2);
    EXPECT_EQ(Key_RemapInRange(kRemapLower, 5, 0, 10, 0, 4), 7);
    EXPECT_EQ(Key_RemapInRange(9, 5, 0, 10, 0, 4), 5);
}

TEST(KeyEdit, TimesShiftScaleReverseAndSeparate) {
    Curve curve(kInterpLinear, {{0, 0}, {1, 5}, {2, 10}});
    Key_ShiftTimes(&curve.c, kSelectAllKeys, 0.5);
    EXPECT_EQ(curve.Times(), (std::vector<double>{0.5, 1.5, 2.5}));
    EXPECT_EQ(curve.c.firstKeyTime, 0.5);
    EXPECT_EQ(curve.c.lastKeyTime, 2.5);
    Key_ScaleTimes(&curve.c, 1.5, -1);
    EXPECT_EQ(curve.Times(), (std::vector<double>{0.5, 1.5, 2.5}));
    EXPECT_EQ(curve.Values(), (std::vector<double>{10, 5, 0}));
    EXPECT_EQ(curve.c.firstKeyTime, 0.5);
    Key_ReverseTimes(&curve.c);
    EXPECT_EQ(curve.Values(), (std::vector<double>{0, 5, 10}));
    EXPECT_NEAR(Key_EvalCurve(&curve.c, 1.0, 0), 2.5, 1e-12);

    Curve same(kInterpLinear, {{0, 0}, {1, 1}, {1, 2}});
    EXPECT_TRUE(Key_HasCoincidentKeys(&same.c));
    Key_SeparateKeys(&same.c);
    EXPECT_EQ(same.Times(), (std::vector<double>{0, 0.99999, 1}));
}

TEST(KeyEdit, ValuesOffsetScaleFlipMirror) {
    Curve curve(kInterpLinear, {{0, 1}, {1, 3}});
    Key_PutFrameEntry(&curve.c, FrameCacheEntry{0, 1, 2.0});
    Key_OffsetValues(&curve.c, 1, kCacheToo);
    EXPECT_EQ(curve.Values(), (std::vector<double>{2, 4}));
    Key_ScaleValues(&curve.c, kCacheUntouched, 2, 3);
    EXPECT_EQ(curve.Values(), (std::vector<double>{2, 8}));
    double v = 0;
    Key_GetFrameValue(&curve.c, 1, &v);
    EXPECT_EQ(v, 3.0);
    Key_FlipValues(&curve.c);
    EXPECT_EQ(curve.Values(), (std::vector<double>{8, 2}));
    EXPECT_EQ(curve.c.firstKey->params.outTangent, -6);
    Key_MirrorValues(&curve.c, 0, 0);
    EXPECT_EQ(curve.Values(), (std::vector<double>{-8, -2}));
    Key_SetKeyValue(&curve.c, 1, 0);
    Key_SetFlag(curve.c.firstKey, kKeySelected, true);
    Key_RemapValues(&curve.c, kCacheUntouched, kSelectSelectedKeys, kRemapUpper, -10, 10, 10, 20);
    EXPECT_EQ(curve.Values(), (std::vector<double>{5, -2}));
}

TEST(KeyEdit, DuplicateSplitAndAppend) {
    Curve curve(kInterpLinear, {{0, 0}, {1, 10, 1u << kKeySelected}, {2, 0}});
    Key_DuplicateSelected(&curve.c);
    EXPECT_EQ(curve.c.keyCount, 4);
    EXPECT_EQ(curve.Times(), (std::vector<double>{0, 1, 2, 1}));
    EXPECT_FALSE(Key_GetFlag(Key_GetNth(curve.c.firstKey, 2), kKeySelected));
    EXPECT_TRUE(Key_GetFlag(Key_GetNth(curve.c.firstKey, 4), kKeySelected));

    Curve split(kInterpLinear, {{0, 0}, {1, 10}, {2, 0}});
    Curve second(kInterpStep, {{5, 5}, {6, 6}});
    Key_SplitAt(&split.c, &second.c, 0.5);
    EXPECT_EQ(split.Times(), (std::vector<double>{0, 0.5}));
    EXPECT_EQ(split.Values(), (std::vector<double>{0, 5}));
    EXPECT_EQ(second.Times(), (std::vector<double>{0.5, 1, 2}));
    EXPECT_EQ(second.c.interpolation, kInterpLinear);
    EXPECT_EQ(second.c.firstKeyTime, 0.5);
    EXPECT_EQ(split.c.lastKeyTime, 0.5);

    // Splitting at the first key leaves no second key: the curve becomes constant, never one key record.
    Curve atStart(kInterpLinear, {{0, 4}, {1, 10}});
    Key_SplitAt(&atStart.c, nullptr, 0.0);
    EXPECT_EQ(atStart.c.keyCount, 1);
    EXPECT_EQ(atStart.c.firstKey, nullptr);
    EXPECT_EQ(atStart.c.constant, 4.0);

    Curve joint(kInterpLinear, {{0, 0}, {1, 10}});
    Curve more(kInterpLinear, {{0, 10.00005}, {1, 0}});
    Key_AppendCurve(&joint.c, &more.c, 1.0);
    EXPECT_EQ(joint.Times(), (std::vector<double>{0, 1, 2}));
    Curve bez(kInterpBezier, {{0, 0}, {1, 10}});
    Curve apart(kInterpBezier, {{0, 3}, {1, 0}});
    Key_AppendCurve(&bez.c, &apart.c, 2.0);
    EXPECT_EQ(bez.Times(), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_NEAR(Key_EvalCurve(&bez.c, 1.5, 0), 6.5, 1e-9);   // straight joint from 10 to 3
}

}  // namespace
