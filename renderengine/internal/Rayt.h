// The ray tracer's job- and frame-level entry points.
#pragma once

void RAYT_ResetFrameState();
