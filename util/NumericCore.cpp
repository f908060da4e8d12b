// The lowest layer of the math library: wrappers, clamped roundings, units, decades and a 15-bit random source.
#include "util/NumericCore.h"

#include <cmath>

double Math_HugeValue = 0.0;

void Math_InitHugeValue() { Math_HugeValue = HUGE_VAL; }

double Math_Sin(double x) { return std::sin(x); }
double Math_Cos(double x) { return std::cos(x); }
double Math_Tan(double x) { return std::tan(x); }
double Math_Asin(double x) { return std::asin(x); }
double Math_Acos(double x) { return std::acos(x); }
double Math_Atan(double x) { return std::atan(x); }
double Math_Sqrt(double x) { return std::sqrt(x); }
double Math_Square(double x) { return x * x; }

double Math_Pow(double x, double y) {
    if (y == 1.0) return x;
    return std::exp(y * std::log(x));
}

double Math_PowInt(double x, int16_t n) {
    if (n < 0 || n == 0) return 1.0;
    if (n == 1) return x;
    if (n == 2) return x * x;
    if (n == 3) return x * x * x;
    double r = x;
    for (int16_t i = 1; i < n; ++i) r *= x;
    return r;
}

double Math_PowOneMinus(double x, double a) {
    if (a == 1.0) return 0.0;
    return std::exp(x * std::log(1.0 - a));
}

double Math_RatioOffset(double a, double b) { return a * ((a + 1.0) / (a + b) - 1.0); }
double Math_ThirdArgument(double, double, double c) { return c; }

int32_t Math_PowerOfTwo(int16_t n) {
    uint32_t r = 1;
    for (int16_t i = 0; i < n; ++i) r <<= 1;
    return static_cast<int32_t>(r);
}

int32_t Math_CeilPowerOfTwo(int32_t a) {
    int64_t r = 1;
    for (int i = 0; i < 31 && r < a; ++i) r *= 2;
    return static_cast<int32_t>(r);
}

int32_t Math_RoundToMultiple(int32_t a, int32_t b) {
    if (a < b) return b;
    const int32_t rest = a % b;
    int64_t r = (rest < b / 2) ? int64_t(a) - rest : int64_t(a) - rest + b;
    if (r > INT32_MAX) r -= b;
    return r == 0 ? 1 : static_cast<int32_t>(r);
}

namespace {
uint32_t gRandState = 1;   // process-wide generator state; not thread-safe
}

int32_t Math_Rand15() {
    gRandState = gRandState * 214013u + 2531011u;
    return static_cast<int32_t>((gRandState >> 16) & 0x7FFF);
}

void Math_SeedRand15(uint32_t seed) { gRandState = seed; }

double Math_RandomSigned() { return (Math_Rand15() - 16383) / 16383.0; }

void Math_SeedRandom(double x) {
    const double s = x * 32767.0;
    Math_SeedRand15(std::isfinite(s) ? static_cast<uint32_t>(static_cast<int64_t>(std::trunc(s))) : 0u);
}

double Math_Factorial(int16_t n) {
    double r = 1.0;
    for (int16_t i = 2; i <= n; ++i) r *= i;
    return r;
}

double Math_Binomial(int16_t n, int16_t k) {
    if (n < k) return 1.0;
    return Math_Factorial(n) / (Math_Factorial(static_cast<int16_t>(n - k)) * Math_Factorial(k));
}

double Math_Bernstein(int16_t n, int16_t k, double t) {
    return Math_Binomial(n, k) * Math_PowInt(t, k) * Math_PowInt(1.0 - t, static_cast<int16_t>(n - k));
}

double Math_DecadeStep(int16_t mode, const double* value) {
    const double v = *value;
    double s = 1.0;
    if (1.0 > v) {
        // Stops at 0 or NaN too: a non-positive value never ends the loop otherwise.
        for (int i = 0; i < 400 && s > v; ++i) s *= 0.1;
    } else {
        for (int i = 0; i < 400 && s < v; ++i) s *= 10.0;
        s *= 0.1;
    }
    if (mode == 1) s *= 10.0;
    else if (mode == -1) s *= 0.1;
    return s;
}

double Math_RoundToTolerance(const double* tolerance, const double* value) {
    const double t = *tolerance, v = *value;
    if (!(t > 0.0) || !std::isfinite(t) || !std::isfinite(v)) return v;  // outside the contract
    double s = 1.0;
    while (s < t) s *= 10.0;
    while (s > t) s *= 0.1;
    const double half = 0.5 * t;
    double result = std::floor(v / s + 0.5) * s;
    for (;;) {
        if (result == 0.0) return result;
        s *= 10.0;
        const double candidate = std::floor(v / s + 0.5) * s;
        if (std::fabs(v - candidate) > half) return result;
        result = candidate;
    }
}

double Math_SnapToGrid(double origin, double step, double value) {
    const double q = (value - origin) / step;
    double f = std::floor(q);
    if (q - f >= 0.5) f += 1.0;
    return origin + step * f;
}

namespace {
bool UnitFactors(int16_t code, double& toMetres, double& fromMetres) {
    switch (code) {
    case 1: toMetres = 1e-6; fromMetres = 1000000.0; return true;
    case 2: toMetres = 0.001; fromMetres = 1000.0; return true;
    case 3: toMetres = 0.01; fromMetres = 100.0; return true;
    case 4: toMetres = 0.1; fromMetres = 10.0; return true;
    case 5: toMetres = 1.0; fromMetres = 1.0; return true;
    case 6: toMetres = 10.0; fromMetres = 0.1; return true;
    case 7: toMetres = 100.0; fromMetres = 0.01; return true;
    case 8: toMetres = 1000.0; fromMetres = 0.001; return true;
    case 100: toMetres = 0.0254; fromMetres = 39.37; return true;
    case 101: toMetres = 0.3048; fromMetres = 3.281; return true;
    case 102: toMetres = 5.029; fromMetres = 0.1988; return true;
    case 103: toMetres = 0.9144; fromMetres = 1.094; return true;
    case 104: toMetres = 1609.0; fromMetres = 0.0006214; return true;
    case 105: toMetres = 1853.0; fromMetres = 0.0005396; return true;
    default: return false;
    }
}
}  // namespace

double Math_ConvertLength(double value, int16_t fromUnit, int16_t toUnit) {
    double fromTo = 0, fromFrom = 0, toTo = 0, toFrom = 0;
    if (!UnitFactors(fromUnit, fromTo, fromFrom) || !UnitFactors(toUnit, toTo, toFrom)) return value;
    const double metres = value * fromTo;
    return metres * toFrom;
}

double Math_UnwrapAngle(double accumulated, double current, double* previous) {
    const double p = *previous;
    const double d = current - p;
    double result;
    if (std::fabs(d) >= 180.0) {
        result = current < p ? accumulated + (current + (360.0 - p)) : accumulated - (p + (360.0 - current));
    } else {
        result = accumulated + d;
    }
    *previous = current;
    return result;
}

int16_t Math_UnwrapAngleShort(int16_t accumulated, int16_t* previous, int16_t current) {
    const int32_t p = *previous;
    const int32_t d = current - p;
    int32_t result;
    if (d >= 180 || d <= -180) {
        result = current < p ? accumulated + (current + (360 - p)) : accumulated - (p + (360 - current));
    } else {
        result = accumulated + d;
    }
    *previous = current;
    return static_cast<int16_t>(result);
}

namespace {
template <typename T>
T Clamped(double x, double lower, double upper, T nanResult, bool round) {
    if (std::isnan(x)) return nanResult;
    if (x > upper) return static_cast<T>(upper);
    if (x < lower) return static_cast<T>(lower);
    double r = round ? std::floor(x + 0.5) : std::floor(x);
    if (r > upper) r = upper;   // x + 0.5 can pass the bound (255.6 rounds to 256)
    return static_cast<T>(r);
}
int16_t Clamp16(double x, double lo, double hi, bool round) {
    return Clamped<int16_t>(x, lo, hi, static_cast<int16_t>(lo), round);
}
int32_t Clamp32(double x, double lo, double hi, bool round) {
    return Clamped<int32_t>(x, lo, hi, INT32_MAX, round);
}
}  // namespace

int16_t Math_RoundToShort(double x) { return Clamp16(x, -32760, 32760, true); }
int16_t Math_FloorToShort(double x) { return Clamp16(x, -32760, 32760, false); }
int16_t Math_RoundToByte(double x) { return Clamp16(x, 0, 255, true); }
int16_t Math_FloorToByte(double x) { return Clamp16(x, 0, 255, false); }
int16_t Math_RoundToSignedByte(double x) { return Clamp16(x, -128, 127, true); }
int16_t Math_FloorToSignedByte(double x) { return Clamp16(x, -128, 127, false); }
int16_t Math_RoundToNonNegShort(double x) { return Clamp16(x, 0, 32767, true); }
int16_t Math_FloorToNonNegShort(double x) { return Clamp16(x, 0, 32767, false); }
int16_t Math_RoundToInt16(double x) { return Clamp16(x, -32768, 32767, true); }
int16_t Math_FloorToInt16(double x) { return Clamp16(x, -32768, 32767, false); }
int32_t Math_RoundToNonNegInt(double x) { return Clamp32(x, 0, 2147483647.0, true); }
int32_t Math_FloorToNonNegInt(double x) { return Clamp32(x, 0, 2147483647.0, false); }
int32_t Math_RoundToInt(double x) { return Clamp32(x, -2147483648.0, 2147483647.0, true); }
int32_t Math_FloorToInt(double x) { return Clamp32(x, -2147483648.0, 2147483647.0, false); }
