// Streams that hold no file: a growing memory block, a checksumming pass-through and a byte counter.
#pragma once

#include "framework/util/FWStream.h"

// Bytes in a heap block whose capacity is always the length rounded up to the granule (1024 by default).
class FWMemoryStream : public FWStream {
public:
    FWMemoryStream(int32_t mode, int32_t byteOrder);
    // A copy of count bytes of data (null data gives an empty stream).
    FWMemoryStream(int32_t mode, int32_t byteOrder, const void* data, uint32_t count);
    ~FWMemoryStream() override;

    // Reading past the length throws and delivers nothing.
    uint32_t Read(void* buffer, uint32_t count) override;
    // Writing past the length grows it; out of memory throws and changes nothing.
    void Write(const void* buffer, uint32_t count) override;
    uint32_t GetPosition() override { return position; }
    void SetPosition(uint32_t p) override;   // up to the length
    uint32_t GetSize() override { return length; }

    // True when the length is n afterwards; false (nothing changed) when memory runs out.
    bool SetLength(uint32_t n);
    void SetGranule(uint32_t g);               // 0 is ignored
    uint32_t GetGranule() const { return granule; }
    uint32_t GetCapacity() const { return capacity; }
    // Valid until the length next changes.
    unsigned char* GetData() { return block; }
    uint32_t RoundCapacity(uint32_t n) const;

private:
    unsigned char* block = nullptr;
    uint32_t length = 0;
    uint32_t capacity = 0;
    uint32_t granule = 1024;
    uint32_t position = 0;
};

// Forwards to another stream (not owned) and adds every byte that passes, 0-255, to a 32-bit sum.
class FWChecksumStream : public FWStream {
public:
    explicit FWChecksumStream(FWStream& wrapped);

    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    uint32_t GetPosition() override { return wrapped.GetPosition(); }
    void SetPosition(uint32_t p) override { wrapped.SetPosition(p); }
    uint32_t GetSize() override { return wrapped.GetSize(); }

    void ResetChecksum() { checksum = 0; }
    uint32_t GetChecksum() const { return checksum; }

private:
    void Add(const void* buffer, uint32_t count);

    FWStream& wrapped;
    uint32_t checksum = 0;
};

// Stores nothing: counts how many bytes a writer would produce (write-only, native order).
class FWCountingStream : public FWStream {
public:
    FWCountingStream() : FWStream(kFWWriteOnly, kFWNativeOrder) {}

    // Delivers nothing and checks nothing; typed reads on it give 0.
    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    uint32_t GetPosition() override { return position; }
    void SetPosition(uint32_t p) override { position = p; }
    uint32_t GetSize() override { return size; }

private:
    uint32_t size = 0;
    uint32_t position = 0;
};
