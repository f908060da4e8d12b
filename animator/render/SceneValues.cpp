// Record values read from the scene's elements.
#include "animator/render/SceneValues.h"

#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementChannelValue.h"

namespace {

double Double(const NodeHeader* e, int32_t id, const EvalRequest& r, double fallback) {
    double v = fallback;
    Elem_GetChannelValue(e, id, &r, kValueDouble, &v);
    return v;
}

void Colour(const NodeHeader* e, int32_t id, const EvalRequest& r, uint8_t out[4]) {
    Elem_GetChannelValue(e, id, &r, kValueColourAlpha, out);
}

}  // namespace

CameraView CtlRec_CameraViewOf(const NodeHeader* camera, const EvalRequest& request,
                               const EvalRequest& neighbourRequest, bool steppedForward, bool shutterSwitch) {
    CameraView v;
    v.zoom = Double(camera, 2000, request, 1.0);
    v.neighbourZoom = Double(camera, 2000, neighbourRequest, v.zoom);
    v.steppedForward = steppedForward;
    Elem_GetViewMatrix(camera, v.viewMatrix);
    Elem_GetViewMatrix9(camera, v.neighbourViewMatrix);
    v.hasShutter = shutterSwitch;
    if (shutterSwitch) v.shutterAngle = Double(camera, 2050, request, 180.0);
    return v;
}

WorldValues CtlRec_WorldValuesOf(const NodeHeader* world, const WorldFields& fields, const EvalRequest& r) {
    WorldValues w;
    w.flags = fields.flags;
    w.fogType = fields.fogType;
    w.fogColourSource = fields.fogColourSource;
    Colour(world, 2410, r, w.ambient);
    Colour(world, 2400, r, w.background);
    Colour(world, 2140, r, w.fogColour);
    w.fogStart = float(Double(world, 2100, r, 0.0));
    w.fogEnd = float(Double(world, 2110, r, 0.0));
    w.fogStartDensity = float(Double(world, 2120, r, 0.0));
    w.fogEndDensity = float(Double(world, 2130, r, 0.0));
    w.worldValue = float(Double(world, 2500, r, 1.0));
    w.gradient1Value = float(Double(world, 2220, r, 0.0));
    Colour(world, 2200, r, w.gradient1First);
    Colour(world, 2210, r, w.gradient1Second);
    w.gradient2Value = float(Double(world, 2320, r, 0.0));
    Colour(world, 2300, r, w.gradient2First);
    Colour(world, 2310, r, w.gradient2Second);
    return w;
}
