// Point location on polygons.
#include "animator/display/geometry/PointLocation.h"

#include <cmath>

#include "util/M3D.h"

void DL_VectorReadFloats(const DLVectorArray* array, int32_t i, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    if (!array || i < 0) return;
    if (array->storage == kDLChainedFloats) {
        if (array->pointerTable && i < array->count) {
            const float* p = array->pointerTable[i];
            out[0] = p[0], out[1] = p[1], out[2] = p[2];
        } else {
            double v[3];
            if (DL_VectorGet(array, i, v)) out[0] = float(v[0]), out[1] = float(v[1]), out[2] = float(v[2]);
        }
        return;
    }
    const void* data = DL_VectorData(const_cast<DLVectorArray*>(array));
    if (array->storage == kDLDoubleTriples) {
        const double* p = static_cast<const double*>(data) + 3 * i;
        out[0] = float(p[0]), out[1] = float(p[1]), out[2] = float(p[2]);
    } else {
        const float* p = static_cast<const float*>(data) + 3 * i;
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
    }
}

namespace {
struct VectorSource {
    const DLVectorArray* array;
    void Get(int32_t i, float out[3]) const { DL_VectorReadFloats(array, i, out); }
};
struct InterleavedSource {
    const DLInterleavedArray* array;
    void Get(int32_t i, float out[3]) const {
        const float* p = DL_InterleavedPosition(array, i);
        out[0] = p ? p[0] : 0.0f, out[1] = p ? p[1] : 0.0f, out[2] = p ? p[2] : 0.0f;
    }
};

template <class Source>
bool PointIn(const double point[3], const float normal[3], int32_t i0, int32_t i1, int32_t i2, const Source& source,
             double* wbOut, double* wcOut) {
    float v0[3], v1[3], v2[3];
    source.Get(i0, v0), source.Get(i1, v1), source.Get(i2, v2);
    const float p[3] = {float(point[0]), float(point[1]), float(point[2])};
    const float ax = std::fabs(normal[0]), ay = std::fabs(normal[1]), az = std::fabs(normal[2]);
    float m = ax;
    if (m < ay) m = ay;
    if (m < az) m = az;
    int a, b;
    if (ax == m) a = 1, b = 2;
    else if (ay == m) a = 0, b = 2;
    else a = 0, b = 1;
    const float d0 = p[a] - v0[a], d1 = v1[a] - v0[a], d2 = v2[a] - v0[a];
    const float e0 = p[b] - v0[b], e1 = v1[b] - v0[b], e2 = v2[b] - v0[b];
    float wb = -1.0f, wc;
    if (d1 == 0.0f) {
        wc = d0 / d2;
        if (wc >= 0.0f && wc <= 1.0f) wb = (e0 - wc * e2) / e1;
    } else {
        wc = (e0 * d1 - d0 * e1) / (e2 * d1 - d2 * e1);
        if (wc >= 0.0f && wc <= 1.0f) wb = (d0 - wc * d2) / d1;
    }
    if (!(wc >= 0.0f && wc <= 1.0f && wb >= 0.0f && wb + wc <= 1.0f)) return false;
    *wbOut = wb, *wcOut = wc;
    return true;
}

void FaceNormalOf(const double p0[3], const double p1[3], const double p2[3], double out[3]) {
    const M3D_Vector e1 = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    const M3D_Vector e2 = {p0[0] - p2[0], p0[1] - p2[1], p0[2] - p2[2]};
    M3D_VecCross(e1, e2, out);
    M3D_VecNormalize(out);
}

void ReadDoubles(const DLVectorArray* array, int32_t i, double out[3]) {
    out[0] = out[1] = out[2] = 0;
    DL_VectorGet(array, i, out);
}
void ReadDoubles(const DLInterleavedArray* array, int32_t i, double out[3]) {
    const float* p = DL_InterleavedPosition(array, i);
    out[0] = p ? p[0] : 0, out[1] = p ? p[1] : 0, out[2] = p ? p[2] : 0;
}
} // namespace

bool DL_PointInTriangle(const double point[3], const float normal[3], int32_t i0, int32_t i1, int32_t i2,
                        const DLVectorArray* positions, double* wb, double* wc) {
    return PointIn(point, normal, i0, i1, i2, VectorSource{positions}, wb, wc);
}

bool DL_PointInInterleavedTriangle(const double point[3], const float normal[3], int32_t i0, int32_t i1, int32_t i2,
                                   const DLInterleavedArray* array, double* wb, double* wc) {
    return PointIn(point, normal, i0, i1, i2, InterleavedSource{array}, wb, wc);
}

bool DL_LocateOnTriangle(const double point[3], const float normal[3], int32_t i0, int32_t i1, int32_t i2,
                         const DLVectorArray* positions, const DLVectorArray* vertexNormals, double pointOut[3],
                         double* normalOut) {
    double wb, wc;
    if (!DL_PointInTriangle(point, normal, i0, i1, i2, positions, &wb, &wc)) return false;
    pointOut[0] = point[0], pointOut[1] = point[1], pointOut[2] = point[2];
    if (vertexNormals) {
        const double wa = float(1.0 - (wb + wc));
        double n0[3], n1[3], n2[3];
        ReadDoubles(vertexNormals, i0, n0), ReadDoubles(vertexNormals, i1, n1), ReadDoubles(vertexNormals, i2, n2);
        if (normalOut)
            for (int k = 0; k < 3; ++k) normalOut[k] = wa * n0[k] + wb * n1[k] + wc * n2[k];
    } else if (normalOut) {
        double p0[3], p1[3], p2[3];
        ReadDoubles(positions, i0, p0), ReadDoubles(positions, i1, p1), ReadDoubles(positions, i2, p2);
        FaceNormalOf(p0, p1, p2, normalOut);
    }
    return true;
}

bool DL_LocateOnInterleavedTriangle(const double point[3], const float normal[3], int32_t i0, int32_t i1, int32_t i2,
                                    const DLInterleavedArray* array, double pointOut[3], double normalOut[3]) {
    double wb, wc;
    if (!DL_PointInInterleavedTriangle(point, normal, i0, i1, i2, array, &wb, &wc)) return false;
    pointOut[0] = point[0], pointOut[1] = point[1], pointOut[2] = point[2];
    if (!normalOut) return true;
    if (DL_InterleavedHasNormal(array)) {
        const double wa = float(1.0 - (wb + wc));
        const float *n0 = DL_InterleavedNormal(array, i0), *n1 = DL_InterleavedNormal(array, i1), *n2 = DL_InterleavedNormal(array, i2);
        for (int k = 0; k < 3; ++k) normalOut[k] = wa * n0[k] + wb * n1[k] + wc * n2[k];
    } else {
        double p0[3], p1[3], p2[3];
        ReadDoubles(array, i0, p0), ReadDoubles(array, i1, p1), ReadDoubles(array, i2, p2);
        FaceNormalOf(p0, p1, p2, normalOut);
    }
    return true;
}

bool DL_PolygonFaceNormal(const DLPolygonRecord* polygon, const DLVectorArray* positions, double normal[3]) {
    if (polygon->vertexCount < 3) {
        normal[0] = 0, normal[1] = 0, normal[2] = 1;
        return false;
    }
    const int32_t* v = polygon->Vertices();
    double p0[3], p1[3], p2[3];
    ReadDoubles(positions, v[0], p0), ReadDoubles(positions, v[1], p1), ReadDoubles(positions, v[2], p2);
    FaceNormalOf(p0, p1, p2, normal);
    return true;
}

bool DL_InterleavedPolygonFaceNormal(const DLPolygonRecord* polygon, const DLInterleavedArray* array, double normal[3]) {
    if (polygon->vertexCount < 3) {
        normal[0] = 0, normal[1] = 0, normal[2] = 1;
        return false;
    }
    const int32_t* v = polygon->Vertices();
    double p0[3], p1[3], p2[3];
    ReadDoubles(array, v[0], p0), ReadDoubles(array, v[1], p1), ReadDoubles(array, v[2], p2);
    FaceNormalOf(p0, p1, p2, normal);
    return true;
}

namespace {
template <class Array, class Locate, class FaceNormal, class Centre>
bool LocateOnPolygon(const DLPolygonRecord* polygon, const Array* array, int32_t mode,
                     double pointOut[3], double normalOut[3], Locate locate, FaceNormal faceNormal, Centre centre) {
    if (!polygon || !array) return false;
    const int32_t* v = polygon->Vertices();
    if (mode == 1) {
        bool inside = locate(v[0], v[1], v[2]);
        if (polygon->vertexCount == 4 && !inside) inside = locate(v[0], v[2], v[3]);
        return inside;
    }
    centre(pointOut);
    faceNormal(normalOut);
    return true;
}

template <class Source>
void CentreOf(const DLPolygonRecord* polygon, const Source& source, double out[3]) {
    float sum[3] = {0, 0, 0};
    const int32_t n = polygon->vertexCount;
    for (int32_t k = 0; k < n; ++k) {
        float p[3];
        source.Get(polygon->Vertices()[k], p);
        sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
    }
    const float f = n > 0 ? 1.0f / float(n) : 0.0f;
    out[0] = sum[0] * f, out[1] = sum[1] * f, out[2] = sum[2] * f;
}
} // namespace

bool DL_LocateOnPolygon(const DLPolygonRecord* polygon, const DLVectorArray* positions, const DLVectorArray* vertexNormals,
                        const double point[3], int32_t mode, double pointOut[3], double normalOut[3]) {
    float plane[3] = {0, 0, 0};
    return LocateOnPolygon(
        polygon, positions, mode, pointOut, normalOut,
        [&](int32_t a, int32_t b, int32_t c) {
            plane[0] = polygon->normal[0], plane[1] = polygon->normal[1], plane[2] = polygon->normal[2];
            if (!vertexNormals) {
                DL_PolygonFaceNormal(polygon, positions, normalOut);
                plane[0] = float(normalOut[0]), plane[1] = float(normalOut[1]), plane[2] = float(normalOut[2]);
            }
            return DL_LocateOnTriangle(point, plane, a, b, c, positions, vertexNormals, pointOut, normalOut);
        },
        [&](double* n) { DL_PolygonFaceNormal(polygon, positions, n); },
        [&](double* c) { CentreOf(polygon, VectorSource{positions}, c); });
}

bool DL_LocateOnInterleavedPolygon(const DLPolygonRecord* polygon, const DLInterleavedArray* array, const double point[3],
                                   int32_t mode, double pointOut[3], double normalOut[3]) {
    return LocateOnPolygon(
        polygon, array, mode, pointOut, normalOut,
        [&](int32_t a, int32_t b, int32_t c) {
            return DL_LocateOnInterleavedTriangle(point, polygon->normal, a, b, c, array, pointOut, normalOut);
        },
        [&](double* n) { DL_InterleavedPolygonFaceNormal(polygon, array, n); },
        [&](double* c) { CentreOf(polygon, InterleavedSource{array}, c); });
}
