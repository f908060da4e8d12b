// Pixel sampling: a band's sub-samples reduced by box filters to a double grid and filtered into output
// pixels in place (Average, Oversample, Adaptive; plain, dithered or in linear light), and the layer filters
// applied to the colour rows.
#include <cstring>

#include "renderengine/control/Cmra.h"
#include "renderengine/services/Err.h"
#include "renderengine/services/PStr.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/services/Stat.h"

namespace {

bool Failed() { return Err_Aborted(); }

uint32_t A(uint32_t w) { return Pixel_Byte(w, 0); }
uint32_t C(uint32_t w, int c) { return Pixel_Byte(w, c); }
PixelWord Make(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return Pixel_Make(uint8_t(a), uint8_t(r), uint8_t(g), uint8_t(b));
}

// The gamma tables of linear light: byte to 0..4080 and 0..4096 back to sixteenths of a byte.
const int32_t* Fwd() { return gFrame.linearB; }
const int32_t* Inv() { return gFrame.encodeB; }
bool LinearLight() { return gFrame.gammaBOn && Fwd() != nullptr && Inv() != nullptr; }

FilterForm FinalForm() {
    if (LinearLight()) return FilterForm::kLinear;
    return gFrame.word3Bit18 ? FilterForm::kDithered : FilterForm::kPlain;
}
FilterForm BoxForm() { return LinearLight() ? FilterForm::kLinear : FilterForm::kPlain; }

FilterKind FrameFilter() {
    if (gFrame.adaptive) return FilterKind::kAdaptive;
    return gFrame.oversampling ? FilterKind::kOversample : FilterKind::kAverage;
}

// The samples of a window: n rows of n words.
template <int N>
struct Window {
    uint32_t w[N * N];
    explicit Window(const uint32_t* const* rows) {
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c) w[r * N + c] = rows[r][c];
    }
    bool AllEqual() const {
        for (int i = 1; i < N * N; ++i)
            if (w[i] != w[0]) return false;
        return true;
    }
    bool Empty() const {
        for (uint32_t v : w)
            if (v != 0) return false;
        return true;
    }
};

// The box rules over n = 4 or 16 samples (shift 2 or 4). Plain and linear-light forms; dithered adds noise.
template <int N>
PixelWord BoxRule(const Window<N>& win, FilterForm form, bool shortcut) {
    constexpr uint32_t kCount = N * N;
    constexpr uint32_t kShift = N == 2 ? 2 : 4;
    constexpr uint32_t kFull = 255 * kCount;
    if (shortcut && win.AllEqual()) return win.w[0];
    uint32_t S = 0;
    for (uint32_t v : win.w) S += A(v);
    if (form == FilterForm::kLinear) {
        if (win.Empty()) return 0;
        const int32_t* fwd = Fwd();
        const int32_t* inv = Inv();
        const uint32_t n = CMRA_NextRandom() >> 28;
        uint32_t out[3];
        if (S == kFull) {
            for (int c = 1; c <= 3; ++c) {
                uint32_t sum = 0;
                for (uint32_t v : win.w) sum += uint32_t(fwd[C(v, c)]);
                out[c - 1] = (n + uint32_t(inv[sum >> kShift])) >> 4;
            }
            return Make(255, out[0], out[1], out[2]);
        }
        uint64_t T = 0;
        for (uint32_t v : win.w) T += uint32_t(fwd[A(v)]);
        const uint32_t t = n + uint32_t(inv[T / kCount]);
        if (t < 16) return 0;
        for (int c = 1; c <= 3; ++c) {
            uint64_t sum = 0;
            for (uint32_t v : win.w) sum += uint64_t(fwd[A(v)]) * uint32_t(fwd[C(v, c)]);
            out[c - 1] = (n + uint32_t(inv[sum / T])) >> 4;
        }
        return Make(t >> 4, out[0], out[1], out[2]);
    }
    uint32_t n = 0;
    if (form == FilterForm::kDithered) {
        if (win.Empty()) return 0;
        n = CMRA_NextRandom() >> (32 - kShift);
    }
    uint32_t out[3];
    if (S == kFull) {
        for (int c = 1; c <= 3; ++c) {
            uint32_t sum = 0;
            for (uint32_t v : win.w) sum += C(v, c);
            out[c - 1] = (sum + n) >> kShift;
        }
        return Make(255, out[0], out[1], out[2]);
    }
    const uint32_t alpha = (S + n) >> kShift;
    if (alpha == 0) return 0;
    for (int c = 1; c <= 3; ++c) {
        uint32_t sum = 0;
        for (uint32_t v : win.w) sum += C(v, c) * A(v);
        out[c - 1] = (sum + ((S * n) >> kShift)) / S;
    }
    return Make(alpha, out[0], out[1], out[2]);
}

// --- Adaptive ---------------------------------------------------------------------------------------------------

struct Weighted {
    uint64_t weight = 0;
    uint64_t sum[3] = {0, 0, 0};
};

bool IsCentre(int r, int c) { return (r == 1 || r == 2) && (c == 1 || c == 2); }

void AddSample(Weighted& acc, uint32_t v, bool linear) {
    if (v == 0) return;
    const int32_t* fwd = Fwd();
    const uint32_t a = A(v);
    const bool full = a == 255;
    const uint32_t weight = linear ? (full ? 4096u : uint32_t(fwd[a]) + 16) : (full ? 256u : a + 1);
    acc.weight += weight;
    for (int c = 1; c <= 3; ++c) acc.sum[c - 1] += uint64_t(linear ? uint32_t(fwd[C(v, c)]) : C(v, c)) * weight;
}

PixelWord Adaptive(const Window<4>& win, FilterForm form) {
    const bool linear = form == FilterForm::kLinear;
    const bool dither = gFrame.word3Bit18;
    const int32_t* fwd = Fwd();
    if (win.Empty()) return 0;
    Weighted centre;
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) AddSample(centre, win.w[r * 4 + c], linear);
    Weighted total = centre;
    if (centre.weight != 0) {
        uint64_t m[3];
        for (int k = 0; k < 3; ++k) m[k] = centre.sum[k] / centre.weight;
        const bool adaptiveLinear = gFrame.fullOutputRange;
        const int64_t low = gFrame.outputLow, high = gFrame.outputHigh, range = gFrame.outputSpan;
        // A pulled colour is scaled like a full sample's weighted colour (x 256, or x 4096 in linear light), so
        // that a flat neighbourhood keeps its colour.
        const int64_t top = linear ? 4096 : 256;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                if (IsCentre(r, c)) continue;
                const uint32_t v = win.w[r * 4 + c];
                if (v == 0) continue;
                const uint32_t a = A(v);
                const bool full = a == 255;
                int64_t col[3];
                int64_t d = 0;
                for (int k = 0; k < 3; ++k) {
                    col[k] = linear ? fwd[C(v, k + 1)] : C(v, k + 1);
                    int64_t diff = col[k] - int64_t(m[k]);
                    if (diff < 0) diff = -diff;
                    if (diff > d) d = diff;
                }
                const uint32_t weight = linear ? (full ? 4096u : uint32_t(fwd[a]) + 16) : (full ? 256u : a + 1);
                total.weight += weight;
                for (int k = 0; k < 3; ++k) {
                    const int64_t mk = int64_t(m[k]);
                    uint64_t value;
                    if (adaptiveLinear) {
                        value = uint64_t(col[k] * d + mk * (top - d));
                        if (!full) value = linear ? (uint64_t(fwd[a]) + 16) * (value >> 12) : (value * (a + 1)) >> 8;
                    } else {
                        int64_t blended;
                        if (d <= low) blended = mk;
                        else if (d >= high) blended = col[k];
                        else blended = (col[k] * (d - low) + mk * (range - (d - low))) / range;
                        value = uint64_t(blended) * weight;
                    }
                    total.sum[k] += value;
                }
            }
    } else {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (!IsCentre(r, c)) AddSample(total, win.w[r * 4 + c], linear);
    }
    const uint64_t T = total.weight;
    if (T == 0) return 0;
    const uint64_t fullWeight = linear ? 65536 : 4096;
    uint32_t out[3];
    if (T == fullWeight) {
        if (linear) {
            const uint32_t n = dither ? CMRA_NextRandom() >> 28 : 8;
            for (int k = 0; k < 3; ++k) out[k] = (n + uint32_t(Inv()[total.sum[k] / 65536])) >> 4;
        } else {
            const uint64_t n = dither ? CMRA_NextRandom() >> 20 : 2048;
            for (int k = 0; k < 3; ++k) out[k] = uint32_t((total.sum[k] + n) >> 12);
        }
        return Make(255, out[0], out[1], out[2]);
    }
    const uint64_t n = dither ? CMRA_NextRandom() >> 28 : 8;
    if (linear) {
        const uint64_t index = T / 16 > 4096 ? 4096 : T / 16;
        const uint64_t t = n + uint64_t(Inv()[index]);
        if (t < 16) return 0;
        for (int k = 0; k < 3; ++k) {
            uint64_t i = total.sum[k] / T;
            if (i > 4096) i = 4096;
            out[k] = uint32_t((n + uint64_t(Inv()[i])) >> 4);
        }
        return Make(uint32_t(t >> 4), out[0], out[1], out[2]);
    }
    if (n + T <= 16) return 0;
    for (int k = 0; k < 3; ++k) out[k] = uint32_t((total.sum[k] + ((T * n) >> 4)) / T);
    return Make(uint32_t((n + T - 15) >> 4), out[0], out[1], out[2]);
}

void ServiceHost(uint32_t height, uint32_t done) {
    if (CMRA_ProgressRequested()) Stat_UpdateProgress(height, done, int32_t(gFrame.facetTotal));
    RLOP_Poll();
}

// Reduces each group of F rows to two rows of the double grid, in place.
void ReduceRows(uint32_t** rows, uint32_t height, uint32_t width, FilterForm form) {
    const uint32_t F = gFrame.grid;
    for (uint32_t g = 0; g < height + 2 && !Failed(); ++g) {
        uint32_t** group = rows + g * F;
        uint32_t** out = rows + 2 * g;
        uint32_t b = F;
        uint32_t samples = (width + 2) * F;
        while (b > 4) {
            for (uint32_t k = 0; k < b / 4; ++k) {
                uint32_t* target = out[k];
                const uint32_t* src[4] = {group[4 * k], group[4 * k + 1], group[4 * k + 2], group[4 * k + 3]};
                for (uint32_t j = 0; j < samples / 4; ++j) {
                    const uint32_t* at[4] = {src[0] + 4 * j, src[1] + 4 * j, src[2] + 4 * j, src[3] + 4 * j};
                    target[j] = Sample_Box4(at, form);
                }
            }
            group = out;
            b /= 4;
            samples /= 4;
        }
        if (b == 4) {
            for (uint32_t k = 0; k < 2; ++k) {
                uint32_t* target = out[k];
                const uint32_t* src[2] = {group[2 * k], group[2 * k + 1]};
                for (uint32_t j = 0; j < samples / 2; ++j) {
                    const uint32_t* at[2] = {src[0] + 2 * j, src[1] + 2 * j};
                    target[j] = Sample_Box2(at, form);
                }
            }
        }
        ServiceHost(height, (g + 1) / 2);
    }
}

// The final filter from the double grid into output rows 0 .. height - 1.
void FilterRows(uint32_t** rows, uint32_t height, uint32_t width, FilterKind kind, FilterForm form) {
    for (uint32_t i = 0; i < height && !Failed(); ++i) {
        uint32_t* target = rows[i];
        const uint32_t* src[4] = {rows[2 * i + 1], rows[2 * i + 2], rows[2 * i + 3], rows[2 * i + 4]};
        for (uint32_t j = 0; j < width; ++j) {
            const uint32_t* at[4] = {src[0] + 2 * j + 1, src[1] + 2 * j + 1, src[2] + 2 * j + 1, src[3] + 2 * j + 1};
            target[j] = Sample_FilterPixel(at, kind, form);
        }
        ServiceHost(height, (height + i + 1) / 2);
    }
}

uint32_t OutputHeight(const BandRecord* band) { return uint32_t(band->outputRect.height); }
uint32_t OutputWidth(const BandRecord* band) { return uint32_t(band->outputRect.width); }

}  // namespace

PixelWord Sample_Box4(const uint32_t* const rows[4], FilterForm form) {
    return BoxRule<4>(Window<4>(rows), form, true);
}

PixelWord Sample_Box2(const uint32_t* const rows[2], FilterForm form) {
    return BoxRule<2>(Window<2>(rows), form, true);
}

PixelWord Sample_FilterPixel(const uint32_t* const rows[4], FilterKind kind, FilterForm form) {
    const Window<4> win(rows);
    switch (kind) {
        case FilterKind::kAverage: {
            const uint32_t* own[2] = {rows[1] + 1, rows[2] + 1};
            const Window<2> centre(own);
            return BoxRule<2>(centre, form, form == FilterForm::kLinear);
        }
        case FilterKind::kOversample: return BoxRule<4>(win, form, false);
        case FilterKind::kAdaptive: return Adaptive(win, form);
    }
    return 0;
}

void Sample_ReduceToDoubleGrid(BandRecord* band) {
    ReduceRows(band->colourRows, OutputHeight(band), OutputWidth(band), BoxForm());
}

void Sample_FilterBand(BandRecord* band) {
    FilterRows(band->colourRows, OutputHeight(band), OutputWidth(band), FrameFilter(), FinalForm());
}

void Sample_ReduceLayerToDoubleGrid(BandRecord* band) {
    ReduceRows(band->filterRows, OutputHeight(band), OutputWidth(band), FilterForm::kPlain);
}

void Sample_FilterLayerBand(BandRecord* band) {
    const FilterKind kind = FrameFilter() == FilterKind::kAdaptive ? FilterKind::kOversample : FrameFilter();
    const FilterForm form = gFrame.word3Bit18 ? FilterForm::kDithered : FilterForm::kPlain;
    FilterRows(band->filterRows, OutputHeight(band), OutputWidth(band), kind, form);
}

void Sample_ApplyLayer(BandRecord* band) {
    const uint32_t rows = uint32_t(band->sampleRect.height);
    uint32_t lastColour = 0, lastFilter = 0, lastResult = 0;
    bool remembered = false;
    for (uint32_t i = 0; i < rows && !Failed(); ++i) {
        uint32_t* colours = band->colourRows[i];
        uint32_t* filters = band->filterRows[i];
        const int32_t* range = Row_Range(filters, band->cellBytes);
        for (int32_t x = range[0]; x < range[1]; ++x) {
            if (colours[x] == 0) continue;
            const uint32_t filter = filters[x];
            filters[x] = 0;
            if (!remembered || colours[x] != lastColour || filter != lastFilter) {
                lastColour = colours[x];
                lastFilter = filter;
                lastResult = lastColour;
                Pix_ApplyLayer(&lastResult, filter);
                remembered = true;
            }
            colours[x] = lastResult;
        }
        RLOP_Poll();
    }
}

void Sample_BandPixels(BandRecord* band) {
    const FrameSettings& f = gFrame;
    if (f.depthPass) {
        Sample_BandDepth(band);
        return;
    }
    if (f.bwImage) {
        Sample_BandBlackWhite(band);
        return;
    }
    const uint32_t H = OutputHeight(band);
    const uint32_t colours[4] = {64, 128, 0, 255};
    unsigned char activity[kCountedStringBytes], noun[kCountedStringBytes];
    Stat_SetStatus(PStr_FromCStringInto("Sampling Pixels", activity), PStr_FromCStringInto("Facet", noun), 0,
                   int32_t(f.facetTotal), int32_t(f.facetTotal), H, uint32_t(f.frameRect.height), H, 0,
                   uint32_t(band->outputRect.top - f.frameRect.top),
                   uint32_t(band->outputRect.bottom - f.frameRect.top), colours);
    if (!Failed() && band->content != 0) {
        if (f.grid > 1) {
            if (f.layerMode) {
                if (f.layersSampledSeparately) {
                    Sample_ReduceLayerToDoubleGrid(band);
                    Sample_FilterLayerBand(band);
                } else {
                    Sample_ApplyLayer(band);
                }
            }
            Sample_ReduceToDoubleGrid(band);
            Sample_FilterBand(band);
        } else if (f.layerMode && !f.layersSampledSeparately) {
            Sample_ApplyLayer(band);
        }
    }
    Stat_CompleteProgress();
}
