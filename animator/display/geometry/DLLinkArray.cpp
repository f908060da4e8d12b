#include "animator/display/geometry/DLLinkArray.h"

#include <algorithm>
#include <cstring>

#include "util/Containers.h"
#include "util/MemoryBlocks.h"

namespace {

int32_t Capacity(const DLLinkArray* array) { return (Mem_Size(array) - kDLLinkArrayBytes) / kDLLinkEntryBytes; }

void Resize(DLLinkArray** array, int32_t bytes) {
    void* block = *array;
    try {
        Mem_Resize(&block, bytes);
    } catch (const AllocException&) {
        throw DLException(kDLGrowing, kDLLinkFamily, "out of memory");
    }
    *array = static_cast<DLLinkArray*>(block);
}

// Room for one more entry; the block grows once the next one would reach its end, by 128 entries or by
// a quarter of its entries when that is more (the edges of a large mesh would otherwise be copied over
// and over).
void MakeRoom(DLLinkArray** array) {
    uint32_t needed = uint32_t((*array)->count + 1) * uint32_t(kDLLinkEntryBytes);
    if (needed < uint32_t(Mem_Size(*array) - kDLLinkArrayBytes)) return;
    const int32_t step = std::max(kDLLinkGrowthBytes, Capacity(*array) / 4 * kDLLinkEntryBytes);
    if (Mem_Size(*array) > 0x7FFFFFFF - step) throw DLException(kDLGrowing, kDLLinkFamily, "too many edges");
    Resize(array, Mem_Size(*array) + step);
}

DLLinkEntry* Append(DLLinkArray** array, int32_t a, int32_t b, int32_t polygon) {
    MakeRoom(array);
    DLLinkArray* links = *array;
    DLLinkEntry& entry = links->Entries()[links->count++];
    entry = {a, b, polygon, 0, -1};
    return &entry;
}

} // namespace

DLLinkArray* DL_NewLinkArray(int32_t capacity, bool initialise) {
    if (capacity < 0 || capacity > (0x7FFFFFFF - kDLLinkArrayBytes) / kDLLinkEntryBytes)
        throw DLException(kDLCreating, kDLLinkFamily, "link array too large");
    DLLinkArray* array;
    try {
        array = static_cast<DLLinkArray*>(Mem_Alloc(kDLLinkArrayBytes + capacity * kDLLinkEntryBytes));
    } catch (const AllocException&) {
        throw DLException(kDLCreating, kDLLinkFamily, "out of memory");
    }
    array->kind = 0;
    array->count = capacity;
    array->heads = nullptr;
    if (initialise)
        for (int32_t i = 0; i < capacity; ++i) array->Entries()[i] = {-1, -1, 0, 0, -1};
    return array;
}

void DL_FreeLinkArray(DLLinkArray** array) {
    if (!array || !*array) return;
    void* heads = (*array)->heads;
    Mem_Free(&heads);
    void* block = *array;
    Mem_Free(&block);
    *array = nullptr;
}

void DL_BeginLinks(DLLinkArray* array, int32_t vertexCount) {
    if (!array) return;
    void* old = array->heads;
    Mem_Free(&old);
    array->heads = nullptr;
    array->count = 0;
    if (vertexCount < 0 || vertexCount > 0x1FFFFFFF) throw DLException(kDLGrowing, kDLLinkFamily, "too many vertices");
    try {
        array->heads = static_cast<int32_t*>(Mem_Alloc(vertexCount * 4));
    } catch (const AllocException&) {
        throw DLException(kDLGrowing, kDLLinkFamily, "out of memory");
    }
    std::fill_n(array->heads, vertexCount, -1);
}

DLLinkEntry* DL_AddLink(DLLinkArray** array, int32_t vertexCount, int32_t polygon, const DLLinkEntry& edge) {
    if (!array || !*array || !(*array)->heads) return nullptr;
    int32_t a = std::min(edge.vertexA, edge.vertexB), b = std::max(edge.vertexA, edge.vertexB);
    // The larger index is checked too: the edge drawing reads both ends from the points.
    if (a < 0 || b >= vertexCount || vertexCount > Mem_Size((*array)->heads) / 4)
        throw DLException(kDLOutside, kDLLinkFamily, "edge outside the vertices");
    int32_t h = (*array)->heads[a];
    if (h == -1) {
        DLLinkEntry* entry = Append(array, a, b, polygon);
        (*array)->heads[a] = (*array)->count;
        return entry;
    }
    // Entries are remembered by number: the block may move when the new one is added.
    for (int32_t k = h;;) {
        if (k < 1 || k > (*array)->count) return nullptr;
        DLLinkEntry& entry = (*array)->Entries()[k - 1];
        if (entry.vertexB == b) {
            if (entry.secondPolygon == 0) entry.secondPolygon = polygon;
            return &entry;
        }
        if (entry.nextLink == -1) {
            Append(array, a, b, polygon);
            DLLinkArray* links = *array;
            links->Entries()[k - 1].nextLink = links->count;
            return &links->Entries()[links->count - 1];
        }
        k = entry.nextLink;
    }
}

DLLinkEntry* DL_FindLink(DLLinkArray** array, int32_t vertexCount, const DLLinkEntry& edge) {
    if (!array || !*array || !(*array)->heads) return nullptr;
    int32_t a = std::min(edge.vertexA, edge.vertexB), b = std::max(edge.vertexA, edge.vertexB);
    if (a < 0 || a >= vertexCount || vertexCount > Mem_Size((*array)->heads) / 4) return nullptr;
    DLLinkArray* links = *array;
    int32_t guard = links->count;
    for (int32_t k = links->heads[a]; k >= 1 && k <= links->count && guard-- >= 0;) {
        DLLinkEntry& entry = links->Entries()[k - 1];
        if (entry.vertexB == b) return &entry;
        k = entry.nextLink;
    }
    return nullptr;
}

void DL_EndLinks(DLLinkArray** array) {
    if (!array || !*array) return;
    void* heads = (*array)->heads;
    Mem_Free(&heads);
    (*array)->heads = nullptr;
    Resize(array, kDLLinkArrayBytes + (*array)->count * kDLLinkEntryBytes);
}

int32_t DL_LinkCount(const DLLinkArray* array) { return array ? array->count : 0; }
int32_t DL_LinkBytes(const DLLinkArray* array) { return array ? array->count * kDLLinkEntryBytes : 0; }
DLLinkEntry* DL_FirstLink(DLLinkArray* array) { return array ? array->Entries() : nullptr; }
DLLinkEntry* DL_NextLink(DLLinkEntry* entry) { return entry ? entry + 1 : nullptr; }

DLLinkEntry* DL_LinkAt(DLLinkArray* array, int32_t i) {
    if (!array || i < 0 || i >= array->count) return nullptr;
    return &array->Entries()[i];
}

void DL_CopyLinks(const DLLinkArray* source, DLLinkArray* destination) {
    if (!source || !destination || Mem_Size(source) > Mem_Size(destination)) return;
    destination->kind = source->kind;
    destination->count = std::min(source->count, Capacity(destination));
    std::memcpy(destination->Entries(), source->Entries(), size_t(destination->count) * kDLLinkEntryBytes);
}
