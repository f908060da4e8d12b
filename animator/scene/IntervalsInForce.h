// Time intervals at a position: putting the parent and target intervals of every full element in force
// at a time and taking them out again, the link-flag bits that mark elements with interval lists, and
// the dependency-cycle test over a frame range. Users apply parent, then target intervals, do their
// work, then end target, then parent intervals (the last rebuilds the links).
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"

// Link flag bits of elements with interval lists; set by the syncs and the dependency pass, never
// cleared by them.
enum IntervalFlagBit : int16_t {
    kLinkHasOwnIntervals = 26,
    kLinkHasTargetIntervals = 27,
    kLinkHasParentIntervals = 28,
};

// Reasons of Dep_CheckOverFrames.
enum CycleReason : int16_t { kCycleNone = 0, kCycleNow = 2, kCycleAtFrame = 3 };

// time null: the time of the time mode's current position.
void Scene_ApplyParentIntervals(int16_t timeMode, bool keepPlacement, const double* time);
void Scene_ApplyTargetIntervals(int16_t timeMode, bool keepPlacement, const double* time);
void Scene_EndTargetIntervals();
void Scene_EndParentIntervals();   // then Hier_RebuildLinks
void Elem_SyncIntervalFlags();
void Elem_SyncOwnIntervalFlag(NodeHeader* element);
void Elem_CheckIntervalReferences(NodeHeader* element);
// True when the links hold no dependency cycle now and, when any element has parent or target
// intervals, at every frame first..last. Reason is always written; frame only on a cycle.
bool Dep_CheckOverFrames(int32_t first, int32_t last, int16_t* reason, int32_t* frame);
