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
#include "renderengine/internal/Maps.h"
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
    kPendingPanorama = 900, kPendingObjectMovie = 901, kPendingAddSound = 900, kPendingGroupRecords = 900,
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

void CACB_Init() {}
int32_t CACB_Purge(uint64_t) { return 0; }  // no pages are cached, so none can be given back
void CACB_OpenPageFile() {}
void CACB_FlushPages() {}
void CACB_ClosePageFile() {}

void RAYT_ResetFrameState() {}

void TRTN_ForgetMapsOfFile(const EngineFile*) {}
void SHDO_ForgetMapsOfFile(const EngineFile*) {}
void TRTN_ReleaseUnusedMaps() {}


void MBLR_BlurFrames(EngineFile*, EngineFile* output, uint32_t) {
    Err_ReportInternal(kMblrCode, kPendingBlur, 0, output);
}
void MBLR_GlowFrames(EngineFile*, EngineFile*, EngineFile* output, float, float) {
    Err_ReportInternal(kMblrCode, kPendingGlow, 0, output);
}
void CVTI_ConvertTo256Colors(EngineFile* file) {
    if (!Err_Aborted()) Err_ReportInternal(kCvtiCode, kPendingConvert, 0, file);
}
void QVRW_MakePanorama(EngineFile*, EngineFile* output) {
    Err_ReportInternal(kQvrwCode, kPendingPanorama, 0, output);
}
void QVRW_MakeObjectMovie(EngineFile* movie, const ObjectMovieParameters&) {
    Err_ReportInternal(kQvrwCode, kPendingObjectMovie, 0, movie);
}
void QTUT_AddSoundAndFlatten(EngineFile**, EngineFile** movie, uint32_t) {
    Err_ReportInternal(kQtutCode, kPendingAddSound, 0, movie != nullptr ? *movie : nullptr);
}

bool Qfx_CreateDevice(const unsigned char*, uint32_t) { return false; }  // no device is installed
void Qfx_Finish() {}
void Qfx_Abort() {}

// The light test of the shading stage: without it no light is taken to reach a point.
bool Light_TestPoint(ShadingContext*, LightRecord*, const float*, float) { return false; }

// The map kinds' own attribute bits come with the texture stage; the bit 7 rule is the host's.
void Map_KindAttributeBits(int32_t mapKindWord, uint32_t* attributeWord) {
    if ((mapKindWord & 0x80) != 0) *attributeWord |= 0x400000;
}
void Map_ApplyValueByKind(ShadingContext*, const float*, int32_t) {}
void Map_ComputePixelFootprint(ShadingContext*) {}
// Without the ray tracer a shader's ray finds nothing: black at distance 0, as outside a shading call.
void RAYT_TraceForShader(ShadingContext*, float colour[3], double* distance, const double*, const double*) {
    colour[0] = colour[1] = colour[2] = 0.0f;
    *distance = 0.0;
}

// Group attributes, records and surface preparation. A group block cannot be read yet: its records would be
// skipped unread, so reading one is an error rather than a group with wrong attributes.
void GRPR_ConvertAttributes(RenderGroup* group, const AttributeRecord&) { group->attributes = AttributeBlock{}; }
void GRPR_ReadGroupRecords(RenderGroup*) { Err_ReportInternal(kGrprCode, kPendingGroupRecords, 0, nullptr); }
void GRPR_PrepareTransforms(RenderGroup*) {}
void GRPR_SettleFlags(RenderGroup*, int32_t) {}
void GRPR_PrepareSurfaces(RenderGroup*) {}

// Copying a source's geometry under a duplicate's matrices comes with the hidden-surface stage.
void Group_FillDuplicate(RenderGroup*, RenderGroup*, const double*, const double*) {
    Err_ReportInternal(kHostCode, kHostPendingDuplicate, 0, nullptr);
}
