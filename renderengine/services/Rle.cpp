// Run-length codecs. Every routine handles one value per call through the buffered file layer, which
// writes out or refills its buffer at the boundaries and does nothing once the job has failed.
#include "renderengine/services/Rle.h"

#include <cstring>

#include "renderengine/services/Bfio.h"
#include "renderengine/services/Err.h"

namespace {

// How an encoder lays out its packets.
struct Packing {
    int width;            // bytes of one value in the file
    bool pairsLiteral;    // a run of two joins pending literals instead of opening a repeat packet
    bool packBits;        // PackBits count bytes instead of the engine's own
};

constexpr Packing kByte8{1, true, false};
constexpr Packing kValue16{2, false, false};
constexpr Packing kValue32{4, false, false};
constexpr Packing kPixel24{3, false, false};
constexpr Packing kPixel32{4, false, false};
constexpr Packing kPackByte{1, true, true};
constexpr Packing kPack16{2, false, true};

// Values are held as the file's bytes in the low end of a word, most significant first; a 24-bit pixel is
// its red, green and blue bytes.
void PutValue(EngineFile* file, const Packing& p, uint32_t v) {
    unsigned char bytes[4];
    for (int i = 0; i < p.width; ++i) bytes[i] = uint8_t(v >> (8 * (p.width - 1 - i)));
    BFIO_WriteShortBytes(file, bytes, p.width);
}

void PutLiterals(EngineFile* file, const Packing& p, RleWriteState& s) {
    if (s.literalCount == 0) return;
    BFIO_WriteByte(file, uint8_t(p.packBits ? s.literalCount - 1 : s.literalCount + 127));
    for (int32_t i = 0; i < s.literalCount; ++i) PutValue(file, p, s.literals[i]);
    s.literalCount = 0;
}

void PutRepeat(EngineFile* file, const Packing& p, uint32_t value, uint32_t r) {
    BFIO_WriteByte(file, uint8_t(p.packBits ? 257 - r : r - 1));
    PutValue(file, p, value);
}

void CloseRun(EngineFile* file, const Packing& p, RleWriteState& s) {
    uint32_t r = uint32_t(s.runCount);
    if (r == 0) return;
    if (r == 1 || (p.pairsLiteral && r == 2 && s.literalCount > 0)) {
        for (uint32_t i = 0; i < r; ++i) {
            s.literals[s.literalCount++] = s.runValue;
            if (s.literalCount == 128) PutLiterals(file, p, s);
        }
        return;
    }
    PutLiterals(file, p, s);
    for (; r > 128; r -= 128) PutRepeat(file, p, s.runValue, 128);
    PutRepeat(file, p, s.runValue, r);
}

void Append(EngineFile* file, const Packing& p, uint32_t value, uint32_t count) {
    WriteBuffer* w = BFIO_WriteBufferOf(file);
    if (w == nullptr) return;
    RleWriteState& s = w->rle;
    if (count == 0) {
        CloseRun(file, p, s);
        PutLiterals(file, p, s);
        s.literalCount = 0;
        s.runCount = 0;
        s.runValue = 0;
        return;
    }
    if (value == s.runValue) {
        s.runCount += int32_t(count);
        return;
    }
    CloseRun(file, p, s);
    s.runValue = value;
    s.runCount = int32_t(count);
}

uint32_t Rgb(PixelWord pixel) {
    return (uint32_t(Pixel_Byte(pixel, 1)) << 16) | (uint32_t(Pixel_Byte(pixel, 2)) << 8) | Pixel_Byte(pixel, 3);
}
uint32_t Argb(PixelWord pixel) { return (uint32_t(Pixel_Byte(pixel, 0)) << 24) | Rgb(pixel); }

// --- Reading ----------------------------------------------------------------------------------------------------

uint32_t GetValue(EngineFile* file, int width, bool littleEndian = false) {
    unsigned char bytes[4] = {0, 0, 0, 0};
    BFIO_ReadBytes(file, bytes, width);
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) v = littleEndian ? v | (uint32_t(bytes[i]) << (8 * i)) : (v << 8) | bytes[i];
    return v;
}

uint32_t ReadEngine(EngineFile* file, int width) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    if (r == nullptr) return 0;
    RleReadState& s = r->rle;
    if (Err_Aborted()) return uint32_t(s.value);
    if (s.count <= 0) {
        s.count = int32_t(BFIO_ReadByte(file)) + 1;
        if (s.count <= 128) s.value = int32_t(GetValue(file, width));
    }
    if (s.count <= 128) {
        --s.count;
        return uint32_t(s.value);
    }
    uint32_t v = GetValue(file, width);
    if (--s.count == 128) s.count = 0;
    return v;
}

void SkipEngine(EngineFile* file, int width, int64_t n) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    if (r == nullptr) return;
    RleReadState& s = r->rle;
    while (n > 0 && !Err_Aborted()) {
        if (s.count <= 0) {
            s.count = int32_t(BFIO_ReadByte(file)) + 1;
            if (s.count <= 128) s.value = int32_t(GetValue(file, width));
            if (Err_Aborted()) return;
        }
        if (s.count > 128) {
            int64_t m = s.count - 128;
            int64_t step = n < m ? n : m;
            BFIO_Skip(file, step * width);
            n -= step;
            s.count -= int32_t(step);
            if (s.count == 128) s.count = 0;
        } else {
            int64_t step = n < s.count ? n : s.count;
            n -= step;
            s.count -= int32_t(step);
        }
    }
}

uint32_t ReadTga(EngineFile* file, int width) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    if (r == nullptr) return 0;
    RleReadState& s = r->rle;
    if (Err_Aborted()) return uint32_t(s.value);
    if (s.count <= 0) {
        s.count = int32_t(BFIO_ReadByte(file)) + 1;
        if (s.count <= 128) {
            s.count += 128;
        } else {
            s.value = int32_t(GetValue(file, width, true));
            s.count -= 128;
        }
    }
    if (s.count <= 128) {
        --s.count;
        return uint32_t(s.value);
    }
    uint32_t v = GetValue(file, width, true);
    if (--s.count == 128) s.count = 0;
    return v;
}

PixelWord FromFileBytes(uint32_t v, int width, bool reversed) {
    // v holds the file bytes, first byte in the lowest byte when reversed.
    uint8_t b[4];
    for (int i = 0; i < width; ++i) b[i] = reversed ? uint8_t(v >> (8 * i)) : uint8_t(v >> (8 * (width - 1 - i)));
    if (width == 3) return Pixel_Make(255, b[0], b[1], b[2]);
    return Pixel_Make(b[0], b[1], b[2], b[3]);
}

}  // namespace

void Rle_WriteByte8(EngineFile* file, uint32_t value, uint32_t count) { Append(file, kByte8, value & 0xFF, count); }
void Rle_WriteValue16(EngineFile* file, uint32_t value, uint32_t count) {
    Append(file, kValue16, value & 0xFFFF, count);
}
void Rle_WriteValue32(EngineFile* file, uint32_t value, uint32_t count) { Append(file, kValue32, value, count); }
void Rle_WritePixel24(EngineFile* file, PixelWord pixel, uint32_t count) { Append(file, kPixel24, Rgb(pixel), count); }
void Rle_WritePixel32(EngineFile* file, PixelWord pixel, uint32_t count) {
    Append(file, kPixel32, Argb(pixel), count);
}
void Rle_WritePackBitsByte(EngineFile* file, uint32_t value, uint32_t count) {
    Append(file, kPackByte, value & 0xFF, count);
}
void Rle_WritePackBits16(EngineFile* file, uint32_t value, uint32_t count) {
    Append(file, kPack16, value & 0xFFFF, count);
}

uint8_t Rle_ReadByte8(EngineFile* file) { return uint8_t(ReadEngine(file, 1)); }
int32_t Rle_ReadValue16(EngineFile* file) { return int16_t(uint16_t(ReadEngine(file, 2))); }
uint32_t Rle_ReadValue32(EngineFile* file) { return ReadEngine(file, 4); }
PixelWord Rle_ReadPixel24(EngineFile* file) { return FromFileBytes(ReadEngine(file, 3), 3, false); }
PixelWord Rle_ReadPixel32(EngineFile* file) { return FromFileBytes(ReadEngine(file, 4), 4, false); }
void Rle_SkipBytes8(EngineFile* file, int64_t n) { SkipEngine(file, 1, n); }
void Rle_SkipValues16(EngineFile* file, int64_t n) { SkipEngine(file, 2, n); }
void Rle_SkipPixels24(EngineFile* file, int64_t n) { SkipEngine(file, 3, n); }
void Rle_SkipPixels32(EngineFile* file, int64_t n) { SkipEngine(file, 4, n); }

uint8_t Rle_ReadPackBitsByte(EngineFile* file) {
    ReadBuffer* r = BFIO_ReadBufferOf(file);
    if (r == nullptr || Err_Aborted()) return 0;
    RleReadState& s = r->rle;
    if (s.count == 0) {
        uint8_t n = BFIO_ReadByte(file);
        if (n < 128) {
            s.count = n + 1;
        } else {
            s.value = BFIO_ReadByte(file);
            s.count = -(257 - int32_t(n));
        }
    }
    if (s.count > 0) {
        --s.count;
        return BFIO_ReadByte(file);
    }
    ++s.count;
    return uint8_t(s.value);
}

uint8_t Rle_ReadTgaByte8(EngineFile* file) { return uint8_t(ReadTga(file, 1)); }
int32_t Rle_ReadTgaValue16(EngineFile* file) { return int16_t(uint16_t(ReadTga(file, 2))); }
PixelWord Rle_ReadTgaPixel24(EngineFile* file) { return FromFileBytes(ReadTga(file, 3), 3, true); }
PixelWord Rle_ReadTgaPixel32(EngineFile* file) { return FromFileBytes(ReadTga(file, 4), 4, true); }
