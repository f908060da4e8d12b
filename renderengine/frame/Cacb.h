// The tile cache: pages of the texture and shadow maps, backed by a page file in the per-user folder.
//
// Images are cut into pages of 64 rows of 256 bytes. A pool of page buffers holds the pages in use; when no
// buffer is free, the least recently used page is written back (when changed) and its buffer is taken.
#pragma once

#include <cstdint>

#include "renderengine/services/EngineCommon.h"

inline constexpr uint32_t kCacbCode = FourCC("CACB");
inline constexpr uint32_t kPageBytes = 16384;
inline constexpr uint32_t kPageRowBytes = 256;
inline constexpr uint32_t kPageRows = 64;

// Page entry state bits; the rest of the word is the page's offset in the page file.
inline constexpr uint32_t kPageDirty = 1;
inline constexpr uint32_t kPageFresh = 2;
inline constexpr uint32_t kPageOffsetMask = ~uint32_t(kPageBytes - 1);

struct PageEntry;

// One page buffer: its links, then the page data at the first 32-byte boundary after them.
struct CachePage {
    PageEntry* owner;          // null while the buffer is free
    CachePage* next;           // LRU list while owned, free list while free
    CachePage* previous;
    CachePage* dirtyNext;
    CachePage* dirtyPrevious;
    CachePage* chain;          // all buffers, used only to free them
};

inline constexpr uint64_t kPageDataOffset = (sizeof(CachePage) + 31) & ~uint64_t(31);
inline constexpr uint64_t kPageBufferBytes = kPageDataOffset + kPageBytes;

inline uint8_t* CACB_PageData(CachePage* buffer) { return reinterpret_cast<uint8_t*>(buffer) + kPageDataOffset; }

// One page of a cached image.
struct PageEntry {
    CachePage* buffer;         // null when the page is not resident
    uint32_t state;            // file offset | kPageDirty | kPageFresh
    uint32_t touchStamp;
};

// A run of consecutive pages of the page file; each cached image owns one.
struct CacheExtent {
    CacheExtent* previous;
    CacheExtent* next;
    uint32_t pageCount;
    uint32_t offset;
};

struct CachedMap {
    CachedMap* previous;
    CachedMap* next;
    CacheExtent* extent;
    uint32_t nameHash[2];
    uint32_t alphaNameHash[2];
    uint32_t identity[3];
    int32_t x0, y0, x1, y1;
    uint32_t width, height;
    PageEntry* faces[6];
    float* colourTables[6];    // 8-bit maps: 256 colours of four floats per face
    float colour[4];
    uint32_t content;
    uint32_t faceCount;        // 1, or 6 for a cubic map
    uint32_t bitsPerPixel;     // 8 or 32
    uint32_t pagesPerRow;
    uint32_t frameStamp;       // in memory only
    uint32_t runStamp;         // in memory only
    uint8_t noAlphaFile;
    uint8_t complete;          // in memory only: set by the loader once every page is stored
};

struct CachedShadowMap {
    CachedShadowMap* previous;
    CachedShadowMap* next;
    CacheExtent* extent;
    PageEntry* entries;
    uint8_t view[128];
    double values[7];
    float factors[2];
    uint32_t nameHash[2];
    int32_t x0, y0, x1, y1;
    uint32_t width, height;
    uint32_t pagesPerRow;
    uint32_t fileStamp;        // the stamp of the file the depths came from (modification time and size)
    uint32_t frameStamp;
    uint32_t runStamp;
    uint8_t complete;          // in memory only: set by the loader once every page is stored
};

// The image records of the page file, as the map loaders and the depth-map writer use them.
struct CacheDirectory {
    CacheExtent* releasedHead;
    int32_t releasedCount;
    CachedMap* mapHead;
    CachedMap* mapTail;
    int32_t mapCount;
    CachedShadowMap* shadowHead;
    CachedShadowMap* shadowTail;
    int32_t shadowCount;
    uint32_t runStamp;         // milliseconds of the run-time clock at the start of the render run
    uint32_t pageAreaEnd;
    uint32_t filePosition;     // position after the last page transfer
    bool open;
    bool modified;
};

extern CacheDirectory gCacheDirectory;

// --- Pool ---------------------------------------------------------------------------------------------------
void CACB_Init();
void CACB_SizePool();
// The arena's purge callback: gives cached pages back; answers the bytes released (0 = nothing).
int32_t CACB_Purge(uint64_t requestedSize);
void CACB_SetPurgeLock(bool on);
void CACB_AddBuffers(int32_t n);
void CACB_FreeBuffers(int32_t n);
int32_t CACB_BufferCount();
uint64_t CACB_BufferCost();
// The target number of buffers for a budget word and the arena's free bytes.
int32_t CACB_PoolTarget(int32_t cacheMemory, uint64_t freeBytes, int32_t count);

void CACB_InitPageEntries(PageEntry* entries, uint32_t firstOffset, int32_t n);
void CACB_LoadPage(PageEntry* entry);
void CACB_TouchPage(PageEntry* entry);
void CACB_MakePageWritable(PageEntry* entry);
void CACB_StoreRows(PageEntry* entries, int32_t pagesPerRow, const uint8_t* source, int32_t rowBytes, int32_t rows);
void CACB_StoreFirstBytes(PageEntry* entries, int32_t pagesPerRow, const uint8_t* source, int32_t rowBytes,
                          int32_t rows);
void CACB_ReleasePageBuffer(CachePage* buffer);
void CACB_WriteBackPage(CachePage* buffer);
void CACB_TakeBuffer(PageEntry* entry);
void CACB_FlushPages();
uint32_t CACB_TouchCounter();

// A reader's access to one page: makes it resident (and fresh in the LRU order when due) and answers its data.
inline uint8_t* CACB_ReadablePage(PageEntry* entry) {
    if (entry->buffer == nullptr) CACB_LoadPage(entry);
    else if (CACB_TouchCounter() >= entry->touchStamp) CACB_TouchPage(entry);
    return entry->buffer != nullptr ? CACB_PageData(entry->buffer) : nullptr;
}

// --- Page file ------------------------------------------------------------------------------------------------
void CACB_OpenPageFile();
void CACB_ClosePageFile();
CacheExtent* CACB_AcquireExtent(uint32_t n);
void CACB_ReleaseExtent(CacheExtent* extent);
void CACB_MarkPageFileModified();
void CACB_FreeRecords();
// The records the loaders make; linked at the tail of their list. Null (after an out-of-memory report) on failure.
CachedMap* CACB_NewMapRecord();
CachedShadowMap* CACB_NewShadowRecord();
// Links a record its caller made at the head of the shadow-map list (the depth-map output's place for it).
void CACB_LinkShadowRecordFirst(CachedShadowMap* shadow);
// Discards one image record: its page buffers unwritten, its extent released, its arrays freed.
void CACB_DiscardMap(CachedMap* map);
void CACB_DiscardShadowMap(CachedShadowMap* shadow);
