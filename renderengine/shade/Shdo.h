// Shadow maps: the map files, the cache of loaded maps in the tile cache, the per-light view through which
// shading reads a map, the receiver planes of the current facet and the filtered depth-key lookups.
#pragma once

#include <cstdint>

#include "renderengine/frame/Cacb.h"
#include "renderengine/services/EngineCommon.h"
#include "renderengine/frame/Maps.h"

struct EngineFile;
struct LightRecord;
struct ShadeSample;

inline constexpr uint32_t kShdoCode = FourCC("SHDO");

enum ShdoError : int32_t {
    kShdoEntryMemory = 1,      // no memory for a cache entry
    kShdoBadVersion = 2,       // value: the version
    kShdoBadKind = 3,          // value: the kind
    kShdoBadSize = 4,          // value: the data size (or the data bytes the file holds, when it is shorter)
    kShdoPageEntryMemory = 5,  // value: the page-entry bytes
    kShdoBandMemory = 6,       // value: the band buffer bytes
};

// A loaded map lives in the tile cache's shadow-map list; the cache's record is the entry:
// view = the file's view matrix (16 doubles), values = its seven header doubles, factors = its near and far
// depth keys, nameHash = the file key, x0/y0/x1/y1 = left/top/right/bottom of its raster rectangle,
// pagesPerRow = tiles across, fileStamp = the stamp of the file when it was read (a changed stamp has it read
// again), runStamp = the job stamp, complete = every page was stored.
using ShadowMapEntry = CachedShadowMap;

// The seven header doubles of a map file, by index.
enum ShadowHeaderValue : int {
    kShadowNear = 0, kShadowPerspective = 1, kShadowScale = 2, kShadowCentreX = 3, kShadowCentreY = 4,
    kShadowScaleX = 5, kShadowScaleY = 6,
};

// One light's view of its shadow map, for the frame. The reader fills the light's settings and opens the
// file; loading fills the raster fields from the cache entry.
struct ShadowView {
    double projection[16];         // camera space to raster space (row vector times matrix)
    float nearDistance;            // view-space depth below which a point is outside the map
    float centre[2];               // raster x and y of the view axis
    float bias;                    // depth-key bias of the point test
    float softness;                // width of the partial-shadow ramp, relative to the bias
    float planeBias;               // depth-key bias of the plane test
    double receiverPlane[3];       // x coefficient, y coefficient, constant: the current facet's key plane
    float litBase[3];              // per channel, 1 - darkening
    float darkening[3];            // per channel, how much a full shadow takes from the light
    float rasterBounds[4];         // x minimum, x maximum, y minimum, y maximum
    float rasterSize[2];           // width, height
    float footprintScale;          // from a footprint's extent to its half-size
    float minimumFootprint;        // smallest half-size of a footprint, in texels
    float cachedPoints[4];         // raster x, y of the previous sample's block point and block up point
    float depthKeys[2];            // near and far depth keys of the file
    int32_t rasterRect[6];         // top 0, left 0, bottom height, right width, width, height
    PageEntry* pageEntries;
    ShadowMapEntry* cacheEntry;
    EngineFile* file;              // open map file until the map is loaded, then null
    int32_t totalBytes;            // width x 4 x height
    int32_t rowBytes;              // width x 4
    int32_t tilesAcross;
    uint32_t minimumSamples;       // 1..64: fewest samples per axis of a jittered grid
    uint32_t sampleBudget;         // 1..64, at least the minimum: most samples of one lookup
    int32_t perspective;           // 1 for a perspective map
    int32_t outsideLit;            // 1: what lies outside the map counts as lit
    int32_t partial;               // 1 unless every darkening value is 1.0
    int32_t cacheKey[2];           // sample id for which cachedPoints hold; kNoShadowCacheKey for none
};

inline constexpr int32_t kNoShadowCacheKey = 0x7FFFFFFF;

// The working record of one lookup.
struct ShadowQuery {
    ShadeSample* sample;
    ShadowView* view;
    float keyScale;                // 1/z of the footprint's first point (perspective), else 1.0
    float outsideFraction;         // part of the footprint's area outside the map
    float x, y;                    // the footprint centre, later the start of the sampling
    float halfWidth, halfHeight;
    float stepX, stepY;            // spans (texel box) or steps (grid)
    float centreX, centreY;
    uint32_t columns;              // 0: texel-box sampling
    uint32_t rows;
    float columnSpan, rowSpan;
    float firstColumnWeight, firstRowWeight, lastColumnWeight, lastRowWeight;
    int32_t firstColumn, firstRow, lastColumn, lastRow;
};

// --- Map files and the cache ------------------------------------------------------------------------------
// True when a new entry was added (its map still has to be read); false when found or out of memory.
bool SHDO_FindOrAddCacheEntry(ShadowView* view);
// True when the map was read now; false when it was already in the cache.
bool SHDO_LoadShadowMap(ShadowView* view, MapProgressFn progress, MapProgressContext* context);
void SHDO_ReadShadowMapFile(ShadowMapEntry* entry, EngineFile* file, MapProgressFn progress,
                            MapProgressContext* context);
void SHDO_CloseShadowFile(ShadowView* view);
void SHDO_FreeCacheEntry(ShadowMapEntry* entry);
void SHDO_DropUnusedMaps();

// --- Receiver planes ---------------------------------------------------------------------------------------
// The key plane of a facet (2 to 4 camera-space vertices) in the raster of every shadow-mapped light.
void SHDO_SetReceiverPlanes(int32_t vertexCount, const double points[4][3], bool receiver);

// --- Lookups -----------------------------------------------------------------------------------------------
bool SHDO_ApplyShadowToLight(ShadeSample* sample, ShadowView* view, float* intensity, float* red, float* green,
                             float* blue);
float SHDO_ShadowFactor(ShadeSample* sample, ShadowView* view);
bool SHDO_ProjectFootprint(ShadowQuery* query);
bool SHDO_ProjectPoint(ShadowQuery* query);
bool SHDO_PlanFootprint(ShadowQuery* query);
float SHDO_KernelPointCountedGrid(ShadowQuery* query);
float SHDO_KernelPointCountedBox(ShadowQuery* query);
float SHDO_KernelPointAreaGrid(ShadowQuery* query);
float SHDO_KernelPointAreaBox(ShadowQuery* query);
float SHDO_KernelPlaneCountedGrid(ShadowQuery* query);
float SHDO_KernelPlaneCountedBox(ShadowQuery* query);
float SHDO_KernelPlaneAreaGrid(ShadowQuery* query);
float SHDO_KernelPlaneAreaBox(ShadowQuery* query);

// --- Names other engine parts use for the same operations ---------------------------------------------------
inline void SHDO_ReleaseUnusedMaps() { SHDO_DropUnusedMaps(); }
