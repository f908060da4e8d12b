// The 'GENM' handler: one group in the host's model, named after the shape when asked, filled by the generators
// of the shape kind with faces, sticks and balls.
#pragma once

#include <cstdint>

namespace shape {

int32_t GenerateModel(int32_t size, void* record);
// The group name of the current parameters ("Plane", "Disc", "Hemisphere" ..., "Unknown").
const char* ShapeName();

}  // namespace shape
