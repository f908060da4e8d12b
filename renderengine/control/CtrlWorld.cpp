// The frame's world records, the camera's image planes and the object block with its group entries.
#include <cmath>
#include <cstring>
#include <utility>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Host.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/control/World.h"

FrameWorld gWorld;

namespace {

EngineFile* In() { return gCtrl.stream; }
float F32() { return BFIO_ReadFloat(In()); }

void ReadColour(float colour[3]) {
    uint8_t bytes[4];
    BFIO_ReadBytes(In(), bytes, 4);
    for (int i = 0; i < 3; ++i) colour[i] = float(bytes[1 + i]) / 255.0f;
}

void ReadGradient(float* value, float base[3], float span[3]) {
    *value = F32();
    float first[3];
    ReadColour(first);
    ReadColour(base);
    for (int i = 0; i < 3; ++i) span[i] = first[i] - base[i];
}

}  // namespace

void CTRL_ReadWorld() {
    FrameWorld& w = gWorld;
    ImagePlane* keptKind2 = w.kind2Planes;
    ImagePlane* keptOther = w.otherPlanes;
    std::memset(&w, 0, sizeof w);
    w.kind2Planes = keptKind2;
    w.otherPlanes = keptOther;
    BFIO_ReadBytes(In(), w.backgroundColour, 4);
    w.backgroundColour[0] = 255;
    w.fogType = int32_t(BFIO_ReadInt32(In()));
    ReadColour(w.fogColour);
    w.fogStart = F32();
    w.fogEnd = F32();
    float densityStart = F32(), densityEnd = F32();
    if (w.fogStart > w.fogEnd) {
        std::swap(w.fogStart, w.fogEnd);
        std::swap(densityStart, densityEnd);
    }
    w.fogAmountStart = densityStart;
    w.fogAmountRange = densityEnd - densityStart;
    // An empty fog range would divide by zero: the fog then steps from start to end density at the distance.
    w.fogScale = w.fogEnd > w.fogStart ? 1.0f / (w.fogEnd - w.fogStart) : 0.0f;
    w.worldValue = F32();
    if (w.worldValue <= 1.0f) w.worldValue = 1.0f;
    w.gradient1On = gFrame.gradient1On;
    w.gradient2On = gFrame.gradient2On;
    if (w.gradient1On) ReadGradient(&w.gradient1Value, w.gradient1Base, w.gradient1Span);
    if (w.gradient2On) ReadGradient(&w.gradient2Value, w.gradient2Base, w.gradient2Span);
    if (gCtrl.glowLayer != 0) {
        w.gradient1On = w.gradient2On = false;
    } else if (w.gradient1On || w.gradient2On) {
        const FrameCamera& c = gCamera;
        double n = double(gFrame.grid);
        w.gradientMapping[0] = float(-((n * gFrame.width * 0.5 + c.centreX) * c.projectionScaleInverse));
        w.gradientMapping[1] =
            float(-((n * gFrame.height * 0.5 + c.centreY) * c.pixelRatioInverse * c.projectionScaleInverse));
        w.gradientMapping[2] = float(n * c.projectionScaleInverse);
        w.gradientMapping[3] = float(n * c.pixelRatioInverse * c.projectionScaleInverse);
        w.gradientMapping[4] = float(double(w.gradientMapping[2]) * c.viewMatrix[4]);
        w.gradientMapping[5] = float(double(w.gradientMapping[3]) * c.viewMatrix[5]);
        gLights.screenEffectsOn = true;
    }
    const uint8_t* bg = w.backgroundColour;
    w.backgroundLevel = int32_t((uint32_t(bg[2]) * 2404u + uint32_t(bg[1]) * 1225u + uint32_t(bg[3]) * 467u) >> 12);
    if (gFrame.gammaRatioOn && gFrame.gammaRatio != nullptr) {
        for (int i = 1; i < 4; ++i) w.backgroundColour[i] = uint8_t(gFrame.gammaRatio[w.backgroundColour[i]]);
        w.backgroundLevel = gFrame.gammaRatio[w.backgroundLevel];
    }
}

void CTRL_ReadImagePlanes() {
    gWorld.kind2Planes = gWorld.otherPlanes = nullptr;
    if (!gFrame.worldMaps) return;
    uint32_t count = BFIO_ReadInt32(In());
    ImagePlane** kind2Tail = &gWorld.kind2Planes;
    ImagePlane** otherTail = &gWorld.otherPlanes;
    for (uint32_t i = 0; i < count && !Err_Aborted(); ++i) {
        auto* p = static_cast<ImagePlane*>(Arena_Allocate(sizeof(ImagePlane)));
        if (p == nullptr) {
            Err_ReportOutOfMemory(kCtrlCode, kCtrlImagePlaneMemory, sizeof(ImagePlane), In());
            continue;
        }
        std::memset(p, 0, sizeof *p);
        p->fileIndex = BFIO_ReadInt32(In());
        p->file = CTRL_OpenFileEntry(In(), p->fileIndex);
        p->imageIndex = int32_t(BFIO_ReadInt32(In()));
        for (int16_t& v : p->rect) v = int16_t(BFIO_ReadInt16(In()));
        p->width = p->rect[3] - p->rect[1];
        p->height = p->rect[2] - p->rect[0];
        p->p = F32();
        p->qPlusOne = F32() + 1.0f;
        p->scaleX = F32();
        p->scaleY = F32();
        p->size = F32();
        p->sizeX = p->size * std::fabs(p->scaleX);
        p->sizeY = p->size * std::fabs(p->scaleY);
        p->r = F32();
        p->flags = BFIO_ReadByte(In());
        p->mode1 = BFIO_ReadByte(In());
        p->mode2 = BFIO_ReadByte(In());
        if ((p->flags & 2) != 0) {
            if (p->sizeX < p->size) p->sizeX = p->size;
            if (p->sizeY < p->size) p->sizeY = p->size;
        }
        uint8_t m = BFIO_ReadByte(In());
        p->samples = m == 0 ? 5 : m;
        float samples = float(p->samples);
        p->inverseSamples = 1.0f / samples;
        p->inverseSamplesSquared = 1.0f / (samples * samples);
        p->sampleSpread = 1.5f * samples * samples;
        if (gCtrl.glowLayer != 0 || Err_Aborted()) {
            ANIO_DisposeFile(p->file);
            Arena_Free(p);
            continue;
        }
        if ((p->flags & 1) != 0) {
            *kind2Tail = p;
            kind2Tail = &p->next;
        } else {
            *otherTail = p;
            otherTail = &p->next;
            gLights.screenEffectsOn = true;
        }
    }
}

void CTRL_ReadObjectBlock() {
    uint32_t count = BFIO_ReadInt32(In());
    EngineFile* model = nullptr;
    int64_t modelIndex = -1;
    gWorld.greatestDepth = 0.0;
    for (uint32_t i = 0; i < count && !Err_Aborted(); ++i) {
        uint32_t skip = BFIO_ReadInt32(In());
        if (skip != 0) BFIO_Skip(In(), skip);
        uint32_t offset = BFIO_ReadInt32(In());
        uint32_t index = BFIO_ReadInt32(In());
        uint32_t plugInWord = BFIO_ReadInt32(In());
        if (Err_Aborted()) break;
        if (plugInWord != 0) {
            void* data = nullptr;
            int64_t length = GRPR_ReadCountedBlob(&data);
            if (length > 0 && data == nullptr && !Err_Aborted())
                Err_ReportOutOfMemory(kCtrlCode, kCtrlPlugInData, length, In());
            if (!Err_Aborted()) RPLG_NewPluginGroup(int32_t(index), data, uint32_t(length));
            else Arena_Free(data);
        } else {
            if (int64_t(index) != modelIndex) {
                EngineFile* next = CTRL_OpenFileEntry(In(), index);
                if (next == nullptr) {
                    Err_ReportInternal(kCtrlCode, kCtrlModelFile, index, In());
                    break;
                }
                if (model != nullptr && ANIO_SameFile(next, model)) {
                    ANIO_DisposeFile(next);
                } else {
                    if (model != nullptr) {
                        BFIO_Close(model);
                        ANIO_DisposeFile(model);
                    }
                    model = next;
                    BFIO_Open(model);
                }
                modelIndex = index;
            }
            if (!Err_Aborted()) RFAC_ReadModelGeometry(model, index, offset);
        }
        if (!Err_Aborted()) CMRA_Poll();
    }
    if (model != nullptr) {
        BFIO_Close(model);
        ANIO_DisposeFile(model);
    }
    double g = gWorld.greatestDepth;
    gWorld.depthScale = (gCamera.parallel ? std::fabs(g) : (g == 0.0 ? 1.0 : 1.0 / g)) * double(1e-12f);
    if (gPendingPluginGroup != nullptr && !Err_Aborted()) Err_ReportInternal(kCtrlCode, kCtrlPendingPlugIn, 0, In());
}
