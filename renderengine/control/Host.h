// Host callbacks for engine plug-ins, geometry plug-in groups and their run.
#pragma once

#include <cstdint>

#include "renderengine/RastrelPlugIn.h"
#include "renderengine/services/EngineCommon.h"

struct EngineFile;
struct RenderGroup;
struct FacetRecord;

inline constexpr uint32_t kHostCode = FourCC("HOST");
enum HostError : int32_t { kHostVertexNumber = 1, kHostPendingDuplicate = 900 };

enum HostAnswer : int32_t { kHostDone = 0, kHostNotDone = 1, kHostUnknown = 2, kHostBadRecord = 3, kHostAborted = 4 };

// One run of a geometry plug-in, as the host sees it; the plug-in sees its address as the instance.
struct ModelCallContext {
    double duplicateTransform[16];
    double duplicateBlurTransform[16];
    RenderGroup* pluginGroup;
    RenderGroup* building;          // starts as the plug-in group
    RenderGroup* duplicateSource;   // null unless the group being built is a duplicate
    EngineFile* file;
    PlugCallHeader header;
    void* module;
    PlugEntryPoint entry;
};

// The frame's view as the plug-ins receive it (kept by the camera reader).
struct FrameView {
    int32_t frameNumber;
    double frameTime;
    double frameDuration;
    double viewMatrix[16];
    double blurViewMatrix[16];
};
extern FrameView gFrameView;

int32_t HOST_FlareCallback(uint32_t request, int32_t size, void* record);
int32_t HOST_ModelCallback(uint32_t request, int32_t size, void* record);
bool HOST_StartGroup(ModelCallContext* context, const RenderGroup* source);
void HOST_CloseGroup(ModelCallContext* context);

// The lens-effect header of a light (for the flare callback's data blocks); null when it has none.
PlugCallHeader* LENS_HeaderOfLight(void* light);
// Placing a plug-in's geometry: the target group receives the source's vertices and facets carried by the
// placement (and the previous frame's placement); the request's source is cleared. Nothing is copied when the
// group would be culled and its geometry lies outside the view.
struct GeometryPlacement {
    RenderGroup* object;
    RenderGroup* target;
    RenderGroup* source;
    double placement[16];
    double previousPlacement[16];
};
void Geom_PlacePlugInModel(GeometryPlacement* request);
// Per-vertex and per-facet steps of the geometry stage that placing calls.
void Geom_DeformVertex(RenderGroup* group, void* vertex);
void Geom_MotionStep(RenderGroup* group, void* vertex);
void Geom_FacetTexture(RenderGroup* group, FacetRecord* facet);
// Fills a duplicate group from its source under the context's two matrices.
void Group_FillDuplicate(RenderGroup* duplicate, RenderGroup* source, const double transform[16],
                         const double blurTransform[16]);

// --- Geometry plug-in groups ---------------------------------------------------------------------------------
enum RplgGroupError : int32_t { kRplgNotAllowed = 9 };   // the library lies outside the allowed plug-in folder

void RPLG_NewPluginGroup(int32_t libraryIndex, void* parameterBlock, uint32_t parameterSize);
void RPLG_CompletePendingGroups();
void RPLG_RunGeometryPlugin(RenderGroup* group);
int32_t RPLG_SendTransforms(ModelCallContext* context);
void GRPR_AdoptPluginGeometry(RenderGroup* group);
