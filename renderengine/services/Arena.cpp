// The engine's memory arena: two-level segregated-fit bins, immediate merging, three owner lists.
//
// Sections: state and block helpers; bins; releasing regions; allocate, free, resize, align;
// set-up and statistics; the system block and the default budget.
#include "renderengine/services/Arena.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Header = ArenaBlockHeader;

enum ListKind { kJobList = 0, kPlugInList = 1, kLastingList = 2 };

struct ArenaState {
    void* systemBlock;
    uint64_t usable;
    Header* startSentinel;
    Header* endSentinel;
    Header* bins[kArenaClasses][kArenaSubBins];
    uint64_t classCounts[kArenaClasses];
    Header* lists[3];
    ArenaStatistics stats;
    ArenaPurgeFn purge;
};

ArenaState gArena;

constexpr uint64_t RoundUp(uint64_t n) { return (n + kArenaGranule - 1) & ~(kArenaGranule - 1); }

char* Bytes(Header* h) { return reinterpret_cast<char*>(h); }
Header* At(char* address) { return reinterpret_cast<Header*>(address); }
Header* HeaderOf(const void* payload) { return At(static_cast<char*>(const_cast<void*>(payload)) - kArenaHeaderBytes); }
void* PayloadOf(Header* h) { return Bytes(h) + kArenaHeaderBytes; }

bool IsFree(const Header* h) { return (h->predecessor & 1) != 0; }
Header* Predecessor(const Header* h) { return reinterpret_cast<Header*>(h->predecessor & ~uintptr_t(1)); }
void SetPredecessor(Header* h, Header* predecessor) {
    h->predecessor = reinterpret_cast<uintptr_t>(predecessor) | (h->predecessor & 1);
}
// The block that follows an allocated block (whose size is the asked size) or a free one (capacity).
Header* FollowingAllocated(Header* h) { return At(Bytes(h) + kArenaHeaderBytes + RoundUp(h->size)); }
Header* FollowingFree(Header* h) { return At(Bytes(h) + kArenaHeaderBytes + h->size); }

// --- Bins --------------------------------------------------------------------------------------------

int HighestBit(uint64_t s) { return 63 - std::countl_zero(s); }

int SubBin(uint64_t s, int k) {
    return k > 5 ? static_cast<int>(s >> (k - 5)) - 32 : static_cast<int>(s << (5 - k)) - 32;
}

void BinOf(uint64_t payload, int& k, int& j) {
    if (payload == 0) {
        k = 0;
        j = 0;
        return;
    }
    k = HighestBit(payload);
    j = SubBin(payload, k);
}

void FileFree(Header* h) {
    int k, j;
    BinOf(h->size, k, j);
    h->previous = nullptr;
    h->next = gArena.bins[k][j];
    if (h->next != nullptr) h->next->previous = h;
    gArena.bins[k][j] = h;
    gArena.classCounts[k] += 1;
    gArena.stats.freeBytes += h->size;
    gArena.stats.freeBlockCounter += 1;
}

void TakeOut(Header* h) {
    int k, j;
    BinOf(h->size, k, j);
    if (h->previous != nullptr) h->previous->next = h->next;
    else gArena.bins[k][j] = h->next;
    if (h->next != nullptr) h->next->previous = h->previous;
    gArena.classCounts[k] -= 1;
    gArena.stats.freeBytes -= h->size;
    gArena.stats.freeBlockCounter -= 1;
    h->predecessor &= ~uintptr_t(1);
}

Header* FirstInClass(int k, int fromSubBin) {
    for (int j = fromSubBin; j < kArenaSubBins; ++j)
        if (gArena.bins[k][j] != nullptr) return gArena.bins[k][j];
    return nullptr;
}

// Finds a free block whose payload holds gross - header bytes.
Header* FindFree(uint64_t gross) {
    uint64_t s = gross - kArenaHeaderBytes;
    int k = HighestBit(s);
    int j = SubBin(s, k);
    bool lowerBound = k <= 5 || (s & ((uint64_t(1) << (k - 5)) - 1)) == 0;
    int searchClass = k;
    int searchSubBin = j;
    if (!lowerBound && ++searchSubBin == kArenaSubBins) {
        searchClass = k + 1;
        searchSubBin = 0;
    }
    Header* found = nullptr;
    if (searchClass < kArenaClasses && gArena.classCounts[searchClass] != 0)
        found = FirstInClass(searchClass, searchSubBin);
    for (int c = searchClass + 1; found == nullptr && c < kArenaClasses; ++c)
        if (gArena.classCounts[c] != 0) found = FirstInClass(c, 0);
    if (found == nullptr && !lowerBound) {
        for (Header* h = gArena.bins[k][j]; h != nullptr; h = h->next)
            if (h->size >= s) return h;
    }
    return found;
}

// --- Releasing regions ---------------------------------------------------------------------------------

// Gives the region [start, start + length) back; predecessor is the header just below it.
void ReleaseRegion(Header* start, Header* predecessor, uint64_t length) {
    if (length == 0) {
        SetPredecessor(start, predecessor);
        return;
    }
    Header* merged;
    uint64_t payload;
    uintptr_t mergedPredecessor;
    if (IsFree(predecessor)) {
        TakeOut(predecessor);
        merged = predecessor;
        payload = predecessor->size + length;
        mergedPredecessor = predecessor->predecessor;
    } else {
        merged = start;
        payload = length - kArenaHeaderBytes;
        mergedPredecessor = reinterpret_cast<uintptr_t>(predecessor);
    }
    Header* next = At(Bytes(start) + length);
    if (IsFree(next)) {
        TakeOut(next);
        payload += next->size + kArenaHeaderBytes;
    }
    merged->predecessor = mergedPredecessor | 1;
    merged->size = payload;
    Header* following = FollowingFree(merged);
    following->predecessor = reinterpret_cast<uintptr_t>(merged);
    FileFree(merged);
}

// --- Allocate, free, resize, align ------------------------------------------------------------------------

void LinkOwner(Header* h, ListKind list) {
    h->previous = nullptr;
    h->next = gArena.lists[list];
    if (h->next != nullptr) h->next->previous = h;
    gArena.lists[list] = h;
}

void UnlinkOwner(Header* h, ListKind list) {
    if (h->previous != nullptr) h->previous->next = h->next;
    else gArena.lists[list] = h->next;
    if (h->next != nullptr) h->next->previous = h->previous;
}

// Moves the owner-list links of old to replacement (a header at another address).
void TransferOwner(Header* old, Header* replacement, ListKind list) {
    replacement->next = old->next;
    replacement->previous = old->previous;
    if (replacement->previous != nullptr) replacement->previous->next = replacement;
    else gArena.lists[list] = replacement;
    if (replacement->next != nullptr) replacement->next->previous = replacement;
}

void* AllocateOn(uint64_t n, ListKind list) {
    if (n == 0 || n > (uint64_t(1) << 62)) return nullptr;
    uint64_t gross = Arena_GrossSize(n);
    Header* found = gArena.systemBlock != nullptr ? FindFree(gross) : nullptr;
    while (found == nullptr) {
        if (gArena.purge == nullptr || gArena.purge(n) == 0) return nullptr;
        if (gArena.systemBlock != nullptr) found = FindFree(gross);
    }
    TakeOut(found);
    uint64_t remainder = found->size + kArenaHeaderBytes - gross;
    found->size = n;
    ReleaseRegion(At(Bytes(found) + gross), found, remainder);
    LinkOwner(found, list);
    gArena.stats.grossBytes += gross;
    gArena.stats.requestedBytes += n;
    gArena.stats.blockCount += 1;
    return PayloadOf(found);
}

void FreeOn(void* p, ListKind list) {
    if (p == nullptr) return;
    Header* h = HeaderOf(p);
    UnlinkOwner(h, list);
    uint64_t gross = Arena_GrossSize(h->size);
    gArena.stats.grossBytes -= gross;
    gArena.stats.requestedBytes -= h->size;
    gArena.stats.blockCount -= 1;
    ReleaseRegion(h, Predecessor(h), gross);
}

void* ResizeOn(void* p, uint64_t n, ListKind list) {
    if (p == nullptr) return AllocateOn(n, list);
    if (n == 0) {
        FreeOn(p, list);
        return nullptr;
    }
    if (n > (uint64_t(1) << 62)) return nullptr;
    Header* h = HeaderOf(p);
    uint64_t b = h->size;
    uint64_t c = RoundUp(b);
    uint64_t d = RoundUp(n);
    char* payload = static_cast<char*>(p);
    if (d > c) {
        uint64_t f = d - c;
        Header* next = At(payload + c);
        Header* predecessor = Predecessor(h);
        if (IsFree(next) && next->size + kArenaHeaderBytes >= f) {
            TakeOut(next);
            uint64_t remainder = next->size + kArenaHeaderBytes - f;
            h->size = n;
            ReleaseRegion(At(payload + d), h, remainder);
        } else if (IsFree(predecessor) && predecessor->size + kArenaHeaderBytes >= f) {
            TakeOut(predecessor);
            uint64_t remainder = predecessor->size + kArenaHeaderBytes - f;
            Header* beforePredecessor = Predecessor(predecessor);
            Header* following = At(payload + c);
            Header* moved = At(Bytes(h) - f);
            Header old = *h;
            TransferOwner(&old, moved, list);
            moved->size = n;
            moved->predecessor = reinterpret_cast<uintptr_t>(beforePredecessor);
            SetPredecessor(following, moved);
            std::memmove(PayloadOf(moved), payload, b);
            if (remainder != 0) ReleaseRegion(predecessor, beforePredecessor, remainder);
            gArena.stats.grossBytes += f;
            gArena.stats.requestedBytes += n - b;
            return PayloadOf(moved);
        } else {
            void* q = AllocateOn(n, list);
            if (q == nullptr) return nullptr;
            std::memcpy(q, p, b);
            FreeOn(p, list);
            return q;
        }
        gArena.stats.grossBytes += f;
        gArena.stats.requestedBytes += n - b;
        return p;
    }
    h->size = n;
    ReleaseRegion(At(payload + d), h, c - d);
    gArena.stats.grossBytes -= c - d;
    gArena.stats.requestedBytes += n - b;
    return p;
}

void* AllocateAlignedOn(uint64_t n, uint64_t alignment, ListKind list) {
    if (n == 0) return nullptr;
    if (alignment <= kArenaGranule) return AllocateOn(n, list);
    char* p = static_cast<char*>(AllocateOn(n + alignment, list));
    if (p == nullptr) return nullptr;
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    uintptr_t aligned = (address + alignment - 1) & ~uintptr_t(alignment - 1);
    uint64_t d = aligned - address;
    if (d > 0) {
        Header* old = HeaderOf(p);
        Header* moved = At(reinterpret_cast<char*>(aligned) - kArenaHeaderBytes);
        Header* following = FollowingAllocated(old);
        TransferOwner(old, moved, list);
        moved->predecessor = reinterpret_cast<uintptr_t>(old);
        moved->size = n + alignment - d;
        gArena.stats.grossBytes -= d;
        gArena.stats.requestedBytes -= d;
        SetPredecessor(following, moved);
        ReleaseRegion(old, Predecessor(old), d);
    }
    return ResizeOn(reinterpret_cast<void*>(aligned), n, list);
}

void ReleaseTo(void* mark, ListKind list) {
    Header* h = gArena.lists[list];
    while (h != nullptr) {
        Header* next = h->next;
        void* payload = PayloadOf(h);
        FreeOn(payload, list);
        if (payload == mark) break;
        h = next;
    }
}

}  // namespace

// --- Set-up and statistics -------------------------------------------------------------------------------

void Arena_Init(uint64_t budget) {
    if (budget == 0) budget = ANIO_MemoryBudget(0);
    std::memset(&gArena, 0, sizeof gArena);
    gArena.purge = Arena_NoPurge;
    if (budget < kArenaMinimumBudget) return;
    uint64_t usable = budget & ~(kArenaGranule - 1);
    char* base = static_cast<char*>(ANIO_SystemAllocate(usable));
    if (base == nullptr) return;
    gArena.systemBlock = base;
    gArena.usable = usable;
    Header* start = At(base);
    Header* block = At(base + kArenaHeaderBytes);
    Header* end = At(base + usable - kArenaHeaderBytes);
    std::memset(start, 0, sizeof(Header));
    block->next = nullptr;
    block->previous = nullptr;
    block->predecessor = reinterpret_cast<uintptr_t>(start);
    block->size = usable - 3 * kArenaHeaderBytes;
    end->next = nullptr;
    end->previous = nullptr;
    end->predecessor = reinterpret_cast<uintptr_t>(block);
    end->size = 0;
    gArena.startSentinel = start;
    gArena.endSentinel = end;
    block->predecessor |= 1;
    FileFree(block);
    gArena.stats.freeBlockCounter = 3;
}

void Arena_Shutdown() {
    gArena.stats.blockCount = 0;
    if (gArena.systemBlock != nullptr) ANIO_SystemFree(gArena.systemBlock);
    gArena.systemBlock = nullptr;
    gArena.usable = 0;
    std::memset(gArena.bins, 0, sizeof gArena.bins);
    std::memset(gArena.classCounts, 0, sizeof gArena.classCounts);
    std::memset(gArena.lists, 0, sizeof gArena.lists);
    gArena.stats.freeBytes = 0;
}

void Arena_SetPurgeCallback(ArenaPurgeFn fn) { gArena.purge = fn; }
int32_t Arena_NoPurge(uint64_t) { return 0; }

void* Arena_Allocate(uint64_t size) { return AllocateOn(size, kJobList); }
void* Arena_AllocatePlugIn(uint64_t size) { return AllocateOn(size, kPlugInList); }
void* Arena_AllocateLasting(uint64_t size) { return AllocateOn(size, kLastingList); }
void* Arena_AllocateLastingAligned(uint64_t size, uint64_t alignment) {
    return AllocateAlignedOn(size, alignment, kLastingList);
}
void Arena_Free(void* p) { FreeOn(p, kJobList); }
void Arena_FreePlugIn(void* p) { FreeOn(p, kPlugInList); }
void Arena_FreeLasting(void* p) { FreeOn(p, kLastingList); }
void* Arena_Resize(void* p, uint64_t size) { return ResizeOn(p, size, kJobList); }
void* Arena_ResizePlugIn(void* p, uint64_t size) { return ResizeOn(p, size, kPlugInList); }
void Arena_ReleaseJobTo(void* mark) { ReleaseTo(mark, kJobList); }
void Arena_ReleasePlugInTo(void* mark) { ReleaseTo(mark, kPlugInList); }

uint64_t Arena_LargestFree() {
    if (gArena.systemBlock == nullptr) return 0;
    for (int n = kArenaClasses - 1; n >= 4; --n) {
        if (gArena.classCounts[n] == 0) continue;
        int m = kArenaSubBins - 1;
        while (m > 0 && gArena.bins[n][m] == nullptr) --m;
        uint64_t v = (uint64_t(1) << n) + (n >= 5 ? uint64_t(m) << (n - 5) : uint64_t(m) >> (5 - n));
        return v > kArenaHeaderBytes ? v - kArenaHeaderBytes : 0;
    }
    return 0;
}

uint64_t Arena_FreeBytes() { return gArena.stats.freeBytes; }
uint64_t Arena_BlockSize(const void* p) { return p == nullptr ? 0 : HeaderOf(p)->size; }
uint64_t Arena_OwnedBlockSize(const void* p) {
    if (p == nullptr || gArena.systemBlock == nullptr) return 0;
    // Only the addresses of the walk are ever read: a word from outside is compared, never followed.
    Header* h = At(Bytes(gArena.startSentinel) + kArenaHeaderBytes);
    while (h != gArena.endSentinel && Bytes(h) < Bytes(gArena.endSentinel)) {
        const bool free = IsFree(h);
        if (!free && Bytes(h) + kArenaHeaderBytes == static_cast<const char*>(p)) return h->size;
        h = free ? FollowingFree(h) : FollowingAllocated(h);
    }
    return 0;
}
uint64_t Arena_GrossSize(uint64_t size) { return RoundUp(size) + kArenaHeaderBytes; }
ArenaStatistics Arena_Statistics() { return gArena.stats; }
uint64_t Arena_UsableBytes() { return gArena.systemBlock != nullptr ? gArena.usable : 0; }

bool Arena_CheckConsistency() {
    if (gArena.systemBlock == nullptr) return true;
    uint64_t freeBytes = 0, freeBlocks = 0, allocated = 0;
    Header* previous = gArena.startSentinel;
    Header* h = At(Bytes(previous) + kArenaHeaderBytes);
    bool previousFree = false;
    while (h != gArena.endSentinel) {
        if (Bytes(h) > Bytes(gArena.endSentinel) || Predecessor(h) != previous) return false;
        bool free = IsFree(h);
        if (free && previousFree) return false;
        Header* next;
        if (free) {
            freeBytes += h->size;
            ++freeBlocks;
            next = FollowingFree(h);
        } else {
            ++allocated;
            next = FollowingAllocated(h);
        }
        previousFree = free;
        previous = h;
        h = next;
    }
    if (Predecessor(gArena.endSentinel) != previous) return false;
    uint64_t filed = 0, listed = 0;
    for (int k = 0; k < kArenaClasses; ++k) {
        uint64_t inClass = 0;
        for (int j = 0; j < kArenaSubBins; ++j)
            for (Header* f = gArena.bins[k][j]; f != nullptr; f = f->next) {
                if (!IsFree(f)) return false;
                ++inClass;
            }
        if (inClass != gArena.classCounts[k]) return false;
        filed += inClass;
    }
    for (Header* list : gArena.lists)
        for (Header* a = list; a != nullptr; a = a->next) ++listed;
    return filed == freeBlocks && listed == allocated && freeBytes == gArena.stats.freeBytes &&
           allocated == gArena.stats.blockCount && gArena.stats.freeBlockCounter == int64_t(freeBlocks) + 2;
}

// --- The system block and the default budget -------------------------------------------------------------

void* ANIO_SystemAllocate(uint64_t bytes) { return std::aligned_alloc(kArenaGranule, bytes); }
void ANIO_SystemFree(void* block) { std::free(block); }

namespace {

// The memory this process may use: physical memory, or the control group's limit when lower.
uint64_t MachineMemory() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    uint64_t memory = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : uint64_t(1) << 30;
    if (std::FILE* limitFile = std::fopen("/sys/fs/cgroup/memory.max", "r")) {
        unsigned long long limit = 0;
        if (std::fscanf(limitFile, "%llu", &limit) == 1 && limit > 0 && limit < memory) memory = limit;
        std::fclose(limitFile);
    }
    return memory;
}

}  // namespace

uint64_t ANIO_MemoryBudget(uint64_t reserve) {
    static uint64_t budget = 0;
    if (budget != 0) return budget;
    if (reserve == 0) reserve = 131072;
    uint64_t product = static_cast<uint64_t>(static_cast<long double>(MachineMemory()) * 0.8L);
    uint64_t space = ANIO_AvailableAddressSpace();
    if (product > space) product = space;
    budget = product < reserve ? 1 : product - reserve;
    return budget;
}

uint64_t ANIO_AvailableAddressSpace() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return limit.rlim_cur;
    return uint64_t(1) << 47;  // the user half of the x86-64 address space
}
