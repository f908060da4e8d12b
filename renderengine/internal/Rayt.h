// The ray tracer's job- and frame-level entry points.
#pragma once

#include <cstdint>

void RAYT_ResetFrameState();
// Before a frame that ray-traces: the ray stack, the subdivision tree and the row caches of the frame.
void RAYT_BeginFrame(uint32_t recursionLimit, uint32_t leafThreshold);

struct ShadeSample;
struct LightRecord;
// True when no opaque object lies between the sample and the light; transparent objects passed on the way
// may reduce the light's colour at the point.
bool RAYT_TraceShadowRay(ShadeSample* sample, LightRecord* light);
