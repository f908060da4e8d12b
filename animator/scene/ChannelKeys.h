// Key editing across a channel's curves: every operation reaches all the curves of the channel alike
// (the three of a 3-vector, the four of a colour, and the velocity curve when it is on), so that they
// keep the same key times; afterwards hold marks, tangents, velocity lengths and the time table are
// re-derived. Null channels and kinds without the named part are ignored.
#pragma once
#include <cstdint>

#include "animator/scene/Channel.h"
#include "util/M3D.h"

// ---- Adding and deleting keys ----
// Adds one key at the time to every curve (no value: the cached current value); nothing when the main
// curve already has a key at exactly that time. Re-derives the curves.
void Chan_AddKey(ChannelRecord* channel, double time, int16_t type, const void* value);
void Chan_AddKeyNoUpdate(ChannelRecord* channel, double time, int16_t type, const void* value);
// Appends at the end of each curve without ordering or re-derivation; when a key cannot be made none
// is added (and std::bad_alloc reaches the caller).
void Chan_AppendKey(ChannelRecord* channel, double time, int16_t type, const void* value);
// Selector -1 makes every curve a constant at the channel's current value, with the time as both key
// times; -2 the marked, -3 the selected, 0 the current, n the n-th key.
void Chan_DeleteKeys(ChannelRecord* channel, int32_t selector, double time);

void Chan_GetKeyHandle3(ChannelRecord* channel, int32_t key, int16_t parameter, double out[3]);
void Chan_SetKeyHandle3(ChannelRecord* channel, int32_t key, int16_t parameter, const double value[3]);
double Chan_GetKeyWeight(ChannelRecord* channel, int32_t key, int16_t which);
void Chan_SetKeyWeight(ChannelRecord* channel, int32_t key, int16_t which, double value);

// ---- Interpolation and key attributes ----
void Chan_SetInterpolation(ChannelRecord* channel, int16_t type);
double Chan_GetKeyTime(ChannelRecord* channel, int32_t key);
void Chan_SetKeyTimeAll(ChannelRecord* channel, int32_t key, double time);    // re-sorts, re-derives
void Chan_SetKeyTimeEach(ChannelRecord* channel, int32_t key, double time);   // no sorting
uint32_t Chan_GetKeyFlags(ChannelRecord* channel, int32_t key);
void Chan_SetKeyFlags(ChannelRecord* channel, int32_t key, uint32_t flags);
double Chan_GetKeyTCB(ChannelRecord* channel, int16_t parameter, int32_t key);
void Chan_SetKeyTCB(ChannelRecord* channel, int16_t parameter, int32_t key, double value);
double Chan_GetKeyHandle(ChannelRecord* channel, int16_t parameter, int32_t key);
void Chan_SetKeyHandle(ChannelRecord* channel, int16_t parameter, int32_t key, double value);
int32_t Chan_GetKeyHandleFlags(ChannelRecord* channel, int32_t key);
void Chan_SetKeyHandleFlags(ChannelRecord* channel, int32_t key, int32_t flags);
double Chan_GetVelocityParam(ChannelRecord* channel, int16_t parameter, int32_t key);
void Chan_SetVelocityParam(ChannelRecord* channel, int16_t parameter, int32_t key, double value);
int16_t Chan_GetRangeMode(ChannelRecord* channel, int16_t side);
void Chan_SetRangeMode(ChannelRecord* channel, int16_t side, int16_t mode);
int16_t Chan_GetRangeOffset(ChannelRecord* channel, int16_t side);
void Chan_SetRangeOffset(ChannelRecord* channel, int16_t side, int16_t flag);
void Chan_SetCurrentKey(ChannelRecord* channel, int32_t key);
double Chan_SelectNearestKey(ChannelRecord* channel, double time, double window);
void Chan_SelectNearestKeyNow(ChannelRecord* channel);
void Chan_ShiftKeys(ChannelRecord* channel, int32_t selector, double offset);
void Chan_ScaleKeys(ChannelRecord* channel, double pivot, double factor);
void Chan_ModifyKeyTimes(ChannelRecord* channel, int32_t selector, int16_t mode, double lo, double hi, double oldTime,
                         double newTime);
void Chan_DuplicateSelectedKeys(ChannelRecord* channel);
bool Chan_HasKeyAt(ChannelRecord* channel, double time, int32_t ignoredKey);
bool Chan_KeysCollide(ChannelRecord* channel, int32_t selector, double offset);
int32_t Chan_KeyIndexAtFrame(ChannelRecord* channel, int32_t frame, int32_t startKey);
bool Chan_HasMarkedKey(ChannelRecord* channel);
bool Chan_IsCurveMarked(ChannelRecord* channel);
bool Chan_ClearKeySelection(ChannelRecord* channel);   // the former curve selection bit
void Chan_SyncKeyMarks(ChannelRecord* channel);
void Chan_SyncVelocityMarks(ChannelRecord* channel);
double Chan_GetSegmentTCB(ChannelRecord* channel, int16_t parameter, double time);
double Chan_GetSegmentAngle(ChannelRecord* channel, int16_t which, double time);
double Chan_GetSegmentVelocity(ChannelRecord* channel, int16_t which, double time);
double Chan_NearestKeyTime(ChannelRecord* channel, double time);

// ---- Structural operations and re-derivation ----
void Chan_SetVelocityCurve(ChannelRecord* channel, bool on);
void Chan_RebuildCurves(ChannelRecord* channel);   // sort, key time ranges, then Chan_UpdateTangents
// Hold marks, tangents and, with the velocity curve on, segment lengths, velocity tangents and the
// time table dropped. Colours re-derive the tangents of their four curves only.
void Chan_UpdateTangents(ChannelRecord* channel);
// Hold marks and tangents of the value curves only.
void Chan_UpdateValueTangents(ChannelRecord* channel);
void Chan_MarkHoldKeys(ChannelRecord* channel);
void Chan_MarkHoldKeysVector(ChannelRecord* channel);
void Chan_CopyHoldMarks(ChannelRecord* channel);
void Chan_NumberVelocityKeys(ChannelRecord* channel);
void Chan_ApplyVelocityTimes(ChannelRecord* channel);
void Chan_TransformVector(ChannelRecord* channel, const M3D_Matrix matrix);
