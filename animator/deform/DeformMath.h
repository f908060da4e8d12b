// Vector, matrix and polynomial routines of the deformers: three doubles per vector, 4x4 matrices of
// sixteen doubles row by row, applied to row vectors (p times M, translation in the fourth row).
// Every routine computes new values from the values before the call, so in and out may be the same.
#pragma once

#include <cstdint>

struct DeformRegionData;

// ---- Polynomials ----
double Deform_Power(double base, int32_t n);       // n 0..3 multiplied out (0^0 = 1), else pow
double Deform_Factorial(int32_t n);                // 32-bit product: exact to 12, wraps beyond; 1 for n < 2
double Deform_Binomial(int32_t n, int32_t k);      // 1 when n < k
double Deform_Bernstein(int32_t n, int32_t i, double t);

// ---- Vectors ----
void Deform_ScaleVector(double v[3], double factor);
void Deform_SetVectorLength(double v[3], double length);   // a zero vector is left alone
void Deform_Normalise(double v[3]);                         // length 1 unless zero
void Deform_Cross(const double a[3], const double b[3], double out[3]);
// A vector perpendicular to n of the given length; the zero vector when n is zero.
void Deform_Perpendicular(const double n[3], double length, double out[3]);
double Deform_Angle2Pi(double x, double y);                 // atan2 in [0, 2 pi)

// ---- Matrices ----
void Deform_MatIdentity(double m[16]);
void Deform_MatTranslate(double m[16], double tx, double ty, double tz);
void Deform_MatRotateX(double m[16], double s, double c);
void Deform_MatRotateY(double m[16], double s, double c);
void Deform_MatRotateZ(double m[16], double s, double c);
void Deform_TransformPoint(const double m[16], double p[3]);      // translation included
void Deform_TransformVector(const double m[16], double v[3]);     // upper 3x3 only
// Each of three rows (a 3x3, row by row) times the upper 3x3 of m.
void Deform_RowsTimesMatrix(double rows[9], const double m[16]);
// The upper 3x3 of a becomes (upper 3x3 of a) times (upper 3x3 of b).
void Deform_MatTimes3x3(double a[16], const double b[16]);

// ---- Region helpers ----
// True when p passes every side test that flag bits 0-5 select (clear bits leave that side open).
bool Deform_BoxTest(const double p[3], int32_t flags, const double low[3], const double high[3]);
// One thousandth of the region box's largest edge: the finite-difference step for normals and frames.
double Deform_RegionStep(const DeformRegionData& region);

// Names the evaluation code uses for the same routines.
inline void Deform_ScaleVector3(double v[3], double factor) { Deform_ScaleVector(v, factor); }
inline void Deform_SetLength(double v[3], double length) { Deform_SetVectorLength(v, length); }
inline void Deform_TransformDirection(const double m[16], double v[3]) { Deform_TransformVector(m, v); }
