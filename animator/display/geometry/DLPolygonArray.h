// Polygon arrays: the faces of a display mesh as packed polygon records that index the mesh's points,
// built polygon by polygon in one contiguous block or in a chain of small blocks, with an index table
// of record addresses for access by position.
//
// Sections: records; building; creation, release and access; whole-array operations; access by
// position (the model files' and recorder's calls).
//
// Memory: the header, chain blocks and index table are length-prefixed heap blocks (util/MemoryBlocks.h),
// so every block knows its own length. Operations that may move the array take the address of the
// caller's pointer and store the new address back. A null array is accepted everywhere and gives 0,
// null or no effect. Failures throw DLException with the pairs listed at each operation.
#pragma once
#include <cstdint>

#include "animator/display/DLException.h"

struct DLLinkArray;

// ---- Records --------------------------------------------------------------------------------------------
// Polygon record: 28 + 4n bytes of 32-bit fields, packed back to back with no gap.
struct DLPolygonRecord {
    int32_t flags;         // bit 0 picked in a dialog preview, bit 1 reversed to agree with vertex normals
    int32_t number;        // 1-based position in the array that built it; the edge list refers to it
    float normal[3];       // face normal, (0, 0, 0) until computed
    uint8_t colour[4];     // red, green, blue, alpha
    int32_t vertexCount;   // n
    // n 0-based vertex indices follow.
    int32_t* Vertices() { return reinterpret_cast<int32_t*>(this + 1); }
    const int32_t* Vertices() const { return reinterpret_cast<const int32_t*>(this + 1); }
};
inline constexpr int32_t kDLPolygonHeaderBytes = 28;
static_assert(sizeof(DLPolygonRecord) == kDLPolygonHeaderBytes && alignof(DLPolygonRecord) == 4);

inline constexpr int32_t kDLPolygonFlagPicked = 1 << 0;
inline constexpr int32_t kDLPolygonFlagReversed = 1 << 1;

inline constexpr int32_t kDLContiguousStorage = 0;
inline constexpr int32_t kDLChainedStorage = 1;
inline constexpr int32_t kDLPolygonsPerBlock = 32;
inline constexpr int32_t kDLPolygonBlockBytes = 256;      // a new chain block, and its growth step
inline constexpr int32_t kDLPolygonGrowthBytes = 1024;    // least growth step of a contiguous array

// A chain block: the next-block pointer, then up to 32 packed records.
struct DLPolygonBlock {
    DLPolygonBlock* next;
};
inline constexpr int32_t kDLPolygonBlockLinkBytes = int32_t(sizeof(DLPolygonBlock));

// The array header; a contiguous array's records follow it in the same block.
struct DLPolygonArray {
    int32_t storageType;            // kDLContiguousStorage or kDLChainedStorage
    int32_t count;                  // closed polygons
    int32_t polygonOpen;            // 1 between a polygon's first vertex and its close
    DLPolygonRecord** index;        // count record addresses in polygon order, or null
    DLPolygonBlock* firstBlock;     // chained storage: first block, or null
    DLPolygonRecord* openRecord;    // the record being built, or the one just closed
    DLPolygonBlock* fillLink;       // chained storage: the block whose next is being filled; null for the first
};
inline constexpr int32_t kDLPolygonArrayBytes = int32_t(sizeof(DLPolygonArray));
static_assert(kDLPolygonArrayBytes % 8 == 0);

// ---- Building ---------------------------------------------------------------------------------------------
// Every mesh is built as: New, Begin, (AddVertex ... Close) per polygon, End.
// A header alone with the given storage, all other fields 0. Throws (1, 4).
DLPolygonArray* DL_NewPolygonArray(int32_t storageType = kDLContiguousStorage);
// Clears the building state so that the next vertex begins a polygon after the last closed one.
void DL_BeginPolygons(DLPolygonArray* array);
// Appends an index to the open polygon, beginning one when none is open. May move the array.
// Throws (2, 4) when a record cannot be begun, (2, 5) when there is no room for the index.
void DL_AddPolygonVertex(DLPolygonArray** array, int32_t vertex);
// Closes the open polygon with the colour (alpha first here, last in the record) and returns it; null
// and no change when no polygon is open.
DLPolygonRecord* DL_ClosePolygonColour(DLPolygonArray** array, int32_t alpha, int32_t red, int32_t green, int32_t blue);
DLPolygonRecord* DL_ClosePolygon(DLPolygonArray** array);   // white, opaque
// Ends building: drops an unclosed polygon, trims the storage to the closed records and rebuilds the
// index table. Throws (2, 5) when trimming fails, (2, 4) when the index cannot be built.
void DL_EndPolygons(DLPolygonArray** array);

// ---- Creation, release and access --------------------------------------------------------------------------
// A contiguous array with room for `recordBytes` of records that the caller writes, then indexes with
// DL_BuildPolygonIndex. Throws (1, 4).
DLPolygonArray* DL_AllocPolygonArray(int32_t recordBytes, int32_t count);
void DL_FreePolygonArray(DLPolygonArray** array);
void DL_BuildPolygonIndex(DLPolygonArray* array);   // throws (2, 4)
void DL_DropPolygonIndex(DLPolygonArray* array);
int32_t DL_PolygonCount(const DLPolygonArray* array);
// The first inline record (contiguous storage only).
DLPolygonRecord* DL_FirstPolygon(const DLPolygonArray* array);
DLPolygonRecord* DL_NextPolygon(const DLPolygonRecord* record);
// Polygon n (0-based); n = count gives where the next record would go. Null for n < 0 or n > count, and
// for a chained array without its index table (its records can only be found through the table).
DLPolygonRecord* DL_PolygonAt(const DLPolygonArray* array, int32_t n);
// Bytes of all records, through the index table; 0 without one.
int32_t DL_PolygonBytes(const DLPolygonArray* array);
void DL_CountPolygonsBySize(const DLPolygonArray* array, int32_t* quads, int32_t* triangles, int32_t* lines, int32_t* points);
// Clears one bit of every polygon's flags, or all flags for bit -1.
void DL_ClearPolygonFlag(DLPolygonArray* array, int32_t bit);
// Calls visit(record) for every closed polygon in order: contiguous storage by walking the records,
// chained storage through the index table (nothing without one).
template <class Visit>
void DL_ForEachPolygon(const DLPolygonArray* array, Visit visit);

// ---- Whole-array operations --------------------------------------------------------------------------------
// Appends copies of the source's polygons, each vertex index plus the offset, numbered on from the
// destination's count; returns that count from before (0 and no change when either is null). The
// destination's index table is dropped: call DL_BuildPolygonIndex afterwards. Throws (2, 5).
int32_t DL_AppendPolygons(DLPolygonArray** destination, const DLPolygonArray* source, int32_t indexOffset);
// Replaces the destination's polygons by copies of the source's (keeping their numbers) when the
// destination's storage is large enough; otherwise nothing. Throws (1, 5) or (2, 4).
void DL_CopyPolygons(const DLPolygonArray* source, DLPolygonArray* destination);
// The edge list of the polygons for a mesh of `vertexCount` points; null for a null array, for an
// index outside the points, and when memory runs out. Never throws.
DLLinkArray* DL_PolygonEdges(const DLPolygonArray* array, int32_t vertexCount);

// ---- Access by position --------------------------------------------------------------------------------
// These serve the model files and the recorder, which handle polygons by position. They find records
// through the index table and build it when it is missing (appending drops it), so a loop over the
// positions costs one walk. Out of range gives 0 vertices, null and a white colour.
struct DLPolygonColour {
    uint8_t red, green, blue, fourth;   // fourth: alpha
};
// Appends one closed polygon after the last one (a contiguous array keeps building where it left off).
// Nothing for n <= 0. May move the array.
void DL_PolygonAppend(DLPolygonArray*& array, const int32_t* vertices, int32_t n, DLPolygonColour colour);
void DL_PolygonAddVertex(DLPolygonArray*& array, int32_t vertex);
bool DL_PolygonEnd(DLPolygonArray*& array, DLPolygonColour colour);   // false when no polygon is open
int32_t DL_PolygonVertexCount(const DLPolygonArray* array, int32_t i);
const int32_t* DL_PolygonVertices(const DLPolygonArray* array, int32_t i);
DLPolygonColour DL_PolygonColourAt(const DLPolygonArray* array, int32_t i);
void DL_PolygonNormal(const DLPolygonArray* array, int32_t i, float out[3]);
void DL_PolygonSetNormal(DLPolygonArray* array, int32_t i, const float normal[3]);
// Largest vertex index + 1 over all polygons (0 for none).
int32_t DL_PolygonVertexBound(const DLPolygonArray* array);
// A contiguous array of `count` records copied from a byte image (host order, as the recorder writes
// them). Every record must lie inside the image and the image must end with the last one: otherwise
// DLException (3, 4) and nothing is kept. The records are renumbered 1 .. count.
DLPolygonArray* DL_PolygonArrayFromRecords(const void* bytes, int64_t byteSize, int32_t count);
// Bytes of one record: 28 + 4n.
int32_t DL_PolygonRecordBytes(int32_t vertexCount);

// ---- Template definitions ---------------------------------------------------------------------------------------
template <class Visit>
void DL_ForEachPolygon(const DLPolygonArray* array, Visit visit) {
    if (!array) return;
    if (array->storageType == kDLContiguousStorage) {
        DLPolygonRecord* record = DL_FirstPolygon(array);
        for (int32_t i = 0; i < array->count; ++i, record = DL_NextPolygon(record)) visit(record);
    } else if (array->storageType == kDLChainedStorage && array->index) {
        for (int32_t i = 0; i < array->count; ++i) visit(array->index[i]);
    }
}
