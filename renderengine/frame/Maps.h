// The texture-map and shadow-map caches as the interpreter and the frame set-up see them.
#pragma once

#include <cstdint>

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
void SHDO_DropUnusedMaps();
// The light's shadow map: found in the cache or added (true: it has to be read), read, its file closed.
bool SHDO_FindOrAddCacheEntry(LightRecord* light);
void GRPR_ReleaseEntryFile(MapListHeader* entry);
void SCAL_PrepareInstance(RenderGroup* group, MapListHeader* entry);
void SCAL_ReleaseInstance(MapListHeader* entry);

// Frame map loading: sizes the tile cache's pool and loads every map of the frame under one progress stage.
void RFRM_ReadMaps(int32_t mapTotal);
bool RFRM_MapProgress(double fraction, MapProgressContext* context);
void RFRM_ReleaseMaps();

// ================================================================================================================
// Image maps of objects, lights and the world: records, cache, preparation, loading, lookups and evaluation.
// ================================================================================================================

#include "renderengine/frame/Cacb.h"
#include "renderengine/services/EngineCommon.h"
#include "renderengine/control/Scal.h"

struct MapRecord;       // the control file's map record (placement), kept by the scene input
struct MapModifiers;    // the map's extras (falloff, opacity, clip, alpha file, effect)
struct AttributeRecord;

inline constexpr uint32_t kTrtnCode = FourCC("TRTN");

enum TrtnError : int32_t {
    kTrtnNoProgramBuffer = 1, kTrtnNoPreviewBuffer = 2, kTrtnNoAux1Buffer = 3, kTrtnRecordMemory = 4,
    kTrtnOverrideMemory = 5, kTrtnAlphaCode = 6, kTrtnColourCode = 7, kTrtnProjection = 8,
    kTrtnNativeVersion = 9, kTrtnNativeCount = 10, kTrtnCompression = 11, kTrtnPaletteAlpha = 12,
    kTrtnPaletteKind = 13, kTrtnColourCount = 14, kTrtnDirectAlpha = 15, kTrtnDirectKind = 16, kTrtnDepth = 17,
    kTrtnPageTableMemory = 18, kTrtnPaletteMemory = 19, kTrtnRowBlockMemory = 20, kTrtnOtherTableMemory = 21,
    kTrtnImageMemory = 22, kTrtnReaderFailed = 23, kTrtnEntryMemory = 24,
    kTrtnImageSize = 25,          // an image whose rectangle is empty or too large to address
};

// The cache entry of one loaded image is the tile cache's map record.
using MapCacheEntry = CachedMap;
inline constexpr uint64_t kMapCacheEntryBytes = 156;
inline constexpr uint32_t kMapRecordBytes = 532;
inline constexpr uint32_t kSurfaceValueWords = 59;

// Rectangles of map images: top, left, bottom, right, width, height.
enum MapRectField : int32_t { kRectTop = 0, kRectLeft = 1, kRectBottom = 2, kRectRight = 3, kRectWidth = 4, kRectHeight = 5 };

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

inline constexpr uint32_t kOldStyleKind = 63;

// --- Cache (records and map cache) ------------------------------------------------------------------------
bool TRTN_FindOrAddMap(MapImage* image);
// The same for a world image plane and a light's projector: true when the cache took a new entry.
bool TRTN_FindOrAddMap(ImagePlane* plane);
bool TRTN_FindOrAddMap(LightProjector* projector);
void TRTN_DropCacheEntry(MapCacheEntry* entry);
void TRTN_DropUnusedMaps();
bool TRTN_LoadMapImage(MapImage* image, MapProgressFn progress, MapProgressContext* context);
bool TRTN_LoadObjectMap(MapListEntry* map, MapProgressFn progress, MapProgressContext* context);
bool TRTN_LoadStandaloneMap(MapImage* image, MapProgressFn progress, MapProgressContext* context);
void TRTN_CloseMapFiles(MapImage* image);
void TRTN_CloseObjectMapFiles(MapListEntry* map);

// --- Image loading into the tile cache --------------------------------------------------------------------------
void TRTN_ReadNativeFile(MapCacheEntry* entry, EngineFile* file, bool colour, MapProgressFn progress,
                         MapProgressContext* context);
void TRTN_ReadOtherFile(MapCacheEntry* entry, void* effectData, EngineFile* file, bool colour, uint32_t typeCode,
                        MapProgressFn progress, MapProgressContext* context);

// --- Row decoders -----------------------------------------------------------------------------------------------
struct MapRowReader {
    int32_t bitsPerPixel;
    int32_t bitsLeft;
    int32_t mask;
    int32_t currentByte;
    int32_t firstRow, firstColumn;
    int32_t endRow, endColumn;
    int32_t width;
    uint32_t rowCount;
    uint32_t palette[256];          // pixel words (alpha, red, green, blue bytes)
    EngineFile* stream;
};
// rect: top, left, bottom, right (bottom and right exclusive).
using MapRowDecoder = void (*)(MapRowReader* state, const int32_t rect[4], uint8_t* destination, int32_t pitch,
                               int32_t* currentRow, MapProgressFn progress, MapProgressContext* context);
void Map_DecodeRowsPacked(MapRowReader*, const int32_t[4], uint8_t*, int32_t, int32_t*, MapProgressFn, MapProgressContext*);
void Map_DecodeRowsIndexed8(MapRowReader*, const int32_t[4], uint8_t*, int32_t, int32_t*, MapProgressFn, MapProgressContext*);
void Map_DecodeRows16(MapRowReader*, const int32_t[4], uint8_t*, int32_t, int32_t*, MapProgressFn, MapProgressContext*);
void Map_DecodeRows24(MapRowReader*, const int32_t[4], uint8_t*, int32_t, int32_t*, MapProgressFn, MapProgressContext*);
void Map_DecodeRows32(MapRowReader*, const int32_t[4], uint8_t*, int32_t, int32_t*, MapProgressFn, MapProgressContext*);
void Map_DecodeRowsPackedToBytes(MapRowReader*, const int32_t[4], uint8_t*, int32_t, int32_t*, MapProgressFn,
                                 MapProgressContext*);
void Map_DecodeRows8ToBytes(MapRowReader*, const int32_t[4], uint8_t*, int32_t, int32_t*, MapProgressFn,
                            MapProgressContext*);

// --- Texel fetch ------------------------------------------------------------------------------------------------
bool Map_WrapTexel(const MapImage* image, int32_t* x, int32_t* y);
bool Map_WrapCubeTexel(const MapImage* image, int32_t* x, int32_t* y, int32_t* face);
bool Map_FetchTexelValue(const MapImage* image, int32_t x, int32_t y, float* value);
bool Map_FetchTexelColor(const MapImage* image, int32_t x, int32_t y, float record[4]);
bool Map_FetchTexelARGB(const MapImage* image, int32_t x, int32_t y, float record[4]);
bool Map_FetchTexelOverBackground(const MapImage* image, int32_t x, int32_t y, float record[4]);
bool Map_FetchCubeTexel(const MapImage* image, int32_t x, int32_t y, int32_t face, float record[4]);

// --- Filters ----------------------------------------------------------------------------------------------------
float Map_FilterCoverage(const MapImage* image, float strength, float u, float v, float du, float dv);
void Map_FilterValue(const MapImage* image, float* value, float* weight, float u, float v, float du, float dv);
void Map_FilterColor(const MapImage* image, float record[4], float strength, float u, float v, float du, float dv);
void Map_FilterARGB(const MapImage* image, float record[4], float* weight, float u, float v, float du, float dv);
void Map_FilterAlphaWeightedColor(const MapImage* image, float record[4], float strength, float u, float v, float du,
                                  float dv);
void Map_FilterOverBackground(const MapImage* image, float record[4], float u, float v, float du, float dv);
void Map_FilterCubeOverBackground(const MapImage* image, int32_t face, float record[4], float u, float v, float du,
                                  float dv);
void Map_FilterThreshold(const MapImage* image, float threshold, float* value, float u, float v, float du, float dv);
float Map_AccumulateScreenImage(const MapImage* image, float running[4], float strength, float u, float v, float du,
                                float dv);

// --- Projections ------------------------------------------------------------------------------------------------
void Map_Project(const MapListEntry* map, uint32_t projection, float* x, float* y, float* z);
void Map_ProjectWithTangents(const MapListEntry* map, uint32_t projection, const float frame[9], float* x, float* y,
                             float* z, float uTangent[3], float vTangent[3]);
void Map_ProjectForDisplacement(const MapListEntry* map, const float frame[9], float* x, float* y, float* z,
                                float direction[3]);
bool Map_ProjectReflected(const MapListEntry* map, uint32_t* face, const float normal[3], float* x, float* y, float* z);
void Map_CubeFaceCoords(const MapListEntry* map, uint32_t face, float* x, float* y, float z);
uint32_t Map_ChooseProjection(const MapListEntry* map, const float direction[3]);
void Map_FacetDirection(const float x[3], const float y[3], const float z[3], float normal[3], bool flip);
bool Map_FacetFacesMap(const float normalMatrix[9], const float x[3], const float y[3], const float z[3], bool flip);
void Map_ProjectVertices(MapListEntry* map, uint32_t projection, int32_t count, float* x, float* y, float* z);
void Map_ProjectVerticesWithFrames(MapListEntry* map, uint32_t projection, int32_t count, const float* frames,
                                   float* x, float* y, float* z, float* utx, float* uty, float* utz, float* vtx,
                                   float* vty, float* vtz);
void Map_ProjectRecordVertices(const float matrix[16], int32_t count, float* x, float* y, float* z);

// --- Blend modes and apply by kind --------------------------------------------------------------------------------
// A map sample: strength (weight), red, green, blue.
void Map_BlendChannel(float* value, const float sample[4], uint32_t kindWord);
void Map_BlendColor(float colour[3], const float sample[4], uint32_t kindWord);
void Map_SetLuminance(float* red, float* green, float* blue, float target);

// What the map layers read and write of the sample being shaded. The shading kernel points the links at its
// sample once and refreshes the per-sample inputs before each call.
struct MapShadingView {
    MapListEntry* currentMap;
    double mapPosition[3];          // camera space
    float x, y;                     // sub-sample position
    float footprintScale;
    const double* objectMatrix;     // camera to object, 4 x 4 doubles, row vectors; null: identity
    bool wrapU, wrapV;              // the object's wrap bits
    bool auxBuffersInUse;
    float* surface;                 // the working surface values, 59 words
    float* normal;                  // 3
    float* leftNormal;
    float* upNormal;
    float* transmission;
    float* mapResult;               // 4: weight or alpha, red, green, blue
    float* auxChannels;             // 3 x (amount, x, y)
    float* auxTotal;
    float (*lightMapResults)[4];
    float* reflectedLight;          // 3
};

void Map_ApplyKind(MapShadingView* sample, float mapSample[4], uint32_t kindWord);

// --- Evaluation --------------------------------------------------------------------------------------------------
void Map_EvaluateAtSample(MapShadingView* sample, bool leftMiss, bool upMiss, const float* frame);
void Map_SampleProjected(MapShadingView* sample, uint32_t projection, const float* frame);
void Map_ProjectAtSample(MapListEntry* map, bool leftMiss, bool upMiss);
void Map_EvaluateCurrent(MapShadingView* sample);
void Map_ComputeFootprint(MapListEntry* map);
void Map_PerturbNormal(MapShadingView* sample, float hx, float hy, float d1, float d2, float* nx, float* ny, float* nz);
void Map_BumpNeighbourNormal(MapShadingView* sample, float* nx, float* ny, float* nz);
bool Map_PassesClipTest(MapListEntry* map);
void Map_SampleDisplacement(MapListEntry* map, float* height);

void Map_ApplyColorCodeMap(MapShadingView* sample, bool hasDestination);
void Map_BlendOverrides(MapShadingView* sample, float amount);

// A light's projected map, as the light step hands it over.
struct MapLightView {
    MapListEntry* map;
    int32_t slot;
    float* colourAtPoint;           // 3
    float intensityFactor;
    int32_t* lit;
};
void Map_EvaluateLightMap(MapShadingView* sample, const MapLightView* light);
void Map_ApplyLightMap(MapShadingView* sample, MapLightView* light);
void Map_EvaluateReflection(MapShadingView* sample, bool leftMiss, bool upMiss);
void Map_EvaluateReflectionAtHit(MapShadingView* sample);

// --- Preparation ---------------------------------------------------------------------------------------------------
// The frame switches map preparation reads besides the frame's texture and reflection switches (the frame set-up
// and the output device settings fill them; every family is on until they say otherwise).
struct MapSwitches {
    bool auxiliaryBuffers, bumpMaps, transmissionMaps, diffuseMaps;
    bool transparencyMaps, specularMaps, luminosityMaps, translucencyMaps;
    bool zBufferMode;
    int32_t glowMapObject;          // nonzero in a glow-map render: the layer of the glow-map object
    int32_t bufferKinds[3];         // negative: buffer not in use; else 0, 1 or 2
    int32_t bufferWidth, bufferHeight;
    bool textureMaps = true, reflectionMaps = true;
};
extern MapSwitches gMapSwitches;

// --- Channel bits of a map --------------------------------------------------------------------------------------

struct AttributeBlock;
// Each ORs into *bits the shading quantities a map with that code or kind may change; unknown codes add nothing.
void Map_AlphaCodeMask(uint32_t alphaCode, uint32_t* bits);
void Map_ColorCodeMask(uint32_t colourCode, uint32_t* bits);
void Map_KindMask(uint32_t kindWord, uint32_t* bits);
// Reduces the override record's group mask (its options word) by the switched-off map families, writes it back,
// and ORs the bits of the groups whose values differ from the object's.
void Map_OverrideDifferenceMask(const AttributeBlock* base, AttributeBlock* override, uint32_t* bits);

// Empty extension hooks of the scene input and the map preparation.
void Hook_AmbientShaderFile(EngineFile* file);
void Hook_LightShaderFile(LightRecord* light, EngineFile* file);
void Hook_SpecialMapName(RenderGroup* object, void* placement);
void Hook_FrameStart();
void Hook_FrameEnd();
void Hook_ReadItem(RenderGroup* object, void* item);
