// Vector, matrix and polynomial routines of the deformers.
#include "animator/deform/DeformMath.h"

#include <cmath>

#include "animator/deform/DeformRecords.h"

double Deform_Power(double base, int32_t n) {
    switch (n) {
        case 0: return 1.0;
        case 1: return base;
        case 2: return base * base;
        case 3: return base * base * base;
        default: return std::pow(base, double(n));
    }
}

double Deform_Factorial(int32_t n) {
    uint32_t product = 1;   // unsigned so that the wrap past 12! is defined
    for (int32_t i = 2; i <= n; ++i) product *= uint32_t(i);
    return double(int32_t(product));
}

double Deform_Binomial(int32_t n, int32_t k) {
    if (n < k) return 1.0;
    return Deform_Factorial(n) / (Deform_Factorial(n - k) * Deform_Factorial(k));
}

double Deform_Bernstein(int32_t n, int32_t i, double t) {
    return Deform_Binomial(n, i) * Deform_Power(t, i) * Deform_Power(1.0 - t, n - i);
}

void Deform_ScaleVector(double v[3], double factor) {
    for (int i = 0; i < 3; ++i) v[i] *= factor;
}

void Deform_SetVectorLength(double v[3], double length) {
    double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l != 0.0) Deform_ScaleVector(v, length / l);
}

void Deform_Normalise(double v[3]) { Deform_SetVectorLength(v, 1.0); }

void Deform_Cross(const double a[3], const double b[3], double out[3]) {
    double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}

void Deform_Perpendicular(const double n[3], double length, double out[3]) {
    double v[3];
    if (n[0] != 0.0) v[0] = -(n[1] + n[2]) / n[0], v[1] = 1.0, v[2] = 1.0;
    else if (n[1] != 0.0) v[0] = 1.0, v[1] = -(n[0] + n[2]) / n[1], v[2] = 1.0;
    else if (n[2] != 0.0) v[0] = 1.0, v[1] = 1.0, v[2] = -(n[0] + n[1]) / n[2];
    else v[0] = v[1] = v[2] = 0.0;
    Deform_SetVectorLength(v, length);
    out[0] = v[0], out[1] = v[1], out[2] = v[2];
}

double Deform_Angle2Pi(double x, double y) {
    double a = std::atan2(y, x);
    return a < 0.0 ? a + 6.283185307179586 : a;
}

void Deform_MatIdentity(double m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void Deform_MatTranslate(double m[16], double tx, double ty, double tz) {
    for (int r = 0; r < 4; ++r) {
        double* row = m + 4 * r;
        row[0] += tx * row[3], row[1] += ty * row[3], row[2] += tz * row[3];
    }
}

void Deform_MatRotateX(double m[16], double s, double c) {
    for (int r = 0; r < 4; ++r) {
        double* row = m + 4 * r;
        double y = row[1], z = row[2];
        row[1] = c * y - s * z, row[2] = s * y + c * z;
    }
}

void Deform_MatRotateY(double m[16], double s, double c) {
    for (int r = 0; r < 4; ++r) {
        double* row = m + 4 * r;
        double x = row[0], z = row[2];
        row[0] = c * x + s * z, row[2] = c * z - s * x;
    }
}

void Deform_MatRotateZ(double m[16], double s, double c) {
    for (int r = 0; r < 4; ++r) {
        double* row = m + 4 * r;
        double x = row[0], y = row[1];
        row[0] = c * x - s * y, row[1] = s * x + c * y;
    }
}

void Deform_TransformPoint(const double m[16], double p[3]) {
    double x = p[0], y = p[1], z = p[2];
    for (int j = 0; j < 3; ++j) p[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
}

void Deform_TransformVector(const double m[16], double v[3]) {
    double x = v[0], y = v[1], z = v[2];
    for (int j = 0; j < 3; ++j) v[j] = x * m[j] + y * m[4 + j] + z * m[8 + j];
}

void Deform_RowsTimesMatrix(double rows[9], const double m[16]) {
    for (int r = 0; r < 3; ++r) Deform_TransformVector(m, rows + 3 * r);
}

void Deform_MatTimes3x3(double a[16], const double b[16]) {
    double out[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[3 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[4 * i + j] = out[3 * i + j];
}

bool Deform_BoxTest(const double p[3], int32_t flags, const double low[3], const double high[3]) {
    for (int i = 0; i < 3; ++i) {
        if ((flags & (1 << (2 * i))) != 0 && !(p[i] >= low[i])) return false;
        if ((flags & (1 << (2 * i + 1))) != 0 && !(p[i] <= high[i])) return false;
    }
    return true;
}

double Deform_RegionStep(const DeformRegionData& region) {
    double largest = 0.0;
    for (int i = 0; i < 3; ++i) largest = std::fmax(largest, std::fabs(region.high[i] - region.low[i]));
    return largest / 1000.0;
}
