// Entry points of engine parts that this build does not have yet, under the names their callers use.
//
// Each does the least that is true without its part: nothing to reset or forget where no state exists yet,
// and an internal error where a command asks for work that cannot be done, so that a job never reports
// success for a frame or a file it did not produce. Each is replaced where its part is built.
#include <cstring>

#include "renderengine/internal/Cacb.h"
#include "renderengine/internal/Clip.h"
#include "renderengine/internal/Ctrl.h"
#include "renderengine/internal/Err.h"
#include "renderengine/internal/Grpr.h"
#include "renderengine/internal/Host.h"
#include "renderengine/internal/Lens.h"
#include "renderengine/internal/Maps.h"
#include "renderengine/internal/Out.h"
#include "renderengine/internal/PostPasses.h"
#include "renderengine/internal/Qtio.h"
#include "renderengine/internal/Rayt.h"
#include "renderengine/internal/Rfac.h"
#include "renderengine/internal/Rfrm.h"
#include "renderengine/internal/Shade.h"
#include "renderengine/internal/Surface.h"
#include "renderengine/internal/World.h"

namespace {

// Report numbers for work this build cannot do, one per entry point.
enum PendingNumber : int32_t {
    kPendingBlur = 900, kPendingGlow = 901, kPendingConvert = 900,
    kPendingPanorama = 900, kPendingObjectMovie = 901, kPendingAddSound = 900, kPendingMapSetUp = 900,
    kPendingProjection = 900, kPendingFog = 900, kPendingMapLoader = 900,
    kPendingLights = 901, kPendingGlowColour = 902, kPendingMediaSource = 903, kPendingImagePosition = 904,
};

}  // namespace

// The scene reset: the groups of the last frame lived in job memory that the frame command gave back, so they
// are forgotten; the render options and the camera start from their defaults.
void RFRM_ResetScene() {
    GRPR_ResetGroups();
    RFAC_ResetCounters();
    CLCS_ResetFrameClipping();
    CLCS_ResetSurfaceStatistics();
    RFRM_SetRenderOptions(4, 3, 0, 640, 480, 0, 255, 1.0f);
    CTRL_ResetCamera();
}

void RFRM_EndFrame() {}

void RAYT_ResetFrameState() {}

void SHDO_ForgetMapsOfFile(const EngineFile*) {}

// The projector records of lights carry no image record: a frame that asks for such a map fails rather than
// render without it.
bool TRTN_LoadMapRecord(LightProjector*, MapProgressFn, MapProgressContext*) {
    Err_ReportInternal(FourCC("TRTN"), kPendingMapLoader, 3, nullptr);
    return false;
}
void TRTN_ReleaseMapRecord(LightProjector*) {}

bool SHDO_LoadShadowMap(LightRecord*, MapProgressFn, MapProgressContext*) {
    Err_ReportInternal(FourCC("SHDO"), kPendingMapLoader, 1, nullptr);
    return false;
}
void SCAL_PrepareInstance(RenderGroup*, MapListHeader*) {
    Err_ReportInternal(FourCC("SCAL"), kPendingMapLoader, 4, nullptr);
}
// Nothing was loaded, so there is nothing to release.
void TRTN_ReleaseEntryFile2(MapListHeader*) {}
void SHDO_CloseShadowFile(LightRecord*) {}
void GRPR_ReleaseEntryFile(MapListHeader*) {}
void SCAL_ReleaseInstance(MapListHeader*) {}

// The media layer's image importer, picture reader and movie frames come with the movie work: no importer
// takes a file, and a map that needs a picture or a movie frame stops the job rather than render without it.
bool QTUT_GetImageFileSize(EngineFile*, EngineRect*) { return false; }
void QTUT_GetPictFileSize(EngineFile* file, EngineRect* rect) {
    std::memset(rect, 0, sizeof *rect);
    Err_ReportInternal(kQtutCode, kPendingMediaSource, 1, file);
}
void QTUT_GetMovieFileSize(EngineFile* file, EngineRect* rect) {
    std::memset(rect, 0, sizeof *rect);
    Err_ReportInternal(kQtutCode, kPendingMediaSource, 2, file);
}
bool QTUT_LoadImageFile(EngineFile* file, const EngineRect*, uint8_t*, int32_t, int32_t*) {
    Err_ReportInternal(kQtutCode, kPendingMediaSource, 3, file);
    return false;
}
bool QTUT_LoadPictFile(EngineFile* file, const EngineRect*, uint8_t*, int32_t, int32_t*,
                       bool (*)(double, MapProgressContext*), MapProgressContext*) {
    Err_ReportInternal(kQtutCode, kPendingMediaSource, 4, file);
    return false;
}
bool QTUT_LoadMovieFrame(EngineFile* file, const EngineRect*, uint8_t*, int32_t, int32_t*, double) {
    Err_ReportInternal(kQtutCode, kPendingMediaSource, 5, file);
    return false;
}

void QTUT_AddSoundAndFlatten(EngineFile**, EngineFile** movie, uint32_t) {
    Err_ReportInternal(kQtutCode, kPendingAddSound, 0, movie != nullptr ? *movie : nullptr);
}


// The light test of the shading stage: without it no light is taken to reach a point.
bool Light_TestPoint(ShadingContext*, LightRecord*, const float*, float) { return false; }

// The map kinds' own attribute bits come with the texture stage; the bit 7 rule is the host's.
void Map_KindAttributeBits(int32_t mapKindWord, uint32_t* attributeWord) {
    if ((mapKindWord & 0x80) != 0) *attributeWord |= 0x400000;
}
void Map_ApplyValueByKind(ShadingContext*, const float*, int32_t) {}
void Map_ComputePixelFootprint(ShadingContext*) {}
// The pixel position inside a map image comes with the shading stage: a map that feeds an auxiliary buffer stops
// the frame rather than record a position it cannot work out.
void Map_ImagePosition(const MapImage*, float*, float*) {
    Err_ReportInternal(FourCC("SHDE"), kPendingImagePosition, 0, nullptr);
}
// Without the ray tracer a shader's ray finds nothing: black at distance 0, as outside a shading call.
void RAYT_TraceForShader(ShadingContext*, float colour[3], double* distance, const double*, const double*) {
    colour[0] = colour[1] = colour[2] = 0.0f;
    *distance = 0.0;
}

// The channel masks come with the shading stage: until then every map is taken to change every quantity, so the
// kernel restores and recomputes all of them.
void Map_AlphaCodeMask(uint32_t, uint32_t* bits) { *bits = 0xFFFFFFFFu; }
void Map_ColorCodeMask(uint32_t, uint32_t* bits) { *bits = 0xFFFFFFFFu; }
void Map_KindMask(uint32_t, uint32_t* bits) { *bits = 0xFFFFFFFFu; }
void Map_OverrideDifferenceMask(const AttributeBlock*, AttributeBlock*, uint32_t* bits) { *bits = 0xFFFFFFFFu; }
void Hook_SpecialMapName(RenderGroup*, void*) {}
// Surface preparation comes with the hidden-surface stage; a group's surfaces need nothing before it.
void GRPR_PrepareSurfaces(RenderGroup*) {}
// Patch lists of deformation blobs come with the deformation code: none is taken to fit.
int32_t DEFM_ApplyPatchList(void*, uint64_t, const void*, uint64_t) { return -1; }
// Without the screen test no group is taken to lie off screen, so none is culled.
bool CLCS_BoxOnScreen(const float*, const double*) { return true; }

// The geometry stage's per-vertex deformation and motion steps and the facets' texture data are not in this
// build: placed geometry that needs them stops the frame rather than render without them.
void Geom_DeformVertex(RenderGroup*, void*) { Err_ReportInternal(kHostCode, kHostPendingDuplicate, 1, nullptr); }
void Geom_MotionStep(RenderGroup*, void*) { Err_ReportInternal(kHostCode, kHostPendingDuplicate, 2, nullptr); }
void Geom_FacetTexture(RenderGroup*, FacetRecord*) { Err_ReportInternal(kHostCode, kHostPendingDuplicate, 3, nullptr); }
// Projection to the frame's sub-samples comes with the facet stage; a flare that needs it stops the frame.
void CLCS_Project(const double*, double* x, double* y) {
    *x = *y = 0.0;
    Err_ReportInternal(kClcsCode, kPendingProjection, 0, nullptr);
}
// The fog of the shading stage: a flare that fog dims stops the frame.
float Shade_FogAmount(double) {
    Err_ReportInternal(FourCC("SHDE"), kPendingFog, 0, nullptr);
    return 0.0f;
}
// Lighting, fog and glow colours of a shading sample come with the shading stage: a facet that needs them
// stops the frame rather than keep a colour it was never given.
void Shade_AccumulateLights(ShadeSample*) { Err_ReportInternal(FourCC("SHDE"), kPendingLights, 0, nullptr); }
void Shade_ApplyFog(ShadeSample*) { Err_ReportInternal(FourCC("SHDE"), kPendingFog, 1, nullptr); }
void Shade_SetGlowPassColor(ShadeSample*) { Err_ReportInternal(FourCC("SHDE"), kPendingGlowColour, 0, nullptr); }

// The description of a written file ends as a text attached to the file, which this platform does not keep.
void Stat_DescribeWrittenFile(EngineFile*, int32_t, int32_t, int32_t) {}
