// Setting channel values under the auto-key modes: whether a change becomes a key, a per-frame value
// or the channel's static value, decided by key recording, the auto-key mode (0-4) and the project's
// time mode (1 key steps, 2 free time, 3 and 4 frame steps); undo records first, then the change,
// then the announcement.
#pragma once
#include <cstdint>

#include "animator/scene/Channel.h"
#include "animator/scene/ChannelValue.h"   // the value types of the input

enum AutoKeyMode : int32_t {
    kAutoKeyByTimeMode = 0,   // per-frame value in time mode 3, else keyed
    kAutoKeyAlways = 1,
    kAutoKeyFrameValue = 2,
    kAutoKeyThenFrame = 3,
    kAutoKeyEverywhere = 4,   // every key and every per-frame value takes the value
};

enum ChannelFlagBit : int16_t {
    kChannelAnimatedOneKey = 28,   // counts as animated with a single key
    kChannelHeldValue = 29,        // the static value stands for the animated channel at this frame
};

inline constexpr int16_t kElementNoKeyingBit = 2;

// The no-keying preference (the application's preferences own it; the scene reads it).
void Elem_SetNoKeyingPreference(bool on);

bool Elem_CanKeyChannel(const ChannelRecord* channel);
void Elem_SetChannelValue(ChannelRecord* channel, int16_t valueType, const void* value, int32_t mode);
// At a given frame instead of the current position; the current value is then refreshed at the
// current position. Outside free time the keys within half a frame of the frame's time are selected
// first; in free time the keyed path gets time 0.
void Elem_SetChannelValueAtFrame(ChannelRecord* channel, int16_t valueType, const void* value, int32_t frame,
                                 int32_t mode);
// One component (a curve selector: 0 scalar, 2-4 x/y/z, 2-5 alpha/red/green/blue) at a frame.
void Elem_SetChannelComponent(ChannelRecord* channel, int16_t component, int32_t frame, double value);
// Per-frame values from a plug-in, whatever the time mode; without key recording as mode 0.
void Elem_SetChannelFrameValue(ChannelRecord* channel, int32_t frame, int16_t valueType, const void* value);
// Colour pickers: edit code ending in 1 sets with mode 0, in 2 with mode 4, else nothing.
void Elem_SetColourByEditCode(ChannelRecord* channel, const uint8_t argb[4], int32_t editCode);
void Elem_SetStaticValueUnlessFrameMode(ChannelRecord* channel, int16_t valueType, const void* value);
// Same kinds only: the source's curves (with undo) or, without key recording, its current value.
void Elem_CopyChannelAnimation(ChannelRecord* target, ChannelRecord* source);
void Elem_SetFrameValueAt(ChannelRecord* channel, int32_t frame, int16_t valueType, const void* value);
// The current value as a key by the keyed rules, without undo records.
void Elem_KeyCurrentValueAt(ChannelRecord* channel, double time);
void Elem_RefreshChannel(ChannelRecord* channel);
void Elem_ChannelChanged(ChannelRecord* channel);
void Elem_AnnounceChannelsChanged(NodeHeader* element);

// 1-based index of the first key of the main curve on that frame, 0 when none.
int32_t Chan_KeyIndexAtFrame(ChannelRecord* channel, int32_t frame);
// Outside time mode 1: selects in every curve the key strictly within half a frame of the current
// time; true when the main curve has one.
bool Chan_HasKeyAtCurrentTime(ChannelRecord* channel);
