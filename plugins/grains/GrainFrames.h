// 'SETM' of the grain plug-in: the pictures of the native image or movie file for the animation frame.
#pragma once

#include <cstdint>

namespace grain {

int32_t SetupFrame(int32_t size, void* record);

// True when the name is a plain file name: not empty, no folder separator, not "." or "..", no control byte.
bool IsPlainFileName(const char* name);

}  // namespace grain
