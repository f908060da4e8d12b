// Element-wide channel queries and bulk operations: walks over all channels of one element (or every
// element with channels) combined with one channel operation. Null elements and empty lists give 0,
// false or an empty range.
#pragma once
#include <cstdint>

#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/NodeHeader.h"

struct ChannelRecord;
struct FrameTimeRecord;

// Over the channels inside a folder (the folder itself excluded).
int32_t Chan_FolderMaxKeyCount(ChannelRecord* folder);
int32_t Chan_FolderMaxFrameValueCount(ChannelRecord* folder);
bool Chan_FolderIsAnimated(ChannelRecord* folder);
bool Chan_FolderHasKeyOnFrame(ChannelRecord* folder, int32_t frame);
// A scalar: whether it has a velocity curve; a folder: whether a scalar inside has one.
bool Chan_HasVelocityInside(ChannelRecord* channel);
bool Chan_HasKeyOnFrame(ChannelRecord* channel, int32_t frame);

int32_t Elem_MaxKeyCount(NodeHeader* element);
int32_t Elem_MaxFrameValueCount(NodeHeader* element);
bool Elem_HasMarkedKeys(NodeHeader* element);
bool Elem_HasKeyOnFrame(NodeHeader* element, int32_t frame);
// Frames fromFrame..toFrame of every value curve (fromFrame <= 0: every entry), each channel refreshed.
void Elem_RemoveFrameValues(NodeHeader* element, int32_t fromFrame, int32_t toFrame);
bool Elem_ClearKeyMarks(NodeHeader* element);   // true when some curve had a mark
void Elem_RebuildChannelCurves(NodeHeader* element);
void Elem_GetKeyTimeRange(NodeHeader* element, double* start, double* end);   // 0, 0 without channels
void Elem_ScaleKeyTimes(NodeHeader* element, double centre, double factor);    // factor 0: nothing
void Elem_SelectKeysNear(NodeHeader* element, double time, double tolerance);
// The time of the selected key closest to the time; time + 2 x tolerance when no channel has one.
double Elem_NearestSelectedKeyTime(NodeHeader* element, double time, double tolerance, double* out);
double Elem_NearestKeyTime(NodeHeader* element, double time);   // 0 without channels
void Elem_GoToKeyIndex(NodeHeader* element, int32_t n);
// Every channel whose group word matches recomputes its value at the position of the time mode.
void Elem_UpdateChannelsOfGroup(NodeHeader* element, int16_t timeMode, int16_t group, int32_t frame, double time);
void Elem_ClearChannelMarks(NodeHeader* element);
void Elem_ClearHeldValues(NodeHeader* element);
bool Elem_HasAnimatedTransform(NodeHeader* element);
// Offsets (null vectors are skipped) and scales the transform animation; withFrameValues 1 changes
// the per-frame values too. The caller rebuilds the curves afterwards.
void Elem_OffsetTransformAnimation(NodeHeader* element, const double* positionOffset, const double* secondOffset,
                                   const double* angleOffset, const double* scaleFactors, double timeShift,
                                   int32_t withFrameValues);

void Scene_ClearChannelMarks();
void Scene_FreeTimeTables();
void Scene_FreeTimeTablesFor(const void* anything);   // the argument is ignored
// For every small or full element of the list: rebuilds its curves and builds the time table of every
// channel for the frame range; throws TimingException(1) at the first table that cannot be had.
void Scene_BuildTimeTables(const ElementList* list, const FrameTimeRecord* frameRange);
void Scene_ClearHeldValues();

double Chan_LaterEndTime(ChannelRecord* channel, double time);
double Chan_EarlierStartTime(ChannelRecord* channel, double time);
