// Curve evaluation, range behaviour, derivatives and key searches.
#include "animator/scene/KeyEvaluation.h"

#include <cmath>

#include "animator/scene/FrameCache.h"
#include "animator/scene/KeyInterpolation.h"
#include "animator/scene/TimeBase.h"
#include "util/NumericCore.h"
#include "util/RepeatMapping.h"

namespace {
bool IsKeyed(const KeyCurve* curve) { return curve && curve->keyCount > 1 && curve->firstKey; }

// The walk starts at the remembered segment when there is one, so repeated evaluations after the
// key range do not walk the whole list.
KeyRecord* LastKey(const KeyCurve* curve) {
    KeyRecord* k = curve->segmentMemory ? curve->segmentMemory : curve->firstKey;
    while (Key_GetNext(k)) k = Key_GetNext(k);
    return k;
}

double EndValue(const KeyCurve* curve, const KeyRecord* key) {
    return curve->interpolation == kInterpVelocity ? key->params.velocity : key->value;
}

// The key at or before t (the first key before the range).
const KeyRecord* KeyAtOrBefore(const KeyCurve* curve, double t) {
    const KeyRecord* found = curve->firstKey;
    for (const KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k))
        if (k->time <= t) found = k;
    return found;
}

bool ShiftedTime(const KeyRecord* k, int16_t bit, double delta, double* t) {
    *t = k->time + (Key_GetFlag(k, bit) ? delta : 0.0);
    return true;
}
}  // namespace

double Key_WrapTime(const KeyCurve* curve, double t) {
    if (!curve) return t;
    const double length = curve->lastKeyTime - curve->firstKeyTime;
    if (length <= 0) return t;
    return Repeat_MapValue(t, curve->firstKeyTime, length, Key_GetRangeMode(curve, kRangeBefore),
                           Key_GetRangeMode(curve, kRangeAfter));
}

double Key_RangeOffset(const KeyCurve* curve, double t, double value) {
    if (!IsKeyed(curve)) return value;
    const double length = curve->lastKeyTime - curve->firstKeyTime;
    if (length <= 0) return value;
    const bool after = t > curve->lastKeyTime && Key_GetRangeOffset(curve, kRangeAfter) == 1;
    const bool before = t < curve->firstKeyTime && Key_GetRangeOffset(curve, kRangeBefore) == 1;
    if (!after && !before) return value;
    const double d = LastKey(curve)->value - curve->firstKey->value;
    if (after) return value + double(Math_FloorToInt((t - curve->lastKeyTime) / length) + 1) * d;
    return value - double(Math_FloorToInt((curve->firstKeyTime - t) / length) + 1) * d;
}

double Key_EvalCurve(KeyCurve* curve, double t, double dt) {
    if (!curve) return 0.0;
    if (!IsKeyed(curve)) return curve->interpolation == kInterpVelocity ? 0.0 : curve->constant;
    const double f = Key_WrapTime(curve, t);
    double value;
    if (f <= curve->firstKeyTime) {
        value = EndValue(curve, curve->firstKey);
    } else if (f >= curve->lastKeyTime) {
        value = EndValue(curve, LastKey(curve));
    } else {
        KeyRecord* k0 = curve->segmentMemory;
        KeyRecord* k1 = Key_GetNext(k0);
        if (!(k0 && k1 && k0->time <= f && f < k1->time)) {
            k0 = curve->firstKey;
            while (Key_GetNext(k0) && !(f <= Key_GetNext(k0)->time)) k0 = Key_GetNext(k0);
            k1 = Key_GetNext(k0);
            curve->segmentMemory = k0;
        }
        if (!k1) {
            value = EndValue(curve, k0);
        } else {
            const double s = (f - k0->time) / (k1->time - k0->time);
            switch (curve->interpolation) {
            case kInterpStep: {
                const bool nearNext = std::fabs(k1->time - f) < dt / 2;
                const bool nearThis = std::fabs(k0->time - f) < dt / 2;
                value = (dt != 0 && nearNext && !nearThis) ? k1->value : k0->value;
                break;
            }
            case kInterpLinear:
            case kInterpNatural:
            case kInterpTcb:
            case kInterpHermite:
            case kInterpBezier:
            case kInterpRational:
            case kInterpVelocity: value = Key_EvalSegment(curve, k0, k1, s); break;
            default: value = 0.0; break;
            }
        }
    }
    return Key_RangeOffset(curve, t, value);
}

double Key_EvalDerivative(KeyCurve* curve, int16_t order, double t, double dt) {
    if (order <= 0) return Key_EvalCurve(curve, t, dt);
    if (!IsKeyed(curve)) return 0.0;
    KeyRecord* k0;
    double s;
    if (t <= curve->firstKeyTime) {
        k0 = curve->firstKey;
        s = 0.0;
    } else if (t >= curve->lastKeyTime) {
        k0 = Key_GetPrev(LastKey(curve));
        curve->segmentMemory = k0;
        s = 1.0;
    } else {
        k0 = curve->segmentMemory;
        KeyRecord* k1 = Key_GetNext(k0);
        if (!(k0 && k1 && k0->time <= t && t <= k1->time)) {
            k0 = curve->firstKey;
            for (KeyRecord* k = curve->firstKey; Key_GetNext(k); k = Key_GetNext(k))
                if (k->time <= t) k0 = k;
            curve->segmentMemory = k0;
        }
        k1 = Key_GetNext(k0);
        s = k1 ? (t - k0->time) / (k1->time - k0->time) : 0.0;
    }
    return Key_SegmentDerivative(curve, k0, Key_GetNext(k0), order, s);
}

double Key_KeyDerivative(const KeyCurve* curve, int16_t order, int32_t index) {
    if (!IsKeyed(curve)) return 0.0;
    const KeyRecord* key = Key_IndexedKey(curve, index);
    if (!key) return 0.0;
    if (const KeyRecord* next = Key_GetNext(key)) return Key_SegmentDerivative(curve, key, next, order, 0.0);
    const KeyRecord* prev = Key_GetPrev(key);
    return prev ? Key_SegmentDerivative(curve, prev, key, order, 1.0) : 0.0;
}

double Key_NearestKeyTime(const KeyCurve* curve, double t) {
    if (!curve) return 0.0;
    if (!IsKeyed(curve)) return curve->firstKeyTime;
    const KeyRecord* best = curve->firstKey;
    for (const KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k))
        if (std::fabs(k->time - t) < std::fabs(best->time - t)) best = k;
    return best->time;
}

double Key_SnapToKey(KeyCurve* curve, double t, double window) {
    if (!curve) return t + 2 * window;
    if (!IsKeyed(curve)) return (curve->firstKeyTime - t) < window ? curve->firstKeyTime : t + 2 * window;
    double limit = window > 0 ? window : curve->lastKeyTime - curve->firstKeyTime;
    KeyRecord* found = nullptr;
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) {
        const double distance = std::fabs(k->time - t);
        if (distance < limit) {
            limit = distance;
            found = k;
        }
    }
    curve->currentKey = found;
    return found ? found->time : t + 2 * window;
}

int32_t Key_FirstKeyAtOrAfter(const KeyCurve* curve, double t) {
    if (!IsKeyed(curve)) return 0;
    int32_t index = 1;
    for (const KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k), ++index)
        if (!(k->time < t)) return index;
    return 0;
}

bool Key_HasCoincidentKeys(const KeyCurve* curve) {
    if (!IsKeyed(curve)) return false;
    for (const KeyRecord* a = curve->firstKey; a; a = Key_GetNext(a))
        for (const KeyRecord* b = Key_GetNext(a); b; b = Key_GetNext(b))
            if (a->time == b->time) return true;
    return false;
}

bool Key_HasKeyAt(const KeyCurve* curve, int32_t skipIndex, double t) {
    if (!curve) return false;
    if (!IsKeyed(curve)) return curve->firstKeyTime == t;
    int32_t index = 1;
    for (const KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k), ++index)
        if (index != skipIndex && k->time == t) return true;
    return false;
}

bool Key_ShiftWouldCollide(const KeyCurve* curve, int32_t selector, double delta) {
    if (!IsKeyed(curve)) return false;
    if (selector == kSelectAllKeys) return Key_HasCoincidentKeys(curve);
    if (selector != kSelectSelectedKeys && selector != kSelectMarkedKeys) return false;
    const int16_t bit = selector == kSelectSelectedKeys ? kKeySelected : kKeyMarked;
    for (const KeyRecord* a = curve->firstKey; a; a = Key_GetNext(a)) {
        double ta, tb;
        ShiftedTime(a, bit, delta, &ta);
        for (const KeyRecord* b = curve->firstKey; b; b = Key_GetNext(b)) {
            if (a == b) continue;
            ShiftedTime(b, bit, delta, &tb);
            if (ta == tb) return true;
        }
    }
    return false;
}

int32_t Key_FrameOfTime(double t, int32_t lastFrame, double start, double rate) {
    if (rate <= 0 || t < start) return 1;
    if (t > start + lastFrame / rate) return lastFrame;
    return Math_RoundToInt((t - start) * rate) + 1;
}

int32_t Key_KeyAtFrame(const KeyCurve* curve, int32_t startIndex, int32_t frame, int32_t lastFrame, double start,
                       double rate) {
    if (!curve) return 0;
    if (!IsKeyed(curve)) {
        const int32_t f = rate > 0 ? Math_RoundToInt((curve->firstKeyTime - start) * rate) + 1 : 1;
        return startIndex == 0 && f == frame ? 1 : 0;
    }
    if (startIndex > curve->keyCount) return 0;
    int32_t index = startIndex <= 0 ? 1 : startIndex;
    for (const KeyRecord* k = Key_GetNth(curve->firstKey, index); k; k = Key_GetNext(k), ++index)
        if (Key_FrameOfTime(k->time, lastFrame, start, rate) == frame) return index;
    return 0;
}

void Key_ApplyAtFrame(KeyCurve* curve, const FrameCacheEntry& entry, int16_t op, int32_t lastFrame, double start,
                      double rate) {
    if (!curve) return;
    const double v = entry.value;
    if (!IsKeyed(curve)) {
        if (op == kFrameEditValue) curve->constant = v;
        return;
    }
    const int16_t type = curve->interpolation;
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) {
        if (Key_FrameOfTime(k->time, lastFrame, start, rate) != entry.frame) continue;
        switch (op) {
        case kFrameEditValue: k->value = v; break;
        case kFrameEditTime: k->time = v; break;
        case kFrameEditTension:
        case kFrameEditContinuity:
        case kFrameEditBias:
            if (type == kInterpTcb) Key_SetTcb(k, int16_t(op - 2), v);
            break;
        case kFrameEditVelocity:
            if (type == kInterpVelocity) {
                k->params.velocity = float(v);
                Key_SetFlag(k, kKeyVelocitySet, true);
            }
            break;
        case kFrameEditAcceleration:
            if (type == kInterpVelocity) k->params.acceleration = float(v);
            break;
        case kFrameEditOutAngle:
            if (type == kInterpBezier || type == kInterpRational) k->params.outAngle = v;
            break;
        case kFrameEditInAngle:
            if (type == kInterpBezier || type == kInterpRational) k->params.inAngle = v;
            break;
        default: return;
        }
    }
}

void Key_MakeFrameEntry(KeyCurve* curve, int32_t frame, int32_t lastFrame, double t, double start, double rate,
                        FrameCacheEntry* entry) {
    if (!entry) return;
    FrameCache_InitEntry(entry, 0, frame, Key_EvalCurve(curve, t, rate > 0 ? 1.0 / rate : 0.0));
    if (frame >= 1 && frame <= lastFrame && Key_KeyAtFrame(curve, 0, frame, lastFrame, start, rate)) entry->flags |= 1;
}

double Key_FrameCacheValue(KeyCurve* curve, int32_t frame, double frameTime, double fallbackTime, double fraction) {
    double a = 0.0, b = 0.0;
    const bool hasA = Key_GetFrameValue(curve, frame, &a);
    const bool hasB = Key_GetFrameValue(curve, frame + 1, &b);
    if (!hasA && !hasB) return Key_EvalCurve(curve, fallbackTime, 0.0);
    if (!hasB) b = Key_EvalCurve(curve, Time_FromFrame(frame + 1), 0.0);
    if (!hasA) a = Key_EvalCurve(curve, frameTime, 0.0);
    return a + (b - a) * fraction;
}

void Key_FrameCacheValue3(KeyCurve* x, KeyCurve* y, KeyCurve* z, int32_t frame, double frameTime, double fallbackTime,
                          double fraction, double out[3]) {
    KeyCurve* curves[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        out[i] = curves[i] ? Key_FrameCacheValue(curves[i], frame, frameTime, fallbackTime, fraction) : 0.0;
}

double Key_VelocityAt(const KeyCurve* curve, int16_t which, double t) {
    if (!IsKeyed(curve) || (which != 1 && which != 2)) return 0.0;
    auto param = [which](const KeyRecord* k) { return double(which == 1 ? k->params.velocity : k->params.acceleration); };
    if (t <= curve->firstKeyTime) return param(curve->firstKey);
    if (t >= curve->lastKeyTime) return param(LastKey(curve));
    const KeyRecord* k0 = curve->firstKey;
    while (Key_GetNext(k0) && !(t <= Key_GetNext(k0)->time)) k0 = Key_GetNext(k0);
    const KeyRecord* k1 = Key_GetNext(k0);
    if (!k1) return param(k0);
    const double s = (t - k0->time) / (k1->time - k0->time);
    if (which == 2) return param(k0) + s * (param(k1) - param(k0));
    if (s >= 1) return param(k1);
    const float* c = k0->params.coefficients;
    return (((5 * s * c[0] + 4 * c[1]) * s + 3 * c[2]) * s + 2 * c[3]) * s + c[4];
}

double Key_TcbAt(const KeyCurve* curve, int16_t n, double t) {
    if (!IsKeyed(curve) || n < 1 || n > 3) return 0.0;
    return Key_GetTcb(KeyAtOrBefore(curve, t), n);
}

double Key_AnglesAt(const KeyCurve* curve, int16_t n, double t) {
    if (!IsKeyed(curve)) return 0.0;
    const KeyRecord* k = KeyAtOrBefore(curve, t);
    return n == 3 ? k->params.outAngle : n == 4 ? k->params.inAngle : 0.0;
}

namespace {
double ValueAtFrame(KeyCurve* curve, int32_t frame, double t) {
    if (!curve) return 0;
    double value;
    if (Key_HasFrameCache(curve) && Key_GetFrameValue(curve, frame, &value)) return value;
    return Key_EvalCurve(curve, t, Time_GetFrameDuration());
}
} // namespace

void Key_EvalTriple(KeyCurve* x, KeyCurve* y, KeyCurve* z, int32_t frame, double t, double out[3]) {
    out[0] = ValueAtFrame(x, frame, t);
    out[1] = ValueAtFrame(y, frame, t);
    out[2] = ValueAtFrame(z, frame, t);
}
