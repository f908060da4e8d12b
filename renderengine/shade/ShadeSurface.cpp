// The small surface steps around a sample's lighting: angle-dependent attributes (edge curves, transparency
// falloff, an approximate Fresnel split), opacity, shadow-dependent opacity, the transmission a refracted ray
// carries, fog, and the colour of a glow-map render.
#include "renderengine/shade/Shade.h"

#include <algorithm>
#include <cmath>

#include "renderengine/control/Ctrl.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/post/Lens.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/control/World.h"

namespace {

// Shading flags of the sample read here.
constexpr uint32_t kOpacityByShadow = 0x1000;
constexpr uint32_t kDarkenByShadow = 0x2000;
constexpr uint32_t kTintReflection = 0x8000;
constexpr uint32_t kTintSpecular = 0x10000;
constexpr uint32_t kTintAdded = 0x20000;
constexpr uint32_t kFilterFromSurface = 0x40000;
constexpr uint32_t kOpacityHere = 0x80000;
constexpr uint32_t kAdditiveTransparency = 0x100000;
constexpr uint32_t kAlphaScalesTransmission = 0x200000;
// The object's flag that switches the angle-dependent attributes on.
constexpr uint32_t kAngleAttributes = 0x800000;
constexpr uint32_t kFresnel = 0x1;  // more-options word

bool IsGlowObject(const ShadeSample* s) {
    return gCtrl.glowLayer != 0 && s->object != nullptr && s->object->layer == gCtrl.glowLayer;
}

void Scale(float v[3], float f) {
    for (int i = 0; i < 3; ++i) v[i] *= f;
}

// The colour replaced by its luminance times the surface colour.
void Tint(float v[3], const float surface[3]) {
    const float luminance = 0.3f * v[0] + 0.59f * v[1] + 0.11f * v[2];
    for (int i = 0; i < 3; ++i) v[i] = luminance * surface[i];
}

}  // namespace

void Shade_ApplyOpacity(ShadeSample* s) {
    SurfaceValues& sv = *s->surfaceValues;
    const float o = sv.alpha4;
    Scale(sv.rgb8, o);
    Scale(sv.rgb6, o);
    if (IsGlowObject(s)) Scale(sv.rgb10, o);
    sv.alpha6 *= o;
    if ((s->shadingFlags & kAdditiveTransparency) != 0) {
        for (int i = 0; i < 3; ++i) {
            sv.rgb6[i] += (1.0f - o) * sv.rgb4[i];
            sv.rgb4[i] = 1.0f - o;
        }
    } else {
        Scale(sv.rgb4, 1.0f - o);
    }
    sv.alpha4 = 1.0f;
}

bool Shade_ComputeTransmission(ShadeSample* s) {
    SurfaceValues& sv = *s->surfaceValues;
    float t = s->transmission * sv.alpha4;
    bool nothing = t == 0.0f;
    if (!nothing && (s->shadingFlags & kAlphaScalesTransmission) != 0 && sv.alpha1 < 1.0f) {
        nothing = sv.alpha1 == 0.0f;
        if (!nothing) {
            t *= sv.alpha1;
            sv.alpha1 = 1.0f;
        }
    }
    if (nothing) {
        s->transmission = 0.0f;
        for (float& f : s->transmissionFilter) f = 1.0f;
        return false;
    }
    s->transmission = t;
    for (int i = 0; i < 3; ++i) {
        float f = sv.rgb4[i];
        if (t < 1.0f) f = (1.0f - t) + t * f;  // toward white as less passes
        s->transmissionFilter[i] = std::min(s->transmissionFilter[i] + f, 1.0f);
    }
    return true;
}

float Shade_FogAmount(double distance) {
    const FrameWorld& w = gWorld;
    const float x = float(distance) - w.fogStart;
    if (x <= 0.0f) return w.fogAmountStart;
    const float y = x * w.fogScale;
    float f;
    switch (w.fogType) {
    case 1: f = std::min(y, 1.0f); break;
    case 2: f = 1.0f - std::exp(-y); break;
    case 3: f = y < 1.0f ? std::pow(y, 1.0f - y) : 1.0f; break;
    case 4: f = y < 1.0f ? std::sqrt(1.0f - (1.0f - y) * (1.0f - y)) : 1.0f; break;
    default: f = y; break;
    }
    return w.fogAmountStart + w.fogAmountRange * f;
}

void Shade_ApplyFog(ShadeSample* s) {
    const float f = Shade_FogAmount(s->fogDistance);
    if (f <= 0.0f) return;
    const bool toAlpha = gFrame.fogToAlpha;
    if (f == 1.0f) {
        if (toAlpha) {
            s->alpha = 0.0f;
            for (float& c : s->colour) c = 0.0f;
        } else {
            for (int i = 0; i < 3; ++i) s->colour[i] = gWorld.fogColour[i];
        }
        return;
    }
    if (toAlpha) {
        s->alpha = (1.0f - f) * s->alpha;
        if (s->alpha <= 0.0f)
            for (float& c : s->colour) c = 0.0f;
    } else {
        for (int i = 0; i < 3; ++i) s->colour[i] += (gWorld.fogColour[i] - s->colour[i]) * f;
    }
}

void Shade_SetGlowPassColor(ShadeSample* s) {
    if (!IsGlowObject(s)) {
        for (float& c : s->colour) c = 0.0f;
        return;
    }
    const SurfaceValues& sv = *s->surfaceValues;
    const float threshold = sv.alpha10;
    if (threshold <= 0.0f) {
        for (int i = 0; i < 3; ++i) s->colour[i] = sv.rgb10[i];
        return;
    }
    const float luminance = 0.299f * s->colour[0] + 0.587f * s->colour[1] + 0.114f * s->colour[2];
    const bool keep = luminance >= threshold;
    for (int i = 0; i < 3; ++i) s->colour[i] = std::min((keep ? s->colour[i] : 0.0f) + sv.rgb10[i], 1.0f);
}

void Shade_ApplyTransparencyFalloff(ShadeSample* s, float c) {
    SurfaceValues& sv = *s->surfaceValues;
    const float a = sv.value19, e = sv.value4, o = sv.alpha4, m = sv.alpha7;
    const uint32_t flags = s->shadingFlags;
    if ((flags & kOpacityHere) != 0) {
        if (e >= 0.0f) {
            const float F = c == 0.0f ? 0.0f : 1.0f - a + a * std::pow(c, e / c);
            if ((flags & kAdditiveTransparency) != 0) {
                Scale(sv.rgb4, F);
                sv.alpha4 *= F;
                Shade_ApplyOpacity(s);
            } else {
                Scale(sv.rgb8, o * F);
                Scale(sv.rgb6, o * F);
                for (float& f : sv.rgb4) f = f * (1.0f - o) * F + (1.0f - F);
                sv.alpha4 = 1.0f;
            }
        } else {
            sv.alpha4 = 1.0f - (1.0f - o) * (1.0f - a * std::pow(1.0f - c, -c / e));
            Shade_ApplyOpacity(s);
        }
        return;
    }
    float F;
    if (e == 1.0f) F = c;
    else if (e >= 0.0f) F = 1.0f - a + a * std::pow(c, e);
    else F = 1.0f - a + a * std::pow(1.0f - c, -1.0f / e);
    sv.alpha4 = m + (o - m) * F;
    for (int i = 0; i < 3; ++i) sv.rgb4[i] = sv.rgb7[i] + (sv.rgb4[i] - sv.rgb7[i]) * F;
}

void Shade_ApplyEdgeAttributes(ShadeSample* s) {
    SurfaceValues& sv = *s->surfaceValues;
    const uint32_t flags = s->shadingFlags;
    if ((flags & kTintSpecular) != 0) Tint(sv.rgb3, sv.rgb1);
    if ((flags & kTintAdded) != 0) Tint(sv.rgb6, sv.rgb1);
    if ((flags & kTintReflection) != 0) Tint(sv.rgb5, sv.rgb1);
    if ((flags & kFilterFromSurface) != 0)
        for (int i = 0; i < 3; ++i) sv.rgb4[i] = sv.rgb1[i];
    if (s->object == nullptr || (s->object->shadeFlags & kAngleAttributes) == 0) {
        if ((flags & kOpacityHere) != 0) Shade_ApplyOpacity(s);
        return;
    }
    const float c = std::fabs(s->normal[0] * s->view[0] + s->normal[1] * s->view[1] + s->normal[2] * s->view[2]);
    if (sv.value4 == 0.0f) Shade_ApplyOpacity(s);
    else Shade_ApplyTransparencyFalloff(s, c);

    // Facing the eye an attribute is scaled by 1 - amount; at a grazing view it is unchanged.
    const float exponents[6] = {sv.value13, sv.value14, sv.value15, sv.value16, sv.value17, sv.value18};
    const float amounts[6] = {sv.value7, sv.value8, sv.value9, sv.value10, sv.value11, sv.value12};
    float* targets[6] = {sv.rgb8, sv.rgb3, sv.rgb5, sv.rgb2, sv.rgb6, sv.rgb9};
    for (int k = 0; k < 6; ++k) {
        if (exponents[k] == 0.0f) continue;
        Scale(targets[k], 1.0f - amounts[k] + amounts[k] * std::pow(1.0f - c, exponents[k]));
    }

    if ((sv.word2 & kFresnel) != 0) {
        const float theta = std::asin(1.0f - c);
        const float n = sv.value2;
        const float A = 2.0f / (1.0f + n);
        const float B = 2.5f + 3.6f / (n * n * n * n);
        const float R = A - std::pow(0.6366183f * std::pow(A, 1.0f / B) * theta, B);
        if (R >= 1.0f) {
            Scale(sv.rgb5, 0.0f);
            Scale(sv.rgb3, 0.0f);
        } else if (R <= 0.0f) {
            Scale(sv.rgb4, 0.0f);
        } else {
            Scale(sv.rgb4, R * R);
            Scale(sv.rgb5, 1.0f - R * R);
            Scale(sv.rgb3, 1.0f - R * R);
        }
    }
}

// A kind 3 attachment at a ray hit does what it does in the kernel: the surface's colours take their edge and
// tint steps, and the sample then counts as lit.
void Shade_PrepareSurfaceColors(ShadeSample* sample) { Shade_ApplyEdgeAttributes(sample); }

void Shade_ApplyLightDependentOpacity(ShadeSample* s) {
    Shade_ApplyEdgeAttributes(s);
    SurfaceValues& sv = *s->surfaceValues;
    if ((s->shadingFlags & kOpacityByShadow) != 0) sv.alpha4 *= Shade_ShadowAmount(s);
    if ((s->shadingFlags & kDarkenByShadow) != 0) {
        const float amount = Shade_ShadowAmount(s);
        if (amount * sv.alpha1 > 0.0f) Scale(sv.rgb1, 1.0f - amount * sv.alpha1);
        sv.alpha1 = 1.0f;
    }
}
