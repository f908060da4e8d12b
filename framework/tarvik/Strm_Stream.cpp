// The portable byte stream's helpers, number functions and checked float reader.
#include "framework/tarvik/Strm_Stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the Native functions assume a little-endian machine");

namespace {

void PutBigEndian(Strm_Stream& stream, uint64_t value, int bytes) {
    uint8_t buffer[8];
    for (int i = 0; i < bytes; ++i) buffer[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
    stream.Write(buffer, static_cast<uint64_t>(bytes));
}

void PutLittleEndian(Strm_Stream& stream, uint64_t value, int bytes) {
    uint8_t buffer[8];
    for (int i = 0; i < bytes; ++i) buffer[i] = static_cast<uint8_t>(value >> (8 * i));
    stream.Write(buffer, static_cast<uint64_t>(bytes));
}

uint64_t GetBigEndian(Strm_Stream& stream, int bytes) {
    uint8_t buffer[8];
    stream.Read(buffer, static_cast<uint64_t>(bytes));
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | buffer[i];
    return value;
}

uint64_t GetLittleEndian(Strm_Stream& stream, int bytes) {
    uint8_t buffer[8];
    stream.Read(buffer, static_cast<uint64_t>(bytes));
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | buffer[i];
    return value;
}

}  // namespace

Strm_PositionSaver::Strm_PositionSaver(Strm_Stream& stream) : stream(stream), saved(stream.GetPosition()) {}

Strm_PositionSaver::Strm_PositionSaver(Strm_Stream& stream, uint64_t position)
    : stream(stream), saved(stream.GetPosition()) {
    stream.SetPosition(position);
}

Strm_PositionSaver::~Strm_PositionSaver() {
    // A destructor must not throw while another exception passes; the saved position was valid.
    try {
        stream.SetPosition(saved);
    } catch (const Env_ExceptionX&) {
    }
}

void Strm_CopyBytes(Strm_Stream& source, Strm_Stream& destination, uint64_t n) {
    constexpr uint64_t kPiece = 4096;
    destination.Reserve(destination.GetPosition() + n);
    uint8_t buffer[kPiece];
    while (n > 0) {
        uint64_t piece = std::min(n, kPiece);
        source.Read(buffer, piece);
        destination.Write(buffer, piece);
        n -= piece;
    }
}

void Strm_Skip(Strm_Stream& stream, uint64_t n) {
    if (n == 0) return;
    stream.SetPosition(stream.GetPosition() + n);
}

bool Strm_IsAtEnd(Strm_Stream& stream) {
    return stream.GetSize() == stream.GetPosition();
}

void Strm_ReverseBytes(void* buffer, uint64_t n) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    std::reverse(bytes, bytes + n);
}

void Strm_WriteUInt8(Strm_Stream& stream, uint8_t value) { stream.Write(&value, 1); }
void Strm_WriteUInt16(Strm_Stream& stream, uint16_t value) { PutBigEndian(stream, value, 2); }
void Strm_WriteUInt16Native(Strm_Stream& stream, uint16_t value) { PutLittleEndian(stream, value, 2); }
void Strm_WriteUInt32(Strm_Stream& stream, uint32_t value) { PutBigEndian(stream, value, 4); }
void Strm_WriteUInt32Native(Strm_Stream& stream, uint32_t value) { PutLittleEndian(stream, value, 4); }
void Strm_WriteFloat32(Strm_Stream& stream, float value) { PutBigEndian(stream, std::bit_cast<uint32_t>(value), 4); }
void Strm_WriteFloat64(Strm_Stream& stream, double value) { PutBigEndian(stream, std::bit_cast<uint64_t>(value), 8); }
void Strm_WriteFloat64Native(Strm_Stream& stream, double value) {
    PutLittleEndian(stream, std::bit_cast<uint64_t>(value), 8);
}

uint8_t Strm_ReadUInt8(Strm_Stream& stream) {
    uint8_t value;
    stream.Read(&value, 1);
    return value;
}
uint16_t Strm_ReadUInt16(Strm_Stream& stream) { return static_cast<uint16_t>(GetBigEndian(stream, 2)); }
uint16_t Strm_ReadUInt16Native(Strm_Stream& stream) { return static_cast<uint16_t>(GetLittleEndian(stream, 2)); }
uint32_t Strm_ReadUInt32(Strm_Stream& stream) { return static_cast<uint32_t>(GetBigEndian(stream, 4)); }
uint32_t Strm_ReadUInt32Native(Strm_Stream& stream) { return static_cast<uint32_t>(GetLittleEndian(stream, 4)); }
uint64_t Strm_ReadUInt64(Strm_Stream& stream) { return GetBigEndian(stream, 8); }
float Strm_ReadFloat32(Strm_Stream& stream) { return std::bit_cast<float>(Strm_ReadUInt32(stream)); }
float Strm_ReadFloat32Native(Strm_Stream& stream) { return std::bit_cast<float>(Strm_ReadUInt32Native(stream)); }
double Strm_ReadFloat64(Strm_Stream& stream) { return std::bit_cast<double>(GetBigEndian(stream, 8)); }
double Strm_ReadFloat64Native(Strm_Stream& stream) { return std::bit_cast<double>(GetLittleEndian(stream, 8)); }

void Strm_DataStream::WriteUInt8(uint8_t value) { Strm_WriteUInt8(stream, value); }
void Strm_DataStream::WriteUInt16(uint16_t value) {
    littleEndian ? Strm_WriteUInt16Native(stream, value) : Strm_WriteUInt16(stream, value);
}
void Strm_DataStream::WriteUInt32(uint32_t value) {
    littleEndian ? Strm_WriteUInt32Native(stream, value) : Strm_WriteUInt32(stream, value);
}
void Strm_DataStream::WriteFloat32(float value) { WriteUInt32(std::bit_cast<uint32_t>(value)); }
void Strm_DataStream::WriteFloat64(double value) {
    littleEndian ? Strm_WriteFloat64Native(stream, value) : Strm_WriteFloat64(stream, value);
}
uint8_t Strm_DataStream::ReadUInt8() { return Strm_ReadUInt8(stream); }
uint16_t Strm_DataStream::ReadUInt16() {
    return littleEndian ? Strm_ReadUInt16Native(stream) : Strm_ReadUInt16(stream);
}
uint32_t Strm_DataStream::ReadUInt32() {
    return littleEndian ? Strm_ReadUInt32Native(stream) : Strm_ReadUInt32(stream);
}
float Strm_DataStream::ReadFloat32() { return std::bit_cast<float>(ReadUInt32()); }
double Strm_DataStream::ReadFloat64() {
    return littleEndian ? Strm_ReadFloat64Native(stream) : Strm_ReadFloat64(stream);
}

float Strm_ReadCheckedFloat32(Strm_Stream& stream, uint32_t checks) {
    constexpr uint32_t kPositiveInfinity = 0x7F800000u;
    constexpr uint32_t kQuietNaN = 0x7FC00000u;
    constexpr uint32_t kSignallingNaN = 0x7F800001u;
    constexpr uint32_t kSignallingNaNQuieted = 0x7FC00001u;
    // Compared as bit patterns, never through the FPU, so a signalling NaN arrives unchanged.
    uint32_t pattern = Strm_ReadUInt32(stream);
    if ((checks & kStrm_RefuseInfinity) && pattern == kPositiveInfinity) throw Strm_BadFloatInfinityX();
    if ((checks & kStrm_RefuseQuietNaN) && pattern == kQuietNaN) throw Strm_BadFloatNanX();
    if ((checks & kStrm_RefuseSignallingNaN) && (pattern == kSignallingNaN || pattern == kSignallingNaNQuieted))
        throw Strm_BadFloatSigNanX();
    return std::bit_cast<float>(pattern);
}
