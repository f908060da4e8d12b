// The M3D_ matrices, vectors, geometric tests, Extent and w, x, y, z quaternions.
#include "util/M3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const double kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

void Copy(const M3D_Matrix src, M3D_Matrix dst) {
    if (src != dst) std::memmove(dst, src, sizeof(double) * 16);
}

// Rotates columns (a, b) of every row: a' = a·c − b·s, b' = a·s + b·c (post-multiplication).
void RotateColumns(M3D_Matrix m, int a, int b, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        double va = m[i][a], vb = m[i][b];
        m[i][a] = va * c - vb * s;
        m[i][b] = va * s + vb * c;
    }
}

void RotateAbout(M3D_Matrix m, char axis, double angle) {
    switch (axis) {
    case 'X': RotateColumns(m, 1, 2, angle); break;
    case 'Y': RotateColumns(m, 2, 0, angle); break;
    case 'Z': RotateColumns(m, 0, 1, angle); break;
    }
}

// Per code: the three axes in the order applied, and which slot (0 x, 1 y, 2 z) gives each angle.
struct EulerOrder { char axis[3]; int slot[3]; };
const EulerOrder kOrders[13] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{'X', 'Y', 'Z'}, {0, 1, 2}}, {{'X', 'Z', 'Y'}, {0, 2, 1}}, {{'Y', 'X', 'Z'}, {1, 0, 2}},
    {{'Y', 'Z', 'X'}, {1, 2, 0}}, {{'Z', 'X', 'Y'}, {2, 0, 1}}, {{'Z', 'Y', 'X'}, {2, 1, 0}},
    {{'X', 'Y', 'X'}, {0, 1, 2}}, {{'X', 'Z', 'X'}, {0, 2, 1}}, {{'Y', 'X', 'Y'}, {1, 0, 2}},
    {{'Y', 'Z', 'Y'}, {1, 2, 0}}, {{'Z', 'X', 'Z'}, {2, 0, 1}}, {{'Z', 'Y', 'Z'}, {2, 1, 0}},
};

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

void M3D_MatIdentity(M3D_Matrix m) { Copy(kIdentity, m); }

void M3D_MatMultiply(const M3D_Matrix a, const M3D_Matrix b, M3D_Matrix out) {
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    Copy(r, out);
}

void M3D_MatTranspose(const M3D_Matrix src, M3D_Matrix dst) {
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i][j] = src[j][i];
    Copy(r, dst);
}

void M3D_MatInvert(const M3D_Matrix src, M3D_Matrix dst) {
    double a[4][4];
    Copy(src, a);
    double scale[4];
    for (int i = 0; i < 4; ++i) {
        scale[i] = 0;
        for (int j = 0; j < 4; ++j) scale[i] = std::max(scale[i], std::fabs(a[i][j]));
    }
    int p[4] = {0, 1, 2, 3};
    for (int k = 0; k < 3; ++k) {
        double best = 0;
        int chosen = k;
        for (int i = k; i < 4; ++i) {
            double ratio = std::fabs(a[p[i]][k]) / scale[p[i]];
            if (ratio > best) { best = ratio; chosen = i; }
        }
        std::swap(p[k], p[chosen]);
        for (int i = k + 1; i < 4; ++i) {
            double factor = a[p[i]][k] / a[p[k]][k];
            for (int j = k + 1; j < 4; ++j) a[p[i]][j] -= factor * a[p[k]][j];
            a[p[i]][k] = factor;
        }
    }
    double r[4][4];
    for (int c = 0; c < 4; ++c) {
        double b[4];
        for (int i = 0; i < 4; ++i) b[i] = kIdentity[c][i];
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 4; ++j) b[p[j]] -= a[p[j]][i] * b[p[i]];
        double x[4];
        for (int i = 3; i >= 0; --i) {
            double sum = b[p[i]];
            for (int j = i + 1; j < 4; ++j) sum -= a[p[i]][j] * x[j];
            x[i] = sum / a[p[i]][i];
        }
        for (int i = 0; i < 4; ++i) r[i][c] = x[i];
    }
    Copy(r, dst);
}

void M3D_MatRotationPart(const M3D_Matrix src, M3D_Matrix dst) {
    double r[4][4];
    Copy(kIdentity, r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = src[i][j];
    Copy(r, dst);
}

void M3D_MatNormalMatrix(const M3D_Matrix src, M3D_Matrix dst) {
    double r[4][4];
    M3D_MatInvert(src, r);
    M3D_MatTranspose(r, r);
    M3D_MatRotationPart(r, dst);
}

void M3D_MatTranslationPart(const M3D_Matrix src, M3D_Matrix dst) {
    double r[4][4];
    Copy(kIdentity, r);
    for (int j = 0; j < 3; ++j) r[3][j] = src[3][j];
    Copy(r, dst);
}

void M3D_MatGetTranslation(const M3D_Matrix m, double* x, double* y, double* z) { *x = m[3][0]; *y = m[3][1]; *z = m[3][2]; }

void M3D_MatGetAxis(const M3D_Matrix m, int16_t code, double* x, double* y, double* z) {
    if (code >= 1 && code <= 3) {
        int c = code - 1;
        *x = m[0][c]; *y = m[1][c]; *z = m[2][c];
    } else if (code == 4) {
        *x = m[2][0]; *y = m[2][1]; *z = m[2][2];
    }
}

void M3D_MatGetRow(const M3D_Matrix m, int16_t code, M3D_Vector out) {
    if (code >= 1 && code <= 3) {
        for (int j = 0; j < 3; ++j) out[j] = m[code - 1][j];
    } else {
        out[0] = out[1] = out[2] = 0;
    }
}

void M3D_MatTranslate(M3D_Matrix m, double x, double y, double z) {
    for (int i = 0; i < 4; ++i) {
        m[i][0] += x * m[i][3];
        m[i][1] += y * m[i][3];
        m[i][2] += z * m[i][3];
    }
}

void M3D_MatScale(M3D_Matrix m, double x, double y, double z) {
    if (x == 0) x = 1e-16;
    if (y == 0) y = 1e-16;
    if (z == 0) z = 1e-16;
    for (int i = 0; i < 4; ++i) {
        m[i][0] *= x;
        m[i][1] *= y;
        m[i][2] *= z;
    }
}

void M3D_MatRotateX(M3D_Matrix m, double angle) { RotateAbout(m, 'X', angle); }
void M3D_MatRotateY(M3D_Matrix m, double angle) { RotateAbout(m, 'Y', angle); }
void M3D_MatRotateZ(M3D_Matrix m, double angle) { RotateAbout(m, 'Z', angle); }

void M3D_MatRotateEuler(M3D_Matrix m, int16_t code, double x, double y, double z) {
    if (code < 1 || code > 12) return;
    const double angles[3] = {x, y, z};
    const EulerOrder& order = kOrders[code];
    for (int k = 0; k < 3; ++k) RotateAbout(m, order.axis[k], angles[order.slot[k]]);
}

void M3D_MatFlipAxes(M3D_Matrix m, int16_t code) {
    int a, b;
    switch (code) {
    case 1: a = 0; b = 1; break;
    case 2: a = 0; b = 2; break;
    case 3: a = 1; b = 2; break;
    case 4: case 5: case 6:
        for (int i = 0; i < 4; ++i) m[i][code - 4] = -m[i][code - 4];
        return;
    default: return;
    }
    for (int i = 0; i < 4; ++i) std::swap(m[i][a], m[i][b]);
}

void M3D_MatSetPerspective(M3D_Matrix m, double k) {
    for (int i = 0; i < 4; ++i) m[i][3] = k * m[i][2];
}

namespace {
// The entries of the axis-angle rotation in column form (minus the angle in the row convention).
void AxisAngleEntries(double ax, double ay, double az, double angle, double r[3][3]) {
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    r[0][0] = ax * ax + (1 - ax * ax) * c; r[0][1] = ax * ay * t - az * s; r[0][2] = ax * az * t + ay * s;
    r[1][0] = ax * ay * t + az * s; r[1][1] = ay * ay + (1 - ay * ay) * c; r[1][2] = ay * az * t - ax * s;
    r[2][0] = ax * az * t - ay * s; r[2][1] = ay * az * t + ax * s; r[2][2] = az * az + (1 - az * az) * c;
}
} // namespace

void M3D_MatAxisAngle(M3D_Matrix m, double ax, double ay, double az, double angle) {
    double r[3][3];
    AxisAngleEntries(ax, ay, az, angle, r);
    Copy(kIdentity, m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = r[i][j];
}

void M3D_MatAxisAngleRow(const M3D_Vector axis, double angle, M3D_Matrix out) {
    double r[3][3];
    AxisAngleEntries(axis[0], axis[1], axis[2], angle, r);
    Copy(kIdentity, out);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = r[j][i];
}

void M3D_MatToAxisAngle(const M3D_Matrix m, M3D_Vector axis, double* angle) {
    *angle = std::acos((m[0][0] + m[1][1] + m[2][2] - 1) * 0.5);
    double d = 2 * std::sin(*angle);
    if (d != 0) {
        axis[0] = (m[1][2] - m[2][1]) / d;
        axis[1] = (m[2][0] - m[0][2]) / d;
        axis[2] = (m[0][1] - m[1][0]) / d;
    } else {
        M3D_VecSet(axis, 0, 0.5, 1);
        M3D_VecNormalize(axis);
    }
}

bool M3D_MatAlignToZ(M3D_Matrix m, double x, double y, double z) {
    double v[3] = {x, y, z};
    const double zAxis[3] = {0, 0, 1};
    if (!(Dot(v, v) > 0)) { M3D_MatIdentity(m); return false; }
    M3D_VecNormalize(v);
    double c = Dot(v, zAxis);
    if (c == 1.0) { M3D_MatIdentity(m); return false; }
    double axis[3];
    M3D_VecCross(v, zAxis, axis);
    M3D_MatAxisAngle(m, axis[0], axis[1], axis[2], std::acos(c));
    return true;
}

void M3D_MatLookRotation(M3D_Matrix m, double dx, double dy, double dz, double ux, double uy, double uz) {
    double d[3] = {dx, dy, dz}, u[3] = {ux, uy, uz};
    double len = M3D_VecLength(d);
    double n[3] = {-dx / len, -dy / len, -dz / len};
    double r[3];
    M3D_VecCross(d, u, r);
    double rl = M3D_VecLength(r);
    for (double& c : r) c /= rl;
    double up[3];
    M3D_VecCross(n, r, up);
    M3D_MatIdentity(m);
    for (int i = 0; i < 3; ++i) {
        m[i][0] = r[i];
        m[i][1] = up[i];
        m[i][2] = n[i];
    }
}

void M3D_MatLookAt(M3D_Matrix m, double ex, double ey, double ez, double dx, double dy, double dz,
                   double ux, double uy, double uz) {
    M3D_MatIdentity(m);
    M3D_MatTranslate(m, -ex, -ey, -ez);
    double look[4][4];
    M3D_MatLookRotation(look, dx, dy, dz, ux, uy, uz);
    M3D_MatMultiply(m, look, m);
}

void M3D_MatGetViewFrame(const M3D_Matrix m, double* px, double* py, double* pz, double* bx, double* by,
                         double* bz, double* ux, double* uy, double* uz) {
    double inverse[4][4];
    M3D_MatInvert(m, inverse);
    M3D_MatGetTranslation(inverse, px, py, pz);
    M3D_MatGetAxis(m, 3, bx, by, bz);
    M3D_MatGetAxis(m, 2, ux, uy, uz);
}

void M3D_TransformXYZ(const M3D_Matrix m, double* x, double* y, double* z) {
    double rx = *x * m[0][0] + *y * m[1][0] + *z * m[2][0] + m[3][0];
    double ry = *x * m[0][1] + *y * m[1][1] + *z * m[2][1] + m[3][1];
    double rz = *x * m[0][2] + *y * m[1][2] + *z * m[2][2] + m[3][2];
    *x = rx; *y = ry; *z = rz;
}

void M3D_TransformPoint(const M3D_Matrix m, double p[3]) { M3D_TransformXYZ(m, &p[0], &p[1], &p[2]); }

void M3D_TransformXYZF(const M3D_Matrix m, float* x, float* y, float* z) {
    double px = *x, py = *y, pz = *z;
    M3D_TransformXYZ(m, &px, &py, &pz);
    *x = float(px); *y = float(py); *z = float(pz);
}

void M3D_TransformPointF(const M3D_Matrix m, float p[3]) { M3D_TransformXYZF(m, &p[0], &p[1], &p[2]); }

bool M3D_MatEqual(const M3D_Matrix a, const M3D_Matrix b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(a[i][j] - b[i][j]) > 1e-6) return false;
    return true;
}

bool M3D_MatIsIdentity(const M3D_Matrix m) { return M3D_MatEqual(m, kIdentity); }

bool M3D_MatHasUnitAxes(const M3D_Matrix m) {
    for (int k = 0; k < 3; ++k) {
        double p[3] = {0, 0, 0};
        p[k] = 1;
        M3D_TransformPoint(m, p);
        if (!(std::fabs(Dot(p, p) - 1) < 0.001)) return false;
    }
    return true;
}

double M3D_MatDeterminant3(const M3D_Matrix m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
         + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

void M3D_MatDecompose(M3D_Matrix m, double* sx, double* sy, double* sz, double* shxy, double* shxz, double* shyz) {
    double* r0 = m[0];
    double* r1 = m[1];
    double* r2 = m[2];
    *sx = M3D_VecLength(r0);
    M3D_VecNormalize(r0);
    *shxy = Dot(r0, r1);
    for (int j = 0; j < 3; ++j) r1[j] -= *shxy * r0[j];
    *sy = M3D_VecLength(r1);
    M3D_VecNormalize(r1);
    *shxy /= *sy;
    *shxz = Dot(r0, r2);
    for (int j = 0; j < 3; ++j) r2[j] -= *shxz * r0[j];
    *shyz = Dot(r1, r2);
    for (int j = 0; j < 3; ++j) r2[j] -= *shyz * r1[j];
    *sz = M3D_VecLength(r2);
    M3D_VecNormalize(r2);
    *shxz /= *sz;
    *shyz /= *sz;
    double c[3];
    M3D_VecCross(r1, r2, c);
    if (Dot(r0, c) < 0) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = -m[i][j];
        *sx = -*sx; *sy = -*sy; *sz = -*sz;
        *shxy = -*shxy; *shxz = -*shxz; *shyz = -*shyz;
    }
}

void M3D_MatRemoveScaleShear(const M3D_Matrix src, M3D_Matrix dst) {
    double s[6];
    Copy(src, dst);
    M3D_MatDecompose(dst, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5]);
}

void M3D_MatGetScale(const M3D_Matrix m, double* sx, double* sy, double* sz) {
    double copy[4][4], shear[3];
    Copy(m, copy);
    M3D_MatDecompose(copy, sx, sy, sz, &shear[0], &shear[1], &shear[2]);
}

double M3D_Atan2(double y, double x) {
    const double pi = 3.141592653589793;
    if (x == 0) {
        if (y == 0) return 0;
        return y < 0 ? -pi / 2 : pi / 2;
    }
    if (x > 0) return std::atan(y / x);
    return y > 0 ? std::atan(y / x) + pi : std::atan(y / x) - pi;
}

void M3D_MatToEuler(const M3D_Matrix src, int16_t code, double* x, double* y, double* z) {
    double m[4][4];
    M3D_MatRotationPart(src, m);
    // The middle angle comes from one entry; it is degenerate when that entry is ±1 exactly.
    auto middleEntry = [](double e) { return std::clamp(e, -1.0, 1.0); };
    double a[3] = {0, 0, 0};   // x, y, z
    double e;
    bool degenerate;
    switch (code) {
    case 1: e = middleEntry(-m[0][2]); a[1] = std::asin(e); degenerate = std::fabs(e) == 1;
        if (!degenerate) { a[0] = M3D_Atan2(m[1][2], m[2][2]); a[2] = M3D_Atan2(m[0][1], m[0][0]); }
        else a[0] = M3D_Atan2(m[1][0], m[1][1]);
        break;
    case 2: e = middleEntry(m[0][1]); a[2] = std::asin(e); degenerate = std::fabs(e) == 1;
        if (!degenerate) { a[0] = M3D_Atan2(-m[2][1], m[1][1]); a[1] = M3D_Atan2(-m[0][2], m[0][0]); }
        else a[0] = M3D_Atan2(m[1][2], m[2][2]);
        break;
    case 3: e = middleEntry(m[1][2]); a[0] = std::asin(e); degenerate = std::fabs(e) == 1;
        if (!degenerate) { a[1] = M3D_Atan2(-m[0][2], m[2][2]); a[2] = M3D_Atan2(-m[1][0], m[1][1]); }
        else a[1] = M3D_Atan2(m[2][0], m[0][0]);
        break;
    case 4: e = middleEntry(-m[1][0]); a[2] = std::asin(e); degenerate = std::fabs(e) == 1;
        if (!degenerate) { a[1] = M3D_Atan2(m[2][0], m[0][0]); a[0] = M3D_Atan2(m[1][2], m[1][1]); }
        else a[1] = M3D_Atan2(m[2][1], m[0][1]);
        break;
    case 5: e = middleEntry(-m[2][1]); a[0] = std::asin(e); degenerate = std::fabs(e) == 1;
        if (!degenerate) { a[1] = M3D_Atan2(m[2][0], m[2][2]); a[2] = M3D_Atan2(m[0][1], m[1][1]); }
        else a[1] = M3D_Atan2(m[1][0], m[0][0]);
        break;
    case 6: e = middleEntry(m[2][0]); a[1] = std::asin(e); degenerate = std::fabs(e) == 1;
        if (!degenerate) { a[0] = M3D_Atan2(-m[2][1], m[2][2]); a[2] = M3D_Atan2(-m[1][0], m[0][0]); }
        else a[0] = M3D_Atan2(m[0][1], m[1][1]);
        break;
    case 7: e = middleEntry(m[0][0]); a[1] = std::acos(e); degenerate = std::fabs(e) == 1;
        if (!degenerate) { a[0] = M3D_Atan2(m[1][0], m[2][0]); a[2] = M3D_Atan2(m[0][1], -m[0][2]); }
        else a[0] = M3D_Atan2(-m[2][1], m[1][1]);
        break;
    case 8: e = middleEntry(m[0][0]); a[2] = std::acos(e); degenerate = std::fabs(e) == 1;
        if (!degenerate) { a[0] = M3D_Atan2(m[2][0], -m[1][0]); a[1] = M3D_Atan2(m[0][2], m[0][1]); }
        else a[0] = M3D_Atan2(-m[2][1], m[1][1]);
        break;
    case 9: e = middleEntry(m[1][1]); a[0] = std::acos(e); degenerate = std::fabs(e) == 1;
        if (!degenerate) { a[1] = M3D_Atan2(m[0][1], -m[2][1]); a[2] = M3D_Atan2(m[1][0], m[1][2]); }
        else a[1] = M3D_Atan2(m[2][0], m[0][0]);
        break;
    case 10: e = middleEntry(m[1][1]); a[2] = std::acos(e); degenerate = std::fabs(e) == 1;
        if (!degenerate) { a[1] = M3D_Atan2(m[2][1], m[0][1]); a[0] = M3D_Atan2(m[1][2], -m[1][0]); }
        else a[1] = M3D_Atan2(m[2][0], m[0][0]);
        break;
    case 11: e = middleEntry(m[2][2]); a[0] = std::acos(e); degenerate = std::fabs(e) == 1;
        if (!degenerate) { a[2] = M3D_Atan2(m[0][2], m[1][2]); a[1] = M3D_Atan2(m[2][0], -m[2][1]); }
        else a[2] = M3D_Atan2(-m[1][0], m[0][0]);
        break;
    case 12: e = middleEntry(m[2][2]); a[1] = std::acos(e); degenerate = std::fabs(e) == 1;
        if (!degenerate) { a[2] = M3D_Atan2(m[1][2], -m[0][2]); a[0] = M3D_Atan2(m[2][1], m[2][0]); }
        else a[2] = M3D_Atan2(-m[1][0], m[0][0]);
        break;
    default: break;
    }
    // 180/pi as a single-precision constant: stored scenes were made with it.
    const double toDegrees = double(57.29578f);
    *x = a[0] * toDegrees;
    *y = a[1] * toDegrees;
    *z = a[2] * toDegrees;
}

// ---- Vectors ----

double* M3D_VecSet(M3D_Vector v, double x, double y, double z) { v[0] = x; v[1] = y; v[2] = z; return v; }

void M3D_VecUnitAxis(M3D_Vector v, int16_t code) {
    v[0] = code == 1 ? 1 : 0;
    v[1] = code == 2 ? 1 : 0;
    v[2] = code == 3 ? 1 : 0;
}

void M3D_VecAdd(const M3D_Vector a, const M3D_Vector b, M3D_Vector out) { for (int i = 0; i < 3; ++i) out[i] = a[i] + b[i]; }
void M3D_VecSum(const M3D_Vector a, const M3D_Vector b, M3D_Vector out) { M3D_VecAdd(a, b, out); }
void M3D_VecSub(const M3D_Vector a, const M3D_Vector b, M3D_Vector out) { for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i]; }
void M3D_VecFromTo(M3D_Vector out, const M3D_Vector a, const M3D_Vector b) { for (int i = 0; i < 3; ++i) out[i] = b[i] - a[i]; }
void M3D_VecMulComponents(const M3D_Vector a, const M3D_Vector b, M3D_Vector out) { for (int i = 0; i < 3; ++i) out[i] = a[i] * b[i]; }
void M3D_VecScale(const M3D_Vector v, double k, M3D_Vector out) { for (int i = 0; i < 3; ++i) out[i] = k * v[i]; }
void M3D_VecScaleAdd(const M3D_Vector a, const M3D_Vector b, double k, M3D_Vector out) { for (int i = 0; i < 3; ++i) out[i] = k * a[i] + b[i]; }
void M3D_VecMulAdd(const M3D_Vector a, const M3D_Vector b, double k, M3D_Vector out) { M3D_VecScaleAdd(a, b, k, out); }
double M3D_VecDot(const M3D_Vector a, const M3D_Vector b) { return Dot(a, b); }

void M3D_VecCross(const M3D_Vector a, const M3D_Vector b, M3D_Vector out) {
    double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    out[0] = x; out[1] = y; out[2] = z;
}

double M3D_VecLength(const M3D_Vector v) { return std::sqrt(Dot(v, v)); }

double M3D_VecNormalize(M3D_Vector v) {
    double l2 = Dot(v, v);
    if (!(l2 > 0)) return 0;
    double l = std::sqrt(l2);
    for (int i = 0; i < 3; ++i) v[i] /= l;
    return l;
}

bool M3D_VecIsZero(const M3D_Vector v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }
bool M3D_VecEqual(const M3D_Vector a, const M3D_Vector b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

double M3D_Distance(const M3D_Vector a, const M3D_Vector b) {
    double d[3];
    M3D_VecSub(a, b, d);
    double d2 = Dot(d, d);
    return d2 > 0 ? std::sqrt(d2) : 0;
}

void M3D_VecReflect(const M3D_Vector n, const M3D_Vector v, M3D_Vector out) {
    double k = 2 * Dot(n, v);
    for (int i = 0; i < 3; ++i) out[i] = v[i] - k * n[i];
}

// ---- Planes and lines ----

bool M3D_PlaneFromPoints(const M3D_Vector p1, const M3D_Vector p2, const M3D_Vector p3, M3D_Vector normal, double* d) {
    double u[3], w[3], n[3];
    M3D_VecSub(p2, p1, u);
    M3D_VecSub(p3, p2, w);
    M3D_VecCross(u, w, n);
    double nl = M3D_VecLength(n);
    bool ok = !((M3D_VecLength(u) + M3D_VecLength(w)) * 1e-6 > nl);
    if (ok) M3D_VecScale(n, 1 / nl, normal);
    else M3D_VecSet(normal, 0, 0, 1);
    *d = -Dot(normal, p1);
    return ok;
}

double M3D_PlaneOffset(const M3D_Vector n, const M3D_Vector q, const M3D_Vector p) { return Dot(n, p) - Dot(n, q); }

void M3D_LinePlaneIntersect(const M3D_Vector dir, const M3D_Vector p0, const M3D_Vector n, const M3D_Vector q, M3D_Vector out) {
    double a = Dot(n, dir);
    double t = 0;
    if (a > 0) {
        double r[3];
        M3D_VecSub(p0, q, r);
        t = -Dot(n, r) / a;
    }
    M3D_VecScaleAdd(dir, p0, t, out);
}

double M3D_PointLineDistance(const M3D_Vector p, const M3D_Vector a, const M3D_Vector dir) {
    double w[3], c[3], e[3];
    M3D_VecSub(p, a, w);
    M3D_VecCross(dir, w, c);
    if (M3D_VecIsZero(c)) return 0;
    M3D_VecCross(dir, c, e);
    return std::fabs(Dot(e, w)) / M3D_VecLength(e);
}

void M3D_ClosestPointOnLine(const M3D_Vector p, const M3D_Vector a, const M3D_Vector dir, M3D_Vector out) {
    double h = M3D_Distance(a, p);
    double k = M3D_PointLineDistance(p, a, dir);
    double s = std::sqrt(h * h - k * k);
    double w[3];
    M3D_VecSub(p, a, w);
    if (Dot(dir, w) < 0) s = -s;
    M3D_VecScaleAdd(dir, a, s / M3D_VecLength(dir), out);
}

double M3D_LineLineDistance(const M3D_Vector a, const M3D_Vector b, const M3D_Vector da, const M3D_Vector db) {
    double c[3], ba[3];
    M3D_VecCross(da, db, c);
    if (M3D_VecIsZero(c)) return M3D_PointLineDistance(a, b, db);
    M3D_VecSub(b, a, ba);
    return std::fabs(Dot(c, ba)) / M3D_VecLength(c);
}

// ---- Extent ----

void Extent::AddPoint(int count, const double* p) {
    double* mins[3] = {&minX, &minY, &minZ};
    double* maxs[3] = {&maxX, &maxY, &maxZ};
    for (int i = 0; i < count; ++i) {
        if (empty) { *mins[i] = p[i]; *maxs[i] = p[i]; continue; }
        if (p[i] < *mins[i]) *mins[i] = p[i];
        if (p[i] > *maxs[i]) *maxs[i] = p[i];
    }
    empty = 0;
}

void Extent::Add(double x, double y, double z) {
    if (dimension < 1 || dimension > 3) return;
    const double p[3] = {x, y, z};
    AddPoint(dimension, p);
}
void Extent::AddF(float x, float y, float z) { Add(x, y, z); }
void Extent::Add1(double x) { AddPoint(1, &x); }
void Extent::Add2(double x, double y) { const double p[2] = {x, y}; AddPoint(2, p); }
void Extent::Add3(double x, double y, double z) { const double p[3] = {x, y, z}; AddPoint(3, p); }

void Extent::GetMin(double* x, double* y, double* z) const {
    if (!CanReport()) return;
    *x = minX; *y = dimension >= 2 ? minY : 0; *z = dimension >= 3 ? minZ : 0;
}
void Extent::GetMax(double* x, double* y, double* z) const {
    if (!CanReport()) return;
    *x = maxX; *y = dimension >= 2 ? maxY : 0; *z = dimension >= 3 ? maxZ : 0;
}
void Extent::GetMinF(float* x, float* y, float* z) const {
    if (!CanReport()) return;
    double a, b, c;
    GetMin(&a, &b, &c);
    *x = float(a); *y = float(b); *z = float(c);
}
void Extent::GetMaxF(float* x, float* y, float* z) const {
    if (!CanReport()) return;
    double a, b, c;
    GetMax(&a, &b, &c);
    *x = float(a); *y = float(b); *z = float(c);
}
void Extent::GetMin1(double* x) const { if (CanReport()) *x = minX; }
void Extent::GetMax1(double* x) const { if (CanReport()) *x = maxX; }
void Extent::GetMin1F(float* x) const { if (CanReport()) *x = float(minX); }
void Extent::GetMax1F(float* x) const { if (CanReport()) *x = float(maxX); }

void Extent::GetSize(double* x, double* y, double* z) const {
    if (empty) return;
    *x = dimension >= 1 ? std::fabs(maxX - minX) : 0;
    *y = dimension >= 2 ? std::fabs(maxY - minY) : 0;
    *z = dimension >= 3 ? std::fabs(maxZ - minZ) : 0;
}
void Extent::GetSizeF(float* x, float* y, float* z) const {
    if (empty) return;
    double a, b, c;
    GetSize(&a, &b, &c);
    *x = float(a); *y = float(b); *z = float(c);
}

void Extent::GetCenterRadius(double* cx, double* cy, double* cz, double* r) const {
    if (empty) return;
    *cx = dimension >= 1 ? (minX + maxX) / 2 : 0;
    *cy = dimension >= 2 ? (minY + maxY) / 2 : 0;
    *cz = dimension >= 3 ? (minZ + maxZ) / 2 : 0;
    double hx = (maxX - minX) / 2, hy = (maxY - minY) / 2, hz = (maxZ - minZ) / 2;
    if (dimension == 1) *r = hx;
    else if (dimension == 2) *r = std::sqrt(hx * hx + hy * hy);
    else if (dimension == 3) *r = std::sqrt(hx * hx + hy * hy + hz * hz);
    else *r = 0;
}

void Extent::GetCenterRadiusF(float* cx, float* cy, float* cz, float* r) const {
    if (empty) return;
    *cx = dimension >= 1 ? float((minX + maxX) / 2) : 0;
    *cy = dimension >= 2 ? float((minY + maxY) / 2) : 0;
    *cz = dimension >= 3 ? float((minZ + maxZ) / 2) : 0;
    float hx = float((maxX - minX) / 2), hy = float((maxY - minY) / 2), hz = float((maxZ - minZ) / 2);
    float sum = 0;
    if (dimension >= 1) sum = hx * hx;
    if (dimension >= 2) sum = sum + hy * hy;
    if (dimension >= 3) sum = sum + hz * hz;
    *r = dimension == 1 ? hx : std::sqrt(sum);
}

// ---- Quaternions ----

void M3D_QuatSet(M3D_Quat q, double w, double x, double y, double z) { q[0] = w; q[1] = x; q[2] = y; q[3] = z; }

void M3D_QuatFromAxisAngle(M3D_Quat q, double angle, const M3D_Vector axis) {
    double a[3] = {axis[0], axis[1], axis[2]};
    M3D_VecNormalize(a);
    double s = std::sin(angle / 2);
    M3D_QuatSet(q, std::cos(angle / 2), s * a[0], s * a[1], s * a[2]);
}

void M3D_QuatNormalize(M3D_Quat q) {
    double n2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    double n = n2 > 0 ? std::sqrt(n2) : n2;
    for (int i = 0; i < 4; ++i) q[i] /= n;
}

void M3D_QuatMultiply(const M3D_Quat a, const M3D_Quat b, M3D_Quat out) {
    const double* va = a + 1;
    const double* vb = b + 1;
    double c[3];
    M3D_VecCross(va, vb, c);
    double r[4];
    r[0] = a[0] * b[0] - Dot(va, vb);
    for (int i = 0; i < 3; ++i) r[i + 1] = a[0] * vb[i] + b[0] * va[i] + c[i];
    for (int i = 0; i < 4; ++i) out[i] = r[i];
}

void M3D_QuatAdd(const M3D_Quat a, const M3D_Quat b, M3D_Quat out) { for (int i = 0; i < 4; ++i) out[i] = a[i] + b[i]; }
void M3D_QuatScale(const M3D_Quat q, double k, M3D_Quat out) { for (int i = 0; i < 4; ++i) out[i] = k * q[i]; }

void M3D_QuatFromEuler(int16_t code, M3D_Quat out, const double angles[3]) {
    double qx[4], qy[4], qz[4];
    const double ax[3] = {1, 0, 0}, ay[3] = {0, 1, 0}, az[3] = {0, 0, 1};
    M3D_QuatFromAxisAngle(qx, angles[0], ax);
    M3D_QuatFromAxisAngle(qy, angles[1], ay);
    M3D_QuatFromAxisAngle(qz, angles[2], az);
    const double *first, *second, *third;
    switch (code) {
    case 1: first = qz; second = qy; third = qx; break;
    case 2: first = qy; second = qz; third = qx; break;
    case 3: first = qz; second = qx; third = qy; break;
    case 4: first = qx; second = qz; third = qy; break;
    case 5: first = qy; second = qx; third = qz; break;
    case 6: first = qx; second = qy; third = qz; break;
    default: M3D_QuatSet(out, 1, 0, 0, 0); return;
    }
    double r[4];
    M3D_QuatMultiply(first, second, r);
    M3D_QuatMultiply(r, third, out);
}

void M3D_QuatToMatrix(const M3D_Quat q, M3D_Matrix m) {
    double w = q[0], x = q[1], y = q[2], z = q[3];
    M3D_MatIdentity(m);
    m[0][0] = 1 - 2 * y * y - 2 * z * z; m[0][1] = 2 * x * y + 2 * w * z;     m[0][2] = 2 * x * z - 2 * w * y;
    m[1][0] = 2 * x * y - 2 * w * z;     m[1][1] = 1 - 2 * x * x - 2 * z * z; m[1][2] = 2 * y * z + 2 * w * x;
    m[2][0] = 2 * x * z + 2 * w * y;     m[2][1] = 2 * y * z - 2 * w * x;     m[2][2] = 1 - 2 * x * x - 2 * y * y;
}

void M3D_MatToQuat(const M3D_Matrix m, M3D_Quat q) {
    double w2 = (m[0][0] + 1 + m[1][1] + m[2][2]) * 0.25;
    if (w2 > 1e-200) {
        double w = std::sqrt(w2), d = 4 * w;
        M3D_QuatSet(q, w, (m[1][2] - m[2][1]) / d, (m[2][0] - m[0][2]) / d, (m[0][1] - m[1][0]) / d);
        return;
    }
    double x2 = -(m[1][1] + m[2][2]) * 0.5;
    if (x2 > 1e-200) {
        double x = std::sqrt(x2);
        M3D_QuatSet(q, 0, x, m[0][1] / (2 * x), m[0][2] / (2 * x));
        return;
    }
    double y2 = (1 - m[2][2]) * 0.5;
    if (y2 > 1e-200) {
        double y = std::sqrt(y2);
        M3D_QuatSet(q, 0, 0, y, m[1][2] / (2 * y));
        return;
    }
    M3D_QuatSet(q, 0, 0, 0, 1);
}
