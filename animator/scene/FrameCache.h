// The per-curve frame cache: values stored for individual frames (baked motion, stored results),
// kept in a length-prefixed block of entries in ascending frame order.
#pragma once
#include <cstdint>

// 16 bytes per entry; one entry per frame at most.
struct FrameCacheEntry {
    int32_t flags;   // bit 0: a key lies on the entry's frame
    int32_t frame;
    double value;
};

// A slot is a curve's frame-cache pointer: null for an empty cache, else a block made by Mem_Alloc
// whose size is a multiple of the entry size. Growing the block throws AllocException when memory
// (or the 32-bit block size) runs out; the slot then keeps its old block.

void FrameCache_InitEntry(FrameCacheEntry* entry, int32_t flags, int32_t frame, double value);
void FrameCache_SetEntryValue(FrameCacheEntry* entry, double value);
void FrameCache_SetEntryFlags(FrameCacheEntry* entry, int32_t flags);
void FrameCache_SetEntryFrame(FrameCacheEntry* entry, int32_t frame);
int32_t FrameCache_Count(const void* block);                    // 0 for null
FrameCacheEntry* FrameCache_Entries(void* block);               // null for null
void FrameCache_Alloc(void** slot, int32_t count);              // contents undefined; an old block is freed
void FrameCache_Free(void** slot);
// Stores the entry, replacing the entry of the same frame; direct hit by index when the cache has no gaps.
void FrameCache_Put(void** slot, const FrameCacheEntry& entry);
// Removes frames first..last; first <= 0 frees the whole block.
void FrameCache_RemoveRange(void** slot, int32_t first, int32_t last);
// Makes the block hold one entry for every frame first..last (existing entries kept, new ones zero).
void FrameCache_FillRange(void** slot, int32_t first, int32_t last);
// 1-based position of the entry of the frame, 0 when none.
int32_t FrameCache_Find(const void* block, int32_t frame);
