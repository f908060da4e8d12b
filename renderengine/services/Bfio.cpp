// Buffered big-endian file I/O: read buffers refilled on 32-byte boundaries, write buffers with patching.
#include "renderengine/services/Bfio.h"

#include <cstdio>
#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Err.h"

namespace {

// The start of the buffered range in the file.
int64_t BufferStart(const ReadBuffer* r) { return r->filePosition - r->position; }

void Refill(EngineFile* file, ReadBuffer* r) {
    int64_t start = r->filePosition & ~int64_t(31);
    int64_t count = r->fileLength - start;
    if (count > kBfioBufferBytes) count = kBfioBufferBytes;
    if (count < 0) count = 0;
    ANIO_Seek(file, start);
    ANIO_Read(file, r->data, uint64_t(count));
    r->count = Err_Aborted() ? 0 : count;
    r->position = r->filePosition - start;
}

uint32_t BigEndian(const unsigned char* bytes, int n) {
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) value = (value << 8) | bytes[i];
    return value;
}

uint32_t LittleEndian(const unsigned char* bytes, int n) {
    uint32_t value = 0;
    for (int i = n - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

// Reads n (1..8) bytes in file order into bytes; zeros after an abort.
void ReadValueBytes(EngineFile* file, unsigned char* bytes, int n) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    if (Err_Aborted() || r == nullptr) {
        std::memset(bytes, 0, n);
        return;
    }
    if (r->count - r->position >= n) {
        std::memcpy(bytes, r->data + r->position, n);
        r->position += n;
        r->filePosition += n;
        return;
    }
    BFIO_ReadBytes(file, bytes, n);
}

bool IsNonFinite32(uint32_t bits) { return (bits & 0x7F800000u) == 0x7F800000u; }
bool IsNonFinite64(uint64_t bits) { return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull; }

int64_t Room(const WriteBuffer* w) { return kBfioBufferBytes - w->pending; }

void PutBytes(WriteBuffer* w, const void* bytes, int64_t n) {
    std::memcpy(w->data + w->pending, bytes, size_t(n));
    w->pending += n;
    w->writePosition += n;
}

}  // namespace

ReadBuffer* BFIO_ReadBufferOf(EngineFile* file) {
    return file != nullptr ? static_cast<ReadBuffer*>(file->buffer) : nullptr;
}

WriteBuffer* BFIO_WriteBufferOf(EngineFile* file) {
    return file != nullptr ? static_cast<WriteBuffer*>(file->buffer) : nullptr;
}

// --- Opening and closing -------------------------------------------------------------------------------------

bool BFIO_Open(EngineFile* file) {
    if (Err_Aborted() || file == nullptr) return false;
    if (!ANIO_OpenRead(file)) return false;
    BFIO_AttachReadBuffer(file);
    if (file->buffer == nullptr) {
        ANIO_Close(file);
        return false;
    }
    return true;
}

void BFIO_AttachReadBuffer(EngineFile* file) {
    if (Err_Aborted() || file == nullptr || file->buffer != nullptr) return;
    auto* r = static_cast<ReadBuffer*>(Arena_Allocate(kReadBufferBlockBytes));
    if (r == nullptr) {
        Err_ReportOutOfMemory(kBfioCode, kBfioReadBufferMemory, int64_t(kReadBufferBlockBytes), nullptr);
        return;
    }
    std::memset(r, 0, sizeof *r);
    r->data = reinterpret_cast<unsigned char*>(r + 1);
    file->buffer = r;
    r->fileLength = ANIO_Length(file);
    ANIO_Seek(file, 0);
}

void BFIO_Close(EngineFile* file) {
    if (file == nullptr) return;
    Arena_Free(file->buffer);
    file->buffer = nullptr;
    ANIO_Close(file);
}

void BFIO_CloseAndDelete(EngineFile* file) {
    BFIO_Close(file);
    ANIO_Delete(file);
}

void BFIO_AttachWriteBuffer(EngineFile* file) {
    if (Err_Aborted() || file == nullptr || file->buffer != nullptr) return;
    auto* w = static_cast<WriteBuffer*>(Arena_Allocate(kWriteBufferBlockBytes));
    if (w == nullptr) {
        Err_ReportOutOfMemory(kBfioCode, kBfioWriteBufferMemory, int64_t(kWriteBufferBlockBytes), nullptr);
        return;
    }
    std::memset(w, 0, sizeof *w);
    w->data = reinterpret_cast<unsigned char*>(w + 1);
    file->buffer = w;
}

void BFIO_OpenWrite(EngineFile* file) {
    if (file == nullptr) return;
    if (ANIO_OpenUpdateBuffered(file)) BFIO_AttachWriteBuffer(file);
    if (file->buffer == nullptr) ANIO_Close(file);
}

void BFIO_CreateWrite(EngineFile* file, uint32_t creator, uint32_t type) {
    if (file == nullptr) return;
    if (ANIO_CreateBuffered(file, creator, type)) BFIO_AttachWriteBuffer(file);
    if (file->buffer == nullptr) {
        ANIO_Close(file);
        ANIO_Delete(file);
    }
}

void BFIO_CloseWrite(EngineFile* file) {
    if (file == nullptr) return;
    BFIO_Flush(file);
    ANIO_Flush(file);
    Arena_Free(file->buffer);
    file->buffer = nullptr;
    ANIO_Close(file);
}

void BFIO_CloseWriteAndDelete(EngineFile* file) {
    if (file == nullptr) return;
    BFIO_Flush(file);
    Arena_Free(file->buffer);
    file->buffer = nullptr;
    ANIO_Close(file);
    ANIO_Delete(file);
}

// --- Reading ---------------------------------------------------------------------------------------------------

uint8_t BFIO_ReadByte(EngineFile* file) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    if (Err_Aborted() || r == nullptr) return 0;
    if (r->position >= r->count) Refill(file, r);
    if (r->position >= r->count) {
        Err_ReportInternal(kBfioCode, kBfioBytePastEnd, r->filePosition, file);
        return 0;
    }
    r->filePosition += 1;
    return r->data[r->position++];
}

uint16_t BFIO_ReadInt16(EngineFile* file) {
    unsigned char bytes[2];
    ReadValueBytes(file, bytes, 2);
    return static_cast<uint16_t>(BigEndian(bytes, 2));
}

uint16_t BFIO_ReadInt16LE(EngineFile* file) {
    unsigned char bytes[2];
    ReadValueBytes(file, bytes, 2);
    return static_cast<uint16_t>(LittleEndian(bytes, 2));
}

uint32_t BFIO_ReadInt32(EngineFile* file) {
    unsigned char bytes[4];
    ReadValueBytes(file, bytes, 4);
    return BigEndian(bytes, 4);
}

uint32_t BFIO_ReadUIntN(EngineFile* file, int width) {
    if (width == 1 || width == -1) return BFIO_ReadByte(file);
    if (width < -4 || width > 4 || width == 0) return 0;
    unsigned char bytes[4];
    int n = width < 0 ? -width : width;
    ReadValueBytes(file, bytes, n);
    return width > 0 ? BigEndian(bytes, n) : LittleEndian(bytes, n);
}

float BFIO_ReadFloat(EngineFile* file) {
    uint32_t bits = BFIO_ReadInt32(file);
    if (IsNonFinite32(bits)) return 0.0f;
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

double BFIO_ReadDouble(EngineFile* file) {
    unsigned char bytes[8];
    ReadValueBytes(file, bytes, 8);
    uint64_t bits = (uint64_t(BigEndian(bytes, 4)) << 32) | BigEndian(bytes + 4, 4);
    if (IsNonFinite64(bits)) return 0.0;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

namespace {

void ReadBytesIn(EngineFile* file, void* target, int64_t n, bool reversed) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    if (n <= 0) return;
    if (Err_Aborted() || r == nullptr) {
        std::memset(target, 0, size_t(n));
        return;
    }
    if (r->position + n >= r->count) Refill(file, r);
    if (Err_Aborted() || r->count - r->position < n) {
        Err_ReportInternal(kBfioCode, reversed ? kBfioReversedPastEnd : kBfioBytesPastEnd, r->filePosition, file);
        std::memset(target, 0, size_t(n));
        return;
    }
    auto* out = static_cast<unsigned char*>(target);
    const unsigned char* in = r->data + r->position;
    if (reversed)
        for (int64_t i = 0; i < n; ++i) out[n - 1 - i] = in[i];
    else
        std::memcpy(out, in, size_t(n));
    r->position += n;
    r->filePosition += n;
}

}  // namespace

void BFIO_ReadBytes(EngineFile* file, void* target, int64_t n) { ReadBytesIn(file, target, n, false); }
void BFIO_ReadBytesReversed(EngineFile* file, void* target, int64_t n) { ReadBytesIn(file, target, n, true); }

void BFIO_ReadBlock(EngineFile* file, void* target, int64_t n) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    auto* out = static_cast<unsigned char*>(target);
    if (r != nullptr && !Err_Aborted() && r->position >= r->count) Refill(file, r);
    while (r != nullptr && !Err_Aborted() && n > 0) {
        int64_t left = r->count - r->position;
        if (left <= 0) {
            Err_ReportInternal(kBfioCode, kBfioBlockPastEnd, r->filePosition, file);
            break;
        }
        int64_t take = left < n ? left : n;
        std::memcpy(out, r->data + r->position, size_t(take));
        out += take;
        n -= take;
        r->position += take;
        r->filePosition += take;
        if (n > 0) Refill(file, r);
    }
    if (n > 0) std::memset(out, 0, size_t(n));
}

uint8_t BFIO_PeekByte(EngineFile* file) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    if (Err_Aborted() || r == nullptr || r->filePosition >= r->fileLength) return 0;
    if (r->position >= r->count) Refill(file, r);
    return r->position < r->count ? r->data[r->position] : 0;
}

uint32_t BFIO_PeekInt32(EngineFile* file) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    if (Err_Aborted() || r == nullptr || r->fileLength - r->filePosition < 4) return 0;
    uint32_t value = BFIO_ReadInt32(file);
    BFIO_Seek(file, r->filePosition - 4);
    return value;
}

int64_t BFIO_SkipSizedBlock(EngineFile* file) {
    uint32_t n = BFIO_ReadInt32(file);
    BFIO_Skip(file, n);
    return int64_t(n) + 4;
}

void BFIO_ReadInt32Pair(EngineFile* file, uint32_t* a, uint32_t* b) {
    *a = BFIO_ReadInt32(file);
    *b = BFIO_ReadInt32(file);
}

bool BFIO_ReadChunkWord(EngineFile* file, int64_t* remaining, uint32_t* out) {
    if (*remaining == 0) return false;
    *out = BFIO_ReadInt32(file);
    *remaining -= 4;
    return true;
}

void BFIO_ReadAt(EngineFile* file, void* target, int64_t n, int64_t position) {
    ANIO_Seek(file, position);
    ANIO_Read(file, target, uint64_t(n));
}

int64_t BFIO_Position(EngineFile* file) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    return r != nullptr ? r->filePosition : 0;
}

int64_t BFIO_Length(EngineFile* file) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    return r != nullptr && !Err_Aborted() ? r->fileLength : 0;
}

bool BFIO_AtEnd(EngineFile* file) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    return Err_Aborted() || r == nullptr || r->filePosition >= r->fileLength;
}

void BFIO_Seek(EngineFile* file, int64_t p) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    if (r == nullptr) return;
    if (p > r->fileLength) p = r->fileLength;
    if (p < 0) p = 0;
    int64_t start = BufferStart(r);
    if (p >= start && p < start + r->count) {
        r->position = p - start;
    } else {
        ANIO_Seek(file, p);
        r->position = 0;
        r->count = 0;
    }
    r->filePosition = p;
}

int64_t BFIO_Skip(EngineFile* file, int64_t n) {
    int64_t before = BFIO_Position(file);
    BFIO_Seek(file, before + n);
    return before;
}

// --- Writing ---------------------------------------------------------------------------------------------------

void BFIO_Flush(EngineFile* file) {
    WriteBuffer* w = BFIO_WriteBufferOf(file);
    if (w == nullptr) return;
    ANIO_Write(file, w->data, uint64_t(w->pending));
    w->pending = 0;
}

void BFIO_WriteByte(EngineFile* file, uint8_t b) {
    WriteBuffer* w = BFIO_WriteBufferOf(file);
    if (Err_Aborted() || w == nullptr) return;
    if (Room(w) < 1) BFIO_Flush(file);
    PutBytes(w, &b, 1);
}

void BFIO_WriteInt16(EngineFile* file, uint32_t v) {
    WriteBuffer* w = BFIO_WriteBufferOf(file);
    if (Err_Aborted() || w == nullptr) return;
    if (Room(w) < 2) BFIO_Flush(file);
    unsigned char bytes[2] = {uint8_t(v >> 8), uint8_t(v)};
    PutBytes(w, bytes, 2);
}

void BFIO_WriteInt32(EngineFile* file, uint32_t v) {
    WriteBuffer* w = BFIO_WriteBufferOf(file);
    if (Err_Aborted() || w == nullptr) return;
    if (Room(w) < 4) BFIO_Flush(file);
    unsigned char bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    PutBytes(w, bytes, 4);
}

void BFIO_WriteFloat(EngineFile* file, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    BFIO_WriteInt32(file, IsNonFinite32(bits) ? 0u : bits);
}

void BFIO_WritePixel24(EngineFile* file, const unsigned char pixel[4]) {
    WriteBuffer* w = BFIO_WriteBufferOf(file);
    if (Err_Aborted() || w == nullptr) return;
    if (Room(w) < 3) BFIO_Flush(file);
    PutBytes(w, pixel + 1, 3);
}

void BFIO_WriteCountedString(EngineFile* file, const unsigned char* s) {
    BFIO_WriteShortBytes(file, s, int64_t(s[0]) + 1);
}

void BFIO_WriteShortBytes(EngineFile* file, const void* bytes, int64_t n) {
    WriteBuffer* w = BFIO_WriteBufferOf(file);
    if (Err_Aborted() || w == nullptr || n <= 0 || n > kBfioBufferBytes) return;
    if (Room(w) - n < 1) BFIO_Flush(file);
    if (n > Room(w)) {
        ANIO_Write(file, bytes, uint64_t(n));
        w->writePosition += n;
        return;
    }
    PutBytes(w, bytes, n);
}

void BFIO_WriteBytes(EngineFile* file, const void* bytes, int64_t n) {
    WriteBuffer* w = BFIO_WriteBufferOf(file);
    if (Err_Aborted() || w == nullptr || n <= 0) return;
    if (n < Room(w)) {
        PutBytes(w, bytes, n);
        return;
    }
    BFIO_Flush(file);
    if (n < kBfioBufferBytes) {
        PutBytes(w, bytes, n);
        return;
    }
    ANIO_Write(file, bytes, uint64_t(n));
    w->writePosition += n;
}

void BFIO_WriteZeros(EngineFile* file, int64_t n) {
    WriteBuffer* w = BFIO_WriteBufferOf(file);
    if (Err_Aborted() || w == nullptr || n <= 0) return;
    if (n < kBfioBufferBytes) {
        for (int64_t i = 0; i < n; ++i) BFIO_WriteByte(file, 0);
        return;
    }
    BFIO_Flush(file);
    std::memset(w->data, 0, size_t(kBfioBufferBytes));
    w->writePosition += n;
    while (n > kBfioBufferBytes) {
        ANIO_Write(file, w->data, uint64_t(kBfioBufferBytes));
        n -= kBfioBufferBytes;
    }
    ANIO_Write(file, w->data, uint64_t(n));
}

int64_t BFIO_WritePosition(EngineFile* file) {
    WriteBuffer* w = BFIO_WriteBufferOf(file);
    return w != nullptr ? w->writePosition : 0;
}

void BFIO_SeekWrite(EngineFile* file, int64_t position) {
    WriteBuffer* w = BFIO_WriteBufferOf(file);
    if (Err_Aborted() || w == nullptr) return;
    BFIO_Flush(file);
    ANIO_Seek(file, position);
    w->writePosition = position;
}

void BFIO_SetWriteLength(EngineFile* file, int64_t n) {
    WriteBuffer* w = BFIO_WriteBufferOf(file);
    if (w == nullptr) return;
    if (Err_Aborted()) {
        w->writePosition -= w->pending;  // what was never written is dropped
        w->pending = 0;
    }
    BFIO_Flush(file);
    if (n < w->writePosition) {
        ANIO_Seek(file, n);
        w->writePosition = n;
    }
    ANIO_SetLength(file, n);
}

void BFIO_RestoreBytes(EngineFile* file, const void* bytes, int64_t n) {
    WriteBuffer* w = BFIO_WriteBufferOf(file);
    if (w == nullptr || file->stream == nullptr || n <= 0) return;
    if (!Err_Aborted()) {
        BFIO_WriteBytes(file, bytes, n);
        return;
    }
    w->writePosition -= w->pending;
    w->pending = 0;
    if (fseeko(file->stream, w->writePosition, SEEK_SET) == 0 && std::fwrite(bytes, size_t(n), 1, file->stream) == 1)
        w->writePosition += n;
    std::fflush(file->stream);
}

void BFIO_PatchBytes(EngineFile* file, const void* bytes, int64_t n, int64_t p) {
    WriteBuffer* w = BFIO_WriteBufferOf(file);
    if (Err_Aborted() || w == nullptr || n <= 0) return;
    int64_t end = w->writePosition;
    int64_t pendingStart = end - w->pending;
    if (p + n > end) {
        BFIO_Flush(file);
        ANIO_Seek(file, p);
        ANIO_Write(file, bytes, uint64_t(n));
        ANIO_Seek(file, end);
    } else if (p >= pendingStart) {
        std::memcpy(w->data + (p - pendingStart), bytes, size_t(n));
    } else if (p + n > pendingStart) {
        BFIO_Flush(file);
        ANIO_Seek(file, p);
        ANIO_Write(file, bytes, uint64_t(n));
        ANIO_Seek(file, end);
    } else {
        ANIO_Seek(file, p);
        ANIO_Write(file, bytes, uint64_t(n));
        ANIO_Seek(file, pendingStart);
    }
}

void BFIO_PutInt16At(EngineFile* file, uint32_t v, int64_t position) {
    unsigned char bytes[2] = {uint8_t(v >> 8), uint8_t(v)};
    BFIO_PatchBytes(file, bytes, 2, position);
}

void BFIO_PutInt32At(EngineFile* file, uint32_t v, int64_t position) {
    unsigned char bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    BFIO_PatchBytes(file, bytes, 4, position);
}

void BFIO_ReverseBytes(void* bytes, int64_t n) {
    auto* b = static_cast<unsigned char*>(bytes);
    for (int64_t i = 0; i < n / 2; ++i) {
        unsigned char t = b[i];
        b[i] = b[n - 1 - i];
        b[n - 1 - i] = t;
    }
}
