#include "plugins/particles/Source/DMath.h"

#include "plugins/particles/Source/Debugger.h"
#include "plugins/particles/Source/HostBinding.h"

#include <cmath>
#include <utility>

namespace spindrel {

ConstantTable gConstants;

void FillConstants() {
    gConstants.pi = 3.141592653589793;
    gConstants.halfPi = gConstants.pi * 0.5;
    gConstants.twoPi = gConstants.pi + gConstants.pi;
    gConstants.zero = 0.0;
    gConstants.one = 1.0;
    gConstants.full = 360.0;
    gConstants.hundred = 100.0;
}

namespace {
constexpr double kPi = 3.141592653589793;
}

// --- Vectors ---------------------------------------------------------------------------------------------------

DVector4_c Add(const DVector4_c& a, const DVector4_c& b) { return DVector4_c(a.x + b.x, a.y + b.y, a.z + b.z); }

double Dot(const DVector4_c& a, const DVector4_c& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

DVector4_c Cross(const DVector4_c& a, const DVector4_c& b) {
    // Cofactors of the first row of the matrix with rows (0, 0, 0), a and b.
    DMatrix3_c m;
    m[0][0] = m[0][1] = m[0][2] = 0.0;
    m[1][0] = a.x; m[1][1] = a.y; m[1][2] = a.z;
    m[2][0] = b.x; m[2][1] = b.y; m[2][2] = b.z;
    return DVector4_c(Cofactor(m, 0, 0), Cofactor(m, 0, 1), Cofactor(m, 0, 2));
}

double Length(const DVector4_c& v) { return std::sqrt(Dot(v, v)); }

DVector4_c ScaleVector(double s, const DVector4_c& v) { return DVector4_c(s * v.x, s * v.y, s * v.z); }

DVector4_c SetLength(double length, const DVector4_c& v) {
    double current = Length(v);
    if (current == 0.0) current = 1.0;
    return ScaleVector(length / current, v);
}

DVector4_c Normalize(const DVector4_c& v) { return SetLength(1.0, v); }

void DVector4_c::Normalize() { *this = spindrel::Normalize(*this); }

DVector4_c Combine(double a, const DVector4_c& va, double b, const DVector4_c& vb) {
    return Add(ScaleVector(a, va), ScaleVector(b, vb));
}

// --- Matrices of any order ---------------------------------------------------------------------------------------

template <int N>
DMatrix<N> Identity() {
    DMatrix<N> r;
    for (int16_t i = 0; i < N; ++i)
        for (int16_t j = 0; j < N; ++j) r[i][j] = i == j ? 1.0 : 0.0;
    return r;
}

template <int N>
DMatrix<N> Transpose(const DMatrix<N>& a) {
    DMatrix<N> r;
    for (int16_t i = 0; i < N; ++i)
        for (int16_t j = 0; j < N; ++j) r[i][j] = a[j][i];
    return r;
}

template <int N>
DMatrix<N> MultiplyScalar(double s, const DMatrix<N>& a) {
    DMatrix<N> r;
    for (int i = 0; i < N * N; ++i) r.m[i] = s * a.m[i];
    return r;
}

template <int N>
DMatrix<N> Multiply(const DMatrix<N>& a, const DMatrix<N>& b) {
    DMatrix<N> r;
    for (int16_t i = 0; i < N; ++i)
        for (int16_t j = 0; j < N; ++j) {
            double sum = 0.0;
            for (int16_t k = 0; k < N; ++k) sum += a[i][k] * b[k][j];
            r[i][j] = sum;
        }
    return r;
}

template <int N>
DMatrix<N - 1> Minor(const DMatrix<N>& a, int16_t r, int16_t c) {
    DMatrix<N - 1> out;
    int16_t oi = 0;
    for (int16_t i = 0; i < N; ++i) {
        if (i == r) continue;
        int16_t oj = 0;
        for (int16_t j = 0; j < N; ++j) {
            if (j == c) continue;
            out[oi][oj++] = a[i][j];
        }
        ++oi;
    }
    return out;
}

template <int N>
double Cofactor(const DMatrix<N>& a, int16_t r, int16_t c) {
    double sign = ((r + c) % 2 == 0) ? 1.0 : -1.0;
    if constexpr (N == 2)
        return sign * a[1 - r][1 - c];
    else
        return sign * Determinant(Minor(a, r, c));
}

template <int N>
double Determinant(const DMatrix<N>& a) {
    double sum = 0.0;
    for (int16_t c = 0; c < N; ++c) sum += a[0][c] * Cofactor(a, 0, c);
    return sum;
}

template <int N>
DMatrix<N> Adjoint(const DMatrix<N>& a) {
    DMatrix<N> r;
    for (int16_t i = 0; i < N; ++i)
        for (int16_t j = 0; j < N; ++j) r[i][j] = Cofactor(a, j, i);
    return r;
}

template <int N>
DMatrix<N> Inverse(const DMatrix<N>& a) {
    double d = Determinant(a);
    DMatrix<N> adjoint = Adjoint(a);
    if (d == 0.0) return adjoint;
    return MultiplyScalar(1.0 / d, adjoint);
}

template <int N>
void Dump(const DMatrix<N>& a) {
    for (int16_t i = 0; i < N; ++i) {
        for (int16_t j = 0; j < N; ++j) Debugger_c::TraceValue("", a[i][j]);
        Debugger_c::Trace("\n");
    }
}

#define SPINDREL_MATRIX_ORDER(N)                                                    \
    template DMatrix<N> Identity<N>();                                              \
    template DMatrix<N> Transpose<N>(const DMatrix<N>&);                            \
    template DMatrix<N> MultiplyScalar<N>(double, const DMatrix<N>&);               \
    template DMatrix<N> Multiply<N>(const DMatrix<N>&, const DMatrix<N>&);          \
    template double Cofactor<N>(const DMatrix<N>&, int16_t, int16_t);               \
    template double Determinant<N>(const DMatrix<N>&);                              \
    template DMatrix<N> Adjoint<N>(const DMatrix<N>&);                              \
    template DMatrix<N> Inverse<N>(const DMatrix<N>&);                              \
    template void Dump<N>(const DMatrix<N>&);
SPINDREL_MATRIX_ORDER(2)
SPINDREL_MATRIX_ORDER(3)
SPINDREL_MATRIX_ORDER(4)
#undef SPINDREL_MATRIX_ORDER
template DMatrix<2> Minor<3>(const DMatrix<3>&, int16_t, int16_t);
template DMatrix<3> Minor<4>(const DMatrix<4>&, int16_t, int16_t);

// --- 4 x 4 only ----------------------------------------------------------------------------------------------------

void SetIdentity(DMatrix4_c& a) { a = Identity<4>(); }

void TransformCoord(const DMatrix4_c& a, DCoord_s& coord) {
    DPoint4_c p = MultiplyPoint(a, DPoint4_c(coord.x, coord.y, coord.z));
    coord = DCoord_s(p.x, p.y, p.z);
}

DPoint4_c MultiplyPoint(const DMatrix4_c& a, const DPoint4_c& p) {
    const double in[4] = {p.x, p.y, p.z, p.w};
    double out[4];
    for (int16_t i = 0; i < 4; ++i) {
        double sum = 0.0;
        for (int16_t j = 0; j < 4; ++j) sum += a[i][j] * in[j];
        out[i] = sum;
    }
    return DPoint4_c(out[0], out[1], out[2], out[3]);
}

DVector4_c MultiplyVector(const DMatrix4_c& a, const DVector4_c& v) {
    const double in[4] = {v.x, v.y, v.z, v.w};
    double out[4];
    for (int16_t i = 0; i < 4; ++i) {
        double sum = 0.0;
        for (int16_t j = 0; j < 4; ++j) sum += a[i][j] * in[j];
        out[i] = sum;
    }
    return DVector4_c(out[0], out[1], out[2], out[3]);
}

DVector4_c RowVector(const DMatrix4_c& a, int16_t r) { return DVector4_c(a[r][0], a[r][1], a[r][2]); }

DPoint4_c RowPoint4(const DMatrix4_c& a, int16_t r) { return DPoint4_c(a[r][0], a[r][1], a[r][2], a[r][3]); }

DMatrix4_c TranslationMatrix(double tx, double ty, double tz) {
    DMatrix4_c r = Identity<4>();
    r[0][3] = tx;
    r[1][3] = ty;
    r[2][3] = tz;
    return r;
}

DMatrix4_c ScaleMatrix(double sx, double sy, double sz) {
    DMatrix4_c r = Identity<4>();
    r[0][0] = sx;
    r[1][1] = sy;
    r[2][2] = sz;
    return r;
}

DMatrix4_c RotationMatrix(double degrees, const DVector4_c& axis) {
    double theta = degrees / 180.0 * kPi;
    double s = std::sin(theta), c = std::cos(theta), t = 1.0 - c;
    DVector4_c u = Normalize(axis);
    double x = u.x, y = u.y, z = u.z;
    DMatrix4_c r = Identity<4>();
    r[0][0] = t * x * x + c;     r[0][1] = t * x * y + s * z; r[0][2] = t * x * z - s * y;
    r[1][0] = t * x * y - s * z; r[1][1] = t * y * y + c;     r[1][2] = t * y * z + s * x;
    r[2][0] = t * x * z + s * y; r[2][1] = t * y * z - s * x; r[2][2] = t * z * z + c;
    return r;
}

void Rotate(DMatrix4_c& a, double degrees, const DVector4_c& axis) { a = Multiply(RotationMatrix(degrees, axis), a); }

void Scale(DMatrix4_c& a, double sx, double sy, double sz) { a = Multiply(ScaleMatrix(sx, sy, sz), a); }

void Translate(DMatrix4_c& a, double tx, double ty, double tz) { a = Multiply(TranslationMatrix(tx, ty, tz), a); }

DMatrix4_c DivideByW(const DMatrix4_c& a) {
    if (a[3][3] == 0.0) return a;
    return MultiplyScalar(1.0 / a[3][3], a);
}

DMatrix4_c InverseLU(DMatrix4_c a, bool* ok) {
    DMatrix4_c inv = Identity<4>();
    if (ok) *ok = true;
    for (int16_t col = 0; col < 4; ++col) {
        int16_t pivot = col;
        for (int16_t r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (a[pivot][col] == 0.0) {
            if (ok) *ok = false;
            return Identity<4>();
        }
        if (pivot != col)
            for (int16_t c = 0; c < 4; ++c) {
                std::swap(a[pivot][c], a[col][c]);
                std::swap(inv[pivot][c], inv[col][c]);
            }
        double d = a[col][col];
        for (int16_t c = 0; c < 4; ++c) {
            a[col][c] /= d;
            inv[col][c] /= d;
        }
        for (int16_t r = 0; r < 4; ++r) {
            if (r == col) continue;
            double f = a[r][col];
            if (f == 0.0) continue;
            for (int16_t c = 0; c < 4; ++c) {
                a[r][c] -= f * a[col][c];
                inv[r][c] -= f * inv[col][c];
            }
        }
    }
    return inv;
}

DMatrix4_c ArrayProduct(const DMatrix4_c& a, const DMatrix4_c& b) {
    DMatrix4_c p;
    for (int q = 0; q < 4; ++q)
        for (int s = 0; s < 4; ++s) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a.m[4 * q + k] * b.m[4 * k + s];
            p.m[4 * q + s] = sum;
        }
    return p;
}

void CopyBlock3To4(const DMatrix3_c& from, DMatrix4_c& to) {
    for (int16_t r = 0; r < 3; ++r)
        for (int16_t c = 0; c < 3; ++c) to[r][c] = from[r][c];
}

void CopyBlock4To3(const DMatrix4_c& from, DMatrix3_c& to) {
    for (int16_t r = 0; r < 3; ++r)
        for (int16_t c = 0; c < 3; ++c) to[r][c] = from[r][c];
}

// --- Stream form ------------------------------------------------------------------------------------------------

int32_t WriteMatrix(const DMatrix4_c& a, OV_Stream stream) {
    int start = host::OV_GetStreamPosition(stream);
    for (int i = 0; i < 16; ++i) {
        if (host::OV_WriteFloat64(stream, a.m[i]) != 0) return -1;
        if (host::OV_SetStreamPosition(stream, start + 8 * (i + 1)) != 0) return -1;
    }
    return 0;
}

int32_t ReadMatrix(DMatrix4_c& a, OV_Stream stream) {
    int start = host::OV_GetStreamPosition(stream);
    for (int i = 0; i < 16; ++i) {
        if (host::OV_ReadFloat64(stream, &a.m[i]) != 0) return -1;
        if (host::OV_SetStreamPosition(stream, start + 8 * (i + 1)) != 0) return -1;
    }
    return 0;
}

int32_t WriteGeometryRecord(const GeometryRecord& record, OV_Stream stream) {
    int start = host::OV_GetStreamPosition(stream);
    if (start < 0 || host::OV_WriteSInt32(stream, record.frame) != 0) return -5;
    if (host::OV_SetStreamPosition(stream, start + 4) != 0 || host::OV_WriteSInt32(stream, record.model) != 0) return -5;
    if (host::OV_SetStreamPosition(stream, start + 8) != 0 || WriteMatrix(record.first, stream) != 0) return -5;
    if (WriteMatrix(record.second, stream) != 0) return -5;
    return 0;
}

int32_t ReadGeometryRecord(GeometryRecord& record, OV_Stream stream) {
    int start = host::OV_GetStreamPosition(stream);
    int value = 0;
    if (start < 0 || host::OV_ReadSInt32(stream, &value) != 0) return -4;
    record.frame = value;
    if (host::OV_SetStreamPosition(stream, start + 4) != 0 || host::OV_ReadSInt32(stream, &value) != 0) return -4;
    record.model = value;
    if (host::OV_SetStreamPosition(stream, start + 8) != 0 || ReadMatrix(record.first, stream) != 0) return -4;
    if (ReadMatrix(record.second, stream) != 0) return -4;
    return 0;
}

double RadiansToDegrees(double x) { return x / kPi * 180.0; }

double DegreesToRadians(double x) { return x / 180.0 * kPi; }

}  // namespace spindrel
