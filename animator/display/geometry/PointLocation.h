// Point location on polygons: whether a point lying in a triangle's plane falls inside it (edges
// included), its barycentric weights, and the surface normal there. The plane of projection is chosen
// by a given normal (its dominant axis is dropped; ties drop x before y before z). Vertex indices are
// not checked against the container; the point test reads past a vector array's count.
#pragma once
#include <cstdint>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLInterleavedArray.h"
#include "animator/display/geometry/DLPolygonArray.h"

// Single precision throughout. True when inside; only then are wb (second vertex) and wc (third) set,
// the first vertex weighing 1 - (wb + wc).
bool DL_PointInTriangle(const double point[3], const float normal[3], int32_t i0, int32_t i1, int32_t i2,
                        const DLVectorArray* positions, double* wb, double* wc);
bool DL_PointInInterleavedTriangle(const double point[3], const float normal[3], int32_t i0, int32_t i1, int32_t i2,
                                   const DLInterleavedArray* array, double* wb, double* wc);
// When inside: pointOut = point; normalOut (may be null without vertex normals) = the weighted vertex
// normals (not normalised), or else the unit face normal.
bool DL_LocateOnTriangle(const double point[3], const float normal[3], int32_t i0, int32_t i1, int32_t i2,
                         const DLVectorArray* positions, const DLVectorArray* vertexNormals, double pointOut[3],
                         double* normalOut);
bool DL_LocateOnInterleavedTriangle(const double point[3], const float normal[3], int32_t i0, int32_t i1, int32_t i2,
                                    const DLInterleavedArray* array, double pointOut[3], double normalOut[3]);
// Mode 1: the point located on the polygon (a quad as triangles 0, 1, 2 and 0, 2, 3); other modes: the
// polygon's centre and face normal (true). False for a null polygon or null positions.
bool DL_LocateOnPolygon(const DLPolygonRecord* polygon, const DLVectorArray* positions, const DLVectorArray* vertexNormals,
                        const double point[3], int32_t mode, double pointOut[3], double normalOut[3]);
bool DL_LocateOnInterleavedPolygon(const DLPolygonRecord* polygon, const DLInterleavedArray* array, const double point[3],
                                   int32_t mode, double pointOut[3], double normalOut[3]);
// The unit normal (P0 - P1) x (P0 - P2); (0, 0, 1) and false for one or two vertices.
bool DL_PolygonFaceNormal(const DLPolygonRecord* polygon, const DLVectorArray* positions, double normal[3]);
bool DL_InterleavedPolygonFaceNormal(const DLPolygonRecord* polygon, const DLInterleavedArray* array, double normal[3]);
// Element i of a vector array as floats, read without a count check (double storage rounded).
void DL_VectorReadFloats(const DLVectorArray* array, int32_t i, float out[3]);
