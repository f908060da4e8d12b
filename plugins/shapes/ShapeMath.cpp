// Matrix routines and the seeded random generator of the shape plug-in.
#include "plugins/shapes/ShapeMath.h"

#include <cstring>

namespace shape {

void MatrixIdentity(double m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void MatrixCopy(double destination[16], const double source[16]) { std::memcpy(destination, source, 16 * sizeof(double)); }

void MatrixMultiply(double a[16], const double b[16]) {
    double product[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[row * 4 + k] * b[k * 4 + column];
            product[row * 4 + column] = sum;
        }
    MatrixCopy(a, product);
}

void MatrixRotateX(double m[16], double s, double c) {
    for (int row = 0; row < 4; ++row) {
        double a1 = m[row * 4 + 1], a2 = m[row * 4 + 2];
        m[row * 4 + 1] = a1 * c - a2 * s;
        m[row * 4 + 2] = a1 * s + a2 * c;
    }
}

void MatrixRotateY(double m[16], double s, double c) {
    for (int row = 0; row < 4; ++row) {
        double a0 = m[row * 4 + 0], a2 = m[row * 4 + 2];
        m[row * 4 + 0] = a0 * c + a2 * s;
        m[row * 4 + 2] = a2 * c - a0 * s;
    }
}

void TransformPoint(double& x, double& y, double& z, const double m[16]) {
    double px = x, py = y, pz = z;
    x = px * m[0] + py * m[4] + pz * m[8] + m[12];
    y = px * m[1] + py * m[5] + pz * m[9] + m[13];
    z = px * m[2] + py * m[6] + pz * m[10] + m[14];
}

namespace {

uint32_t gTable[97];
uint32_t gState = 0;
uint32_t gLast = 0;

uint32_t Step(uint32_t x) { return x * 1103515245u + 12345u; }

}  // namespace

void RandomSeed(uint32_t seed) {
    uint32_t x = seed;
    for (int i = 0; i < 96; ++i) {
        x = Step(x);
        gTable[i] = x;
    }
    x = Step(x);
    gTable[96] = x;
    gState = Step(x);
    gLast = gState;
}

uint32_t RandomNext() {
    uint32_t j = ((gLast >> 16) * 97u) >> 16;
    gLast = gTable[j];
    gState = Step(gState);
    gTable[j] = gState;
    return gLast;
}

uint32_t RandomTableEntry(int index) { return index >= 0 && index < 97 ? gTable[index] : 0; }

}  // namespace shape
