// What the shader host needs of the shading stage: the shading context and sample it is handed, the light
// test and list, the map-kind helpers and the ray tracer's query for shaders.
//
// These are the least the shader host relies on; the shading stage and the ray tracer complete them.
#pragma once

#include <cstdint>

#include "renderengine/internal/Helpers.h"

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

// --- Facet scan record, edges and spans -------------------------------------------------------------------------
// A facet's outline on the band's sub-sample grid, stepped one scan line at a time. An edge covers the lines
// y with ymin < y <= ymax and a span the columns c with xleft < c <= xright.
struct FacetEdge {
    int32_t firstLine;             // 0x7FFFFFFF: never active, or finished
    int32_t lastLine;
    double xStep;
    double x;
};
struct FacetScan {
    double clipped[5][3];          // vertices made by the near-plane clipper (x, y, depth value)
    const double* vertices[5];     // the outline's vertices in order (x, y, depth value)
    FacetEdge edges[5];
    float size0, size1;            // point: half-size; line: half-widths at its two ends (screen units)
    EngineRect band;
    int32_t kind;                  // 1 point, 2 line, 3 triangle, 4 quadrilateral, 5 five-vertex outline
    int32_t edgeCount;
    int32_t clipBits;
};
void Scan_SetUpFacetInterpolation(FacetRecord* facet, FacetScan* scan, const EngineRect* band);
void Scan_SetUpFacetEdges(FacetRecord* facet, FacetScan* scan);
// Steps the active edges past the line; whether the facet covers part of the band's columns there.
bool Scan_FacetSpanOnLine(FacetScan* scan, int32_t line, int32_t* first, int32_t* last);
inline void Scan_BuildFacetEdges(FacetRecord* facet, FacetScan* scan) { Scan_SetUpFacetEdges(facet, scan); }

// --- The band's shading ------------------------------------------------------------------------------------------
struct BandRecord;
// Shades the band's facet cells of one hidden-surface pass (the only pass outside layer mode).
void Shade_ShadeBand(BandRecord* band, bool firstLayer);
inline void Shade_Band(BandRecord* band, bool firstLayer) { Shade_ShadeBand(band, firstLayer); }

// A glow evaluated at a screen position and blended into colour (coverage, red, green, blue); answers the
// coverage it added.
struct GlowRecord;
float Shade_AccumulateVolumeSample(GlowRecord* glow, float colour[4], float x, float y, float p1, float p2, float p3);
