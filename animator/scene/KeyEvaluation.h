// A key curve's value at any time (range modes, segment search, repeat offset), derivatives, key
// searches and snapping, keys on the frame grid, per-frame edits, reading the frame cache between two
// frames, and parameter lookups at a time.
#pragma once
#include <cstdint>

#include "animator/scene/KeyCurve.h"

struct FrameCacheEntry;

// Value at time t; dt is the frame duration the step type uses (0: always the earlier key).
double Key_EvalCurve(KeyCurve* curve, double t, double dt);
// Three curves (each may be null) at a frame and its time: each present curve's value there (its
// frame-cache entry for the frame when it has one, else the curve at time t); 0 for a null curve.
void Key_EvalTriple(KeyCurve* x, KeyCurve* y, KeyCurve* z, int32_t frame, double t, double out[3]);
double Key_WrapTime(const KeyCurve* curve, double t);                 // into the key range by the range modes
double Key_RangeOffset(const KeyCurve* curve, double t, double value);
double Key_EvalDerivative(KeyCurve* curve, int16_t order, double t, double dt);
double Key_KeyDerivative(const KeyCurve* curve, int16_t order, int32_t index);

double Key_NearestKeyTime(const KeyCurve* curve, double t);           // earliest key on ties
// The key within the window (the nearest over the range for window <= 0) becomes the current key;
// its time, or t + 2 * window when none.
double Key_SnapToKey(KeyCurve* curve, double t, double window);
int32_t Key_FirstKeyAtOrAfter(const KeyCurve* curve, double t);       // 1-based, 0 when none
bool Key_HasCoincidentKeys(const KeyCurve* curve);
bool Key_HasKeyAt(const KeyCurve* curve, int32_t skipIndex, double t);
bool Key_ShiftWouldCollide(const KeyCurve* curve, int32_t selector, double delta);

// Frame grid: a key at t lies on frame round((t - start) * rate) + 1, clamped to 1..lastFrame.
int32_t Key_FrameOfTime(double t, int32_t lastFrame, double start, double rate);
int32_t Key_KeyAtFrame(const KeyCurve* curve, int32_t startIndex, int32_t frame, int32_t lastFrame, double start, double rate);

enum FrameEditOp : int16_t {
    kFrameEditValue = 1,
    kFrameEditTime = 2,
    kFrameEditTension = 3,
    kFrameEditContinuity = 4,
    kFrameEditBias = 5,
    kFrameEditVelocity = 6,
    kFrameEditAcceleration = 7,
    kFrameEditOutAngle = 10,
    kFrameEditInAngle = 11,
};
void Key_ApplyAtFrame(KeyCurve* curve, const FrameCacheEntry& entry, int16_t op, int32_t lastFrame, double start, double rate);
void Key_MakeFrameEntry(KeyCurve* curve, int32_t frame, int32_t lastFrame, double t, double start, double rate,
                        FrameCacheEntry* entry);

// Value between frame and frame + 1 from their cached values, the curve standing in for a missing one.
double Key_FrameCacheValue(KeyCurve* curve, int32_t frame, double frameTime, double fallbackTime, double fraction);
void Key_FrameCacheValue3(KeyCurve* x, KeyCurve* y, KeyCurve* z, int32_t frame, double frameTime, double fallbackTime,
                          double fraction, double out[3]);

double Key_VelocityAt(const KeyCurve* curve, int16_t which, double t);   // 1 velocity, 2 acceleration
double Key_TcbAt(const KeyCurve* curve, int16_t n, double t);
double Key_AnglesAt(const KeyCurve* curve, int16_t n, double t);          // 3 out angle, 4 in angle
