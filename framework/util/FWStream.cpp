// The framework's abstract binary stream: typed numbers in a chosen byte order, the stream exceptions
// and the small helpers that every block format uses.
#include "framework/util/FWStream.h"

#include <cstring>

int32_t FWU_GetHostByteOrder() {
    static int32_t order = 2;   // not yet determined
    if (order == 2) {
        uint16_t one = 1;
        unsigned char first;
        std::memcpy(&first, &one, 1);
        order = first == 1 ? kFWLittleEndian : kFWBigEndian;
    }
    return order;
}

bool FWU_NeedsByteSwap(int32_t byteOrder) {
    return byteOrder != kFWNativeOrder && byteOrder != FWU_GetHostByteOrder();
}

void FWU_ReverseBytes(void* buffer, uint32_t n) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (uint32_t i = 0; i < n / 2; ++i) {
        unsigned char t = bytes[i];
        bytes[i] = bytes[n - 1 - i];
        bytes[n - 1 - i] = t;
    }
}

void FWStream::CheckReadable() const {
    if (mode == kFWWriteOnly) throw FWReadAccessException();
}

void FWStream::CheckWritable() const {
    if (mode == kFWReadOnly) throw FWWriteAccessException();
}

void FWStream::WriteSwapped(const void* value, uint32_t width) {
    unsigned char local[8];
    std::memcpy(local, value, width);
    if (FWU_NeedsByteSwap(byteOrder)) FWU_ReverseBytes(local, width);
    Write(local, width);
}

void FWStream::ReadSwapped(void* value, uint32_t width) {
    unsigned char local[8] = {};
    if (Read(local, width) < width) throw FWReadFailedException();
    if (FWU_NeedsByteSwap(byteOrder)) FWU_ReverseBytes(local, width);
    std::memcpy(value, local, width);
}

void FWStream::WriteBool(bool value) { WriteUInt8(value ? 1 : 0); }
void FWStream::WriteChar(char value) { WriteSwapped(&value, 1); }
void FWStream::WriteSInt8(int8_t value) { WriteSwapped(&value, 1); }
void FWStream::WriteUInt8(uint8_t value) { WriteSwapped(&value, 1); }
void FWStream::WriteSInt16(int16_t value) { WriteSwapped(&value, 2); }
void FWStream::WriteUInt16(uint16_t value) { WriteSwapped(&value, 2); }
void FWStream::WriteSInt32(int32_t value) { WriteSwapped(&value, 4); }
void FWStream::WriteUInt32(uint32_t value) { WriteSwapped(&value, 4); }
void FWStream::WriteFloat32(float value) { WriteSwapped(&value, 4); }
void FWStream::WriteFloat64(double value) { WriteSwapped(&value, 8); }
void FWStream::WriteLongDouble(double value) { WriteSwapped(&value, 8); }

#define FW_TYPED_READ(Name, Type)            \
    Type FWStream::Name() {                  \
        Type value{};                        \
        ReadSwapped(&value, sizeof(Type));   \
        return value;                        \
    }

FW_TYPED_READ(ReadChar, char)
FW_TYPED_READ(ReadSInt8, int8_t)
FW_TYPED_READ(ReadUInt8, uint8_t)
FW_TYPED_READ(ReadSInt16, int16_t)
FW_TYPED_READ(ReadUInt16, uint16_t)
FW_TYPED_READ(ReadSInt32, int32_t)
FW_TYPED_READ(ReadUInt32, uint32_t)
FW_TYPED_READ(ReadFloat32, float)
FW_TYPED_READ(ReadFloat64, double)
FW_TYPED_READ(ReadLongDouble, double)

#undef FW_TYPED_READ

bool FWStream::ReadBool() { return ReadUInt8() != 0; }

void FWU_CopyStreamBytes(FWStream& source, uint32_t count, FWStream& destination) {
    constexpr uint32_t kPiece = 4096;
    unsigned char buffer[kPiece];
    while (count > kPiece) {
        if (source.Read(buffer, kPiece) < kPiece) throw FWReadFailedException();
        destination.Write(buffer, kPiece);
        count -= kPiece;
    }
    if (source.Read(buffer, count) < count) throw FWReadFailedException();
    destination.Write(buffer, count);
}

uint32_t FWU_CopyStream(FWStream& source, FWStream& destination) {
    FWStreamPositionSaver saver(source);
    source.SetPosition(0);
    destination.SetPosition(0);
    uint32_t size = source.GetSize();
    FWU_CopyStreamBytes(source, size, destination);
    return size;
}

void FWU_SkipBytes(FWStream& stream, uint32_t n) {
    if (n == 0) return;
    stream.SetPosition(stream.GetPosition() + n);
}

uint32_t FWU_WriteSizePlaceholder(FWStream& stream) {
    uint32_t position = stream.GetPosition();
    stream.WriteSInt32(0);
    return position;
}

uint32_t FWU_WriteSizePlaceholder16(FWStream& stream) {
    uint32_t position = stream.GetPosition();
    stream.WriteSInt16(0);
    return position;
}

uint32_t FWU_WriteSizePlaceholder8(FWStream& stream) {
    uint32_t position = stream.GetPosition();
    stream.WriteChar(0);
    return position;
}

void FWU_PatchSInt32(FWStream& stream, uint32_t position, int32_t value) {
    FWStreamPositionSaver saver(stream);
    stream.SetPosition(position);
    stream.WriteSInt32(value);
}

void FWU_PatchSInt16(FWStream& stream, uint32_t position, int16_t value) {
    FWStreamPositionSaver saver(stream);
    stream.SetPosition(position);
    stream.WriteSInt16(value);
}

void FWU_PatchSInt8(FWStream& stream, uint32_t position, int8_t value) {
    FWStreamPositionSaver saver(stream);
    stream.SetPosition(position);
    stream.WriteChar(static_cast<char>(value));
}

void FWU_PadToMultiple(FWStream& stream, uint32_t n) {
    if (n == 0) return;   // no multiple to reach
    uint32_t p = stream.GetPosition();
    if (p % n == 0) return;
    uint32_t pad = n - p % n;
    uint32_t size = stream.GetSize();
    if (size >= p + pad) {
        stream.SetPosition(p + pad);
        return;
    }
    stream.SetPosition(size);
    static const unsigned char zeros[16] = {};
    uint32_t missing = p + pad - size;
    while (missing > 0) {
        uint32_t piece = missing < 16 ? missing : 16;
        stream.Write(zeros, piece);
        missing -= piece;
    }
}
