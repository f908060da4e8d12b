// Mapping times and frames outside a range back into it by cycling, oscillating or holding.
#include "util/RepeatMapping.h"

#include <algorithm>
#include <cmath>

#include "util/NumericCore.h"

void Seq_InitSettings(SequenceSettings* settings) {
    if (!settings) return;
    settings->start = 1;
    settings->length = 0;
    settings->count = 0;
    settings->rate = 1.0;
    settings->mode = 0;
}

void Seq_GetSettings(const SequenceSettings* settings, int32_t* start, int32_t* length, int32_t* count,
                     int32_t* mode, double* rate) {
    if (!settings) return;
    if (start) *start = settings->start;
    if (length) *length = settings->length;
    if (count) *count = settings->count;
    if (mode) *mode = settings->mode;
    if (rate) *rate = settings->rate;
}

void Seq_SetSettings(SequenceSettings* settings, const int32_t* start, const int32_t* length,
                     const int32_t* count, const int32_t* mode, const double* rate) {
    if (!settings) return;
    if (start) settings->start = *start;
    if (length) settings->length = *length;
    if (count) settings->count = *count;
    if (mode) settings->mode = *mode;
    if (rate) settings->rate = *rate;
}

int32_t Seq_FrameAt(const SequenceSettings* settings, double t) {
    if (!settings || settings->count < 2) return 0;
    const int64_t n = settings->count;
    // A first frame outside the file (a stored value, or a file swapped for a shorter one) is held to
    // 1..n, so the span is at least 1 and every answer lies inside the file.
    const int64_t first = std::clamp<int64_t>(settings->start, 1, n);
    int64_t used = settings->length;
    if (used <= 0 || used > n) used = n;
    used = std::min<int64_t>(used, n + 1 - first);
    return Seq_MapFrame(t, static_cast<int32_t>(first - 1), static_cast<int32_t>(used), settings->rate, settings->mode);
}

int32_t Seq_MapFrame(double t, int32_t first, int32_t used, double rate, int32_t mode) {
    const int64_t f = Math_FloorToNonNegInt(first + t * rate);
    if (f < int64_t(first) + used) return static_cast<int32_t>(f);
    if (used <= 0) return first;   // no frames to repeat: stay on the first
    const int64_t r = f - first;
    int64_t p;
    switch (mode) {
    case 1:
        if (used == 1) { p = 0; break; }
        p = r % (2 * int64_t(used) - 2);
        if (p >= used) p = 2 * int64_t(used) - 2 - p;
        break;
    case 2: p = used - 1; break;
    default: p = r % used; break;
    }
    return static_cast<int32_t>(first + p);
}

double Repeat_MapValue(double value, double start, double length, int16_t beforeMode, int16_t afterMode) {
    if (length <= 0.0) return value;
    const double e = (value - start) / length;
    if (start <= value && value <= start + length) return value;
    const bool after = value > start + length;
    switch (after ? afterMode : beforeMode) {
    case kRepeatCycle: return start + length * (e - std::floor(e));
    case kRepeatOscillate: {
        const double g = std::floor(e);
        const bool odd = std::fmod(g, 2.0) != 0.0;
        return odd ? start + length * (1.0 - (e - g)) : start + length * (e - g);
    }
    case kRepeatHold: return after ? start + length : start;
    default: return value;
    }
}

int32_t Repeat_MapInterval(double from, double extent, double start, double length, int16_t beforeMode,
                           int16_t afterMode, double* mappedFrom, double* mappedTo, int16_t* code) {
    if (!(length > 0.0)) return 0;   // no range to repeat
    const double to = from + extent;
    const double end = start + length;
    if ((from < start && start < to) || (from < end && end < to) || (start < from && to < end) ||
        (start <= from && from <= end))
        return 0;
    const double o = (from - start) / length;
    const double e = (to - start) / length;
    const double fo = std::floor(o);
    const bool oddFirst = std::fmod(fo, 2.0) != 0.0;
    const bool after = from > end;
    int16_t c;
    switch (after ? afterMode : beforeMode) {
    case kRepeatCycle: c = after ? 1 : 0; break;
    case kRepeatOscillate: c = static_cast<int16_t>((after ? 3 : 2) | (oddFirst ? 4 : 0)); break;
    default: return 0;
    }
    if (mappedFrom) *mappedFrom = start + length * (o - fo);
    if (mappedTo) *mappedTo = start + length * (e - std::floor(e));
    if (code) *code = c;
    return static_cast<int32_t>(std::floor(e) - fo + 1.0);
}
