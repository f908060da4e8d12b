// Frame blur and glow: post-passes over earlier renders kept in native image files. The frame blur averages
// the renders of one frame at successive moments with trapezoid weights; the glow blurs a render of the
// glowing parts with a Gaussian kernel and adds it onto the frame's normal render.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/post/Lens.h"
#include "renderengine/output/Out.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/control/Rec.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/services/Rle.h"
#include "renderengine/services/Stat.h"

namespace {

bool Failed() { return Err_Aborted(); }

const unsigned char kBlurring[] = "\x0F" "Blurring Frames";
const unsigned char kFrameNoun[] = "\x05" "Frame";
const unsigned char kGlowing[] = "\x11" "Calculating glow";
const unsigned char kScanline[] = "\x08" "Scanline";

// Rows of pixels from the job's memory, all or nothing; cleared.
PixelWord** NewRows(int32_t rows, int32_t width) {
    auto** table = static_cast<PixelWord**>(Arena_Allocate(uint64_t(rows) * sizeof(PixelWord*)));
    if (table == nullptr) return nullptr;
    for (int32_t y = 0; y < rows; ++y) {
        table[y] = static_cast<PixelWord*>(Arena_Allocate(uint64_t(width) * 4));
        if (table[y] == nullptr) {
            for (int32_t i = 0; i < y; ++i) Arena_Free(table[i]);
            Arena_Free(table);
            return nullptr;
        }
        std::memset(table[y], 0, size_t(width) * 4);
    }
    return table;
}

void FreeRows(PixelWord** table, int32_t rows) {
    if (table == nullptr) return;
    for (int32_t y = 0; y < rows; ++y) Arena_Free(table[y]);
    Arena_Free(table);
}

void ResetRunState(EngineFile* file) {
    if (ReadBuffer* buffer = BFIO_ReadBufferOf(file)) buffer->rle = RleReadState{};
}

// Skips the colour table (or background colour) that follows an image header of the depth byte.
void SkipColourTable(EngineFile* file, uint8_t depthByte) { BFIO_Skip(file, depthByte == 8 ? 768 : 3); }

// One row of W pixels of the file's depth (depth byte plus alpha bits).
void ReadRow(EngineFile* file, PixelWord* row, int32_t width, int32_t depth) {
    for (int32_t x = 0; x < width; ++x) {
        switch (depth) {
            case 8: {
                const uint8_t v = Rle_ReadByte8(file);
                row[x] = Pixel_Make(255, v, v, v);
                break;
            }
            case 16: {
                const uint32_t v = uint32_t(Rle_ReadValue16(file));
                auto widen = [](uint32_t c) { return uint8_t((c << 3) | (c >> 2)); };
                row[x] = Pixel_Make(255, widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
                break;
            }
            case 24: row[x] = Rle_ReadPixel24(file); break;
            default: row[x] = Rle_ReadPixel32(file); break;
        }
    }
}

// Sets the output the way a rendered frame of the job would have it, for a W x H result of this command.
void PrepareOutput(int32_t width, int32_t height, bool intermediate, bool blur) {
    ImageOutput& o = gImageOutput;
    const uint32_t colourOption = gFrame.optionWordB & 3;
    const bool colourOk = colourOption != 0 && colourOption != 2;
    o.frame = EngineRect{0, 0, height, width, width, height};
    gFrame.frameRect = o.frame;
    o.depthMap = false;
    o.floatDepth = false;
    o.temporary = intermediate;
    o.qfx = gCtrl.qfxOutput && !intermediate && (!blur || colourOk);
    o.movie = !o.qfx && !intermediate && colourOk && gCtrl.movieOutput;
    o.pict = !o.qfx && !intermediate && colourOk && gCtrl.pictOutput;
    o.movieSettings = gCtrl.movieSettingsGiven;
    o.rawCodec = gCtrl.rawMovieCodec;
    o.fields = o.oddFieldFirst = o.secondPass = false;
    if (o.bits == 0) o.bits = 32;
}

// A final movie frame under movie settings is written into a temporary native file first and appended to the
// movie by the job's compression afterwards.
EngineFile* ResultFile(EngineFile* output, bool intermediate) {
    if (intermediate || !gCtrl.movieSettingsGiven || !gCtrl.movieOutput) return output;
    return ANIO_NewTempFile(output);
}

void FinishResult(EngineFile* rendered, EngineFile* output, bool intermediate) {
    if (!Failed() && !intermediate && gCtrl.movieSettingsGiven) Out_CompressOutput(rendered, output);
    if (rendered != nullptr && rendered != output) {
        ANIO_Delete(rendered);
        ANIO_DisposeFile(rendered);
    }
}

// The frame's pixels through the output: begin, the bands, end; then the job's compression after the
// last frame when it asks for one and the result is final.
void WriteResult(EngineFile* output, PixelWord** rows, int32_t width, int32_t height, bool intermediate) {
    EngineFile* rendered = ResultFile(output, intermediate);
    if (Failed()) return;
    Out_BeginFrame(rendered);
    EngineRect band{0, 0, height, width, width, height};
    if (!Failed()) Out_WriteBand(rendered, reinterpret_cast<BandRows>(rows), &band, true, true);
    Out_EndFrame(rendered);
    FinishResult(rendered, output, intermediate);
}

}  // namespace

bool MBLR_ReadImageFileHeader(EngineFile* file, int32_t* count, int32_t* width, int32_t* height, int32_t* depth) {
    const uint32_t version = BFIO_ReadInt16(file);
    const int32_t images = int32_t(BFIO_ReadInt32(file));
    if (Failed()) return false;
    if (version != 5) {
        Err_ReportInternal(kMblrCode, 2, version, file);
        return false;
    }
    if (images <= 0) {
        Err_ReportInternal(kMblrCode, 3, images, file);
        return false;
    }
    *count = images;
    ImageHeader h{};
    Rec_ReadImageHeader(Rec_BufferedSource(file), &h);
    if (Failed()) return false;
    const int32_t w = int32_t(h.rect[3]) - h.rect[1];
    const int32_t ht = int32_t(h.rect[2]) - h.rect[0];
    const int32_t d = int32_t(h.depth) + h.alphaBits;
    // An empty image would leave nothing to blend; it is refused like a negative size.
    if (w <= 0) return Err_ReportInternal(kMblrCode, 4, w, file), false;
    if (*width != 0 && w != *width) return Err_ReportInternal(kMblrCode, 5, w, file), false;
    if (ht <= 0) return Err_ReportInternal(kMblrCode, 6, ht, file), false;
    if (*height != 0 && ht != *height) return Err_ReportInternal(kMblrCode, 7, ht, file), false;
    if (h.dataLength == 0) return Err_ReportInternal(kMblrCode, 8, 0, file), false;
    if (*depth != 0 && d != *depth) return Err_ReportInternal(kMblrCode, 9, d, file), false;
    struct Rule { int32_t number; int64_t value; bool ok; };
    const Rule* bad = nullptr;
    Rule rules[5];
    switch (h.depth) {
        case 8:
            rules[0] = {10, h.kind, h.kind == 1};
            rules[1] = {11, h.compression, h.compression == 1};
            rules[2] = {12, h.alphaBits, h.alphaBits == 0};
            rules[3] = {13, h.colourCount, h.colourCount == 256};
            rules[4] = {13, h.colourCount, true};
            break;
        case 16:
            rules[0] = {14, h.kind, h.kind == 0};
            rules[1] = {15, h.compression, h.compression == 1};
            rules[2] = {16, h.alphaBits, h.alphaBits == 0};
            rules[3] = {17, h.colourCount, h.colourCount == 1};
            rules[4] = {18, h.backgroundIndex, h.backgroundIndex == 0};
            break;
        case 24:
            rules[0] = {19, h.kind, h.kind == 0};
            rules[1] = {20, h.compression, h.compression == 1};
            rules[2] = {21, h.alphaBits, h.alphaBits == 0 || h.alphaBits == 8};
            rules[3] = {22, h.colourCount, h.colourCount == 1};
            rules[4] = {23, h.backgroundIndex, h.backgroundIndex == 0};
            break;
        default: Err_ReportInternal(kMblrCode, 24, h.depth, file); return false;
    }
    for (const Rule& r : rules)
        if (!r.ok) {
            bad = &r;
            break;
        }
    if (bad != nullptr) {
        Err_ReportInternal(kMblrCode, bad->number, bad->value, file);
        return false;
    }
    SkipColourTable(file, h.depth);
    *width = w;
    *height = ht;
    *depth = d;
    return !Failed();
}

// Weight of frame i of n with the ramp radius r: up, plateau, down.
uint32_t MBLR_FrameWeight(uint32_t i, uint32_t n, uint32_t r) {
    if (i < r) return i + 1;
    if (i + r < n) return r + 1;
    return n - i;
}

void MBLR_ReadRow16(EngineFile* file, PixelWord* row, int32_t width) { ReadRow(file, row, width, 16); }

// Channel-wise running average for opaque depths: alpha stays 255.
void MBLR_BlendRow16(EngineFile* file, PixelWord* row, int32_t width, uint32_t newWeight, uint32_t oldWeight) {
    const uint32_t total = newWeight + oldWeight;
    for (int32_t x = 0; x < width; ++x) {
        PixelWord fresh;
        ReadRow(file, &fresh, 1, 16);
        uint8_t out[4] = {255, 0, 0, 0};
        for (int c = 1; c < 4; ++c)
            out[c] = uint8_t((Pixel_Byte(row[x], c) * oldWeight + Pixel_Byte(fresh, c) * newWeight) / total);
        row[x] = Pixel_Make(out[0], out[1], out[2], out[3]);
    }
}

namespace {

// The blend of one fresh pixel into the running average; alpha-weighted for 32-bit images.
PixelWord BlendPixel(PixelWord old, PixelWord fresh, uint32_t newWeight, uint32_t oldWeight, bool withAlpha) {
    const uint32_t total = newWeight + oldWeight;
    uint8_t out[4];
    if (!withAlpha) {
        out[0] = 255;
        for (int c = 1; c < 4; ++c)
            out[c] = uint8_t((Pixel_Byte(old, c) * oldWeight + Pixel_Byte(fresh, c) * newWeight) / total);
        return Pixel_Make(out[0], out[1], out[2], out[3]);
    }
    const uint32_t aNew = Pixel_Byte(fresh, 0), aOld = Pixel_Byte(old, 0);
    if (aNew == 0) {
        std::memcpy(out, &old, 4);
        out[0] = uint8_t(aOld * oldWeight / total);
        return Pixel_Make(out[0], out[1], out[2], out[3]);
    }
    if (aOld == 0) {
        std::memcpy(out, &fresh, 4);
        out[0] = uint8_t(aNew * newWeight / total);
        return Pixel_Make(out[0], out[1], out[2], out[3]);
    }
    const uint32_t p = aNew * newWeight, q = aOld * oldWeight;
    out[0] = uint8_t((p + q) / total);
    for (int c = 1; c < 4; ++c) out[c] = uint8_t((Pixel_Byte(old, c) * q + Pixel_Byte(fresh, c) * p) / (p + q));
    return Pixel_Make(out[0], out[1], out[2], out[3]);
}

void BlendRow(EngineFile* file, PixelWord* row, int32_t width, int32_t depth, uint32_t newWeight, uint32_t oldWeight) {
    for (int32_t x = 0; x < width; ++x) {
        PixelWord fresh;
        ReadRow(file, &fresh, 1, depth);
        row[x] = BlendPixel(row[x], fresh, newWeight, oldWeight, depth == 32);
    }
}

}  // namespace

void MBLR_BlendRow32(EngineFile* file, PixelWord* row, int32_t width, uint32_t newWeight, uint32_t oldWeight) {
    BlendRow(file, row, width, 32, newWeight, oldWeight);
}

void MBLR_BlendFrames(EngineFile* file, PixelWord** rows, int32_t width, int32_t height, int32_t n, int32_t depth,
                      uint32_t radius) {
    const uint32_t frames = uint32_t(n);
    const uint32_t r = radius < frames / 2 ? radius : frames / 2;
    Stat_SetSimpleStatus(kBlurring, kFrameNoun, 0, n - 1, 0, 256, 0);
    uint32_t accumulated = 0;
    for (uint32_t i = 0; i < frames && !Failed(); ++i) {
        const uint32_t weight = MBLR_FrameWeight(i, frames, r);
        ResetRunState(file);
        if (i > 0) {
            ImageHeader h{};
            Rec_ReadImageHeader(Rec_BufferedSource(file), &h);
            SkipColourTable(file, h.depth);
        }
        for (int32_t y = 0; y < height && !Failed(); ++y) {
            if (i == 0) ReadRow(file, rows[y], width, depth);
            else BlendRow(file, rows[y], width, depth, weight, accumulated);
            if (CMRA_ProgressRequested())
                Stat_UpdateStageProgress(uint32_t((uint64_t(y + 1) * 256 / uint32_t(height) + 256 * i) / frames),
                                         int32_t(i));
            CMRA_Poll();
        }
        accumulated += weight;
    }
}

void MBLR_BlurFrames(EngineFile* source, EngineFile* output, uint32_t radius) {
    if (Failed()) return;
    if (!BFIO_Open(source)) return;
    int32_t n = 0, width = 0, height = 0, depth = 0;
    PixelWord** rows = nullptr;
    if (MBLR_ReadImageFileHeader(source, &n, &width, &height, &depth)) {
        rows = NewRows(height, width);
        if (rows == nullptr) Err_ReportOutOfMemory(kMblrCode, 26, int64_t(height) * width * 4, source);
    }
    if (!Failed()) {
        PrepareOutput(width, height, gCtrl.tempRender, true);
        MBLR_BlendFrames(source, rows, width, height, n, depth, radius);
    }
    BFIO_Close(source);
    if (!Failed()) WriteResult(output, rows, width, height, gCtrl.tempRender);
    FreeRows(rows, height);
}

int32_t MBLR_MakeGlowKernel(double radius, uint8_t** kernel, int32_t reach) {
    double r = std::fabs(radius) + 1.0;
    if (!(r >= 2.0)) r = 2.0;   // also a radius that is not a number
    const double ln255 = std::log(255.0);
    const double s2 = r * r / (2.0 * ln255);
    // The reach is taken in floating point and limited before it becomes an integer: a huge radius (or an
    // infinite one) must not wrap into a negative or enormous kernel.
    double wanted = std::ceil(std::sqrt(2.0 * s2 * ln255) - 1e-9);
    if (reach < 2) reach = 2;
    if (!(wanted <= double(reach))) wanted = double(reach);
    const int32_t k = int32_t(wanted);
    auto* table = static_cast<uint8_t*>(Arena_Allocate(uint64_t(2 * k + 1)));
    *kernel = table;
    if (table == nullptr) {
        Err_ReportOutOfMemory(kMblrCode, 25, 2 * k + 1, nullptr);
        return 0;
    }
    table[k] = 255;
    for (int32_t i = 1; i <= k; ++i) {
        const uint8_t g = uint8_t(255.0 * std::exp(-double(i) * i / (2.0 * s2)));
        table[k - i] = table[k + i] = g;
    }
    return k;
}

namespace {

// The normalised colour of one sum set, dithered with the shared random state.
PixelWord Normalise(const uint32_t sums[3], uint32_t weightSum, uint32_t q) {
    if (sums[0] == 0 && sums[1] == 0 && sums[2] == 0) return 0;
    const uint32_t d = CMRA_NextRandom() >> 22;
    uint8_t c[3];
    if (q == 0) {
        for (int i = 0; i < 3; ++i) c[i] = uint8_t((sums[i] + ((uint64_t(d) * weightSum) >> 10)) / weightSum);
    } else {
        uint64_t divisor = (uint64_t(weightSum) * q) >> 12;
        if (divisor == 0) divisor = 1;
        for (int i = 0; i < 3; ++i) {
            const uint64_t v = (sums[i] + ((d * divisor) >> 10)) / divisor;
            c[i] = uint8_t(v > 255 ? 255 : v);
        }
    }
    return Pixel_Make(0, c[0], c[1], c[2]);
}

}  // namespace

void MBLR_GlowRow(PixelWord** window, PixelWord* scratch, const uint8_t* kernel, int32_t k, int32_t width,
                  int32_t height, int32_t y, float strength) {
    const uint32_t q = strength == 1.0f ? 0u : uint32_t(std::lround(4096.0 / std::sqrt(double(strength))));
    const int32_t j0 = y - k < 0 ? 0 : y - k;
    const int32_t j1 = y + k > height - 1 ? height - 1 : y + k;
    for (int32_t x = 0; x < width; ++x) {
        uint32_t sums[3] = {0, 0, 0}, weightSum = 0;
        for (int32_t j = j0; j <= j1; ++j) {
            const uint32_t g = kernel[k + y - j];
            weightSum += g;
            const PixelWord p = window[j - (y - k)][x];
            const uint32_t a = Pixel_Byte(p, 0);
            if ((p & ~Pixel_Make(255, 0, 0, 0)) == 0 || a == 0) continue;
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = Pixel_Byte(p, 1 + c) * g;
                sums[c] += a < 255 ? (v * (a + 1)) >> 8 : v;
            }
        }
        scratch[x] = Normalise(sums, weightSum, q);
    }
    PixelWord* top = window[0];
    for (int32_t x = 0; x < width; ++x) {
        uint32_t sums[3] = {0, 0, 0}, weightSum = 0;
        const int32_t i0 = x - k < 0 ? 0 : x - k;
        const int32_t i1 = x + k > width - 1 ? width - 1 : x + k;
        for (int32_t i = i0; i <= i1; ++i) {
            const uint32_t g = kernel[k + x - i];
            weightSum += g;
            const PixelWord p = scratch[i];
            if ((p & ~Pixel_Make(255, 0, 0, 0)) == 0) continue;
            for (int c = 0; c < 3; ++c) sums[c] += Pixel_Byte(p, 1 + c) * g;
        }
        top[x] = Normalise(sums, weightSum, q);
    }
}

void LENS_AddGlow(PixelWord* base, PixelWord glow) {
    uint8_t pixel[4];
    std::memcpy(pixel, base, 4);
    LENS_AddFlarePixel(pixel, (uint32_t(Pixel_Byte(glow, 1)) << 16) | (uint32_t(Pixel_Byte(glow, 2)) << 8) |
                                  Pixel_Byte(glow, 3));
    std::memcpy(base, pixel, 4);
}

void MBLR_GlowFrames(EngineFile* glow, EngineFile* base, EngineFile* output, float radius, float strength) {
    if (Failed()) return;
    uint8_t* kernel = nullptr;
    int32_t k = 0;
    int32_t n = 0, width = 0, height = 0, depth = 0;
    int32_t baseCount = 0, baseDepth = 0;
    bool glowOpen = false, baseOpen = false;
    PixelWord** window = nullptr;
    PixelWord* row = nullptr;
    int32_t windowRows = 0;
    glowOpen = BFIO_Open(glow);
    if (glowOpen && MBLR_ReadImageFileHeader(glow, &n, &width, &height, &depth) && n != 1)
        Err_ReportInternal(kMblrCode, 27, n, glow);
    if (!Failed()) PrepareOutput(width, height, gCtrl.tempRender, false);
    if (!Failed() && base != nullptr) {
        baseOpen = BFIO_Open(base);
        if (baseOpen && MBLR_ReadImageFileHeader(base, &baseCount, &width, &height, &baseDepth) && baseCount != 1)
            Err_ReportInternal(kMblrCode, 28, baseCount, base);
    }
    if (!Failed()) {
        k = MBLR_MakeGlowKernel(radius, &kernel, std::max(width, height));
        windowRows = 2 * k + 1;
    }
    if (!Failed()) {
        window = NewRows(windowRows, width);
        PixelWord** single = window != nullptr ? NewRows(1, width) : nullptr;
        if (single != nullptr) {
            row = single[0];
            Arena_Free(single);
        }
        if (window == nullptr || row == nullptr) Err_ReportOutOfMemory(kMblrCode, 29, int64_t(2 * k + 2) * width * 4, glow);
    }
    auto rotate = [&]() {
        PixelWord* first = window[0];
        std::memmove(window, window + 1, size_t(windowRows - 1) * sizeof(PixelWord*));
        window[windowRows - 1] = first;
    };
    if (!Failed()) {
        ResetRunState(glow);
        if (baseOpen) ResetRunState(base);
        for (int32_t i = 0; i < k && !Failed(); ++i) {
            rotate();
            if (i < height) ReadRow(glow, window[windowRows - 1], width, depth);
        }
        EngineFile* rendered = ResultFile(output, gCtrl.tempRender);
        if (!Failed()) Out_BeginFrame(rendered);
        Stat_SetSimpleStatus(kGlowing, kScanline, 0, height, 0, uint32_t(height), 0);
        for (int32_t y = 0; y < height && !Failed(); ++y) {
            rotate();
            if (y + k < height) ReadRow(glow, window[windowRows - 1], width, depth);
            MBLR_GlowRow(window, row, kernel, k, width, height, y, strength);
            if (baseOpen) ReadRow(base, row, width, baseDepth);
            else std::memset(row, 0, size_t(width) * 4);
            for (int32_t x = 0; x < width; ++x)
                if (window[0][x] != 0) LENS_AddGlow(&row[x], window[0][x]);
            EngineRect band{y, 0, y + 1, width, width, 1};
            PixelWord* rows[1] = {row};
            Out_WriteBand(rendered, reinterpret_cast<BandRows>(rows), &band, true, true);
            Stat_UpdateStageProgress(uint32_t(y + 1), y);
            CMRA_Poll();
        }
        Out_EndFrame(rendered);
        FinishResult(rendered, output, gCtrl.tempRender);
    }
    if (glowOpen) BFIO_Close(glow);
    if (baseOpen) BFIO_Close(base);
    FreeRows(window, window != nullptr ? windowRows : 0);
    Arena_Free(row);
    Arena_Free(kernel);
}
