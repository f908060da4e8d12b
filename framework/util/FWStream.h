// The framework's abstract binary stream: typed numbers in a chosen byte order, the stream exceptions
// and the small helpers that every block format uses (copy, skip, size placeholders, padding).
#pragma once

#include "framework/util/FWException.h"

#include <cstdint>

// Byte orders of a stream's numbers.
inline constexpr int32_t kFWBigEndian = 0;
inline constexpr int32_t kFWLittleEndian = 1;
inline constexpr int32_t kFWNativeOrder = 2;   // the processor's own order: never swapped

// Access modes.
inline constexpr int32_t kFWReadOnly = 0;
inline constexpr int32_t kFWWriteOnly = 1;
inline constexpr int32_t kFWReadWrite = 2;

class FWStream {
public:
    FWStream(int32_t mode, int32_t byteOrder) : mode(mode), byteOrder(byteOrder) {}
    virtual ~FWStream() = default;
    FWStream(const FWStream&) = delete;
    FWStream& operator=(const FWStream&) = delete;

    // Fills the buffer with count bytes from the position and advances it. Returns how many bytes were
    // delivered: only a file at its end delivers fewer, every other failure throws.
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    virtual void Write(const void* buffer, uint32_t count) = 0;
    virtual uint32_t GetPosition() = 0;
    virtual void SetPosition(uint32_t position) = 0;
    virtual uint32_t GetSize() = 0;

    // Typed numbers, in the stream's byte order. Floats are written and read bit for bit (NaN and
    // infinities included). A typed read that gets fewer bytes than its width throws FWReadFailedException.
    void WriteBool(bool value);            // one byte, 1 or 0
    void WriteChar(char value);
    void WriteSInt8(int8_t value);
    void WriteUInt8(uint8_t value);
    void WriteSInt16(int16_t value);
    void WriteUInt16(uint16_t value);
    void WriteSInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteFloat32(float value);
    void WriteFloat64(double value);
    void WriteLongDouble(double value);    // stored as the 8-byte double, whatever long double is here

    bool ReadBool();                       // any byte but 0 is true
    char ReadChar();
    int8_t ReadSInt8();
    uint8_t ReadUInt8();
    int16_t ReadSInt16();
    uint16_t ReadUInt16();
    int32_t ReadSInt32();
    uint32_t ReadUInt32();
    float ReadFloat32();
    double ReadFloat64();
    double ReadLongDouble();

    int32_t GetMode() const { return mode; }
    int32_t GetByteOrder() const { return byteOrder; }

    void CheckReadable() const;   // FWReadAccessException on a write-only stream
    void CheckWritable() const;   // FWWriteAccessException on a read-only stream

private:
    void WriteSwapped(const void* value, uint32_t width);
    void ReadSwapped(void* value, uint32_t width);

    int32_t mode;
    int32_t byteOrder;
};

// Stream exceptions: each carries its fixed message.
class FWStreamException : public FWException {
public:
    using FWException::FWException;
};

#define FW_STREAM_EXCEPTION(Name, text)                          \
    class Name : public FWStreamException {                      \
    public:                                                      \
        Name() : FWStreamException(text) {}                      \
    }

FW_STREAM_EXCEPTION(FWOpenFailedException, "an error occurred opening a stream");
FW_STREAM_EXCEPTION(FWReadFailedException, "an error occurred reading from a stream");
FW_STREAM_EXCEPTION(FWWriteFailedException, "an error occurred writing to a stream");
FW_STREAM_EXCEPTION(FWGetPositionFailedException, "an error occurred while trying to get a stream's position");
FW_STREAM_EXCEPTION(FWSetPositionFailedException, "an error occurred while trying to set a stream's position");
FW_STREAM_EXCEPTION(FWGetSizeFailedException, "an error occurred during a \"GetStreamSize\" operation");
FW_STREAM_EXCEPTION(FWReadAccessException, "there was an attempt to read from a write-only stream");
FW_STREAM_EXCEPTION(FWWriteAccessException, "there was an attempt to write to a read-only stream");

#undef FW_STREAM_EXCEPTION

// Puts the stream back where it was when the saver was made, also while an exception passes.
class FWStreamPositionSaver {
public:
    explicit FWStreamPositionSaver(FWStream& stream) : stream(stream), saved(stream.GetPosition()) {}
    ~FWStreamPositionSaver() {
        try {
            stream.SetPosition(saved);
        } catch (const FWException&) {
            // Restoring is best effort: the exception that is already on its way is the one to report.
        }
    }
    FWStreamPositionSaver(const FWStreamPositionSaver&) = delete;
    FWStreamPositionSaver& operator=(const FWStreamPositionSaver&) = delete;

private:
    FWStream& stream;
    uint32_t saved;
};

int32_t FWU_GetHostByteOrder();                 // 0 big-endian, 1 little-endian
bool FWU_NeedsByteSwap(int32_t byteOrder);      // false for native and for the host's own order
void FWU_ReverseBytes(void* buffer, uint32_t n);

// Copies count bytes between the two positions in pieces of at most 4096 bytes.
void FWU_CopyStreamBytes(FWStream& source, uint32_t count, FWStream& destination);
// Copies the whole source from its start to the destination's start; the source keeps its position.
// Returns the byte count; the destination is left after the copied bytes.
uint32_t FWU_CopyStream(FWStream& source, FWStream& destination);
void FWU_SkipBytes(FWStream& stream, uint32_t n);

// Write a zero of 32, 16 or 8 bits and return the position where it stands.
uint32_t FWU_WriteSizePlaceholder(FWStream& stream);
uint32_t FWU_WriteSizePlaceholder16(FWStream& stream);
uint32_t FWU_WriteSizePlaceholder8(FWStream& stream);
// Write a value at a position and put the stream's position back.
void FWU_PatchSInt32(FWStream& stream, uint32_t position, int32_t value);
void FWU_PatchSInt16(FWStream& stream, uint32_t position, int16_t value);
void FWU_PatchSInt8(FWStream& stream, uint32_t position, int8_t value);

// Brings the position up to the next multiple of n (n > 0): bytes already there are passed over,
// missing ones are written as zeros.
void FWU_PadToMultiple(FWStream& stream, uint32_t n);
