// The tile cache's page pool: page buffers in the arena, the LRU and dirty lists, and page transfers.
//
// Any arena allocation anywhere may call the purge callback, which may write a dirty page and free a buffer
// in the middle of another operation; code holding page data across an allocation sets the purge lock.
#include "renderengine/frame/Cacb.h"

#include <cmath>
#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"

namespace {

struct PagePool {
    CachePage* chain;          // every buffer
    int32_t count;
    CachePage* freeHead;
    CachePage* freeTail;
    CachePage* lruHead;        // most recently touched
    CachePage* lruTail;
    CachePage* dirtyHead;
    CachePage* dirtyTail;
    uint32_t touchCounter;
    bool purgeLock;
    uint64_t bufferCost;       // arena bytes of one buffer, header included
};

PagePool gPool;

// Links of the free and LRU lists (both use next and previous).
void Unlink(CachePage*& head, CachePage*& tail, CachePage* page) {
    if (page->previous != nullptr) page->previous->next = page->next;
    else head = page->next;
    if (page->next != nullptr) page->next->previous = page->previous;
    else tail = page->previous;
    page->next = page->previous = nullptr;
}

void PushHead(CachePage*& head, CachePage*& tail, CachePage* page) {
    page->previous = nullptr;
    page->next = head;
    if (head != nullptr) head->previous = page;
    else tail = page;
    head = page;
}

void PushTail(CachePage*& head, CachePage*& tail, CachePage* page) {
    page->next = nullptr;
    page->previous = tail;
    if (tail != nullptr) tail->next = page;
    else head = page;
    tail = page;
}

void UnlinkDirty(CachePage* page) {
    if (page->dirtyPrevious != nullptr) page->dirtyPrevious->dirtyNext = page->dirtyNext;
    else if (gPool.dirtyHead == page) gPool.dirtyHead = page->dirtyNext;
    else return;  // not on the dirty list
    if (page->dirtyNext != nullptr) page->dirtyNext->dirtyPrevious = page->dirtyPrevious;
    else gPool.dirtyTail = page->dirtyPrevious;
    page->dirtyNext = page->dirtyPrevious = nullptr;
}

void PushDirtyHead(CachePage* page) {
    page->dirtyPrevious = nullptr;
    page->dirtyNext = gPool.dirtyHead;
    if (gPool.dirtyHead != nullptr) gPool.dirtyHead->dirtyPrevious = page;
    else gPool.dirtyTail = page;
    gPool.dirtyHead = page;
}

void Stamp(PageEntry* entry) {
    entry->touchStamp = gPool.touchCounter + 16;
    ++gPool.touchCounter;
}

// Seeks only when the page is not where the last transfer left the file.
void SeekToPage(uint32_t offset) {
    if (gCacheDirectory.filePosition != offset) ANIO_Seek(gPageFile, offset);
}

// The traversal both store operations share: one page per 64 rows by 256 bytes, host polled after each page.
template <typename CopyRow>
void StorePages(PageEntry* entries, int32_t pagesPerRow, const uint8_t* source, int32_t rowBytes, int32_t rows,
                CopyRow copyRow) {
    for (int32_t bandStart = 0; bandStart < rows && !Err_Aborted(); bandStart += int32_t(kPageRows)) {
        int32_t bandRows = rows - bandStart < int32_t(kPageRows) ? rows - bandStart : int32_t(kPageRows);
        for (int32_t column = 0; column * int32_t(kPageRowBytes) < rowBytes && !Err_Aborted(); ++column) {
            int32_t start = column * int32_t(kPageRowBytes);
            int32_t width = rowBytes - start < int32_t(kPageRowBytes) ? rowBytes - start : int32_t(kPageRowBytes);
            PageEntry* entry = entries + column;
            CACB_MakePageWritable(entry);
            if (entry->buffer == nullptr) return;  // no buffer could be had: the job has failed
            uint8_t* data = CACB_PageData(entry->buffer);
            for (int32_t j = 0; j < bandRows; ++j)
                copyRow(data + j * int32_t(kPageRowBytes), source + int64_t(j) * rowBytes + start, width);
            CMRA_Poll();
        }
        entries += pagesPerRow;
        source += int64_t(kPageRows) * rowBytes;
    }
}

}  // namespace

void CACB_Init() {
    gPool = PagePool{};
    gPool.bufferCost = Arena_GrossSize(kPageBufferBytes);
}

uint64_t CACB_BufferCost() { return gPool.bufferCost; }
int32_t CACB_BufferCount() { return gPool.count; }
uint32_t CACB_TouchCounter() { return gPool.touchCounter; }
void CACB_SetPurgeLock(bool on) { gPool.purgeLock = on; }

int32_t CACB_PoolTarget(int32_t cacheMemory, uint64_t freeBytes, int32_t count) {
    uint64_t cost = gPool.bufferCost != 0 ? gPool.bufferCost : Arena_GrossSize(kPageBufferBytes);
    int64_t target = 0;
    if (cacheMemory > 0) {
        uint64_t budget = uint64_t(cacheMemory) < freeBytes ? uint64_t(cacheMemory) : freeBytes;
        target = int64_t(budget / cost);
    } else {
        float share = 0.5f;
        if (cacheMemory < 0) {
            share = float(cacheMemory) * (-1.0f / 65536.0f);
            if (share > 0.95f) share = 0.95f;
        }
        long double pool = (static_cast<long double>(freeBytes) + static_cast<long double>(count) * cost);
        target = int64_t(std::floor(static_cast<long double>(share) * pool / cost));
    }
    if (target > 0x7FFFFFFF) target = 0x7FFFFFFF;
    return target < 1 ? 1 : int32_t(target);
}

void CACB_SizePool() {
    int32_t target = CACB_PoolTarget(gSettings.cacheMemory, Arena_FreeBytes(), gPool.count);
    if (target > gPool.count) CACB_AddBuffers(target - gPool.count);
    else if (target < gPool.count) CACB_FreeBuffers(gPool.count - target);
}

void CACB_AddBuffers(int32_t n) {
    for (int32_t i = 0; i < n && !Err_Aborted(); ++i) {
        auto* page = static_cast<CachePage*>(Arena_AllocateLastingAligned(kPageBufferBytes, 32));
        if (page == nullptr) return;  // the pool is simply smaller
        std::memset(page, 0, sizeof(CachePage));
        page->chain = gPool.chain;
        gPool.chain = page;
        PushHead(gPool.freeHead, gPool.freeTail, page);
        ++gPool.count;
    }
}

void CACB_FreeBuffers(int32_t n) {
    for (int32_t i = 0; i < n && !Err_Aborted() && gPool.chain != nullptr; ++i) {
        CachePage* page = gPool.chain;
        if (page->owner != nullptr) {
            CACB_WriteBackPage(page);
            UnlinkDirty(page);
            Unlink(gPool.lruHead, gPool.lruTail, page);
        } else {
            Unlink(gPool.freeHead, gPool.freeTail, page);
        }
        gPool.chain = page->chain;
        Arena_FreeLasting(page);
        --gPool.count;
        CMRA_Poll();
    }
}

int32_t CACB_Purge(uint64_t) {
    if (gCtrl.sectionData != nullptr) {
        uint64_t size = Arena_BlockSize(gCtrl.sectionData);
        Arena_Free(gCtrl.sectionData);
        gCtrl.sectionData = nullptr;
        return size == 0 ? 1 : size > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(size);
    }
    if (gPool.purgeLock || gPool.count <= 1) return 0;
    int32_t before = gPool.count;
    CACB_FreeBuffers(1);
    return gPool.count < before ? int32_t(gPool.bufferCost) : 0;
}

void CACB_InitPageEntries(PageEntry* entries, uint32_t firstOffset, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        entries[i].buffer = nullptr;
        entries[i].state = (firstOffset + uint32_t(i) * kPageBytes) | kPageFresh;
        entries[i].touchStamp = 0;
    }
}

void CACB_TouchPage(PageEntry* entry) {
    CachePage* page = entry->buffer;
    if (page != gPool.lruHead) {
        Unlink(gPool.lruHead, gPool.lruTail, page);
        PushHead(gPool.lruHead, gPool.lruTail, page);
    }
    Stamp(entry);
}

void CACB_TakeBuffer(PageEntry* entry) {
    CachePage* page = gPool.freeTail;
    if (page != nullptr) {
        Unlink(gPool.freeHead, gPool.freeTail, page);
    } else {
        page = gPool.lruTail;
        if (page == nullptr) {
            // Only an empty pool gets here (the purge never takes the last buffer).
            Err_ReportOutOfMemory(kCacbCode, 2, int64_t(gPool.bufferCost), nullptr);
            return;
        }
        Unlink(gPool.lruHead, gPool.lruTail, page);
        CACB_WriteBackPage(page);
        UnlinkDirty(page);
    }
    PushHead(gPool.lruHead, gPool.lruTail, page);
    page->owner = entry;
    entry->buffer = page;
    Stamp(entry);
}

void CACB_LoadPage(PageEntry* entry) {
    CACB_TakeBuffer(entry);
    if (entry->buffer == nullptr) return;
    uint32_t offset = entry->state & kPageOffsetMask;
    SeekToPage(offset);
    ANIO_Read(gPageFile, CACB_PageData(entry->buffer), kPageBytes);
    gCacheDirectory.filePosition = offset + kPageBytes;
    // A page that could not be read holds nothing true: the seek is redone for the next transfer.
    if (Err_Aborted()) gCacheDirectory.filePosition = 0;
}

void CACB_MakePageWritable(PageEntry* entry) {
    if (entry->buffer == nullptr) {
        if ((entry->state & kPageFresh) != 0) {
            entry->state &= ~kPageFresh;
            CACB_TakeBuffer(entry);
        } else {
            CACB_LoadPage(entry);
        }
        if (entry->buffer == nullptr) return;
    }
    if ((entry->state & kPageDirty) == 0) {
        entry->state |= kPageDirty;
        PushDirtyHead(entry->buffer);
    }
}

void CACB_WriteBackPage(CachePage* buffer) {
    PageEntry* entry = buffer->owner;
    if (entry == nullptr) return;
    if ((entry->state & kPageDirty) != 0 && !Err_Aborted()) {
        entry->state &= ~kPageDirty;
        UnlinkDirty(buffer);
        CACB_MarkPageFileModified();
        uint32_t offset = entry->state & kPageOffsetMask;
        SeekToPage(offset);
        ANIO_Write(gPageFile, CACB_PageData(buffer), kPageBytes);
        gCacheDirectory.filePosition = Err_Aborted() ? 0 : offset + kPageBytes;
    }
    entry->buffer = nullptr;
}

void CACB_ReleasePageBuffer(CachePage* buffer) {
    if (buffer == nullptr) return;
    if (buffer->owner != nullptr) {
        buffer->owner->buffer = nullptr;
        buffer->owner->state &= ~kPageDirty;
        Unlink(gPool.lruHead, gPool.lruTail, buffer);
    }
    UnlinkDirty(buffer);
    PushTail(gPool.freeHead, gPool.freeTail, buffer);
    buffer->owner = nullptr;
}

void CACB_StoreRows(PageEntry* entries, int32_t pagesPerRow, const uint8_t* source, int32_t rowBytes, int32_t rows) {
    StorePages(entries, pagesPerRow, source, rowBytes, rows,
               [](uint8_t* target, const uint8_t* from, int32_t width) { std::memcpy(target, from, size_t(width)); });
}

void CACB_StoreFirstBytes(PageEntry* entries, int32_t pagesPerRow, const uint8_t* source, int32_t rowBytes,
                          int32_t rows) {
    StorePages(entries, pagesPerRow, source, rowBytes, rows, [](uint8_t* target, const uint8_t* from, int32_t width) {
        for (int32_t k = 0; k < width; k += 4) target[k] = from[k];
    });
}

void CACB_FlushPages() {
    for (CachePage* page = gPool.dirtyHead; page != nullptr && !Err_Aborted();) {
        CachePage* next = page->dirtyNext;
        CACB_WriteBackPage(page);
        page = next;
    }
    // Every owner forgets its buffer: the buffers themselves go back with the engine's memory.
    for (CachePage* page = gPool.chain; page != nullptr; page = page->chain) {
        if (page->owner != nullptr) page->owner->buffer = nullptr;
        page->owner = nullptr;
    }
    gPool.chain = nullptr;
    gPool.count = 0;
    gPool.freeHead = gPool.freeTail = nullptr;
    gPool.lruHead = gPool.lruTail = nullptr;
    gPool.dirtyHead = gPool.dirtyTail = nullptr;
    gPool.purgeLock = false;
}
