// The engine's vector and matrix kit.
#include "renderengine/services/EngineMath.h"

#include <cmath>
#include <cstring>

void Vec_NormalizeD(double* x, double* y, double* z) {
    double squared = *x * *x + *y * *y + *z * *z;
    if (!(squared > 0.0)) {
        *x = 0.0;
        *y = 0.0;
        *z = 1.0;
        return;
    }
    double length = std::sqrt(squared);
    *x /= length;
    *y /= length;
    *z /= length;
}

void Vec_NormalizeF(float* x, float* y, float* z) {
    float squared = *x * *x + *y * *y + *z * *z;
    if (!(squared > 0.0f)) {
        *x = 0.0f;
        *y = 0.0f;
        *z = 1.0f;
        return;
    }
    float length = std::sqrt(squared);
    *x /= length;
    *y /= length;
    *z /= length;
}

void Vec_CrossD(double ax, double ay, double az, double bx, double by, double bz, double* x, double* y, double* z) {
    *x = ay * bz - az * by;
    *y = az * bx - ax * bz;
    *z = ax * by - ay * bx;
}

void Vec_Rotate2D(float s, float c, float* x, float* y) {
    float nx = c * *x - s * *y;
    float ny = c * *y + s * *x;
    *x = nx;
    *y = ny;
}

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void PointAlong(const double p[3], const double d[3], double t, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = p[i] + t * d[i];
}

// p + min(w, len) d when w > 0, else p.
void ClampedAlong(const double p[3], const double d[3], double w, double len, double out[3]) {
    if (w > 0.0) PointAlong(p, d, w < len ? w : len, out);
    else std::memcpy(out, p, sizeof(double) * 3);
}

}  // namespace

double Vec_SegmentDistance(const double p[3], const double d1[3], double len1, const double q[3],
                           const double d2[3], double len2) {
    double n[3];
    Vec_CrossD(d1[0], d1[1], d1[2], d2[0], d2[1], d2[2], &n[0], &n[1], &n[2]);
    double n2 = Dot(n, n);
    double x1[3], x2[3];
    std::memcpy(x1, p, sizeof x1);
    if (n2 > 0.0) {
        double w[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        double det = w[0] * (d2[1] * n[2] - d2[2] * n[1]) - w[1] * (d2[0] * n[2] - d2[2] * n[0]) +
                     w[2] * (d2[0] * n[1] - d2[1] * n[0]);
        ClampedAlong(p, d1, det / n2, len1, x1);
    }
    double v[3] = {x1[0] - q[0], x1[1] - q[1], x1[2] - q[2]};
    double u = Dot(d2, v);
    if (u >= 0.0 && u <= len2) {
        PointAlong(q, d2, u, x2);
    } else {
        PointAlong(q, d2, u > len2 ? len2 : 0.0, x2);
        double back[3] = {x2[0] - p[0], x2[1] - p[1], x2[2] - p[2]};
        ClampedAlong(p, d1, Dot(d1, back), len1, x1);
    }
    double e[3] = {x2[0] - x1[0], x2[1] - x1[1], x2[2] - x1[2]};
    return std::sqrt(Dot(e, e));
}

void Mat4_SetIdentity(double m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void Mat3_SetIdentity(double m[9]) {
    for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0 : 0.0;
}

bool Mat4_HasPositiveDeterminant(const double m[16]) {
    double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                 m[2] * (m[4] * m[9] - m[5] * m[8]);
    return det > 0.0;
}

namespace {

// Inverse of a 3x3 matrix a (row order) by LU decomposition with scaled partial pivoting.
void Invert3(const double a[3][3], double inverse[3][3]) {
    double lu[3][3];
    std::memcpy(lu, a, sizeof lu);
    double scale[3];
    for (int i = 0; i < 3; ++i) {
        double largest = 0.0;
        for (int j = 0; j < 3; ++j)
            if (std::fabs(lu[i][j]) > largest) largest = std::fabs(lu[i][j]);
        scale[i] = 1.0 / largest;
    }
    int order[3] = {0, 1, 2};
    for (int column = 0; column < 2; ++column) {
        int pivot = column;
        for (int r = column + 1; r < 3; ++r)
            if (std::fabs(lu[order[r]][column]) * scale[order[r]] > std::fabs(lu[order[pivot]][column]) * scale[order[pivot]])
                pivot = r;
        int swap = order[column];
        order[column] = order[pivot];
        order[pivot] = swap;
        int p = order[column];
        for (int r = column + 1; r < 3; ++r) {
            int row = order[r];
            double factor = lu[row][column] / lu[p][column];
            lu[row][column] = factor;
            for (int j = column + 1; j < 3; ++j) lu[row][j] -= factor * lu[p][j];
        }
    }
    for (int unit = 0; unit < 3; ++unit) {
        double y[3];
        for (int i = 0; i < 3; ++i) {
            double sum = (order[i] == unit) ? 1.0 : 0.0;
            for (int j = 0; j < i; ++j) sum -= lu[order[i]][j] * y[j];
            y[i] = sum;
        }
        double x[3];
        for (int i = 2; i >= 0; --i) {
            double sum = y[i];
            for (int j = i + 1; j < 3; ++j) sum -= lu[order[i]][j] * x[j];
            x[i] = sum / lu[order[i]][i];
        }
        for (int i = 0; i < 3; ++i) inverse[i][unit] = x[i];
    }
}

}  // namespace

void Mat4_InvertAffine(double out[16], const double m[16]) {
    double a[3][3], inverse[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = m[i * 4 + j];
    Invert3(a, inverse);
    double t[3] = {m[12], m[13], m[14]};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out[i * 4 + j] = inverse[i][j];
        out[i * 4 + 3] = 0.0;
    }
    for (int j = 0; j < 3; ++j) out[12 + j] = -(t[0] * inverse[0][j] + t[1] * inverse[1][j] + t[2] * inverse[2][j]);
    out[15] = 1.0;
}

void Mat3_Invert(double out[9], const double m[9]) {
    double a[3][3], inverse[3][3];
    std::memcpy(a, m, sizeof a);
    Invert3(a, inverse);
    std::memcpy(out, inverse, sizeof inverse);
}

namespace {

template <typename T, int N>
void MultiplyInto(T a[N * N], const T b[N * N]) {
    for (int i = 0; i < N; ++i) {
        T row[N];
        for (int j = 0; j < N; ++j) {
            T sum = 0;
            for (int k = 0; k < N; ++k) sum += a[i * N + k] * b[k * N + j];
            row[j] = sum;
        }
        for (int j = 0; j < N; ++j) a[i * N + j] = row[j];
    }
}

}  // namespace

void Mat4_Multiply(double a[16], const double b[16]) { MultiplyInto<double, 4>(a, b); }
void Mat4f_Multiply(float a[16], const float b[16]) { MultiplyInto<float, 4>(a, b); }
void Mat3f_Multiply(float a[9], const float b[9]) { MultiplyInto<float, 3>(a, b); }

void Mat4_PreMultiply(double a[16], const double b[16]) {
    double product[16];
    std::memcpy(product, b, sizeof product);
    MultiplyInto<double, 4>(product, a);
    std::memcpy(a, product, sizeof product);
}

void Mat3f_NormalizeRows(float m[9]) {
    for (int i = 0; i < 3; ++i) {
        float* row = m + 3 * i;
        float squared = row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
        if (squared == 1.0f) continue;
        if (squared + 1.0f == 1.0f) {
            row[0] = 1.0f;
            row[1] = 0.0f;
            row[2] = 0.0f;
            continue;
        }
        float length = std::sqrt(squared);
        for (int j = 0; j < 3; ++j) row[j] /= length;
    }
}

void Mat4_Translate(double m[16], double x, double y, double z) {
    for (int i = 0; i < 4; ++i) {
        m[i * 4 + 0] += x * m[i * 4 + 3];
        m[i * 4 + 1] += y * m[i * 4 + 3];
        m[i * 4 + 2] += z * m[i * 4 + 3];
    }
}

void Mat4_Scale(double m[16], double x, double y, double z) {
    auto guard = [](double f) { return std::fabs(f) < 1e-10 ? (f < 0.0 ? -1e-10 : 1e-10) : f; };
    double factors[3] = {guard(x), guard(y), guard(z)};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) m[i * 4 + j] *= factors[j];
}

void Mat4_TransformPoint(double* x, double* y, double* z, const double m[16]) {
    double px = *x, py = *y, pz = *z;
    *x = px * m[0] + py * m[4] + pz * m[8] + m[12];
    *y = px * m[1] + py * m[5] + pz * m[9] + m[13];
    *z = px * m[2] + py * m[6] + pz * m[10] + m[14];
}
