// What the shader host needs of the shading stage: the shading context and sample it is handed, the light
// test and list, the map-kind helpers and the ray tracer's query for shaders.
//
// These are the least the shader host relies on; the shading stage and the ray tracer complete them.
#pragma once

#include <cstdint>

// The part of a shading sample that a shader instance reads and writes.
struct ShadeSampleSlot {
    double position[3];              // camera space
    const double* objectMatrix;      // 4 x 4 doubles, row-vector convention; null: identity
    float normal[3];
    float colour[3];
    float value;
    float additive[3][3];            // fed by options 0x8000, 0x80000 and 0x100000
};

// The shading context of a band (or of a ray) as the shader host reads it.
struct ShadingContext {
    float lightTestFloats[3];        // handed to the light test
    float ambient[3];
    uint8_t lightAccess;             // nonzero: light and ray queries allowed
    ShadeSampleSlot* sample;
    struct ShadeSample* shadeSample; // the shading sample behind the slot (a shader's rays start from it)
};

struct LightRecord;

// The frame's light list (null when the frame has no light) and a light's successor, flag word and the results
// of its last test.
LightRecord* Light_FirstOfFrame();
LightRecord* Light_Next(const LightRecord* light);
uint32_t Light_Flags(const LightRecord* light);
void Light_TestResults(const LightRecord* light, float* intensity, float colour[3], float* factor, float direction[3]);
// Whether the light reaches the point of the context; on true its test results are set.
bool Light_TestPoint(ShadingContext* context, LightRecord* light, const float floats[3], float factor);

// Sets 0x400000 when bit 7 of the map kind word is set, then the attribute bit of the map kind.
void Map_KindAttributeBits(int32_t mapKindWord, uint32_t* attributeWord);
// Applies a map value (followed by its colour) to the context by the map kind.
void Map_ApplyValueByKind(ShadingContext* context, const float* valueAndColour, int32_t mapKindWord);
void Map_ComputePixelFootprint(ShadingContext* context);

struct RenderGroup;
struct FacetRecord;
struct AttributeBlock;

// The shading sample as the facet stage sets it up for shading a facet once; the shading stage owns the rest
// of the record. Fields not set by the caller start at 0, the alpha at 1.0.
struct ShadeSample {
    RenderGroup* group;
    FacetRecord* facet;
    AttributeBlock* surface;
    uint32_t shadeFlags;
    float highlightCutoff;
    float ambient[3];
    float lightValues[3];
    double position[3];            // camera space
    float normal[3];
    float view[3];                 // unit, towards the viewer
    float distance;
    float colour[3];
    float alpha;
    // What the ray tracer reads and writes besides the above.
    float* lightMapResults;        // (weight, red, green, blue) per light
    ShadeSample* parent;           // the sample whose ray led here; null for a primary sample
    const uint8_t* coverageMask;   // one bit per sub-sample of the pixel, bit column + row x N
    float transmissionFilter[3];   // the colour of the light that passes the surface
    float reflectedLight[3];
    float behindLight[3];          // light transmitted through the surface
    float transmission;            // opacity: 0 fully clear, 1 applies the filter colour fully
    float x, y;                    // screen position (sub-sample units)
    int32_t sampleId[2];           // sub-sample position
    int32_t pixelPosition[2];      // the pixel's first sub-sample
    float subSampleFactor;         // above 1.0: secondary rays per sub-sample
    float viewDistance;            // the sum of all segments from the camera
    float baseNormal[3], leftNormal[3], upNormal[3];
    uint8_t rayTraced;
};

// The lights' diffuse and specular contributions added to the sample's colour.
void Shade_AccumulateLights(ShadeSample* sample);
// The sample's colour blended towards the fog colour by the fog at its distance (or its alpha faded).
void Shade_ApplyFog(ShadeSample* sample);
// The sample's colour for a glow-layer render.
void Shade_SetGlowPassColor(ShadeSample* sample);

// --- What the ray tracer needs of the shading stage -------------------------------------------------------------

struct LightVolume;
struct MapListHeader;

// An entry of the frame's list of volume elements: flag 8 a volume light, 4 a volume glow (the glow record's
// flag word has its top bit set for glows that add up).
struct VolumeElement {
    VolumeElement* next;
    uint32_t flags;
    LightRecord* light;
    LightVolume* glow;
};
VolumeElement* Shade_FrameVolumeElements();

// Multiplies the opacity by the surface's; false (opacity 0, filter white) when the sample is fully clear.
bool Shade_ComputeTransmission(ShadeSample* sample);
void Shade_ApplyTransparencyFalloff(ShadeSample* sample, float cosine);
void Shade_ApplyOpacity(ShadeSample* sample);
void Shade_ApplyLightDependentOpacity(ShadeSample* sample);
// The whole work of a kind 3 map: no lights are added afterwards.
void Shade_PrepareSurfaceColors(ShadeSample* sample);
// Evaluates a projecting light's map at the sample into the sample's entry for that light.
void Shade_EvaluateLightMap(ShadeSample* sample, LightRecord* light);
// Whether a volume element contributes along the segment, with which intensity and colour.
bool Shade_VolumeAlongSegment(VolumeElement* element, const void* record, int32_t one, float* intensity, float* red,
                              float* green, float* blue, double startX, double startY, double startZ, double endX,
                              double endY, double endZ);
// The camera-space point of the facet's plane at a screen position (sub-sample units).
void Map_UnprojectToPlane(const FacetRecord* facet, double* x, double* y, double* z, double screenX, double screenY);
// Samples a projected map (kind 0) at the sample, through its own matrix when given.
void Map_SampleProjected(ShadeSample* sample, MapListHeader* map, const float* matrix);
// Adds a reflection map (kind 1) looked up by the sample's normal to its reflected light.
bool Map_SampleReflection(ShadeSample* sample, MapListHeader* map);
void Map_ComputePixelFootprint(ShadeSample* sample);
