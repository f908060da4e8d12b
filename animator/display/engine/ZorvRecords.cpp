// The engine's value records and matrix library.
#include "animator/display/engine/ZorvRecords.h"

#include "framework/util/FWRect.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <new>

namespace Engine3D {

// ---- Colour -------------------------------------------------------------------------------------------------

void Zorv_Color::SetRGB(uint8_t r, uint8_t g, uint8_t b) {
    red = r * kZorvByteToFloat, green = g * kZorvByteToFloat, blue = b * kZorvByteToFloat, alpha = 1.0f;
}

void Zorv_Color::SetRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    red = r * kZorvByteToFloat, green = g * kZorvByteToFloat, blue = b * kZorvByteToFloat;
    alpha = a * kZorvByteToFloat;
}

bool Zorv_Color::Differs(const Zorv_Color& o) const {
    return std::fabs(red - o.red) > 0.001f || std::fabs(green - o.green) > 0.001f ||
           std::fabs(blue - o.blue) > 0.001f || std::fabs(alpha - o.alpha) > 0.001f;
}

void Zorv_Material::Reset(const Zorv_Color& diffuseColor) {
    diffuse = diffuseColor;
    ambient = specular = emission = Zorv_Color(0.0f, 0.0f, 0.0f, 0.0f);
    shininess = 0.0f;
}

bool Zorv_Material::Differs(const Zorv_Material& o) const {
    return ambient.Differs(o.ambient) || diffuse.Differs(o.diffuse) || specular.Differs(o.specular) ||
           emission.Differs(o.emission) || std::fabs(shininess - o.shininess) > 0.001f;
}

// ---- Matrix -------------------------------------------------------------------------------------------------

namespace {

// Column-major product into a fresh array: (a . b)[c*4 + r].
void Multiply(const float a[16], const float b[16], float out[16]) {
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += double(a[k * 4 + row]) * double(b[c * 4 + k]);
            r[c * 4 + row] = float(sum);
        }
    for (int i = 0; i < 16; ++i) out[i] = r[i];
}

} // namespace

void Zorv_Matrix::SetIdentity() {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Zorv_Matrix::SetFromDouble(const double values[16]) {
    for (int i = 0; i < 16; ++i) m[i] = float(values[i]);
}

void Zorv_Matrix::AsDouble(double out[16]) const {
    for (int i = 0; i < 16; ++i) out[i] = m[i];
}

void Zorv_Matrix::Transform(float& x, float& y, float& z) const {
    const float rx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const float ry = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float rz = m[2] * x + m[6] * y + m[10] * z + m[14];
    x = rx, y = ry, z = rz;
}

void Zorv_Matrix::Transform(Zorv_Point& p) const { Transform(p.x, p.y, p.z); }

bool Zorv_Matrix::PreservesLength() const {
    const Zorv_Point units[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    for (Zorv_Point p : units) {
        Transform(p);
        if (!(std::fabs(p.x * p.x + p.y * p.y + p.z * p.z - 1.0f) < 0.001f)) return false;
    }
    return true;
}

void Zorv_Matrix::Scale(double sx, double sy, double sz) {
    if (sx == 0.0) sx = 1e-16;
    if (sy == 0.0) sy = 1e-16;
    if (sz == 0.0) sz = 1e-16;
    for (int c = 0; c < 4; ++c) {
        m[4 * c] = float(m[4 * c] * sx);
        m[4 * c + 1] = float(m[4 * c + 1] * sy);
        m[4 * c + 2] = float(m[4 * c + 2] * sz);
    }
}

void Zorv_Matrix::Translate(double tx, double ty, double tz) {
    for (int c = 0; c < 4; ++c) {
        const double w = m[4 * c + 3];
        m[4 * c] = float(m[4 * c] + tx * w);
        m[4 * c + 1] = float(m[4 * c + 1] + ty * w);
        m[4 * c + 2] = float(m[4 * c + 2] + tz * w);
    }
}

void Zorv_Matrix::SetViewRotation(double dx, double dy, double dz, double ux, double uy, double uz) {
    SetIdentity();
    double s[3] = {dy * uz - dz * uy, dz * ux - dx * uz, dx * uy - dy * ux};
    const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (double& c : s) c /= sl;
    const double dl = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double f[3] = {-dx / dl, -dy / dl, -dz / dl};
    const double v[3] = {f[1] * s[2] - f[2] * s[1], f[2] * s[0] - f[0] * s[2], f[0] * s[1] - f[1] * s[0]};
    for (int i = 0; i < 3; ++i) {
        m[4 * i] = float(s[i]);
        m[4 * i + 1] = float(v[i]);
        m[4 * i + 2] = float(f[i]);
    }
}

void Zorv_Matrix::LookAt(double ex, double ey, double ez, double dx, double dy, double dz, double ux, double uy,
                         double uz) {
    Zorv_Matrix translation;
    translation.Translate(-ex, -ey, -ez);
    SetViewRotation(dx, dy, dz, ux, uy, uz);
    Multiply(m, translation.m, m);
}

void Zorv_Matrix::SetRotation(double x, double y, double z, double angle) {
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    m[0] = float(x * x + c * (1 - x * x)), m[1] = float(x * y * t - z * s), m[2] = float(x * z * t + y * s);
    m[4] = float(x * y * t + z * s), m[5] = float(y * y + c * (1 - y * y)), m[6] = float(y * z * t - x * s);
    m[8] = float(x * z * t - y * s), m[9] = float(y * z * t + x * s), m[10] = float(z * z + c * (1 - z * z));
    m[3] = m[7] = m[11] = m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

bool Zorv_Matrix::SetRotationToward(double x, double y, double z) {
    const double lengthSquared = x * x + y * y + z * z;
    if (!(lengthSquared > 0.0)) {
        SetIdentity();
        return false;
    }
    const double length = std::sqrt(lengthSquared);
    const double nx = x / length, ny = y / length, nz = z / length;
    if (nz == 1.0) {
        SetIdentity();
        return false;
    }
    // The axis n x z, normalised so the matrix is a true rotation; SetRotation's matrix turns by minus
    // its angle, so minus the angle between n and z brings n onto +z. n = -z has no axis: the zero axis
    // with a half turn gives the point reflection that maps -z onto +z.
    const double axisLength = std::sqrt(nx * nx + ny * ny);
    if (axisLength > 0.0)
        SetRotation(ny / axisLength, -nx / axisLength, 0.0, -std::acos(nz));
    else
        SetRotation(0.0, 0.0, 0.0, std::acos(nz));
    return true;
}

void Zorv_Matrix::PreMultiply(const Zorv_Matrix& other) { Multiply(other.m, m, m); }

void Zorv_Matrix::Transpose() {
    for (int c = 0; c < 4; ++c)
        for (int r = c + 1; r < 4; ++r) {
            const float t = m[c * 4 + r];
            m[c * 4 + r] = m[r * 4 + c];
            m[r * 4 + c] = t;
        }
}

void Zorv_Matrix::Invert() {
    double a[4][4];   // a[row][column]
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[r][c] = m[c * 4 + r];
    int order[4] = {0, 1, 2, 3};
    double scale[4];
    for (int r = 0; r < 4; ++r) {
        scale[r] = 0.0;
        for (int c = 0; c < 4; ++c) scale[r] = std::fmax(scale[r], std::fabs(a[r][c]));
    }
    // Forward elimination; the multipliers stay in the lower part.
    for (int k = 0; k < 3; ++k) {
        int best = k;
        double bestRatio = -1.0;
        for (int i = k; i < 4; ++i) {
            const double ratio = std::fabs(a[order[i]][k]) / scale[order[i]];
            if (ratio > bestRatio) bestRatio = ratio, best = i;
        }
        std::swap(order[k], order[best]);
        const int p = order[k];
        for (int i = k + 1; i < 4; ++i) {
            const int r = order[i];
            const double factor = a[r][k] / a[p][k];
            a[r][k] = factor;
            for (int c = k + 1; c < 4; ++c) a[r][c] -= factor * a[p][c];
        }
    }
    for (int column = 0; column < 4; ++column) {
        double y[4], x[4];
        for (int i = 0; i < 4; ++i) {
            double sum = (order[i] == column) ? 1.0 : 0.0;
            for (int j = 0; j < i; ++j) sum -= a[order[i]][j] * y[j];
            y[i] = sum;
        }
        for (int i = 3; i >= 0; --i) {
            double sum = y[i];
            for (int j = i + 1; j < 4; ++j) sum -= a[order[i]][j] * x[j];
            x[i] = sum / a[order[i]][i];
        }
        for (int r = 0; r < 4; ++r) m[column * 4 + r] = float(x[r]);
    }
}

// ---- Pixel block --------------------------------------------------------------------------------------------

std::unique_ptr<Zorv_PixelBlock> Zorv_PixelBlock::Make(int32_t width, int32_t height) {
    if (width < 0 || height < 0) return nullptr;
    std::unique_ptr<Zorv_PixelBlock> block(new (std::nothrow) Zorv_PixelBlock);
    if (!block) return nullptr;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4u;
    block->pixels.reset(new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1]());
    if (!block->pixels) return nullptr;
    block->width = width, block->height = height, block->rowBytes = width * 4;
    return block;
}

// ---- Texture size -------------------------------------------------------------------------------------------

namespace {

// Exponent of the smallest power of two that is at least n (at most 32 doublings).
int PowerUp(int n) {
    int exponent = 0;
    long long value = 1;
    while (value < n && exponent < 32) value <<= 1, ++exponent;
    return exponent;
}

} // namespace

void Zorv_FitTextureSize(const FWRect& region, int maxSize, int& width, int& height) {
    const int w = region.Width(), h = region.Height();
    if (w > h) {
        width = 1 << std::min(PowerUp(w), std::min(PowerUp(maxSize), 30));
        height = 1 << std::min(PowerUp(int(double(h) / double(w) * width)), 30);
    } else {
        height = 1 << std::min(PowerUp(h), std::min(PowerUp(maxSize), 30));
        width = h > 0 ? 1 << std::min(PowerUp(int(double(w) / double(h) * height)), 30) : 1;
    }
}

} // namespace Engine3D
