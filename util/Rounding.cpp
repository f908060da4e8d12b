// Rounding, fractions and fixed-point conversions.
#include "util/Rounding.h"

#include <cmath>

namespace {

// Truncation toward zero, clamped so that out-of-range arguments stay defined.
int32_t Trunc32(double x) {
    if (!(x > -2147483648.0)) return x != x ? 0 : INT32_MIN;
    if (x >= 2147483647.0) return INT32_MAX;
    return int32_t(x);
}

int32_t Floor32(double x) {
    int32_t t = Trunc32(x);
    if (t == INT32_MIN) return t;
    return double(t) > x ? t - 1 : t;
}

int32_t Ceil32(double x) {
    int32_t t = Trunc32(x);
    if (t == INT32_MAX) return t;
    return double(t) < x ? t + 1 : t;
}

int16_t SymShort(int32_t v) { return int16_t(v > 32767 ? 32767 : v < -32767 ? -32767 : v); }

double Fraction(double x) { return x - std::floor(x); }

int32_t RoundHalfAway(double x) { return x >= 0 ? Trunc32(x + 0.5) : Trunc32(x - 0.5); }

} // namespace

double Math_Fraction(double x) { return Fraction(x); }
double Math_Fraction(const double* x) { return Fraction(*x); }
double* Math_KeepFraction(double* x) { *x = Fraction(*x); return x; }

int32_t Math_SplitFloor(double* x) {
    int32_t f = Floor32(*x);
    *x = Fraction(*x);
    return f;
}

int32_t Math_FractionTo1024(double x) { return int32_t(Fraction(x) * 1024); }
int32_t Math_FractionTo1024(const double* x) { return Math_FractionTo1024(*x); }
int32_t Math_FractionTo16384(double x) { return int32_t(Fraction(x) * 16384); }
int32_t Math_FractionTo16384(const double* x) { return Math_FractionTo16384(*x); }
int32_t Math_Floor32(double x) { return Floor32(x); }
int32_t Math_Floor32(const double* x) { return Floor32(*x); }
int32_t Math_Ceil32(double x) { return Ceil32(x); }
int32_t Math_Ceil32(const double* x) { return Ceil32(*x); }

int32_t Math_NextIntAbove(double x) {
    int32_t f = Floor32(x);
    return f == INT32_MAX ? f : f + 1;
}
int32_t Math_NextIntAbove(const double* x) { return Math_NextIntAbove(*x); }
int32_t Math_FloorTimes1024(double x) { return Floor32(x * 1024); }
int32_t Math_FloorTimes1024(const double* x) { return Floor32(*x * 1024); }
int16_t Math_FloorToSymShort(double x) { return SymShort(Floor32(x)); }
int16_t Math_FloorToSymShort(const double* x) { return SymShort(Floor32(*x)); }
int32_t Math_RoundHalfAway(double x) { return RoundHalfAway(x); }
int32_t Math_RoundHalfAway(const double* x) { return RoundHalfAway(*x); }
int16_t Math_RoundHalfAwayToShort(double x) { return SymShort(RoundHalfAway(x)); }
int16_t Math_RoundHalfAwayToShort(const double* x) { return SymShort(RoundHalfAway(*x)); }
int32_t Math_ToFixed16_16(double x) { return Trunc32(x * 65536); }
int32_t Math_ToFixed16_16(const double* x) { return Trunc32(*x * 65536); }
int16_t Math_ToFixed2_14(double x) { return SymShort(Trunc32(x * 16384)); }
int16_t Math_ToFixed2_14(const double* x) { return Math_ToFixed2_14(*x); }
int16_t Math_ToFixed2_14(float x) { return Math_ToFixed2_14(double(x)); }
int16_t Math_ToFixed2_14(const float* x) { return Math_ToFixed2_14(double(*x)); }

int32_t Math_TruncToNonNegInt(double x) {
    if (x < 0) return 0;
    return Trunc32(x);
}

int32_t Math_TruncToInt32(double x) { return Trunc32(x); }
int32_t Math_RoundToInt32(double x) { return Floor32(x + 0.5); }
int32_t Math_Int32At(const int32_t* p) { return *p; }
