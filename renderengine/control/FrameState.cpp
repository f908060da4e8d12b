// The frame's state as text for a host's observer: render options, camera, gamma, lights and groups.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "renderengine/Rastrel.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/control/World.h"

namespace {

void (*gObserver)(const char*) = nullptr;

void Line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(std::string& out, const char* format, ...) {
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    out += buffer;
    out += '\n';
}

void Rect(std::string& out, const char* name, const EngineRect& r) {
    Line(out, "%s %d %d %d %d %d %d", name, r.top, r.left, r.bottom, r.right, r.width, r.height);
}

}  // namespace

extern "C" void Rastrel_SetFrameObserver(void (*observer)(const char* text)) { gObserver = observer; }

void CTRL_ReportFrameState() {
    if (gObserver == nullptr) return;
    const FrameSettings& f = gFrame;
    const FrameCamera& c = gCamera;
    std::string out;
    Line(out, "frame %d", c.frameNumber);
    Line(out, "size %d %d", f.width, f.height);
    Line(out, "imageType %d subMode %d renderLevel %u outputDepth %d", f.imageType, f.subMode, f.renderLevel,
         f.outputDepth);
    Line(out, "subSampling %d grid %u gridShift %u samplingDivisor %u sampleWeight %.6g", f.subSampling, f.grid,
         f.gridShift, f.samplingDivisor, double(f.sampleWeight));
    Line(out, "output %u %u span %u", f.outputLow, f.outputHigh, f.outputSpan);
    Line(out, "switches textures %d reflections %d colorBlending %d transparencies %d shadows %d rayTracing %d "
              "shadingPass %d motionBlur %d fields %d",
         f.textures, f.reflections, f.colorBlending, f.transparencies, f.shadows, f.rayTracing, f.shadingPass,
         f.motionBlur, f.fieldsMode);
    Rect(out, "frameRect", f.frameRect);
    Rect(out, "sampleRect", f.sampleRect);
    Line(out, "camera parallel %d projectionScale %.9g pixelRatio %.9g eyeDistanceInverse %.9g centre %.9g %.9g",
         c.parallel, c.projectionScale, c.pixelRatio, c.eyeDistanceInverse, c.centreX, c.centreY);
    Line(out, "gamma %.6g %.6g on %d %d", double(c.gammaA), double(c.gammaB), f.gammaAOn, f.gammaBOn);
    Line(out, "lights %u", gLights.count);
    for (const LightRecord* l = gLights.first; l != nullptr; l = l->next)
        Line(out, "light %d kind %u flags %08x state %u position %.6g %.6g %.6g colour %.6g %.6g %.6g", l->index, l->kind,
             l->flags, l->falloffFlags, l->position[0], l->position[1], l->position[2], double(l->colour[0]),
             double(l->colour[1]), double(l->colour[2]));
    Line(out, "ambient %.6g %.6g %.6g sum %.6g %.6g %.6g", double(gLights.sceneAmbient[0]),
         double(gLights.sceneAmbient[1]), double(gLights.sceneAmbient[2]), double(gLights.ambientSum[0]),
         double(gLights.ambientSum[1]), double(gLights.ambientSum[2]));
    const FrameWorld& w = gWorld;
    Line(out, "world background %u %u %u level %d fog %d %.6g %.6g %.6g %.6g %.6g value %.6g", w.backgroundColour[1],
         w.backgroundColour[2], w.backgroundColour[3], w.backgroundLevel, w.fogType, double(w.fogStart),
         double(w.fogEnd), double(w.fogAmountStart), double(w.fogAmountRange), double(w.fogScale),
         double(w.worldValue));
    Line(out, "groups %u", gGroupList.count);
    for (const RenderGroup* g = gGroupList.head; g != nullptr; g = g->next)
        Line(out, "group %d renderFlags %08x shadeFlags %08x vertexSize %u", g->sourceIndex, g->renderFlags,
             g->shadeFlags, g->vertexSize);
    gObserver(out.c_str());
}
