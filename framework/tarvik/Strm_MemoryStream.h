// Byte streams in memory: a growing owned block or a caller's block read in place, and a counting stream.
#pragma once

#include "framework/tarvik/Strm_Stream.h"

class Strm_MemoryStream final : public Strm_Stream {
public:
    // Owns a new 32-byte block; size 0.
    Strm_MemoryStream();
    // Reads and writes the caller's block in place. The block is never freed, moved or grown: a write
    // or position past its size throws FS_EndOfDataX. The stream must not outlive the block.
    Strm_MemoryStream(void* block, uint64_t size);
    ~Strm_MemoryStream() override;

    void Read(void* buffer, uint64_t n) override;
    // Past the size, an owned block grows to the end rounded up to a multiple of 32.
    void Write(const void* buffer, uint64_t n) override;
    void SetPosition(uint64_t position) override;   // past the size: FS_EndOfDataX
    uint64_t GetPosition() override { return position; }
    uint64_t GetSize() override { return size; }
    // Moves an owned block to exactly n bytes when n exceeds the capacity; nothing for a caller's block.
    void Reserve(uint64_t n) override;

    const uint8_t* GetBlock() const { return block; }
    uint64_t GetCapacity() const { return capacity; }
    bool OwnsBlock() const { return owns; }

private:
    void Resize(uint64_t newCapacity);

    bool owns;
    uint8_t* block;
    uint64_t size;
    uint64_t capacity;
    uint64_t position = 0;
};

// Stores nothing: counts how many bytes a writer would produce.
class Strm_CountingStream final : public Strm_Stream {
public:
    Strm_CountingStream() = default;
    void Read(void* buffer, uint64_t n) override { (void)buffer; (void)n; }   // does nothing
    void Write(const void* buffer, uint64_t n) override;
    void SetPosition(uint64_t position) override;   // past the largest position reached: FS_EndOfDataX
    uint64_t GetPosition() override { return position; }
    uint64_t GetSize() override { return size; }

private:
    uint64_t size = 0;       // the largest position reached
    uint64_t position = 0;
};
