// The portable byte stream: bytes only; numbers go through free functions that fix the byte order per call.
//
// Sections: the stream interface; position saver; copy and skip helpers; number functions
// (big-endian unless the name ends in Native); the stream with a chosen byte order; the checked float
// reader and its exceptions.
#pragma once

#include "framework/tarvik/Env_Exception.h"
#include "framework/tarvik/FS_Exception.h"

#include <cstdint>

// Positions and sizes are 64-bit so that files past 4 GB are addressed correctly.
class Strm_Stream {
public:
    virtual ~Strm_Stream() = default;
    // Fills the buffer with n bytes from the position and advances, or throws (FS_EndOfDataX when the
    // data ends first).
    virtual void Read(void* buffer, uint64_t n) = 0;
    virtual void Write(const void* buffer, uint64_t n) = 0;
    virtual void SetPosition(uint64_t position) = 0;
    virtual uint64_t GetPosition() = 0;
    virtual uint64_t GetSize() = 0;
    // A capacity hint for the size the stream will reach; only the memory stream acts on it.
    virtual void Reserve(uint64_t n) { (void)n; }

protected:
    Strm_Stream() = default;
    Strm_Stream(const Strm_Stream&) = delete;
    Strm_Stream& operator=(const Strm_Stream&) = delete;
};

// Puts the stream back at the saved position when it goes out of scope, also when an exception passes.
class Strm_PositionSaver {
public:
    explicit Strm_PositionSaver(Strm_Stream& stream);
    Strm_PositionSaver(Strm_Stream& stream, uint64_t position);   // saves, then moves to position
    ~Strm_PositionSaver();
    Strm_PositionSaver(const Strm_PositionSaver&) = delete;
    Strm_PositionSaver& operator=(const Strm_PositionSaver&) = delete;

private:
    Strm_Stream& stream;
    uint64_t saved;
};

// Reserves the destination's position + n, then copies n bytes in pieces of 4096.
void Strm_CopyBytes(Strm_Stream& source, Strm_Stream& destination, uint64_t n);
void Strm_Skip(Strm_Stream& stream, uint64_t n);   // nothing for 0
bool Strm_IsAtEnd(Strm_Stream& stream);             // size equals position
void Strm_ReverseBytes(void* buffer, uint64_t n);

// Integers are unsigned; signed values travel as their bit patterns. No float is validated here.
void Strm_WriteUInt8(Strm_Stream& stream, uint8_t value);
void Strm_WriteUInt16(Strm_Stream& stream, uint16_t value);
void Strm_WriteUInt16Native(Strm_Stream& stream, uint16_t value);
void Strm_WriteUInt32(Strm_Stream& stream, uint32_t value);
void Strm_WriteUInt32Native(Strm_Stream& stream, uint32_t value);   // also serves native floats
void Strm_WriteFloat32(Strm_Stream& stream, float value);
void Strm_WriteFloat64(Strm_Stream& stream, double value);
void Strm_WriteFloat64Native(Strm_Stream& stream, double value);

uint8_t Strm_ReadUInt8(Strm_Stream& stream);
uint16_t Strm_ReadUInt16(Strm_Stream& stream);
uint16_t Strm_ReadUInt16Native(Strm_Stream& stream);
uint32_t Strm_ReadUInt32(Strm_Stream& stream);
uint32_t Strm_ReadUInt32Native(Strm_Stream& stream);
uint64_t Strm_ReadUInt64(Strm_Stream& stream);
float Strm_ReadFloat32(Strm_Stream& stream);
float Strm_ReadFloat32Native(Strm_Stream& stream);
double Strm_ReadFloat64(Strm_Stream& stream);
double Strm_ReadFloat64Native(Strm_Stream& stream);

// A stream with a byte order: big-endian unless littleEndian is set, then the machine's own order.
class Strm_DataStream {
public:
    explicit Strm_DataStream(Strm_Stream& stream, bool littleEndian = false)
        : stream(stream), littleEndian(littleEndian) {}

    void WriteUInt8(uint8_t value);
    void WriteUInt16(uint16_t value);
    void WriteUInt32(uint32_t value);
    void WriteFloat32(float value);
    void WriteFloat64(double value);
    uint8_t ReadUInt8();
    uint16_t ReadUInt16();
    uint32_t ReadUInt32();
    float ReadFloat32();
    double ReadFloat64();

    Strm_Stream& GetStream() { return stream; }
    bool IsLittleEndian() const { return littleEndian; }

private:
    Strm_Stream& stream;   // not owned
    bool littleEndian;
};

class Strm_BadFloatX : public Env_ExceptionX {
public:
    const char* name() const override { return "Strm_BadFloatX"; }
};
class Strm_BadFloatInfinityX : public Strm_BadFloatX {
public:
    const char* name() const override { return "Strm_BadFloatInfinityX"; }
};
class Strm_BadFloatNanX : public Strm_BadFloatX {
public:
    const char* name() const override { return "Strm_BadFloatNanX"; }
};
class Strm_BadFloatSigNanX : public Strm_BadFloatX {
public:
    const char* name() const override { return "Strm_BadFloatSigNanX"; }
};

// Check bits of Strm_ReadCheckedFloat32.
enum : uint32_t {
    kStrm_RefuseInfinity = 1u << 0,        // the pattern 7F800000 exactly; negative infinity passes
    kStrm_RefuseQuietNaN = 1u << 1,        // the default quiet NaN 7FC00000
    kStrm_RefuseSignallingNaN = 1u << 2,   // 7F800001 and its quiet form 7FC00001
};

// Reads a big-endian float and refuses the patterns the check bits name. The comparisons are exact:
// NaNs with other patterns pass. The position is after the float also when it throws.
float Strm_ReadCheckedFloat32(Strm_Stream& stream, uint32_t checks);
