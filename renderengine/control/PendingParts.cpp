// Entry points of engine parts that this build does not have yet, under the names their callers use.
//
// Each does the least that is true without its part: nothing to reset or forget where no state exists yet,
// and an internal error where a command asks for work that cannot be done, so that a job never reports
// success for a frame or a file it did not produce. Each is replaced where its part is built.
#include <algorithm>
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/scene/Clip.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/services/Helpers.h"
#include "renderengine/control/Host.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/scene/Rfac.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/services/Stat.h"
#include "renderengine/control/World.h"

namespace {

// Report numbers for work this build cannot do, one per entry point.
enum PendingNumber : int32_t {
    kPendingProjection = 900, kPendingMapLoader = 900,
};


}  // namespace

// The frame's background and foreground glows (none until the scene input reads them).
GlowRecord* gBackgroundGlows = nullptr;
GlowRecord* gForegroundGlows = nullptr;

void CLCS_Project(const double*, double* x, double* y) {
    *x = *y = 0.0;
    Err_ReportInternal(kClcsCode, kPendingProjection, 0, nullptr);
}

void GRPR_ReleaseEntryFile(MapListHeader*) {}

void Geom_DeformVertex(RenderGroup*, void*) { Err_ReportInternal(kHostCode, kHostPendingDuplicate, 1, nullptr); }

void Geom_FacetTexture(RenderGroup*, FacetRecord*) { Err_ReportInternal(kHostCode, kHostPendingDuplicate, 3, nullptr); }

void Geom_MotionStep(RenderGroup*, void*) { Err_ReportInternal(kHostCode, kHostPendingDuplicate, 2, nullptr); }

void Pix_ApplyLayer(uint32_t* colour, uint32_t layer) {
    uint32_t A = Pixel_Byte(*colour, 0), ch[3] = {Pixel_Byte(*colour, 1), Pixel_Byte(*colour, 2), Pixel_Byte(*colour, 3)};
    uint32_t a = Pixel_Byte(layer, 0);
    const uint32_t c = std::max({ch[0], ch[1], ch[2]});
    const uint32_t h = std::max({Pixel_Byte(layer, 1), Pixel_Byte(layer, 2), Pixel_Byte(layer, 3)});
    if (c < 255 && h > 0) {
        if (c > 0) {
            const uint32_t o = std::max(255 - h, c);
            a = (a * (o + 1)) >> 8;
            for (uint32_t& v : ch) v = (v * (65280 / o)) >> 8;
        } else {
            a = ((256 - h) * a) >> 8;
        }
    }
    A = (A * (a + 1)) >> 8;
    *colour = A > 0 ? Pixel_Make(uint8_t(A), uint8_t(std::min(ch[0], 255u)), uint8_t(std::min(ch[1], 255u)),
                                 uint8_t(std::min(ch[2], 255u)))
                    : 0;
}

void RAYT_PrepareObjectSample(ShadeSample*) {}

float Shade_AccumulateVolumeSample(GlowRecord*, float*, float, float, float, float, float) { return 0.0f; }


void Stat_DescribeWrittenFile(EngineFile*, int32_t, int32_t, int32_t) {}


void TRTN_ReleaseEntryFile2(MapListHeader*) {}

