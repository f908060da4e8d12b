// The engine's value noise over its noise lattice: a smooth (quadratic B-spline) and a trilinear basis, and the
// two octave sums built on them.
#include <cmath>
#include <cstdint>

#include "renderengine/control/Cmra.h"
#include "renderengine/post/Vol.h"

namespace {

constexpr uint32_t kStepX = 74809041u, kStepY = 113448903u, kStepZ = 184734183u;

// A lattice cell and the fraction within it. Only the cell number modulo 2^32 reaches the lattice index, so far
// coordinates (octaves double them) wrap instead of overflowing.
struct Cell {
    uint32_t i;
    float f;
};

Cell CellOf(float v) {
    double d = v;
    if (!(std::fabs(d) < 9e18)) d = 0.0;
    const int64_t i = int64_t(d >= 0.0 ? d : d - 0.999999999);
    return {uint32_t(i), float(d - double(i))};
}

float Entry(uint32_t index) { return NoiseLattice[index & 4095u]; }

uint32_t Index(uint32_t i, uint32_t j, uint32_t k) { return i * kStepX + j * kStepY + k * kStepZ; }

void Weights(float f, float w[3]) {
    w[0] = 0.5f - f + f * f * 0.5f;
    w[1] = f + 0.5f - f * f;
    w[2] = f * f * 0.5f;
}

}  // namespace

float Noise_Value3(float x, float y, float z) {
    if (NoiseLattice == nullptr) return 0.5f;
    const Cell cx = CellOf(x), cy = CellOf(y), cz = CellOf(z);
    float wx[3], wy[3], wz[3];
    Weights(cx.f, wx);
    Weights(cy.f, wy);
    Weights(cz.f, wz);
    float sum = 0.0f;
    for (int c = 0; c < 3; ++c) {
        float plane = 0.0f;
        for (int b = 0; b < 3; ++b) {
            float row = 0.0f;
            for (uint32_t a = 0; a < 3; ++a)
                row += wx[a] * Entry(Index(cx.i + a, cy.i + uint32_t(b), cz.i + uint32_t(c)));
            plane += wy[b] * row;
        }
        sum += wz[c] * plane;
    }
    return sum;
}

float Noise_Linear3(float x, float y, float z) {
    if (NoiseLattice == nullptr) return 0.5f;
    const Cell cx = CellOf(x), cy = CellOf(y), cz = CellOf(z);
    float plane[2];
    for (int c = 0; c < 2; ++c) {
        float row[2];
        for (int b = 0; b < 2; ++b) {
            const float e0 = Entry(Index(cx.i, cy.i + uint32_t(b), cz.i + uint32_t(c)));
            const float e1 = Entry(Index(cx.i + 1, cy.i + uint32_t(b), cz.i + uint32_t(c)));
            row[b] = e0 + cx.f * (e1 - e0);
        }
        plane[c] = row[0] + cy.f * (row[1] - row[0]);
    }
    return plane[0] + cz.f * (plane[1] - plane[0]);
}

float Noise_Fractal(float x, float y, float z, float gain, float amplitude, int32_t firstOctaves, int32_t octaves) {
    float sum = 0.5f;
    for (int32_t i = 0; i < octaves; ++i) {
        const float v = i < firstOctaves ? Noise_Value3(x, y, z) : Noise_Linear3(x, y, z);
        sum += (v - 0.5f) * amplitude;
        x *= 2.0f, y *= 2.0f, z *= 2.0f;
        amplitude *= gain;
    }
    return sum;
}

float Noise_Marble(float x, float y, float z, float gain, float start, float amplitude, float frequency,
                   int32_t firstOctaves, int32_t octaves) {
    float sum = start - 6.0f * amplitude;
    for (int32_t i = 0; i < octaves; ++i) {
        const float v = i < firstOctaves ? Noise_Value3(x, y, z) : Noise_Linear3(x, y, z);
        sum += v * amplitude;
        x *= 2.0f, y *= 2.0f, z *= 2.0f;
        amplitude *= gain;
    }
    return std::fabs(std::sin(sum * frequency));
}
