#include "animator/display/geometry/DLPolygonArray.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "animator/display/geometry/DLLinkArray.h"
#include "util/Containers.h"
#include "util/MemoryBlocks.h"

// Sections: blocks and growth; building; creation and access; append and copy; edges; access by position.

namespace {

// ---- Blocks and growth ------------------------------------------------------------------------------------
int32_t RecordBytes(const DLPolygonRecord* record) { return kDLPolygonHeaderBytes + 4 * record->vertexCount; }
uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }
DLPolygonRecord* RecordAt(void* base, int32_t offset) { return reinterpret_cast<DLPolygonRecord*>(Bytes(base) + offset); }
DLPolygonRecord* FirstInBlock(DLPolygonBlock* block) { return RecordAt(block, kDLPolygonBlockLinkBytes); }

// Bytes of the first n records from `first` on.
int32_t BytesOf(const DLPolygonRecord* first, int32_t n) {
    int32_t bytes = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t b = RecordBytes(first);
        bytes += b;
        first = reinterpret_cast<const DLPolygonRecord*>(reinterpret_cast<const uint8_t*>(first) + b);
    }
    return bytes;
}

void ResizeBlock(void** block, int32_t bytes, int32_t failure, int32_t area) {
    try {
        Mem_Resize(block, bytes);
    } catch (const AllocException&) {
        throw DLException(failure, area, "out of memory");
    }
}

DLPolygonBlock* NewBlock(int32_t bytes, int32_t failure, int32_t area) {
    DLPolygonBlock* block;
    try {
        block = static_cast<DLPolygonBlock*>(Mem_Alloc(bytes));
    } catch (const AllocException&) {
        throw DLException(failure, area, "out of memory");
    }
    block->next = nullptr;
    return block;
}

// Makes a contiguous array hold at least `bytes`, growing by 1024 bytes beyond them, or by a quarter of
// them once that is more: a model of many polygons is read in one array, and fixed steps would copy
// it over and over.
void HoldContiguous(DLPolygonArray** array, int32_t bytes, int32_t failure, int32_t area) {
    if (Mem_Size(*array) > bytes) return;
    const int32_t step = std::max(kDLPolygonGrowthBytes, (bytes / 4) & ~3);
    if (bytes > 0x7FFFFFFF - step) throw DLException(failure, area, "polygon array too large");
    void* block = *array;
    ResizeBlock(&block, bytes + step, failure, area);
    *array = static_cast<DLPolygonArray*>(block);
}

// The link that refers to the block being filled: fillLink's next, or the first-block pointer.
DLPolygonBlock*& FillingLink(DLPolygonArray* array) { return array->fillLink ? array->fillLink->next : array->firstBlock; }

// Makes the block being filled hold at least `bytes` (growing by 256 beyond them), relinking it.
DLPolygonBlock* HoldFilling(DLPolygonArray* array, int32_t bytes, int32_t failure, int32_t area) {
    DLPolygonBlock*& link = FillingLink(array);
    if (Mem_Size(link) > bytes) return link;
    void* block = link;
    ResizeBlock(&block, bytes + kDLPolygonBlockBytes, failure, area);
    link = static_cast<DLPolygonBlock*>(block);
    return link;
}

void FreeChain(DLPolygonBlock* block) {
    while (block) {
        DLPolygonBlock* next = block->next;
        void* p = block;
        Mem_Free(&p);
        block = next;
    }
}

void FreeIndex(DLPolygonArray* array) {
    void* index = array->index;
    Mem_Free(&index);
    array->index = nullptr;
}

void InitRecord(DLPolygonRecord* record, int32_t number) {
    record->flags = 0;
    record->number = number;
    record->normal[0] = record->normal[1] = record->normal[2] = 0.0f;
    std::memset(record->colour, 255, 4);
    record->vertexCount = 0;
}

// ---- Building ------------------------------------------------------------------------------------------------
// Finds the place of a new record after the last closed one and begins it there.
void BeginRecordAt(DLPolygonArray** arrayAddress) {
    DLPolygonArray* a = *arrayAddress;
    // Record addresses in a table would not survive the growth below.
    FreeIndex(a);
    const int32_t count = a->count;
    DLPolygonRecord* record;
    if (a->storageType == kDLContiguousStorage) {
        int32_t offset = a->openRecord ? int32_t(Bytes(a->openRecord) - Bytes(a)) + RecordBytes(a->openRecord)
                                       : kDLPolygonArrayBytes + BytesOf(DL_FirstPolygon(a), count);
        HoldContiguous(arrayAddress, offset + kDLPolygonHeaderBytes, kDLGrowing, kDLPolygonFamily);
        a = *arrayAddress;
        record = RecordAt(a, offset);
    } else if (a->openRecord) {
        DLPolygonBlock* filling = FillingLink(a);
        if (count % kDLPolygonsPerBlock == 0) {
            // The block being filled is full: the record starts a new one.
            if (!filling->next) filling->next = NewBlock(kDLPolygonBlockBytes, kDLGrowing, kDLPolygonFamily);
            a->fillLink = filling;
            record = FirstInBlock(filling->next);
        } else {
            int32_t offset = int32_t(Bytes(a->openRecord) - Bytes(filling)) + RecordBytes(a->openRecord);
            record = RecordAt(HoldFilling(a, offset + kDLPolygonHeaderBytes, kDLGrowing, kDLPolygonFamily), offset);
        }
    } else {
        // Polygon `count` is record count mod 32 of block count div 32.
        DLPolygonBlock* previous = nullptr;
        DLPolygonBlock* block = a->firstBlock;
        for (int32_t b = 0; b < count / kDLPolygonsPerBlock && block; ++b) previous = block, block = block->next;
        if (!block) {
            block = NewBlock(kDLPolygonBlockBytes, kDLGrowing, kDLPolygonFamily);
            (previous ? previous->next : a->firstBlock) = block;
        }
        a->fillLink = previous;
        int32_t offset = kDLPolygonBlockLinkBytes + BytesOf(FirstInBlock(block), count % kDLPolygonsPerBlock);
        record = RecordAt(HoldFilling(a, offset + kDLPolygonHeaderBytes, kDLGrowing, kDLPolygonFamily), offset);
    }
    InitRecord(record, count + 1);
    a->openRecord = record;
    a->polygonOpen = 1;
}

// Resizes the last block to its records and frees any block after it.
void TrimChain(DLPolygonArray* a) {
    if (a->count == 0) {
        FreeChain(a->firstBlock);
        a->firstBlock = nullptr;
        return;
    }
    DLPolygonBlock* previous = nullptr;
    DLPolygonBlock* last = a->firstBlock;
    for (int32_t b = 0; b < (a->count - 1) / kDLPolygonsPerBlock; ++b) previous = last, last = last->next;
    FreeChain(last->next);
    last->next = nullptr;
    int32_t inLast = a->count - (a->count - 1) / kDLPolygonsPerBlock * kDLPolygonsPerBlock;
    void* block = last;
    ResizeBlock(&block, kDLPolygonBlockLinkBytes + BytesOf(FirstInBlock(last), inLast), kDLGrowing, kDLLinkFamily);
    (previous ? previous->next : a->firstBlock) = static_cast<DLPolygonBlock*>(block);
}

} // namespace

DLPolygonArray* DL_NewPolygonArray(int32_t storageType) {
    DLPolygonArray* array;
    try {
        array = static_cast<DLPolygonArray*>(Mem_Alloc(kDLPolygonArrayBytes));
    } catch (const AllocException&) {
        throw DLException(kDLCreating, kDLPolygonFamily, "out of memory");
    }
    std::memset(array, 0, kDLPolygonArrayBytes);
    array->storageType = storageType;
    return array;
}

void DL_BeginPolygons(DLPolygonArray* array) {
    if (!array) return;
    array->polygonOpen = 0;
    array->fillLink = nullptr;
    array->openRecord = nullptr;
}

void DL_AddPolygonVertex(DLPolygonArray** arrayAddress, int32_t vertex) {
    if (!arrayAddress || !*arrayAddress) return;
    if (!(*arrayAddress)->polygonOpen) {
        try {
            BeginRecordAt(arrayAddress);
        } catch (...) {
            throw DLException(kDLGrowing, kDLPolygonFamily, "cannot begin a polygon");
        }
    }
    DLPolygonArray* a = *arrayAddress;
    const int32_t k = a->openRecord->vertexCount;
    DLPolygonRecord* record;
    if (a->storageType == kDLContiguousStorage) {
        int32_t offset = int32_t(Bytes(a->openRecord) - Bytes(a));
        HoldContiguous(arrayAddress, offset + kDLPolygonHeaderBytes + 4 * k, kDLGrowing, kDLLinkFamily);
        a = *arrayAddress;
        record = RecordAt(a, offset);
    } else {
        int32_t offset = int32_t(Bytes(a->openRecord) - Bytes(FillingLink(a)));
        record = RecordAt(HoldFilling(a, offset + kDLPolygonHeaderBytes + 4 * k, kDLGrowing, kDLLinkFamily), offset);
    }
    a->openRecord = record;
    record->Vertices()[k] = vertex;
    record->vertexCount = k + 1;
}

DLPolygonRecord* DL_ClosePolygonColour(DLPolygonArray** arrayAddress, int32_t alpha, int32_t red, int32_t green, int32_t blue) {
    if (!arrayAddress || !*arrayAddress) return nullptr;
    DLPolygonArray* a = *arrayAddress;
    if (!a->openRecord || a->polygonOpen != 1) return nullptr;
    DLPolygonRecord* record = a->openRecord;
    record->colour[0] = uint8_t(red);
    record->colour[1] = uint8_t(green);
    record->colour[2] = uint8_t(blue);
    record->colour[3] = uint8_t(alpha);
    ++a->count;
    a->polygonOpen = 0;
    return record;
}

DLPolygonRecord* DL_ClosePolygon(DLPolygonArray** array) { return DL_ClosePolygonColour(array, 255, 255, 255, 255); }

void DL_EndPolygons(DLPolygonArray** arrayAddress) {
    if (!arrayAddress || !*arrayAddress) return;
    DLPolygonArray* a = *arrayAddress;
    DL_BeginPolygons(a);
    if (a->storageType == kDLContiguousStorage) {
        void* block = a;
        ResizeBlock(&block, kDLPolygonArrayBytes + BytesOf(DL_FirstPolygon(a), a->count), kDLGrowing, kDLLinkFamily);
        *arrayAddress = a = static_cast<DLPolygonArray*>(block);
    } else if (a->storageType == kDLChainedStorage) {
        TrimChain(a);
    }
    DL_BuildPolygonIndex(a);
}

// ---- Creation and access ---------------------------------------------------------------------------------------
DLPolygonArray* DL_AllocPolygonArray(int32_t recordBytes, int32_t count) {
    if (recordBytes < 0 || recordBytes > 0x7FFFFFFF - kDLPolygonArrayBytes || count < 0)
        throw DLException(kDLCreating, kDLPolygonFamily, "polygon array too large");
    DLPolygonArray* array;
    try {
        array = static_cast<DLPolygonArray*>(Mem_Alloc(kDLPolygonArrayBytes + recordBytes));
    } catch (const AllocException&) {
        throw DLException(kDLCreating, kDLPolygonFamily, "out of memory");
    }
    std::memset(array, 0, kDLPolygonArrayBytes);
    array->count = count;
    return array;
}

void DL_FreePolygonArray(DLPolygonArray** array) {
    if (!array || !*array) return;
    if ((*array)->storageType == kDLChainedStorage) FreeChain((*array)->firstBlock);
    FreeIndex(*array);
    void* block = *array;
    Mem_Free(&block);
    *array = nullptr;
}

void DL_BuildPolygonIndex(DLPolygonArray* array) {
    if (!array) return;
    FreeIndex(array);
    if (array->count <= 0) return;
    if (array->count > 0x7FFFFFFF / int32_t(sizeof(void*))) throw DLException(kDLGrowing, kDLPolygonFamily, "too many polygons");
    DLPolygonRecord** index;
    try {
        index = static_cast<DLPolygonRecord**>(Mem_Alloc(array->count * int32_t(sizeof(void*))));
    } catch (const AllocException&) {
        throw DLException(kDLGrowing, kDLPolygonFamily, "out of memory");
    }
    int32_t i = 0;
    if (array->storageType == kDLChainedStorage) {
        for (DLPolygonBlock* block = array->firstBlock; block && i < array->count; block = block->next) {
            DLPolygonRecord* record = FirstInBlock(block);
            for (int32_t k = 0; k < kDLPolygonsPerBlock && i < array->count; ++k, record = DL_NextPolygon(record)) index[i++] = record;
        }
        // A chain shorter than the count leaves the rest of the table empty rather than unset.
        for (; i < array->count; ++i) index[i] = nullptr;
    } else {
        DLPolygonRecord* record = DL_FirstPolygon(array);
        for (; i < array->count; ++i, record = DL_NextPolygon(record)) index[i] = record;
    }
    array->index = index;
}

void DL_DropPolygonIndex(DLPolygonArray* array) {
    if (array) FreeIndex(array);
}

int32_t DL_PolygonCount(const DLPolygonArray* array) { return array ? array->count : 0; }

DLPolygonRecord* DL_FirstPolygon(const DLPolygonArray* array) {
    return array ? RecordAt(const_cast<DLPolygonArray*>(array), kDLPolygonArrayBytes) : nullptr;
}

DLPolygonRecord* DL_NextPolygon(const DLPolygonRecord* record) {
    if (!record) return nullptr;
    return RecordAt(const_cast<DLPolygonRecord*>(record), RecordBytes(record));
}

DLPolygonRecord* DL_PolygonAt(const DLPolygonArray* array, int32_t n) {
    if (!array || n < 0 || n > array->count) return nullptr;
    if (array->index) return n < array->count ? array->index[n] : DL_NextPolygon(array->index[array->count - 1]);
    if (array->storageType != kDLContiguousStorage) return nullptr;
    DLPolygonRecord* record = DL_FirstPolygon(array);
    for (int32_t i = 0; i < n; ++i) record = DL_NextPolygon(record);
    return record;
}

int32_t DL_PolygonBytes(const DLPolygonArray* array) {
    if (!array || !array->index) return 0;
    int32_t bytes = 0;
    for (int32_t i = 0; i < array->count; ++i) bytes += RecordBytes(array->index[i]);
    return bytes;
}

void DL_CountPolygonsBySize(const DLPolygonArray* array, int32_t* quads, int32_t* triangles, int32_t* lines, int32_t* points) {
    int32_t counts[5] = {};
    DL_ForEachPolygon(array, [&](const DLPolygonRecord* r) {
        if (r->vertexCount >= 1 && r->vertexCount <= 4) ++counts[r->vertexCount];
    });
    if (quads) *quads = counts[4];
    if (triangles) *triangles = counts[3];
    if (lines) *lines = counts[2];
    if (points) *points = counts[1];
}

void DL_ClearPolygonFlag(DLPolygonArray* array, int32_t bit) {
    DL_ForEachPolygon(array, [&](DLPolygonRecord* r) {
        if (bit == -1) r->flags = 0;
        else if (bit >= 0 && bit < 32) r->flags &= ~int32_t(1u << bit);
    });
}

// ---- Append and copy ----------------------------------------------------------------------------------------------
namespace {

// Writes a copy of the source record at `to`, numbered and offset as the append asks; returns the next place.
DLPolygonRecord* CopyRecord(const DLPolygonRecord* from, DLPolygonRecord* to, int32_t number, int32_t offset) {
    std::memcpy(to, from, size_t(RecordBytes(from)));
    to->number = number;
    if (offset != 0)
        for (int32_t k = 0; k < to->vertexCount; ++k) to->Vertices()[k] += offset;
    return DL_NextPolygon(to);
}

// The source's records in order, whatever its storage.
std::vector<const DLPolygonRecord*> RecordsOf(const DLPolygonArray* source) {
    std::vector<const DLPolygonRecord*> records;
    records.reserve(size_t(source->count));
    DL_ForEachPolygon(source, [&](const DLPolygonRecord* r) { records.push_back(r); });
    return records;
}

int32_t BytesOfRange(const std::vector<const DLPolygonRecord*>& records, size_t from, size_t to) {
    int64_t bytes = 0;
    for (size_t i = from; i < to; ++i) bytes += RecordBytes(records[i]);
    if (bytes > 0x7FFFFFFF - kDLPolygonArrayBytes - kDLPolygonGrowthBytes) throw DLException(kDLGrowing, kDLLinkFamily, "polygons too large");
    return int32_t(bytes);
}

// Fills new blocks of at most 32 records each from records[from..], linking the first after `previous`
// (or as the first block).
void AppendBlocks(DLPolygonArray* a, DLPolygonBlock* previous, const std::vector<const DLPolygonRecord*>& records,
                  size_t from, int32_t indexOffset, int32_t failure, int32_t area, bool renumber) {
    for (size_t start = from; start < records.size(); start += kDLPolygonsPerBlock) {
        size_t end = std::min(records.size(), start + kDLPolygonsPerBlock);
        DLPolygonBlock* block = NewBlock(kDLPolygonBlockLinkBytes + BytesOfRange(records, start, end), failure, area);
        (previous ? previous->next : a->firstBlock) = block;
        previous = block;
        DLPolygonRecord* to = FirstInBlock(block);
        for (size_t i = start; i < end; ++i) {
            to = CopyRecord(records[i], to, renumber ? a->count + 1 : records[i]->number, indexOffset);
            ++a->count;
        }
    }
}

} // namespace

int32_t DL_AppendPolygons(DLPolygonArray** destination, const DLPolygonArray* source, int32_t indexOffset) {
    if (!destination || !*destination || !source) return 0;
    DLPolygonArray* a = *destination;
    const int32_t before = a->count;
    FreeIndex(a);
    DL_BeginPolygons(a);
    std::vector<const DLPolygonRecord*> records = RecordsOf(source);
    if (records.empty()) return before;
    if (a->storageType == kDLContiguousStorage) {
        int32_t used = kDLPolygonArrayBytes + BytesOf(DL_FirstPolygon(a), a->count);
        int32_t added = BytesOfRange(records, 0, records.size());
        if (int64_t(used) + added > 0x7FFFFFFF) throw DLException(kDLGrowing, kDLLinkFamily, "polygons too large");
        if (Mem_Size(a) < used + added) {
            void* block = a;
            ResizeBlock(&block, used + added, kDLGrowing, kDLLinkFamily);
            *destination = a = static_cast<DLPolygonArray*>(block);
        }
        DLPolygonRecord* to = RecordAt(a, used);
        for (const DLPolygonRecord* r : records) {
            to = CopyRecord(r, to, a->count + 1, indexOffset);
            ++a->count;
        }
        return before;
    }
    // Chained: the last block takes what fits of its 32 places, new blocks take the rest.
    DLPolygonBlock* previous = nullptr;
    DLPolygonBlock* last = nullptr;
    if (a->count > 0) {
        last = a->firstBlock;
        for (int32_t b = 0; b < (a->count - 1) / kDLPolygonsPerBlock; ++b) previous = last, last = last->next;
        FreeChain(last->next);   // a block begun for a polygon that was never closed
        last->next = nullptr;
    } else {
        FreeChain(a->firstBlock);
        a->firstBlock = nullptr;
    }
    size_t taken = 0;
    int32_t inLast = a->count % kDLPolygonsPerBlock;
    if (last && inLast != 0) {
        taken = std::min(records.size(), size_t(kDLPolygonsPerBlock - inLast));
        int32_t used = kDLPolygonBlockLinkBytes + BytesOf(FirstInBlock(last), inLast);
        int32_t added = BytesOfRange(records, 0, taken);
        if (Mem_Size(last) < used + added) {
            void* block = last;
            ResizeBlock(&block, used + added, kDLGrowing, kDLLinkFamily);
            last = static_cast<DLPolygonBlock*>(block);
            (previous ? previous->next : a->firstBlock) = last;
        }
        DLPolygonRecord* to = RecordAt(last, used);
        for (size_t i = 0; i < taken; ++i) {
            to = CopyRecord(records[i], to, a->count + 1, indexOffset);
            ++a->count;
        }
    }
    AppendBlocks(a, last, records, taken, indexOffset, kDLGrowing, kDLLinkFamily, true);
    return before;
}

void DL_CopyPolygons(const DLPolygonArray* source, DLPolygonArray* destination) {
    if (!source || !destination) return;
    auto recordBytes = [](const DLPolygonArray* a) {
        if (a->storageType == kDLChainedStorage) return int64_t(DL_PolygonBytes(a));
        return int64_t(BytesOf(DL_FirstPolygon(a), a->count));
    };
    // Room is judged as stored: chained arrays by their records, contiguous ones by their block.
    int64_t have = destination->storageType == kDLChainedStorage ? recordBytes(destination)
                                                                  : int64_t(Mem_Size(destination)) - kDLPolygonArrayBytes;
    if (recordBytes(source) > have) return;
    std::vector<const DLPolygonRecord*> records = RecordsOf(source);
    DL_BeginPolygons(destination);
    FreeIndex(destination);
    if (destination->storageType == kDLChainedStorage) {
        FreeChain(destination->firstBlock);
        destination->firstBlock = nullptr;
        destination->count = 0;
        AppendBlocks(destination, nullptr, records, 0, 0, kDLCreating, kDLLinkFamily, false);
    } else {
        DLPolygonRecord* to = DL_FirstPolygon(destination);
        for (const DLPolygonRecord* r : records) to = CopyRecord(r, to, r->number, 0);
    }
    destination->count = int32_t(records.size());
    DL_BuildPolygonIndex(destination);
}

// ---- Edges ------------------------------------------------------------------------------------------------------------
DLLinkArray* DL_PolygonEdges(const DLPolygonArray* array, int32_t vertexCount) {
    if (!array) return nullptr;
    DLLinkArray* links = nullptr;
    try {
        links = DL_NewLinkArray(std::max(vertexCount, 0), true);
        DL_BeginLinks(links, std::max(vertexCount, 0));
        DL_ForEachPolygon(array, [&](const DLPolygonRecord* r) {
            const int32_t n = r->vertexCount;
            const int32_t* v = r->Vertices();
            DLLinkEntry edge{};
            if (n == 1) {
                edge.vertexA = edge.vertexB = v[0];
                DL_AddLink(&links, vertexCount, r->number, edge);
                return;
            }
            // Two vertices make one edge; more make a closed loop.
            int32_t edges = n == 2 ? 1 : n;
            for (int32_t k = 0; k < edges; ++k) {
                edge.vertexA = v[k];
                edge.vertexB = v[(k + 1) % n];
                DL_AddLink(&links, vertexCount, r->number, edge);
            }
        });
        DL_EndLinks(&links);
    } catch (...) {
        DL_FreeLinkArray(&links);
        return nullptr;
    }
    return links;
}

// ---- Access by position ----------------------------------------------------------------------------------------------
namespace {

const DLPolygonRecord* Indexed(const DLPolygonArray* array, int32_t i) {
    if (!array || i < 0 || i >= array->count) return nullptr;
    if (!array->index) DL_BuildPolygonIndex(const_cast<DLPolygonArray*>(array));
    return array->index[i];
}

} // namespace

int32_t DL_PolygonRecordBytes(int32_t vertexCount) { return kDLPolygonHeaderBytes + 4 * std::max(vertexCount, 0); }

void DL_PolygonAddVertex(DLPolygonArray*& array, int32_t vertex) { DL_AddPolygonVertex(&array, vertex); }

bool DL_PolygonEnd(DLPolygonArray*& array, DLPolygonColour colour) {
    DLPolygonRecord* record = DL_ClosePolygonColour(&array, colour.fourth, colour.red, colour.green, colour.blue);
    // Positions are looked up through the table, which is rebuilt on the next lookup.
    if (record) FreeIndex(array);
    return record != nullptr;
}

void DL_PolygonAppend(DLPolygonArray*& array, const int32_t* vertices, int32_t n, DLPolygonColour colour) {
    if (!array || !vertices || n <= 0) return;
    if (array->polygonOpen) {
        // A polygon left open by the caller is dropped, as ending the array would.
        array->polygonOpen = 0;
        if (array->openRecord && array->openRecord->number != array->count) array->openRecord = nullptr;
    }
    for (int32_t k = 0; k < n; ++k) DL_AddPolygonVertex(&array, vertices[k]);
    DL_PolygonEnd(array, colour);
}

int32_t DL_PolygonVertexCount(const DLPolygonArray* array, int32_t i) {
    const DLPolygonRecord* r = Indexed(array, i);
    return r ? r->vertexCount : 0;
}

const int32_t* DL_PolygonVertices(const DLPolygonArray* array, int32_t i) {
    const DLPolygonRecord* r = Indexed(array, i);
    return r ? r->Vertices() : nullptr;
}

DLPolygonColour DL_PolygonColourAt(const DLPolygonArray* array, int32_t i) {
    const DLPolygonRecord* r = Indexed(array, i);
    if (!r) return {255, 255, 255, 255};
    return {r->colour[0], r->colour[1], r->colour[2], r->colour[3]};
}

void DL_PolygonNormal(const DLPolygonArray* array, int32_t i, float out[3]) {
    const DLPolygonRecord* r = Indexed(array, i);
    for (int k = 0; k < 3; ++k) out[k] = r ? r->normal[k] : 0.0f;
}

void DL_PolygonSetNormal(DLPolygonArray* array, int32_t i, const float normal[3]) {
    DLPolygonRecord* r = const_cast<DLPolygonRecord*>(Indexed(array, i));
    if (r)
        for (int k = 0; k < 3; ++k) r->normal[k] = normal[k];
}

int32_t DL_PolygonVertexBound(const DLPolygonArray* array) {
    int32_t bound = 0;
    DL_ForEachPolygon(array, [&](const DLPolygonRecord* r) {
        for (int32_t k = 0; k < r->vertexCount; ++k) bound = std::max(bound, r->Vertices()[k] + 1);
    });
    return bound;
}

DLPolygonArray* DL_PolygonArrayFromRecords(const void* bytes, int64_t byteSize, int32_t count) {
    if (byteSize < 0 || byteSize % 4 != 0 || count < 0 || byteSize > 0x7FFFFFFF - kDLPolygonArrayBytes ||
        byteSize < int64_t(count) * kDLPolygonHeaderBytes)
        throw DLException(kDLReading, kDLPolygonFamily, "polygon records damaged");
    // The records are checked in place before anything is allocated.
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    int64_t offset = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (offset + kDLPolygonHeaderBytes > byteSize) throw DLException(kDLReading, kDLPolygonFamily, "polygon records cut short");
        int32_t n;
        std::memcpy(&n, data + offset + offsetof(DLPolygonRecord, vertexCount), 4);
        if (n < 0 || offset + kDLPolygonHeaderBytes + 4 * int64_t(n) > byteSize)
            throw DLException(kDLReading, kDLPolygonFamily, "polygon records cut short");
        offset += kDLPolygonHeaderBytes + 4 * int64_t(n);
    }
    if (offset != byteSize) throw DLException(kDLReading, kDLPolygonFamily, "polygon records do not fill their data");
    DLPolygonArray* array = DL_AllocPolygonArray(int32_t(byteSize), count);
    if (byteSize > 0) std::memcpy(DL_FirstPolygon(array), bytes, size_t(byteSize));
    int32_t number = 0;
    DL_ForEachPolygon(array, [&](DLPolygonRecord* r) { r->number = ++number; });
    try {
        DL_BuildPolygonIndex(array);
    } catch (...) {
        DL_FreePolygonArray(&array);
        throw;
    }
    return array;
}
