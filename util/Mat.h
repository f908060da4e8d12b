// Typed vectors and matrices: Mat44d, Mat44f, Mat33d, Mat33f (row-vector convention, p' = p · M),
// their rotations, LU inversion, and the x, y, z, w quaternion Quat.
//
// Sections: records; matrix operations of every kind; size conversions and point transforms;
// 2- and 3-vector helpers; rotations and Euler angles; Quat; inversion.
#pragma once

#include <cstdint>

// Row by row: m[R][C] is row R, column C. Row 3 of the 4x4 kinds is the translation.
struct Mat44d { double m[4][4]; };
struct Mat44f { float m[4][4]; };
struct Mat33d { double m[3][3]; };
struct Mat33f { float m[3][3]; };

struct Point3d { double x, y, z; };
struct Point3f { float x, y, z; };

// Vector part first, scalar last; the identity rotation is (0, 0, 0, 1).
// (The M3D_ quaternions hold the scalar first; the two are never mixed.)
struct Quat { double x, y, z, w; };

// The operations every kind has, named <Kind>_<Operation> (Mat44d_Identity, Mat33f_Scale, ...).
// S is the kind's scalar: double for the d kinds, float for the f kinds. The float kinds compute
// each expression in double and round when they store an element.
// Sources passed by value (Transpose, Swap*, Invert) may be the destination itself.
// PostMultiply (a = a · b) and PreMultiply (a = b · a) need two different matrices.
// Scale replaces a factor below 1e-10 in magnitude by -1e-10 (negative) or +1e-10 (otherwise).
#define SUITE_MAT_KIND_OPERATIONS(K, S)                                  \
    void K##_Identity(K* m);                                             \
    void K##_Transpose(K* dst, K src);                                   \
    void K##_SwapXY(K* dst, K src);                                      \
    void K##_SwapXZ(K* dst, K src);                                      \
    void K##_SwapYZ(K* dst, K src);                                      \
    void K##_MirrorX(K* m);                                              \
    void K##_MirrorY(K* m);                                              \
    void K##_MirrorZ(K* m);                                              \
    bool K##_IsIdentity(const K* m);                                     \
    bool K##_LinearSumIsNull(const K* m);                                \
    bool K##_IsRightHanded(const K* m);                                  \
    void K##_PostMultiply(K* a, const K* b);                             \
    void K##_PreMultiply(K* a, const K* b);                              \
    void K##_Scale(K* m, S x, S y, S z);                                 \
    void K##_ShearXYByZ(K* m, S k);                                      \
    void K##_RotateX(K* m, S s, S c);                                    \
    void K##_RotateY(K* m, S s, S c);                                    \
    void K##_RotateZ(K* m, S s, S c);                                    \
    void K##_RotateAxis(K* m, S ax, S ay, S az, S angle);                \
    void K##_AlignZ(K* m, S dx, S dy, S dz);                             \
    void K##_Invert(K* dst, K src);                                      \
    void K##_LUSolve(const K* lu, S* b, S* x, const int* perm);          \
    void K##_InvertTranspose(K* m);

SUITE_MAT_KIND_OPERATIONS(Mat44d, double)
SUITE_MAT_KIND_OPERATIONS(Mat44f, float)
SUITE_MAT_KIND_OPERATIONS(Mat33d, double)
SUITE_MAT_KIND_OPERATIONS(Mat33f, float)
#undef SUITE_MAT_KIND_OPERATIONS

void Mat44d_Copy(const Mat44d* src, Mat44d* dst);
void Mat33d_Copy(const Mat33d* src, Mat33d* dst);
double Mat33d_Determinant(const Mat33d* m);
double Mat33f_Determinant(const Mat33f* m);
// A row of squared length exactly 1 stays; a negligible row (1 + len² == 1) becomes (1, 0, 0);
// any other row is scaled to unit length. Rows are not made orthogonal.
void Mat33d_NormalizeRows(Mat33d* m);
void Mat33f_NormalizeRows(Mat33f* m);
// m = m · T, T the translation by (x, y, z).
void Mat44d_Translate(Mat44d* m, double x, double y, double z);
void Mat44f_Translate(Mat44f* m, float x, float y, float z);

void Mat33d_FromMat44d(Mat33d* dst, const Mat44d* src);
void Mat33f_FromMat44f(Mat33f* dst, const Mat44f* src);
void Mat44d_FromMat33d(Mat44d* dst, const Mat33d* src);
void Mat44f_FromMat33f(Mat44f* dst, const Mat33f* src);

// Point transforms in place; every input coordinate is read before an output is written.
void Mat44d_RotateXYZ(double* x, double* y, double* z, const Mat44d* m);       // 3x3 part only
void Mat44d_RotateNormalXYZ(double* x, double* y, double* z, const Mat44d* m); // then unit; 0 → (0,0,1)
void Mat44d_TransformXYZ(double* x, double* y, double* z, const Mat44d* m);
void Mat44d_TransformXYZf(float* x, float* y, float* z, const Mat44d* m);
void Mat44d_TransformPoint3f(Point3f* p, const Mat44d* m);
void Mat44d_TransformPoint3d(Point3d* p, const Mat44d* m);
// Projective: w = x·m03 + y·m13 + z·m23 + m33; w == 1 affine, w == 0 gives the origin, else divided by w.
void Mat44d_ProjectXYZ(double* x, double* y, double* z, const Mat44d* m);
void Mat44d_ProjectXYZf(float* x, float* y, float* z, const Mat44d* m);
void Mat44d_ProjectPoint3f(Point3f* p, const Mat44d* m);
void Mat44d_ProjectPoint3d(Point3d* p, const Mat44d* m);
void Mat33d_TransformXYZ(double* x, double* y, double* z, const Mat33d* m);

// Vector helpers. Normalize turns a zero vector into (0, 0, 1), or (0, 1) for pairs;
// NormalizeChecked refuses (and leaves) vectors whose squared length is at most 1e-6.
void V3d_Normalize(double* x, double* y, double* z);
void V3f_Normalize(float* x, float* y, float* z);
bool V3d_NormalizeChecked(double* x, double* y, double* z);
bool V3f_NormalizeChecked(float* x, float* y, float* z);
void V2d_Normalize(double* x, double* y);
void V2f_Normalize(float* x, float* y);
void V3d_Cross(double ax, double ay, double az, double bx, double by, double bz, double* x, double* y, double* z);
void V3f_Cross(float ax, float ay, float az, float bx, float by, float bz, float* x, float* y, float* z);
double V3d_Dot(double ax, double ay, double az, double bx, double by, double bz);
double V3f_Dot(float ax, float ay, float az, float bx, float by, float bz);
// a × (a × b), the inner product rounded to the component type first.
void V3d_CrossCross(double ax, double ay, double az, double bx, double by, double bz, double* x, double* y, double* z);
void V3f_CrossCross(float ax, float ay, float az, float bx, float by, float bz, float* x, float* y, float* z);
// Turns (x, y) counter-clockwise by the angle of sine s and cosine c.
void V2d_Rotate(double s, double c, double* x, double* y);
void V2f_Rotate(float s, float c, float* x, float* y);
double Deg_Cos(double degrees);
double Deg_Acos(double x);                 // in degrees
int Num_Sign(double value);                // 1 for value >= 0 (-0.0 included), else -1
bool Num_IsNegligibleF(float value);       // 1.0 + value == 1.0 in double
bool Num_IsOneF(float value);

// Angles with m's 3x3 part = Rx(x) · Ry(y) · Rz(z); y in [-pi/2, pi/2]; gimbal lock gives z = 0.
void Mat44d_ToEulerXYZ(const Mat44d* m, double* x, double* y, double* z);
void Mat44f_ToEulerXYZ(const Mat44f* m, double* x, double* y, double* z);

// Quaternions. Each reads all its inputs before writing, so an output may be an input.
void Quat_Add(const Quat* a, const Quat* b, Quat* out);
void Quat_Sub(const Quat* a, const Quat* b, Quat* out);
void Quat_Multiply(const Quat* a, const Quat* b, Quat* out);      // Hamilton product a·b
void Quat_Conjugate(const Quat* src, Quat* dst);
void Quat_Inverse(const Quat* src, Quat* dst);                    // zero gives non-finite values
void Quat_Scale(double k, const Quat* q, Quat* out);
double Quat_Dot(const Quat* a, const Quat* b);
void Quat_Square(const Quat* src, Quat* dst);
void Quat_Exp(const Point3d* v, Quat* out);
void Quat_Log(const Quat* src, Quat* out);
void Quat_Normalize(const Quat* src, Quat* dst);                  // tiny (|q|² <= 1e-6) gives identity
void Quat_Double(const Quat* p, const Quat* q, Quat* out);        // 2(p·q)q − p
void Quat_Bisect(const Quat* p, const Quat* q, Quat* out);
// No sign correction: a negative dot product interpolates along the longer arc.
void Quat_Slerp(double t, const Quat* a, const Quat* b, Quat* out);
// Cubic spline on the sphere from q1 (t = 0) to q2 (t = 1); q0 and q3 are the neighbouring keys.
// A neighbour on the far hemisphere of its key is replaced by its negation (the same rotation).
void Quat_Spline(double t, const Quat* q0, const Quat* q1, const Quat* q2, const Quat* q3, Quat* out);
void Quat_ToMat44d(const Quat* q, Mat44d* m);                     // row-vector rotation of a unit q
void Quat_ToMat44dColumns(const Quat* q, Mat44d* m);              // its transpose, for any non-zero q
void Quat_FromMat44d(const Mat44d* m, Quat* q);                   // w >= 0
void Quat_Divide(const Quat* a, const Quat* b, Quat* out);        // a · b⁻¹
void Quat_Sqrt(const Quat* src, Quat* dst);                       // unit root on the shorter arc
void Quat_FromMat44dLargest(const Mat44d* m, Quat* q);            // pivots on the largest diagonal term
