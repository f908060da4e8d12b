// Rotations beside the matrices: unit quaternions and Euler angles with twelve rotation orders.
#include "framework/tarvik/GeoRotation.h"

#include <algorithm>
#include <cmath>

const Geo_Quaternion Geo_IdentityRotation;

// ---- Quaternions ----

void Geo_Quaternion::SetAxisAngle(const Geo_Vector3& axis, double angle) {
    double n = axis.LengthSquared();
    if (n > 1e-10) {
        w = std::cos(angle / 2);
        double s = std::sin(angle / 2);
        if (n != 1) s /= std::sqrt(n);
        x = axis.x * s;
        y = axis.y * s;
        z = axis.z * s;
    } else {
        *this = Geo_Quaternion();
    }
}

Geo_Quaternion::Geo_Quaternion(const Geo_Vector3& a, const Geo_Vector3& b) {
    double p = a.Length() * b.Length();
    if (std::fabs(p) <= 1e-10) return;
    double c = a.Dot(b) / p;
    if (std::isnan(c)) c = -1;
    c = std::clamp(c, -1.0, 1.0);
    double theta = std::acos(c);
    Geo_Vector3 axis = a.Cross(b);
    if (c < 0 && axis.Length() < 1e-10) {
        // Opposite directions: any axis perpendicular to a will do.
        int i = a.MajorAxis(), j = (i + 1) % 3, k = (i + 2) % 3;
        axis[i] = -a[j];
        axis[j] = a[i];
        axis[k] = 0;
    }
    SetAxisAngle(axis, theta);
}

Geo_Quaternion::Geo_Quaternion(const Geo_EulerAngles& angles) {
    Geo_Matrix4 m;
    angles.ToMatrix(m);
    SetFromMatrix(m);
}

void Geo_Quaternion::SetFromMatrix(const Geo_Matrix4& matrix) {
    const auto& m = matrix.m;
    double t = m[0][0] + m[1][1] + m[2][2];
    if (t > 0) {
        double r = std::sqrt(t + 1);
        w = r / 2;
        double f = 0.5 / r;
        x = f * (m[1][2] - m[2][1]);
        y = f * (m[2][0] - m[0][2]);
        z = f * (m[0][1] - m[1][0]);
    } else {
        int i = m[1][1] > m[0][0] ? 1 : 0;
        if (m[2][2] > m[i][i]) i = 2;
        int j = (i + 1) % 3, k = (j + 1) % 3;
        double r = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1);
        double q[3];
        q[i] = r / 2;
        double f = 0.5 / r;
        w = f * (m[j][k] - m[k][j]);
        q[j] = f * (m[i][j] + m[j][i]);
        q[k] = f * (m[i][k] + m[k][i]);
        x = q[0];
        y = q[1];
        z = q[2];
    }
}

void Geo_Quaternion::ToMatrix(Geo_Matrix4& matrix) const {
    matrix = Geo_Matrix4();
    double n = x * x + y * y + z * z + w * w;
    if (n <= 0) return;
    double s = 2 / n;
    auto& m = matrix.m;
    m[0][0] = 1 - s * (y * y + z * z);
    m[0][1] = s * (x * y + w * z);
    m[0][2] = s * (x * z - w * y);
    m[1][0] = s * (x * y - w * z);
    m[1][1] = 1 - s * (x * x + z * z);
    m[1][2] = s * (y * z + w * x);
    m[2][0] = s * (x * z + w * y);
    m[2][1] = s * (y * z - w * x);
    m[2][2] = 1 - s * (x * x + y * y);
}

Geo_Quaternion Geo_QuaternionProduct(const Geo_Quaternion& p, const Geo_Quaternion& q) {
    Geo_Quaternion r;
    r.w = p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z;
    r.x = p.w * q.x + p.x * q.w + p.z * q.y - p.y * q.z;
    r.y = p.w * q.y + p.y * q.w + p.x * q.z - p.z * q.x;
    r.z = p.w * q.z + p.z * q.w + p.y * q.x - p.x * q.y;
    return r;
}

Geo_Quaternion& Geo_Quaternion::MultiplyBy(const Geo_Quaternion& q) {
    *this = Geo_QuaternionProduct(*this, q);
    return *this;
}

void Geo_Quaternion::Rotate(Geo_Vector3& v) const {
    // t = q (v, 0), then v' = t conj(q).
    double tw = -(x * v.x + y * v.y + z * v.z);
    double tx = w * v.x + y * v.z - z * v.y;
    double ty = w * v.y + z * v.x - x * v.z;
    double tz = w * v.z + x * v.y - y * v.x;
    v.x = tx * w - tw * x - ty * z + tz * y;
    v.y = ty * w - tw * y - tz * x + tx * z;
    v.z = tz * w - tw * z - tx * y + ty * x;
}

// ---- Euler angles ----

namespace {

constexpr double kEpsilon = 1e-10;

// Elementary rotations about the axes, as row-vector matrices.
Geo_Matrix4 Elementary(int axis, double angle) {
    Geo_Matrix4 r;
    double c = std::cos(angle), s = std::sin(angle);
    int j = (axis + 1) % 3, k = (axis + 2) % 3;
    r.m[j][j] = c;
    r.m[j][k] = s;
    r.m[k][j] = -s;
    r.m[k][k] = c;
    return r;
}

// Axes of each order (0 x, 1 y, 2 z) and the angle that each rotation uses.
struct Order {
    int axes[3];
    int angles[3];
};
constexpr Order kOrders[13] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{0, 1, 2}, {0, 1, 2}}, {{0, 2, 1}, {0, 2, 1}}, {{1, 0, 2}, {1, 0, 2}},
    {{1, 2, 0}, {1, 2, 0}}, {{2, 0, 1}, {2, 0, 1}}, {{2, 1, 0}, {2, 1, 0}},
    {{0, 1, 0}, {0, 1, 2}}, {{0, 2, 0}, {0, 2, 1}}, {{1, 0, 1}, {1, 0, 2}},
    {{1, 2, 1}, {1, 2, 0}}, {{2, 0, 2}, {2, 0, 1}}, {{2, 1, 2}, {2, 1, 0}},
};

// The square root of a sum of two squares, as written (not hypot, whose last bit may differ).
double Root(double a, double b) { return std::sqrt(a * a + b * b); }

// atan2 that answers 0 when both arguments are too small to give a direction.
double Angle(double a, double b) {
    if (std::fabs(a) < kEpsilon && std::fabs(b) < kEpsilon) return 0;
    return std::atan2(a, b);
}

}  // namespace

void Geo_EulerAngles::ToMatrix(Geo_Matrix4& m) const {
    if (order < 1 || order > 12) return;
    const double angle[3] = {x, y, z};
    const Order& o = kOrders[order];
    Geo_Matrix4 r = Elementary(o.axes[0], angle[o.angles[0]]);
    r.PostMultiply(Elementary(o.axes[1], angle[o.angles[1]]));
    r.PostMultiply(Elementary(o.axes[2], angle[o.angles[2]]));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m.m[i][j] = r.m[i][j];
        m.m[i][3] = 0;
        m.m[3][i] = 0;
    }
    m.m[3][3] = 1;
}

void Geo_EulerAngles::SetFromMatrix(const Geo_Matrix4& matrix) {
    const auto& m = matrix.m;
    // Orders 1-6: the cosine of the middle angle decides between the regular and the degenerate
    // (gimbal-lock) formulas; first, middle, third are given per order.
    auto threeAxes = [&](double c, double& first, double& middle, double& third, double regFirstA, double regFirstB,
                         double sine, double regThirdA, double regThirdB, double degFirstA, double degFirstB) {
        if (c > kEpsilon) {
            first = Angle(regFirstA, regFirstB);
            middle = std::atan2(sine, c);
            third = Angle(regThirdA, regThirdB);
        } else {
            first = Angle(degFirstA, degFirstB);
            middle = std::fabs(sine) >= kEpsilon ? std::atan2(sine, c) : 0;
            third = 0;
        }
    };
    switch (order) {
    case 1:
        threeAxes(Root(m[0][0], m[0][1]), x, y, z, m[1][2], m[2][2], -m[0][2], m[0][1], m[0][0], -m[2][1], m[1][1]);
        break;
    case 2:
        threeAxes(Root(m[0][0], m[0][2]), x, z, y, -m[2][1], m[1][1], m[0][1], -m[0][2], m[0][0], m[1][2], m[2][2]);
        break;
    case 3:
        threeAxes(Root(m[1][0], m[1][1]), y, x, z, -m[0][2], m[2][2], m[1][2], -m[1][0], m[1][1], m[2][0], m[0][0]);
        break;
    case 4:
        threeAxes(Root(m[1][1], m[1][2]), y, z, x, m[2][0], m[0][0], -m[1][0], m[1][2], m[1][1], -m[0][2], m[2][2]);
        break;
    case 5:
        threeAxes(Root(m[2][0], m[2][2]), z, x, y, m[0][1], m[1][1], -m[2][1], m[2][0], m[2][2], -m[1][0], m[0][0]);
        break;
    case 6:
        threeAxes(Root(m[2][1], m[2][2]), z, y, x, -m[1][0], m[0][0], m[2][0], -m[2][1], m[2][2], m[0][1], m[1][1]);
        break;
    case 7:
        x = std::atan2(m[1][0], m[2][0]);
        y = std::atan2(Root(m[0][1], m[0][2]), m[0][0]);
        z = std::atan2(m[0][1], -m[0][2]);
        break;
    case 8:
        x = std::atan2(m[2][0], -m[1][0]);
        y = std::atan2(m[0][2], m[0][1]);
        z = std::atan2(Root(m[0][1], m[0][2]), m[0][0]);
        break;
    case 9:
        x = std::atan2(Root(m[1][0], m[1][2]), m[1][1]);
        y = std::atan2(m[0][1], -m[2][1]);
        z = std::atan2(m[1][0], m[1][2]);
        break;
    case 10:
        x = std::atan2(m[1][2], -m[1][0]);
        y = std::atan2(m[2][1], m[0][1]);
        z = std::atan2(Root(m[1][0], m[1][2]), m[1][1]);
        break;
    case 11:
        x = std::atan2(Root(m[2][0], m[2][1]), m[2][2]);
        y = std::atan2(m[2][0], -m[2][1]);
        z = std::atan2(m[0][2], m[1][2]);
        break;
    case 12:
        x = std::atan2(m[2][1], m[2][0]);
        y = std::atan2(Root(m[2][0], m[2][1]), m[2][2]);
        z = std::atan2(m[1][2], -m[0][2]);
        break;
    default:
        break;
    }
}

void Geo_EulerAngles::SetFromQuaternion(const Geo_Quaternion& q) {
    Geo_Matrix4 m;
    q.ToMatrix(m);
    SetFromMatrix(m);
}

void Geo_EulerAngles::ToQuaternion(Geo_Quaternion& q) const {
    Geo_Matrix4 m;
    ToMatrix(m);
    q.SetFromMatrix(m);
}

void Geo_EulerAngles::PostMultiply(const Geo_Matrix4& n) {
    Geo_Matrix4 m;
    ToMatrix(m);
    SetFromMatrix(Geo_Product(m, n));
}

void Geo_EulerAngles::PostMultiply(const Geo_EulerAngles& e) {
    Geo_Matrix4 n;
    e.ToMatrix(n);
    PostMultiply(n);
}

void Geo_EulerAngles::Rotate(Geo_Vector3& v) const {
    Geo_Matrix4 m;
    ToMatrix(m);
    v.TransformDirection(m);
}
