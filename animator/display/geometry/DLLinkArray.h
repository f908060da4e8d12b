// Link arrays: the edge list of a mesh, one entry per distinct edge with the numbers of the first two
// polygons that use it. While it is built, a chain-head table per vertex makes finding an edge a short
// walk over the edges that share its smaller vertex.
//
// The array is one length-prefixed heap block (util/MemoryBlocks.h): the header, then the entries; its
// capacity follows from the block length. Operations that may move it take the address of the caller's
// pointer. A null array gives 0, null or no effect. Failures throw DLException (area 5).
#pragma once
#include <cstdint>

#include "animator/display/DLException.h"

// Link entry: five int32 fields, 20 bytes.
struct DLLinkEntry {
    int32_t vertexA;         // the smaller vertex index
    int32_t vertexB;         // the larger one
    int32_t firstPolygon;    // number of the first polygon that added the edge
    int32_t secondPolygon;   // number of the second, 0 while there is none
    int32_t nextLink;        // 1-based number of the next entry with the same vertexA, -1 at the end
};
inline constexpr int32_t kDLLinkEntryBytes = 20;
static_assert(sizeof(DLLinkEntry) == kDLLinkEntryBytes);

struct DLLinkArray {
    int32_t kind;      // 0 for every array the program makes; kept by copies and the model files
    int32_t count;     // entries in use
    int32_t* heads;    // per vertex: number of the first entry whose smaller vertex it is, -1 for none;
                       // present only between DL_BeginLinks and DL_EndLinks
    DLLinkEntry* Entries() { return reinterpret_cast<DLLinkEntry*>(this + 1); }
    const DLLinkEntry* Entries() const { return reinterpret_cast<const DLLinkEntry*>(this + 1); }
};
inline constexpr int32_t kDLLinkArrayBytes = int32_t(sizeof(DLLinkArray));
static_assert(kDLLinkArrayBytes % 8 == 0);
inline constexpr int32_t kDLLinkGrowthBytes = 128 * kDLLinkEntryBytes;   // least growth step

// Capacity n with count n and no chain heads; with `initialise` every entry is (-1, -1, 0, 0, -1).
// Throws (1, 5).
DLLinkArray* DL_NewLinkArray(int32_t capacity, bool initialise);
void DL_FreeLinkArray(DLLinkArray** array);
// Count 0 and a chain-head table of `vertexCount` entries, all -1. Throws (2, 5).
void DL_BeginLinks(DLLinkArray* array, int32_t vertexCount);
// Adds the edge (its two vertex indices in either order) for the polygon, or records the polygon as the
// edge's second one; returns the entry. A third polygon on an edge is not recorded. Throws (3, 5) when
// either index lies outside 0 .. vertexCount - 1 and (2, 5) when the array cannot grow; null for a
// null array or one without chain heads.
DLLinkEntry* DL_AddLink(DLLinkArray** array, int32_t vertexCount, int32_t polygon, const DLLinkEntry& edge);
// The entry of the edge, or null (also for an index outside the points).
DLLinkEntry* DL_FindLink(DLLinkArray** array, int32_t vertexCount, const DLLinkEntry& edge);
// Drops the chain heads and trims the block to the entries. Throws (2, 5).
void DL_EndLinks(DLLinkArray** array);
int32_t DL_LinkCount(const DLLinkArray* array);
int32_t DL_LinkBytes(const DLLinkArray* array);   // 20 x count
DLLinkEntry* DL_FirstLink(DLLinkArray* array);
DLLinkEntry* DL_NextLink(DLLinkEntry* entry);
DLLinkEntry* DL_LinkAt(DLLinkArray* array, int32_t i);   // null outside 0 .. count - 1
// Copies kind, count and entries when the source's block is not longer than the destination's.
void DL_CopyLinks(const DLLinkArray* source, DLLinkArray* destination);
