// The glow pass of a band: before a layer's surfaces are shaded, the glows and volume lights seen between the
// previous layer's surface (or the eye) and this layer's surface (or far away) go into the colour and filter rows.
#include <algorithm>
#include <cstdint>

#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/control/Light.h"
#include "renderengine/services/Rle.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/post/Vol.h"

namespace {

constexpr double kFarDepth = 1e100;
constexpr float kColourScale = 4080.0f;

int32_t Round(float x) { return int32_t(x < 0.0f ? x - 0.5f : x + 0.5f); }

struct GlowResult {
    uint32_t colour = 0, filter = 0;
    bool touched = false;
};

GlowResult Sample(uint32_t farItem, uint32_t nearItem, int32_t x, int32_t y) {
    GlowResult g;
    g.touched = Shade_GlowSample(farItem, nearItem, double(x), double(y), &g.colour, &g.filter);
    return g;
}

// Rows of the band: item, previous layer's item, colour and filter words of band row r.
struct BandRow {
    uint32_t *items, *next, *colours, *filters;
};

BandRow RowOf(const ShadeContext* context, int32_t r) {
    return {context->itemRows[r], context->nextItemRows != nullptr ? context->nextItemRows[r] : nullptr,
            context->colourRows[r], context->filterRows[r]};
}

int32_t Grid() { return gFrame.grid < 1 ? 1 : int32_t(gFrame.grid); }

}  // namespace

bool Shade_GlowSample(uint32_t farItem, uint32_t nearItem, double x, double y, uint32_t* colour, uint32_t* filter) {
    // The sub-sample's line of sight: through the eye, or for a parallel camera through its point on the eye
    // plane, which the far point at depth 10^100 shares.
    double sx = x, sy = y;
    if (gCamera.generalProjection) {
        sx -= gCamera.centreX;
        sy -= gCamera.centreY;
    }
    double p0[3] = {0.0, 0.0, 0.0}, p1[3];
    if (gCamera.parallel) {
        p0[0] = sx * gCamera.farUnprojectX;
        p0[1] = sy * gCamera.farUnprojectY;
    }
    if (nearItem != 0) {
        const RenderFacet* nearFacet = Shade_FacetOfItem(nearItem & ~3u);
        if (nearFacet != nullptr) Map_UnprojectToPlane(nearFacet, &p0[0], &p0[1], &p0[2], x, y);
    }
    const RenderFacet* farFacet = farItem != 0 ? Shade_FacetOfItem(farItem) : nullptr;
    if (farFacet != nullptr) {
        Map_UnprojectToPlane(farFacet, &p1[0], &p1[1], &p1[2], x, y);
    } else {
        p1[0] = sx * gCamera.farUnprojectX;
        p1[1] = sy * gCamera.farUnprojectY;
        p1[2] = kFarDepth;
    }
    const bool glowRender = gCtrl.glowLayer != 0;
    float c = 0.0f, V[3] = {0.0f, 0.0f, 0.0f}, G[3] = {0.0f, 0.0f, 0.0f};
    bool touched = false;
    for (LightRecord* light = Light_FirstOfFrame(); light != nullptr; light = Light_Next(light)) {
        float a, rgb[3];
        if ((light->flags & kLightVolume) != 0 && light->volume != nullptr &&
            Vol_EvaluateLight(light, light->volume, 0, &a, &rgb[0], &rgb[1], &rgb[2], p0, p1)) {
            touched = true;
            if (glowRender) {
                c = std::min(c + a, 1.0f);
            } else {
                a = std::min(a, 1.0f);
                if (c == 0.0f) {
                    for (int k = 0; k < 3; ++k) V[k] = rgb[k];
                    c = a;
                } else {
                    for (int k = 0; k < 3; ++k) V[k] = (a * rgb[k] + c * V[k]) / (a + c);
                    c = std::min(a + c, 1.0f);
                }
            }
        }
        if ((light->flags & kLightGlow) != 0 && light->glow != nullptr && !glowRender &&
            Vol_EvaluateLight(light, light->glow, 0, &a, &rgb[0], &rgb[1], &rgb[2], p0, p1)) {
            touched = true;
            const bool adds = (light->glow->flags & kVolumeGlowsAdd) != 0;
            for (int k = 0; k < 3; ++k) G[k] = adds ? G[k] + rgb[k] * a : std::max(G[k], rgb[k] * a);
        }
    }
    if (!touched) {
        *colour = *filter = 0;
        return false;
    }
    int32_t channel[3];
    for (int k = 0; k < 3; ++k) channel[k] = Round(std::min(G[k] + V[k] * c, 1.0f) * kColourScale);
    const int32_t f = Round((1.0f - c) * kColourScale);
    if (gShadeFrame.outputCurve != nullptr)
        for (int32_t& v : channel) v = gShadeFrame.outputCurve[std::clamp(v, 0, 4080)];
    const int32_t d = gShadeFrame.dither ? int32_t(CMRA_NextRandom() >> 28) : 8;
    auto byte = [d](int32_t v) { return uint8_t(std::clamp((v + d) >> 4, 0, 255)); };
    *colour = Pixel_Make(255, byte(channel[0]), byte(channel[1]), byte(channel[2]));
    const uint8_t fb = byte(f);
    *filter = Pixel_Make(255, fb, fb, fb);
    return true;
}

void Shade_GlowBandFirst(ShadeContext* context) {
    const int32_t* band = context->bandRect;
    for (int32_t r = 0; r < band[5] && !Err_Aborted(); ++r) {
        const BandRow row = RowOf(context, r);
        for (int32_t i = 0; i < band[4]; ++i)
            Shade_GlowSample(row.items[i], 0, double(band[1] + i), double(band[0] + r), &row.colours[i],
                             &row.filters[i]);
        Shade_ServiceHost(r + 1);
    }
}

void Shade_GlowBandBehind(ShadeContext* context) {
    const int32_t* band = context->bandRect;
    for (int32_t r = 0; r < band[5] && !Err_Aborted(); ++r) {
        const BandRow row = RowOf(context, r);
        for (int32_t i = 0; i < band[4]; ++i) {
            if (row.next == nullptr || row.next[i] == 0) continue;
            uint32_t c, f;
            if (Shade_GlowSample(row.items[i], row.next[i], double(band[1] + i), double(band[0] + r), &c, &f))
                RLOP_AddLayerBehind(&row.colours[i], &row.filters[i], c, f);
        }
        Shade_ServiceHost(r + 1);
    }
}

// Within one pixel the glow depends only on the surfaces, so each distinct item word (or pair of words behind)
// is evaluated once, at its first sub-sample; the last two are remembered.
namespace {

struct Memo {
    struct Entry {
        uint32_t item = 0, next = 0;
        GlowResult result;
        bool valid = false;
    } current, previous;

    const GlowResult& Find(uint32_t item, uint32_t next, int32_t x, int32_t y) {
        if (current.valid && current.item == item && current.next == next) return current.result;
        if (previous.valid && previous.item == item && previous.next == next) return previous.result;
        previous = current;
        current = Entry{item, next, Sample(item, next, x, y), true};
        return current.result;
    }
};

template <bool kBehind>
void GlowPixels(ShadeContext* context) {
    const int32_t* band = context->bandRect;
    const int32_t s = Grid();
    for (int32_t top = 0; top < band[5] && !Err_Aborted(); top += s) {
        const int32_t bottom = std::min(top + s, band[5]);
        for (int32_t left = 0; left < band[4]; left += s) {
            const int32_t right = std::min(left + s, band[4]);
            Memo memo;
            for (int32_t r = top; r < bottom; ++r) {
                const BandRow row = RowOf(context, r);
                for (int32_t i = left; i < right; ++i) {
                    const uint32_t next = kBehind ? (row.next != nullptr ? row.next[i] : 0u) : 0u;
                    if (kBehind && next == 0) continue;
                    const GlowResult& g = memo.Find(row.items[i], next, band[1] + i, band[0] + r);
                    if (!kBehind) {
                        row.colours[i] = g.colour;
                        row.filters[i] = g.filter;
                    } else if (g.touched && g.colour != 0) {
                        RLOP_AddLayerBehind(&row.colours[i], &row.filters[i], g.colour, g.filter);
                    }
                }
            }
        }
        Shade_ServiceHost(bottom);
    }
}

}  // namespace

void Shade_GlowPixelsFirst(ShadeContext* context) { GlowPixels<false>(context); }

void Shade_GlowPixelsBehind(ShadeContext* context) { GlowPixels<true>(context); }
