// The texture-map and shadow-map caches as the interpreter and the frame set-up see them.
#pragma once

#include <cstdint>

#include "renderengine/internal/Cacb.h"
#include "renderengine/internal/Scal.h"

struct EngineFile;
struct ImagePlane;
struct LightProjector;
struct LightRecord;
struct MapListHeader;
struct RenderGroup;

// Forget every cached map made from the file, so a file about to be rewritten is read again.
void TRTN_ForgetMapsOfFile(const EngineFile* file);
void SHDO_ForgetMapsOfFile(const EngineFile* file);
// Release the maps that are no longer in use (end of a job).
void TRTN_ReleaseUnusedMaps();

// Progress of the frame's "Reading Maps" stage, passed with RFRM_MapProgress to every loader.
struct MapProgressContext {
    int32_t first;           // 1
    int32_t total;           // the maps counted by the frame set-up
    int32_t current;         // starts at 1
    bool started;
};
// The loaders' callback: fraction of the current map done; answers the abort flag.
using MapProgressFn = bool (*)(double fraction, MapProgressContext* context);

// Each loader answers true when it loaded a map (false: already cached, or nothing to load).
bool TRTN_LoadWorldMap(ImagePlane* plane, MapProgressFn progress, MapProgressContext* context);
void TRTN_ReleaseWorldMap(ImagePlane* plane);
bool TRTN_LoadMapRecord(MapListHeader* entry, MapProgressFn progress, MapProgressContext* context);
bool TRTN_LoadMapRecord(LightProjector* projector, MapProgressFn progress, MapProgressContext* context);
void TRTN_ReleaseMapRecord(MapListHeader* entry);
void TRTN_ReleaseMapRecord(LightProjector* projector);
void TRTN_ReleaseEntryFile2(MapListHeader* entry);
bool SHDO_LoadShadowMap(LightRecord* light, MapProgressFn progress, MapProgressContext* context);
void SHDO_CloseShadowFile(LightRecord* light);
void GRPR_ReleaseEntryFile(MapListHeader* entry);
void SCAL_PrepareInstance(RenderGroup* group, MapListHeader* entry);
void SCAL_ReleaseInstance(MapListHeader* entry);

// The cache entry of one loaded image is the tile cache's map record.
using MapCacheEntry = CachedMap;
// The image part of a map: which image it names and, once loaded, what the lookups need to read it.
struct MapImage {
    MapCacheEntry* cacheEntry;
    EngineFile* imageFile;
    EngineFile* alphaFile;
    uint32_t imageStamp, alphaStamp;
    PageEntry* pageTables[6];
    float* palettes[6];             // 8-bit images: 256 entries of alpha, red, green, blue
    float background[4];            // alpha, red, green, blue
    int32_t imageRect[6];
    int32_t cropRect[6];
    float cropWidth, cropHeight;
    float sampleStep, sampleWeight, sampleSpread;
    uint32_t frameNumber;
    uint32_t faceCount;
    uint32_t effectCode;
    void* effectData;
    uint32_t pixelSize;             // 8 or 32; 0 until loaded
    uint32_t pagesAcross;
    uint32_t uTiling, vTiling;      // 0 none, 1 clamp, 2 repeat, 3 mirror
    int32_t sampleCount;
    uint8_t ignoreAlpha;
    uint8_t bilinear;
    uint8_t inverted;
    uint8_t alphaInverted;
    uint8_t colourInverted;
};

// One map of an object, in the object's list of map entries (kind 0 surface map, 1 reflection map). Callers in
// the scene input and the frame set-up know it as the object's map entry.
struct MapListEntry {
    MapListHeader header;           // kind, size (532), next
    uint32_t flags;
    float* overrideValues;          // surface values (59 words) the map's alpha blends in, or null
    MapImage image;
    float placement[16];            // object space (reflection maps: camera space) into map space
    float normalMatrix[9];
    float frameMatrix[9];
    float uOffset, vOffset, wOffset;
    float uScale, vScale, wScale;
    float falloff[3];
    float halfTurnScale, fullTurnScale;
    float bumpHeight, bumpRange;
    float displacement;
    float clipValue;
    float placementFactor;
    float opacity;
    uint32_t channelBits;
    uint32_t alphaCode, colourCode;
    uint32_t projection;
    uint32_t kindWord;
    uint32_t source;                // 0 file, 1 main alpha, 2..4 auxiliary buffers 1..3
    uint32_t spare[2];
    // working fields of one evaluation
    float coords[3], leftCoords[3], upCoords[3];
    float footprint[2];
    float tangents[6];
    float minimumFootprint;
    float strength;
    uint32_t cubeFace;
};

// MapListEntry flags.
inline constexpr uint32_t kMapApplies = 0x1;
inline constexpr uint32_t kMapInterpolated = 0x2;
inline constexpr uint32_t kMapDropped = 0x400000;
inline constexpr uint32_t kMapDisplaces = 0x800000;
inline constexpr uint32_t kMapFalloff = 0x1000000;
inline constexpr uint32_t kMapTwoSidedSlab = 0x2000000;
inline constexpr uint32_t kMapLinear = 0x4000000;
inline constexpr uint32_t kMapBump = 0x8000000;
inline constexpr uint32_t kMapOverrides = 0x10000000;
inline constexpr uint32_t kMapReflection = 0x20000000;
inline constexpr uint32_t kMapNeighbours = 0x40000000;
inline constexpr uint32_t kMapNoSlab = 0x80000000;

// Finds or makes the cache entry that serves an image: true when a new entry was made and the image must be
// loaded. The image planes and the projector maps of lights are asked the same.
bool TRTN_FindOrAddMap(MapImage* image);
bool TRTN_FindOrAddMap(ImagePlane* plane);
bool TRTN_FindOrAddMap(LightProjector* projector);
// The same for a light's shadow map: true when the shadow-map cache took a new entry.
bool SHDO_FindOrAddCacheEntry(LightRecord* light);

// A texture map's projection of a point of map space into map coordinates (x, y, z in place), with the
// direction in which the map displaces; and the map's displacement at its evaluation point (coords).
void Map_ProjectForDisplacement(const MapListEntry* map, const float frame[9], float* x, float* y, float* z,
                                float direction[3]);
void Map_SampleDisplacement(MapListEntry* map, float* height);

// Frame map loading: sizes the tile cache's pool and loads every map of the frame under one progress stage.
void RFRM_ReadMaps(int32_t mapTotal);
bool RFRM_MapProgress(double fraction, MapProgressContext* context);
void RFRM_ReleaseMaps();
