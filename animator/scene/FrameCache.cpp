// The per-curve frame cache in a length-prefixed block.
#include "animator/scene/FrameCache.h"

#include <cstring>

#include "util/Containers.h"
#include "util/MemoryBlocks.h"

namespace {
constexpr int32_t kEntryBytes = int32_t(sizeof(FrameCacheEntry));
static_assert(sizeof(FrameCacheEntry) == 16, "frame-cache entries are 16 bytes");

int32_t BytesFor(int64_t count) {
    const int64_t bytes = count * kEntryBytes;
    if (count < 0 || bytes > INT32_MAX - 64) throw AllocException(INT32_MAX);
    return int32_t(bytes);
}

void* NewBlock(int64_t count) { return Mem_Alloc(BytesFor(count)); }
}  // namespace

void FrameCache_InitEntry(FrameCacheEntry* entry, int32_t flags, int32_t frame, double value) {
    if (!entry) return;
    entry->flags = flags;
    entry->frame = frame;
    entry->value = value;
}

void FrameCache_SetEntryValue(FrameCacheEntry* entry, double value) {
    if (entry) entry->value = value;
}

void FrameCache_SetEntryFlags(FrameCacheEntry* entry, int32_t flags) {
    if (entry) entry->flags = flags;
}

void FrameCache_SetEntryFrame(FrameCacheEntry* entry, int32_t frame) {
    if (entry) entry->frame = frame;
}

int32_t FrameCache_Count(const void* block) { return Mem_Size(block) / kEntryBytes; }

FrameCacheEntry* FrameCache_Entries(void* block) { return static_cast<FrameCacheEntry*>(block); }

void FrameCache_Alloc(void** slot, int32_t count) {
    if (!slot) return;
    void* block = NewBlock(count < 0 ? 0 : count);
    Mem_Free(slot);
    *slot = block;
}

void FrameCache_Free(void** slot) { Mem_Free(slot); }

void FrameCache_Put(void** slot, const FrameCacheEntry& entry) {
    if (!slot) return;
    if (!*slot || FrameCache_Count(*slot) == 0) {
        // An empty block has no first entry to index from.
        void* block = NewBlock(1);
        Mem_Free(slot);
        *slot = block;
        *FrameCache_Entries(*slot) = entry;
        return;
    }
    const int32_t count = FrameCache_Count(*slot);
    FrameCacheEntry* entries = FrameCache_Entries(*slot);
    const int64_t k = int64_t(entry.frame) - entries[0].frame;
    if (k >= 0 && k < count && entries[k].frame == entry.frame) {
        entries[k] = entry;
        return;
    }
    int32_t at = count;
    for (int32_t i = 0; i < count; ++i) {
        if (entries[i].frame == entry.frame) {
            entries[i] = entry;
            return;
        }
        if (entries[i].frame > entry.frame) {
            at = i;
            break;
        }
    }
    Mem_Resize(slot, BytesFor(int64_t(count) + 1));
    entries = FrameCache_Entries(*slot);
    std::memmove(entries + at + 1, entries + at, size_t(count - at) * sizeof(FrameCacheEntry));
    entries[at] = entry;
}

void FrameCache_RemoveRange(void** slot, int32_t first, int32_t last) {
    if (!slot || !*slot) return;
    if (first <= 0) {
        Mem_Free(slot);
        return;
    }
    const int32_t count = FrameCache_Count(*slot);
    const FrameCacheEntry* entries = FrameCache_Entries(*slot);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].frame < first || entries[i].frame > last) ++kept;
    if (kept == count) return;
    if (kept == 0) {
        Mem_Free(slot);
        return;
    }
    void* block = NewBlock(kept);
    FrameCacheEntry* out = FrameCache_Entries(block);
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].frame < first || entries[i].frame > last) *out++ = entries[i];
    Mem_Free(slot);
    *slot = block;
}

void FrameCache_FillRange(void** slot, int32_t first, int32_t last) {
    if (!slot || last < first) return;
    const int32_t count = FrameCache_Count(*slot);
    const FrameCacheEntry* entries = *slot ? FrameCache_Entries(*slot) : nullptr;
    int64_t outside = 0;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].frame < first || entries[i].frame > last) ++outside;
    // The new block is made before the old one goes, so a failure leaves the cache as it was.
    void* block = NewBlock(outside + (int64_t(last) - first + 1));
    FrameCacheEntry* out = FrameCache_Entries(block);
    int32_t i = 0;
    for (; i < count && entries[i].frame < first; ++i) *out++ = entries[i];
    for (int64_t f = first; f <= last; ++f) {
        if (i < count && entries[i].frame == f) {
            *out++ = entries[i++];
        } else {
            FrameCache_InitEntry(out++, 0, int32_t(f), 0.0);
        }
    }
    for (; i < count; ++i)
        if (entries[i].frame > last) *out++ = entries[i];
    Mem_Free(slot);
    *slot = block;
}

int32_t FrameCache_Find(const void* block, int32_t frame) {
    const int32_t count = FrameCache_Count(block);
    if (!count) return 0;
    const FrameCacheEntry* entries = static_cast<const FrameCacheEntry*>(block);
    const int64_t k = int64_t(frame) - entries[0].frame;
    if (k >= 0 && k < count && entries[k].frame == frame) return int32_t(k) + 1;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].frame == frame) return i + 1;
    return 0;
}
