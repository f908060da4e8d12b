// The ray tracer: ray records and media lists, the facet tree with its build and searches, the per-frame ray
// state, and the rays that shading asks for (reflections, refractions, transmission, shadows, shader queries).
//
// Rays are traced in camera space with the viewer at the origin; distances along a ray are multiples of its
// direction vector. Every ray carries a kind mask that is ANDed with the hit object's ray-visibility bits
// (render flags 1 shadow rays, 2 reflected rays, 4 refracted and transmitted rays; a shader's query uses 7).
#pragma once

#include <cstdint>

void RAYT_ResetFrameState();
// Before a frame that ray-traces: the ray stack, the subdivision tree and the row caches of the frame.
void RAYT_BeginFrame(uint32_t recursionLimit, uint32_t leafThreshold);

struct ShadeSample;
struct LightRecord;
// True when no opaque object lies between the sample and the light; transparent objects passed on the way
// may reduce the light's colour at the point.
bool RAYT_TraceShadowRay(ShadeSample* sample, LightRecord* light);
#include "renderengine/services/EngineCommon.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/shade/Shade.h"

inline constexpr uint32_t kRaytCode = FourCC("RAYT");

enum RaytError : int32_t {
    kRaytBlockMemory = 1, kRaytRootMemory = 2, kRaytSplitMemory = 3, kRaytPoolMemory = 8,
    kRaytTraversalMemory = 9, kRaytCacheArrayMemory = 10, kRaytScratchMemory = 11, kRaytShadowRowMemory = 12,
};

// Ray-kind masks.
inline constexpr int32_t kRayShadow = 1, kRayReflected = 2, kRayRefracted = 4, kRayShaderQuery = 7;

// --- Media lists ------------------------------------------------------------------------------------------------

// The objects a ray is inside. Entry 0 stands for the medium outside every object (only its index is used);
// entries 1 to count are objects in the order the ray entered them. The medium at a point is entry count's.
inline constexpr uint32_t kMediaEntries = 100;
inline constexpr uint32_t kMediaMaxObjects = kMediaEntries - 1;
struct MediaEntry {
    RenderGroup* object;
    float index;            // refractive index
};
struct MediaStack {
    uint32_t count;
    MediaEntry entries[kMediaEntries];
};

// Removes the object when it is held (true), else adds it with its refractive index (false). When 99 objects
// are held the first-entered one is dropped to make room.
bool RAYT_ToggleMedium(MediaStack* list, RenderGroup* object);
// Copies count and entries 0 to count.
void RAYT_CopyMedia(MediaStack* to, const MediaStack* from);
inline float RAYT_TopIndex(const MediaStack* list) { return list->entries[list->count].index; }

// --- Ray records ------------------------------------------------------------------------------------------------

// The fields that follow a ray's shading sample and that the ray tracer reads and writes. A primary sample (the
// band's) has one set of its own, kept by the ray tracer (RAYT_SampleFields).
struct RaySampleFields {
    MediaStack current;     // the media at the ray's origin
    MediaStack working;     // scratch for the hit search; after a hit, the media behind the hit surface
    float mediumIndex;      // refractive index of the medium the ray travels in
    float weight;           // share of the ray's colour that reaches the pixel (shadow rays: largest light channel)
    AttributeBlock surface; // the hit object's surface values, later changed by facet colour and maps
    FacetRecord* originFacet;
    FacetRecord* skipFacet; // never hit
    FacetRecord* hitFacet;  // null until a hit
    int32_t hitTriangle;    // 2: corners 0-1-2; 3: corners 0-2-3 of a quadrilateral
    int32_t kindMask;
    uint8_t workingStale;
    uint8_t skipAdjacent;   // the ray leaves a smooth two-sided surface: facets sharing a corner are not hit
};

struct RayRecord {
    double origin[3];
    double direction[3];    // need not be unit length
    double hitPoint[3];
    double hitDistance;     // before a search the limit, after a hit the hit's distance
    double windowLow, windowHigh;
    double weightA, weightB;    // barycentric weights towards the hit triangle's second and third corners
    ShadeSample sample;
    RaySampleFields trace;
};

// The ray fields of a sample: those of its ray record, or the primary sample's own set.
RaySampleFields* RAYT_SampleFields(ShadeSample* sample);
// While a shader runs on a copy of a sample, the copy stands for the original (nested in strict order).
void RAYT_PushSampleCopy(ShadeSample* copy, ShadeSample* original);
void RAYT_PopSampleCopy();

// --- The facet tree ---------------------------------------------------------------------------------------------

inline constexpr uint32_t kFacetListSlots = 512;
inline constexpr uint32_t kFacetListTag = FourCC("BSPC");
inline constexpr uint16_t kTreeMaxDepth = 48;
inline constexpr int kTraversalEntries = 400;
inline constexpr int kQueueBuckets = 64;

struct FacetListBlock {
    uint32_t tag;
    FacetListBlock* next;
    FacetRecord* facets[kFacetListSlots];
};

struct BspSplit;

// A child reference: bit 0 set marks a BspSplit (clear it before use), clear a BspLeaf; 0 an empty half.
using BspRef = uintptr_t;
inline bool Bsp_IsSplit(BspRef ref) { return (ref & 1) != 0; }
inline BspSplit* Bsp_Split(BspRef ref) { return reinterpret_cast<BspSplit*>(ref & ~uintptr_t(1)); }
struct BspLeaf;
inline BspLeaf* Bsp_Leaf(BspRef ref) { return reinterpret_cast<BspLeaf*>(ref); }
inline BspRef Bsp_Ref(BspSplit* split) { return reinterpret_cast<uintptr_t>(split) | 1; }
inline BspRef Bsp_Ref(BspLeaf* leaf) { return reinterpret_cast<uintptr_t>(leaf); }

struct BspSplit {
    BspSplit* parent;       // null at the root
    uint32_t count;         // facets of the leaf when it was split
    double position;
    BspRef low, high;       // below and above the position on the split's axis
};

struct BspLeaf {
    BspSplit* parent;
    uint32_t count;
    double minimum[3], maximum[3];
    FacetListBlock* first;
    FacetListBlock* last;
    BspLeaf* queueLink;     // next leaf of a build bucket or of the free list
    uint16_t depth;         // 0 for the root
    uint16_t axis;          // of its next split: 0 x, 1 y, 2 z
};

struct TraversalEntry {
    double entry, exit;
    BspRef child;
    uint16_t axis;
};

// The facet of list slot i of a leaf.
FacetRecord* RAYT_LeafFacet(const BspLeaf* leaf, uint32_t i);
// Appends a facet; out of memory is "RAYT" 1 (the facet is then not stored).
void RAYT_AddFacetToLeaf(BspLeaf* leaf, FacetRecord* facet);
bool RAYT_ShouldSplitLeaf(const BspLeaf* leaf);
void RAYT_InitDiskSamples();

// --- Geometry ---------------------------------------------------------------------------------------------------

// For a point of the facet's plane: the triangle holding it (2 or 3) and its weights a and b.
bool RAYT_PointInFacet(const FacetRecord* facet, int32_t* which, double* a, double* b, double x, double y, double z);
// Narrows [near, far] to the part of the ray inside the box; false (both unchanged) when nothing is left.
bool RAYT_ClipToBox(const double origin[3], const double direction[3], const double minimum[3],
                    const double maximum[3], double* near, double* far);
bool RAYT_IntersectFacet(RayRecord* ray, const BspLeaf* leaf, FacetRecord* facet);
// The geometric part of a hit (parallel rays, sides, the distance window, the leaf's box, the facet's inside and
// the adjacent-facet skip), shared by the nearest-hit and the shadow tests.
struct FacetHit {
    double distance;
    double point[3];
    int32_t triangle;
    double a, b;
};
bool RAYT_FacetHitGeometry(const RayRecord* ray, const BspLeaf* leaf, const FacetRecord* facet, FacetHit* hit);
bool RAYT_FacetOverlapsBox(const FacetRecord* facet, const BspLeaf* leaf);

// A vertex's camera-space position (the three doubles after its first triple).
inline const double* RAYT_VertexPosition(const void* vertex) { return static_cast<const double*>(vertex) + 3; }
inline int RAYT_FacetCorners(const FacetRecord* facet) { return int(facet->flags & 3) + 1; }

// --- Build and searches -----------------------------------------------------------------------------------------

void RAYT_BuildTree();
void RAYT_SplitLeafX(const BspLeaf* source, BspLeaf* low, BspLeaf* high, BspSplit* split);
void RAYT_SplitLeafY(const BspLeaf* source, BspLeaf* low, BspLeaf* high, BspSplit* split);
void RAYT_SplitLeafZ(const BspLeaf* source, BspLeaf* low, BspLeaf* high, BspSplit* split);

bool RAYT_FindNearestHit(RayRecord* ray);
bool RAYT_IntersectLeaf(RayRecord* ray, BspLeaf* leaf);
bool RAYT_ShadowBlocked(LightRecord* light, RayRecord* ray, float colour[3]);
bool RAYT_IntersectLeafShadow(LightRecord* light, RayRecord* ray, BspLeaf* leaf, float colour[3]);
bool RAYT_IntersectFacetShadow(LightRecord* light, RayRecord* ray, const BspLeaf* leaf, FacetRecord* facet,
                               float colour[3]);

// --- Frame state ------------------------------------------------------------------------------------------------

// An entry of the secondary-ray row caches of sub-sampled pixels.
struct SecondaryCacheEntry {
    float reflection[3];
    float refraction[3];
    FacetRecord* facet;
    int32_t row;            // sub-sample row of the block's bottom row
};
// An entry of the shadow row caches: per block column and shadow-casting light.
struct ShadowCacheEntry {
    float colour[3];
    FacetRecord* facet;
    int32_t row;
};

// The face a map that projects by the facet's direction chose for the facet a shadow ray crossed last.
struct MapListEntry;
struct ShadowFaceChoice {
    const MapListEntry* map;
    const FacetRecord* facet;
    uint32_t projection;
};

struct RayFrameState {
    RayRecord* pool;        // recursion limit + 1 records; the last is the shadow ray's
    uint32_t depth;         // stack records in use
    uint32_t recursionLimit;
    uint32_t leafThreshold; // a leaf with more facets is split (depth permitting)
    TraversalEntry* traversal;
    int32_t traversalInUse; // entries held by searches in progress (a shader's query nests in a shadow search)
    double rootMinimum[3], rootMaximum[3];
    double sceneSize;       // 1.001 x the scene box's diagonal: the length limit of traced rays
    BspRef root;
    BspLeaf* buckets[kQueueBuckets];
    int32_t highestBucket;
    FacetListBlock* freeBlocks;
    BspLeaf* freeLeaves;
    float disk[13][2];
    uint32_t cacheRows;     // the frame's sub-sample factor with its lowest bit cleared; 0: no caches
    SecondaryCacheEntry** secondaryRows;
    ShadowCacheEntry** shadowRows;
    RaySampleFields primary;   // the band sample's ray fields
    uint64_t shadowRays;       // shadow rays cast in the frame
    ShadowFaceChoice shadowFace;
};
extern RayFrameState gRayt;

// The scene box the build reads (camera space, of every facet of the frame).
struct SceneExtents;

// A ray record from the stack, or null when the recursion limit is reached; give back in strict nesting.
RayRecord* RAYT_TakeRay();
void RAYT_GiveBackRay();
RayRecord* RAYT_ShadowRay();

// --- Shading traced rays ----------------------------------------------------------------------------------------

// Shades the hit the ray holds into its sample (parent sample set by the caller).
void RAYT_ShadeHit(RayRecord* ray);
// The texture-space x, y and z of three corners of the object's facet.
void RAYT_FacetTextureCorners(const RenderGroup* object, const void* corner0, const void* corner1,
                              const void* corner2, float xs[3], float ys[3], float zs[3]);
// How a surface met by a shadow ray treats the light: false stops it; true leaves the surface's opacity and filter
// colour in the ray's sample (an opacity of 0 leaves the light untouched).
bool RAYT_ShadeShadowHit(RayRecord* ray, LightRecord* light);
void RAYT_ShadeMiss(RayRecord* ray);
void RAYT_ApplyFogToHit(ShadeSample* sample);
void RAYT_AddVolumeGlows(RayRecord* ray);

// --- Shadow rays ------------------------------------------------------------------------------------------------

// Light record fields the shadow rays read: flags 0x20000 parallel, 0x40000 cut at the shadow reach, 0x80000 area
// light; the light's current colour at the sample is attenuated in place.
inline constexpr uint32_t kLightParallel = 0x20000, kLightShadowReach = 0x40000, kLightArea = 0x80000;
inline float* RAYT_LightColour(LightRecord* light) { return light->colourAtPoint; }
inline const double* RAYT_LightDirection(const LightRecord* light) { return light->backDirection; }
inline float RAYT_ShadowReach(const LightRecord* light) { return light->shadowValue; }
inline float RAYT_ShadowFalloff(const LightRecord* light) { return light->shadowValueFactor; }
inline float RAYT_DiskRadius(const LightRecord* light) { return light->softShadowValue; }
inline int32_t RAYT_DiskGrid(const LightRecord* light) { return light->softShadowSamples; }
inline float RAYT_DiskSpacing(const LightRecord* light) { return light->softShadowFactor; }
inline bool RAYT_DiskProbes(const LightRecord* light) { return light->softShadowMode != 0; }

// True when some light of the target reaches the sample; the light's colour is left attenuated (black: none).
bool RAYT_CastShadowRay(ShadeSample* sample, LightRecord* light, const double point[3], const double target[3],
                        float colour[3]);
bool RAYT_AreaLightShadow(ShadeSample* sample, LightRecord* light);
bool RAYT_ShadowSubsamples(ShadeSample* sample, LightRecord* light);

// --- Media and the shader's ray query ---------------------------------------------------------------------------

void RAYT_InitMediaStack(ShadeSample* sample);
void RAYT_PrepareRefractedStack(ShadeSample* sample);
void RAYT_TraceForShader(ShadeSample* sample, float colour[3], double* distance, const double direction[3],
                         const double origin[3]);
// The shader host's form (declared with the shading context): the ray starts from the context's sample.

// --- Secondary rays ---------------------------------------------------------------------------------------------

// Sample flags: 0x4000000 refracts, 0x2000000 reflects, 0x1000000 reflects the environment only.
inline constexpr uint32_t kSampleRefracts = 0x4000000, kSampleReflects = 0x2000000, kSampleEnvironmentOnly = 0x1000000;

bool RAYT_ShadeSecondaryRays(ShadeSample* sample);
bool RAYT_SecondaryRaysSimple(ShadeSample* sample);
void RAYT_TraceReflection(RayRecord* ray, ShadeSample* sample, float colour[3]);
void RAYT_TraceRefraction(RayRecord* ray, ShadeSample* sample, float colour[3]);
void RAYT_TraceTransmission(RayRecord* ray, ShadeSample* sample, float colour[3]);
bool RAYT_SecondarySubsamples(ShadeSample* sample);
void RAYT_ReshadeSubsample(RayRecord* ray, ShadeSample* sample, float reflection[3], float refraction[3], int32_t x,
                           int32_t y, float sampleX, float sampleY);
