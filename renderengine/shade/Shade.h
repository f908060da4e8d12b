// The shading stage: the shading context of a band and its shading sample, the band words, the facet scan and
// interpolation records, the attribute table, the frame values shading reads, and the stage's operations.
//
// Sections: records; frame values; scan; interpolation; geometry; kernel and routines; calls into other stages.
#pragma once

#include <cstdint>

#include "renderengine/services/EngineCommon.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/services/Helpers.h"

struct LightRecord;
struct ShaderInstance;

inline constexpr uint32_t kShadeCode = FourCC("SHDE");
enum ShadeError : int32_t {
    kShadeAttributeTableFull = 1,   // a facet needs more attribute entries than the frame set-up counted
    kShadeLightMapResultsMemory = 2,
};

// The shading stage's names for the scene records it reads.
using RenderObject = RenderGroup;
using RenderFacet = FacetRecord;
using SurfaceValues = AttributeBlock;   // 59 words; slot k is the k-th word

// --- Records ---------------------------------------------------------------------------------------------------

// An active edge of a facet outline; firstLine 0x7FFFFFFF when it is never active or has finished.
struct FacetEdge {
    int32_t firstLine;
    int32_t lastLine;
    double xStep;
    double x;
};

// A facet's outline as scanned line by line over a band.
struct FacetScan {
    double clippedVertices[5][3];   // x, y, w made by the near-plane clipper
    const double* vertices[5];      // the outline in order; may point at the clipped vertices
    FacetEdge edges[5];
    float size0, size1;             // point half-size, or a line's half-widths at its two ends (screen units)
    int32_t band[6];                // top, left, bottom, right (exclusive), width, height, in sub-samples
    int32_t kind;                   // 1 point, 2 line, 3 triangle, 4 quadrilateral, 5 clipped five-vertex outline
    int32_t edgeCount;
    int32_t clipBits;
};

// FacetInterp flags.
inline constexpr uint32_t kInterpAxisMask = 0x3;
inline constexpr uint32_t kInterpSmallerRoot = 0x800;
inline constexpr uint32_t kInterpSecondParallel = 0x1000;
inline constexpr uint32_t kInterpFirstParallel = 0x2000;
inline constexpr uint32_t kInterpFlipped = 0x4000;
inline constexpr uint32_t kInterpLinear = 0x8000;

// A facet back in camera space with the coefficients that turn a point on it into facet parameters (u, v).
struct FacetInterp {
    uint32_t flags;
    double origin[2];
    double normal[3];               // unit, facing the viewer
    double points[4][3];
    double c0, c1, c2, c3;
    double e[2], f[2], g[2];
    double constant;
    double tolerance;
    double smallTolerance;
};

// One interpolant: the value at (u, v) is base (mode 0), base + a.u + b.v (linear facets), or
// base + a.u + (b.u + c).v (quadrilaterals). Single precision throughout.
struct FacetAttribute {
    int32_t mode;
    float base, a, b, c;
};

// The engine's one attribute table, sized by the frame set-up for the most demanding facet of the frame.
extern FacetAttribute* gFacetAttributeTable;
extern uint32_t gFacetAttributeCapacity;

// The shading sample. Points are camera-space doubles; colours and vectors floats, 0-1 before packing.
struct ShadeSample {
    double blockPoint[3];
    double blockUpPoint[3];
    double blockDiagonalPoint[3];
    double blockLeftPoint[3];
    double position[3];
    double leftPosition[3];
    double upPosition[3];
    double mapPosition[3];
    double mapLeftPosition[3], mapUpPosition[3];
    double rightFootprintOffset[3], lowerFootprintOffset[3];
    float viewDistance;
    float view[3];                  // unit, towards the eye; (0, 0, -1) in parallel projection
    float normal[3];
    float baseNormal[3];
    float leftNormal[3], upNormal[3];
    float facetNormal[3];
    float diffuseFloor[3];
    float ambientLight[3];
    float alpha;
    float colour[3];
    float transmissionFilter[3];
    float reflectedLight[3];
    float footprintScale;
    float transmission;
    float x, y;
    int32_t sampleId[2];
    RenderObject* hitObject;
    const double* objectMatrix;     // camera space into object space, 4 x 4 row-vector convention; null: identity
    RenderObject* secondObject;
    RenderFacet* hitFacet;
    float neighbourOffset;
    float specularLight[3];
    float roughness[2];
    float tangents[2][3];
    float behindLight[3];
    int32_t blockOrigin[2];
    float fogDistance;
    float distance;                 // length of the last ray segment that reached the sample
    // What the ray tracer keeps in a sample besides the above.
    int32_t pixelPosition[2];       // the pixel's first sub-sample
    float subSampleFactor;          // above 1.0 for a primary sample: reflections and refractions per sub-sample
    uint8_t rayTraced;              // the sample shades a traced ray's hit
    SurfaceValues* surfaceValues;
    ShadeSample* parentSample;      // the sample that cast the ray, for a sample at a secondary ray's hit
    uint8_t* coverageMask;          // one bit per sub-sample of the shading block, row by row, bit 0 first
    RenderObject* object;
    const void* objectIdentity;     // the facet; the lights' cache key
    uint32_t shadingFlags;
    float specularCosineThreshold;
    float coverage;
    float diffuseLight[3];
    void* currentMap;
    float mapResult[4];
    struct AuxiliaryChannel {
        float amount;
        float data[2];
    } auxiliary[3];
    float auxiliaryTotal;
    float* lightMapResults;         // weight, red, green, blue per light-map slot
    int32_t cachedBlockOrigin[2];   // 0x7FFFFFFF, 0x7FFFFFFF when none
    uint8_t blockCacheFlag;
    int32_t auxiliaryOrigin[2];     // row, column
};

// Shading flags of a sample (the object's, plus the line-mode bit).
inline constexpr uint32_t kSampleClearSpecular = 0x2;
inline constexpr uint32_t kSampleFog = 0x100;
inline constexpr uint32_t kSampleShadowFootprint = 0x4000;
inline constexpr uint32_t kSampleRestoreValues = 0x80000;
inline constexpr uint32_t kSampleNormaliseFilter = 0x400000;
inline constexpr uint32_t kSampleNeighbours1 = 0x2000000;
inline constexpr uint32_t kSampleNeighbours2 = 0x4000000;
inline constexpr uint32_t kSampleLineMode = 0x20000000;

// A band buffer: one row pointer per sub-sample row; each row holds a word per column, followed at the
// context's row-range offset by the first used column and one past the last (band-relative).
using ShadeRows = uint32_t**;

// Item words: 0 nothing to shade; even, a facet of the frame's facet table not yet shaded; odd, handled
// (outside layered mode the final colour word with bit 0 set; in layered mode the facet's word plus 1).
// A 32-bit word cannot hold a facet's address, so it holds the facet's number in the band loop's facet table
// (Scan_FacetOfCell) shifted left by 2, which keeps the two low bits free for marks. Without that table (a band
// made by hand) the shading stage numbers facets itself on first use.
uint32_t Shade_ItemOfFacet(RenderFacet* facet);
RenderFacet* Shade_FacetOfItem(uint32_t item);     // the two low bits are ignored; null for 0 or an unknown number
void Shade_ResetFacetTable();                      // before every frame

// The shading context of the frame render, re-targeted at every band.
struct ShadeContext {
    FacetScan scan;
    FacetInterp interp;
    SurfaceValues surfaceValues;    // working copy of the object's base values
    ShadeSample sample;
    float leftParameters[2];
    float upParameters[2];
    float facetColour[4];           // alpha, red, green, blue
    RenderFacet* facet;
    uint32_t facetWord;             // the item word that names the facet in this frame
    RenderObject* object;
    float* motionRow;               // three 32-bit values per pixel of the current row, or null
    uint8_t* leftSlot;
    uint8_t* slot;
    uint32_t resultColour;
    uint32_t resultFilter;
    int32_t attributeCount;
    uint8_t needParameters;
    uint8_t lit;
    uint8_t smoothNormal;
    uint8_t vertexColours;
    uint8_t needNeighbours;
    uint8_t cacheNeighbours;
    uint8_t hasMaps;
    uint8_t mapFlag1;               // some map gave coordinate entries
    uint8_t mapFlag2;               // some map gave tangent or frame entries
    uint8_t lightMaps;
    uint8_t neighbourCacheOn;
    uint8_t leftMiss, upMiss;
    uint8_t mapLeftMiss, mapUpMiss;
    uint8_t firstLayer;
    int32_t bandRect[6];            // sub-samples: top, left, bottom, right (exclusive), width, height
    int32_t pixelRect[6];
    uint32_t rowRangeOffset;        // bytes from a row's first word to its range pair
    ShadeRows itemRows, nextItemRows, colourRows, filterRows;
    int32_t extraBufferCount;
    struct ExtraBuffer {
        int32_t bytesPerPixel;
        uint8_t** rows;
    } extraBuffers[10];
    uint8_t hasSurfaces;
    uint8_t resetFilters;
    uint8_t itemsDirty, nextItemsDirty;
    // What the shader host reads of the context: three floats handed to the light test, an ambient colour and
    // whether light and ray queries are allowed.
    float lightTestFloats[3];
    float ambient[3];
    uint8_t lightAccess;
};

// --- Frame values -----------------------------------------------------------------------------------------

// The frame values shading reads beyond the frame settings and the camera; set by the frame set-up (and the
// render loop for the buffers) before the frame's first band and constant during it.
struct ShadeFrame {
    bool perSampleShading;
    bool layeredMode;
    bool zBufferMode;
    bool edgesMode;
    bool lightGlows;                // some light has a glow or volume (never in z-buffer frames)
    bool rayTracedShadows;
    bool facetNormalsStored;        // facets carry their camera-space normal
    bool dither;
    const int32_t* outputCurve;     // 4081 entries for the 12-bit levels 0 to 4080, or null when off
    uint32_t facetTotal;
    // Neighbour cache: one slot per sub-sample column of the frame plus s; each slot an int32 row, the facet
    // and three-float vectors.
    uint8_t* neighbourSlots;
    uint32_t neighbourSlotBytes;
    uint32_t neighbourSlotCount;
    // Motion vectors: per pixel row of the frame an array of three 32-bit values per pixel, or null.
    float** motionRows;
    // Auxiliary channels.
    bool auxiliaryOn;
    int32_t auxiliaryLevel;
    int32_t auxiliaryChannel[3];    // channel index, negative when off
    float** auxiliaryCoverage;      // row pointers, or null
    float** auxiliaryRows[3][3];    // per channel: weight, first and second data value
    float auxiliaryWindow[4];       // position window of the auxiliary images: minimum x, maximum x, minimum y, maximum y
    uint8_t* coverageMask;          // the buffer the samples' coverage masks are written into
    float* lightMapResults;
};
extern ShadeFrame gShadeFrame;
extern int32_t gRowsDone;           // item rows finished in the current facet loop

inline constexpr uint32_t kOpaqueFilter = 0x000000FFu;
inline constexpr uint32_t kClearFilter = 0xFFFFFFFFu;

// Host service of every shading loop: a progress report when the host asked, a poll when it asked.
void Shade_ServiceHost(int32_t rowsDone);

// --- Scan (facet outline, edges, spans) -----------------------------------------------------------------------
void Scan_SetUpFacetInterpolation(RenderFacet* facet, FacetScan* scan, const int32_t* band);
void Scan_SetUpFacetEdges(RenderFacet* facet, FacetScan* scan);
// Steps the edges past line; true with the covered columns (inclusive) when the facet covers part of the band.
bool Scan_FacetSpanOnLine(FacetScan* scan, int32_t line, int32_t* first, int32_t* last);

// --- Interpolation ---------------------------------------------------------------------------------------------
bool Shade_SetUpFacetInterp(RenderObject* object, RenderFacet* facet, FacetInterp* interp);
void Shade_FacetUV(const FacetInterp* interp, double a, double b, float* u, float* v);
bool Shade_AddFacetAttribute(ShadeContext* context, int32_t n, float t0, float t1, float t2, float t3);
void Shade_DominantAxis(double x, double y, double z, int32_t* axis, uint8_t* sign);
// The value of table entry index at (u, v) for the current facet.
float Shade_EvaluateAttribute(const ShadeContext* context, int32_t index, float u, float v);

// --- Screen-to-surface geometry ----------------------------------------------------------------------------------
void Map_UnprojectToPlane(const RenderFacet* facet, double* x, double* y, double* z, double sx, double sy);
void Map_ComputePixelFootprint(ShadeSample* sample);
bool Shade_IsNotMirrored(RenderObject* object);
float Shade_FloatSqrt(float x);

// --- Facet set-up, kernel and routines ---------------------------------------------------------------------------
void Shade_PrepareFacet(ShadeContext* context);
void Shade_ShadeSample(ShadeContext* context, int32_t x, int32_t y, int32_t blockLeft, int32_t blockTop);
bool Shade_IsSampleKept(ShadeContext* context, int32_t x, int32_t y);

void Shade_FacetSamples(ShadeContext* context);
void Shade_FacetBlocks(ShadeContext* context);
void Shade_FacetPixels4(ShadeContext* context);
void Shade_FacetCoveredBlocks(ShadeContext* context);
void Shade_FacetIdentity(ShadeContext* context);
void Shade_LayerFirstSamples(ShadeContext* context);
void Shade_LayerFirstBlocks(ShadeContext* context);
void Shade_LayerFirstCoveredBlocks(ShadeContext* context);
void Shade_LayerBehindSamples(ShadeContext* context);
void Shade_LayerBehindBlocks(ShadeContext* context);
void Shade_LayerBehindCoveredBlocks(ShadeContext* context);

void Shade_ShadeBand(ShadeContext* context, bool firstLayer);
// The frame values shading reads, from the frame's settings, lights and set-up buffers; once per frame render,
// before its first band, with the coverage-mask buffer the band loop gives the samples.
void Shade_PrepareFrameValues(const uint8_t* coverageMask);
void Shade_ShadeFacets(ShadeContext* context, bool firstLayer);
// Around the facet loop outside layered mode: shaded colours are marked by bit 0 while the loop runs and
// given back their own alpha at its end.
void Shade_BeginShadedMarks(const ShadeContext* context);
void Shade_EndShadedMarks(ShadeContext* context);
void Shade_FillFlatColours(ShadeContext* context);

// Row-range pair of a band row.
inline int32_t* Shade_RowRange(const ShadeContext* context, uint32_t* row) {
    return reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(row) + context->rowRangeOffset);
}

// --- Calls into the light, attribute, map, glow and ray-tracing stages -----------------------------------------

// Whether the light reaches the point of the context; on true its per-sample block is set.
bool Light_TestPoint(ShadeContext* context, LightRecord* light, const float floats[3], float factor);
void Map_KindAttributeBits(int32_t mapKindWord, uint32_t* attributeWord);
void Map_ApplyValueByKind(ShadeContext* context, const float* valueAndColour, int32_t mapKindWord);
void RAYT_TraceForShader(ShadeContext* context, float colour[3], double* distance, const double direction[3],
                         const double origin[3]);

void Shade_AccumulateLights(ShadeSample* sample);
void Shade_ApplyFog(ShadeSample* sample);
void Shade_SetGlowPassColor(ShadeSample* sample);
void Shade_ApplyLightDependentOpacity(ShadeSample* sample);
void Shade_ApplyOpacity(ShadeSample* sample);
bool Shade_ComputeTransmission(ShadeSample* sample);
void Shade_ApplyEdgeAttributes(ShadeSample* sample);
// Whether the light reaches the sample past its exclusion, facing, cone, range and shadow tests; on true the
// light's per-sample block holds its colour, direction and factor there.
bool Shade_EvaluateLight(ShadeSample* sample, LightRecord* light, float nx, float ny, float nz, float minimumCosine);
// The intensity-weighted fraction (0..1) of the shadow-casting lights' light that is blocked at the sample.
float Shade_ShadowAmount(ShadeSample* sample);
// View-angle transparency falloff for c, the absolute cosine between the normal and the view vector.
void Shade_ApplyTransparencyFalloff(ShadeSample* sample, float c);
float Shade_FogAmount(double distance);
// A light's projected map at the sample: tints the light, or is applied to the surface (the light then gives
// no direct light).
void Map_ApplyLightMap(ShadeSample* sample, LightRecord* light);
bool RAYT_ShadeSecondaryRays(ShadeSample* sample);
void RAYT_PrepareObjectSample(ShadeSample* sample);
void RLOP_ResetSurfaceValues(ShadeContext* context);
void RLOP_AddLayerBehind(uint32_t* colour, uint32_t* filter, uint32_t newColour, uint32_t newFilter);
void SHDO_SetReceiverPlanes(int32_t vertexCount, const double points[4][3], bool receiver);
// The glows and volume lights seen between the near item's surface (or the eye, for 0) and the far item's surface
// (or far away, for 0) at sub-sample (x, y): a colour word of alpha 255 and a grey filter word; false (both 0)
// when none is seen.
bool Shade_GlowSample(uint32_t farItem, uint32_t nearItem, double x, double y, uint32_t* colour, uint32_t* filter);
// The glow pass over the band, per sub-sample (s = 1) or per pixel, for the first layer or a layer behind.
void Shade_GlowBandFirst(ShadeContext* context);
void Shade_GlowBandBehind(ShadeContext* context);
void Shade_GlowPixelsFirst(ShadeContext* context);
void Shade_GlowPixelsBehind(ShadeContext* context);

// Empty extension hooks.
void Hook_FootprintReady(ShadeSample* sample, void* record);
void Hook_EdgeAttributesApplied(ShadeSample* sample, void* record);

// Caller names.
using ShadingContext = ShadeContext;

// The map layers on a shading sample (the sample's current map, position and links).
void Map_EvaluateAtSample(ShadeSample* sample, bool leftMiss, bool upMiss, const float* frame);
void Map_BumpNeighbourNormal(ShadeSample* sample, float* nx, float* ny, float* nz);
void Map_EvaluateReflection(ShadeSample* sample, bool leftMiss, bool upMiss);
void Map_EvaluateLightMap(ShadeSample* sample, LightRecord* light);

struct MapImage;
// Continuous map coordinates (texels) into a continuous pixel position of the map's image, by its tiling.
void Map_ImagePosition(const MapImage* image, float* u, float* v);

// --- What the ray tracer needs of the shading stage -------------------------------------------------------------

struct VolumeRecord;
using LightVolume = VolumeRecord;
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

// The whole work of a kind 3 map: no lights are added afterwards.
void Shade_PrepareSurfaceColors(ShadeSample* sample);
// Evaluates a projecting light's map at the sample into the sample's entry for that light.
void Shade_EvaluateLightMap(ShadeSample* sample, LightRecord* light);
// Whether a volume element contributes along the segment, with which intensity and colour.
bool Shade_VolumeAlongSegment(VolumeElement* element, const void* record, int32_t one, float* intensity, float* red,
                              float* green, float* blue, double startX, double startY, double startZ, double endX,
                              double endY, double endZ);
// Samples a projected map (kind 0) at the sample, through its own matrix when given.
void Map_SampleProjected(ShadeSample* sample, MapListHeader* map, const float* matrix);
// Adds a reflection map (kind 1) looked up by the sample's normal to its reflected light.
bool Map_SampleReflection(ShadeSample* sample, MapListHeader* map);

// A glow evaluated at a screen position and blended into colour (coverage, red, green, blue); answers the
// coverage it added.
struct GlowRecord;
float Shade_AccumulateVolumeSample(GlowRecord* glow, float colour[4], float x, float y, float p1, float p2, float p3);
