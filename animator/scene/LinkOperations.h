// The operations that change an element's link records from its current state: queueing the position
// change that re-evaluates it, setting a limit or the rest rotation from the current pose, re-basing the
// link after its point or axes moved, and applying a link preset. They record their undo; the caller
// frames the undo step.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"

// Queues the element's position channels (1010, or 1030, 1040, 1050) for the deferred update.
void Link_QueuePositionChange(NodeHeader* element);
// Codes 1-8 rotation limits, 9-16 position limits, 17-20 the rest rotation from the pose, 21-24 the
// rest rotation in the middle of the limits; other codes change nothing (but are still recorded).
void Link_SetLimitFromCurrent(NodeHeader* element, int16_t code);
// Gives poff its new value and moves the position keys by the compensating offset, so the element
// keeps its place. Full elements only.
void Link_Rebase(NodeHeader* element);
// which 1: loff from the element's extent (items 1-7); which 2: lrot presets (items 1-3).
void Link_ApplyPreset(NodeHeader* element, int16_t which, int32_t item);
