// Entry points of engine parts that this build does not have yet, under the names their callers use.
//
// Each does the least that is true without its part: nothing to reset or forget where no state exists yet,
// and an internal error where a command asks for work that cannot be done, so that a job never reports
// success for a frame or a file it did not produce. Each is replaced where its part is built.
#include <cstring>

#include "renderengine/internal/Cacb.h"
#include "renderengine/internal/Clip.h"
#include "renderengine/internal/Cmra.h"
#include "renderengine/internal/Ctrl.h"
#include "renderengine/internal/Err.h"
#include "renderengine/internal/Grpr.h"
#include "renderengine/internal/Host.h"
#include "renderengine/internal/Lens.h"
#include "renderengine/internal/Maps.h"
#include "renderengine/internal/Out.h"
#include "renderengine/internal/PostPasses.h"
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
    kPendingLights = 901, kPendingGlowColour = 902, kPendingVolume = 903, kPendingSurfaceSteps = 904,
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

void TRTN_ForgetMapsOfFile(const EngineFile*) {}
void SHDO_ForgetMapsOfFile(const EngineFile*) {}
void TRTN_ReleaseUnusedMaps() {}

// The map loaders: a frame that needs a map cannot be rendered without them, so asking for one fails the job.
bool TRTN_LoadWorldMap(ImagePlane*, MapProgressFn, MapProgressContext*) {
    Err_ReportInternal(FourCC("TRTN"), kPendingMapLoader, 1, nullptr);
    return false;
}
bool TRTN_LoadMapRecord(MapListHeader*, MapProgressFn, MapProgressContext*) {
    Err_ReportInternal(FourCC("TRTN"), kPendingMapLoader, 2, nullptr);
    return false;
}
bool TRTN_LoadMapRecord(LightProjector*, MapProgressFn, MapProgressContext*) {
    Err_ReportInternal(FourCC("TRTN"), kPendingMapLoader, 3, nullptr);
    return false;
}
bool SHDO_LoadShadowMap(LightRecord*, MapProgressFn, MapProgressContext*) {
    Err_ReportInternal(FourCC("SHDO"), kPendingMapLoader, 1, nullptr);
    return false;
}
void SCAL_PrepareInstance(RenderGroup*, MapListHeader*) {
    Err_ReportInternal(FourCC("SCAL"), kPendingMapLoader, 4, nullptr);
}
// Nothing was loaded, so there is nothing to release.
void TRTN_ReleaseWorldMap(ImagePlane*) {}
void TRTN_ReleaseMapRecord(MapListHeader*) {}
void TRTN_ReleaseMapRecord(LightProjector*) {}
void TRTN_ReleaseEntryFile2(MapListHeader*) {}
void SHDO_CloseShadowFile(LightRecord*) {}
void GRPR_ReleaseEntryFile(MapListHeader*) {}
void SCAL_ReleaseInstance(MapListHeader*) {}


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

// Surface preparation comes with the hidden-surface stage; a group's surfaces need nothing before it.
void GRPR_PrepareSurfaces(RenderGroup*) {}
// Map entries come with the texture stage: a group that asks for a map stops the frame rather than render
// without it.
void TRTN_PrepareMap(RenderGroup*, MapRecord*, MapModifiers*, const AttributeRecord*, MapListHeader*) {
    Err_ReportInternal(FourCC("TRTN"), kPendingMapSetUp, 0, nullptr);
}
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

// --- What the ray tracer needs of the shading, map, volume and background stages ---------------------------------

// No volume stage yet: a frame has no volume elements.
VolumeElement* Shade_FrameVolumeElements() { return nullptr; }
bool Shade_VolumeAlongSegment(VolumeElement*, const void*, int32_t, float*, float*, float*, float*, double, double,
                              double, double, double, double) {
    Err_ReportInternal(FourCC("SHDE"), kPendingVolume, 0, nullptr);
    return false;
}
// The transmission step of the shading stage: the sample's opacity times the surface's (and its alpha under
// 0x200000); the surface's filter colour, whitened as less passes, adds to the sample's filter.
bool Shade_ComputeTransmission(ShadeSample* sample) {
    AttributeBlock* s = sample->surface;
    float t = sample->transmission * s->alpha4;
    auto clear = [&] {
        sample->transmission = 0.0f;
        sample->transmissionFilter[0] = sample->transmissionFilter[1] = sample->transmissionFilter[2] = 1.0f;
        return false;
    };
    if (t == 0.0f) return clear();
    if ((sample->shadeFlags & 0x200000) != 0 && s->alpha1 < 1.0f) {
        if (s->alpha1 == 0.0f) return clear();
        t *= s->alpha1;
        s->alpha1 = 1.0f;
    }
    sample->transmission = t;
    for (int k = 0; k < 3; ++k) {
        float f = t < 1.0f ? (1.0f - t) + t * s->rgb4[k] : s->rgb4[k];
        float sum = sample->transmissionFilter[k] + f;
        sample->transmissionFilter[k] = sum < 1.0f ? sum : 1.0f;
    }
    return true;
}
// The opacity step of the shading stage: the surface's opacity applied to its factors and filter, then reset.
void Shade_ApplyOpacity(ShadeSample* sample) {
    AttributeBlock* s = sample->surface;
    float o = s->alpha4;
    for (int k = 0; k < 3; ++k) s->rgb8[k] *= o, s->rgb6[k] *= o;
    s->alpha6 *= o;
    for (int k = 0; k < 3; ++k) {
        if ((sample->shadeFlags & 0x100000) != 0) {
            s->rgb6[k] += (1.0f - o) * s->rgb4[k];
            s->rgb4[k] = 1.0f - o;
        } else {
            s->rgb4[k] *= 1.0f - o;
        }
    }
    s->alpha4 = 1.0f;
}
// Angle-dependent attributes and shadow-dependent opacity come with the shading stage: a surface that needs
// them stops the frame; one that only applies its opacity gets it.
void Shade_ApplyLightDependentOpacity(ShadeSample* sample) {
    bool angles = sample->group != nullptr && (sample->group->renderFlags & 0x800000) != 0;
    if (angles || (sample->shadeFlags & 0x3000) != 0) {
        Err_ReportInternal(FourCC("SHDE"), kPendingSurfaceSteps, 0, nullptr);
        return;
    }
    if ((sample->shadeFlags & 0x80000) != 0) Shade_ApplyOpacity(sample);
}
void Shade_ApplyTransparencyFalloff(ShadeSample*, float) {
    Err_ReportInternal(FourCC("SHDE"), kPendingSurfaceSteps, 1, nullptr);
}
void Shade_PrepareSurfaceColors(ShadeSample*) { Err_ReportInternal(FourCC("SHDE"), kPendingSurfaceSteps, 2, nullptr); }
void Shade_EvaluateLightMap(ShadeSample*, LightRecord*) {
    Err_ReportInternal(FourCC("TRTN"), kPendingMapLoader, 5, nullptr);
}
// The screen-to-surface step of the shading stage: the facet's depth plane at the position, back into camera space.
void Map_UnprojectToPlane(const FacetRecord* facet, double* x, double* y, double* z, double screenX, double screenY) {
    *x = screenX, *y = screenY;
    *z = facet->screenPlane[1] * screenY + facet->screenPlane[0] * screenX + facet->screenPlane[2];
    CLCS_Unproject(x, y, z);
}
// Map evaluation on ray hits comes with the texture stage (whose loaders already stop frames that have maps).
void Map_SampleProjected(ShadeSample*, MapListHeader*, const float*) {
    Err_ReportInternal(FourCC("TRTN"), kPendingMapLoader, 6, nullptr);
}
bool Map_SampleReflection(ShadeSample*, MapListHeader*) {
    Err_ReportInternal(FourCC("TRTN"), kPendingMapLoader, 7, nullptr);
    return false;
}
void Map_ComputePixelFootprint(ShadeSample*) {}
// Without the sky gradient a ray that misses sees the background colour.
void Bkg_SkyColorForRay(float colour[4], float, float, float) {
    colour[0] = 1.0f;
    for (int k = 0; k < 3; ++k) colour[1 + k] = ByteToUnit[gWorld.backgroundColour[1 + k]];
}
