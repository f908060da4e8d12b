// Floor, ceiling and rounding to 32-bit and symmetric 16-bit integers, fractions, and the 16.16 and
// 2.14 fixed-point forms. Most come as a by-value and a by-address pair with the same result.
// "Fraction" is x − floor(x), in [0, 1). The 16-bit ranges are symmetric: -32767..32767.
// Results hold for arguments inside the 32-bit range.
#pragma once

#include <cstdint>

double Math_Fraction(double x);
double Math_Fraction(const double* x);
double* Math_KeepFraction(double* x);           // x becomes its fraction
int32_t Math_SplitFloor(double* x);             // returns floor(x), leaves the fraction in x
int32_t Math_FractionTo1024(double x);          // 0..1023
int32_t Math_FractionTo1024(const double* x);
int32_t Math_FractionTo16384(double x);         // 0..16383
int32_t Math_FractionTo16384(const double* x);
int32_t Math_Floor32(double x);
int32_t Math_Floor32(const double* x);
int32_t Math_Ceil32(double x);
int32_t Math_Ceil32(const double* x);
int32_t Math_NextIntAbove(double x);            // floor(x) + 1: 2.0 gives 3
int32_t Math_NextIntAbove(const double* x);
int32_t Math_FloorTimes1024(double x);
int32_t Math_FloorTimes1024(const double* x);
int16_t Math_FloorToSymShort(double x);
int16_t Math_FloorToSymShort(const double* x);
int32_t Math_RoundHalfAway(double x);           // halves away from zero
int32_t Math_RoundHalfAway(const double* x);
int16_t Math_RoundHalfAwayToShort(double x);
int16_t Math_RoundHalfAwayToShort(const double* x);
int32_t Math_ToFixed16_16(double x);            // trunc(x · 65536)
int32_t Math_ToFixed16_16(const double* x);
int16_t Math_ToFixed2_14(double x);             // trunc(x · 16384), clamped to ±32767
int16_t Math_ToFixed2_14(const double* x);
int16_t Math_ToFixed2_14(float x);
int16_t Math_ToFixed2_14(const float* x);
int32_t Math_TruncToNonNegInt(double x);        // 0 below 0, clamped at 2147483647
int32_t Math_TruncToInt32(double x);            // clamped to the 32-bit range
int32_t Math_RoundToInt32(double x);            // floor(x + 0.5), clamped to the 32-bit range
int32_t Math_Int32At(const int32_t* p);
