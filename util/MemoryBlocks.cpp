// Heap blocks that remember their length, byte-range moves inside them, and the platform's memory stubs.
#include "util/MemoryBlocks.h"

#include <cstdlib>
#include <cstring>

#include "util/Containers.h"

namespace {
constexpr int32_t kHeaderBytes = 16;

uint8_t* BaseOf(const void* data) { return static_cast<uint8_t*>(const_cast<void*>(data)) - kHeaderBytes; }

void StoreLength(void* data, int32_t length) { std::memcpy(static_cast<uint8_t*>(data) - 4, &length, 4); }
}  // namespace

void* Mem_Alloc(int32_t length) {
    if (length < 0 || length > INT32_MAX - kHeaderBytes) throw AllocException(length);
    uint8_t* base = static_cast<uint8_t*>(std::malloc(size_t(length) + kHeaderBytes));
    if (!base) throw AllocException(length);
    std::memset(base, 0, kHeaderBytes);
    void* data = base + kHeaderBytes;
    StoreLength(data, length);
    return data;
}

void Mem_FreeBlock(void* data) {
    if (data) std::free(BaseOf(data));
}

void Mem_Free(void** data) {
    if (!data) return;
    Mem_FreeBlock(*data);
    *data = nullptr;
}

int32_t Mem_Size(const void* data) {
    if (!data) return 0;
    int32_t length;
    std::memcpy(&length, static_cast<const uint8_t*>(data) - 4, 4);
    return length;
}

void* Mem_Move(const void* source, void* destination, int32_t length) {
    if (!source || !destination) return nullptr;
    if (length > 0) std::memmove(destination, source, size_t(length));
    return destination;
}

void Mem_Resize(void** data, int32_t length) {
    if (!data || !*data) return;
    if (length < 0 || length > INT32_MAX - kHeaderBytes) throw AllocException(length);
    uint8_t* base = static_cast<uint8_t*>(std::realloc(BaseOf(*data), size_t(length) + kHeaderBytes));
    if (!base) throw AllocException(length);
    *data = base + kHeaderBytes;
    StoreLength(*data, length);
}

void* Mem_InsertBlock(void* block, void* inserted, int32_t offset) {
    if (!block || !inserted) return block;
    const int32_t size = Mem_Size(block), extra = Mem_Size(inserted);
    if (offset < 0) offset = 0;
    if (offset > size) offset = size;
    if (extra > INT32_MAX - kHeaderBytes - size) throw AllocException(INT32_MAX);
    Mem_Resize(&block, size + extra);
    uint8_t* bytes = static_cast<uint8_t*>(block);
    std::memmove(bytes + offset + extra, bytes + offset, size_t(size - offset));
    std::memcpy(bytes + offset, inserted, size_t(extra));
    Mem_FreeBlock(inserted);
    return block;
}

void* Mem_DeleteRange(void* block, int32_t start, int32_t end) {
    if (!block) return nullptr;
    const int32_t size = Mem_Size(block);
    if (start < 0) start = 0;
    if (start > size) start = size;
    if (end < start) end = start;
    if (end > size) end = size;
    const int32_t remaining = size - (end - start);
    if (remaining == 0) {
        Mem_FreeBlock(block);
        return nullptr;
    }
    uint8_t* bytes = static_cast<uint8_t*>(block);
    std::memmove(bytes + start, bytes + end, size_t(size - end));
    Mem_Resize(&block, remaining);
    return block;
}

bool Mem_SwapRanges(uint8_t* buffer, uint8_t* scratch, int32_t a, int32_t lengthA, int32_t b, int32_t lengthB) {
    if (!buffer || lengthA < 0 || lengthB < 0) return true;
    if (a > b) {
        int32_t t = a; a = b; b = t;
        t = lengthA; lengthA = lengthB; lengthB = t;
    }
    const int32_t middle = b - (a + lengthA);
    if (middle < 0) return true;   // overlapping ranges: outside the contract, left alone
    const int32_t longer = lengthA > lengthB ? lengthA : lengthB;
    void* own = nullptr;
    if (!scratch) scratch = static_cast<uint8_t*>(own = Mem_Alloc(longer));
    // Result: [later range][middle][earlier range], all starting at a. The longer range is saved;
    // the shorter one then fits into the space the longer one left, so no move overwrites live bytes.
    uint8_t* middleStart = buffer + a + lengthA;
    if (lengthB >= lengthA) {
        std::memcpy(scratch, buffer + b, size_t(lengthB));
        std::memmove(buffer + a + lengthB + middle, buffer + a, size_t(lengthA));
        std::memmove(buffer + a + lengthB, middleStart, size_t(middle));
        std::memcpy(buffer + a, scratch, size_t(lengthB));
    } else {
        std::memcpy(scratch, buffer + a, size_t(lengthA));
        std::memmove(buffer + a, buffer + b, size_t(lengthB));
        std::memmove(buffer + a + lengthB, middleStart, size_t(middle));
        std::memcpy(buffer + a + lengthB + middle, scratch, size_t(lengthA));
    }
    Mem_FreeBlock(own);
    return true;
}

int32_t Mem_FreeBytes() { return 8388608; }

void Mem_SetLowMemoryHandler(LowMemoryHandler) {}
