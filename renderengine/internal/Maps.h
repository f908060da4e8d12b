// The texture-map and shadow-map caches as the interpreter and the frame set-up see them.
#pragma once

#include <cstdint>

#include "renderengine/internal/Scal.h"

struct EngineFile;
struct ImagePlane;
struct LightProjector;
struct LightRecord;
struct MapListHeader;
struct RenderGroup;
struct MapCacheEntry;
struct PageEntry;
struct SurfaceValues;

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

// The image part of a map: which image (and separate alpha image) it names and, once loaded, how its pixels
// are reached in the tile cache.
struct MapImage {
    MapCacheEntry* cacheEntry;
    EngineFile* imageFile;         // open between preparation and loading only
    EngineFile* alphaFile;
    uint32_t imageStamp, alphaStamp;
    PageEntry* pageTables[6];      // one per face
    float* palettes[6];            // 8-bit images: 256 x (alpha, red, green, blue)
    float backgroundColour[4];
    int32_t imageRect[6];          // top, left, bottom, right, width, height
    int32_t cropRect[6];
    float cropWidth, cropHeight;
    float sampleStep, sampleWeight, sampleSpread;
    uint32_t frameNumber;
    uint32_t faceCount;
    uint32_t effectCode;
    void* effectData;
    uint32_t pixelSize;            // 8 or 32; 0 until loaded
    uint32_t pagesAcross;
    uint32_t uTiling, vTiling;
    int32_t sampleCount;
    uint8_t ignoreAlpha, bilinear, inverted, alphaInverted, colourInverted;
};

// One map of an object's map list (kind 0 surface map, kind 1 reflection map). Named apart from the control
// file's map record (Rec.h), from which it is prepared.
struct ObjectMapRecord {
    MapListHeader header;          // kind, size, next
    uint32_t flags;                // kObjectMap* bits
    SurfaceValues* overrides;
    MapImage image;
    float placement[16];           // object space to map space, rows of four
    float normalMatrix[9];
    float frame[9];                // filled by the frame set-up before the frame is shaded
    float offset[3];
    float scale[3];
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
    uint32_t source;
    uint32_t spare[2];
    float coordinates[3];          // u, v, w where the map is evaluated
    float leftCoordinates[3];
    float upCoordinates[3];
    float footprint[2];
    float tangents[6];
    float minimumFootprint;
    float strength;
    uint32_t cubeFace;
};

inline constexpr uint32_t kObjectMapDropped = 0x400000;
inline constexpr uint32_t kObjectMapDisplaces = 0x800000;
inline constexpr uint32_t kObjectMapBump = 0x8000000;
inline constexpr uint32_t kObjectMapNeighbours = 0x40000000;
inline constexpr uint32_t kObjectMapTwoSided = 0x80000000;

// Finds or makes the cache entry that serves an image: true when a new entry was made and the image must be
// loaded. The image planes and the projector maps of lights are asked the same.
bool TRTN_FindOrAddMap(MapImage* image);
bool TRTN_FindOrAddMap(ImagePlane* plane);
bool TRTN_FindOrAddMap(LightProjector* projector);
// The same for a light's shadow map: true when the shadow-map cache took a new entry.
bool SHDO_FindOrAddCacheEntry(LightRecord* light);

// A texture map's projection of a point of map space into map coordinates (u, v, w) in place, with the
// direction in which the map displaces; and its amount at its evaluation point (coordinates).
void Map_ProjectPoint(float point[3], ObjectMapRecord* map, const float frame[9], float direction[3]);
void Map_EvaluateAmount(ObjectMapRecord* map, float* amount);

// Frame map loading: sizes the tile cache's pool and loads every map of the frame under one progress stage.
void RFRM_ReadMaps(int32_t mapTotal);
bool RFRM_MapProgress(double fraction, MapProgressContext* context);
void RFRM_ReleaseMaps();
