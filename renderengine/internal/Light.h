// The frame's lights as read from the light block, in camera space, and the frame's light lists.
#pragma once

#include <cstdint>

#include "renderengine/RastrelPlugIn.h"
#include "renderengine/internal/EngineCommon.h"
#include "renderengine/internal/Shdo.h"

struct EngineFile;

// The light's shadow-map view: the reader fills its settings, loading the map the rest.
using LightShadow = ShadowView;

struct LightProjector {
    uint32_t fileIndex;
    int32_t imageIndex;
    int16_t rect[4];
    int32_t width, height;
    float offset[2], scale[2];
    uint32_t blendMode;
    float projectionValue, secondValue, scaleValue;
    uint8_t options, setting1, setting2, samples;
    float inverseSamples, inverseSamplesSquared, sampleSpread;
    float transform[16];
    int32_t index;
    EngineFile* file;
    LightProjector* next;
};

struct LightVolume {
    uint32_t flags;
    float colour1[4], colour2[4];  // alpha, red, green, blue as 0..1
    float hsv1[3], hsv2[3];
    float distance1, distance2;
    float density, density2;
    float falloffInverse, falloffSquared;
    uint32_t count;
    float countValue;
    uint32_t shapeFlags;
    float shapeValues[7];
    int32_t shapeWords[4];
    double shapeMatrix[16];
};

// A light's lens effect: the flare plug-in, its settings and the flare's state for the frame.
struct LensEffectRecord {
    PlugCallHeader header;         // A: the plug-in's settings; B: its work area; callback: the flare callback
    uint32_t pluginIndex;
    EngineFile* pluginFile;
    void* module;
    PlugEntryPoint entry;
    uint32_t sampleCount, visibleCount;
    float* samples;
    float screenBounds[4];
    float distanceScale;
    float flareIntensity;
};

struct LightRecord {
    int32_t index;
    double placement[16], blurPlacement[16];
    double position[3], blurPosition[3];
    double direction[3], blurDirection[3];
    double recordPositions[6];
    float auxValue;
    uint32_t kind;
    uint32_t flags;
    uint32_t state;                // 1 ambient, 2 behind the near plane, 4 squared falloff, 8/16 cone exponent
    float colour[3];
    uint8_t colourBytes[4];
    float intensity;
    float falloff, falloffFactor;
    float shadowValue, shadowValueFactor;
    float softShadowValue;
    int32_t softShadowSamples, softShadowMode;
    float softShadowFactor;
    float coneOuter, coneInner, coneExponent;
    float coneTerms[13];
    double aim[3];
    float aimDistance;
    LightShadow* shadow;
    LightProjector* projector;
    LightVolume* volume1;
    LightVolume* volume0;
    LensEffectRecord* lensEffect;
    int32_t rayShadowId;
    // results of the last light test (the shading stage fills them)
    float testFactor, testColour[3], testDirection[3];
    LightRecord* next;
    LightRecord* nextLensEffect;
    LightRecord* nextCandidate;    // the occlusion candidates of the group being checked
};

// Frame-wide values of the light block.
struct FrameLights {
    uint32_t count;                // kept lights
    float ambientSum[3];           // kind-1 lights
    float sceneAmbient[3];         // the ambient-colour world record
    LightRecord* first;            // lights without a shadow record, then those with one, each in block order
    LightProjector* projectors;
    LightRecord* lensEffects;
    uint32_t shadowLights, rayShadowIds, projectorCount, lensEffectCount, glowLensEffects, visibleLensEffects;
    bool lightVolumesOn, glowPassOn, screenEffectsOn, rayShadows;
};
extern FrameLights gLights;

enum CtrlLightError : int32_t {
    kCtrlShadowMemory = 2, kCtrlProjectorMemory = 3, kCtrlVolumeMemory = 4, kCtrlLensMemory = 5,
    kCtrlLensDataMemory = 6, kCtrlLensWorkMemory = 7, kCtrlLightMemory = 8,
};

void CTRL_ResetLights();
void CTRL_ReadLights();
