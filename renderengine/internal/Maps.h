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
void GRPR_ReleaseEntryFile(MapListHeader* entry);
void SCAL_PrepareInstance(RenderGroup* group, MapListHeader* entry);
void SCAL_ReleaseInstance(MapListHeader* entry);

// Frame map loading: sizes the tile cache's pool and loads every map of the frame under one progress stage.
void RFRM_ReadMaps(int32_t mapTotal);
bool RFRM_MapProgress(double fraction, MapProgressContext* context);
void RFRM_ReleaseMaps();

// --- Channel bits of a map --------------------------------------------------------------------------------------

// The frame's map families (on unless the frame's render options switch them off); set by the frame set-up.
struct MapSwitches {
    bool bumpMaps, transmissionMaps, diffuseFactorMaps, specularMaps, luminosityMaps, translucencyMaps;
    bool textureMaps, reflectionMaps, transparencyMaps;
};
extern MapSwitches gMapSwitches;

// Each ORs into *bits the shading quantities a map with that code or kind may change; unknown codes add nothing.
void Map_AlphaCodeMask(uint32_t alphaCode, uint32_t* bits);
void Map_ColorCodeMask(uint32_t colourCode, uint32_t* bits);
void Map_KindMask(uint32_t kindWord, uint32_t* bits);
// Reduces the override record's group mask (its options word) by the switched-off map families, writes it back,
// and ORs the bits of the groups whose values differ from the object's.
struct AttributeBlock;
void Map_OverrideDifferenceMask(const AttributeBlock* base, AttributeBlock* override, uint32_t* bits);

// Empty extension hooks of the scene input and the map preparation.
void Hook_AmbientShaderFile(EngineFile* file);
void Hook_LightShaderFile(LightRecord* light, EngineFile* file);
void Hook_SpecialMapName(RenderGroup* object, void* placement);
void Hook_FrameStart();
void Hook_FrameEnd();
void Hook_ReadItem(RenderGroup* object, void* item);
