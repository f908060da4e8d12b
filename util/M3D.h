// The M3D_ family: 4x4 double matrices of the scene (row-vector convention, translation in row 3,
// A · B applies A first), the twelve rotation-order codes, 3-vectors, plane and line tests,
// the Extent accumulator, and the w, x, y, z quaternions.
#pragma once

#include <cstdint>

using M3D_Matrix = double[4][4];
using M3D_Vector = double[3];
using M3D_Quat = double[4];   // w, x, y, z: scalar first (the typed Quat holds it last)

// Rotation-order codes 1-6 use three distinct axes (1 X,Y,Z  2 X,Z,Y  3 Y,X,Z  4 Y,Z,X  5 Z,X,Y
// 6 Z,Y,X); 7-12 repeat the first axis, whose second use takes the free slot's angle
// (7 X,Y,X:z  8 X,Z,X:y  9 Y,X,Y:z  10 Y,Z,Y:x  11 Z,X,Z:y  12 Z,Y,Z:x).

// ---- Matrices ----
void M3D_MatIdentity(M3D_Matrix m);
void M3D_MatMultiply(const M3D_Matrix a, const M3D_Matrix b, M3D_Matrix out);   // out may be a or b
void M3D_MatTranspose(const M3D_Matrix src, M3D_Matrix dst);                    // dst may be src
// LU with scaled partial pivoting; a singular matrix gives non-finite entries. dst may be src.
void M3D_MatInvert(const M3D_Matrix src, M3D_Matrix dst);
void M3D_MatNormalMatrix(const M3D_Matrix src, M3D_Matrix dst);
void M3D_MatRotationPart(const M3D_Matrix src, M3D_Matrix dst);
void M3D_MatTranslationPart(const M3D_Matrix src, M3D_Matrix dst);
void M3D_MatGetTranslation(const M3D_Matrix m, double* x, double* y, double* z);
// Code 1-3: column 0-2; code 4: row 2; other codes leave the outputs.
void M3D_MatGetAxis(const M3D_Matrix m, int16_t code, double* x, double* y, double* z);
// Code 1-3: row 0-2; other codes write (0, 0, 0).
void M3D_MatGetRow(const M3D_Matrix m, int16_t code, M3D_Vector out);
void M3D_MatTranslate(M3D_Matrix m, double x, double y, double z);
void M3D_MatScale(M3D_Matrix m, double x, double y, double z);    // a zero factor becomes 1e-16
void M3D_MatRotateX(M3D_Matrix m, double angle);
void M3D_MatRotateY(M3D_Matrix m, double angle);
void M3D_MatRotateZ(M3D_Matrix m, double angle);
void M3D_MatRotateEuler(M3D_Matrix m, int16_t code, double x, double y, double z);  // other codes: unchanged
// 1 swaps columns 0/1, 2 swaps 0/2, 3 swaps 1/2; 4-6 negate column 0-2.
void M3D_MatFlipAxes(M3D_Matrix m, int16_t code);
void M3D_MatSetPerspective(M3D_Matrix m, double k);
// Overwrites m; in the row-vector convention this turns by minus the angle (kept on purpose).
void M3D_MatAxisAngle(M3D_Matrix m, double ax, double ay, double az, double angle);
void M3D_MatAxisAngleRow(const M3D_Vector axis, double angle, M3D_Matrix out);      // plus the angle
void M3D_MatToAxisAngle(const M3D_Matrix m, M3D_Vector axis, double* angle);
bool M3D_MatAlignToZ(M3D_Matrix m, double x, double y, double z);
void M3D_MatLookRotation(M3D_Matrix m, double dx, double dy, double dz, double ux, double uy, double uz);
void M3D_MatLookAt(M3D_Matrix m, double ex, double ey, double ez, double dx, double dy, double dz,
                   double ux, double uy, double uz);
void M3D_MatGetViewFrame(const M3D_Matrix m, double* px, double* py, double* pz, double* bx, double* by,
                         double* bz, double* ux, double* uy, double* uz);

void M3D_TransformPoint(const M3D_Matrix m, double p[3]);
void M3D_TransformPointF(const M3D_Matrix m, float p[3]);
void M3D_TransformXYZ(const M3D_Matrix m, double* x, double* y, double* z);
void M3D_TransformXYZF(const M3D_Matrix m, float* x, float* y, float* z);

bool M3D_MatEqual(const M3D_Matrix a, const M3D_Matrix b);       // every pair within 1e-6
bool M3D_MatIsIdentity(const M3D_Matrix m);
bool M3D_MatHasUnitAxes(const M3D_Matrix m);
double M3D_MatDeterminant3(const M3D_Matrix m);

void M3D_MatDecompose(M3D_Matrix m, double* sx, double* sy, double* sz, double* shxy, double* shxz, double* shyz);
void M3D_MatRemoveScaleShear(const M3D_Matrix src, M3D_Matrix dst);
void M3D_MatGetScale(const M3D_Matrix m, double* sx, double* sy, double* sz);
// Degrees, scaled by 180/pi held in single precision (stored scenes depend on it).
// Codes outside 1-12 write (0, 0, 0).
void M3D_MatToEuler(const M3D_Matrix m, int16_t code, double* x, double* y, double* z);
double M3D_Atan2(double y, double x);

// ---- Vectors (outputs may be inputs) ----
double* M3D_VecSet(M3D_Vector v, double x, double y, double z);
void M3D_VecUnitAxis(M3D_Vector v, int16_t code);
void M3D_VecAdd(const M3D_Vector a, const M3D_Vector b, M3D_Vector out);
void M3D_VecSum(const M3D_Vector a, const M3D_Vector b, M3D_Vector out);
void M3D_VecSub(const M3D_Vector a, const M3D_Vector b, M3D_Vector out);
void M3D_VecFromTo(M3D_Vector out, const M3D_Vector a, const M3D_Vector b);    // b − a
void M3D_VecMulComponents(const M3D_Vector a, const M3D_Vector b, M3D_Vector out);
void M3D_VecScale(const M3D_Vector v, double k, M3D_Vector out);
void M3D_VecScaleAdd(const M3D_Vector a, const M3D_Vector b, double k, M3D_Vector out);   // k·a + b
void M3D_VecMulAdd(const M3D_Vector a, const M3D_Vector b, double k, M3D_Vector out);     // k·a + b
double M3D_VecDot(const M3D_Vector a, const M3D_Vector b);
void M3D_VecCross(const M3D_Vector a, const M3D_Vector b, M3D_Vector out);
double M3D_VecLength(const M3D_Vector v);
double M3D_VecNormalize(M3D_Vector v);      // returns the old length; a zero vector stays, giving 0
bool M3D_VecIsZero(const M3D_Vector v);
bool M3D_VecEqual(const M3D_Vector a, const M3D_Vector b);
double M3D_Distance(const M3D_Vector a, const M3D_Vector b);
void M3D_VecReflect(const M3D_Vector n, const M3D_Vector v, M3D_Vector out);

// ---- Planes and lines ----
// False for collinear points (normal (0, 0, 1)); d = −(normal · p1) in both cases.
bool M3D_PlaneFromPoints(const M3D_Vector p1, const M3D_Vector p2, const M3D_Vector p3, M3D_Vector normal, double* d);
double M3D_PlaneOffset(const M3D_Vector n, const M3D_Vector q, const M3D_Vector p);
// Only a direction along the normal (n·dir > 0) is intersected; otherwise out = p0 (kept on purpose:
// callers use it to tell a ray that leaves the plane's front side).
void M3D_LinePlaneIntersect(const M3D_Vector dir, const M3D_Vector p0, const M3D_Vector n, const M3D_Vector q, M3D_Vector out);
double M3D_PointLineDistance(const M3D_Vector p, const M3D_Vector a, const M3D_Vector dir);
void M3D_ClosestPointOnLine(const M3D_Vector p, const M3D_Vector a, const M3D_Vector dir, M3D_Vector out);
double M3D_LineLineDistance(const M3D_Vector a, const M3D_Vector b, const M3D_Vector da, const M3D_Vector db);

// ---- Extent: bounding box of 1-, 2- or 3-dimensional points ----
class Extent {
public:
    Extent() : Extent(0) {}
    explicit Extent(int32_t dimension) : dimension(dimension) {}
    ~Extent() = default;

    void Add(double x, double y, double z);        // takes `dimension` coordinates; 0 or > 3 adds nothing
    void AddF(float x, float y, float z);
    void Add1(double x);
    void Add2(double x, double y);
    void Add3(double x, double y, double z);
    void Add1F(float x) { Add1(x); }
    void Add2F(float x, float y) { Add2(x, y); }
    void Add3F(float x, float y, float z) { Add3(x, y, z); }
    bool HasPoints() const { return empty == 0; }

    // Nothing is written while empty or with a dimension outside 1-3; coordinates beyond the
    // dimension are written as 0.
    void GetMin(double* x, double* y, double* z) const;
    void GetMax(double* x, double* y, double* z) const;
    void GetMinF(float* x, float* y, float* z) const;
    void GetMaxF(float* x, float* y, float* z) const;
    void GetMin1(double* x) const;
    void GetMax1(double* x) const;
    void GetMin1F(float* x) const;
    void GetMax1F(float* x) const;
    void GetSize(double* x, double* y, double* z) const;
    void GetSizeF(float* x, float* y, float* z) const;
    void GetCenterRadius(double* cx, double* cy, double* cz, double* r) const;
    void GetCenterRadiusF(float* cx, float* cy, float* cz, float* r) const;

private:
    void AddPoint(int count, const double* p);
    bool CanReport() const { return empty == 0 && dimension >= 1 && dimension <= 3; }

    int32_t dimension;
    int32_t empty = 1;
    double minX = 0, minY = 0, minZ = 0;
    double maxX = 0, maxY = 0, maxZ = 0;
};

// ---- Quaternions (w, x, y, z) ----
void M3D_QuatSet(M3D_Quat q, double w, double x, double y, double z);
void M3D_QuatFromAxisAngle(M3D_Quat q, double angle, const M3D_Vector axis);
void M3D_QuatNormalize(M3D_Quat q);
void M3D_QuatMultiply(const M3D_Quat a, const M3D_Quat b, M3D_Quat out);   // out may be a or b
void M3D_QuatAdd(const M3D_Quat a, const M3D_Quat b, M3D_Quat out);
void M3D_QuatScale(const M3D_Quat q, double k, M3D_Quat out);
// Codes 1-6 match M3D_MatRotateEuler; any other code gives the identity (1, 0, 0, 0).
void M3D_QuatFromEuler(int16_t code, M3D_Quat out, const double angles[3]);
void M3D_QuatToMatrix(const M3D_Quat q, M3D_Matrix m);
void M3D_MatToQuat(const M3D_Matrix m, M3D_Quat q);                        // w >= 0
