// The engine's memory arena: one system block per job, served by a two-level segregated-fit allocator.
//
// Blocks carry a native header of four pointer-sized words and are laid out in units of the header's
// size, so every header and payload is 32-byte aligned. Allocated blocks sit on one of three owner lists
// (job, plug-in, long-lived) through which groups are released at once; free neighbours merge at once.
// The arena reports nothing: a failed allocation returns null and the caller reports its own error.
#pragma once

#include <cstddef>
#include <cstdint>

struct ArenaBlockHeader {
    ArenaBlockHeader* next;      // allocated: next of its owner list; free: next of its sub-bin list
    ArenaBlockHeader* previous;  // previous of the owner list or sub-bin list; null at the head
    uintptr_t predecessor;       // header lying just below in memory; bit 0 = this block is free
    uint64_t size;               // allocated: size asked for, unrounded; free: payload capacity
};

inline constexpr uint64_t kArenaHeaderBytes = sizeof(ArenaBlockHeader);
inline constexpr uint64_t kArenaGranule = kArenaHeaderBytes;  // block lengths are multiples of this
inline constexpr int kArenaClasses = 64;
inline constexpr int kArenaSubBins = 32;
// The smallest budget that holds the two sentinels and one free block with one granule of payload.
inline constexpr uint64_t kArenaMinimumBudget = 3 * kArenaHeaderBytes + kArenaGranule;

// Returns nonzero when it released something and the search should be repeated. Must not allocate.
using ArenaPurgeFn = int32_t (*)(uint64_t requestedSize);

struct ArenaStatistics {
    uint64_t grossBytes;      // headers and rounding included
    uint64_t requestedBytes;
    uint64_t blockCount;
    uint64_t freeBytes;       // payload bytes of all free blocks
    int64_t freeBlockCounter; // 3 right after set-up
};

// budget 0: ANIO_MemoryBudget (0). A budget below kArenaMinimumBudget gives no arena (every allocation fails).
void Arena_Init(uint64_t budget);
void Arena_Shutdown();
void Arena_SetPurgeCallback(ArenaPurgeFn fn);
int32_t Arena_NoPurge(uint64_t requestedSize);

void* Arena_Allocate(uint64_t size);          // job list; size 0 gives null
void* Arena_AllocatePlugIn(uint64_t size);
void* Arena_AllocateLasting(uint64_t size);
void* Arena_AllocateLastingAligned(uint64_t size, uint64_t alignment);  // alignment a power of two

void Arena_Free(void* p);                     // null is ignored
void Arena_FreePlugIn(void* p);
void Arena_FreeLasting(void* p);

// p null allocates; size 0 frees and gives null; on failure null and p stays valid and unchanged.
void* Arena_Resize(void* p, uint64_t size);
void* Arena_ResizePlugIn(void* p, uint64_t size);

// Frees the newest blocks of the list up to and including the one whose payload is mark; null empties it.
void Arena_ReleaseJobTo(void* mark);
void Arena_ReleasePlugInTo(void* mark);

uint64_t Arena_LargestFree();
uint64_t Arena_FreeBytes();
uint64_t Arena_BlockSize(const void* p);      // size recorded for p; 0 for null
// The size of the allocated block whose payload p is; 0 for any other address (a plug-in's word, say).
uint64_t Arena_OwnedBlockSize(const void* p);
uint64_t Arena_GrossSize(uint64_t size);      // size rounded up to the granule, plus the header

ArenaStatistics Arena_Statistics();
uint64_t Arena_UsableBytes();                 // 0 when there is no arena
// Walks every block from sentinel to sentinel and checks the tiling, the links and the counts.
bool Arena_CheckConsistency();

// Default budget: 0.8 x the memory the machine can give this process, minus the reserve (131072 for 0);
// computed once per process with the first call's reserve. At least 1.
uint64_t ANIO_MemoryBudget(uint64_t reserve);
uint64_t ANIO_AvailableAddressSpace();
void* ANIO_SystemAllocate(uint64_t bytes);
void ANIO_SystemFree(void* block);

// --- Names other engine parts use for the same operations ---------------------------------------------------
inline uint64_t Arena_BlockCost(uint64_t size) { return Arena_GrossSize(size); }
inline uint64_t Arena_DefaultBudget(uint64_t reserve) { return ANIO_MemoryBudget(reserve); }
inline void* Arena_PluginAllocate(uint64_t size) { return Arena_AllocatePlugIn(size); }
inline void Arena_PluginFree(void* p) { Arena_FreePlugIn(p); }
inline void* Arena_PluginResize(void* p, uint64_t size) { return Arena_ResizePlugIn(p, size); }
inline void Arena_FreePluginBlocks() { Arena_ReleasePlugInTo(nullptr); }
inline void Arena_ReleaseToMark(void* mark) { Arena_ReleaseJobTo(mark); }
inline void Arena_Release() { Arena_Shutdown(); }
inline uint64_t Sys_FreeAddressSpace() { return ANIO_AvailableAddressSpace(); }
