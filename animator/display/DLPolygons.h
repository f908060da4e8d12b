// Polygon lists: packed polygon records that index a point array, built one polygon at a time or
// taken whole from recorded bytes, with an index table for access by position.
//
// Record layout (host order, 4-byte words): word 0, word 1 (the polygon's 1-based number), the
// polygon normal as three float32, four colour bytes (red, green, blue, fourth component), the vertex
// count n, then n 0-based vertex indices. The header is 28 bytes; a record is 28 + 4n bytes and never
// less than 32. A null list is valid everywhere: count 0, nothing done.
#pragma once
#include <cstdint>
#include <vector>

#include "animator/display/DLException.h"

inline constexpr int32_t kDLPolygonHeaderBytes = 28;
inline constexpr int32_t kDLPolygonMinimumBytes = 32;

struct DLPolygonArray {
    std::vector<uint32_t> words;     // the packed records
    std::vector<uint32_t> offsets;   // word offset of each record
    std::vector<int32_t> open;       // vertices of the polygon being built
};

struct DLPolygonColour {
    uint8_t red, green, blue, fourth;
};

DLPolygonArray* DL_NewPolygonArray();
void DL_FreePolygonArray(DLPolygonArray** array);
int32_t DL_PolygonCount(const DLPolygonArray* array);

// Building: vertices go to the open polygon; End closes it with a colour (nothing when it is empty).
void DL_PolygonAddVertex(DLPolygonArray* array, int32_t vertex);
bool DL_PolygonEnd(DLPolygonArray* array, DLPolygonColour colour);
void DL_PolygonAppend(DLPolygonArray* array, const int32_t* vertices, int32_t n, DLPolygonColour colour);

// Access by 0-based position; out of range gives 0 vertices, a null list and a white colour.
int32_t DL_PolygonVertexCount(const DLPolygonArray* array, int32_t i);
const int32_t* DL_PolygonVertices(const DLPolygonArray* array, int32_t i);
DLPolygonColour DL_PolygonColourAt(const DLPolygonArray* array, int32_t i);
void DL_PolygonNormal(const DLPolygonArray* array, int32_t i, float out[3]);
void DL_PolygonSetNormal(DLPolygonArray* array, int32_t i, const float normal[3]);
// Largest vertex index + 1 over all polygons (0 for none).
int32_t DL_PolygonVertexBound(const DLPolygonArray* array);

// Takes `count` packed records from a byte image (as the recorder writes them). Every record must
// lie inside the image and the image must end with the last one: otherwise DLException (3, 4) and
// nothing is kept. The records' numbers are rewritten 1 .. count.
DLPolygonArray* DL_PolygonArrayFromRecords(const void* bytes, int64_t byteSize, int32_t count);
// Bytes of one record as it is stored (28 + 4n, at least 32).
int32_t DL_PolygonRecordBytes(int32_t vertexCount);
