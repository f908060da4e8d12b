// Whole-curve edits of key curves.
#include "animator/scene/KeyEditing.h"

#include <cmath>
#include <utility>

#include "animator/scene/FrameCache.h"
#include "animator/scene/KeyEvaluation.h"
#include "animator/scene/KeyInterpolation.h"

namespace {
bool IsKeyed(const KeyCurve* curve) { return curve && curve->keyCount > 1 && curve->firstKey; }
bool IsBezier(int16_t type) { return type == kInterpBezier || type == kInterpRational; }

KeyRecord* LastKey(const KeyCurve* curve) {
    KeyRecord* k = curve->firstKey;
    while (Key_GetNext(k)) k = Key_GetNext(k);
    return k;
}

// Whether the key belongs to a selector of the value and time edits (0, -1, -2, -3).
bool Selected(const KeyCurve* curve, const KeyRecord* k, int32_t selector) {
    switch (selector) {
    case kSelectCurrentKey: return k == curve->currentKey;
    case kSelectAllKeys: return true;
    case kSelectMarkedKeys: return Key_GetFlag(k, kKeyMarked);
    case kSelectSelectedKeys: return Key_GetFlag(k, kKeySelected);
    default: return false;
    }
}

template <typename F>
void ForCache(KeyCurve* curve, int16_t cache, F change) {
    if (cache != kCacheToo || !curve->frameCache) return;
    FrameCacheEntry* entries = FrameCache_Entries(curve->frameCache);
    const int32_t count = FrameCache_Count(curve->frameCache);
    for (int32_t i = 0; i < count; ++i) entries[i].value = change(entries[i].value);
}

void NegateHandles(KeyCurve* curve) {
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) {
        k->params.outTangent = -k->params.outTangent;
        k->params.inTangent = -k->params.inTangent;
        if (IsBezier(curve->interpolation)) {
            k->params.outAngle = -k->params.outAngle;
            k->params.inAngle = -k->params.inAngle;
        }
    }
}

void SetHandleBit(KeyRecord* k, int16_t bit) {
    if (k) k->params.handleFlags |= 1 << bit;
}

KeyRecord* CopyKey(const KeyRecord* source, int16_t type) {
    KeyRecord* copy = Key_New(0.0, 0.0, type);
    Key_CopyParams(source, copy, type);
    return copy;
}
}  // namespace

double Key_RemapInRange(int16_t mode, double x, double lo, double hi, double oldValue, double newValue) {
    switch (mode) {
    case kRemapInner:
        if (!(lo <= x && x <= hi && lo <= oldValue && oldValue <= hi && lo <= newValue && newValue <= hi)) return x;
        if (x <= oldValue) return oldValue == lo ? newValue : lo + (x - lo) * (newValue - lo) / (oldValue - lo);
        return hi - (hi - x) * (hi - newValue) / (hi - oldValue);
    case kRemapUpper:
        if (!(newValue > lo && oldValue > lo)) return x;
        if (lo <= x && x <= hi) return lo + (x - lo) * (newValue - lo) / (oldValue - lo);
        if (x > hi) return x + (newValue - oldValue);
        return x;
    case kRemapLower:
        if (!(newValue < hi && oldValue < hi)) return x;
        if (lo <= x && x <= hi) return hi - (hi - x) * (hi - newValue) / (hi - oldValue);
        if (x < lo) return x + (newValue - oldValue);
        return x;
    default: return x;
    }
}

void Key_OffsetValues(KeyCurve* curve, double delta, int16_t cache) {
    if (!curve) return;
    if (!IsKeyed(curve))
        curve->constant += delta;
    else
        for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) k->value += delta;
    ForCache(curve, cache, [delta](double v) { return v + delta; });
}

void Key_ScaleValues(KeyCurve* curve, int16_t cache, double pivot, double factor) {
    if (!curve) return;
    auto scale = [pivot, factor](double v) { return pivot + factor * (v - pivot); };
    if (!IsKeyed(curve))
        curve->constant = scale(curve->constant);
    else
        for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) k->value = scale(k->value);
    ForCache(curve, cache, scale);
}

void Key_RemapValues(KeyCurve* curve, int16_t cache, int32_t selector, int16_t mode, double lo, double hi,
                     double oldValue, double newValue) {
    if (!curve) return;
    auto remap = [=](double v) { return Key_RemapInRange(mode, v, lo, hi, oldValue, newValue); };
    if (!IsKeyed(curve))
        curve->constant = remap(curve->constant);
    else
        for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k))
            if (Selected(curve, k, selector)) k->value = remap(k->value);
    ForCache(curve, cache, remap);
}

void Key_ShiftTimes(KeyCurve* curve, int32_t selector, double delta) {
    if (!curve) return;
    if (!IsKeyed(curve)) {
        if (selector == kSelectSelectedKeys && !Key_GetCurveFlag(curve, kCurveSelected)) return;
        curve->firstKeyTime += delta;
        curve->lastKeyTime += delta;
        return;
    }
    if (selector == kSelectAllKeys) {
        for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) k->time += delta;
        curve->firstKeyTime += delta;
        curve->lastKeyTime += delta;
        return;
    }
    if (selector != kSelectCurrentKey && selector != kSelectSelectedKeys && selector != kSelectMarkedKeys) return;
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k))
        if (Selected(curve, k, selector)) k->time += delta;
    Key_UpdateTimeRange(curve);
}

void Key_ScaleTimes(KeyCurve* curve, double pivot, double factor) {
    if (!curve) return;
    auto scale = [pivot, factor](double t) { return pivot + factor * (t - pivot); };
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) k->time = scale(k->time);
    curve->firstKeyTime = scale(curve->firstKeyTime);
    curve->lastKeyTime = scale(curve->lastKeyTime);
    if (factor < 0) {
        if (curve->firstKey) curve->firstKey = reinterpret_cast<KeyRecord*>(Node_Reverse(&curve->firstKey->header));
        std::swap(curve->firstKeyTime, curve->lastKeyTime);
        curve->segmentMemory = nullptr;
    }
}

void Key_RemapTimes(KeyCurve* curve, int32_t selector, int16_t mode, double lo, double hi, double oldValue,
                    double newValue) {
    if (!curve) return;
    auto remap = [=](double t) { return Key_RemapInRange(mode, t, lo, hi, oldValue, newValue); };
    if (!IsKeyed(curve)) {
        if (selector == kSelectSelectedKeys && !Key_GetCurveFlag(curve, kCurveSelected)) return;
        curve->firstKeyTime = remap(curve->firstKeyTime);
        curve->lastKeyTime = remap(curve->lastKeyTime);
        return;
    }
    if (selector != kSelectCurrentKey && selector != kSelectAllKeys && selector != kSelectSelectedKeys &&
        selector != kSelectMarkedKeys)
        return;
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k))
        if (Selected(curve, k, selector)) k->time = remap(k->time);
    Key_UpdateTimeRange(curve);
}

void Key_FlipValues(KeyCurve* curve) {
    if (!IsKeyed(curve)) return;
    double lo = curve->firstKey->value, hi = lo;
    for (const KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) {
        if (k->value < lo) lo = k->value;
        if (k->value > hi) hi = k->value;
    }
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) k->value = hi + lo - k->value;
    NegateHandles(curve);
    Key_UpdateCurveTangents(curve);
}

void Key_MirrorValues(KeyCurve* curve, double a, double b) {
    if (!curve) return;
    if (!IsKeyed(curve)) {
        curve->constant = a + b - curve->constant;
        return;
    }
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) k->value = a + b - k->value;
    NegateHandles(curve);
    Key_UpdateCurveTangents(curve);
}

void Key_ReverseTimes(KeyCurve* curve) {
    if (!IsKeyed(curve)) return;
    const double sum = curve->lastKeyTime + curve->firstKeyTime;
    const bool bezier = IsBezier(curve->interpolation);
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) {
        KeyParams& p = k->params;
        k->time = sum - k->time;
        const double out = p.outTangent;
        p.outTangent = -p.inTangent;
        p.inTangent = -out;
        if (bezier) {
            const double outAngle = p.outAngle;
            p.outAngle = -p.inAngle;
            p.inAngle = -outAngle;
            const int32_t outLinear = (p.handleFlags >> kHandleOutLinear) & 1;
            const int32_t inLinear = (p.handleFlags >> kHandleInLinear) & 1;
            p.handleFlags &= ~((1 << kHandleOutLinear) | (1 << kHandleInLinear));
            p.handleFlags |= (inLinear << kHandleOutLinear) | (outLinear << kHandleInLinear);
        }
    }
    Key_SortKeys(curve);
    Key_UpdateCurveTangents(curve);
}

void Key_DuplicateSelected(KeyCurve* curve) {
    if (!curve) return;
    if (!IsKeyed(curve)) {
        KeyRecord* a = Key_New(curve->constant, curve->firstKeyTime, curve->interpolation);
        KeyRecord* b = Key_New(curve->constant, curve->firstKeyTime, curve->interpolation);
        Key_SetFlag(b, kKeySelected, true);
        Key_SetFlag(b, kKeySelected2, Key_GetCurveFlag(curve, kCurveSelected2));
        Key_AppendKey(curve, a);
        Key_AppendKey(curve, b);
        return;
    }
    const int32_t count = curve->keyCount;
    KeyRecord* k = curve->firstKey;
    for (int32_t i = 0; i < count && k; ++i, k = Key_GetNext(k)) {
        if (!Key_GetFlag(k, kKeySelected)) continue;
        Key_AppendKey(curve, CopyKey(k, curve->interpolation));
        Key_SetFlag(k, kKeySelected, false);
        Key_SetFlag(k, kKeySelected2, false);
    }
}

void Key_SplitAt(KeyCurve* curve, KeyCurve* second, double t) {
    if (!curve) return;
    KeyRecord* split = nullptr;
    for (KeyRecord* k = curve->firstKey; k && IsKeyed(curve); k = Key_GetNext(k))
        if (k->time == t) {
            split = k;
            break;
        }
    if (!split) {
        split = Key_New(Key_EvalCurve(curve, t, 1.0), t, curve->interpolation);
        Key_InsertKey(curve, split);
    }
    if (IsBezier(curve->interpolation)) {
        SetHandleBit(split, kHandleAnglesFixed);
        SetHandleBit(Key_GetPrev(split), kHandleAnglesFixed);
        SetHandleBit(Key_GetNext(split), kHandleAnglesFixed);
    }
    if (second && second != curve) {
        Key_ClearCurve(second);
        second->interpolation = curve->interpolation;
        for (const KeyRecord* k = split; k; k = Key_GetNext(k)) Key_AppendKey(second, CopyKey(k, curve->interpolation));
        Key_UpdateTimeRange(second);
        Key_UpdateCurveTangents(second);
    }
    for (KeyRecord* k = Key_GetNext(split); k;) {
        KeyRecord* next = Key_GetNext(k);
        curve->firstKey = reinterpret_cast<KeyRecord*>(Node_Remove(&curve->firstKey->header, &k->header));
        delete k;
        --curve->keyCount;
        k = next;
    }
    curve->segmentMemory = nullptr;
    curve->currentKey = split;
    if (!Key_GetPrev(split)) {
        // Split at the first key: a curve never keeps a single key record, it becomes constant.
        const double time = split->time, value = split->value;
        Key_FreeKeys(curve);
        curve->constant = value;
        curve->firstKeyTime = curve->lastKeyTime = time;
        return;
    }
    Key_UpdateTimeRange(curve);
    Key_UpdateCurveTangents(curve);
}

void Key_AppendCurve(KeyCurve* curve, const KeyCurve* other, double timeOffset) {
    if (!curve || !other || curve == other) return;
    KeyRecord* q = IsKeyed(curve) ? LastKey(curve) : nullptr;
    bool first = true;
    for (const KeyRecord* k = IsKeyed(other) ? other->firstKey : nullptr; k; k = Key_GetNext(k)) {
        KeyRecord* copy = CopyKey(k, other->interpolation);
        copy->time += timeOffset;
        if (first && q) {
            if (std::fabs(copy->time - q->time) <= 0.0001 && std::fabs(copy->value - q->value) <= 0.0001) {
                q->params.outTangent = copy->params.inTangent;
                q->params.outAngle = copy->params.inAngle;
                delete copy;
                copy = nullptr;
            } else if (IsBezier(curve->interpolation)) {
                SetHandleBit(q, kHandleOutLinear);
                SetHandleBit(copy, kHandleInLinear);
            }
        }
        first = false;
        if (copy) Key_AppendKey(curve, copy);
    }
    Key_UpdateTimeRange(curve);
    Key_UpdateCurveTangents(curve);
}

void Key_SeparateKeys(KeyCurve* curve) {
    if (!IsKeyed(curve)) return;
    for (KeyRecord* k = curve->firstKey; Key_GetNext(k); k = Key_GetNext(k))
        if (std::fabs(Key_GetNext(k)->time - k->time) <= 1e-10) k->time -= 0.00001;
    Key_UpdateTimeRange(curve);
    Key_UpdateCurveTangents(curve);
}

bool Key_HasMarkedKey(const KeyCurve* curve) {
    if (!curve) return false;
    for (const KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k))
        if (Key_GetFlag(k, kKeyMarked)) return true;
    return false;
}

void Key_NumberKeys(KeyCurve* velocityCurve) {
    if (!IsKeyed(velocityCurve)) return;
    int32_t n = 1;
    for (KeyRecord* k = velocityCurve->firstKey; k; k = Key_GetNext(k)) k->params.valueKeyIndex = n++;
}
