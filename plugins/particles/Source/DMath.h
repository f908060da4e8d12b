// The plug-in's double-precision geometry: homogeneous points and vectors, square matrices of order 2, 3 and 4.
// Element (r, c) lives at index r + n*c (down the columns); points are column vectors, p' = M*p, and a new
// transform is applied after the existing ones (M <- T*M).
#pragma once

#include "framework/plugin_api/OVInterface.h"

#include <cstdint>

namespace spindrel {

// Module-wide constants, filled by the plug-in object before any geometry runs.
struct ConstantTable {
    double pi = 3.141592653589793, halfPi = 3.141592653589793 * 0.5, twoPi = 3.141592653589793 + 3.141592653589793;
    double zero = 0.0, one = 1.0, full = 360.0, hundred = 100.0;
};
extern ConstantTable gConstants;
void FillConstants();

struct DCoord_s {
    double x, y, z;
    DCoord_s() = default;
    DCoord_s(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
};

struct DPoint4_c {
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
    DPoint4_c() = default;
    DPoint4_c(double ax, double ay, double az) : x(ax), y(ay), z(az), w(1.0) {}
    DPoint4_c(double ax, double ay, double az, double aw) : x(ax), y(ay), z(az), w(aw) {}
    double* X() { return &x; }
    double* Y() { return &y; }
    double* Z() { return &z; }
    double* W() { return &w; }
};

struct DVector4_c {
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
    DVector4_c() = default;
    DVector4_c(double ax, double ay, double az) : x(ax), y(ay), z(az), w(0.0) {}
    DVector4_c(double ax, double ay, double az, double aw) : x(ax), y(ay), z(az), w(aw) {}
    double* X() { return &x; }
    double* Y() { return &y; }
    double* Z() { return &z; }
    double* W() { return &w; }
    void Normalize();
};

DVector4_c Add(const DVector4_c& a, const DVector4_c& b);
double Dot(const DVector4_c& a, const DVector4_c& b);
DVector4_c Cross(const DVector4_c& a, const DVector4_c& b);
double Length(const DVector4_c& v);
DVector4_c ScaleVector(double s, const DVector4_c& v);
DVector4_c SetLength(double length, const DVector4_c& v);
DVector4_c Normalize(const DVector4_c& v);
DVector4_c Combine(double a, const DVector4_c& va, double b, const DVector4_c& vb);

// A square matrix of order N; rows are handed out as views, and a view hands out element addresses.
template <int N>
class DMatrix {
public:
    static constexpr int kOrder = N;
    double m[N * N];

    class Row {
    public:
        Row(DMatrix* matrix, int16_t r) : matrix_(matrix), r_(r) {}
        double& operator[](int16_t c) const { return matrix_->m[r_ + N * c]; }
    private:
        DMatrix* matrix_;
        int16_t r_;
    };
    class ConstRow {
    public:
        ConstRow(const DMatrix* matrix, int16_t r) : matrix_(matrix), r_(r) {}
        const double& operator[](int16_t c) const { return matrix_->m[r_ + N * c]; }
    private:
        const DMatrix* matrix_;
        int16_t r_;
    };
    Row operator[](int16_t r) { return Row(this, r); }
    ConstRow operator[](int16_t r) const { return ConstRow(this, r); }
};

using DMatrix2_c = DMatrix<2>;
using DMatrix3_c = DMatrix<3>;
using DMatrix4_c = DMatrix<4>;

template <int N> DMatrix<N> Identity();
template <int N> DMatrix<N> Transpose(const DMatrix<N>& a);
template <int N> DMatrix<N> MultiplyScalar(double s, const DMatrix<N>& a);
template <int N> DMatrix<N> Multiply(const DMatrix<N>& a, const DMatrix<N>& b);
template <int N> DMatrix<N - 1> Minor(const DMatrix<N>& a, int16_t r, int16_t c);
template <int N> double Cofactor(const DMatrix<N>& a, int16_t r, int16_t c);
template <int N> double Determinant(const DMatrix<N>& a);
template <int N> DMatrix<N> Adjoint(const DMatrix<N>& a);
// A singular matrix (determinant exactly 0) gives its adjoint unscaled; callers that care check the determinant.
template <int N> DMatrix<N> Inverse(const DMatrix<N>& a);
template <int N> void Dump(const DMatrix<N>& a);

void SetIdentity(DMatrix4_c& a);
void TransformCoord(const DMatrix4_c& a, DCoord_s& coord);
DPoint4_c MultiplyPoint(const DMatrix4_c& a, const DPoint4_c& p);
DVector4_c MultiplyVector(const DMatrix4_c& a, const DVector4_c& v);
DVector4_c RowVector(const DMatrix4_c& a, int16_t r);
DPoint4_c RowPoint4(const DMatrix4_c& a, int16_t r);
DMatrix4_c TranslationMatrix(double tx, double ty, double tz);
DMatrix4_c ScaleMatrix(double sx, double sy, double sz);
DMatrix4_c RotationMatrix(double degrees, const DVector4_c& axis);
void Rotate(DMatrix4_c& a, double degrees, const DVector4_c& axis);
void Scale(DMatrix4_c& a, double sx, double sy, double sz);
void Translate(DMatrix4_c& a, double tx, double ty, double tz);
// Divides by M[3][3]; a zero there leaves the matrix as it is (the caller checks first).
DMatrix4_c DivideByW(const DMatrix4_c& a);
// Gaussian elimination with partial pivoting; a singular matrix gives the identity and ok = false.
DMatrix4_c InverseLU(DMatrix4_c a, bool* ok = nullptr);
// Raw-array product P[4q+s] = sum A[4q+k]*B[4k+s], which in this library's reading is B*A.
DMatrix4_c ArrayProduct(const DMatrix4_c& a, const DMatrix4_c& b);
void CopyBlock3To4(const DMatrix3_c& from, DMatrix4_c& to);
void CopyBlock4To3(const DMatrix4_c& from, DMatrix3_c& to);

constexpr int32_t MatrixStreamSize() { return 128; }
// Sixteen big-endian doubles in array order through the host's stream; 0, or -1 at the first failing call.
int32_t WriteMatrix(const DMatrix4_c& a, OV_Stream stream);
int32_t ReadMatrix(DMatrix4_c& a, OV_Stream stream);

// The unit of the prior-frame geometry file: frame, model index and two matrices (264 bytes).
struct GeometryRecord {
    int32_t frame = 0;
    int32_t model = 0;
    DMatrix4_c first{}, second{};
};
constexpr int32_t GeometryRecordSize() { return 128 + 128 + 8; }
int32_t WriteGeometryRecord(const GeometryRecord& record, OV_Stream stream);   // 0 or -5
int32_t ReadGeometryRecord(GeometryRecord& record, OV_Stream stream);          // 0 or -4

double RadiansToDegrees(double x);
double DegreesToRadians(double x);

}  // namespace spindrel
