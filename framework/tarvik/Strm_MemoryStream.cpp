// Byte streams in memory: a growing owned block or a caller's block read in place, and a counting stream.
#include "framework/tarvik/Strm_MemoryStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint64_t kGranule = 32;

uint64_t RoundUpToGranule(uint64_t n) {
    if (n == 0) return kGranule;
    return (n + kGranule - 1) / kGranule * kGranule;
}

// position + n without wrapping: a sum past 2^64 can never fit.
bool EndFits(uint64_t position, uint64_t n, uint64_t limit) {
    return n <= limit && position <= limit - n;
}

}  // namespace

Strm_MemoryStream::Strm_MemoryStream()
    : owns(true), block(static_cast<uint8_t*>(std::malloc(kGranule))), size(0), capacity(kGranule) {
    if (!block) throw std::bad_alloc();
}

Strm_MemoryStream::Strm_MemoryStream(void* block, uint64_t size)
    : owns(false), block(static_cast<uint8_t*>(block)), size(size), capacity(size) {}

Strm_MemoryStream::~Strm_MemoryStream() {
    if (owns) std::free(block);
}

void Strm_MemoryStream::Read(void* buffer, uint64_t n) {
    if (!EndFits(position, n, size)) throw FS_EndOfDataX();
    if (n == 0) return;
    std::memcpy(buffer, block + position, n);
    position += n;
}

void Strm_MemoryStream::Resize(uint64_t newCapacity) {
    // realloc keeps min(old, new) bytes, as the growth rule asks, and lets large blocks grow in place.
    auto* grown = static_cast<uint8_t*>(std::realloc(block, newCapacity));
    if (!grown) throw std::bad_alloc();
    block = grown;
    capacity = newCapacity;
}

void Strm_MemoryStream::Write(const void* buffer, uint64_t n) {
    if (n > UINT64_MAX - position) throw FS_EndOfDataX();
    uint64_t end = position + n;
    if (end > size) {
        if (!owns) throw FS_EndOfDataX();   // the caller's block is never replaced
        uint64_t rounded = RoundUpToGranule(end);
        if (rounded != capacity) Resize(rounded);
        size = end;
    }
    if (n > 0) std::memcpy(block + position, buffer, n);
    position = end;
}

void Strm_MemoryStream::SetPosition(uint64_t newPosition) {
    if (newPosition > size) throw FS_EndOfDataX();
    position = newPosition;
}

void Strm_MemoryStream::Reserve(uint64_t n) {
    if (owns && n > capacity) Resize(n);
}

void Strm_CountingStream::Write(const void* buffer, uint64_t n) {
    (void)buffer;
    position += n;
    if (position > size) size = position;
}

void Strm_CountingStream::SetPosition(uint64_t newPosition) {
    if (newPosition > size) throw FS_EndOfDataX();
    position = newPosition;
}
