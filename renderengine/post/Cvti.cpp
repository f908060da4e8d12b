// 256-colour conversion of a rendered animation: one palette for every frame, chosen from a histogram of
// 15-bit buckets (with exact colours while few enough buckets are seen), then the frames rewritten as palette
// indices into a native 8-bit file, a hand-written movie or a PICT picture.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/output/Out.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/output/Qtut.h"
#include "renderengine/output/Qtio.h"
#include "renderengine/control/Rec.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/services/Rle.h"
#include "renderengine/services/Stat.h"

namespace {

bool Failed() { return Err_Aborted(); }

const unsigned char kConverting[] = "\x0A" "Converting";
const unsigned char kFrameNoun[] = "\x05" "Frame";

constexpr uint32_t kCreatorNative = FourCC("OVAD");
constexpr uint32_t kTypeNative = FourCC("OVDI");
constexpr uint32_t kCreatorPict = FourCC("ttxt");
constexpr uint32_t kTypePict = FourCC("PICT");
constexpr uint32_t kCreatorMovie = FourCC("TVOD");
constexpr uint32_t kTypeMovie = FourCC("MooV");

constexpr int32_t kBuckets = 32768;
constexpr int32_t kFineValues = 515;      // base colour (3) and 512 counts
constexpr int32_t kFineTables = 256;
constexpr int32_t kCountCap = 1 << 30;

int32_t BucketOf(uint32_t r, uint32_t g, uint32_t b) { return int32_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)); }
int32_t FineIndexOf(uint32_t r, uint32_t g, uint32_t b) { return int32_t(((r & 7) << 6) | ((g & 7) << 3) | (b & 7)); }
uint32_t Level(int32_t five) { return uint32_t(five) * 255 / 31; }

void ResetRunState(EngineFile* file) {
    if (ReadBuffer* buffer = BFIO_ReadBufferOf(file)) buffer->rle = RleReadState{};
}

}  // namespace

struct CvtiBucket {
    int32_t count;
    uint16_t fine;
    uint16_t pad;
};

// One CONV command's state.
struct CvtiContext {
    uint8_t dither[256][4];
    bool dithering;
    uint8_t palette[256][4];      // pad 0, red, green, blue
    int32_t threshold;
    uint32_t ceiling;             // P
    int64_t pixelsPerFrame;
    int32_t frameCount, currentFrame;
    int32_t distinctBuckets, distinctFine, largest;
    int32_t freeSlots;
    EngineRect rect;
    uint8_t background[3];
    EngineFile* input;
    EngineFile* output;
    CvtiBucket* coarse;
    uint16_t* fine;
};

namespace {

uint16_t* FineTable(CvtiContext* c, int32_t number) { return c->fine + size_t(number - 1) * kFineValues; }

bool IsBlack(const uint8_t rgb[3]) { return rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0; }
bool IsWhite(const uint8_t rgb[3]) { return rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255; }
bool IsBackground(const CvtiContext* c, const uint8_t rgb[3]) { return std::memcmp(rgb, c->background, 3) == 0; }
bool IsSpecial(const CvtiContext* c, const uint8_t rgb[3]) { return IsBlack(rgb) || IsWhite(rgb) || IsBackground(c, rgb); }

int32_t Cell(const CvtiContext* c, int64_t pixel) {
    const int64_t x = pixel % c->rect.width, y = pixel / c->rect.width;
    return int32_t(2 * ((c->rect.height - y) & 1) + ((c->rect.width - x) & 1));
}

void Dither(const CvtiContext* c, const uint8_t in[3], int32_t cell, uint8_t out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = c->dither[in[i]][cell];
}

int32_t CityBlock(const uint8_t a[4], int32_t r, int32_t g, int32_t b) {
    return std::abs(int32_t(a[1]) - r) + std::abs(int32_t(a[2]) - g) + std::abs(int32_t(a[3]) - b);
}

// The first entry at the smallest city-block distance; an exact match ends the search.
int32_t Nearest(const CvtiContext* c, int32_t r, int32_t g, int32_t b) {
    int32_t best = 0, bestDistance = 1 << 30;
    for (int32_t i = 0; i < 256; ++i) {
        const int32_t d = CityBlock(c->palette[i], r, g, b);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0) break;
        }
    }
    return best;
}

// One packet of the frame's pixel stream: a colour and its count, or a literal of single colours. Answers
// the pixels the packet covers (capped at what is left of the frame).
struct Packet {
    int32_t repeat;               // > 0: one colour for repeat pixels
    int32_t literals;             // > 0: that many colours of one pixel each
};

Packet ReadPacket(EngineFile* f) {
    const uint8_t n = BFIO_ReadByte(f);
    if (n < 128) return {n + 1, 0};
    return {0, n - 127};
}

void ReadColour(EngineFile* f, uint8_t rgb[3]) {
    rgb[0] = BFIO_ReadByte(f);
    rgb[1] = BFIO_ReadByte(f);
    rgb[2] = BFIO_ReadByte(f);
}

void Progress(const CvtiContext* c, int64_t done) {
    if (!CMRA_ProgressRequested()) return;
    const int64_t perFrame = c->pixelsPerFrame > 0 ? c->pixelsPerFrame : 1;
    const int64_t stage = (int64_t(c->currentFrame) * 256 + done * 256 / perFrame) / c->frameCount;
    Stat_UpdateStageProgress(uint32_t(stage), gStatJob.firstFrame + c->currentFrame);
}

}  // namespace

void CVTI_BuildDitherTable(CvtiContext* c) {
    for (uint32_t v = 0; v < 256; ++v) {
        const uint32_t k = (128 + 124 * v) / 255;
        const uint32_t q = k >> 2;
        const uint8_t lo = uint8_t(q * 255 / 31);
        const uint8_t hi = uint8_t(q >= 31 ? lo : (q + 1) * 255 / 31);
        uint8_t* cells = c->dither[v];
        cells[0] = cells[1] = cells[2] = cells[3] = lo;
        switch (k & 3) {
            case 3: cells[1] = hi; [[fallthrough]];
            case 2: cells[3] = hi; [[fallthrough]];
            case 1: cells[0] = hi; break;
            default: break;
        }
    }
}

void CVTI_AddColor(CvtiContext* c, const uint8_t rgb[3], int32_t n) {
    if (IsSpecial(c, rgb)) return;
    const int32_t bucket = BucketOf(rgb[0], rgb[1], rgb[2]);
    CvtiBucket& b = c->coarse[bucket];
    int64_t count = int64_t(b.count) + n;
    if (count > c->largest) {
        if (count > kCountCap) count = kCountCap;
        c->largest = int32_t(count);
    }
    b.count = int32_t(count > kCountCap ? kCountCap : count);
    if (c->distinctBuckets > c->freeSlots) return;
    if (b.fine == 0) {
        c->distinctBuckets += 1;
        if (c->distinctBuckets > c->freeSlots) return;
        b.fine = uint16_t(c->distinctBuckets);
        uint16_t* table = FineTable(c, b.fine);
        std::memset(table, 0, kFineValues * sizeof(uint16_t));
        table[0] = uint16_t(rgb[0] & ~7u);
        table[1] = uint16_t(rgb[1] & ~7u);
        table[2] = uint16_t(rgb[2] & ~7u);
    }
    uint16_t& fine = FineTable(c, b.fine)[3 + FineIndexOf(rgb[0], rgb[1], rgb[2])];
    if (fine == 0 && n > 0) c->distinctFine += 1;
    const int32_t sum = int32_t(fine) + n;
    fine = uint16_t(sum > 32767 ? 32767 : sum);
}

namespace {

// Checks one 24-bit frame header (numbers 3 to 8) and reads the background colour after it.
bool ReadFrameHeader(CvtiContext* c, bool first) {
    EngineFile* f = c->input;
    ImageHeader h{};
    Rec_ReadImageHeader(Rec_BufferedSource(f), &h);
    if (Failed()) return false;
    const struct { int32_t number; int64_t value; bool ok; } checks[] = {
        {3, h.depth, h.depth == 24},          {4, h.alphaBits, h.alphaBits == 0},
        {5, h.compression, h.compression == 1}, {6, h.kind, h.kind == 0},
        {7, h.colourCount, h.colourCount == 1}, {8, h.backgroundIndex, h.backgroundIndex == 0},
    };
    for (const auto& check : checks)
        if (!check.ok) {
            Err_ReportInternal(kCvtiCode, check.number, check.value, f);
            return false;
        }
    uint8_t background[3];
    ReadColour(f, background);
    if (first) {
        std::memcpy(c->background, background, 3);
        const int32_t top = h.rect[0], left = h.rect[1], bottom = h.rect[2], right = h.rect[3];
        c->rect = EngineRect{top, left, bottom, right, right - left, bottom - top};
        // An empty or inverted frame has no pixels to convert; refused like any other bad header field.
        if (c->rect.width <= 0 || c->rect.height <= 0) {
            Err_ReportInternal(kCvtiCode, 3, c->rect.width <= 0 ? c->rect.width : c->rect.height, f);
            return false;
        }
        c->pixelsPerFrame = int64_t(c->rect.width) * c->rect.height;
        if (!IsBlack(background) && !IsWhite(background)) {
            c->palette[254][0] = 0;
            std::memcpy(&c->palette[254][1], background, 3);
            c->freeSlots = 253;
        }
    }
    return !Failed();
}

void CountFrame(CvtiContext* c, bool dithered) {
    EngineFile* f = c->input;
    ResetRunState(f);
    int64_t done = 0;
    while (done < c->pixelsPerFrame && !Failed()) {
        const Packet p = ReadPacket(f);
        if (p.repeat > 0) {
            uint8_t rgb[3];
            ReadColour(f, rgb);
            const int64_t n = p.repeat < c->pixelsPerFrame - done ? p.repeat : c->pixelsPerFrame - done;
            if (!dithered || IsSpecial(c, rgb)) {
                CVTI_AddColor(c, rgb, int32_t(n));
            } else {
                int32_t perCell[4] = {0, 0, 0, 0};
                for (int64_t i = 0; i < n; ++i) perCell[Cell(c, done + i)] += 1;
                for (int32_t cell = 0; cell < 4; ++cell) {
                    if (perCell[cell] == 0) continue;
                    uint8_t d[3];
                    Dither(c, rgb, cell, d);
                    CVTI_AddColor(c, d, perCell[cell]);
                }
            }
            done += n;
        } else {
            for (int32_t i = 0; i < p.literals && !Failed(); ++i) {
                uint8_t rgb[3];
                ReadColour(f, rgb);
                if (done >= c->pixelsPerFrame) continue;
                if (dithered && !IsSpecial(c, rgb)) {
                    uint8_t d[3];
                    Dither(c, rgb, Cell(c, done), d);
                    CVTI_AddColor(c, d, 1);
                } else {
                    CVTI_AddColor(c, rgb, 1);
                }
                done += 1;
            }
        }
        Progress(c, done);
        CMRA_Poll();
    }
}

}  // namespace

void CVTI_CountFrame(CvtiContext* c) { CountFrame(c, false); }
void CVTI_CountFrameDithered(CvtiContext* c) { CountFrame(c, true); }

void CVTI_CountColors(CvtiContext* c) {
    EngineFile* f = c->input;
    if (!BFIO_Open(f)) return;
    const uint32_t version = BFIO_ReadInt16(f);
    const int32_t frames = int32_t(BFIO_ReadInt32(f));
    if (!Failed() && version != 5) Err_ReportInternal(kCvtiCode, 1, version, f);
    if (!Failed() && frames < 1) Err_ReportInternal(kCvtiCode, 2, frames, f);
    if (!Failed()) {
        c->frameCount = frames;
        Stat_SetSimpleStatus(kConverting, kFrameNoun, gStatJob.firstFrame, gStatJob.firstFrame + frames - 1,
                             gStatJob.firstFrame, 256, 0);
        std::memset(c->coarse, 0, kBuckets * sizeof(CvtiBucket));
        for (int32_t i = 0; i < 256; ++i) {
            const uint8_t v = i == 0 ? 255 : i == 255 ? 0 : 128;
            c->palette[i][0] = 0;
            c->palette[i][1] = c->palette[i][2] = c->palette[i][3] = v;
        }
        c->freeSlots = 254;
        c->distinctBuckets = c->distinctFine = c->largest = 0;
        for (int32_t frame = 0; frame < frames && !Failed(); ++frame) {
            c->currentFrame = frame;
            if (!ReadFrameHeader(c, frame == 0)) break;
            CountFrame(c, c->dithering);
        }
        uint32_t p = 2;
        while (p < uint32_t(c->largest)) p <<= 1;
        c->ceiling = p;
    }
    BFIO_Close(f);
}

void CVTI_ChooseExactColors(CvtiContext* c) {
    int32_t next = 1;
    int32_t table = 1;
    while (c->distinctFine > 0 && next <= c->freeSlots && !Failed()) {
        uint16_t* t = FineTable(c, table);
        int32_t best = -1, bestCount = 0;
        for (int32_t i = 0; i < 512; ++i) {
            const int32_t v = int16_t(t[3 + i]);
            if (v > bestCount) {
                bestCount = v;
                best = i;
            }
        }
        if (best >= 0) {
            c->palette[next][0] = 0;
            c->palette[next][1] = uint8_t(t[0] | ((best >> 6) & 7));
            c->palette[next][2] = uint8_t(t[1] | ((best >> 3) & 7));
            c->palette[next][3] = uint8_t(t[2] | (best & 7));
            t[3 + best] = uint16_t(int16_t(-1));
            c->distinctFine -= 1;
            next += 1;
        }
        table = table >= c->distinctBuckets ? 1 : table + 1;
        CMRA_Poll();
    }
    for (int32_t n = 1; n <= c->distinctBuckets && !Failed(); ++n) {
        uint16_t* t = FineTable(c, n);
        for (int32_t i = 0; i < 512; ++i) {
            if (t[3 + i] == 0) continue;
            t[3 + i] = uint16_t(Nearest(c, t[0] | ((i >> 6) & 7), t[1] | ((i >> 3) & 7), t[2] | (i & 7)));
        }
    }
}

void CVTI_FindThreshold(CvtiContext* c) {
    c->threshold = int32_t(c->ceiling - 1);
    c->coarse[BucketOf(c->background[0], c->background[1], c->background[2])].count = -254;
    c->coarse[0].count = -255;
    c->coarse[kBuckets - 1].count = 0;
    uint32_t a = c->ceiling / 2, b = c->ceiling / 4;
    while (!Failed()) {
        int32_t seen = 0;
        for (int32_t i = 0; i < kBuckets; ++i)
            if (c->coarse[i].count >= int32_t(a)) seen += 1;
        CMRA_Poll();
        if (seen < c->freeSlots && b != 0) {
            c->threshold = int32_t(a);
            a = b - 1;
            b /= 2;
        } else {
            break;
        }
    }
}

namespace {

bool NeighbourTaken(const CvtiContext* c, int32_t bucket) {
    const int32_t r = bucket >> 10, g = (bucket >> 5) & 31, b = bucket & 31;
    const int32_t steps[3] = {1 << 10, 1 << 5, 1};
    const int32_t levels[3] = {r, g, b};
    for (int axis = 0; axis < 3; ++axis) {
        if (levels[axis] > 0 && c->coarse[bucket - steps[axis]].count < 0) return true;
        if (levels[axis] < 31 && c->coarse[bucket + steps[axis]].count < 0) return true;
    }
    return false;
}

}  // namespace

void CVTI_ChoosePopularBuckets(CvtiContext* c) {
    int32_t next = 1;
    for (int pass = 0; pass < 2 && next <= c->freeSlots && !Failed(); ++pass) {
        int64_t high = int64_t(c->ceiling) + 1, low = c->threshold;
        while (next <= c->freeSlots && !Failed()) {
            for (int32_t i = 0; i < kBuckets - 1 && next <= c->freeSlots; ++i) {
                const int32_t count = c->coarse[i].count;
                if (count < low || count >= high) continue;
                if (pass == 0 && NeighbourTaken(c, i)) continue;
                c->palette[next][0] = 0;
                c->palette[next][1] = uint8_t(Level(i >> 10));
                c->palette[next][2] = uint8_t(Level((i >> 5) & 31));
                c->palette[next][3] = uint8_t(Level(i & 31));
                c->coarse[i].count = -next;
                next += 1;
            }
            CMRA_Poll();
            if (low <= 1) break;
            high = low;
            low /= 2;
        }
    }
}

void CVTI_MapBucketsToNearest(CvtiContext* c) {
    for (int32_t i = 0; i < kBuckets && !Failed(); ++i) {
        if (c->coarse[i].count <= 0) continue;
        c->coarse[i].count = Nearest(c, int32_t(Level(i >> 10)), int32_t(Level((i >> 5) & 31)), int32_t(Level(i & 31)));
        if ((i & 255) == 255) CMRA_Poll();
    }
}

int32_t CVTI_PaletteIndex(const CvtiContext* c, const uint8_t rgb[3]) {
    if (IsBlack(rgb)) return 255;
    if (IsWhite(rgb)) return 0;
    if (IsBackground(c, rgb)) return 254;
    const CvtiBucket& b = c->coarse[BucketOf(rgb[0], rgb[1], rgb[2])];
    if (c->distinctBuckets <= c->freeSlots) {
        if (b.fine == 0) return 0;
        return c->fine[size_t(b.fine - 1) * kFineValues + 3 + size_t(FineIndexOf(rgb[0], rgb[1], rgb[2]))];
    }
    return std::abs(b.count);
}

// --- Writing the converted animation -----------------------------------------------------------------------------

namespace {

enum class Form { kNative, kMovie, kCompressedMovie, kPict };

// Maps one pixel (dithered by its cell when asked) to its palette index.
int32_t IndexOf(const CvtiContext* c, const uint8_t rgb[3], int64_t pixel, bool dithered) {
    if (!dithered || IsSpecial(c, rgb)) return CVTI_PaletteIndex(c, rgb);
    uint8_t d[3];
    Dither(c, rgb, Cell(c, pixel), d);
    return CVTI_PaletteIndex(c, d);
}

// Walks one frame's pixel stream and hands out runs of equal indices, never across a row end; the row end
// is announced with a count of 0.
template <typename Sink>
void IndexFrame(CvtiContext* c, bool dithered, bool rowEnds, Sink&& sink) {
    EngineFile* f = c->input;
    ResetRunState(f);
    const int64_t width = c->rect.width;
    int64_t done = 0;
    auto emit = [&](int32_t index, int64_t n) {
        while (n > 0) {
            const int64_t room = rowEnds ? width - done % width : n;
            const int64_t take = n < room ? n : room;
            sink(index, uint32_t(take));
            done += take;
            n -= take;
            if (rowEnds && done % width == 0) sink(0, 0);
        }
    };
    while (done < c->pixelsPerFrame && !Failed()) {
        const Packet p = ReadPacket(f);
        if (p.repeat > 0) {
            uint8_t rgb[3];
            ReadColour(f, rgb);
            int64_t n = p.repeat < c->pixelsPerFrame - done ? p.repeat : c->pixelsPerFrame - done;
            if (!dithered || IsSpecial(c, rgb)) {
                emit(CVTI_PaletteIndex(c, rgb), n);
            } else {
                // The two dithered colours of the row alternate by column; each new row maps its pair again.
                while (n > 0) {
                    emit(IndexOf(c, rgb, done, true), 1);
                    n -= 1;
                }
            }
        } else {
            for (int32_t i = 0; i < p.literals && !Failed(); ++i) {
                uint8_t rgb[3];
                ReadColour(f, rgb);
                if (done >= c->pixelsPerFrame) continue;
                emit(IndexOf(c, rgb, done, dithered), 1);
            }
        }
        Progress(c, done);
        CMRA_Poll();
    }
}

void WriteRect16(EngineFile* f, const EngineRect& r) {
    BFIO_WriteInt16(f, uint32_t(r.top));
    BFIO_WriteInt16(f, uint32_t(r.left));
    BFIO_WriteInt16(f, uint32_t(r.bottom));
    BFIO_WriteInt16(f, uint32_t(r.right));
}

int32_t RoundHalfAway(double v) { return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

}  // namespace

void CVTI_WriteNativeFrame(CvtiContext* c, float time) {
    EngineFile* f = c->output;
    BFIO_WriteFloat(f, time);
    WriteRect16(f, c->rect);
    BFIO_WriteByte(f, 8);
    BFIO_WriteByte(f, 1);
    WriteRect16(f, c->rect);
    BFIO_WriteByte(f, 1);
    BFIO_WriteByte(f, 0);
    const int64_t lengthAt = BFIO_WritePosition(f);
    BFIO_WriteInt32(f, 0);
    BFIO_WriteInt16(f, 256);
    BFIO_WriteInt16(f, uint32_t(CVTI_PaletteIndex(c, c->background)));
    for (int32_t i = 0; i < 256; ++i)
        for (int k = 1; k < 4; ++k) BFIO_WriteByte(f, c->palette[i][k]);
    const int64_t dataAt = BFIO_WritePosition(f);
    IndexFrame(c, c->dithering, false, [&](int32_t index, uint32_t n) {
        if (n > 0) Rle_WriteByte8(f, uint32_t(index), n);
    });
    Rle_WriteByte8(f, 0, 0);
    if (!Failed()) BFIO_PutInt32At(f, uint32_t(BFIO_WritePosition(f) - dataAt), lengthAt);
}

void CVTI_WriteMovieFrame(CvtiContext* c, MovieRecord* movie) {
    EngineFile* f = c->output;
    const bool raw = movie->codecType == kCodecRaw;
    const int64_t start = BFIO_WritePosition(f);
    if (!raw) {
        BFIO_WriteInt32(f, 0);
        BFIO_WriteInt16(f, 8);
        BFIO_WriteInt16(f, 0);
        BFIO_WriteInt16(f, 0);
        BFIO_WriteInt16(f, uint32_t(c->rect.height));
        BFIO_WriteInt16(f, 0);
    }
    QTUT_ResetAnimationEncoders();
    IndexFrame(c, c->dithering, true,
               [&](int32_t index, uint32_t n) { QTUT_WriteAnimationBytes8(f, uint32_t(index), n, raw); });
    if (Failed()) return;
    if (!raw) {
        BFIO_WriteByte(f, 0);
        BFIO_PutInt32At(f, uint32_t(BFIO_WritePosition(f) - start) | 0x40000000u, start);
    }
    movie->currentFrame = movie->frameCount;
    movie->frameTable[movie->currentFrame] = {int32_t(start), int32_t(BFIO_WritePosition(f) - start)};
    movie->frameCount += 1;
}

void CVTI_WritePictFile(CvtiContext* c) {
    EngineFile* f = c->output;
    const EngineRect& r = c->rect;
    BFIO_WriteZeros(f, 512);
    BFIO_WriteInt16(f, 0);
    WriteRect16(f, r);
    BFIO_WriteInt16(f, 0x0011);
    BFIO_WriteInt16(f, 0x02FF);
    BFIO_WriteInt16(f, 0x0C00);
    const int64_t headerWord = BFIO_WritePosition(f);
    BFIO_WriteInt32(f, 0xFFFFFFFF);
    BFIO_WriteInt32(f, uint32_t(r.left) << 16);
    BFIO_WriteInt32(f, uint32_t(r.top) << 16);
    BFIO_WriteInt32(f, uint32_t(r.right) << 16);
    BFIO_WriteInt32(f, uint32_t(r.bottom) << 16);
    BFIO_WriteInt32(f, 0);
    BFIO_WriteInt16(f, 0x0001);
    BFIO_WriteInt16(f, 10);
    WriteRect16(f, r);
    BFIO_WriteInt16(f, 0x0098);
    BFIO_WriteInt16(f, (uint32_t(r.width + 1) & ~1u) | 0x8000);
    WriteRect16(f, r);
    BFIO_WriteInt16(f, 0);             // version
    BFIO_WriteInt16(f, 0);             // pack type
    BFIO_WriteInt32(f, 0);             // pack size
    BFIO_WriteInt32(f, 0x00480000);
    BFIO_WriteInt32(f, 0x00480000);
    BFIO_WriteInt16(f, 0);             // pixel type
    BFIO_WriteInt16(f, 8);             // pixel size
    BFIO_WriteInt16(f, 1);             // components
    BFIO_WriteInt16(f, 8);             // component size
    BFIO_WriteZeros(f, 12);            // plane bytes, table, reserved
    BFIO_WriteInt32(f, 0);             // colour table seed
    BFIO_WriteInt16(f, 0);             // flags
    BFIO_WriteInt16(f, 255);
    for (uint32_t i = 0; i < 256; ++i) {
        BFIO_WriteInt16(f, i);
        for (int k = 1; k < 4; ++k) BFIO_WriteInt16(f, uint32_t(c->palette[i][k]) * 257);
    }
    WriteRect16(f, r);
    WriteRect16(f, r);
    BFIO_WriteInt16(f, 64);
    // Rows as the engine's own PICT output writes them: a one-byte count up to 250 row bytes, and an odd
    // width padded with one index to the even row bytes.
    const int32_t rowBytes = (r.width + 1) & ~1;
    const bool wideCount = rowBytes > 250;
    int64_t rowStart = 0;
    bool rowOpen = false;
    IndexFrame(c, c->dithering, true, [&](int32_t index, uint32_t n) {
        if (!rowOpen) {
            rowStart = BFIO_WritePosition(f);
            if (wideCount) BFIO_WriteInt16(f, 0);
            else BFIO_WriteByte(f, 0);
            rowOpen = true;
        }
        if (n == 0 && rowBytes != r.width) Rle_WritePackBitsByte(f, 0, 1);
        Rle_WritePackBitsByte(f, uint32_t(index), n);
        if (n == 0) {
            const int64_t length = BFIO_WritePosition(f) - rowStart - (wideCount ? 2 : 1);
            if (wideCount) {
                BFIO_PutInt16At(f, uint32_t(length), rowStart);
            } else {
                const uint8_t b = uint8_t(length);
                BFIO_PatchBytes(f, &b, 1, rowStart);
            }
            rowOpen = false;
        }
    });
    if (Failed()) return;
    if ((BFIO_WritePosition(f) & 1) != 0) BFIO_WriteByte(f, 0);
    BFIO_WriteInt16(f, 0x00FF);
    const int64_t length = BFIO_WritePosition(f);
    BFIO_PutInt16At(f, uint32_t((length - 512) & 0xFFFF), 512);
    BFIO_PutInt32At(f, uint32_t(length - 512), headerWord);
}

void CVTI_WriteConvertedFile(CvtiContext* c) {
    Form form = Form::kNative;
    if (gCtrl.movieOutput) form = gCtrl.movieSettingsGiven ? Form::kCompressedMovie : Form::kMovie;
    else if (gCtrl.pictOutput) form = Form::kPict;
    c->output = ANIO_NewTempFile(c->input);
    if (c->output == nullptr) return;
    Stat_SetSimpleStatus(kConverting, kFrameNoun, gStatJob.firstFrame, gStatJob.firstFrame + c->frameCount - 1,
                         gStatJob.firstFrame, 256, 0);
    EngineFile* in = c->input;
    EngineFile* out = c->output;
    bool outputOpen = false;
    if (BFIO_Open(in)) {
        const uint32_t version = BFIO_ReadInt16(in);
        const int32_t frames = int32_t(BFIO_ReadInt32(in));
        if (!Failed() && version != 5) Err_ReportInternal(kCvtiCode, 9, version, in);
        if (!Failed() && frames < 1) Err_ReportInternal(kCvtiCode, 10, frames, in);
        if (!Failed()) c->frameCount = frames;
        switch (Failed() ? Form::kNative : form) {
            case Form::kPict:
                BFIO_CreateWrite(out, kCreatorPict, kTypePict);
                outputOpen = true;
                c->currentFrame = 0;
                BFIO_Skip(in, 35);
                if (!Failed()) CVTI_WritePictFile(c);
                Stat_CompleteProgress();
                break;
            case Form::kNative:
                if (Failed()) break;
                BFIO_CreateWrite(out, kCreatorNative, kTypeNative);
                outputOpen = true;
                BFIO_WriteInt16(out, 5);
                BFIO_WriteInt32(out, uint32_t(c->frameCount));
                for (int32_t i = 0; i < c->frameCount && !Failed(); ++i) {
                    c->currentFrame = i;
                    const float time = BFIO_ReadFloat(in);
                    BFIO_Skip(in, 31);
                    CVTI_WriteNativeFrame(c, time);
                }
                break;
            case Form::kCompressedMovie:
                // Each frame goes through a one-frame native file that is appended to the movie.
                for (int32_t i = 0; i < c->frameCount && !Failed(); ++i) {
                    c->currentFrame = i;
                    EngineFile* frame = ANIO_NewTempFile(out);
                    if (frame == nullptr) break;
                    BFIO_CreateWrite(frame, kCreatorNative, kTypeNative);
                    BFIO_WriteInt16(frame, 5);
                    BFIO_WriteInt32(frame, 1);
                    BFIO_Skip(in, 35);
                    c->output = frame;
                    if (!Failed()) CVTI_WriteNativeFrame(c, 0.0f);
                    c->output = out;
                    BFIO_CloseWrite(frame);
                    QTUT_AppendFramesToMovie(&gCtrl.movieSettings, frame, out, nullptr, nullptr);
                    ANIO_Delete(frame);
                    ANIO_DisposeFile(frame);
                }
                break;
            case Form::kMovie: {
                BFIO_CreateWrite(out, kCreatorMovie, kTypeMovie);
                outputOpen = true;
                QTIO_WriteMediaDataHeader(out);
                MovieRecord m{};
                m.timeStamp = uint32_t(gCtrl.jobStartTime);
                const double frameTime = gImageOutput.frameTime > 0.0 ? gImageOutput.frameTime : 1.0 / 30.0;
                m.timeScale = RoundHalfAway(100.0 / frameTime);
                m.frameDuration = RoundHalfAway(frameTime * m.timeScale);
                m.width = c->rect.width;
                m.height = c->rect.height;
                m.depthCode = -8;
                m.codecType = gCtrl.rawMovieCodec ? kCodecRaw : kCodecAnimation;
                m.palette = &c->palette[0][0];
                const int64_t tableBytes = int64_t(c->frameCount) * 8;
                m.frameTable = static_cast<FrameTableEntry*>(Arena_Allocate(uint64_t(tableBytes)));
                m.frameTableSize = int32_t(tableBytes);
                if (m.frameTable == nullptr) Err_ReportOutOfMemory(kCvtiCode, 11, tableBytes, out);
                for (int32_t i = 0; i < c->frameCount && !Failed(); ++i) {
                    c->currentFrame = i;
                    BFIO_Skip(in, 35);
                    CVTI_WriteMovieFrame(c, &m);
                }
                if (!Failed()) QTIO_WriteMovieAtom(out, &m);
                Arena_Free(m.frameTable);
                break;
            }
        }
        BFIO_Close(in);
    }
    if (outputOpen) {
        if (Failed()) BFIO_CloseWriteAndDelete(out);
        else BFIO_CloseWrite(out);
    }
    if (!Failed() && form == Form::kPict && gCtrl.movieSettingsGiven)
        QTUT_CompressPictFile(&gCtrl.movieSettings, out, nullptr, nullptr);
    if (!Failed()) {
        ANIO_Delete(in);
        ANIO_Rename(out, in);
        if (!Failed()) Stat_DescribeWrittenFile(in, c->frameCount, gImageOutput.depthMode, gImageOutput.colourOption);
    } else if (!outputOpen) {
        ANIO_Delete(out);
    }
    ANIO_DisposeFile(out);
    c->output = nullptr;
}

void CVTI_ConvertTo256Colors(EngineFile* file) {
    if (Failed() || file == nullptr) return;
    CvtiContext* c = static_cast<CvtiContext*>(Arena_Allocate(sizeof(CvtiContext)));
    if (c == nullptr) {
        Err_ReportOutOfMemory(kCvtiCode, 12, int64_t(sizeof(CvtiContext)), file);
        return;
    }
    std::memset(c, 0, sizeof *c);
    c->input = file;
    c->coarse = static_cast<CvtiBucket*>(Arena_Allocate(kBuckets * sizeof(CvtiBucket)));
    if (c->coarse == nullptr) Err_ReportOutOfMemory(kCvtiCode, 12, kBuckets * int64_t(sizeof(CvtiBucket)), file);
    if (!Failed()) {
        c->fine = static_cast<uint16_t*>(Arena_Allocate(uint64_t(kFineTables) * kFineValues * sizeof(uint16_t)));
        if (c->fine == nullptr)
            Err_ReportOutOfMemory(kCvtiCode, 13, int64_t(kFineTables) * kFineValues * int64_t(sizeof(uint16_t)), file);
    }
    // The paletted colour option of the render asks for the ordered dither.
    c->dithering = gFrame.palettedOutput;
    if (!Failed() && c->dithering) CVTI_BuildDitherTable(c);
    if (!Failed()) CVTI_CountColors(c);
    if (!Failed()) {
        if (c->distinctBuckets > c->freeSlots) {
            CVTI_FindThreshold(c);
            if (!Failed()) CVTI_ChoosePopularBuckets(c);
            if (!Failed()) CVTI_MapBucketsToNearest(c);
        } else {
            CVTI_ChooseExactColors(c);
        }
    }
    if (!Failed()) CVTI_WriteConvertedFile(c);
    Arena_Free(c->fine);
    Arena_Free(c->coarse);
    Arena_Free(c);
}
