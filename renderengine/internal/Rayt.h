// The ray tracer's job- and frame-level entry points.
#pragma once

#include <cstdint>

void RAYT_ResetFrameState();
// Before a frame that ray-traces: the ray stack, the subdivision tree and the row caches of the frame.
void RAYT_BeginFrame(uint32_t recursionLimit, uint32_t leafThreshold);
