// Clamped roundings, decades, tolerances, units, angles and the random source.
#include "util/NumericCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(NumericCore, ClampedRoundingsClampBeforeRounding) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Math_RoundToShort(32760.4), 32760);
    EXPECT_EQ(Math_RoundToShort(32761), 32760);
    EXPECT_EQ(Math_RoundToShort(-40000), -32760);
    EXPECT_EQ(Math_FloorToShort(-0.5), -1);
    EXPECT_EQ(Math_RoundToByte(255.4), 255);
    EXPECT_EQ(Math_RoundToByte(255.6), 255);
    EXPECT_EQ(Math_RoundToByte(254.6), 255);
    EXPECT_EQ(Math_RoundToByte(-0.4), 0);
    EXPECT_EQ(Math_RoundToSignedByte(-128.4), -128);
    EXPECT_EQ(Math_RoundToInt16(32767.4), 32767);
    EXPECT_EQ(Math_RoundToInt(-2.5), -2);
    EXPECT_EQ(Math_RoundToInt(2.5), 3);
    EXPECT_EQ(Math_FloorToInt(1e12), 2147483647);
    EXPECT_EQ(Math_FloorToInt(-1e12), INT32_MIN);
    EXPECT_EQ(Math_RoundToNonNegInt(-3), 0);
    EXPECT_EQ(Math_RoundToShort(nan), -32760);
    EXPECT_EQ(Math_RoundToByte(nan), 0);
    EXPECT_EQ(Math_RoundToInt(nan), 2147483647);
    EXPECT_EQ(Math_FloorToNonNegInt(nan), 2147483647);
}

TEST(NumericCore, DecadesTolerancesAndGrid) {
    const double one = 1, ten = 10, half = 0.5, eleven = 11, zero = 0, negative = -3;
    EXPECT_DOUBLE_EQ(Math_DecadeStep(0, &one), 0.1);
    EXPECT_DOUBLE_EQ(Math_DecadeStep(0, &ten), 1.0);
    EXPECT_DOUBLE_EQ(Math_DecadeStep(0, &half), 0.1);
    EXPECT_DOUBLE_EQ(Math_DecadeStep(1, &eleven), 100.0);
    EXPECT_DOUBLE_EQ(Math_DecadeStep(-1, &eleven), 1.0);
    EXPECT_EQ(Math_DecadeStep(0, &zero), 0.0);
    EXPECT_EQ(Math_DecadeStep(0, &negative), 0.0);   // ends instead of looping

    struct Case { double t, v, expected; } cases[] = {
        {1, 1234.4, 1234}, {100, 1234.4, 1200}, {0.05, 0.001, 0}, {0.05, 1.2345, 1.23}};
    for (const Case& c : cases) EXPECT_NEAR(Math_RoundToTolerance(&c.t, &c.v), c.expected, 1e-9) << c.t << " " << c.v;

    EXPECT_DOUBLE_EQ(Math_SnapToGrid(0, 0.5, 0.75), 1.0);
    EXPECT_DOUBLE_EQ(Math_SnapToGrid(0, 0.5, 0.74), 0.5);
    EXPECT_EQ(Math_RoundToMultiple(7, 10), 10);
    EXPECT_EQ(Math_RoundToMultiple(14, 10), 10);
    EXPECT_EQ(Math_RoundToMultiple(15, 10), 20);
    EXPECT_EQ(Math_CeilPowerOfTwo(33), 64);
    EXPECT_EQ(Math_CeilPowerOfTwo(-5), 1);
    EXPECT_EQ(Math_PowerOfTwo(10), 1024);
}

TEST(NumericCore, LengthsAnglesAndCombinatorics) {
    EXPECT_DOUBLE_EQ(Math_ConvertLength(1, 100, 101), 0.0254 * 3.281);
    EXPECT_DOUBLE_EQ(Math_ConvertLength(2, 100, 100), 2 * 0.0254 * 39.37);
    EXPECT_EQ(Math_ConvertLength(7, 100, 9), 7);
    double previous = 350;
    EXPECT_DOUBLE_EQ(Math_UnwrapAngle(350, 10, &previous), 370);
    EXPECT_EQ(previous, 10);
    EXPECT_DOUBLE_EQ(Math_UnwrapAngle(370, 350, &previous), 350);
    int16_t previousShort = 350;
    EXPECT_EQ(Math_UnwrapAngleShort(350, &previousShort, 10), 370);
    EXPECT_EQ(Math_Binomial(3, 5), 1);
    EXPECT_EQ(Math_Binomial(5, 2), 10);
    EXPECT_EQ(Math_Bernstein(3, 0, 0), 1);
    EXPECT_DOUBLE_EQ(Math_Bernstein(3, 1, 0.5), 3 * 0.5 * 0.25);
    EXPECT_EQ(Math_Pow(-2, 1.0), -2);
    EXPECT_TRUE(std::isnan(Math_Pow(-2, 0.5)));
    EXPECT_EQ(Math_PowInt(3, -1), 1);
    EXPECT_EQ(Math_PowInt(2, 5), 32);
    EXPECT_EQ(Math_PowOneMinus(3, 1.0), 0.0);
}

TEST(NumericCore, RandomSourceIsFifteenBitAndSeedable) {
    Math_SeedRandom(0.5);
    const double first = Math_RandomSigned();
    int low = 32767, high = 0;
    for (int i = 0; i < 200000; ++i) {
        const int r = Math_Rand15();
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 32767);
    Math_SeedRandom(0.5);
    EXPECT_EQ(Math_RandomSigned(), first);
    Math_InitHugeValue();
    EXPECT_TRUE(std::isinf(Math_HugeValue));
}
