#include "animator/display/geometry/DLPolygonNormals.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "util/Containers.h"
#include "util/M3D.h"
#include "util/MemoryBlocks.h"

namespace {

DLScratchAllocator gScratchAllocator = nullptr;

struct VectorPoints {
    const DLVectorArray* array;
    void operator()(int32_t i, double p[3]) const { DL_VectorGetDoubles(array, i, &p[0], &p[1], &p[2]); }
};

struct InterleavedPoints {
    const DLInterleavedArray* array;
    void operator()(int32_t i, double p[3]) const {
        const float* f = DL_InterleavedPosition(array, i);
        p[0] = f ? f[0] : 0.0, p[1] = f ? f[1] : 0.0, p[2] = f ? f[2] : 0.0;
    }
};

// Edges from the first point to the second and third, normalised; answers their former lengths.
template <class Points>
void FirstEdges(const DLPolygonRecord* polygon, const Points& points, double a[3], double b[3], double* la, double* lb) {
    const int32_t* v = polygon->Vertices();
    double p0[3], p1[3], p2[3];
    points(v[0], p0), points(v[1], p1), points(v[2], p2);
    M3D_VecSub(p0, p1, a);
    M3D_VecSub(p0, p2, b);
    *la = M3D_VecNormalize(a);
    *lb = M3D_VecNormalize(b);
}

void RotateRight(DLPolygonRecord* polygon) {
    int32_t* v = polygon->Vertices();
    int32_t last = v[polygon->vertexCount - 1];
    for (int32_t k = polygon->vertexCount - 1; k > 0; --k) v[k] = v[k - 1];
    v[0] = last;
}

template <class Points>
void ComputeNormal(DLPolygonRecord* polygon, const Points& points) {
    if (!polygon) return;
    if (polygon->vertexCount < 3) {
        polygon->normal[0] = 0.0f, polygon->normal[1] = 0.0f, polygon->normal[2] = 1.0f;
        polygon->flags &= ~kDLPolygonFlagReversed;
        return;
    }
    double a[3], b[3], la, lb;
    FirstEdges(polygon, points, a, b, &la, &lb);
    for (int32_t budget = polygon->vertexCount - 1; (la <= 1e-100 || lb <= 1e-100) && budget > 0; --budget) {
        RotateRight(polygon);
        FirstEdges(polygon, points, a, b, &la, &lb);
    }
    double n[3];
    M3D_VecCross(a, b, n);
    M3D_VecNormalize(n);
    polygon->normal[0] = float(n[0]), polygon->normal[1] = float(n[1]), polygon->normal[2] = float(n[2]);
}

template <class Points>
void Centre(const DLPolygonRecord* polygon, const Points& points, double c[3]) {
    c[0] = c[1] = c[2] = 0.0;
    if (!polygon || polygon->vertexCount <= 0) return;
    for (int32_t k = 0; k < polygon->vertexCount; ++k) {
        double p[3];
        points(polygon->Vertices()[k], p);
        c[0] += p[0], c[1] += p[1], c[2] += p[2];
    }
    double factor;
    switch (polygon->vertexCount) {
    case 2: factor = 0.5; break;
    case 3: factor = 0.3333333; break;   // this decimal, not an exact third: centres are pinned to it
    case 4: factor = 0.25; break;
    default: factor = 1.0 / polygon->vertexCount; break;
    }
    c[0] *= factor, c[1] *= factor, c[2] *= factor;
}

void ReverseIndices(DLPolygonRecord* polygon) {
    int32_t* v = polygon->Vertices();
    for (int32_t i = 0, j = polygon->vertexCount - 1; i < j; ++i, --j) std::swap(v[i], v[j]);
}

} // namespace

void DL_VectorGetDoubles(const DLVectorArray* array, int32_t i, double* x, double* y, double* z) {
    double v[3] = {0, 0, 0};
    DL_VectorGet(array, i, v);
    *x = v[0], *y = v[1], *z = v[2];
}

void DL_ComputePolygonNormal(DLPolygonRecord* polygon, const DLVectorArray* points) { ComputeNormal(polygon, VectorPoints{points}); }
void DL_ComputeInterleavedPolygonNormal(DLPolygonRecord* polygon, const DLInterleavedArray* vertices) {
    ComputeNormal(polygon, InterleavedPoints{vertices});
}
void DL_ComputePolygonNormals(DLPolygonArray* polygons, const DLVectorArray* points) {
    DL_ForEachPolygon(polygons, [&](DLPolygonRecord* r) { DL_ComputePolygonNormal(r, points); });
}
void DL_ComputeInterleavedPolygonNormals(DLPolygonArray* polygons, const DLInterleavedArray* vertices) {
    DL_ForEachPolygon(polygons, [&](DLPolygonRecord* r) { DL_ComputeInterleavedPolygonNormal(r, vertices); });
}
void DL_ComputePolygonNormalFlip(DLPolygonRecord* polygon, const DLVectorArray* points, DLFlip flip) {
    DL_ComputePolygonNormal(polygon, points);
    if (flip == DLFlip::Yes) DL_ReversePolygon(polygon);
}
void DL_ComputeInterleavedPolygonNormalFlip(DLPolygonRecord* polygon, const DLInterleavedArray* vertices, DLFlip flip) {
    DL_ComputeInterleavedPolygonNormal(polygon, vertices);
    if (flip == DLFlip::Yes) DL_ReversePolygon(polygon);
}

void DL_OrientPolygons(DLPolygonArray* polygons, const DLVectorArray* points, const DLVectorArray* vertexNormals) {
    if (!vertexNormals) {
        DL_ComputePolygonNormals(polygons, points);
        return;
    }
    DL_ForEachPolygon(polygons, [&](DLPolygonRecord* r) {
        DL_ComputePolygonNormal(r, points);
        if (r->vertexCount < 3) return;
        double n[3] = {r->normal[0], r->normal[1], r->normal[2]}, v[3];
        DL_VectorGetDoubles(vertexNormals, r->Vertices()[0], &v[0], &v[1], &v[2]);
        if (M3D_VecDot(n, v) < 0.0) {
            // The stored normal follows the new vertex order, so it agrees with the vertex normals.
            DL_ReversePolygon(r);
            r->flags |= kDLPolygonFlagReversed;
        } else {
            r->flags &= ~kDLPolygonFlagReversed;
        }
    });
}

void DL_ReversePolygon(DLPolygonRecord* polygon) {
    if (!polygon) return;
    ReverseIndices(polygon);
    for (float& c : polygon->normal) c = -c;
}

void DL_ReversePolygons(DLPolygonArray* polygons) {
    DL_ForEachPolygon(polygons, [](DLPolygonRecord* r) {
        DL_ReversePolygon(r);
        r->flags &= ~kDLPolygonFlagReversed;
    });
}

DLVectorArray* DL_SmoothVertexNormals(const DLVectorArray* points, DLPolygonArray* polygons) {
    if (!points || !polygons) return nullptr;
    const int32_t n = DL_Count(points);
    DLVectorArray* result = DL_NewVectorArray(n, kDLDoubleTriples);
    // The use counts: without them the result would go out with no normals in it, and the model
    // writer would save those as if they were normals.
    void* counts = nullptr;
    try {
        counts = gScratchAllocator ? gScratchAllocator(std::max(n, 1) * 4) : Mem_Alloc(std::max(n, 1) * 4);
    } catch (const AllocException&) {
        DL_FreeVectorArray(&result);
        throw DLException(kDLCreating, kDLVectorFamily, "out of memory for the vertex normals");
    }
    uint32_t* uses = static_cast<uint32_t*>(counts);
    DL_ComputePolygonNormals(polygons, points);
    double* sums = static_cast<double*>(DL_VectorData(result));
    for (int32_t i = 0; i < n; ++i) sums[3 * i] = sums[3 * i + 1] = sums[3 * i + 2] = 0.0, uses[i] = 0;
    DL_ForEachPolygon(polygons, [&](const DLPolygonRecord* r) {
        if (r->vertexCount <= 2) return;
        for (int32_t k = 0; k < r->vertexCount; ++k) {
            int32_t v = r->Vertices()[k];
            if (v < 0 || v >= n) continue;   // an index outside the points adds to no point
            sums[3 * v] += r->normal[0], sums[3 * v + 1] += r->normal[1], sums[3 * v + 2] += r->normal[2];
            ++uses[v];
        }
    });
    for (int32_t i = 0; i < n; ++i) {
        double* s = sums + 3 * i;
        double k = uses[i] ? 1.0 / uses[i] : 1.0;
        s[0] *= k, s[1] *= k, s[2] *= k;
        double squared = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
        if (squared > 0.0) {
            double inverse = 1.0 / std::sqrt(squared);
            s[0] *= inverse, s[1] *= inverse, s[2] *= inverse;
        }
    }
    Mem_Free(&counts);
    return result;
}

void DL_SetSmoothNormalsAllocator(DLScratchAllocator allocate) { gScratchAllocator = allocate; }

void DL_NegateInterleavedNormals(DLInterleavedArray* vertices) {
    if (!DL_InterleavedHasNormal(vertices)) return;
    for (int32_t i = 0; i < DL_InterleavedCount(vertices); ++i) {
        float* n = DL_InterleavedNormal(vertices, i);
        n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
    }
}

void DL_PolygonCentre(const DLPolygonRecord* polygon, const DLVectorArray* points, double centre[3]) {
    Centre(polygon, VectorPoints{points}, centre);
}
void DL_PolygonCentreXYZ(const DLPolygonRecord* polygon, const DLVectorArray* points, double* x, double* y, double* z) {
    double c[3];
    Centre(polygon, VectorPoints{points}, c);
    *x = c[0], *y = c[1], *z = c[2];
}
void DL_PolygonCentreF(const DLPolygonRecord* polygon, const DLVectorArray* points, float centre[3]) {
    double c[3];
    Centre(polygon, VectorPoints{points}, c);
    centre[0] = float(c[0]), centre[1] = float(c[1]), centre[2] = float(c[2]);
}
void DL_InterleavedPolygonCentre(const DLPolygonRecord* polygon, const DLInterleavedArray* vertices, double centre[3]) {
    Centre(polygon, InterleavedPoints{vertices}, centre);
}
void DL_InterleavedPolygonCentreXYZ(const DLPolygonRecord* polygon, const DLInterleavedArray* vertices, double* x, double* y, double* z) {
    double c[3];
    Centre(polygon, InterleavedPoints{vertices}, c);
    *x = c[0], *y = c[1], *z = c[2];
}
void DL_InterleavedPolygonCentreF(const DLPolygonRecord* polygon, const DLInterleavedArray* vertices, float centre[3]) {
    double c[3];
    Centre(polygon, InterleavedPoints{vertices}, c);
    centre[0] = float(c[0]), centre[1] = float(c[1]), centre[2] = float(c[2]);
}
