// The frame's lights as read from the light block, in camera space, and the frame's light lists.
#pragma once

#include <cstdint>

#include "renderengine/RastrelPlugIn.h"
#include "renderengine/services/EngineCommon.h"
#include "renderengine/shade/Shdo.h"
#include "renderengine/post/Vol.h"

struct EngineFile;
struct MapListEntry;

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

// The scene input's name for a light's glow or volume record.
using LightVolume = VolumeRecord;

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

// One light of the frame, in camera space. The scene input fills it; shading reads it and writes only the
// per-sample block (from the cached object identity to the lit word).
struct LightRecord {
    int32_t index;                 // position in the control file from 0; the light's bit in exclusion sets
    double placement[16], blurPlacement[16];
    double position[3], blurPosition[3];
    double backDirection[3];       // unit, from the lit area towards the light (a spot's axis)
    double blurDirection[3];
    double recordPositions[6];
    float auxValue;
    uint32_t kind;
    uint32_t flags;                // kLight* bits
    uint32_t falloffFlags;         // 1 ambient, 2 behind the near plane, 4 inverse square, 8 shaped edge, 16 power curve
    float colour[3];               // times the intensity
    uint8_t colourBytes[4];
    float intensity;
    float range;
    float falloffConstant;         // 1 / range, or the range squared for inverse-square lights
    float shadowValue, shadowValueFactor;
    float softShadowValue;
    int32_t softShadowSamples, softShadowMode;
    float softShadowFactor;
    float outerCosine, innerCosine, edgeExponent;
    // outer and inner cosine squared, then the spot cone quadric ax^2 - c^2, ay^2 - c^2, az^2 - c^2, ax.ay,
    // ax.az, ay.az, 2ax.ay, 2ax.az, 2ay.az, then the small length |position z| x 1e-9
    float coneTerms[13];
    double lineAxis[3];            // unit axis of a line light
    float lineLength;
    LightShadow* shadowView;
    LightProjector* projector;
    LightVolume* glow;             // flag 0x4
    LightVolume* volume;           // flag 0x8
    LensEffectRecord* lensEffect;
    int32_t rayShadowId;
    // Per-sample block: the sample the light was last evaluated for and the results there.
    const void* cachedObjectIdentity;
    int32_t cachedSample[2];
    float cachedNormal[3];
    float cachedMinimumCosine;
    float intensityFactor;         // falloff, cone and shadow factor at the sample
    float colourAtPoint[3];
    float cosine;
    float toLight[3];              // unit, from the sample towards the light
    int32_t lit;
    MapListEntry* projectedMap;    // the map the light projects, or null
    int32_t projectedMapSlot;      // index of the projected map's result among the sample's light-map results
    LightRecord* nextProjecting;   // the frame's list of lights that project a map
    LightRecord* next;
    LightRecord* nextLensEffect;
    LightRecord* nextCandidate;    // the occlusion candidates of the group being checked
};

// Light flags that shading reads.
inline constexpr uint32_t kLightRange = 0x1;
inline constexpr uint32_t kLightSpot = 0x2;
inline constexpr uint32_t kLightGlow = 0x4;
inline constexpr uint32_t kLightVolume = 0x8;
inline constexpr uint32_t kLightShadowMap = 0x10;
inline constexpr uint32_t kLightLine = 0x20;
inline constexpr uint32_t kLightRayShadows = 0x10000;
inline constexpr uint32_t kLightDistant = 0x20000;
inline constexpr uint32_t kLightInvertedDepth = 0x100000;
inline constexpr uint32_t kLightNoDiffuse = 0x20000000;
inline constexpr uint32_t kLightNoSpecular = 0x40000000;

// Frame-wide values of the light block.
struct FrameLights {
    uint32_t count;                // kept lights
    float ambientSum[3];           // kind-1 lights
    float sceneAmbient[3];         // the ambient-colour world record
    LightRecord* first;            // lights without a shadow record, then those with one, each in block order
    LightProjector* projectors;
    LightRecord* lensEffects;
    LightRecord* projecting;       // lights that project a map, linked through nextProjecting
    VolumeElement* volumeElements; // lights with a glow or a volume, in list order
    uint32_t shadowLights, rayShadowIds, projectorCount, lensEffectCount, glowLensEffects, visibleLensEffects;
    bool lightVolumesOn, glowPassOn, screenEffectsOn, rayShadows;
};
extern FrameLights gLights;

enum CtrlLightError : int32_t {
    kCtrlShadowMemory = 2, kCtrlProjectorMemory = 3, kCtrlVolumeMemory = 4, kCtrlLensMemory = 5,
    kCtrlLensDataMemory = 6, kCtrlLensWorkMemory = 7, kCtrlLightMemory = 8,
};

// The frame's light list (null when the frame has no light), a light's successor and flag word, and the
// results of its last test at a sample.
LightRecord* Light_FirstOfFrame();
LightRecord* Light_Next(const LightRecord* light);
uint32_t Light_Flags(const LightRecord* light);
void Light_TestResults(const LightRecord* light, float* intensity, float colour[3], float* factor, float direction[3]);

void CTRL_ResetLights();
void CTRL_ReadLights();
