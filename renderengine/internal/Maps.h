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
void SHDO_DropUnusedMaps();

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
// The light's shadow map: found in the cache or added (true: it has to be read), read, its file closed.
bool SHDO_FindOrAddCacheEntry(LightRecord* light);
bool SHDO_LoadShadowMap(LightRecord* light, MapProgressFn progress, MapProgressContext* context);
void SHDO_CloseShadowFile(LightRecord* light);
void GRPR_ReleaseEntryFile(MapListHeader* entry);
void SCAL_PrepareInstance(RenderGroup* group, MapListHeader* entry);
void SCAL_ReleaseInstance(MapListHeader* entry);

// Frame map loading: sizes the tile cache's pool and loads every map of the frame under one progress stage.
void RFRM_ReadMaps(int32_t mapTotal);
bool RFRM_MapProgress(double fraction, MapProgressContext* context);
void RFRM_ReleaseMaps();
