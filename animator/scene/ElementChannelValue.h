// An element's channel value by channel id, in one of the channel value types.
#pragma once

#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "animator/scene/TimeBase.h"

// The value of the element's channel `channelId` at the request, in value type `type` (2 colour as four
// bytes, 4 double, 9 three doubles). True when the channel exists; a missing channel (or a null element)
// leaves the output unchanged.
bool Elem_GetChannelValue(const NodeHeader* element, int32_t channelId, const EvalRequest* request, int16_t type,
                          void* out);
