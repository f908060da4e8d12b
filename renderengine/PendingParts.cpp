// Entry points of engine parts that this build does not have yet, under the names their callers use.
//
// Each does the least that is true without its part: nothing to reset or forget where no state exists yet,
// and an internal error where a command asks for work that cannot be done, so that a job never reports
// success for a frame or a file it did not produce. Each is replaced where its part is built.
#include <cstring>

#include "renderengine/internal/Ctrl.h"
#include "renderengine/internal/Err.h"
#include "renderengine/internal/Maps.h"
#include "renderengine/internal/PostPasses.h"
#include "renderengine/internal/Rayt.h"
#include "renderengine/internal/Rfrm.h"
#include "renderengine/internal/Shade.h"

namespace {

// Report numbers for work this build cannot do, one per entry point.
enum PendingNumber : int32_t {
    kPendingReadCamera = 900, kPendingBlur = 900, kPendingGlow = 901, kPendingConvert = 900,
    kPendingPanorama = 900, kPendingObjectMovie = 901, kPendingAddSound = 900,
};

}  // namespace

FrameSettings gFrame;

void RFRM_SetFrameDefaults() {
    std::memset(&gFrame, 0, sizeof gFrame);
    gFrame.jobFrameDuration = 1.0 / 30.0;
    gFrame.frameDuration = 1.0 / 30.0;
}

void RFRM_ResetScene() {}

void RFRM_SetRenderOptions(uint32_t a, uint32_t b, uint32_t c, int32_t width, int32_t height, int32_t adaptiveLow,
                           int32_t adaptiveHigh, float lineThickness) {
    gFrame.optionWordA = a;
    gFrame.optionWordB = b;
    gFrame.optionWordC = c;
    gFrame.width = width;
    gFrame.height = height;
    gFrame.adaptiveLow = adaptiveLow;
    gFrame.adaptiveHigh = adaptiveHigh;
    gFrame.lineThickness = lineThickness;
}

void RFRM_EndFrame() {}

void RAYT_ResetFrameState() {}

void TRTN_ForgetMapsOfFile(const EngineFile*) {}
void SHDO_ForgetMapsOfFile(const EngineFile*) {}
void TRTN_ReleaseUnusedMaps() {}

void CTRL_ReadCamera() { Err_ReportInternal(kCtrlCode, kPendingReadCamera, 0, nullptr); }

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

// The frame has no lights until the light block is read; the shading stage's light test reaches nothing.
LightRecord* Light_FirstOfFrame() { return nullptr; }
LightRecord* Light_Next(const LightRecord*) { return nullptr; }
uint32_t Light_Flags(const LightRecord*) { return 0; }
void Light_TestResults(const LightRecord*, float* intensity, float colour[3], float* factor, float direction[3]) {
    *intensity = 0.0f;
    *factor = 0.0f;
    for (int i = 0; i < 3; ++i) colour[i] = direction[i] = 0.0f;
}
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
