// The lowest layer of the math library: wrappers, clamped roundings, units, decades and a 15-bit random source.
#pragma once
#include <cstdint>

// Positive infinity, readable as a sentinel beyond every real value once Math_InitHugeValue has run.
extern double Math_HugeValue;
void Math_InitHugeValue();

// Wrappers (radians).
double Math_Sin(double x);
double Math_Cos(double x);
double Math_Tan(double x);
double Math_Asin(double x);
double Math_Acos(double x);
double Math_Atan(double x);
double Math_Sqrt(double x);
double Math_Square(double x);
double Math_Pow(double x, double y);          // x when y is exactly 1, else exp(y ln x)
double Math_PowInt(double x, int16_t n);      // negative n gives 1
double Math_PowOneMinus(double x, double a);  // (1 - a)^x; exactly 0 when a is 1
double Math_RatioOffset(double a, double b);  // a ((a + 1) / (a + b) - 1)
double Math_ThirdArgument(double a, double b, double c);

int32_t Math_PowerOfTwo(int16_t n);           // n <= 0 gives 1
int32_t Math_CeilPowerOfTwo(int32_t a);       // a <= 1 gives 1
int32_t Math_RoundToMultiple(int32_t a, int32_t b);  // requires b > 0

// The program's own 15-bit generator (0..32767), so sequences do not depend on the C library.
// Process-wide state, not thread-safe.
int32_t Math_Rand15();
void Math_SeedRand15(uint32_t seed);
double Math_RandomSigned();                   // (r - 16383) / 16383 with r from Math_Rand15
void Math_SeedRandom(double x);               // seeds with x * 32767 truncated

double Math_Factorial(int16_t n);
double Math_Binomial(int16_t n, int16_t k);   // 1 when n < k
double Math_Bernstein(int16_t n, int16_t k, double t);

double Math_DecadeStep(int16_t mode, const double* value);
double Math_RoundToTolerance(const double* tolerance, const double* value);  // tolerance > 0
double Math_SnapToGrid(double origin, double step, double value);          // halves go up

// Length units by code (1-8 metric, 100-105 imperial); an unknown code returns the value unchanged.
double Math_ConvertLength(double value, int16_t fromUnit, int16_t toUnit);

// Turns a heading that wraps at 360 degrees into a continuous angle; previous is updated.
double Math_UnwrapAngle(double accumulated, double current, double* previous);
int16_t Math_UnwrapAngleShort(int16_t accumulated, int16_t* previous, int16_t current);

// Clamped conversions: outside the bounds give the bound; inside, Round uses floor(x + 0.5) and
// Floor uses floor(x). NaN gives the lower bound (16-bit forms) or 2147483647 (32-bit forms).
int16_t Math_RoundToShort(double x);          // +-32760 on purpose
int16_t Math_FloorToShort(double x);
int16_t Math_RoundToByte(double x);           // 0..255
int16_t Math_FloorToByte(double x);
int16_t Math_RoundToSignedByte(double x);     // -128..127
int16_t Math_FloorToSignedByte(double x);
int16_t Math_RoundToNonNegShort(double x);    // 0..32767
int16_t Math_FloorToNonNegShort(double x);
int16_t Math_RoundToInt16(double x);          // -32768..32767
int16_t Math_FloorToInt16(double x);
int32_t Math_RoundToNonNegInt(double x);      // 0..2147483647
int32_t Math_FloorToNonNegInt(double x);
int32_t Math_RoundToInt(double x);            // -2147483648..2147483647
int32_t Math_FloorToInt(double x);
