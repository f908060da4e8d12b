// Interleaved vertex arrays: a mesh's per-vertex data with one of seven element layouts (the position
// alone, or with any of colour, normal and texture coordinates), and access to each element's parts.
//
// Formats 1 and 3-7 have the element layout of OpenGL's interleaved formats V3F, N3F_V3F, T2F_V3F,
// C4F_N3F_V3F, T2F_N3F_V3F and T2F_C4F_N3F_V3F; format 2 is four colour floats, then the position.
// The record and its data come from the general heap. Nothing here throws: creation and reservation
// report failure through a null data pointer or a 0 result. A null array gives 0 or null.
#pragma once
#include <cstdint>

#include "animator/display/DLArrays.h"

struct DLInterleavedArray {
    int32_t count;      // elements in use
    uint32_t format;    // layout code 1 .. 7
    int32_t pending;    // elements reserved beyond count and not yet committed
    float* data;        // count + pending elements, packed; null when created with no elements
};

int32_t DL_InterleavedCount(const DLInterleavedArray* array);
uint32_t DL_InterleavedFormat(const DLInterleavedArray* array);
float* DL_InterleavedData(const DLInterleavedArray* array);
int32_t DL_InterleavedElementSize(const DLInterleavedArray* array);   // bytes; 0 for an unknown format
bool DL_InterleavedHasColour(const DLInterleavedArray* array);
bool DL_InterleavedHasNormal(const DLInterleavedArray* array);
bool DL_InterleavedHasTexCoord(const DLInterleavedArray* array);
// Parts of element i; null outside 0 .. count - 1 and for a part the format lacks.
float* DL_InterleavedPosition(const DLInterleavedArray* array, int32_t i);   // x, y, z
float* DL_InterleavedNormal(const DLInterleavedArray* array, int32_t i);     // x, y, z
float* DL_InterleavedColour(const DLInterleavedArray* array, int32_t i);     // red, green, blue, alpha
float* DL_InterleavedTexCoord(const DLInterleavedArray* array, int32_t i);   // s, t

// A record with `count` uninitialised elements (no data for count <= 0, nor when memory runs out).
DLInterleavedArray* DL_NewInterleavedArray(int32_t count, uint32_t format);
// Frees the record and its data.
void DL_FreeInterleavedArray(DLInterleavedArray** array);
void DL_FreeInterleavedData(DLInterleavedArray* array);
// Copies the elements when both have the same format and count; otherwise nothing.
void DL_CopyInterleaved(const DLInterleavedArray* source, DLInterleavedArray* destination);
// Reserves n elements past the count and returns the first one's index; 0 (and no change) when the
// array is null, something is pending or memory runs out.
int32_t DL_ReserveInterleaved(DLInterleavedArray* array, int32_t n);
void DL_CommitInterleaved(DLInterleavedArray* array);

// Fills one part of every pending element, in order, from a source with one item per element. Nothing
// when nothing is pending or the format lacks the part. A matrix, where taken, maps each position or
// normal as a point (translation included); null passes none.
void DL_FillInterleavedPositions(DLInterleavedArray* array, const float* triples, const M3D_Matrix matrix = nullptr);
void DL_FillInterleavedPositionsD(DLInterleavedArray* array, const double* triples, const M3D_Matrix matrix = nullptr);
void DL_FillInterleavedPositionsV(DLInterleavedArray* array, const DLVectorArray* vectors, const M3D_Matrix matrix = nullptr);
void DL_FillInterleavedNormals(DLInterleavedArray* array, const float* triples, const M3D_Matrix matrix = nullptr);
void DL_FillInterleavedNormalsD(DLInterleavedArray* array, const double* triples, const M3D_Matrix matrix = nullptr);
void DL_FillInterleavedNormalsV(DLInterleavedArray* array, const DLVectorArray* vectors, const M3D_Matrix matrix = nullptr);
void DL_FillInterleavedTexCoords(DLInterleavedArray* array, const float* pairs);
void DL_FillInterleavedTexCoordsF3(DLInterleavedArray* array, const float* triples);    // first two of each
void DL_FillInterleavedTexCoordsD3(DLInterleavedArray* array, const double* triples);   // first two of each
void DL_FillInterleavedTexCoordsV(DLInterleavedArray* array, const DLVectorArray* vectors);   // x and y
// Colours from a generator called with start, start + step, ... once per element.
using DLColourGenerator = void (*)(void* data, int32_t value, float out[4]);
void DL_FillInterleavedColours(DLInterleavedArray* array, DLColourGenerator generate, void* data, int32_t start, int32_t step);
void DL_FillInterleavedColoursA(DLInterleavedArray* array, const DLColourArray* colours);
// The same value in every pending element.
void DL_FillInterleavedPosition(DLInterleavedArray* array, float x, float y, float z);
void DL_FillInterleavedPositionD(DLInterleavedArray* array, double x, double y, double z);
void DL_FillInterleavedNormal(DLInterleavedArray* array, float x, float y, float z);
void DL_FillInterleavedNormalD(DLInterleavedArray* array, double x, double y, double z);
void DL_FillInterleavedTexCoord(DLInterleavedArray* array, float s, float t);
void DL_FillInterleavedTexCoordD(DLInterleavedArray* array, double s, double t);
void DL_FillInterleavedColourRGB(DLInterleavedArray* array, float red, float green, float blue);   // alpha 1
void DL_FillInterleavedColourRGBA(DLInterleavedArray* array, float red, float green, float blue, float alpha);
// Bytes times DL_ColourByteScale(), so 255 gives 0.9999998.
void DL_FillInterleavedColourBytes(DLInterleavedArray* array, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

// Negates x, y and z of every element (the undo journal's inverse of a move).
void DL_NegateVectors(DLVectorArray* array);
