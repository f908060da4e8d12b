// Streams that hold no file: a growing memory block, a checksumming pass-through and a byte counter.
#include "framework/util/FWMemoryStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

FWMemoryStream::FWMemoryStream(int32_t mode, int32_t byteOrder) : FWStream(mode, byteOrder) {
    capacity = RoundCapacity(0);
    block = static_cast<unsigned char*>(std::malloc(capacity));
    if (!block) throw std::bad_alloc();
}

FWMemoryStream::FWMemoryStream(int32_t mode, int32_t byteOrder, const void* data, uint32_t count)
    : FWStream(mode, byteOrder) {
    if (!data) count = 0;
    capacity = RoundCapacity(count);
    block = static_cast<unsigned char*>(std::malloc(capacity));
    if (!block) throw std::bad_alloc();
    if (count > 0) std::memcpy(block, data, count);
    length = count;
}

FWMemoryStream::~FWMemoryStream() {
    std::free(block);
}

uint32_t FWMemoryStream::RoundCapacity(uint32_t n) const {
    if (n == 0) return granule;
    uint64_t rounded = (static_cast<uint64_t>(n) + granule - 1) / granule * granule;
    return rounded > UINT32_MAX ? 0 : static_cast<uint32_t>(rounded);   // 0: cannot be held
}

uint32_t FWMemoryStream::Read(void* buffer, uint32_t count) {
    CheckReadable();
    if (static_cast<uint64_t>(position) + count > length) throw FWReadFailedException();
    if (count > 0) std::memcpy(buffer, block + position, count);
    position += count;
    return count;
}

void FWMemoryStream::Write(const void* buffer, uint32_t count) {
    CheckWritable();
    uint64_t end = static_cast<uint64_t>(position) + count;
    if (end > length) {
        if (end > UINT32_MAX || !SetLength(static_cast<uint32_t>(end))) throw FWWriteFailedException();
    }
    if (count > 0) std::memmove(block + position, buffer, count);
    position += count;
}

void FWMemoryStream::SetPosition(uint32_t p) {
    if (p > length) throw FWSetPositionFailedException();
    position = p;
}

bool FWMemoryStream::SetLength(uint32_t n) {
    uint32_t newCapacity = RoundCapacity(n);
    if (newCapacity == 0) return false;
    if (newCapacity != capacity) {
        auto* newBlock = static_cast<unsigned char*>(std::malloc(newCapacity));
        if (!newBlock) return false;
        uint32_t keep = length < n ? length : n;
        if (keep > 0) std::memcpy(newBlock, block, keep);
        std::free(block);
        block = newBlock;
        capacity = newCapacity;
    }
    length = n;
    if (position > length) position = length;   // the position never stands beyond the content
    return true;
}

void FWMemoryStream::SetGranule(uint32_t g) {
    if (g == 0) return;
    granule = g;
    SetLength(length);
}

FWChecksumStream::FWChecksumStream(FWStream& wrapped)
    : FWStream(wrapped.GetMode(), wrapped.GetByteOrder()), wrapped(wrapped) {}

void FWChecksumStream::Add(const void* buffer, uint32_t count) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    for (uint32_t i = 0; i < count; ++i) checksum += bytes[i];
}

uint32_t FWChecksumStream::Read(void* buffer, uint32_t count) {
    uint32_t delivered = wrapped.Read(buffer, count);
    Add(buffer, delivered);
    return delivered;
}

void FWChecksumStream::Write(const void* buffer, uint32_t count) {
    wrapped.Write(buffer, count);
    Add(buffer, count);
}

uint32_t FWCountingStream::Read(void*, uint32_t count) {
    return count;
}

void FWCountingStream::Write(const void*, uint32_t count) {
    position += count;
    if (position > size) size = position;
}
