// The band renderer's shading context filled from the frame before the first band, and the per-band rows of
// its output buffers.
#include "renderengine/scene/Rfac.h"

#include <cstring>
#include <initializer_list>

#include "renderengine/services/Arena.h"
#include "renderengine/services/Err.h"
#include "renderengine/control/Light.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/shade/Shade.h"

namespace {

void Set3(float v[3], float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z; }

void CopyRect(int32_t out[6], const EngineRect& r) {
    const int32_t values[6] = {r.top, r.left, r.bottom, r.right, r.width, r.height};
    std::memcpy(out, values, sizeof values);
}

}  // namespace

void RRTN_InitShadingContext(BandRecord* band) {
    if (Err_Aborted()) return;
    if (band->context == nullptr) {
        band->context = static_cast<ShadeContext*>(Arena_Allocate(sizeof(ShadeContext)));
        if (band->context == nullptr) {
            Err_ReportOutOfMemory(kRlopCode, kRlopShadeContextMemory, int64_t(sizeof(ShadeContext)), nullptr);
            return;
        }
    }
    ShadeContext* c = band->context;
    std::memset(static_cast<void*>(c), 0, sizeof(ShadeContext));
    ShadeSample& s = c->sample;

    // The sample works on the context's own surface values; it was cast by no other sample.
    s.surfaceValues = &c->surfaceValues;
    s.parentSample = nullptr;
    c->resultColour = c->resultFilter = 0;
    c->attributeCount = 0;

    // A sample starts opaque, letting all light through its filter, facing the camera, with nothing reflected.
    s.alpha = 1.0f;
    Set3(s.transmissionFilter, 1.0f, 1.0f, 1.0f);
    for (float* normal : {s.normal, s.baseNormal, s.leftNormal, s.upNormal}) Set3(normal, 0.0f, 0.0f, 1.0f);
    s.mapResult[0] = 1.0f;
    s.transmission = 1.0f;
    s.footprintScale = 1.0f;
    s.cachedBlockOrigin[0] = s.cachedBlockOrigin[1] = 0x7FFFFFFF;
    s.coverageMask = band->coverageMask;
    c->lightAccess = 1;

    // The frame's values; the band loop narrows both rectangles to each band.
    CopyRect(c->bandRect, gFrame.sampleRect);
    CopyRect(c->pixelRect, gFrame.frameRect);
    std::memcpy(c->ambient, gLights.sceneAmbient, sizeof c->ambient);
    std::memcpy(c->lightTestFloats, gLights.ambientSum, sizeof c->lightTestFloats);

    RAYT_InitMediaStack(&s);
}

bool RRTN_AllocateBandRows(BandRecord* band, uint32_t rowIndex) {
    const uint64_t pixels = uint64_t(uint32_t(gFrame.sampleRect.width) >> gFrame.gridShift);
    for (uint32_t k = 0; k < band->outputBufferCount && k < uint32_t(kMaxOutputBuffers); ++k) {
        OutputBuffer& b = band->outputBuffers[k];
        if (b.rows == nullptr) continue;
        b.rows[rowIndex] = Arena_Allocate(pixels * b.elementBytes);
        if (b.rows[rowIndex] != nullptr) continue;
        // All of this band index or nothing: the rows this call took go back.
        for (uint32_t i = 0; i < k; ++i) {
            OutputBuffer& earlier = band->outputBuffers[i];
            if (earlier.rows == nullptr) continue;
            Arena_Free(earlier.rows[rowIndex]);
            earlier.rows[rowIndex] = nullptr;
        }
        return false;
    }
    return true;
}
