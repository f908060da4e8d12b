// Velocity curves and their timing: path lengths of the segments by adaptive subdivision, the
// per-segment arc-length table and its inversion, the per-frame time table of a channel with its lazy
// building, dropping and lookup, and the two channel tolerances.
#pragma once
#include <cstdint>

#include "animator/scene/Channel.h"
#include "animator/scene/TimeBase.h"

// Program-wide tolerances, stored in the preferences file by the application shell. At start-up the
// hold tolerance is 0.0001 and the arc-length factor 0 (used as at least 0.00001).
double Chan_SetHoldTolerance(double value);
double Chan_GetHoldTolerance();
double Chan_SetArcTolerance(double value);
double Chan_GetArcTolerance();

// Stores the path length and subdivision tolerance of every segment into the velocity keys (the
// last key gets 0). Nothing unless the value curve has at least 2 keys.
void Velo_UpdateScalar(ScalarPart* part);
void Velo_UpdateVector(VectorPart* part);

// The shared work state: the value curves of one channel and a segment of them (1-based first key).
// Not re-entrant; main thread only.
void Velo_SetSegment(int16_t dimension, KeyCurve* const* curves, int32_t segment);
double Velo_SegmentLength();

inline constexpr int32_t kArcTableMaxEntries = 1000;
struct ArcTable {
    int32_t count;
    double total;
    double parameter[kArcTableMaxEntries];   // segment parameter 0..1, ascending
    double length[kArcTableMaxEntries];      // cumulative length
};
// Builds the work table for the current segment; the last entry's length is the given length.
const ArcTable& ArcTable_Build(double length, double tolerance);
double ArcTable_ParameterAtLength(const ArcTable& table, double distance);

// 1-based index of the segment holding t: first key time < t <= second key time; 1 at or before the
// first key, count - 1 after the last.
int32_t Velo_FindSegment(const KeyCurve* curve, double t);
// Distance covered at time t within the segment starting at velocity key a.
double Velo_SegmentDistance(const KeyRecord* a, double t);

// Narrows the record's frames to the frames that overlap the key times k0..k1; false (outputs -1)
// when they do not overlap, false and unchanged when the result would be empty.
bool Chan_ClipFrameRange(double k0, double k1, const FrameTimeRecord* record, int32_t* first, int32_t* last,
                         int32_t* count);

// Builders: false only when the table array could not be allocated (the table then stays due).
bool Chan_BuildScalarTimeTable(ScalarPart* part, const FrameTimeRecord* record);
bool Chan_BuildVectorTimeTable(VectorPart* part, const FrameTimeRecord* record);
void Chan_CheckColourTimeTable(ColourPart* part);
bool Chan_BuildTimeTable(ChannelRecord* channel, const FrameTimeRecord* record);
// A table is due when the velocity flag is on, the main curve has keys and no table exists.
bool Chan_TimeTableDue(const ChannelRecord* channel);

void Chan_DropScalarTimeTable(ScalarPart* part);
void Chan_DropVectorTimeTable(VectorPart* part);
void Chan_DropColourTimeTable(ColourPart* part);
void Chan_DropTimeTable(ChannelRecord* channel);

double Chan_TableTime(const ChannelTimeTable& table, int32_t frame, double defaultTime);
double Chan_TableTimeScalar(const ScalarPart* part, int32_t frame, double defaultTime);
double Chan_TableTimeVector(const VectorPart* part, int32_t frame, double defaultTime);
double Chan_TableTimeColour(const ColourPart* part, int32_t frame, double defaultTime);
double Chan_TableTimeScalarIf(const ScalarPart* part, int32_t frame, double defaultTime);
double Chan_TableTimeVectorIf(const VectorPart* part, int32_t frame, double defaultTime);
// Builds a due table from the project's frame-time record first.
double Chan_GetFrameTime(ChannelRecord* channel, int32_t frame, double defaultTime);
// The project's frame-time record, with the channel's table in place of its times when it has one.
// The output never owns memory: it must not be freed.
void Chan_GetTimeTable(ChannelRecord* channel, FrameTimeRecord* out);
