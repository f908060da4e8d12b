// Binary data laid out by another platform's compiler: numbers, texts, whole records described by a
// format string with that platform's alignment, and the 12-byte extended reals of old data.
#pragma once

#include "framework/util/FWStream.h"
#include "framework/util/FWString.h"

#include <cstdint>

// The 12-byte extended real: sign and 15-bit exponent (bias 16383), two zero bytes, a 64-bit mantissa
// with an explicit integer bit; always most significant byte first.
inline constexpr uint32_t kFWExtendedBytes = 12;
double FWU_ExtendedToDouble(const unsigned char bytes[12]);
void FWU_DoubleToExtended(double value, unsigned char bytes[12]);

class FWIOStream {
public:
    // Rows of the platform-format table: little-endian flag, sizes and alignments of char, short, int,
    // long, float and double.
    static constexpr int32_t kFormatCount = 6;
    static const int32_t kFormats[kFormatCount][13];
    static int32_t GetHostFormat();

    // A file stream: open mode 0 read, 1 write, 2 and 3 read and write.
    FWIOStream(const FWString& path, int32_t openMode, int32_t format);
    // A read-and-write memory stream holding a copy of the data.
    FWIOStream(const void* data, uint32_t size, int32_t format);
    virtual ~FWIOStream();
    FWIOStream(const FWIOStream&) = delete;
    FWIOStream& operator=(const FWIOStream&) = delete;

    FWStream& GetStream() { return *stream; }
    int32_t GetFormat() const { return format; }

    uint32_t GetPosition() { return stream->GetPosition(); }
    void SetPosition(uint32_t p) { stream->SetPosition(p); }
    uint32_t GetSize() { return stream->GetSize(); }
    void SeekToEnd() { stream->SetPosition(stream->GetSize()); }
    bool IsAtEnd() { return stream->GetPosition() == stream->GetSize(); }
    unsigned char* GetMemoryBlock();   // null unless the stream is a memory stream

    // Numbers in the stream's byte order; a read cut short throws FWReadFailedException.
    uint8_t ReadUInt8() { return stream->ReadUInt8(); }
    int16_t ReadSInt16() { return stream->ReadSInt16(); }
    int32_t ReadSInt32() { return stream->ReadSInt32(); }
    float ReadFloat32() { return stream->ReadFloat32(); }
    double ReadFloat64() { return stream->ReadFloat64(); }
    double ReadExtended();
    void WriteUInt8(uint8_t v) { stream->WriteUInt8(v); }
    void WriteSInt16(int16_t v) { stream->WriteSInt16(v); }
    void WriteSInt32(int32_t v) { stream->WriteSInt32(v); }
    void WriteFloat32(float v) { stream->WriteFloat32(v); }
    void WriteFloat64(double v) { stream->WriteFloat64(v); }
    void WriteExtended(double v);

    // Raw bytes: a read cut short throws FWReadFailedException.
    void ReadBytes(void* buffer, uint32_t n);
    void WriteBytes(const void* buffer, uint32_t n);
    void SkipBytes(uint32_t n);

    // Texts end at a 0 byte (consumed, not stored) or at the end of the stream.
    void ReadString(FWString& text);
    // Stores at most capacity - 1 bytes and a 0; returns the bytes consumed, the 0 included.
    uint32_t ReadCString(char* buffer, uint32_t capacity);
    void SkipString();
    // The characters up to the length or the first 0, then one 0 byte.
    void WriteString(const FWString& text);

    uint32_t WriteSizePlaceholder() { return FWU_WriteSizePlaceholder(*stream); }
    void PatchSInt32(uint32_t position, int32_t value) { FWU_PatchSInt32(*stream, position, value); }
    // Writes the count of bytes that follow a 32-bit size field at the position.
    void PatchBlockSize(uint32_t position);
    void PatchPosition(uint32_t position);

    // Records by format string: b c s l f d X C M, a decimal number repeats the next character. Fields
    // are aligned in memory for this machine and in the data for the stream's format. A read never
    // stores beyond recordSize: fields that do not fit are read and dropped. Return the stream bytes
    // consumed (read) and the record bytes covered (write); 0 for a null record or format.
    uint32_t ReadRecord(void* record, const char* format, uint32_t recordSize);
    uint32_t WriteRecord(const void* record, const char* format);

private:
    template <bool Reading>
    uint32_t TransferRecord(unsigned char* record, const char* format, uint32_t recordSize);
    void AlignData(uint32_t alignment, bool reading);

    FWStream* stream = nullptr;
    int32_t format = 0;
};
