// The engine's vector and matrix kit. Row-vector convention: p' = p x M, translation in the fourth row.
#pragma once

void Vec_NormalizeD(double* x, double* y, double* z);   // zero length gives (0, 0, 1)
void Vec_NormalizeF(float* x, float* y, float* z);
void Vec_CrossD(double ax, double ay, double az, double bx, double by, double bz, double* x, double* y, double* z);
void Vec_Rotate2D(float s, float c, float* x, float* y);
// Approximate shortest distance between p + t d1 (0..len1) and q + u d2 (0..len2); d1, d2 unit vectors.
double Vec_SegmentDistance(const double p[3], const double d1[3], double len1, const double q[3],
                           const double d2[3], double len2);

void Mat4_SetIdentity(double m[16]);
void Mat3_SetIdentity(double m[9]);
bool Mat4_HasPositiveDeterminant(const double m[16]);
void Mat4_InvertAffine(double out[16], const double m[16]);   // singular input gives non-finite values
void Mat3_Invert(double out[9], const double m[9]);
void Mat4_Multiply(double a[16], const double b[16]);         // a := a x b
void Mat4f_Multiply(float a[16], const float b[16]);
void Mat3f_Multiply(float a[9], const float b[9]);
void Mat4_PreMultiply(double a[16], const double b[16]);      // a := b x a
void Mat3f_NormalizeRows(float m[9]);
void Mat4_Translate(double m[16], double x, double y, double z);
void Mat4_Scale(double m[16], double x, double y, double z);  // factors below 1e-10 in size become +-1e-10
void Mat4_TransformPoint(double* x, double* y, double* z, const double m[16]);

// --- Names other engine parts use for the same operations ---------------------------------------------------
inline void Math_CrossProduct(const double a[3], const double b[3], double* x, double* y, double* z) {
    Vec_CrossD(a[0], a[1], a[2], b[0], b[1], b[2], x, y, z);
}
inline void Math_MatrixProduct(double a[16], const double b[16]) { Mat4_Multiply(a, b); }
inline void Math_MatrixProductFloat(float a[16], const float b[16]) { Mat4f_Multiply(a, b); }
inline void Math_Matrix3ProductFloat(float a[9], const float b[9]) { Mat3f_Multiply(a, b); }
inline void Math_SetIdentity(double m[16]) { Mat4_SetIdentity(m); }
inline void Math_Normalize3(double* x, double* y, double* z) { Vec_NormalizeD(x, y, z); }
inline void Math_NormalizeFloat3(float* x, float* y, float* z) { Vec_NormalizeF(x, y, z); }
inline void Math_Normalize3F(float v[3]) { Vec_NormalizeF(&v[0], &v[1], &v[2]); }
inline void Math_MulMatrix3F(float a[9], const float b[9]) { Mat3f_Multiply(a, b); }
