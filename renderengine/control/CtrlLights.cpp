// The frame's light block: light records with their shadow, projector, volume and lens-effect sub-records,
// turned into camera space, the frame's light lists and the scene ambient colour.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/services/Helpers.h"
#include "renderengine/control/Host.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/shade/Shade.h"

FrameLights gLights;

namespace {

EngineFile* In() { return gCtrl.stream; }
uint32_t U32() { return BFIO_ReadInt32(In()); }
float F32() { return BFIO_ReadFloat(In()); }
double F64() { return BFIO_ReadDouble(In()); }
bool Bit(uint32_t word, int bit) { return (word & (1u << bit)) != 0; }

template <typename T>
T* NewRecord(int32_t number) {
    auto* record = static_cast<T*>(Arena_Allocate(sizeof(T)));
    if (record == nullptr) {
        Err_ReportOutOfMemory(kCtrlCode, number, sizeof(T), In());
        return nullptr;
    }
    std::memset(record, 0, sizeof(T));
    return record;
}

void ReadShadow(LightRecord* light) {
    ShadowView* s = NewRecord<ShadowView>(kCtrlShadowMemory);
    if (s == nullptr) return;
    uint32_t fileIndex = U32();
    float darkness = F32();
    bool allFull = true;
    for (int i = 0; i < 3; ++i) {
        float d = (1.0f - F32()) * darkness;
        s->darkening[i] = d <= 0.0f ? 0.0f : (d >= 1.0f ? 1.0f : d);
        s->litBase[i] = 1.0f - s->darkening[i];
        if (s->darkening[i] != 1.0f) allFull = false;
    }
    s->partial = allFull ? 0 : 1;
    s->bias = std::fabs(F32());
    s->softness = std::fabs(F32());
    s->footprintScale = F32();
    if (s->footprintScale < 0.0f) s->footprintScale = 1.0f;
    s->minimumFootprint = F32();
    if (s->minimumFootprint < 1.01f) s->minimumFootprint = 1.01f;
    uint32_t samples = U32(), minimum = U32();
    // Points outside the map count as lit only for a sampled light that is not a spot.
    s->outsideLit = samples != 0 && !Bit(light->flags, 1) ? 1 : 0;
    minimum = minimum == 0 ? 1 : (minimum > 64 ? 64 : minimum);
    samples = samples == 0 ? 1 : (samples > 64 ? 64 : samples);
    if (samples < minimum) samples = minimum;
    s->sampleBudget = samples;
    s->minimumSamples = minimum;
    s->cacheKey[0] = s->cacheKey[1] = kNoShadowCacheKey;
    if (!gFrame.shadows || (light->falloffFlags & 1) != 0) {
        Arena_Free(s);
        light->flags &= ~(1u << 4);
        return;
    }
    ++gLights.shadowLights;
    s->file = CTRL_OpenFileEntry(In(), fileIndex);
    light->shadowView = s;
}

void ReadProjector(LightRecord* light) {
    LightProjector* p = NewRecord<LightProjector>(kCtrlProjectorMemory);
    if (p == nullptr) return;
    p->fileIndex = U32();
    p->imageIndex = int32_t(U32());
    for (int16_t& v : p->rect) v = int16_t(BFIO_ReadInt16(In()));
    p->width = p->rect[3] - p->rect[1];
    p->height = p->rect[2] - p->rect[0];
    p->offset[0] = F32();
    p->offset[1] = F32();
    p->scale[0] = F32();
    p->scale[1] = F32();
    bool blend = Bit(light->flags, 14);
    p->blendMode = blend ? U32() : 0;
    p->projectionValue = blend ? F32() : 1.0f;
    p->secondValue = blend ? F32() : 0.0f;
    p->scaleValue = F32();
    p->options = BFIO_ReadByte(In());
    p->setting1 = BFIO_ReadByte(In());
    p->setting2 = BFIO_ReadByte(In());
    uint8_t n = BFIO_ReadByte(In());
    p->samples = n == 0 ? 5 : n;
    float samples = float(p->samples);
    p->inverseSamples = 1.0f / samples;
    p->inverseSamplesSquared = 1.0f / (samples * samples);
    p->sampleSpread = 1.5f * samples * samples;
    double inverse[16];
    Mat4_InvertAffine(inverse, light->placement);
    for (int i = 0; i < 16; ++i) p->transform[i] = float(inverse[i]);
    if ((light->falloffFlags & 1) != 0 || Err_Aborted()) {
        Arena_Free(p);
        return;
    }
    p->file = CTRL_OpenFileEntry(In(), p->fileIndex);
    p->index = int32_t(gLights.projectorCount++);
    LightProjector** tail = &gLights.projectors;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = p;
    light->projector = p;
}

// The noise settings: flags, gain, noise amount, exponent, minimum density, marble amplitude, noise amplitude,
// phase (turns), noise steps, maximum steps, first octaves, further octaves, then the noise space.
void ReadVolumeShape(VolumeRecord* v) {
    v->noiseFlags = U32();
    v->noiseGain = F32();
    v->noiseThreshold = F32();
    v->noiseExponent = F32();
    v->minimumDensity = F32();
    v->marbleAmplitude = F32();
    v->noiseAmplitude = F32();
    v->phase = F32();
    v->noiseSteps = int32_t(U32());
    v->maximumNoiseSteps = int32_t(U32());
    v->firstOctaves = int32_t(U32());
    v->octaves = int32_t(U32());
    for (double& m : v->noiseSpace) m = F64();
    double product[16];
    std::memcpy(product, gCamera.viewInverse, sizeof product);
    Mat4_Multiply(product, v->noiseSpace);
    std::memcpy(v->noiseSpace, product, sizeof product);
    v->octaves += v->firstOctaves;
    Vol_PrepareNoise(v);
    if (v->noiseSteps == 0 || v->maximumNoiseSteps <= 0 || v->octaves <= 0) v->flags &= ~kVolumeNoise;
}

// A glow (number 1) or volume (number 0) record. The first colour gives the outer alpha and the inner colour,
// the second the outer colour; the larger distance is the outer radius.
void ReadVolume(LightRecord* light, int number) {
    VolumeRecord* v = NewRecord<VolumeRecord>(kCtrlVolumeMemory);
    if (v == nullptr) return;
    uint32_t f = light->flags;
    auto copy = [&](int volumeBit, int lightBit) {
        if (lightBit >= 0 && Bit(f, lightBit)) v->flags |= 1u << volumeBit;
    };
    copy(22, number == 1 ? 24 : 23);
    copy(23, number == 1 ? 26 : 25);
    copy(29, number == 1 ? 28 : 27);
    copy(31, number == 1 ? 31 : -1);
    copy(20, number == 1 ? 22 : 21);
    uint8_t first[4], second[4];
    BFIO_ReadBytes(In(), first, 4);
    BFIO_ReadBytes(In(), second, 4);
    v->outerAlpha = float(first[0]) / 255.0f;
    for (int i = 0; i < 3; ++i) {
        v->innerColour[i] = v->innerHSV[i] = float(first[1 + i]) / 255.0f;
        v->outerColour[i] = v->outerHSV[i] = float(second[1 + i]) / 255.0f;
    }
    Color_RGBToHSV(&v->innerHSV[0], &v->innerHSV[1], &v->innerHSV[2]);
    Color_RGBToHSV(&v->outerHSV[0], &v->outerHSV[1], &v->outerHSV[2]);
    if (v->outerHSV[1] == 0.0f) {
        v->outerHSV[0] = v->innerHSV[0];
    } else if (v->innerHSV[1] == 0.0f) {
        v->innerHSV[0] = v->outerHSV[0];
    } else {
        float d = v->innerHSV[0] - v->outerHSV[0];
        if (d >= 3.0f) v->outerHSV[0] += 6.0f;
        else if (d < -3.0f) v->innerHSV[0] += 6.0f;
    }
    v->outerRadius = F32();
    v->innerRadius = F32();
    if (v->outerRadius < v->innerRadius) std::swap(v->outerRadius, v->innerRadius);
    // The gradient exponent's sign and zero, with the density's sign, choose the kind.
    v->gradientExponent = F32();
    v->density = F32();
    if (v->gradientExponent == 0.0f) {
        v->flags |= kVolumeSurfaceRing;
    } else {
        if (v->gradientExponent < 0.0f) {
            v->gradientExponent = -v->gradientExponent;
            if (v->density < 0.0f) {
                v->density = -v->density;
                v->flags |= kVolumeEndsAtSurface;
            } else {
                v->flags |= kVolumeSurfaceGlow;
            }
        }
        if (v->gradientExponent != 1.0f) {
            v->flags |= kVolumeShapedGradient;
            if (v->gradientExponent > 1.0f) v->flags |= kVolumePowerGradient;
            else v->gradientExponent = 1.0f / v->gradientExponent;
        }
    }
    if ((v->flags & kVolumeSaturation) != 0) {
        float value = F32();
        if (value > 0.0f) {
            v->inverseSaturationLength = 1.0f / value;
            v->saturationLengthSquared = value * value;
        } else {
            v->flags &= ~kVolumeSaturation;
        }
    }
    v->shadowExponent = 1.0f;
    if ((v->flags & kVolumeShadowed) != 0) {
        v->samples = int32_t(U32());
        v->shadowExponent = F32();
        if (v->shadowExponent != 1.0f) v->flags |= kVolumeShadowExponent;
    }
    if (!gFrame.shadows || !Bit(light->flags, 4) || v->samples == 0) v->flags &= ~kVolumeShadowed;
    if ((v->flags & kVolumeNoise) != 0) ReadVolumeShape(v);
    if ((light->falloffFlags & 1) != 0) {
        Arena_Free(v);
        return;
    }
    (number == 1 ? light->glow : light->volume) = v;
}

// The lens effect's record with the plug-in's settings as its first data block.
void ReadLensEffect(LightRecord* light) {
    LensEffectRecord* lens = NewRecord<LensEffectRecord>(kCtrlLensMemory);
    if (lens == nullptr) return;
    lens->distanceScale = Bit(light->flags, 11) ? F32() : 0.0f;
    lens->pluginIndex = U32();
    U32();   // the plug-in's id, not used
    void* data = nullptr;
    int64_t length = GRPR_ReadCountedBlob(&data);
    if (length > 0 && data == nullptr && !Err_Aborted()) Err_ReportOutOfMemory(kCtrlCode, kCtrlLensDataMemory, length, In());
    lens->header.controlData = data;
    lens->header.theControlDataSize = uint32_t((length + 7) & ~int64_t(7));
    lens->header.pluginData = nullptr;   // the empty work area: no block until the plug-in asks for one
    lens->header.thePluginDataSize = 0;
    lens->header.callback = HOST_FlareCallback;
    lens->header.instance = light;
    if (!gCamera.parallel && light->position[2] <= gCamera.nearDistance) {
        light->flags &= ~(1u << 7);
        light->falloffFlags |= 2;
    }
    if ((light->falloffFlags & 3) != 0 || gCtrl.glowLayer != 0 || Err_Aborted()) {
        Arena_Free(data);
        Arena_Free(lens);
        light->flags &= ~(1u << 6);
        return;
    }
    light->lensEffect = lens;
    LightRecord** tail = &gLights.lensEffects;
    while (*tail != nullptr) tail = &(*tail)->nextLensEffect;
    *tail = light;
    ++gLights.lensEffectCount;
    if (Bit(light->flags, 13)) {
        ++gLights.glowLensEffects;
        gLights.glowPassOn = gLights.screenEffectsOn = true;
    }
    if (Bit(light->flags, 7)) ++gLights.visibleLensEffects;
}

void ReadOneLight(uint32_t index, LightRecord** mainTail, LightRecord** shadowHead, LightRecord** shadowTail) {
    LightRecord* light = NewRecord<LightRecord>(kCtrlLightMemory);
    if (light == nullptr) return;
    light->index = int32_t(index);
    uint32_t skip = U32();
    if (skip != 0) BFIO_Skip(In(), skip);
    for (double& m : light->placement) m = F64();
    for (double& m : light->blurPlacement) m = F64();
    Mat4_Multiply(light->placement, gCamera.viewMatrix);
    Mat4_Multiply(light->blurPlacement, gCamera.blurViewMatrix);
    for (double& p : light->recordPositions) p = F32();
    light->auxValue = F32();
    light->kind = U32();
    light->flags = U32();
    BFIO_ReadInt16(In());
    uint16_t rgb[3];
    for (uint16_t& c : rgb) c = BFIO_ReadInt16(In());
    light->colourBytes[0] = 255;
    for (int i = 0; i < 3; ++i) {
        light->colour[i] = float(rgb[i]) / 65535.0f;
        light->colourBytes[1 + i] = uint8_t(rgb[i] >> 8);
    }
    light->intensity = F32();
    if (light->intensity != 1.0f)
        for (float& c : light->colour) c *= light->intensity;
    if (light->kind == 0) {
        Rec_SetIdentity4d(light->placement);
        Rec_SetIdentity4d(light->blurPlacement);
        for (double& p : light->recordPositions) p = 0.0;
    } else if (light->kind == 1) {
        for (int i = 0; i < 3; ++i) gLights.ambientSum[i] += light->colour[i];
        light->falloffFlags |= 1;
    }
    if (light->kind == 3) light->flags |= 1u << 17;
    else light->flags &= ~(1u << 17);
    for (int i = 0; i < 3; ++i) {
        light->position[i] = light->placement[12 + i];
        light->blurPosition[i] = light->blurPlacement[12 + i];
        light->backDirection[i] = -light->placement[8 + i];
        light->blurDirection[i] = -light->blurPlacement[8 + i];
    }
    Vec_NormalizeD(&light->backDirection[0], &light->backDirection[1], &light->backDirection[2]);
    Vec_NormalizeD(&light->blurDirection[0], &light->blurDirection[1], &light->blurDirection[2]);

    uint32_t& f = light->flags;
    if (Bit(f, 0) && !Err_Aborted()) {
        light->range = F32();
        if (light->range == 0.0f) {
            f &= ~1u;
        } else if (light->range > 0.0f) {
            light->falloffConstant = 1.0f / light->range;
            light->falloffFlags &= ~4u;
        } else {
            light->falloffFlags |= 4;
            light->falloffConstant = light->range * light->range;
        }
    }
    if (Bit(f, 18)) {
        light->shadowValue = F32();
        if (light->shadowValue <= 0.0f) {
            f &= ~(1u << 18);
            light->shadowValue = 0.0f;
        } else {
            light->shadowValueFactor = 1.0f / light->shadowValue;
        }
    }
    if (Bit(f, 19)) {
        light->softShadowValue = F32();
        light->softShadowSamples = int16_t(BFIO_ReadInt16(In()));
        light->softShadowMode = int16_t(BFIO_ReadInt16(In()));
        if (light->softShadowValue <= 0.0f || light->softShadowSamples == 0 || Bit(f, 17)) {
            f &= ~(1u << 19);
            light->softShadowValue = 0.0f;
            light->softShadowSamples = light->softShadowMode = 0;
        } else {
            light->softShadowFactor = 2.0f / float(uint32_t(light->softShadowSamples));
        }
    }
    if ((Bit(f, 1) || Bit(f, 17)) && !Err_Aborted())
        for (int i = 0; i < 6; ++i) F32();
    light->edgeExponent = 1.0f;
    if (Bit(f, 1) && !Err_Aborted()) {
        float outer = F32(), inner = F32(), exponent = F32();
        if ((Bit(f, 2) || Bit(f, 3)) && outer > 179.9f) outer = 179.9f;
        if (inner > outer) inner = outer;
        float scale = float(gCamera.angleScale);
        light->outerCosine = outer * scale;
        light->innerCosine = inner * scale;
        if (exponent != 1.0f) light->falloffFlags |= 8;
        if (exponent >= 1.0f) light->falloffFlags |= 16;
        else exponent = 1.0f / exponent;
        light->edgeExponent = exponent;
    }
    if (Bit(f, 2) && !Err_Aborted()) ReadVolume(light, 1);
    if (Bit(f, 3) && !Err_Aborted()) ReadVolume(light, 0);
    if (Bit(f, 4) && !Err_Aborted()) {
        ReadShadow(light);
        f &= ~(1u << 16);
    } else if (gFrame.rtShadows && Bit(f, 16)) {
        light->rayShadowId = int32_t(gLights.rayShadowIds++);
        ++gLights.shadowLights;
        gLights.rayShadows = true;
    } else {
        f &= ~(1u << 16);
    }
    if (Bit(f, 8) && !Err_Aborted()) ReadProjector(light);
    double aimPoint[3] = {0, 0, 0};
    if (Bit(f, 5) && !Err_Aborted())
        for (int i = 0; i < 3; ++i) aimPoint[i] = double(F32()) + light->recordPositions[i];
    if (!Err_Aborted()) {
        if (Bit(f, 17)) {
            f &= ~(1u | 2u | 4u | 8u | 32u);
        } else {
            if (Bit(f, 1)) {
                float co = std::cos(light->outerCosine), ci = std::cos(light->innerCosine);
                light->outerCosine = co;
                light->innerCosine = ci;
                float dx = float(light->backDirection[0]), dy = float(light->backDirection[1]), dz = float(light->backDirection[2]);
                float* t = light->coneTerms;
                t[0] = co * co;
                t[1] = ci * ci;
                t[2] = dx * dx - t[0];
                t[3] = dy * dy - t[0];
                t[4] = dz * dz - t[0];
                t[5] = dx * dy;
                t[6] = dx * dz;
                t[7] = dy * dz;
                t[8] = 2.0f * t[5];
                t[9] = 2.0f * t[6];
                t[10] = 2.0f * t[7];
                t[11] = 1e-9f * float(std::fabs(light->position[2]));
            }
            auto setAim = [&](const double v[3]) {
                double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                light->lineLength = float(length);
                for (int i = 0; i < 3; ++i) light->lineAxis[i] = length > 0.0 ? v[i] / length : v[i];
                return length > 0.0;
            };
            if (Bit(f, 5)) {
                f |= 1u << 30;
                Mat4_TransformPoint(&aimPoint[0], &aimPoint[1], &aimPoint[2], gCamera.viewMatrix);
                double v[3] = {light->position[0] - aimPoint[0], light->position[1] - aimPoint[1],
                               light->position[2] - aimPoint[2]};
                if (!setAim(v)) f &= ~(1u << 5);
            } else if (gFrame.streakBlur && Bit(f, 30) && Bit(f, 29) && (Bit(f, 2) || Bit(f, 3))) {
                double v[3];
                for (int i = 0; i < 3; ++i) v[i] = (light->position[i] - light->blurPosition[i]) * gCamera.motionScale;
                if (setAim(v)) f |= 1u << 5;
            }
            if (!gFrame.depthPass && (Bit(f, 2) || Bit(f, 3))) gLights.lightVolumesOn = gLights.glowPassOn = true;
        }
    }
    if (Bit(f, 6) && !Err_Aborted()) ReadLensEffect(light);
    else f &= ~(1u << 7);
    if (Err_Aborted()) return;
    if ((light->falloffFlags & 1) != 0) {
        Arena_Free(light);
        return;
    }
    ++gLights.count;
    if (light->shadowView != nullptr) {
        if (*shadowTail != nullptr) (*shadowTail)->next = light;
        else *shadowHead = light;
        *shadowTail = light;
    } else {
        if (*mainTail != nullptr) (*mainTail)->next = light;
        else gLights.first = light;
        *mainTail = light;
    }
}

}  // namespace

void CTRL_ResetLights() { std::memset(&gLights, 0, sizeof gLights); }

void CTRL_ReadLights() {
    CTRL_ResetLights();
    uint32_t n = U32();
    LightRecord *mainTail = nullptr, *shadowHead = nullptr, *shadowTail = nullptr;
    for (uint32_t i = 0; i < n && !Err_Aborted(); ++i) ReadOneLight(i, &mainTail, &shadowHead, &shadowTail);
    if (Err_Aborted()) return;
    if (mainTail != nullptr) mainTail->next = shadowHead;
    else gLights.first = shadowHead;
    uint8_t ambient[4];
    BFIO_ReadBytes(In(), ambient, 4);
    for (int i = 0; i < 3; ++i) gLights.sceneAmbient[i] = float(ambient[1 + i]) / 255.0f;
    Vol_BuildFrameElements();
}

// The light list as the shading stage reads it.
LightRecord* Light_FirstOfFrame() { return gLights.first; }
LightRecord* Light_Next(const LightRecord* light) { return light->next; }
uint32_t Light_Flags(const LightRecord* light) { return light->flags; }
void Light_TestResults(const LightRecord* light, float* intensity, float colour[3], float* factor, float direction[3]) {
    *intensity = light->intensity;
    *factor = light->intensityFactor;
    for (int i = 0; i < 3; ++i) {
        colour[i] = light->colourAtPoint[i];
        direction[i] = light->toLight[i];
    }
}

PlugCallHeader* LENS_HeaderOfLight(void* light) {
    auto* record = static_cast<LightRecord*>(light);
    return record != nullptr && record->lensEffect != nullptr ? &record->lensEffect->header : nullptr;
}
