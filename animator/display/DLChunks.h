// Geometry arrays in model files: the big-endian element encodings of the coordinate, normal,
// texture-coordinate, colour and facet chunks, read into the typed arrays and written from them.
//
// Readers take the stream at the chunk body and the body's byte length. They take length / entry-size
// entries and consume exactly those bytes (the caller skips any rest of the body); the facet readers
// consume the whole length. Every count and index is checked against the body and the vertex count
// before it is used: a damaged body throws DLException (3, 4), a body longer than the data left
// throws FS_EndOfDataX, and whatever was built is freed first. Chunk tags and framing belong to the
// model file's reader and writer.
#pragma once
#include <cstdint>

#include "animator/display/DLArrays.h"
#include "animator/display/DLPolygons.h"
#include "framework/tarvik/Strm_Stream.h"

inline constexpr int32_t kDLFloatTripleBytes = 12;    // 'CORD', 'NVRT', 'TVRT'
inline constexpr int32_t kDLDoubleTripleBytes = 24;   // 'DCOR'
inline constexpr int32_t kDLExtendedTripleBytes = 30; // 'XCOR'
inline constexpr int32_t kDLColourBytes = 4;          // 'CVRT', 'rVRT'
inline constexpr int32_t kDLFixedFacetBytes = 18;     // 'SURF'
inline constexpr int32_t kDLAnyFacetKind = -1;

// Index width in bytes for a model of n vertices: 1 below 256, 2 below 65536, 3 below 2^24, else 4
// (also for a negative n).
int32_t DL_IndexWidth(int32_t vertexCount);

// ---- Readers ----------------------------------------------------------------------------------------
DLVectorArray* DL_ReadFloatTriples(Strm_Stream& stream, int32_t length);      // 'CORD', 'TVRT'
DLVectorArray* DL_ReadDoubleTriples(Strm_Stream& stream, int32_t length);     // 'DCOR', stored as floats
DLVectorArray* DL_ReadExtendedTriples(Strm_Stream& stream, int32_t length);   // 'XCOR', stored as floats
DLVectorArray* DL_ReadNormals(Strm_Stream& stream, int32_t length);           // 'NVRT', made unit length
DLColourArray* DL_ReadColours(Strm_Stream& stream, int32_t length);           // 'CVRT', type 1
DLColourArray* DL_ReadPackedColours(Strm_Stream& stream, int32_t length);     // 'rVRT', type 2
// 'ELEM': records of kind 0 (up to four corners), 1 (one polygon of any size) and 2 (a chain of
// edges, k indices giving k - 1 two-vertex polygons); kindFilter -1 takes every kind, another value
// only that kind. vertexCount decides the index width and bounds the indices.
DLPolygonArray* DL_ReadFacetRecords(Strm_Stream& stream, int32_t length, int32_t vertexCount, int32_t kindFilter);
DLPolygonArray* DL_ReadFixedFacetRecords(Strm_Stream& stream, int32_t length, int32_t vertexCount);   // 'SURF'

// ---- Writers ----------------------------------------------------------------------------------------
// Each writes the body only; the size functions give the body size for the chunk header.
int32_t DL_FloatTriplesSize(const DLVectorArray* array);    // count x 12
int32_t DL_DoubleTriplesSize(const DLVectorArray* array);   // count x 24
int32_t DL_ColoursSize(const DLColourArray* array);         // count x 4
void DL_WriteFloatTriples(Strm_Stream& stream, const DLVectorArray* array);    // 'CORD'
void DL_WriteDoubleTriples(Strm_Stream& stream, const DLVectorArray* array);   // 'DCOR'
void DL_WriteNormals(Strm_Stream& stream, const DLVectorArray* array);         // 'NVRT'
void DL_WriteTexCoords(Strm_Stream& stream, const DLVectorArray* array);       // 'TVRT'
// 'CVRT': alpha, red, green, blue bytes. A component becomes component / k truncated toward zero,
// with a margin of 1/1024 of a step so that a byte read back gives the same byte, clamped to 0..255
// (NaN gives 0).
void DL_WriteColours(Strm_Stream& stream, const DLColourArray* array);
uint8_t DL_ColourComponentByte(float component);

// 'ELEM': polygons of up to four vertices as kind-0 records (fourth colour component, red, green,
// blue, four indices of the width for vertexCount, 0 for missing corners); larger polygons as kind-1
// records, so no vertex is dropped. A vertex index outside 0 .. vertexCount - 1 throws
// DLException (3, 4) before anything is written.
int32_t DL_FacetRecordsSize(const DLPolygonArray* polygons, int32_t vertexCount);
void DL_WriteFacetRecords(Strm_Stream& stream, const DLPolygonArray* polygons, int32_t vertexCount);

// The fixed reversible transform of 'rVRT' words (exposed for the tools that make such chunks).
uint32_t DL_UnscrambleColourWord(uint32_t stored);
uint32_t DL_ScrambleColourWord(uint32_t plain);
