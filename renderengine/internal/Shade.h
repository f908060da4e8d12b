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
void RAYT_TraceForShader(ShadingContext* context, float colour[3], double* distance, const double direction[3],
                         const double origin[3]);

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
};

// The lights' diffuse and specular contributions added to the sample's colour.
void Shade_AccumulateLights(ShadeSample* sample);
// The sample's colour blended towards the fog colour by the fog at its distance (or its alpha faded).
void Shade_ApplyFog(ShadeSample* sample);
// The sample's colour for a glow-layer render.
void Shade_SetGlowPassColor(ShadeSample* sample);

struct MapImage;
// Continuous map coordinates (texels) into a continuous pixel position of the map's image, by its tiling.
void Map_ImagePosition(const MapImage* image, float* u, float* v);

struct MapRecord;
// Channel bits of a map: the shading quantities it may change (OR-ed into *bits).
void Map_AlphaCodeMask(uint32_t alphaCode, uint32_t* bits);
void Map_ColorCodeMask(uint32_t colourCode, uint32_t* bits);
void Map_KindMask(uint32_t kindWord, uint32_t* bits);
// base: the object's surface values; override: the map's override values (59 words each).
void Map_OverrideDifferenceMask(const AttributeBlock* base, AttributeBlock* override, uint32_t* bits);
// The engine's empty extension hook for surface maps whose name begins with "~~".
void Hook_SpecialMapName(RenderGroup* object, void* placement);
