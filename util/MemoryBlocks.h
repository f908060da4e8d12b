// Heap blocks that remember their length, byte-range moves inside them, and the platform's memory stubs.
#pragma once
#include <cstdint>

// A length-prefixed block: the int32 data length sits in the 4 bytes right before the data pointer.
// The header is 16 bytes so the data keeps the heap's 16-byte alignment (frame caches hold doubles).
// Mem_Alloc and Mem_Resize throw AllocException (util/Containers.h) with the requested length.
void* Mem_Alloc(int32_t length);
void Mem_FreeBlock(void* data);                 // nothing for null
void Mem_Free(void** data);                     // frees and clears; nothing for a null pointer
int32_t Mem_Size(const void* data);             // 0 for null
void* Mem_Move(const void* source, void* destination, int32_t length);   // overlap allowed; null if either is null
void Mem_Resize(void** data, int32_t length);   // nothing for a null block; the old block survives a failure

// Template helper for typed blocks.
template <typename T>
T* Mem_AllocArray(int32_t count) { return static_cast<T*>(Mem_Alloc(count * int32_t(sizeof(T)))); }

// Inserts all of `inserted` at offset (clamped) and frees `inserted`; returns the possibly moved block.
void* Mem_InsertBlock(void* block, void* inserted, int32_t offset);
// Removes [start, end) (clamped); frees the block and returns null when nothing is left.
void* Mem_DeleteRange(void* block, int32_t start, int32_t end);
// Exchanges two non-overlapping ranges keeping the bytes between them in order. scratch must hold the
// longer range, or be null to use a temporary block. Always true (failure throws AllocException).
bool Mem_SwapRanges(uint8_t* buffer, uint8_t* scratch, int32_t a, int32_t lengthA, int32_t b, int32_t lengthB);

// Platform memory stand-ins: a fixed answer and an ignored handler.
int32_t Mem_FreeBytes();
using LowMemoryHandler = void (*)();
void Mem_SetLowMemoryHandler(LowMemoryHandler handler);
