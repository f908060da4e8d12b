// Typed vectors and matrices: one template per operation, instantiated for the four kinds.
#include "util/Mat.h"

#include <cmath>

namespace {

template <class K> struct Kind;
template <> struct Kind<Mat44d> { using S = double; static constexpr int n = 4; static constexpr double sumStart = 10.0; };
template <> struct Kind<Mat44f> { using S = float;  static constexpr int n = 4; static constexpr double sumStart = 1.0; };
template <> struct Kind<Mat33d> { using S = double; static constexpr int n = 3; static constexpr double sumStart = 10.0; };
template <> struct Kind<Mat33f> { using S = float;  static constexpr int n = 3; static constexpr double sumStart = 1.0; };

template <class K> constexpr K MakeIdentity() {
    K k{};
    for (int i = 0; i < Kind<K>::n; ++i) k.m[i][i] = 1;
    return k;
}
template <class K> constexpr K kIdentity = MakeIdentity<K>();

template <class K> void Identity(K* m) { *m = kIdentity<K>; }

template <class K> void Transpose(K* dst, const K& src) {
    for (int i = 0; i < Kind<K>::n; ++i)
        for (int j = 0; j < Kind<K>::n; ++j) dst->m[i][j] = src.m[j][i];
}

template <class K> void SwapColumns(K* dst, const K& src, int a, int b) {
    *dst = src;
    for (int i = 0; i < Kind<K>::n; ++i) {
        dst->m[i][a] = src.m[i][b];
        dst->m[i][b] = src.m[i][a];
    }
}

template <class K> void NegateColumn(K* m, int c) {
    for (int i = 0; i < Kind<K>::n; ++i) m->m[i][c] = -m->m[i][c];
}

template <class K> bool IsIdentity(const K* m) {
    constexpr int n = Kind<K>::n;
    for (int i = 0; i < n; ++i)
        if (m->m[i][i] != 1.0) return false;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j && double(m->m[i][j]) + 1.0 != 1.0) return false;
    return true;
}

template <class K> bool LinearSumIsNull(const K* m) {
    using S = typename Kind<K>::S;
    const S start = S(Kind<K>::sumStart);
    S sum = start;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) sum = S(sum + m->m[i][j]);
    return sum == start;
}

template <class K> bool IsRightHanded(const K* m) {
    const auto& r = m->m;
    double cx = double(r[0][1]) * r[1][2] - double(r[0][2]) * r[1][1];
    double cy = double(r[0][2]) * r[1][0] - double(r[0][0]) * r[1][2];
    double cz = double(r[0][0]) * r[1][1] - double(r[0][1]) * r[1][0];
    return cx * r[2][0] + cy * r[2][1] + cz * r[2][2] > 0;
}

template <class K> void PostMultiply(K* a, const K* b) {
    using S = typename Kind<K>::S;
    constexpr int n = Kind<K>::n;
    const K copy = *a;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = 0;
            for (int k = 0; k < n; ++k) sum += double(copy.m[i][k]) * b->m[k][j];
            a->m[i][j] = S(sum);
        }
}

template <class K> void PreMultiply(K* a, const K* b) {
    using S = typename Kind<K>::S;
    constexpr int n = Kind<K>::n;
    for (int j = 0; j < n; ++j) {
        double column[4];
        for (int i = 0; i < n; ++i) column[i] = a->m[i][j];
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            for (int k = 0; k < n; ++k) sum += double(b->m[i][k]) * column[k];
            a->m[i][j] = S(sum);
        }
    }
}

// Keeps a scaled matrix invertible.
double ScaleFactor(double f) {
    if (std::fabs(f) < 1e-10) return f < 0 ? -1e-10 : 1e-10;
    return f;
}

template <class K> void Scale(K* m, double x, double y, double z) {
    using S = typename Kind<K>::S;
    x = ScaleFactor(x); y = ScaleFactor(y); z = ScaleFactor(z);
    for (int i = 0; i < Kind<K>::n; ++i) {
        m->m[i][0] = S(m->m[i][0] * x);
        m->m[i][1] = S(m->m[i][1] * y);
        m->m[i][2] = S(m->m[i][2] * z);
    }
}

template <class K> void ShearXYByZ(K* m, double k) {
    using S = typename Kind<K>::S;
    for (int i = 0; i < Kind<K>::n; ++i) {
        double t = k * m->m[i][2];
        m->m[i][0] = S(m->m[i][0] + t);
        m->m[i][1] = S(m->m[i][1] + t);
    }
}

template <class K> void Translate(K* m, double x, double y, double z) {
    using S = typename Kind<K>::S;
    for (int i = 0; i < 4; ++i) {
        double w = m->m[i][3];
        m->m[i][0] = S(m->m[i][0] + x * w);
        m->m[i][1] = S(m->m[i][1] + y * w);
        m->m[i][2] = S(m->m[i][2] + z * w);
    }
}

// Rotates the pair of columns (a, b) of every row: a' = a·c − b·s, b' = a·s + b·c.
template <class K> void RotateColumns(K* m, int a, int b, double s, double c) {
    using S = typename Kind<K>::S;
    for (int i = 0; i < Kind<K>::n; ++i) {
        double va = m->m[i][a], vb = m->m[i][b];
        m->m[i][a] = S(va * c - vb * s);
        m->m[i][b] = S(va * s + vb * c);
    }
}

template <class K> void RotateAxis(K* m, double ax, double ay, double az, double angle) {
    using S = typename Kind<K>::S;
    double len2 = ax * ax + ay * ay + az * az;
    if (!(len2 > 0)) return;
    double len = std::sqrt(len2);
    double x = ax / len, y = ay / len, z = az / len;
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    K r = kIdentity<K>;
    r.m[0][0] = S(c + x * x * t);     r.m[0][1] = S(x * y * t + z * s); r.m[0][2] = S(x * z * t - y * s);
    r.m[1][0] = S(x * y * t - z * s); r.m[1][1] = S(c + y * y * t);     r.m[1][2] = S(y * z * t + x * s);
    r.m[2][0] = S(x * z * t + y * s); r.m[2][1] = S(y * z * t - x * s); r.m[2][2] = S(c + z * z * t);
    PostMultiply(m, &r);
}

template <class S> void Normalize3(S* x, S* y, S* z) {
    double l2 = double(*x) * *x + double(*y) * *y + double(*z) * *z;
    if (l2 > 0) {
        double k = 1 / std::sqrt(l2);
        *x = S(*x * k); *y = S(*y * k); *z = S(*z * k);
    } else {
        *x = 0; *y = 0; *z = 1;
    }
}

template <class S> void Cross3(S ax, S ay, S az, S bx, S by, S bz, S* x, S* y, S* z) {
    S rx = S(double(ay) * bz - double(az) * by);
    S ry = S(double(az) * bx - double(ax) * bz);
    S rz = S(double(ax) * by - double(ay) * bx);
    *x = rx; *y = ry; *z = rz;
}

template <class K> void AlignZ(K* m, typename Kind<K>::S dx, typename Kind<K>::S dy, typename Kind<K>::S dz) {
    using S = typename Kind<K>::S;
    if (dx == 0 && dy == 0 && dz == 1) return;
    Normalize3<S>(&dx, &dy, &dz);
    if (dx == 0 && dy == 0 && dz == 1) return;
    S ax, ay, az;
    if (std::fabs(dx) >= 1.0 / 64 || std::fabs(dy) >= 1.0 / 64) {
        ax = -dy; ay = dx; az = 0;
    } else {
        ax = dz; ay = 0; az = -dx;
    }
    Normalize3<S>(&ax, &ay, &az);
    S bx, by, bz;
    Cross3<S>(dx, dy, dz, ax, ay, az, &bx, &by, &bz);
    Normalize3<S>(&bx, &by, &bz);
    K r = kIdentity<K>;
    r.m[0][0] = ax; r.m[0][1] = ay; r.m[0][2] = az;
    r.m[1][0] = bx; r.m[1][1] = by; r.m[1][2] = bz;
    r.m[2][0] = dx; r.m[2][1] = dy; r.m[2][2] = dz;
    PostMultiply(m, &r);
}

// Gaussian elimination with scaled partial pivoting; ties keep the earlier position.
template <class K> void Decompose(K* a, int* perm) {
    using S = typename Kind<K>::S;
    constexpr int n = Kind<K>::n;
    S scale[4];
    for (int i = 0; i < n; ++i) {
        perm[i] = i;
        S largest = 0;
        for (int j = 0; j < n; ++j)
            if (std::fabs(a->m[i][j]) > largest) largest = std::fabs(a->m[i][j]);
        scale[i] = largest;
    }
    for (int k = 0; k < n - 1; ++k) {
        double best = 0;
        int chosen = k;
        for (int i = k; i < n; ++i) {
            double ratio = std::fabs(double(a->m[perm[i]][k])) / scale[perm[i]];
            if (ratio > best) { best = ratio; chosen = i; }
        }
        int t = perm[k]; perm[k] = perm[chosen]; perm[chosen] = t;
        for (int i = k + 1; i < n; ++i) {
            S factor = S(double(a->m[perm[i]][k]) / a->m[perm[k]][k]);
            for (int j = k + 1; j < n; ++j)
                a->m[perm[i]][j] = S(a->m[perm[i]][j] - double(factor) * a->m[perm[k]][j]);
            a->m[perm[i]][k] = factor;
        }
    }
}

template <class K> void LUSolve(const K* lu, typename Kind<K>::S* b, typename Kind<K>::S* x, const int* perm) {
    using S = typename Kind<K>::S;
    constexpr int n = Kind<K>::n;
    for (int i = 0; i < n - 1; ++i)
        for (int j = i + 1; j < n; ++j)
            b[perm[j]] = S(b[perm[j]] - double(lu->m[perm[j]][i]) * b[perm[i]]);
    x[n - 1] = S(double(b[perm[n - 1]]) / lu->m[perm[n - 1]][n - 1]);
    for (int i = n - 2; i >= 0; --i) {
        S sum = b[perm[i]];
        for (int j = i + 1; j < n; ++j) sum = S(sum - double(lu->m[perm[i]][j]) * x[j]);
        x[i] = S(double(sum) / lu->m[perm[i]][i]);
    }
}

template <class K> void Invert(K* dst, K a) {
    using S = typename Kind<K>::S;
    constexpr int n = Kind<K>::n;
    int perm[4];
    Decompose(&a, perm);
    K result;
    for (int c = 0; c < n; ++c) {
        S b[4], x[4];
        for (int i = 0; i < n; ++i) b[i] = kIdentity<K>.m[c][i];
        LUSolve(&a, b, x, perm);
        for (int i = 0; i < n; ++i) result.m[i][c] = x[i];
    }
    *dst = result;
}

template <class K> void InvertTranspose(K* m) {
    Invert(m, *m);
    Transpose(m, K(*m));
}

template <class K> void ToEulerXYZ(const K* k, double* x, double* y, double* z) {
    const auto& m = k->m;
    double sy = -double(m[0][2]);
    double cy = std::sqrt(1 - sy * sy);
    if (cy > 1e-6) {
        *x = std::atan2(m[1][2] / cy, m[2][2] / cy);
        *z = std::atan2(m[0][1] / cy, m[0][0] / cy);
    } else {
        *x = std::atan2(-double(m[2][1]), double(m[1][1]));
        *z = std::atan2(0.0, 1.0);
    }
    *y = std::atan2(sy, cy);
}

template <class A, class B> void UpperLeft3(A* dst, const B* src) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) dst->m[i][j] = src->m[i][j];
}

template <class K> void NormalizeRows(K* m) {
    using S = typename Kind<K>::S;
    for (int i = 0; i < 3; ++i) {
        double l2 = double(m->m[i][0]) * m->m[i][0] + double(m->m[i][1]) * m->m[i][1] + double(m->m[i][2]) * m->m[i][2];
        if (l2 == 1.0) continue;
        if (l2 + 1.0 == 1.0) {
            m->m[i][0] = 1; m->m[i][1] = 0; m->m[i][2] = 0;
            continue;
        }
        double k = 1 / std::sqrt(l2);
        for (int j = 0; j < 3; ++j) m->m[i][j] = S(m->m[i][j] * k);
    }
}

template <class K> double Determinant3(const K* k) {
    const auto& m = k->m;
    return double(m[0][0]) * m[1][1] * m[2][2] + double(m[0][1]) * m[1][2] * m[2][0] + double(m[0][2]) * m[1][0] * m[2][1]
         - double(m[2][0]) * m[1][1] * m[0][2] - double(m[2][2]) * m[0][1] * m[1][0] - double(m[2][1]) * m[0][0] * m[1][2];
}

// Affine point transform by a Mat44d, computed in double.
void Affine(double& x, double& y, double& z, const Mat44d* k) {
    const auto& m = k->m;
    double rx = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    double ry = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    double rz = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
    x = rx; y = ry; z = rz;
}

void Project(double& x, double& y, double& z, const Mat44d* k) {
    const auto& m = k->m;
    double w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
    Affine(x, y, z, k);
    if (w == 1.0) return;
    if (w == 0) { x = y = z = 0; return; }
    double r = 1 / w;
    x *= r; y *= r; z *= r;
}

} // namespace

#define SUITE_MAT_KIND_DEFINITIONS(K, S)                                                              \
    void K##_Identity(K* m) { Identity(m); }                                                          \
    void K##_Transpose(K* dst, K src) { Transpose(dst, src); }                                        \
    void K##_SwapXY(K* dst, K src) { SwapColumns(dst, src, 0, 1); }                                   \
    void K##_SwapXZ(K* dst, K src) { SwapColumns(dst, src, 0, 2); }                                   \
    void K##_SwapYZ(K* dst, K src) { SwapColumns(dst, src, 1, 2); }                                   \
    void K##_MirrorX(K* m) { NegateColumn(m, 0); }                                                    \
    void K##_MirrorY(K* m) { NegateColumn(m, 1); }                                                    \
    void K##_MirrorZ(K* m) { NegateColumn(m, 2); }                                                    \
    bool K##_IsIdentity(const K* m) { return IsIdentity(m); }                                         \
    bool K##_LinearSumIsNull(const K* m) { return LinearSumIsNull(m); }                               \
    bool K##_IsRightHanded(const K* m) { return IsRightHanded(m); }                                   \
    void K##_PostMultiply(K* a, const K* b) { PostMultiply(a, b); }                                   \
    void K##_PreMultiply(K* a, const K* b) { PreMultiply(a, b); }                                     \
    void K##_Scale(K* m, S x, S y, S z) { Scale(m, x, y, z); }                                        \
    void K##_ShearXYByZ(K* m, S k) { ShearXYByZ(m, k); }                                              \
    void K##_RotateX(K* m, S s, S c) { RotateColumns(m, 1, 2, s, c); }                                \
    void K##_RotateY(K* m, S s, S c) { RotateColumns(m, 2, 0, s, c); }                                \
    void K##_RotateZ(K* m, S s, S c) { RotateColumns(m, 0, 1, s, c); }                                \
    void K##_RotateAxis(K* m, S ax, S ay, S az, S angle) { RotateAxis(m, ax, ay, az, angle); }       \
    void K##_AlignZ(K* m, S dx, S dy, S dz) { AlignZ(m, dx, dy, dz); }                                \
    void K##_Invert(K* dst, K src) { Invert(dst, src); }                                              \
    void K##_LUSolve(const K* lu, S* b, S* x, const int* perm) { LUSolve(lu, b, x, perm); }           \
    void K##_InvertTranspose(K* m) { InvertTranspose(m); }

SUITE_MAT_KIND_DEFINITIONS(Mat44d, double)
SUITE_MAT_KIND_DEFINITIONS(Mat44f, float)
SUITE_MAT_KIND_DEFINITIONS(Mat33d, double)
SUITE_MAT_KIND_DEFINITIONS(Mat33f, float)
#undef SUITE_MAT_KIND_DEFINITIONS

void Mat44d_Copy(const Mat44d* src, Mat44d* dst) { *dst = *src; }
void Mat33d_Copy(const Mat33d* src, Mat33d* dst) { *dst = *src; }
double Mat33d_Determinant(const Mat33d* m) { return Determinant3(m); }
double Mat33f_Determinant(const Mat33f* m) { return Determinant3(m); }
void Mat33d_NormalizeRows(Mat33d* m) { NormalizeRows(m); }
void Mat33f_NormalizeRows(Mat33f* m) { NormalizeRows(m); }
void Mat44d_Translate(Mat44d* m, double x, double y, double z) { Translate(m, x, y, z); }
void Mat44f_Translate(Mat44f* m, float x, float y, float z) { Translate(m, x, y, z); }

void Mat33d_FromMat44d(Mat33d* dst, const Mat44d* src) { UpperLeft3(dst, src); }
void Mat33f_FromMat44f(Mat33f* dst, const Mat44f* src) { UpperLeft3(dst, src); }
void Mat44d_FromMat33d(Mat44d* dst, const Mat33d* src) { *dst = kIdentity<Mat44d>; UpperLeft3(dst, src); }
void Mat44f_FromMat33f(Mat44f* dst, const Mat33f* src) { *dst = kIdentity<Mat44f>; UpperLeft3(dst, src); }

void Mat44d_RotateXYZ(double* x, double* y, double* z, const Mat44d* k) {
    const auto& m = k->m;
    double rx = *x * m[0][0] + *y * m[1][0] + *z * m[2][0];
    double ry = *x * m[0][1] + *y * m[1][1] + *z * m[2][1];
    double rz = *x * m[0][2] + *y * m[1][2] + *z * m[2][2];
    *x = rx; *y = ry; *z = rz;
}

void Mat44d_RotateNormalXYZ(double* x, double* y, double* z, const Mat44d* m) {
    Mat44d_RotateXYZ(x, y, z, m);
    double len = std::sqrt(*x * *x + *y * *y + *z * *z);
    if (len == 0) { *x = 0; *y = 0; *z = 1; return; }
    *x /= len; *y /= len; *z /= len;
}

void Mat44d_TransformXYZ(double* x, double* y, double* z, const Mat44d* m) { Affine(*x, *y, *z, m); }

void Mat44d_TransformXYZf(float* x, float* y, float* z, const Mat44d* m) {
    double px = *x, py = *y, pz = *z;
    Affine(px, py, pz, m);
    *x = float(px); *y = float(py); *z = float(pz);
}

void Mat44d_TransformPoint3f(Point3f* p, const Mat44d* m) { Mat44d_TransformXYZf(&p->x, &p->y, &p->z, m); }
void Mat44d_TransformPoint3d(Point3d* p, const Mat44d* m) { Affine(p->x, p->y, p->z, m); }
void Mat44d_ProjectXYZ(double* x, double* y, double* z, const Mat44d* m) { Project(*x, *y, *z, m); }

void Mat44d_ProjectXYZf(float* x, float* y, float* z, const Mat44d* m) {
    double px = *x, py = *y, pz = *z;
    Project(px, py, pz, m);
    *x = float(px); *y = float(py); *z = float(pz);
}

void Mat44d_ProjectPoint3f(Point3f* p, const Mat44d* m) { Mat44d_ProjectXYZf(&p->x, &p->y, &p->z, m); }
void Mat44d_ProjectPoint3d(Point3d* p, const Mat44d* m) { Project(p->x, p->y, p->z, m); }

void Mat33d_TransformXYZ(double* x, double* y, double* z, const Mat33d* k) {
    const auto& m = k->m;
    double rx = *x * m[0][0] + *y * m[1][0] + *z * m[2][0];
    double ry = *x * m[0][1] + *y * m[1][1] + *z * m[2][1];
    double rz = *x * m[0][2] + *y * m[1][2] + *z * m[2][2];
    *x = rx; *y = ry; *z = rz;
}

void V3d_Normalize(double* x, double* y, double* z) { Normalize3(x, y, z); }
void V3f_Normalize(float* x, float* y, float* z) { Normalize3(x, y, z); }

bool V3d_NormalizeChecked(double* x, double* y, double* z) {
    if (!(*x * *x + *y * *y + *z * *z > 1e-6)) return false;
    Normalize3(x, y, z);
    return true;
}

bool V3f_NormalizeChecked(float* x, float* y, float* z) {
    if (!(double(*x) * *x + double(*y) * *y + double(*z) * *z > 1e-6)) return false;
    Normalize3(x, y, z);
    return true;
}

void V2d_Normalize(double* x, double* y) {
    double l2 = *x * *x + *y * *y;
    if (l2 > 0) { double l = std::sqrt(l2); *x /= l; *y /= l; } else { *x = 0; *y = 1; }
}

void V2f_Normalize(float* x, float* y) {
    double l2 = double(*x) * *x + double(*y) * *y;
    if (l2 > 0) { double l = std::sqrt(l2); *x = float(*x / l); *y = float(*y / l); } else { *x = 0; *y = 1; }
}

void V3d_Cross(double ax, double ay, double az, double bx, double by, double bz, double* x, double* y, double* z) {
    Cross3(ax, ay, az, bx, by, bz, x, y, z);
}
void V3f_Cross(float ax, float ay, float az, float bx, float by, float bz, float* x, float* y, float* z) {
    Cross3(ax, ay, az, bx, by, bz, x, y, z);
}
double V3d_Dot(double ax, double ay, double az, double bx, double by, double bz) { return ax * bx + ay * by + az * bz; }
double V3f_Dot(float ax, float ay, float az, float bx, float by, float bz) {
    return double(ax) * bx + double(ay) * by + double(az) * bz;
}

void V3d_CrossCross(double ax, double ay, double az, double bx, double by, double bz, double* x, double* y, double* z) {
    double cx, cy, cz;
    Cross3(ax, ay, az, bx, by, bz, &cx, &cy, &cz);
    Cross3(ax, ay, az, cx, cy, cz, x, y, z);
}
void V3f_CrossCross(float ax, float ay, float az, float bx, float by, float bz, float* x, float* y, float* z) {
    float cx, cy, cz;
    Cross3(ax, ay, az, bx, by, bz, &cx, &cy, &cz);
    Cross3(ax, ay, az, cx, cy, cz, x, y, z);
}

void V2d_Rotate(double s, double c, double* x, double* y) {
    double rx = *x * c - *y * s, ry = *x * s + *y * c;
    *x = rx; *y = ry;
}
void V2f_Rotate(float s, float c, float* x, float* y) {
    double rx = double(*x) * c - double(*y) * s, ry = double(*x) * s + double(*y) * c;
    *x = float(rx); *y = float(ry);
}

double Deg_Cos(double degrees) { return std::cos(degrees * 0.017453292519943295); }
double Deg_Acos(double x) { return std::acos(x) * 57.29577951308232; }
int Num_Sign(double value) { return value >= 0 ? 1 : -1; }
bool Num_IsNegligibleF(float value) { return double(value) + 1.0 == 1.0; }
bool Num_IsOneF(float value) { return value == 1.0f; }

void Mat44d_ToEulerXYZ(const Mat44d* m, double* x, double* y, double* z) { ToEulerXYZ(m, x, y, z); }
void Mat44f_ToEulerXYZ(const Mat44f* m, double* x, double* y, double* z) { ToEulerXYZ(m, x, y, z); }

// ---- Quat ----

void Quat_Add(const Quat* a, const Quat* b, Quat* out) { *out = {a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w}; }
void Quat_Sub(const Quat* a, const Quat* b, Quat* out) { *out = {a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w}; }

void Quat_Multiply(const Quat* a, const Quat* b, Quat* out) {
    Quat r;
    r.x = a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y;
    r.y = a->w * b->y + a->y * b->w + a->z * b->x - a->x * b->z;
    r.z = a->w * b->z + a->z * b->w + a->x * b->y - a->y * b->x;
    r.w = a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z;
    *out = r;
}

void Quat_Conjugate(const Quat* src, Quat* dst) { *dst = {-src->x, -src->y, -src->z, src->w}; }

void Quat_Inverse(const Quat* src, Quat* dst) {
    double n = src->x * src->x + src->y * src->y + src->z * src->z + src->w * src->w;
    *dst = {-src->x / n, -src->y / n, -src->z / n, src->w / n};
}

void Quat_Scale(double k, const Quat* q, Quat* out) { *out = {k * q->x, k * q->y, k * q->z, k * q->w}; }
double Quat_Dot(const Quat* a, const Quat* b) { return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w; }

void Quat_Square(const Quat* q, Quat* dst) {
    double w2 = 2 * q->w;
    *dst = {w2 * q->x, w2 * q->y, w2 * q->z, q->w * q->w - q->x * q->x - q->y * q->y - q->z * q->z};
}

void Quat_Exp(const Point3d* v, Quat* out) {
    double a = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    double f = a <= 1e-6 ? 1.0 : std::sin(a) / a;
    *out = {f * v->x, f * v->y, f * v->z, std::cos(a)};
}

void Quat_Log(const Quat* q, Quat* out) {
    double l = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
    double f = l <= 1e-6 ? 1.0 : std::atan2(l, q->w) / l;
    *out = {f * q->x, f * q->y, f * q->z, 0};
}

void Quat_Normalize(const Quat* q, Quat* dst) {
    double n2 = Quat_Dot(q, q);
    if (n2 > 1e-6) {
        double n = std::sqrt(n2);
        *dst = {q->x / n, q->y / n, q->z / n, q->w / n};
    } else {
        *dst = {0, 0, 0, 1};
    }
}

void Quat_Double(const Quat* p, const Quat* q, Quat* out) {
    double k = 2 * Quat_Dot(p, q);
    *out = {k * q->x - p->x, k * q->y - p->y, k * q->z - p->z, k * q->w - p->w};
}

void Quat_Bisect(const Quat* p, const Quat* q, Quat* out) {
    Quat sum;
    Quat_Add(p, q, &sum);
    double n2 = Quat_Dot(&sum, &sum);
    if (n2 > 1e-6) {
        double n = std::sqrt(n2);
        *out = {sum.x / n, sum.y / n, sum.z / n, sum.w / n};
    } else {
        *out = {-p->y, p->x, -p->w, p->z};
    }
}

void Quat_Slerp(double t, const Quat* a, const Quat* b, Quat* out) {
    if (t <= 0) { *out = *a; return; }
    if (t >= 1) { *out = *b; return; }
    double cosw = Quat_Dot(a, b);
    if (1 + cosw > 1e-6) {
        double k0, k1;
        if (1 - cosw > 1e-6) {
            double w = std::acos(cosw), s = std::sin(w);
            k0 = std::sin((1 - t) * w) / s;
            k1 = std::sin(t * w) / s;
        } else {
            k0 = 1 - t;
            k1 = t;
        }
        *out = {k0 * a->x + k1 * b->x, k0 * a->y + k1 * b->y, k0 * a->z + k1 * b->z, k0 * a->w + k1 * b->w};
    } else {
        const double pi = 3.141592653589793;
        double k0 = std::sin((0.5 - t) * pi), k1 = std::sin(t * pi);
        *out = {k0 * a->x - k1 * a->y, k0 * a->y + k1 * a->x, k0 * a->z - k1 * a->w, k0 * a->w + k1 * a->z};
    }
}

namespace {
// The same rotation on the hemisphere of the key: q itself, or -q when it points away.
Quat NearHemisphere(const Quat& q, const Quat& key) {
    if (Quat_Dot(&q, &key) >= 0) return q;
    return {-q.x, -q.y, -q.z, -q.w};
}
} // namespace

void Quat_Spline(double t, const Quat* q0, const Quat* q1, const Quat* q2, const Quat* q3, Quat* out) {
    Quat q2n = NearHemisphere(*q2, *q1);
    Quat q0n = NearHemisphere(*q0, *q1);
    Quat q3n = NearHemisphere(*q3, q2n);
    Quat c1, c2;
    Quat_Double(&q0n, q1, &c1);
    Quat_Bisect(&c1, &q2n, &c1);
    Quat_Double(&q3n, &q2n, &c2);
    Quat_Bisect(&c2, q1, &c2);
    Quat s1, s2, s3, s12, s23;
    Quat_Slerp(t, q1, &c1, &s1);
    Quat_Slerp(t, &c1, &c2, &s2);
    Quat_Slerp(t, &c2, q2, &s3);
    Quat_Slerp(t, &s1, &s2, &s12);
    Quat_Slerp(t, &s2, &s3, &s23);
    Quat_Slerp(t, &s12, &s23, out);
}

void Quat_ToMat44d(const Quat* q, Mat44d* k) {
    double x = q->x, y = q->y, z = q->z, w = q->w;
    *k = kIdentity<Mat44d>;
    auto& m = k->m;
    m[0][0] = 1 - 2 * y * y - 2 * z * z; m[0][1] = 2 * x * y + 2 * z * w;     m[0][2] = 2 * x * z - 2 * y * w;
    m[1][0] = 2 * x * y - 2 * z * w;     m[1][1] = 1 - 2 * x * x - 2 * z * z; m[1][2] = 2 * y * z + 2 * x * w;
    m[2][0] = 2 * x * z + 2 * y * w;     m[2][1] = 2 * y * z - 2 * x * w;     m[2][2] = 1 - 2 * x * x - 2 * y * y;
}

void Quat_ToMat44dColumns(const Quat* q, Mat44d* k) {
    double x = q->x, y = q->y, z = q->z, w = q->w;
    double n = x * x + y * y + z * z + w * w;
    *k = kIdentity<Mat44d>;
    if (!(n > 0)) return;
    double s = 2 / n;
    auto& m = k->m;
    m[0][0] = 1 - s * (y * y + z * z); m[0][1] = s * (x * y - z * w);     m[0][2] = s * (x * z + y * w);
    m[1][0] = s * (x * y + z * w);     m[1][1] = 1 - s * (x * x + z * z); m[1][2] = s * (y * z - x * w);
    m[2][0] = s * (x * z - y * w);     m[2][1] = s * (y * z + x * w);     m[2][2] = 1 - s * (x * x + y * y);
}

void Quat_FromMat44d(const Mat44d* k, Quat* q) {
    const auto& m = k->m;
    double w2 = (m[0][0] + 1 + m[1][1] + m[2][2]) * 0.25;
    if (w2 > 1e-200) {
        double w = std::sqrt(w2), d = 4 * w;
        *q = {(m[1][2] - m[2][1]) / d, (m[2][0] - m[0][2]) / d, (m[0][1] - m[1][0]) / d, w};
        return;
    }
    double x2 = -(m[1][1] + m[2][2]) * 0.5;
    if (x2 > 1e-200) {
        double x = std::sqrt(x2);
        *q = {x, m[0][1] / (2 * x), m[0][2] / (2 * x), 0};
        return;
    }
    double y2 = (1 - m[2][2]) * 0.5;
    if (y2 > 1e-200) {
        double y = std::sqrt(y2);
        *q = {0, y, m[1][2] / (2 * y), 0};
        return;
    }
    *q = {0, 0, 1, 0};
}

void Quat_Divide(const Quat* a, const Quat* b, Quat* out) {
    Quat inverse;
    Quat_Inverse(b, &inverse);
    Quat_Multiply(a, &inverse, out);
}

void Quat_Sqrt(const Quat* src, Quat* dst) {
    double n = std::sqrt(Quat_Dot(src, src));
    if (!(n > 0)) { *dst = {0, 0, 0, 0}; return; }
    Quat unit = {src->x / n, src->y / n, src->z / n, src->w / n};
    const Quat one = {0, 0, 0, 1};
    Quat half;
    Quat_Bisect(&unit, &one, &half);
    Quat_Scale(std::sqrt(n), &half, dst);
}

void Quat_FromMat44dLargest(const Mat44d* k, Quat* q) {
    const auto& m = k->m;
    double trace = m[0][0] + m[1][1] + m[2][2];
    if (trace >= m[0][0] && trace >= m[1][1] && trace >= m[2][2]) {
        double s = 2 * std::sqrt(1 + trace);
        *q = {(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, s / 4};
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        double s = 2 * std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]);
        *q = {s / 4, (m[0][1] + m[1][0]) / s, (m[2][0] + m[0][2]) / s, (m[1][2] - m[2][1]) / s};
    } else if (m[1][1] >= m[2][2]) {
        double s = 2 * std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]);
        *q = {(m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s};
    } else {
        double s = 2 * std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]);
        *q = {(m[2][0] + m[0][2]) / s, (m[1][2] + m[2][1]) / s, s / 4, (m[0][1] - m[1][0]) / s};
    }
    if (q->w < 0) *q = {-q->x, -q->y, -q->z, -q->w};
}
