// Polygon normals and centres: right-hand-rule face normals from a polygon's points, orientation of a
// model's polygons by its vertex normals, reversal, smooth per-vertex normals, and polygon centres.
//
// Points come from a vector array (float, double or referenced float triples) or from the positions of
// an interleaved array. Vertex indices are not checked: callers pass polygons of at least one vertex
// whose indices name points of the container. A null polygon array is left alone.
#pragma once
#include <cstdint>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLInterleavedArray.h"
#include "animator/display/geometry/DLPolygonArray.h"

// Element i as doubles, whatever the storage.
void DL_VectorGetDoubles(const DLVectorArray* array, int32_t i, double* x, double* y, double* z);

// Fewer than three vertices: normal (0, 0, 1) and the reversed mark cleared. Otherwise the unit normal
// of the first three points; while an edge from the first point is no longer than 1e-100 the index list
// is rotated right by one (up to n - 1 times, and the rotation stays). A degenerate polygon gets (0, 0, 0).
void DL_ComputePolygonNormal(DLPolygonRecord* polygon, const DLVectorArray* points);
void DL_ComputeInterleavedPolygonNormal(DLPolygonRecord* polygon, const DLInterleavedArray* vertices);
void DL_ComputePolygonNormals(DLPolygonArray* polygons, const DLVectorArray* points);
void DL_ComputeInterleavedPolygonNormals(DLPolygonArray* polygons, const DLInterleavedArray* vertices);
enum class DLFlip { No, Yes };
void DL_ComputePolygonNormalFlip(DLPolygonRecord* polygon, const DLVectorArray* points, DLFlip flip);
void DL_ComputeInterleavedPolygonNormalFlip(DLPolygonRecord* polygon, const DLInterleavedArray* vertices, DLFlip flip);

// Computes every normal; with vertex normals, a polygon whose normal points away from its first
// vertex's normal is reversed and marked (bit 1), others are unmarked. A reversed polygon stores the
// normal of its new vertex order, so it agrees with the vertex normals.
void DL_OrientPolygons(DLPolygonArray* polygons, const DLVectorArray* points, const DLVectorArray* vertexNormals);
// Reverses the vertex order and negates the normal; flags stay.
void DL_ReversePolygon(DLPolygonRecord* polygon);
// Every polygon reversed, its normal negated and its reversed mark cleared.
void DL_ReversePolygons(DLPolygonArray* polygons);
// One unit normal per point (double storage), the mean of the normals of the polygons of three or more
// vertices that use it; (0, 0, 0) for a point no such polygon uses. Computes the polygon normals first.
// Null when either argument is null. Throws DLException when memory runs out (never returns normals
// that were not computed). The caller owns the result.
DLVectorArray* DL_SmoothVertexNormals(const DLVectorArray* points, DLPolygonArray* polygons);
// How DL_SmoothVertexNormals gets its table of use counts (Mem_Alloc unless replaced; null restores it).
// Tests replace it to make the table unobtainable; the allocator throws AllocException on failure.
using DLScratchAllocator = void* (*)(int32_t bytes);
void DL_SetSmoothNormalsAllocator(DLScratchAllocator allocate);
void DL_NegateInterleavedNormals(DLInterleavedArray* vertices);

// The mean of the polygon's points, with the factors 0.5, 0.3333333 and 0.25 for 2, 3 and 4 points.
void DL_PolygonCentre(const DLPolygonRecord* polygon, const DLVectorArray* points, double centre[3]);
void DL_PolygonCentreXYZ(const DLPolygonRecord* polygon, const DLVectorArray* points, double* x, double* y, double* z);
void DL_PolygonCentreF(const DLPolygonRecord* polygon, const DLVectorArray* points, float centre[3]);
void DL_InterleavedPolygonCentre(const DLPolygonRecord* polygon, const DLInterleavedArray* vertices, double centre[3]);
void DL_InterleavedPolygonCentreXYZ(const DLPolygonRecord* polygon, const DLInterleavedArray* vertices, double* x, double* y, double* z);
void DL_InterleavedPolygonCentreF(const DLPolygonRecord* polygon, const DLInterleavedArray* vertices, float centre[3]);
