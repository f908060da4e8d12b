// Vector motion blur of a rendered frame: the band loop stores every band into a whole-frame store whose
// records also hold each pixel's screen-space motion; after the last band four passes smear every moving
// pixel along its motion with 16 jittered streaks, over a background gathered from the static pixels the
// streaks cross, and pack the store's rows back into pixels.
#include <cmath>
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/services/Err.h"
#include "renderengine/services/Helpers.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/services/Rle.h"
#include "renderengine/services/Stat.h"

MotionStore gMotionStore;

namespace {

bool Failed() { return Err_Aborted(); }

const unsigned char kStoring[] = "\x0D" "Storing Image";
const unsigned char kFacet[] = "\x05" "Facet";
const unsigned char kComputing[] = "\x15" "Computing Motion Blur";
const unsigned char kExpanding[] = "\x15" "Expanding Motion Blur";
const unsigned char kDrawing[] = "\x13" "Drawing Motion Blur";
const unsigned char kConverting[] = "\x16" "Converting Motion Blur";
const unsigned char kScanline[] = "\x08" "Scanline";

// Sub-sample time offsets in sixteenths, indexed by sub-row + 4 x sub-column.
constexpr float kTimeOffsets[16] = {0.875f, 0.1875f, 0.4375f, 0.5625f, 0.0f,   0.75f,  0.125f, 0.8125f,
                                    0.375f, 0.0625f, 0.9375f, 0.25f,   0.5f,   0.625f, 0.3125f, 0.6875f};

// The two record layouts. Stored: pixel, motion x, motion y. Blur: four accumulators, then the stored record.
constexpr size_t kStoredBytes = 12;
constexpr size_t kBlurBytes = 28;

struct Motion {
    float x, y;
};

float GetFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}
void PutFloat(uint8_t* p, float f) { std::memcpy(p, &f, 4); }
uint32_t GetWord(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}
void PutWord(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }

uint8_t* Stored(int32_t x, int32_t y) { return gMotionStore.rows[y] + size_t(x) * kStoredBytes; }
uint8_t* Blur(int32_t x, int32_t y) { return gMotionStore.rows[y] + size_t(x) * kBlurBytes; }

// Fields of a blur record.
void Accumulate(uint8_t* r, int i, float v) { PutFloat(r + 4 * i, GetFloat(r + 4 * i) + v); }
uint8_t* PixelOf(uint8_t* r) { return r + 16; }
Motion MotionOf(const uint8_t* r) { return {GetFloat(r + 20), GetFloat(r + 24)}; }
bool Moving(const uint8_t* r) {
    const Motion m = MotionOf(r);
    return !(m.x == 0.0f && m.y == 0.0f);
}

void BeginPass(const unsigned char* activity, int32_t rows) {
    Stat_SetSimpleStatus(activity, kScanline, 0, rows, 0, uint32_t(rows > 0 ? rows : 1), 0);
}
void RowDone(int32_t y) {
    if (CMRA_ProgressRequested()) Stat_UpdateStageProgress(uint32_t(y + 1), y);
    CMRA_Poll();
}

// 14 bits of a fresh draw of the shared random state.
uint32_t Random14() { return CMRA_NextRandom() >> 18; }

uint8_t Dither(double v, uint32_t r) {
    const int64_t scaled = int64_t(v * 255.0 * 65536.0);
    const int64_t d = (scaled + r) >> 16;
    return uint8_t(d > 255 ? 255 : d < 0 ? 0 : d);
}

}  // namespace

void MBLR_StoreBand(void* const* rows, const EngineRect* band, bool hasImage) {
    Stat_SetSimpleStatus(kStoring, kFacet, 0, 1, 0, 1, 0);
    if (!hasImage || gMotionStore.rows == nullptr) return;
    for (int32_t y = band->top; y < band->bottom; ++y) {
        if (y < 0 || y > gMotionStore.height) continue;
        const auto* row = static_cast<const uint8_t*>(rows[y - band->top]);
        for (int32_t x = band->left; x < band->right; ++x) {
            if (x - band->left < 0 || x - band->left > gMotionStore.width) continue;
            std::memcpy(Stored(x - band->left, y), row + size_t(x - band->left) * 4, 4);
        }
    }
}

void MBLR_ComputeMotion() {
    const int32_t W = gMotionStore.width, H = gMotionStore.height;
    const float f = float(gMotionStore.factor > 0 ? gMotionStore.factor : 1);
    BeginPass(kComputing, H + 1);
    for (int32_t y = 0; y <= H && !Failed(); ++y) {
        for (int32_t x = 0; x <= W; ++x) {
            float sx = 0.0f, sy = 0.0f;
            int32_t count = 0;
            for (int32_t j = y; j <= y + 2 && j <= H; ++j)
                for (int32_t i = x; i <= x + 2 && i <= W; ++i) {
                    const uint8_t* r = Stored(i, j);
                    const float mx = GetFloat(r + 4), my = GetFloat(r + 8);
                    if (mx == 0.0f && my == 0.0f) continue;
                    sx += mx;
                    sy += my;
                    count += 1;
                }
            uint8_t* r = Stored(x, y);
            if (count == 0) {
                PutFloat(r + 4, 0.0f);
                PutFloat(r + 8, 0.0f);
                continue;
            }
            float mx = sx / (float(count) * f), my = sy / (float(count) * f);
            if (mx == 0.0f && my == 0.0f) mx = 1e-10f;  // stays moving
            PutFloat(r + 4, mx);
            PutFloat(r + 8, my);
        }
        RowDone(y);
    }
}

void MBLR_ExpandStore() {
    const int32_t W = gMotionStore.width, H = gMotionStore.height;
    BeginPass(kExpanding, H + 1);
    for (int32_t y = 0; y <= H && !Failed(); ++y) {
        const uint64_t bytes = uint64_t(W + 1) * kBlurBytes;
        auto* fresh = static_cast<uint8_t*>(Arena_Allocate(bytes));
        if (fresh == nullptr) {
            Err_ReportOutOfMemory(kMblrCode, 1, int64_t(bytes), nullptr);
            return;
        }
        for (int32_t x = 0; x <= W; ++x) {
            uint8_t* r = fresh + size_t(x) * kBlurBytes;
            std::memset(r, 0, 16);
            std::memcpy(r + 16, Stored(x, y), kStoredBytes);
        }
        Arena_Free(gMotionStore.rows[y]);
        gMotionStore.rows[y] = fresh;
        RowDone(y);
    }
}

namespace {

void DrawPixel(int32_t x, int32_t y) {
    const int32_t W = gMotionStore.width, H = gMotionStore.height;
    uint8_t* self = Blur(x, y);
    Motion m00 = MotionOf(self), m10 = MotionOf(Blur(x + 1, y)), m01 = MotionOf(Blur(x, y + 1)),
           m11 = MotionOf(Blur(x + 1, y + 1));
    for (Motion* m : {&m10, &m01, &m11}) {
        if (m->x == 0.0f) m->x = m00.x;
        if (m->y == 0.0f) m->y = m00.y;
    }
    const float meanX = (m00.x + m10.x + m01.x + m11.x) * 0.25f, meanY = (m00.y + m10.y + m01.y + m11.y) * 0.25f;
    const float s = std::sqrt(meanX * meanX + meanY * meanY);

    const uint32_t R = CMRA_NextRandom();
    uint32_t n = (((R >> 16) + uint32_t(16384.0f * s)) >> 16) + 2;
    if (gMotionStore.stepLimit != 0 && gMotionStore.stepLimit < n) n = gMotionStore.stepLimit;

    const uint8_t* pixel = PixelOf(self);
    const float d = (float(pixel[0]) / 255.0f) / float(32 * n);
    const float colour[3] = {float(pixel[1]) / 255.0f, float(pixel[2]) / 255.0f, float(pixel[3]) / 255.0f};
    float k = 0.0f;
    if (s != 0.0f) {
        k = ((m10.x - m00.x + m11.x - m01.x) * std::fabs(meanY) + (m01.y - m00.y + m11.y - m10.y) * std::fabs(meanX)) *
            0.25f / s;
        if (k < -0.5f) k = -0.5f;
        if (k > 0.5f) k = 0.5f;
    }
    const Motion h00{m00.x * 0.5f, m00.y * 0.5f}, h10{m10.x * 0.5f, m10.y * 0.5f}, h01{m01.x * 0.5f, m01.y * 0.5f},
        h11{m11.x * 0.5f, m11.y * 0.5f};

    uint32_t movingAlpha = 0, lost = 0, staticCount = 0, weightSum = 0, backSum[3] = {0, 0, 0};
    for (int32_t sy = 0; sy < 4; ++sy)
        for (int32_t sx = 0; sx < 4; ++sx) {
            const float u = -0.5f + 0.25f * float(sx) + float(Random14()) * (1.0f / 65536.0f);
            const float v = -0.5f + 0.25f * float(sy) + float(Random14()) * (1.0f / 65536.0f);
            const float hx = h00.x * (1 - u) * (1 - v) + h10.x * u * (1 - v) + h01.x * (1 - u) * v + h11.x * u * v;
            const float hy = h00.y * (1 - u) * (1 - v) + h10.y * u * (1 - v) + h01.y * (1 - u) * v + h11.y * u * v;
            const float stepX = hx / float(n), stepY = hy / float(n);
            const float t = kTimeOffsets[sy + 4 * sx] + float(Random14()) * (1.0f / 262144.0f);
            float px = float(x) + 0.5f + u - hx + t * stepX, py = float(y) + 0.5f + v - hy + t * stepY;
            float deposit = (1.0f - k) * d;
            const float growth = (k / float(n)) * d;
            for (uint32_t i = 0; i < 2 * n; ++i, px += stepX, py += stepY, deposit += growth) {
                const int32_t ix = int32_t(px), iy = int32_t(py);  // truncation toward zero
                if (ix < 0 || ix >= W || iy < 0 || iy >= H) {
                    lost += 1;
                    continue;
                }
                uint8_t* target = Blur(ix, iy);
                Accumulate(target, 0, deposit);
                for (int c = 0; c < 3; ++c) Accumulate(target, 1 + c, deposit * colour[c]);
                const uint8_t* tp = PixelOf(target);
                if (tp[0] == 0 || Moving(target)) {
                    movingAlpha += tp[0];
                } else {
                    const uint32_t weight = uint32_t(tp[0]) + 1;
                    staticCount += 1;
                    weightSum += weight;
                    for (int c = 0; c < 3; ++c) backSum[c] += uint32_t(tp[1 + c]) * weight;
                }
            }
        }
    if (staticCount == 0) {
        PutWord(self + 24, 0);
    } else {
        const uint8_t bytes[4] = {uint8_t(weightSum / staticCount - 1), uint8_t(backSum[0] / weightSum),
                                  uint8_t(backSum[1] / weightSum), uint8_t(backSum[2] / weightSum)};
        std::memcpy(self + 24, bytes, 4);
    }
    const uint32_t landed = 32 * n - lost;
    uint32_t alpha = landed > 0 ? movingAlpha / landed : 0;
    PutWord(self + 20, alpha < 1 ? 1 : alpha);
}

}  // namespace

void MBLR_DrawMotionBlur() {
    const int32_t W = gMotionStore.width, H = gMotionStore.height;
    BeginPass(kDrawing, H);
    for (int32_t y = 0; y < H && !Failed(); ++y) {
        for (int32_t x = 0; x < W; ++x)
            if (Moving(Blur(x, y))) DrawPixel(x, y);
        RowDone(y);
    }
}

void MBLR_ConvertRow(uint8_t* row, int32_t count) {
    for (int32_t x = 0; x < count; ++x) {
        uint8_t* r = row + size_t(x) * kBlurBytes;
        const float A = GetFloat(r);
        const float sums[3] = {GetFloat(r + 4), GetFloat(r + 8), GetFloat(r + 12)};
        const uint32_t motionWord = GetWord(r + 20);
        uint8_t base[4];
        std::memcpy(base, motionWord == 0 ? r + 16 : r + 24, 4);
        const uint32_t random = CMRA_NextRandom() >> 16;
        uint8_t out[4];
        if (A == 0.0f) {
            std::memcpy(out, base, 4);
        } else if (A >= 1.0f) {
            out[0] = 255;
            for (int c = 0; c < 3; ++c) out[1 + c] = Dither(double(sums[c]) / A, random);
        } else if (base[0] == 0) {
            const uint8_t a = Dither(A, random);
            if (a == 0) {
                std::memset(out, 0, 4);
            } else {
                out[0] = a;
                for (int c = 0; c < 3; ++c) out[1 + c] = Dither(double(sums[c]) / A, random);
            }
        } else {
            const uint32_t a = Dither(A, random), b = base[0];
            const uint32_t alpha = a > b ? a : b;
            const uint32_t w = ((256 - a) * b) >> 8;
            const uint32_t q = (a + w + alpha) >> 1;
            out[0] = uint8_t(alpha);
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = q == 0 ? 0 : (base[1 + c] * w + Dither(double(sums[c]) / A, random) * a) / q;
                out[1 + c] = uint8_t(v > 255 ? 255 : v);
            }
        }
        if (out[0] <= motionWord) out[0] = uint8_t(motionWord & 0xFF);
        std::memcpy(row + size_t(x) * 4, out, 4);
    }
}

void MBLR_ConvertMotionBlur() {
    const int32_t W = gMotionStore.width, H = gMotionStore.height;
    BeginPass(kConverting, H);
    for (int32_t y = 0; y < H && !Failed(); ++y) {
        MBLR_ConvertRow(gMotionStore.rows[y], W);
        RowDone(y);
    }
}

void MBLR_RunMotionBlur() {
    if (gMotionStore.rows == nullptr) return;
    if (!Failed()) MBLR_ComputeMotion();
    if (!Failed()) MBLR_ExpandStore();
    if (!Failed()) MBLR_DrawMotionBlur();
    if (!Failed()) MBLR_ConvertMotionBlur();
}
