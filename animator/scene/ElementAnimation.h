// Whether an element's placement changes over time: its transform channels, deformer channels and
// attachments.
#pragma once

#include "animator/scene/NodeHeader.h"

// True when one of the element's transform channels (ids 1010-1080, 1100-1150, 1200-1260) is animated,
// or, for a group or effector (kinds 5 and 6), one of its deformer channels (category 10) is, or the
// element holds an attachment under key 1 or 2. False for null and for records without channels.
bool Elem_HasAnimatedTransform(const NodeHeader* element);
