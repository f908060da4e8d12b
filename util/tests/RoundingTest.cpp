// Rounding, fractions and fixed-point conversions.
#include "util/Rounding.h"

#include <gtest/gtest.h>

namespace {

TEST(Rounding, TableOfIntegerConversions) {
    struct Case { const char* what; double x; int32_t (*f)(double); int32_t expected; };
    const Case cases[] = {
        {"FractionTo1024", 2.5, Math_FractionTo1024, 512},
        {"FractionTo16384", -0.5, Math_FractionTo16384, 8192},
        {"Ceil32", 2.0, Math_Ceil32, 2},
        {"NextIntAbove", 2.0, Math_NextIntAbove, 3},
        {"NextIntAbove", 2.5, Math_NextIntAbove, 3},
        {"NextIntAbove", -2.0, Math_NextIntAbove, -1},
        {"Ceil32", -2.5, Math_Ceil32, -2},
        {"NextIntAbove", -2.5, Math_NextIntAbove, -2},
        {"Floor32", -2.5, Math_Floor32, -3},
        {"Floor32", -3.0, Math_Floor32, -3},
        {"RoundHalfAway", -2.5, Math_RoundHalfAway, -3},
        {"RoundHalfAway", 2.5, Math_RoundHalfAway, 3},
        {"RoundToInt32", -2.5, Math_RoundToInt32, -2},
        {"RoundToInt32", 3e10, Math_RoundToInt32, 2147483647},
        {"FloorTimes1024", -0.001, Math_FloorTimes1024, -2},
        {"ToFixed16_16", 1.5, Math_ToFixed16_16, 98304},
        {"TruncToNonNegInt", -4.5, Math_TruncToNonNegInt, 0},
        {"TruncToNonNegInt", 3e9, Math_TruncToNonNegInt, 2147483647},
        {"TruncToInt32", -3e9, Math_TruncToInt32, INT32_MIN},
        {"TruncToInt32", -7.9, Math_TruncToInt32, -7},
    };
    for (const Case& k : cases) EXPECT_EQ(k.f(k.x), k.expected) << k.what << "(" << k.x << ")";
}

TEST(Rounding, SymmetricShortsAndFixedPoint) {
    EXPECT_EQ(Math_ToFixed2_14(3.0), 32767);
    EXPECT_EQ(Math_ToFixed2_14(-3.0), -32767);
    EXPECT_EQ(Math_ToFixed2_14(0.5f), 8192);
    EXPECT_EQ(Math_RoundHalfAwayToShort(40000.0), 32767);
    EXPECT_EQ(Math_FloorToSymShort(-40000.5), -32767);
    double x = -40000.5;
    EXPECT_EQ(Math_FloorToSymShort(&x), -32767);
}

TEST(Rounding, FractionsLieInZeroToOne) {
    EXPECT_EQ(Math_Fraction(-0.25), 0.75);
    double x = -0.25;
    EXPECT_EQ(Math_SplitFloor(&x), -1);
    EXPECT_EQ(x, 0.75);
    double y = 7.125;
    EXPECT_EQ(*Math_KeepFraction(&y), 0.125);
}

} // namespace
