// Field shapes inside chunk bodies.
#include "util/ChunkFields.h"

#include <cstring>

#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"
#include "util/PackedFormats.h"
#include "util/UserFeedback.h"

bool Chunk_ReadFlag(Strm_Stream& stream, int32_t size) {
    if (size == 1) return Strm_ReadUInt8(stream) == 1;
    if (size == 2) return Strm_ReadUInt16(stream) == 1;
    if (size > 0) {
        if (uint64_t(size) > stream.GetSize() - stream.GetPosition()) throw FS_EndOfDataX();
        Strm_Skip(stream, uint64_t(size));
    }
    return false;
}

void Chunk_WriteBytes(Strm_Stream& stream, const void* data, int32_t n) {
    if (n > 0) stream.Write(data, uint64_t(n));
}

namespace {

void SkipField(Strm_Stream& stream, int64_t n) {
    if (n <= 0) return;
    if (uint64_t(n) > stream.GetSize() - stream.GetPosition()) throw FS_EndOfDataX();
    Strm_Skip(stream, uint64_t(n));
}

// Reads a fixed-size field into text[0..m-2] and returns the length kept (at most m - 1).
int32_t ReadField(Strm_Stream& stream, uint8_t* text, int32_t capacity, int32_t fieldSize) {
    if (fieldSize <= 0) return 0;
    const int32_t m = fieldSize < capacity ? fieldSize : capacity;
    if (m <= 0) {
        SkipField(stream, fieldSize);
        return 0;
    }
    int32_t length = Strm_ReadUInt8(stream);
    if (length > m - 1) length = m - 1;
    if (m > 1) stream.Read(text, uint64_t(m - 1));
    if (fieldSize > capacity) SkipField(stream, int64_t(fieldSize) - capacity);
    return length;
}

}  // namespace

void Chunk_ReadFixedPString(Strm_Stream& stream, PStr* buffer, int32_t capacity, int32_t fieldSize) {
    if (capacity > 256) capacity = 256;
    uint8_t text[256];
    const int32_t length = ReadField(stream, text, capacity, fieldSize);
    if (!buffer || capacity <= 0) return;
    std::memset(buffer, 0, size_t(capacity));
    buffer[0] = static_cast<uint8_t>(length);
    std::memcpy(buffer + 1, text, size_t(length));
}

void Chunk_ReadFixedString(Strm_Stream& stream, FWString& string, int32_t capacity, int32_t fieldSize) {
    if (capacity > 256) capacity = 256;
    uint8_t text[256];
    const int32_t length = ReadField(stream, text, capacity, fieldSize);
    string.Assign(reinterpret_cast<const char*>(text), uint32_t(length));
}

void Chunk_WriteFixedString(Strm_Stream& stream, const FWString& string, int32_t fieldSize) {
    if (fieldSize <= 0) return;
    uint32_t length = string.GetLength();
    if (length > 255) length = 255;
    if (length > uint32_t(fieldSize - 1)) length = uint32_t(fieldSize - 1);
    Strm_WriteUInt8(stream, static_cast<uint8_t>(length));
    if (length) stream.Write(string.GetText(), length);
    static const uint8_t zeros[256] = {};
    for (int64_t left = int64_t(fieldSize) - 1 - length; left > 0; left -= 256)
        stream.Write(zeros, uint64_t(left < 256 ? left : 256));
}

int32_t Chunk_PaddedPStringSize(const PStr* s) {
    const int32_t length = s ? s[0] : 0;
    return (length + 1) % 2 == 0 ? length + 1 : length + 2;
}

void Chunk_WritePaddedPString(Strm_Stream& stream, const PStr* s) {
    const uint8_t length = s ? s[0] : 0;
    Strm_WriteUInt8(stream, length);
    if (length) stream.Write(s + 1, length);
    if (length % 2 == 0) Strm_WriteUInt8(stream, 0);
}

void Chunk_ReadPaddedPString(Strm_Stream& stream, PStr* buffer) {
    uint8_t text[256];
    const uint8_t length = Strm_ReadUInt8(stream);
    if (length) stream.Read(text, length);
    if (length % 2 == 0) Strm_ReadUInt8(stream);
    if (!buffer) return;
    buffer[0] = length;
    std::memcpy(buffer + 1, text, length);
}

void Chunk_WriteRect(Strm_Stream& stream, const FWRect& rect) {
    for (int16_t v : {rect.top, rect.left, rect.bottom, rect.right}) Strm_WriteUInt16(stream, static_cast<uint16_t>(v));
}

void Chunk_ReadRect(Strm_Stream& stream, FWRect& rect) {
    rect.top = static_cast<int16_t>(Strm_ReadUInt16(stream));
    rect.left = static_cast<int16_t>(Strm_ReadUInt16(stream));
    rect.bottom = static_cast<int16_t>(Strm_ReadUInt16(stream));
    rect.right = static_cast<int16_t>(Strm_ReadUInt16(stream));
}

void Chunk_ReadBlock(Strm_Stream& stream, void* destination, int64_t n) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (n > 0) {
        User_SpinCursor();
        User_SetProgress(stream.GetPosition());
        const int64_t piece = n < kChunkBlockPiece ? n : kChunkBlockPiece;
        stream.Read(out, uint64_t(piece));
        out += piece;
        n -= piece;
    }
}

double Chunk_ReadExtended80(Strm_Stream& stream) {
    uint8_t file[kExt80Bytes], memory[kExt80Bytes];
    stream.Read(file, kExt80Bytes);
    // File: sign/exponent word then significand, most significant byte first; memory: all reversed.
    for (int i = 0; i < kExt80Bytes; ++i) memory[i] = file[kExt80Bytes - 1 - i];
    double value;
    Ext80_ToDouble(memory, &value);
    return value;
}

double Chunk_ReadExtended96(Strm_Stream& stream) {
    uint8_t file[kExt96Bytes], memory[kExt96Bytes];
    stream.Read(file, kExt96Bytes);
    for (int i = 0; i < kExt96Bytes; ++i) memory[i] = file[kExt96Bytes - 1 - i];
    double value;
    Ext96_ToDouble(memory, &value);
    return value;
}

void Chunk_WriteExtended96(Strm_Stream& stream, double value) {
    uint8_t memory[kExt96Bytes], file[kExt96Bytes];
    Ext96_FromDouble(&value, memory);
    for (int i = 0; i < kExt96Bytes; ++i) file[i] = memory[kExt96Bytes - 1 - i];
    stream.Write(file, kExt96Bytes);
}

double Chunk_ReadReal(Strm_Stream& stream, bool oldFormat) {
    return oldFormat ? Chunk_ReadExtended80(stream) : Strm_ReadFloat64(stream);
}
