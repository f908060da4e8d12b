// The lights at a shading point: whether each light reaches the sample and with what colour and direction,
// the lit colour of the sample from all of them, and the fraction of the shadow-casting lights' light that is
// blocked there.
#include "renderengine/shade/Shade.h"

#include <algorithm>
#include <cmath>

#include "renderengine/control/Light.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/shade/Shdo.h"

namespace {

// Shading flags of the sample read here.
constexpr uint32_t kAmbientFactor = 0x1;
constexpr uint32_t kHighlights = 0x2;
constexpr uint32_t kBrightnessThreshold = 0x4;
constexpr uint32_t kAddedColour = 0x8;
constexpr uint32_t kDiffuseFactor = 0x10;
constexpr uint32_t kDiffuseExponent = 0x20;
constexpr uint32_t kSpecularLevel = 0x40;
constexpr uint32_t kTranslucency = 0x80;
constexpr uint32_t kReceivesShadows = 0x400;
constexpr uint32_t kAnisotropic = 0x10000000;
constexpr uint32_t kLineMode = 0x20000000;

// Falloff flags of a light.
constexpr uint32_t kInverseSquare = 0x4;
constexpr uint32_t kShapedEdge = 0x8;
constexpr uint32_t kPowerCurveEdge = 0x10;

// A power whose base is 0 gives 0, whatever the exponent.
float Power(float base, float exponent) { return base == 0.0f ? 0.0f : std::pow(base, exponent); }

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The spot's cone factor for the cosine a between the direction to the light and the spot's axis; -1 outside.
float ConeFactor(const LightRecord* light, float a) {
    if (a <= light->outerCosine) return -1.0f;
    if (a >= light->innerCosine) return 1.0f;
    const float x = (a - light->outerCosine) / (light->innerCosine - light->outerCosine);
    if ((light->falloffFlags & kShapedEdge) == 0) return x;
    return (light->falloffFlags & kPowerCurveEdge) != 0 ? Power(x, light->edgeExponent)
                                                         : 1.0f - Power(1.0f - x, light->edgeExponent);
}

// The vector from the sample's position toward the light (for a line light, toward the nearest point of its
// axis).
void TowardLight(const LightRecord* light, const double p[3], double d[3]) {
    double t = 0.0;
    if ((light->flags & kLightLine) != 0) {
        for (int i = 0; i < 3; ++i) t += (p[i] - light->position[i]) * light->lineAxis[i];
        t = std::clamp(t, 0.0, double(light->lineLength));
    }
    for (int i = 0; i < 3; ++i) d[i] = light->position[i] + t * light->lineAxis[i] - p[i];
}

bool Excluded(const ShadeSample* s, const LightRecord* light) {
    const uint32_t* set = s->object != nullptr ? s->object->lightMask : nullptr;
    if (set == nullptr || light->index < 0) return false;
    const auto index = uint32_t(light->index);
    return (set[index / 32] & (1u << (31 - index % 32))) != 0;
}

void AddHighlight(float specular[3], const float lc[3], float s) {
    for (int c = 0; c < 3; ++c)
        if (lc[c] > 0.0f) specular[c] += lc[c] * s;
}

}  // namespace

bool Shade_EvaluateLight(ShadeSample* s, LightRecord* light, float nx, float ny, float nz, float minimumCosine) {
    const float n[3] = {nx, ny, nz};
    if (light->cachedObjectIdentity == s->objectIdentity && light->cachedSample[0] == s->sampleId[0] &&
        light->cachedSample[1] == s->sampleId[1] && light->cachedNormal[0] == nx && light->cachedNormal[1] == ny &&
        light->cachedNormal[2] == nz && light->cachedMinimumCosine <= minimumCosine)
        return light->lit == 1 && light->cosine >= minimumCosine;
    light->cachedObjectIdentity = s->objectIdentity;
    light->cachedSample[0] = s->sampleId[0];
    light->cachedSample[1] = s->sampleId[1];
    for (int i = 0; i < 3; ++i) light->cachedNormal[i] = n[i];
    light->cachedMinimumCosine = minimumCosine;
    light->lit = 0;

    const uint32_t flags = light->flags;
    if ((flags & kLightNoDiffuse) != 0 && (flags & kLightNoSpecular) != 0) return false;
    if (Excluded(s, light)) return false;
    light->intensityFactor = 1.0f;
    for (int i = 0; i < 3; ++i) light->colourAtPoint[i] = light->colour[i];

    if ((flags & kLightDistant) != 0) {
        for (int i = 0; i < 3; ++i) light->toLight[i] = float(light->backDirection[i]);
        const float cosine = Dot(light->toLight, n);
        if (cosine < minimumCosine) return false;
        light->cosine = cosine;
    } else {
        double d[3];
        TowardLight(light, s->position, d);
        const double along = d[0] * nx + d[1] * ny + d[2] * nz;
        if (along <= 0.0 && minimumCosine >= 0.0f) return false;
        const double distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int i = 0; i < 3; ++i) light->toLight[i] = float(d[i] / distance);
        const auto cosine = float(along / distance);
        if (cosine < minimumCosine) return false;
        light->cosine = cosine;

        const bool spot = (flags & kLightSpot) != 0;
        float cone = 1.0f;
        if (spot) {
            const float a = float(light->toLight[0] * light->backDirection[0] +
                                  light->toLight[1] * light->backDirection[1] +
                                  light->toLight[2] * light->backDirection[2]);
            cone = ConeFactor(light, a);
            if (cone < 0.0f) return false;
        }
        const auto d32 = float(distance);
        if ((light->falloffFlags & kInverseSquare) != 0) {
            light->intensityFactor *= light->falloffConstant / (d32 * d32) * cone;
        } else if ((flags & kLightRange) != 0) {
            if (d32 >= light->range) return false;
            light->intensityFactor *= (1.0f - d32 * light->falloffConstant) * cone;
        } else if (spot) {
            light->intensityFactor *= cone;
        }
    }

    if ((s->shadingFlags & kReceivesShadows) != 0) {
        if (light->shadowView != nullptr) {
            if (!SHDO_ApplyShadowToLight(s, light->shadowView, &light->intensityFactor, &light->colourAtPoint[0],
                                         &light->colourAtPoint[1], &light->colourAtPoint[2]))
                return false;
        } else if ((flags & kLightRayShadows) != 0) {
            if (!RAYT_TraceShadowRay(s, light)) return false;
        }
    }
    light->lit = 1;
    return true;
}

void Shade_AccumulateLights(ShadeSample* s) {
    const uint32_t flags = s->shadingFlags;
    const bool lineMode = (flags & kLineMode) != 0;
    const float minimumCosine = lineMode || (flags & kTranslucency) != 0 ? -1.0f : 0.0f;
    for (LightRecord* light = gLights.first; light != nullptr; light = light->next)
        if (Shade_EvaluateLight(s, light, s->normal[0], s->normal[1], s->normal[2], minimumCosine) &&
            light->projector != nullptr)
            Map_ApplyLightMap(s, light);

    SurfaceValues& sv = *s->surfaceValues;
    const float specularExponent = sv.value1, diffuseExponent = sv.value5, specularLevel = sv.value6;
    const float* N = s->normal;
    const float* V = s->view;
    float diffuse[3] = {0.0f, 0.0f, 0.0f}, behind[3] = {0.0f, 0.0f, 0.0f};
    for (LightRecord* light = gLights.first; light != nullptr; light = light->next) {
        if (light->lit != 1) continue;
        float lc[3];
        for (int i = 0; i < 3; ++i)
            lc[i] = light->intensityFactor == 1.0f ? light->colourAtPoint[i]
                                                    : light->colourAtPoint[i] * light->intensityFactor;
        const float c = light->cosine;
        const float* L = light->toLight;
        const bool specular = (light->flags & kLightNoSpecular) == 0 && (flags & kHighlights) != 0;
        const bool gives = (light->flags & kLightNoDiffuse) == 0;
        if (lineMode) {
            if (specular && specularLevel > 0.0f) {
                const float a1 = std::acos(Dot(N, L)), a2 = std::acos(-Dot(V, L));
                float h = std::cos(a1 - a2);
                if (h >= s->specularCosineThreshold) {
                    h = Power(h, specularExponent);
                    if ((flags & kSpecularLevel) != 0) h = std::min(specularLevel * h, 1.0f);
                    AddHighlight(s->specularLight, lc, h);
                }
            }
            const float g = (1.0f - std::fabs(Dot(N, L))) * (1.0f + Dot(V, L)) * 0.5f;
            for (int i = 0; i < 3; ++i) diffuse[i] += lc[i] * g;
            continue;
        }
        if (specular && c > 0.0f) {
            if ((flags & kAnisotropic) != 0) {
                float h[3] = {L[0] + V[0], L[1] + V[1], L[2] + V[2]};
                const float length = std::sqrt(Dot(h, h));
                const float facing = Dot(V, N) * c;
                // A normal turned away from the eye (smoothed or bumped at a silhouette) has no highlight here;
                // the root of a negative would make the whole channel's light not a number.
                if (length > 0.0f && facing > 0.0f) {
                    for (float& x : h) x /= length;
                    const float u = Dot(h, s->tangents[0]) / s->roughness[0];
                    const float v = Dot(h, s->tangents[1]) / s->roughness[1];
                    const float k = c * std::exp(-2.0f * (u * u + v * v) / (1.0f + Dot(h, N))) / std::sqrt(facing);
                    AddHighlight(s->specularLight, lc, k);
                }
            } else if (specularLevel > 0.0f) {
                float r = 0.0f;
                for (int i = 0; i < 3; ++i) r += (2.0f * c * N[i] - L[i]) * V[i];
                if (r >= s->specularCosineThreshold) {
                    float h = Power(r, specularExponent);
                    if ((flags & kSpecularLevel) != 0) h = std::min(specularLevel * h, 1.0f);
                    AddHighlight(s->specularLight, lc, h);
                }
            }
        }
        if (gives) {
            const bool shaped = (flags & kDiffuseExponent) != 0;
            const float g = shaped ? Power(std::fabs(c), diffuseExponent) : std::fabs(c);
            float* sum = c >= 0.0f ? diffuse : behind;
            for (int i = 0; i < 3; ++i) sum[i] += lc[i] * g;
        }
    }

    const bool ambientFactor = (flags & kAmbientFactor) != 0;
    for (int i = 0; i < 3; ++i) {
        const float scale = ambientFactor ? sv.rgb2[i] : 1.0f;
        diffuse[i] += s->ambientLight[i] * scale;
        diffuse[i] = std::max(diffuse[i], s->diffuseFloor[i] * scale);
    }
    float base[3], out[3];
    for (int i = 0; i < 3; ++i) {
        base[i] = (flags & kDiffuseFactor) != 0 ? sv.rgb1[i] * sv.rgb8[i] : sv.rgb1[i];
        if ((flags & kTranslucency) != 0) behind[i] *= base[i];
        const float t = sv.alpha3;
        out[i] = (flags & kBrightnessThreshold) != 0 && diffuse[i] > t ? base[i] * t + (diffuse[i] - t)
                                                                         : diffuse[i] * base[i];
        s->diffuseLight[i] = diffuse[i];
    }
    const float luminosity = sv.alpha6;
    for (int i = 0; i < 3; ++i) {
        if (luminosity > 0.0f) out[i] += (sv.rgb1[i] - out[i]) * luminosity;
        if ((flags & kHighlights) != 0) out[i] += sv.rgb3[i] * s->specularLight[i];
        if ((flags & kTranslucency) != 0) out[i] += sv.rgb9[i] * behind[i];
        if ((flags & kAddedColour) != 0) out[i] += sv.rgb6[i];
        out[i] += sv.rgb5[i] * s->reflectedLight[i];
        if (!(out[i] > 0.0f)) out[i] = 0.0f;  // negative and not-a-number channels alike
    }
    s->alpha = sv.alpha1;
    for (int i = 0; i < 3; ++i) s->colour[i] += out[i];
}

float Shade_ShadowAmount(ShadeSample* s) {
    float blocked = 0.0f, total = 0.0f;
    const float* n = s->normal;
    for (LightRecord* light = gLights.first; light != nullptr; light = light->next) {
        const uint32_t flags = light->flags;
        if ((flags & (kLightShadowMap | kLightRayShadows)) == 0 || (flags & kLightNoDiffuse) != 0) continue;
        total += light->intensity;
        float reach = light->intensity;
        if ((flags & kLightDistant) != 0) {
            const double along = n[0] * light->backDirection[0] + n[1] * light->backDirection[1] +
                                 n[2] * light->backDirection[2];
            if (along <= 0.0) reach = 0.0f;
        } else {
            double d[3];
            TowardLight(light, s->position, d);
            if (d[0] * n[0] + d[1] * n[1] + d[2] * n[2] <= 0.0) reach = 0.0f;
            if ((flags & kLightSpot) != 0 && reach > 0.0f) {
                const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                const auto a = float((d[0] * light->backDirection[0] + d[1] * light->backDirection[1] +
                                      d[2] * light->backDirection[2]) / length);
                const float cone = ConeFactor(light, a);
                if (cone < 0.0f) reach = 0.0f;
                else if (cone < 1.0f) reach = cone * light->intensity;
            }
        }
        if (!(reach > 0.0f)) continue;
        if ((flags & kLightShadowMap) != 0) {
            ShadowView* view = light->shadowView;
            if (view == nullptr) continue;
            // Outside the map counts as lit for this answer, whatever the light's own setting.
            const int32_t outsideLit = view->outsideLit;
            view->outsideLit = 1;
            const float factor = SHDO_ShadowFactor(s, view);
            view->outsideLit = outsideLit;
            blocked += (1.0f - factor) * reach;
        } else {
            float kept[3];
            for (int i = 0; i < 3; ++i) {
                kept[i] = light->colourAtPoint[i];
                light->colourAtPoint[i] = 1.0f;
            }
            blocked += RAYT_TraceShadowRay(s, light) ? (1.0f - light->colourAtPoint[0]) * reach : reach;
            for (int i = 0; i < 3; ++i) light->colourAtPoint[i] = kept[i];
        }
    }
    return total == 0.0f ? 0.0f : blocked / total;
}

// The shader host's light test, on the sample of the context.
bool Light_TestPoint(ShadeContext* context, LightRecord* light, const float floats[3], float factor) {
    return Shade_EvaluateLight(&context->sample, light, floats[0], floats[1], floats[2], factor);
}
