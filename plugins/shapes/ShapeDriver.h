// The 'GENM' handler: one group in the host's model, named after the shape when asked, filled by the generators
// of the shape kind with faces, sticks and balls.
#pragma once

#include <cstdint>

namespace shape {

int32_t GenerateModel(int32_t size, void* record);
// The group name of the current parameters ("Plane", "Disc", "Hemisphere" ..., "Unknown").
const char* ShapeName();

// The geodesic sphere (its own facets, sticks and balls).
void GenerateGeodesic();
// The rock (faces only): its midpoint table's size 2^d x 13 x (2^d + 1) and probe step.
void GenerateRock();
int64_t RockTableSize(int32_t detail);
uint32_t RockProbeStep(uint32_t tableSize);
// The teapot (faces only, whatever the form switches say) at the scale and detail of the current call.
void GenerateTeapot();
void TeapotFaces(double scale, int32_t detail);

}  // namespace shape
