// Whole-curve edits: offset, scale and remap of values and times, flip, mirror and reverse, duplicating
// selected keys, splitting, appending, and pulling apart keys that share a time. Unless said, the
// caller re-sorts and re-derives tangents afterwards.
#pragma once
#include <cstdint>

#include "animator/scene/KeyCurve.h"

enum CacheEdit : int16_t { kCacheUntouched = 0, kCacheToo = 1 };

enum RemapMode : int16_t {
    kRemapInner = 1,   // lo and hi stay, old moves to new
    kRemapUpper = 2,   // the upper edge moves from old to new; values above shift along
    kRemapLower = 3,   // the lower edge moves from old to new; values below shift along
};

// x mapped by the mode; x itself for another mode or when the mode's condition fails.
double Key_RemapInRange(int16_t mode, double x, double lo, double hi, double oldValue, double newValue);

void Key_OffsetValues(KeyCurve* curve, double delta, int16_t cache);
void Key_ScaleValues(KeyCurve* curve, int16_t cache, double pivot, double factor);
void Key_RemapValues(KeyCurve* curve, int16_t cache, int32_t selector, int16_t mode, double lo, double hi,
                     double oldValue, double newValue);
void Key_ShiftTimes(KeyCurve* curve, int32_t selector, double delta);
void Key_ScaleTimes(KeyCurve* curve, double pivot, double factor);   // a negative factor reverses the list
void Key_RemapTimes(KeyCurve* curve, int32_t selector, int16_t mode, double lo, double hi, double oldValue,
                    double newValue);
void Key_FlipValues(KeyCurve* curve);                    // re-derives tangents
void Key_MirrorValues(KeyCurve* curve, double a, double b);   // re-derives tangents
void Key_ReverseTimes(KeyCurve* curve);                  // re-sorts and re-derives tangents
void Key_DuplicateSelected(KeyCurve* curve);             // copies appended unsorted, the copies selected
// Splits at t: the split key stays the curve's last key; the second curve (may be null) receives
// copies of the split key and every later key.
void Key_SplitAt(KeyCurve* curve, KeyCurve* second, double t);
void Key_AppendCurve(KeyCurve* curve, const KeyCurve* other, double timeOffset);
void Key_SeparateKeys(KeyCurve* curve);                  // keys within 1e-10 s: the earlier moves 0.00001 s back
bool Key_HasMarkedKey(const KeyCurve* curve);
void Key_NumberKeys(KeyCurve* velocityCurve);
