// Baking time intervals into ordinary keys: keying values with undo recording once per channel and
// operation, holding channels over a frame span, capturing attach intervals relative to their parents,
// and turning attach, auto-roll and look-at intervals into keys at a frame.
#pragma once
#include <cstdint>

#include "animator/scene/ElementRecord.h"

// The first touch of a channel in an operation (state bit 31 clear) sets the bit and records the
// channel group's keys and curve table for undo; then the value goes into the frame cache at the frame,
// is stored as a key there and (except the plain form) set as the static value.
void Ivl_KeyScalar(ChannelRecord* channel, double value, int32_t frame);
void Ivl_KeyVector(ChannelRecord* channel, const double value[3], int32_t frame);
void Ivl_KeyScalarPlain(ChannelRecord* channel, double value, int32_t frame);
void Bake_KeyScalar(ChannelRecord* channel, double value, int32_t frame);
void Bake_KeyVector(ChannelRecord* channel, const double value[3], int32_t frame);

// Records the channel for undo, keys its current value at the first frame (and the last when they
// differ) where no key is, and drops its frame-cache entries of the span.
void Ivl_HoldChannel(int32_t first, int32_t last, ChannelRecord* channel);
// Holds every transform channel the element's layout uses; the attach form then captures the frames.
void Ivl_HoldAttachChannels(NodeHeader* element, NodeHeader* newParent, int32_t first, int32_t last);
void Ivl_HoldAutoRollChannels(NodeHeader* element, int32_t first, int32_t last);
// Walks the project's frames and, where the attach interval in force changes, brings the scene to
// that time and stores the element's rotation, offset and reference relative to the interval's parent.
void Ivl_CaptureAttachFrames(NodeHeader* element);

// Keys what the interval in force makes the element do at the frame. The parent of an attach
// interval is the given parent, or the interval's element when none is given.
void Ivl_BakeAttach(NodeHeader* parent, NodeHeader* element, AttachInterval* interval, int32_t frame);
void Ivl_BakeAutoRoll(NodeHeader* element, AutoRollInterval* interval, double time, int32_t frame);
void Ivl_BakeLookAt(NodeHeader* element, NodeHeader* target, double time, int32_t frame);

// The target's point (kind geometry) in the frame of the element's position channels.
void Bake_LookAtTarget(NodeHeader* target, NodeHeader* element, double out[3]);
// Euler angles (degrees, the element's rotation order) that aim the element at the target.
void Bake_LookAtAngles(NodeHeader* target, NodeHeader* element, double out[3]);
