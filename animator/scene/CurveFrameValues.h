// A curve's value and key attributes at a frame, as the layout window's cells and graphs show them:
// the curve's per-frame entry where it has one, the curve evaluated at the frame's time otherwise.
#pragma once
#include <cstdint>

struct FrameCacheEntry;
struct FrameTimeRecord;
struct KeyCurve;
struct NodeHeader;
struct ChannelRecord;

// The entry evaluated at time t: flags 0, frame n, the curve's value at t; bit 0 set when
// 1 <= n <= frameCount and a key lies on frame n.
void Curve_EvaluateFrameEntry(KeyCurve* curve, int32_t frame, int32_t frameCount, double t, double start, double rate,
                              FrameCacheEntry* out);
// The frame entry of a curve at a frame (its cached entry when it has one); returns the value.
double Curve_FrameEntryAt(KeyCurve* curve, const FrameTimeRecord* times, int32_t frame, FrameCacheEntry* out);
double Curve_ValueAtFrame(KeyCurve* curve, const FrameTimeRecord* times, int32_t frame);

// The time of a frame for a channel: its remapped time where its velocity table has one.
double Chan_TimeOfFrame(const ChannelRecord* channel, int32_t frame);

enum CurveAttribute : int16_t {
    kCurveAttrValue = 1,
    kCurveAttrVelocity = 2,
    kCurveAttrAcceleration = 3,
    kCurveAttrTension = 4,
    kCurveAttrContinuity = 5,
    kCurveAttrBias = 6,
    kCurveAttrOutAngle = 7,
    kCurveAttrInAngle = 8,
};
// Writes the frame entry whose value is the attribute (1-8, or 11-18 for the same) of the curve
// (channel id + component digit) at frame n. Id <= 0 gives {0, n, 0}; attribute 9, anything else and a
// curve the element lacks leave out untouched.
void Elem_CurveAttributeAtFrame(NodeHeader* element, int32_t curveId, int32_t frame, int16_t attribute,
                                FrameCacheEntry* out);
