// Plain geometry records in double precision: vectors, affine matrices, colours and shared constants.
#include "framework/tarvik/GeoVector.h"

#include <cmath>
#include <utility>

const double Geo_RadiansToDegrees = 57.29577951308232;
const double Geo_DegreesToRadians = 0.017453292519943295;
const Geo_Vector3 Geo_ZeroVector(0, 0, 0);
const Geo_Vector3 Geo_UnitX(1, 0, 0);
const Geo_Vector3 Geo_UnitY(0, 1, 0);
const Geo_Vector3 Geo_UnitZ(0, 0, 1);
const float Geo_ZeroPointF[3] = {0, 0, 0};
const float Geo_UnitXF[3] = {1, 0, 0};
const float Geo_UnitYF[3] = {0, 1, 0};
const float Geo_UnitZF[3] = {0, 0, 1};
const Geo_Matrix4 Geo_Identity;
const float Geo_IdentityF[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const Geo_ColorRGBA Geo_OpaqueBlack;

// ---- Vectors ----

Geo_Vector3& Geo_Vector3::Add(const Geo_Vector3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

Geo_Vector3& Geo_Vector3::Scale(double s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

Geo_Vector3& Geo_Vector3::Normalize() {
    double n = LengthSquared();
    if (n > 1e-10) Scale(1 / std::sqrt(n));
    return *this;
}

Geo_Vector3& Geo_Vector3::TransformDirection(const Geo_Matrix4& m) {
    Geo_Vector3 v = *this;
    x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0];
    y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1];
    z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2];
    return *this;
}

double Geo_Vector3::Length() const { return std::sqrt(LengthSquared()); }

Geo_Vector3 Geo_Vector3::Cross(const Geo_Vector3& v) const {
    return Geo_Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
}

int Geo_Vector3::MajorAxis() const {
    double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    if (ay >= ax) return ay <= az ? 2 : 1;
    return ax > az ? 0 : 2;
}

double Geo_Vector3::AngleTo(const Geo_Vector3& v) const {
    double p = LengthSquared() * v.LengthSquared();
    if (p == 0) return 0;
    double c = Dot(v) / std::sqrt(p);
    if (c >= 1) return 0;
    if (c <= -1) return 3.141592653589793;
    return std::acos(c);
}

Geo_Vector3 Geo_Sum(const Geo_Vector3& a, const Geo_Vector3& b) { return Geo_Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
Geo_Vector3 Geo_Difference(const Geo_Vector3& a, const Geo_Vector3& b) {
    return Geo_Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
Geo_Vector3 Geo_Scaled(const Geo_Vector3& v, double s) { return Geo_Vector3(v.x * s, v.y * s, v.z * s); }

Geo_Vector3 Geo_TransformPoint(const Geo_Vector3& v, const Geo_Matrix4& m) {
    Geo_Vector3 r = v;
    r.TransformDirection(m);
    r.x += m.m[3][0];
    r.y += m.m[3][1];
    r.z += m.m[3][2];
    return r;
}

bool Geo_IsParallel(const Geo_Vector3& a, const Geo_Vector3& b) {
    Geo_Vector3 u = a, v = b;
    u.Normalize();
    v.Normalize();
    return std::fabs(std::fabs(u.Dot(v)) - 1) <= 1e-10;
}

// ---- Matrices ----

Geo_Matrix4::Geo_Matrix4() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1 : 0;
}

Geo_Matrix4 Geo_Product(const Geo_Matrix4& a, const Geo_Matrix4& b) {
    Geo_Matrix4 p;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
            p.m[r][c] = sum;
        }
    }
    return p;
}

Geo_Matrix4& Geo_Matrix4::PostMultiply(const Geo_Matrix4& n) {
    *this = Geo_Product(*this, n);
    return *this;
}

namespace {

void SwapRows(double (&a)[4][4], int i, int j) {
    for (int c = 0; c < 4; ++c) std::swap(a[i][c], a[j][c]);
}

void SubtractRow(double (&a)[4][4], int target, int source, double f) {
    for (int c = 0; c < 4; ++c) a[target][c] -= f * a[source][c];
}

}  // namespace

Geo_Matrix4& Geo_Matrix4::Invert() {
    Geo_Matrix4 work = *this;
    auto& a = work.m;
    Geo_Matrix4 result;
    auto& r = result.m;
    for (int k = 0; k < 4; ++k) {
        int pivot = k;
        for (int i = k + 1; i < 4; ++i)
            if (a[i][k] * a[i][k] > a[pivot][k] * a[pivot][k]) pivot = i;
        if (pivot != k) {
            SwapRows(a, pivot, k);
            SwapRows(r, pivot, k);
        }
        if (std::fabs(a[k][k]) > 1e-15) {
            for (int i = k + 1; i < 4; ++i) {
                double f = a[i][k] / a[k][k];
                SubtractRow(a, i, k, f);
                SubtractRow(r, i, k, f);
                a[i][k] = 0;
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(a[i][i]) > 1e-15) {
            double d = a[i][i];
            for (int c = 0; c < 4; ++c) {
                a[i][c] /= d;
                r[i][c] /= d;
            }
            a[i][i] = 1;
        }
    }
    for (int row = 0; row < 3; ++row) {
        for (int c = row + 1; c < 4; ++c) {
            double f = a[row][c];
            SubtractRow(a, row, c, f);
            SubtractRow(r, row, c, f);
            a[row][c] = 0;
        }
    }
    *this = result;
    return *this;
}

bool Geo_Matrix4::IsEqual(const Geo_Matrix4& other) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != other.m[r][c]) return false;
    return true;
}

Geo_Matrix4& Geo_Matrix4::PreTranslate(double x, double y, double z) {
    for (int c = 0; c < 3; ++c) m[3][c] += x * m[0][c] + y * m[1][c] + z * m[2][c];
    return *this;
}

Geo_Matrix4& Geo_Matrix4::PreScale(double sx, double sy, double sz) {
    const double s[3] = {sx, sy, sz};
    for (int r = 0; r < 3; ++r) {
        double f = (s[r] == 0 || std::isnan(s[r])) ? 1e-16 : s[r];
        for (int c = 0; c < 3; ++c) m[r][c] *= f;
    }
    return *this;
}

Geo_Matrix4 Geo_TranslationPart(const Geo_Matrix4& m) {
    Geo_Matrix4 t;
    for (int c = 0; c < 3; ++c) t.m[3][c] = m.m[3][c];
    return t;
}

Geo_Matrix4 Geo_RotationPart(const Geo_Matrix4& m) {
    Geo_Matrix4 t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.m[r][c] = m.m[r][c];
    return t;
}

void Geo_GetTranslation(const Geo_Matrix4& m, double& x, double& y, double& z) {
    x = m.m[3][0];
    y = m.m[3][1];
    z = m.m[3][2];
}

void Geo_CopyMatrix(const Geo_Matrix4& source, Geo_Matrix4& destination) { destination = source; }
