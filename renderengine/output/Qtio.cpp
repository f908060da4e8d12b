// Movies written by hand. The file starts with the media-data header, the frames follow one chunk each,
// and the movie atom behind them describes them; a new frame overwrites the old movie atom and a new one
// is written behind it.
#include "renderengine/output/Qtio.h"

#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/services/Err.h"
#include "renderengine/services/Rle.h"

namespace {

// --- Animation-codec lines -----------------------------------------------------------------------------------

struct LineState {
    uint32_t runValue;
    int32_t runCount;             // 0: no line started
    uint32_t literals[127];
    int32_t literalCount;
    uint8_t skip;                 // 1-bit lines: the skip byte before the next code
};

LineState gUnit32, gPixel24, gPixel16, gWord1;
uint8_t gGroup8[4];
int gGroup8Count;
uint8_t gGroup1[2];
int gGroup1Count;

void PutUnit(EngineFile* file, int width, uint32_t unit) {
    unsigned char bytes[4];
    for (int i = 0; i < width; ++i) bytes[i] = uint8_t(unit >> (8 * (width - 1 - i)));
    BFIO_WriteShortBytes(file, bytes, width);
}

void PutCode(EngineFile* file, LineState& s, bool word1, int32_t code) {
    if (word1) {
        BFIO_WriteByte(file, s.skip);
        s.skip = 0;
    }
    BFIO_WriteByte(file, uint8_t(int8_t(code)));
}

void PutLiterals(EngineFile* file, LineState& s, int width, bool word1) {
    if (s.literalCount == 0) return;
    PutCode(file, s, word1, s.literalCount);
    for (int32_t i = 0; i < s.literalCount; ++i) PutUnit(file, width, s.literals[i]);
    s.literalCount = 0;
}

void AddLiteral(EngineFile* file, LineState& s, int width, bool word1, uint32_t unit) {
    s.literals[s.literalCount++] = unit;
    if (s.literalCount == 127) PutLiterals(file, s, width, word1);
}

void CloseRun(EngineFile* file, LineState& s, int width, bool word1) {
    int32_t r = s.runCount;
    if (r == 1) {
        AddLiteral(file, s, width, word1, s.runValue);
        return;
    }
    PutLiterals(file, s, width, word1);
    for (; r > 128; r -= 128) {
        PutCode(file, s, word1, -128);
        PutUnit(file, width, s.runValue);
    }
    if (r == 1) {
        AddLiteral(file, s, width, word1, s.runValue);
    } else {
        PutCode(file, s, word1, -r);
        PutUnit(file, width, s.runValue);
    }
}

void AppendUnit(EngineFile* file, LineState& s, int width, bool word1, uint32_t unit, uint32_t count, bool raw) {
    if (raw) {
        for (uint32_t i = 0; i < count && !Err_Aborted(); ++i) PutUnit(file, width, unit);
        return;
    }
    if (count == 0) {
        if (s.runCount > 0) {
            CloseRun(file, s, width, word1);
            PutLiterals(file, s, width, word1);
        }
        if (!word1) BFIO_WriteByte(file, 0xFF);
        s.runCount = 0;
        s.literalCount = 0;
        return;
    }
    if (s.runCount == 0) {
        if (word1) s.skip = 0x80;
        else BFIO_WriteByte(file, 1);
        s.literalCount = 0;
        s.runValue = unit;
        s.runCount = int32_t(count);
        return;
    }
    if (unit == s.runValue) {
        s.runCount += int32_t(count);
        return;
    }
    CloseRun(file, s, width, word1);
    s.runValue = unit;
    s.runCount = int32_t(count);
}

// --- Movie atom ------------------------------------------------------------------------------------------------

int64_t BeginAtom(EngineFile* file, const char (&type)[5]) {
    int64_t start = BFIO_WritePosition(file);
    BFIO_WriteInt32(file, 0);
    BFIO_WriteInt32(file, FourCC(type));
    return start;
}

int64_t BeginFullAtom(EngineFile* file, const char (&type)[5], uint32_t flags) {
    int64_t start = BeginAtom(file, type);
    BFIO_WriteInt32(file, flags);
    return start;
}

void EndAtom(EngineFile* file, int64_t start) {
    BFIO_PutInt32At(file, uint32_t(BFIO_WritePosition(file) - start), start);
}

void WriteMatrix(EngineFile* file) {
    const uint32_t m[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    for (uint32_t v : m) BFIO_WriteInt32(file, v);
}

void WriteCountedName(EngineFile* file, const char* name) {
    BFIO_WriteByte(file, uint8_t(std::strlen(name)));
    BFIO_WriteBytes(file, name, int64_t(std::strlen(name)));
}

struct DepthPair {
    int32_t code, depth, table;
};
constexpr DepthPair kDepthPairs[] = {{1, 1, 1}, {8, 40, 40}, {16, 16, -1}, {24, 24, -1}, {32, 32, -1}, {-8, 8, 0}};

const DepthPair* PairOfCode(int32_t code) {
    for (const DepthPair& p : kDepthPairs)
        if (p.code == code) return &p;
    return nullptr;
}

const char* CompressorName(uint32_t codec) { return codec == kCodecRaw ? "None" : "Animation"; }

void WriteImageDescription(EngineFile* file, const MovieRecord* m) {
    int64_t start = BFIO_WritePosition(file);
    BFIO_WriteInt32(file, 0);
    BFIO_WriteInt32(file, m->codecType);
    BFIO_WriteZeros(file, 6);
    BFIO_WriteInt16(file, 1);
    BFIO_WriteInt16(file, 1);
    BFIO_WriteInt16(file, 1);
    BFIO_WriteInt32(file, FourCC("appl"));
    BFIO_WriteInt32(file, 1024);
    BFIO_WriteInt32(file, 1024);
    BFIO_WriteInt16(file, uint32_t(m->width));
    BFIO_WriteInt16(file, uint32_t(m->height));
    BFIO_WriteInt32(file, 0x480000);
    BFIO_WriteInt32(file, 0x480000);
    BFIO_WriteInt32(file, 0);
    BFIO_WriteInt16(file, 1);
    unsigned char name[32] = {0};
    const char* text = CompressorName(m->codecType);
    name[0] = uint8_t(std::strlen(text));
    std::memcpy(name + 1, text, name[0]);
    BFIO_WriteBytes(file, name, 32);
    const DepthPair* pair = PairOfCode(m->depthCode);
    BFIO_WriteInt16(file, uint32_t(pair != nullptr ? pair->depth : 24));
    BFIO_WriteInt16(file, uint32_t(pair != nullptr ? pair->table : -1));
    if (m->depthCode == -8) {
        BFIO_WriteInt32(file, 0);
        BFIO_WriteInt16(file, 0);
        BFIO_WriteInt16(file, 255);
        for (int i = 0; i < 256; ++i) {
            BFIO_WriteInt16(file, uint32_t(i));
            for (int c = 1; c <= 3; ++c) {
                uint32_t v = m->palette != nullptr ? m->palette[i * 4 + c] : 0;
                BFIO_WriteInt16(file, v == 255 ? 0xFFFF : v * 256);
            }
        }
    }
    EndAtom(file, start);
}

// --- Reading an existing movie ----------------------------------------------------------------------------------

struct AtomReader {
    const uint8_t* p;
    int64_t left;
    EngineFile* file;
};

bool Take32(AtomReader& r, uint32_t* out, int32_t shortCode) {
    if (r.left < 4) {
        Err_ReportInternal(kQtioCode, shortCode, r.left, r.file);
        return false;
    }
    *out = (uint32_t(r.p[0]) << 24) | (uint32_t(r.p[1]) << 16) | (uint32_t(r.p[2]) << 8) | r.p[3];
    r.p += 4;
    r.left -= 4;
    return true;
}

bool Take16(AtomReader& r, uint32_t* out, int32_t shortCode) {
    if (r.left < 2) {
        Err_ReportInternal(kQtioCode, shortCode, r.left, r.file);
        return false;
    }
    *out = (uint32_t(r.p[0]) << 8) | r.p[1];
    r.p += 2;
    r.left -= 2;
    return true;
}

// Compares a 32-bit field with what the writer would write; where the record holds 0 the file's value is
// taken over instead.
bool Field32(AtomReader& r, uint32_t expected, int32_t* takeOver = nullptr) {
    uint32_t v = 0;
    if (takeOver != nullptr && *takeOver == 0) {
        if (!Take32(r, &v, kQtioTakeOver32)) return false;
        *takeOver = int32_t(v);
        return true;
    }
    if (!Take32(r, &v, kQtioCheck32Short)) return false;
    if (v != expected) {
        Err_ReportInternal(kQtioCode, kQtioField32, int64_t(expected), r.file);
        return false;
    }
    return true;
}

bool Field16(AtomReader& r, uint32_t expected, int32_t* takeOver = nullptr) {
    uint32_t v = 0;
    if (takeOver != nullptr && *takeOver == 0) {
        if (!Take16(r, &v, kQtioTakeOver16)) return false;
        *takeOver = int32_t(v);
        return true;
    }
    if (!Take16(r, &v, kQtioCheck16Short)) return false;
    if (v != (expected & 0xFFFF)) {
        Err_ReportInternal(kQtioCode, kQtioField16, int64_t(expected & 0xFFFF), r.file);
        return false;
    }
    return true;
}

bool Skip(AtomReader& r, int64_t n) {
    if (r.left < n) {
        Err_ReportInternal(kQtioCode, kQtioCheck32Short, r.left, r.file);
        return false;
    }
    r.p += n;
    r.left -= n;
    return true;
}

bool CheckMvhd(AtomReader r, MovieRecord* m) {
    return Field32(r, 0) && Skip(r, 8) && Field32(r, uint32_t(m->timeScale), &m->timeScale);
}

bool CheckStsd(AtomReader r, MovieRecord* m) {
    if (!Field32(r, 0) || !Field32(r, 1) || !Skip(r, 4)) return false;
    int32_t codec = int32_t(m->codecType);
    if (!Field32(r, m->codecType, &codec)) return false;
    m->codecType = uint32_t(codec);
    if (!Skip(r, 6 + 2 + 2 + 2 + 4 + 4 + 4)) return false;
    if (!Field16(r, uint32_t(m->width), &m->width) || !Field16(r, uint32_t(m->height), &m->height)) return false;
    if (!Skip(r, 4 + 4 + 4 + 2)) return false;
    if (r.left < 32) {
        Err_ReportInternal(kQtioCode, kQtioNameShort, r.left, r.file);
        return false;
    }
    const char* expected = CompressorName(m->codecType);
    const size_t length = std::strlen(expected);
    if (r.p[0] >= 32 || r.p[0] != length) {
        Err_ReportInternal(kQtioCode, kQtioNameLength, r.p[0], r.file);
        return false;
    }
    if (std::memcmp(r.p + 1, expected, length) != 0) {
        Err_ReportInternal(kQtioCode, kQtioNameChar, 0, r.file);
        return false;
    }
    r.p += 32;
    r.left -= 32;
    uint32_t depth = 0, table = 0;
    if (!Take16(r, &depth, kQtioTakeOver16) || !Take16(r, &table, kQtioTakeOver16)) return false;
    const DepthPair* found = nullptr;
    for (const DepthPair& p : kDepthPairs)
        if (uint32_t(p.depth) == depth && (uint32_t(p.table) & 0xFFFF) == table) found = &p;
    if (found == nullptr || (m->depthCode != 0 && found->code != m->depthCode)) {
        Err_ReportInternal(kQtioCode, kQtioDepthPair, int64_t(depth) * 256 + int16_t(table), r.file);
        return false;
    }
    const bool takeTable = m->depthCode == 0;
    m->depthCode = found->code;
    if (found->code == -8) {
        if (!Field32(r, 0) || !Field16(r, 0) || !Field16(r, 255)) return false;
        for (uint32_t i = 0; i < 256; ++i) {
            if (!Field16(r, i)) return false;
            for (int c = 1; c <= 3; ++c) {
                uint32_t v = 0;
                if (!Take16(r, &v, kQtioTakeOver16)) return false;
                if (m->palette == nullptr) continue;
                if (takeTable) {
                    m->palette[i * 4 + c] = uint8_t(v >> 8);
                } else {
                    uint32_t own = m->palette[i * 4 + c];
                    if (v != (own == 255 ? 0xFFFF : own * 256)) {
                        Err_ReportInternal(kQtioCode, kQtioField16, own == 255 ? 0xFFFF : own * 256, r.file);
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

bool CheckStsz(AtomReader r, MovieRecord* m) {
    uint32_t common = 0, count = 0;
    if (!Field32(r, 0) || !Take32(r, &common, kQtioTakeOver32) || !Take32(r, &count, kQtioTakeOver32)) return false;
    if (m->frameCount != 0 && uint32_t(m->frameCount) != count) {
        Err_ReportInternal(kQtioCode, kQtioField32, m->frameCount, r.file);
        return false;
    }
    if (count > 0x7FFFFFF) {
        Err_ReportInternal(kQtioCode, kQtioField32, 0, r.file);
        return false;
    }
    m->frameCount = int32_t(count);
    QTIO_ReserveFrameTable(m, m->frameCount);
    if (Err_Aborted()) return false;
    for (int32_t i = 0; i < m->frameCount; ++i) {
        uint32_t size = common;
        if (common == 0 && !Take32(r, &size, kQtioTakeOver32)) return false;
        m->frameTable[i] = {0, int32_t(size)};
    }
    return true;
}

bool CheckStco(AtomReader r, MovieRecord* m) {
    if (!Field32(r, 0) || !Field32(r, uint32_t(m->frameCount))) return false;
    for (int32_t i = 0; i < m->frameCount; ++i)
        if (m->frameTable == nullptr || !Field32(r, uint32_t(m->frameTable[i].offset), &m->frameTable[i].offset))
            return false;
    return true;
}

// Walks the children of an atom body: mvhd is checked; trak, mdia, minf and stbl are entered; stsd, stsz
// and stco are checked; everything else is passed over. stco follows stsz, as the writer orders them.
bool Walk(AtomReader body, MovieRecord* m) {
    while (body.left >= 8 && !Err_Aborted()) {
        uint32_t size = 0, type = 0;
        Take32(body, &size, kQtioTakeOver32);
        Take32(body, &type, kQtioTakeOver32);
        if (size < 8 || int64_t(size) - 8 > body.left) {
            Err_ReportInternal(kQtioCode, kQtioChildTooLong, int64_t(size) - 8, body.file);
            return false;
        }
        AtomReader child{body.p, int64_t(size) - 8, body.file};
        bool ok = true;
        switch (type) {
            case FourCC("mvhd"): ok = CheckMvhd(child, m); break;
            case FourCC("trak"):
            case FourCC("mdia"):
            case FourCC("minf"):
            case FourCC("stbl"): ok = Walk(child, m); break;
            case FourCC("stsd"): ok = CheckStsd(child, m); break;
            case FourCC("stsz"): ok = CheckStsz(child, m); break;
            case FourCC("stco"): ok = CheckStco(child, m); break;
            default: break;
        }
        if (!ok) return false;
        body.p += child.left;
        body.left -= child.left;
    }
    return !Err_Aborted();
}

uint32_t Get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

}  // namespace

void QTUT_ResetAnimationEncoders() {
    gUnit32 = gPixel24 = gPixel16 = gWord1 = LineState{};
    gGroup8Count = gGroup1Count = 0;
}

void QTUT_WriteAnimationUnit32(EngineFile* file, uint32_t unit, uint32_t count, bool uncompressed) {
    AppendUnit(file, gUnit32, 4, false, unit, count, uncompressed);
}

void QTUT_WriteAnimationPixel24(EngineFile* file, uint32_t pixel, uint32_t count, bool uncompressed) {
    const uint32_t rgb = (uint32_t(Pixel_Byte(pixel, 1)) << 16) | (uint32_t(Pixel_Byte(pixel, 2)) << 8) |
                         Pixel_Byte(pixel, 3);
    AppendUnit(file, gPixel24, 3, false, rgb, count, uncompressed);
}

void QTUT_WriteAnimationPixel16(EngineFile* file, uint32_t word, uint32_t count, bool uncompressed) {
    AppendUnit(file, gPixel16, 2, false, word & 0xFFFF, count, uncompressed);
}

void QTUT_WriteAnimationWord1(EngineFile* file, uint32_t word, uint32_t count, bool uncompressed) {
    AppendUnit(file, gWord1, 2, true, word & 0xFFFF, count, uncompressed);
}

void QTUT_WriteAnimationBytes8(EngineFile* file, uint32_t pixel, uint32_t count, bool uncompressed) {
    if (count == 0) {
        if (gGroup8Count > 0) {
            while (gGroup8Count < 4) gGroup8[gGroup8Count++] = 0;
            QTUT_WriteAnimationUnit32(file, Get32(gGroup8), 1, uncompressed);
        }
        gGroup8Count = 0;
        QTUT_WriteAnimationUnit32(file, 0, 0, uncompressed);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        gGroup8[gGroup8Count++] = uint8_t(pixel);
        if (gGroup8Count == 4) {
            QTUT_WriteAnimationUnit32(file, Get32(gGroup8), 1, uncompressed);
            gGroup8Count = 0;
        }
    }
}

void QTUT_WriteAnimationBytes1(EngineFile* file, uint32_t byte, uint32_t count, bool uncompressed) {
    if (count == 0) {
        if (gGroup1Count > 0) {
            QTUT_WriteAnimationWord1(file, uint32_t(gGroup1[0]) << 8, 1, uncompressed);
        }
        gGroup1Count = 0;
        QTUT_WriteAnimationWord1(file, 0, 0, uncompressed);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        gGroup1[gGroup1Count++] = uint8_t(byte);
        if (gGroup1Count == 2) {
            QTUT_WriteAnimationWord1(file, (uint32_t(gGroup1[0]) << 8) | gGroup1[1], 1, uncompressed);
            gGroup1Count = 0;
        }
    }
}

void QTIO_WriteMediaDataHeader(EngineFile* file) {
    BFIO_WriteInt32(file, 0);
    BFIO_WriteInt32(file, FourCC("mdat"));
}

void QTIO_ReserveFrameTable(MovieRecord* m, int32_t n) {
    const int64_t needed = int64_t(n) * int64_t(sizeof(FrameTableEntry));
    if (m->frameTable == nullptr) {
        const int64_t total = needed + m->frameTableSize;
        m->frameTable = static_cast<FrameTableEntry*>(m->tableAllocator != nullptr ? m->tableAllocator(uint64_t(total))
                                                                                    : Arena_Allocate(uint64_t(total)));
        if (m->frameTable == nullptr) {
            m->frameTableSize = 0;
            Err_ReportOutOfMemory(kQtioCode, kQtioTableMemory, needed, nullptr);
            return;
        }
        std::memset(m->frameTable, 0, size_t(total));
        m->frameTableSize = int32_t(total);
    } else if (m->frameTableSize < needed) {
        if (m->tableAllocator == nullptr) Arena_Free(m->frameTable);
        m->frameTable = nullptr;
        Err_ReportOutOfMemory(kQtioCode, kQtioTableMemory, needed, nullptr);
    } else {
        m->frameTableSize = int32_t(needed);
    }
}

int64_t QTIO_ReadExistingMovie(EngineFile* file, MovieRecord* m) {
    if (Err_Aborted()) return 0;
    const int64_t length = ANIO_Length(file);
    if (length < 8) {
        Err_ReportInternal(kQtioCode, kQtioFileShort, length, file);
        return 0;
    }
    uint8_t head[8];
    ANIO_Seek(file, 0);
    ANIO_Read(file, head, 8);
    if (Err_Aborted()) return 0;
    const uint32_t size = Get32(head), type = Get32(head + 4);
    if (type != FourCC("mdat")) {
        Err_ReportInternal(kQtioCode, kQtioNotMdat, type, file);
        return 0;
    }
    if (size == 0) {
        QTIO_ReserveFrameTable(m, 0);
        return Err_Aborted() ? 0 : 8;
    }
    if (size < 4 || int64_t(size) >= length) {
        Err_ReportInternal(kQtioCode, kQtioMdatSize, size, file);
        return 0;
    }
    uint8_t word[4];
    ANIO_Seek(file, size);
    ANIO_Read(file, word, 4);
    const uint32_t movieSize = Get32(word);
    if (Err_Aborted()) return 0;
    if (movieSize < 9 || int64_t(size) + int64_t(movieSize) > length) {
        Err_ReportInternal(kQtioCode, kQtioMoovSize, movieSize, file);
        return 0;
    }
    const bool own = m->atomAllocator == nullptr;
    auto* atom = static_cast<uint8_t*>(own ? Arena_Allocate(movieSize) : m->atomAllocator(movieSize));
    if (atom == nullptr) {
        Err_ReportOutOfMemory(kQtioCode, own ? kQtioAtomMemory : kQtioAtomMemoryAllocator, movieSize, file);
        return 0;
    }
    ANIO_Read(file, atom + 4, movieSize - 4);
    if (!Err_Aborted() && Get32(atom + 4) != FourCC("moov"))
        Err_ReportInternal(kQtioCode, own ? kQtioNotMoov : kQtioNotMoovAllocator, Get32(atom + 4), file);
    if (!Err_Aborted()) Walk(AtomReader{atom + 8, int64_t(movieSize) - 8, file}, m);
    if (!Err_Aborted() && m->frameTable == nullptr) QTIO_ReserveFrameTable(m, 0);  // a movie atom without stsz
    if (own) Arena_Free(atom);
    return Err_Aborted() ? 0 : int64_t(size);
}

void QTIO_WriteMovieAtom(EngineFile* file, MovieRecord* m) {
    if (Err_Aborted()) return;
    const int64_t movieStart = BFIO_WritePosition(file);
    const uint32_t duration = uint32_t(m->frameDuration) * uint32_t(m->frameCount);
    const uint32_t stamp = m->timeStamp;
    int64_t moov = BeginAtom(file, "moov");

    int64_t a = BeginFullAtom(file, "mvhd", 0);
    BFIO_WriteInt32(file, stamp);
    BFIO_WriteInt32(file, stamp);
    BFIO_WriteInt32(file, uint32_t(m->timeScale));
    BFIO_WriteInt32(file, duration);
    BFIO_WriteInt32(file, 0x10000);
    BFIO_WriteInt16(file, 255);
    BFIO_WriteInt16(file, 0);
    BFIO_WriteInt32(file, 0);
    BFIO_WriteInt32(file, 0);
    WriteMatrix(file);
    BFIO_WriteZeros(file, 24);
    BFIO_WriteInt32(file, 2);
    EndAtom(file, a);

    int64_t trak = BeginAtom(file, "trak");
    a = BeginFullAtom(file, "tkhd", 15);
    BFIO_WriteInt32(file, stamp);
    BFIO_WriteInt32(file, stamp);
    BFIO_WriteInt32(file, 1);
    BFIO_WriteInt32(file, 0);
    BFIO_WriteInt32(file, duration);
    BFIO_WriteInt32(file, 0);
    BFIO_WriteInt32(file, 0);
    BFIO_WriteZeros(file, 8);
    WriteMatrix(file);
    BFIO_WriteInt32(file, uint32_t(m->width) << 16);
    BFIO_WriteInt32(file, uint32_t(m->height) << 16);
    EndAtom(file, a);

    int64_t edts = BeginAtom(file, "edts");
    a = BeginFullAtom(file, "elst", 0);
    BFIO_WriteInt32(file, 1);
    BFIO_WriteInt32(file, duration);
    BFIO_WriteInt32(file, 0);
    BFIO_WriteInt32(file, 0x10000);
    EndAtom(file, a);
    EndAtom(file, edts);

    int64_t mdia = BeginAtom(file, "mdia");
    a = BeginFullAtom(file, "mdhd", 0);
    BFIO_WriteInt32(file, stamp);
    BFIO_WriteInt32(file, stamp);
    BFIO_WriteInt32(file, uint32_t(m->timeScale));
    BFIO_WriteInt32(file, duration);
    BFIO_WriteInt16(file, 0);
    BFIO_WriteInt16(file, 0);
    EndAtom(file, a);
    a = BeginFullAtom(file, "hdlr", 0);
    BFIO_WriteInt32(file, FourCC("mhlr"));
    BFIO_WriteInt32(file, FourCC("vide"));
    BFIO_WriteInt32(file, FourCC("appl"));
    BFIO_WriteInt32(file, 0x40000000);
    BFIO_WriteInt32(file, 0x00020023);
    WriteCountedName(file, "Apple Video Media Handler");
    EndAtom(file, a);

    int64_t minf = BeginAtom(file, "minf");
    a = BeginFullAtom(file, "vmhd", 1);
    BFIO_WriteInt16(file, m->depthCode == 32 ? 0x100 : 0x40);
    for (int i = 0; i < 3; ++i) BFIO_WriteInt16(file, 0x8000);
    EndAtom(file, a);
    a = BeginFullAtom(file, "hdlr", 0);
    BFIO_WriteInt32(file, FourCC("dhlr"));
    BFIO_WriteInt32(file, FourCC("alis"));
    BFIO_WriteInt32(file, FourCC("appl"));
    BFIO_WriteInt32(file, 0x40000000);
    BFIO_WriteInt32(file, 0x00020026);
    WriteCountedName(file, "Apple Alias Data Handler");
    EndAtom(file, a);
    int64_t dinf = BeginAtom(file, "dinf");
    int64_t dref = BeginFullAtom(file, "dref", 0);
    BFIO_WriteInt32(file, 1);
    a = BeginFullAtom(file, "alis", 1);
    EndAtom(file, a);
    EndAtom(file, dref);
    EndAtom(file, dinf);

    int64_t stbl = BeginAtom(file, "stbl");
    a = BeginFullAtom(file, "stsd", 0);
    BFIO_WriteInt32(file, 1);
    WriteImageDescription(file, m);
    EndAtom(file, a);
    a = BeginFullAtom(file, "stts", 0);
    BFIO_WriteInt32(file, 1);
    BFIO_WriteInt32(file, uint32_t(m->frameCount));
    BFIO_WriteInt32(file, uint32_t(m->frameDuration));
    EndAtom(file, a);
    a = BeginFullAtom(file, "stsc", 0);
    BFIO_WriteInt32(file, 1);
    BFIO_WriteInt32(file, 1);
    BFIO_WriteInt32(file, 1);
    BFIO_WriteInt32(file, 1);
    EndAtom(file, a);
    a = BeginFullAtom(file, "stsz", 0);
    if (m->frameCount == 1) {
        BFIO_WriteInt32(file, uint32_t(m->frameTable[0].size));
        BFIO_WriteInt32(file, 1);
    } else {
        BFIO_WriteInt32(file, 0);
        BFIO_WriteInt32(file, uint32_t(m->frameCount));
        for (int32_t i = 0; i < m->frameCount; ++i) BFIO_WriteInt32(file, uint32_t(m->frameTable[i].size));
    }
    EndAtom(file, a);
    a = BeginFullAtom(file, "stco", 0);
    BFIO_WriteInt32(file, uint32_t(m->frameCount));
    for (int32_t i = 0; i < m->frameCount; ++i) BFIO_WriteInt32(file, uint32_t(m->frameTable[i].offset));
    EndAtom(file, a);
    EndAtom(file, stbl);
    EndAtom(file, minf);
    EndAtom(file, mdia);
    EndAtom(file, trak);
    EndAtom(file, moov);
    BFIO_PutInt32At(file, uint32_t(movieStart), 0);
}
