// The record values of scene elements read from their channels at a frame: the camera's view and the
// world's colours, fog and gradients. What the element kinds keep outside their channels (the world's
// flags, fog type and fog colour source; the camera's shutter switch) is handed in by the caller.
#pragma once

#include <cstdint>

#include "animator/render/SceneRecords.h"
#include "animator/scene/NodeHeader.h"
#include "animator/scene/TimeBase.h"

// The camera's zoom (channel 2000) at both requests, its view matrix and its other-time view matrix, and
// its shutter (channel 2050) when the camera's shutter switch is on.
CameraView CtlRec_CameraViewOf(const NodeHeader* camera, const EvalRequest& request,
                               const EvalRequest& neighbourRequest, bool steppedForward, bool shutterSwitch);

// The world kind's own fields.
struct WorldFields {
    uint32_t flags = 0;
    int16_t fogType = 0;
    int16_t fogColourSource = 0;
};
// The world's record values from its channels 2100-2140, 2200-2220, 2300-2320, 2400, 2410 and 2500.
WorldValues CtlRec_WorldValuesOf(const NodeHeader* world, const WorldFields& fields, const EvalRequest& request);
