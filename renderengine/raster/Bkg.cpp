// What is seen where no surface is: the sky and ground gradients, background glows behind a band's pixels
// and foreground glows over them, the colour a missing ray sees, the quantising of float colours into pixels,
// and the three background fills of a band.
#include <cmath>
#include <cstring>

#include "renderengine/services/Bfio.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/post/Lens.h"
#include "renderengine/control/Light.h"
#include "renderengine/output/Out.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/control/World.h"

namespace {

bool Failed() { return Err_Aborted(); }

uint32_t Byte(uint32_t w, int i) { return Pixel_Byte(w, i); }

// The world-space direction of a camera-space direction and the sine of its elevation.
void Elevation(const double d[3], double W[3], double* e) {
    const double* m = gCamera.viewMatrix;
    for (int i = 0; i < 3; ++i) W[i] = d[0] * m[i * 4 + 0] + d[1] * m[i * 4 + 1] + d[2] * m[i * 4 + 2];
    const double length = std::sqrt(W[0] * W[0] + W[1] * W[1] + W[2] * W[2]);
    *e = length > 0.0 ? W[1] / length : 0.0;
}

float Shaped(float t, float exponent) { return exponent == 1.0f ? t : std::pow(t, exponent); }

void SkyRule(const SkySettings* sky, float colour[4], double e) {
    const float t = e <= 0.0 ? 1.0f : Shaped(float(1.0 - e), sky->skyExponent);
    colour[0] = 1.0f;
    for (int k = 0; k < 3; ++k) colour[k + 1] = sky->zenith[k] + t * sky->skyChange[k];
}

void GroundRule(const SkySettings* sky, float colour[4], double e) {
    if (!(e < 0.0)) return;
    const float t = Shaped(float(1.0 + e), sky->groundExponent);
    colour[0] = 1.0f;
    for (int k = 0; k < 3; ++k) colour[k + 1] = sky->nadir[k] + t * sky->groundChange[k];
}

void AccumulateGlows(GlowRecord* list, float colour[4], float x, float y, float* added) {
    for (GlowRecord* g = list; g != nullptr && !Failed(); g = g->next) {
        const float a = Shade_AccumulateVolumeSample(g, colour, x * g->xScale + g->xOffset, y * g->yScale + g->yOffset,
                                                     g->parameters[0], g->parameters[1], g->parameters[2]);
        if (added != nullptr) *added += a;
    }
}

uint32_t DitherOffset() { return gFrame.word3Bit18 ? CMRA_NextRandom() >> 28 : 8; }

void ServiceHost() { RLOP_Poll(); }

// The background B put behind the pixel P (neither premultiplied).
PixelWord Behind(PixelWord p, PixelWord b) {
    const uint32_t pa = Byte(p, 0), ba = Byte(b, 0);
    if (pa == 0) return b;
    const uint32_t s = pa + ba;
    uint32_t out[3];
    for (int c = 1; c <= 3; ++c)
        out[c - 1] = s > 255 ? (Byte(b, c) * (255 - pa) + Byte(p, c) * pa) / 255 : (Byte(b, c) * ba + Byte(p, c) * pa) / s;
    return Pixel_Make(uint8_t(pa > ba ? pa : ba), uint8_t(out[0]), uint8_t(out[1]), uint8_t(out[2]));
}

uint32_t MaxColour(uint32_t w) {
    uint32_t m = Byte(w, 1);
    if (Byte(w, 2) > m) m = Byte(w, 2);
    if (Byte(w, 3) > m) m = Byte(w, 3);
    return m;
}

uint8_t Clamp255(uint32_t v) { return uint8_t(v > 255 ? 255 : v); }

}  // namespace

void Bkg_SkySettingsOfFrame(SkySettings* sky) {
    const FrameWorld& w = gWorld;
    *sky = SkySettings{};
    sky->xOffset = w.gradientMapping[0];
    sky->yOffset = w.gradientMapping[1];
    sky->xScale = w.gradientMapping[2];
    sky->yScale = w.gradientMapping[3];
    sky->horizontalStep = w.gradientMapping[4];
    sky->verticalStep = w.gradientMapping[5];
    sky->skyExponent = w.gradient1Value;
    sky->groundExponent = w.gradient2Value;
    for (int k = 0; k < 3; ++k) {
        sky->zenith[k] = w.gradient1Base[k];
        sky->skyChange[k] = w.gradient1Span[k];
        sky->nadir[k] = w.gradient2Base[k];
        sky->groundChange[k] = w.gradient2Span[k];
    }
    sky->skyOn = w.gradient1On ? 1 : 0;
    sky->groundOn = w.gradient2On ? 1 : 0;
}

void Bkg_SkyColorAtScreen(const SkySettings* sky, float colour[4], float x, float y) {
    if (!sky->skyOn && !sky->groundOn) return;
    const double d[3] = {double(x * sky->xScale + sky->xOffset), double(y * sky->yScale + sky->yOffset), 1.0};
    double W[3], e;
    Elevation(d, W, &e);
    if (sky->skyOn) SkyRule(sky, colour, e);
    if (!sky->groundOn) return;
    const int32_t n = int32_t(gFrame.grid);
    if (n <= 1) {
        GroundRule(sky, colour, e);
        return;
    }
    const double h = sky->horizontalStep, v = sky->verticalStep;
    const double corners[4] = {W[1], W[1] + h, W[1] + v, W[1] + h + v};
    int below = 0;
    for (double c : corners) below += c < 0.0 ? 1 : 0;
    if (below == 0 || below == 4) {
        GroundRule(sky, colour, e);
        return;
    }
    int count = 0;
    for (int32_t r = 0; r < n; ++r)
        for (int32_t k = 0; k < n; ++k) count += W[1] + r * (v / n) + k * (h / n) < 0.0 ? 1 : 0;
    if (count == 0) return;
    const float frac = float(count) / float(n * n);
    const float s = colour[0] + frac;
    for (int k = 0; k < 3; ++k) {
        const float H = sky->nadir[k] + sky->groundChange[k];
        colour[k + 1] = s > 1.0f ? frac * H + (1.0f - frac) * colour[k + 1] : (frac * H + colour[0] * colour[k + 1]) / s;
    }
    colour[0] = s > 1.0f ? 1.0f : s;
}

void Bkg_SkyColorForRay(float colour[4], float x, float y, float z) {
    const uint8_t* bg = gWorld.backgroundColour;
    colour[0] = 1.0f;
    for (int k = 0; k < 3; ++k) colour[k + 1] = ByteToUnit[bg[k + 1]];
    SkySettings sky;
    Bkg_SkySettingsOfFrame(&sky);
    if (sky.skyOn || sky.groundOn) {
        const double d[3] = {x, y, z};
        double W[3], e;
        Elevation(d, W, &e);
        if (sky.skyOn) SkyRule(&sky, colour, e);
        if (sky.groundOn) GroundRule(&sky, colour, e);
    }
    if (gBackgroundGlows != nullptr && z > 0.0f) {
        const EngineRect& r = gFrame.sampleRect;
        const float s = float(gCamera.projectionScale / (double(z) * double(gFrame.grid == 0 ? 1 : gFrame.grid)));
        const float sx = x * s + float(r.left) + float(r.width) * 0.5f;
        const float sy = y * s + float(r.top) + float(r.height) * 0.5f;
        AccumulateGlows(gBackgroundGlows, colour, sx, sy, nullptr);
    }
}

PixelWord Bkg_QuantizeColor(const float colour[4]) {
    const int32_t offset = int32_t(DitherOffset());
    uint8_t bytes[4];
    for (int k = 0; k < 4; ++k) {
        const double scaled = double(colour[k]) * 4080.0;
        const int32_t value = int32_t(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5);
        const int32_t b = (value + offset) / 16;
        bytes[k] = uint8_t(b < 0 ? 0 : (b > 255 ? 255 : b));
    }
    return Pixel_Make(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void Bkg_ComposeBackgroundPixel(const SkySettings* sky, PixelWord* pixel, float x, float y) {
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (sky->skyOn || sky->groundOn) Bkg_SkyColorAtScreen(sky, colour, x, y);
    AccumulateGlows(gBackgroundGlows, colour, x, y, nullptr);
    if (!(colour[0] > 0.0f)) return;
    const PixelWord b = Bkg_QuantizeColor(colour);
    if (Byte(b, 0) == 0) return;
    *pixel = Behind(*pixel, b);
}

void Bkg_ApplyForegroundGlows(BandRecord* band, PixelWord* pixel, float x, float y, int32_t rowInBand) {
    float colour[4];
    for (int k = 0; k < 4; ++k) colour[k] = ByteToUnit[Byte(*pixel, k)];
    float g = 0.0f;
    AccumulateGlows(gForegroundGlows, colour, x, y, &g);
    if (!(g > 0.0f)) return;
    if (colour[0] == 0.0f) {
        *pixel = 0;
    } else {
        *pixel = Bkg_QuantizeColor(colour);
        if (Byte(*pixel, 0) == 0) *pixel = 0;
    }
    if (!gFrame.toQfx || band == nullptr) return;
    // The float buffers have a one-pixel border when the frame is anti-aliased.
    const int32_t border = gFrame.subSampling ? 1 : 0;
    const int32_t column = int32_t(x) - band->outputRect.left + border;
    const int32_t row = rowInBand + border;
    const int32_t columns = int32_t(uint32_t(gFrame.sampleRect.width) >> gFrame.gridShift);
    const int32_t rows = int32_t(uint32_t(band->sampleRect.height) >> gFrame.gridShift);
    if (column < 0 || column >= columns || row < 0 || row >= rows) return;
    const QfxChannelState& q = gQfxChannelState;
    const OutputBuffer* buffers[4] = {q.floatChannel, nullptr, nullptr, nullptr};
    for (int k = 0; k < 3; ++k)
        if (q.warps[k].slot >= 0) buffers[k + 1] = q.warps[k].weight;
    for (const OutputBuffer* b : buffers) {
        if (b == nullptr || b->rows == nullptr || b->rows[row] == nullptr) continue;
        float& value = static_cast<float*>(b->rows[row])[column];
        value = g > 0.9999f ? 0.0f : value * (1.0f - g);
    }
}

// --- Band fills -------------------------------------------------------------------------------------------------
// The fills run after sampling, so they walk the band's output pixels; screen positions are output columns
// and rows, as the sky mapping and the lens-flare image are laid out.

void Bkg_FillBand(BandRecord* band, bool composeBackground) {
    SkySettings sky;
    Bkg_SkySettingsOfFrame(&sky);
    const EngineRect& r = band->outputRect;
    for (int32_t i = 0; i < r.height && !Failed(); ++i) {
        auto* row = reinterpret_cast<PixelWord*>(band->colourRows[i]);
        const float y = float(r.top + i);
        for (int32_t j = 0; j < r.width; ++j) {
            const float x = float(r.left + j);
            if (composeBackground && Byte(row[j], 0) < 255) Bkg_ComposeBackgroundPixel(&sky, &row[j], x, y);
            if (gForegroundGlows != nullptr) Bkg_ApplyForegroundGlows(band, &row[j], x, y, i);
        }
        ServiceHost();
    }
}

void Bkg_FillBandBlackWhite(BandRecord* band, bool composeBackground) {
    SkySettings sky;
    Bkg_SkySettingsOfFrame(&sky);
    const EngineRect& r = band->outputRect;
    for (int32_t i = 0; i < r.height && !Failed(); ++i) {
        auto* row = reinterpret_cast<PixelWord*>(band->colourRows[i]);
        const float y = float(r.top + i);
        for (int32_t j = 0; j < r.width; ++j) {
            const float x = float(r.left + j);
            if (composeBackground && row[j] == 0) {
                PixelWord b = 0;
                Bkg_ComposeBackgroundPixel(&sky, &b, x, y);
                if (Byte(b, 0) != 0) row[j] = Pixel_Make(255, uint8_t(Byte(b, 1)), uint8_t(Byte(b, 2)), uint8_t(Byte(b, 3)));
            }
            if (gForegroundGlows != nullptr) {
                PixelWord g = 0;
                Bkg_ApplyForegroundGlows(band, &g, x, y, i);
                if (Byte(g, 0) != 0) row[j] = Pixel_Make(255, uint8_t(Byte(g, 1)), uint8_t(Byte(g, 2)), uint8_t(Byte(g, 3)));
            }
        }
        ServiceHost();
    }
}

void Bkg_AddFlareBehind(PixelWord* pixel, uint32_t* filter, uint32_t flare) {
    if (flare == 0) return;
    const uint32_t v[3] = {(flare >> 24) & 255, (flare >> 16) & 255, (flare >> 8) & 255};
    uint8_t p[4], q[4];
    std::memcpy(p, pixel, 4);
    std::memcpy(q, filter, 4);
    const uint32_t a = q[0];
    if (a == 0) {
        *pixel = Pixel_Make(255, uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]));
        *filter = 0xffffffffu;
        return;
    }
    uint32_t sum[3];
    for (int c = 0; c < 3; ++c) sum[c] = (q[c + 1] * (v[c] + 1)) / 256 + p[c + 1];
    if (a == 255) {
        for (int c = 0; c < 3; ++c) p[c + 1] = Clamp255(sum[c]);
    } else {
        const uint32_t f = 256 - a;
        p[0] = uint8_t((p[0] * a + 255 * f) / 256);
        for (int c = 0; c < 3; ++c) {
            p[c + 1] = Clamp255((a * sum[c] + v[c] * f) / 256);
            q[c + 1] = uint8_t((q[c + 1] * a + 255 * f) / 256);
        }
        q[0] = 255;
    }
    std::memcpy(pixel, p, 4);
    std::memcpy(filter, q, 4);
}

void Bkg_FillBandLayered(BandRecord* band) {
    SkySettings sky;
    Bkg_SkySettingsOfFrame(&sky);
    const EngineRect& r = band->outputRect;
    EngineFile* flares = gLights.glowLensEffects != 0 ? LENS_FlareFile(1) : nullptr;
    bool opened = false;
    if (flares != nullptr) {
        opened = BFIO_Open(flares);
        const int64_t at = int64_t(r.top - gFrame.frameRect.top) * gFrame.frameRect.width * 4;
        if (opened && !Failed()) BFIO_Seek(flares, at > 0 ? at : 0);
    }
    const int32_t* inv = gFrame.gammaBOn ? gFrame.encodeB : nullptr;
    for (int32_t i = 0; i < r.height && !Failed(); ++i) {
        auto* row = reinterpret_cast<PixelWord*>(band->colourRows[i]);
        uint32_t* filters = band->filterRows[i];
        const float y = float(r.top + i);
        for (int32_t j = 0; j < r.width; ++j) {
            const float x = float(r.left + j);
            PixelWord b = 0;
            Bkg_ComposeBackgroundPixel(&sky, &b, x, y);
            if (opened) {
                uint32_t v = BFIO_ReadInt32(flares);
                if (v != 0) {
                    if (inv != nullptr) {
                        const uint32_t d = DitherOffset();
                        for (int shift = 8; shift <= 24; shift += 8) {
                            const uint32_t c = (v >> shift) & 255;
                            const uint32_t encoded = (d + uint32_t(inv[16 * c])) / 16;
                            v = (v & ~(255u << shift)) | (uint32_t(Clamp255(encoded)) << shift);
                        }
                    }
                    Bkg_AddFlareBehind(&row[j], &filters[j], v);
                }
            }
            PixelWord p = row[j];
            if (Byte(p, 0) == 0) {
                p = b;
            } else {
                uint8_t pb[4];
                std::memcpy(pb, &p, 4);
                const uint32_t f = filters[j];
                const uint32_t maxFilter = MaxColour(f);
                const uint32_t ba = Byte(b, 0);
                uint32_t c = 0;
                if (maxFilter != 0) {
                    if (ba == 0) {
                        c = maxFilter;
                    } else if (ba == 255) {
                        for (int k = 1; k <= 3; ++k) pb[k] = Clamp255(pb[k] + Byte(f, k) * Byte(b, k) / 255);
                    } else {
                        c = (255 - ba) * maxFilter / 255;
                        for (int k = 1; k <= 3; ++k) pb[k] = Clamp255(pb[k] + Byte(f, k) * Byte(b, k) * ba / 65025);
                    }
                }
                std::memcpy(&p, pb, 4);
                if (pb[0] < 255 && ba != 0) p = Behind(p, b);
                if (c != 0) {
                    std::memcpy(pb, &p, 4);
                    const uint32_t top = MaxColour(p);
                    if (top < 255) {
                        uint32_t k;
                        if (top == 0) {
                            k = 255 - c;
                        } else {
                            k = 255 - (c < 255 - top ? c : 255 - top);
                            for (int ch = 1; ch <= 3; ++ch) pb[ch] = Clamp255(pb[ch] * 255 / k);
                        }
                        pb[0] = uint8_t(pb[0] * k / 255);
                    }
                    std::memcpy(&p, pb, 4);
                }
            }
            row[j] = p;
            if (gForegroundGlows != nullptr) Bkg_ApplyForegroundGlows(band, &row[j], x, y, i);
        }
        ServiceHost();
    }
    if (opened) BFIO_Close(flares);
}

void Bkg_FillBandBackground(BandRecord* band) {
    const FrameSettings& f = gFrame;
    if (Failed() || gCtrl.glowLayer != 0 || f.depthPass) return;
    if (!f.layersSampledSeparately && gForegroundGlows == nullptr) return;
    if (f.layerMode && f.layersSampledSeparately) Bkg_FillBandLayered(band);
    else if (f.bwImage) Bkg_FillBandBlackWhite(band, f.layersSampledSeparately);
    else Bkg_FillBand(band, f.layersSampledSeparately);
    band->content = 1;
}
