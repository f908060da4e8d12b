#include "animator/display/geometry/DLBounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int32_t FarCornerIndex(int32_t dimension) {
    switch (dimension) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 6;
    default: return 0;
    }
}

void SetCorner(DLBounds* b, int i, float x, float y, float z) { b->corners[i][0] = x, b->corners[i][1] = y, b->corners[i][2] = z; }

// Rebuilds the record from an ordered float minimum and maximum.
void Build(DLBounds* b, const float lo[3], const float hi[3]) {
    bool flat[3];
    int32_t extents = 0;
    for (int k = 0; k < 3; ++k) {
        flat[k] = hi[k] - lo[k] == 0.0f;
        if (!flat[k]) ++extents;
    }
    b->dimension = extents;
    b->flatAxes = 0;
    SetCorner(b, 0, lo[0], lo[1], lo[2]);
    if (extents == 1) {
        SetCorner(b, 1, hi[0], hi[1], hi[2]);
    } else if (extents == 2) {
        if (flat[0]) {
            SetCorner(b, 1, lo[0], lo[1], hi[2]);
            SetCorner(b, 2, lo[0], hi[1], hi[2]);
            SetCorner(b, 3, lo[0], hi[1], lo[2]);
        } else if (flat[1]) {
            SetCorner(b, 1, hi[0], lo[1], lo[2]);
            SetCorner(b, 2, hi[0], lo[1], hi[2]);
            SetCorner(b, 3, lo[0], lo[1], hi[2]);
        } else {
            SetCorner(b, 1, hi[0], lo[1], lo[2]);
            SetCorner(b, 2, hi[0], hi[1], lo[2]);
            SetCorner(b, 3, lo[0], hi[1], lo[2]);
        }
    } else if (extents == 3) {
        SetCorner(b, 1, hi[0], lo[1], lo[2]);
        SetCorner(b, 2, hi[0], hi[1], lo[2]);
        SetCorner(b, 3, lo[0], hi[1], lo[2]);
        SetCorner(b, 4, lo[0], lo[1], hi[2]);
        SetCorner(b, 5, hi[0], lo[1], hi[2]);
        SetCorner(b, 6, hi[0], hi[1], hi[2]);
        SetCorner(b, 7, lo[0], hi[1], hi[2]);
    }
    if (extents == 1 || extents == 2)
        for (int k = 0; k < 3; ++k)
            if (flat[k]) b->flatAxes |= 1 << k;
}

} // namespace

int32_t DL_BoundsCornerCount(const DLBounds* b) {
    if (!b || b->dimension < 0) return 0;
    return b->dimension <= 3 ? 1 << b->dimension : 1;
}

void DL_BoundsClear(DLBounds* b) { DL_BoundsInit(b, 0); }

void DL_BoundsInit(DLBounds* b, int16_t kind) {
    if (!b) return;
    b->flatAxes = 0;
    b->dimension = -1;
    b->kind = kind;
}

void DL_BoundsInitUnitBox(DLBounds* b, int16_t kind) {
    DL_BoundsInit(b, kind);
    DL_BoundsSet(b, -0.5, -0.5, -0.5, 0.5, 0.5, 0.5);
}

void DL_BoundsInitBox(DLBounds* b, int16_t kind, double w, double h, double d) {
    DL_BoundsInit(b, kind);
    DL_BoundsSet(b, -w / 2, -h / 2, -d / 2, w / 2, h / 2, d / 2);
}

void DL_BoundsInitBoxF(DLBounds* b, int16_t kind, float w, float h, float d) { DL_BoundsInitBox(b, kind, w, h, d); }

void DL_BoundsSet(DLBounds* b, double x0, double y0, double z0, double x1, double y1, double z1) {
    if (!b) return;
    const float a[3] = {float(x0), float(y0), float(z0)}, c[3] = {float(x1), float(y1), float(z1)};
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = std::min(a[k], c[k]), hi[k] = std::max(a[k], c[k]);
    Build(b, lo, hi);
}

void DL_BoundsFromVectors(DLBounds* b, int16_t kind, const DLVectorArray* vectors, const M3D_Matrix matrix) {
    if (!b) return;
    if (!vectors) {
        DL_BoundsInit(b, kind);
        return;
    }
    float lo[3], hi[3];
    if (!DL_VectorExtentFloats(vectors, matrix, lo, hi)) {
        b->dimension = -1;   // no elements: nothing to enclose
        b->flatAxes = 0;
        return;
    }
    DL_BoundsSet(b, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
}

void DL_BoundsAddPoint(DLBounds* b, float x, float y, float z) {
    if (!b) return;
    const float p[3] = {x, y, z};
    if (b->dimension < 0) {
        b->dimension = 0;
        SetCorner(b, 0, x, y, z);
        return;
    }
    float lo[3], hi[3];
    const float* far = b->corners[FarCornerIndex(b->dimension)];
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
        lo[k] = b->corners[0][k], hi[k] = far[k];
        if (p[k] < lo[k] || p[k] > hi[k]) inside = false;
    }
    if (inside) return;
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    Build(b, lo, hi);
}

void DL_BoundsAddPointDouble(DLBounds* b, double x, double y, double z) { DL_BoundsAddPoint(b, float(x), float(y), float(z)); }

void DL_BoundsAddBounds(const DLBounds* source, DLBounds* destination) {
    if (!source || !destination) return;
    const int32_t n = DL_BoundsCornerCount(source);
    DLBounds copy = *source;   // the two may be the same record
    for (int32_t i = 0; i < n; ++i) DL_BoundsAddPoint(destination, copy.corners[i][0], copy.corners[i][1], copy.corners[i][2]);
}

void DL_BoundsGetBoxF(const DLBounds* b, float* x0, float* y0, float* z0, float* x1, float* y1, float* z1) {
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    const int32_t n = DL_BoundsCornerCount(b);
    for (int32_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            float v = b->corners[i][k];
            lo[k] = i == 0 ? v : std::min(lo[k], v);
            hi[k] = i == 0 ? v : std::max(hi[k], v);
        }
    *x0 = lo[0], *y0 = lo[1], *z0 = lo[2], *x1 = hi[0], *y1 = hi[1], *z1 = hi[2];
}

void DL_BoundsGetBox(const DLBounds* b, double* x0, double* y0, double* z0, double* x1, double* y1, double* z1) {
    float f[6];
    DL_BoundsGetBoxF(b, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    *x0 = f[0], *y0 = f[1], *z0 = f[2], *x1 = f[3], *y1 = f[4], *z1 = f[5];
}

void DL_BoundsFirstCorner(const DLBounds* b, double* x, double* y, double* z) {
    bool empty = DL_BoundsCornerCount(b) == 0;
    *x = empty ? 0.0 : b->corners[0][0], *y = empty ? 0.0 : b->corners[0][1], *z = empty ? 0.0 : b->corners[0][2];
}

void DL_BoundsFarCorner(const DLBounds* b, double* x, double* y, double* z) {
    if (DL_BoundsCornerCount(b) == 0) {
        *x = *y = *z = 0.0;
        return;
    }
    const float* far = b->corners[FarCornerIndex(b->dimension)];
    *x = far[0], *y = far[1], *z = far[2];
}

void DL_BoundsCentre(const DLBounds* b, double* x, double* y, double* z) {
    double a[3], f[3];
    DL_BoundsFirstCorner(b, &a[0], &a[1], &a[2]);
    DL_BoundsFarCorner(b, &f[0], &f[1], &f[2]);
    *x = a[0] + (f[0] - a[0]) / 2, *y = a[1] + (f[1] - a[1]) / 2, *z = a[2] + (f[2] - a[2]) / 2;
}

void DL_BoundsSize(const DLBounds* b, double* dx, double* dy, double* dz) {
    double a[3], f[3];
    DL_BoundsFirstCorner(b, &a[0], &a[1], &a[2]);
    DL_BoundsFarCorner(b, &f[0], &f[1], &f[2]);
    *dx = f[0] - a[0], *dy = f[1] - a[1], *dz = f[2] - a[2];
}

double DL_BoundsRadius(const DLBounds* b) {
    double d[3];
    DL_BoundsSize(b, &d[0], &d[1], &d[2]);
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / 2;
}

double DL_BoundsMaxDistance(const DLBounds* b, double x, double y, double z) {
    double best = 0.0;
    const int32_t n = DL_BoundsCornerCount(b);
    for (int32_t i = 0; i < n; ++i) {
        double dx = b->corners[i][0] - x, dy = b->corners[i][1] - y, dz = b->corners[i][2] - z;
        best = std::max(best, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return best;
}

bool DL_BoundsEqual(const DLBounds* a, const DLBounds* b) {
    if (!a || !b || a->dimension != b->dimension) return false;
    if (DL_BoundsCornerCount(a) == 0) return true;
    const float* fa = a->corners[FarCornerIndex(a->dimension)];
    const float* fb = b->corners[FarCornerIndex(b->dimension)];
    for (int k = 0; k < 3; ++k)
        if (a->corners[0][k] != b->corners[0][k] || fa[k] != fb[k]) return false;
    return true;
}

void DL_BoundsTransform(const DLBounds* source, DLBounds* destination, const M3D_Matrix matrix) {
    if (!source || !destination) return;
    if (source != destination) std::memcpy(destination, source, sizeof(DLBounds));
    if (!matrix) return;
    const int32_t n = DL_BoundsCornerCount(destination);
    for (int32_t i = 0; i < n; ++i)
        M3D_TransformXYZF(matrix, &destination->corners[i][0], &destination->corners[i][1], &destination->corners[i][2]);
}

void DL_BoundsTransformAligned(DLBounds* b, const M3D_Matrix matrix) {
    if (DL_BoundsCornerCount(b) == 0) return;
    DL_BoundsTransform(b, b, matrix);
    double box[6];
    DL_BoundsGetBox(b, &box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
    DL_BoundsSet(b, box[0], box[1], box[2], box[3], box[4], box[5]);
}
