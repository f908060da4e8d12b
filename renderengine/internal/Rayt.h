// The ray tracer's job- and frame-level entry points.
#pragma once

void RAYT_ResetFrameState();

struct ShadeSample;
struct LightRecord;
// True when no opaque object lies between the sample and the light; transparent objects passed on the way
// may reduce the light's colour at the point.
bool RAYT_TraceShadowRay(ShadeSample* sample, LightRecord* light);
