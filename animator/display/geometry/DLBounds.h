// Bounds records: the extent of a mesh or element as empty, a point, a segment, a rectangle or a box,
// kept as its corners so that a matrix can move it corner by corner.
//
// Corner order for minimum (x0, y0, z0) and maximum (x1, y1, z1): a segment is minimum, maximum; a
// rectangle flat in x is (x, y0, z0), (x, y0, z1), (x, y1, z1), (x, y1, z0), flat in y (x0, y, z0),
// (x1, y, z0), (x1, y, z1), (x0, y, z1), flat in z (x0, y0, z), (x1, y0, z), (x1, y1, z), (x0, y1, z);
// a box (x0,y0,z0), (x1,y0,z0), (x1,y1,z0), (x0,y1,z0), then the same at z1. The far corner (the
// maximum while the record is axis-aligned) is corner 0, 1, 2 or 6 by dimension. All comparisons are
// exact float comparisons. Nothing here allocates or fails; an empty record yields zeros.
#pragma once
#include <cstdint>

#include "animator/display/DLArrays.h"

// 27 32-bit words, 108 bytes, no pointers.
struct DLBounds {
    int32_t flatAxes;        // bits 0-2: no extent along x, y, z (segments and rectangles; else 0)
    int32_t dimension;       // -1 empty, 0 point, 1 segment, 2 rectangle, 3 box
    int32_t kind;            // the owner's 16-bit code, sign-extended; not interpreted here
    float corners[8][3];     // 2^dimension corners in use
};
inline constexpr int32_t kDLBoundsBytes = 108;
static_assert(sizeof(DLBounds) == kDLBoundsBytes);

void DL_BoundsClear(DLBounds* bounds);
void DL_BoundsInit(DLBounds* bounds, int16_t kind);
void DL_BoundsInitUnitBox(DLBounds* bounds, int16_t kind);
void DL_BoundsInitBox(DLBounds* bounds, int16_t kind, double width, double height, double depth);
void DL_BoundsInitBoxF(DLBounds* bounds, int16_t kind, float width, float height, float depth);
// From two opposite corners in any order; the kind stays.
void DL_BoundsSet(DLBounds* bounds, double x0, double y0, double z0, double x1, double y1, double z1);
// Without an array: DL_BoundsInit with the kind. With one: the box around its elements (each moved by
// the matrix when one is given); the kind then stays as it was.
void DL_BoundsFromVectors(DLBounds* bounds, int16_t kind, const DLVectorArray* vectors, const M3D_Matrix matrix);
void DL_BoundsAddPoint(DLBounds* bounds, float x, float y, float z);
void DL_BoundsAddPointDouble(DLBounds* bounds, double x, double y, double z);
void DL_BoundsAddBounds(const DLBounds* source, DLBounds* destination);
void DL_BoundsGetBoxF(const DLBounds* bounds, float* x0, float* y0, float* z0, float* x1, float* y1, float* z1);
void DL_BoundsGetBox(const DLBounds* bounds, double* x0, double* y0, double* z0, double* x1, double* y1, double* z1);
void DL_BoundsFirstCorner(const DLBounds* bounds, double* x, double* y, double* z);
void DL_BoundsFarCorner(const DLBounds* bounds, double* x, double* y, double* z);
void DL_BoundsCentre(const DLBounds* bounds, double* x, double* y, double* z);
void DL_BoundsSize(const DLBounds* bounds, double* dx, double* dy, double* dz);
double DL_BoundsRadius(const DLBounds* bounds);   // half the diagonal from corner 0 to the far corner
double DL_BoundsMaxDistance(const DLBounds* bounds, double x, double y, double z);
// Same dimension, corner 0 and far corner; flatAxes, kind and the other corners are not compared.
bool DL_BoundsEqual(const DLBounds* a, const DLBounds* b);
// Copies the source (the two may be the same) and moves each corner in use by the matrix.
void DL_BoundsTransform(const DLBounds* source, DLBounds* destination, const M3D_Matrix matrix);
// Transforms in place, then refits the record as the axis-aligned box around the moved corners.
void DL_BoundsTransformAligned(DLBounds* bounds, const M3D_Matrix matrix);
// Number of corners in use: 0 for an empty record.
int32_t DL_BoundsCornerCount(const DLBounds* bounds);
