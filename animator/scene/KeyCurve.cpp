// Key curves and keys: records, key access, insertion, deletion, sorting and frame-cache forwards.
#include "animator/scene/KeyCurve.h"

#include <cmath>
#include <new>

#include "animator/scene/FrameCache.h"
#include "animator/scene/KeyInterpolation.h"
#include "util/BitsColors.h"
#include "util/MemoryBlocks.h"

namespace {
KeyRecord* AsKey(NodeHeader* node) { return reinterpret_cast<KeyRecord*>(node); }
NodeHeader* AsNode(KeyRecord* key) { return key ? &key->header : nullptr; }
const NodeHeader* AsNode(const KeyRecord* key) { return key ? &key->header : nullptr; }

bool IsKeyed(const KeyCurve* curve) { return curve && curve->keyCount > 1 && curve->firstKey; }

KeyRecord* LastKey(const KeyCurve* curve) { return curve->firstKey ? AsKey(Node_GetLast(AsNode(curve->firstKey))) : nullptr; }

// The key a setter writes: index <= 0 the current key, n the n-th key, null past the count.
KeyRecord* WritableKey(const KeyCurve* curve, int32_t index) {
    if (!IsKeyed(curve)) return nullptr;
    if (index <= 0) return curve->currentKey;
    if (index > curve->keyCount) return nullptr;
    return AsKey(Node_GetNth(AsNode(curve->firstKey), index));
}

int16_t CompareKeyTimes(const NodeHeader* a, const NodeHeader* b) {
    const double ta = reinterpret_cast<const KeyRecord*>(a)->time;
    const double tb = reinterpret_cast<const KeyRecord*>(b)->time;
    return ta > tb ? 1 : ta == tb ? 0 : -1;
}

void FreeList(KeyRecord* key) {
    while (key) {
        KeyRecord* next = Key_GetNext(key);
        delete key;
        key = next;
    }
}

// Makes a one-key curve constant with the key's value, freeing the key.
void CollapseToConstant(KeyCurve* curve, double value, double time) {
    FreeList(curve->firstKey);
    curve->firstKey = curve->currentKey = curve->segmentMemory = nullptr;
    curve->keyCount = 1;
    curve->constant = value;
    curve->firstKeyTime = curve->lastKeyTime = time;
}

void UnlinkKey(KeyCurve* curve, KeyRecord* key) {
    curve->firstKey = AsKey(Node_Remove(AsNode(curve->firstKey), AsNode(key)));
}
}  // namespace

// ---- Keys ------------------------------------------------------------------------------------------

KeyRecord* Key_New(double value, double time, int16_t type) {
    KeyRecord* key = new KeyRecord{};
    Node_InitBare(&key->header);
    Key_InitParams(key, type);
    key->time = time;
    key->value = value;
    return key;
}

void Key_InitParams(KeyRecord* key, int16_t) {
    if (!key) return;
    Node_SetRecordWord(&key->header, 0);
    key->time = key->value = 0.0;
    key->params = KeyParams{};
    key->params.outWeight = key->params.inWeight = 1.0;
}

void Key_Free(KeyRecord** key) {
    if (!key) return;
    delete *key;
    *key = nullptr;
}

void Key_CopyParams(const KeyRecord* source, KeyRecord* destination, int16_t type) {
    if (!source || !destination) return;
    destination->time = source->time;
    destination->value = source->value;
    Node_SetRecordWord(&destination->header, Node_GetRecordWord(&source->header));
    const KeyParams& s = source->params;
    KeyParams& d = destination->params;
    auto tangents = [&] {
        d.outTangent = s.outTangent;
        d.inTangent = s.inTangent;
    };
    auto tcb = [&] {
        d.tension = s.tension;
        d.continuity = s.continuity;
        d.bias = s.bias;
    };
    switch (type) {
    case kInterpLinear:
    case kInterpHermite: tangents(); break;
    case kInterpNatural:
        tangents();
        d.valueDifference = s.valueDifference;
        break;
    case kInterpTcb:
        tcb();
        tangents();
        d.handleFlags = s.handleFlags;
        break;
    case kInterpBezier:
        tangents();
        d.outAngle = s.outAngle;
        d.inAngle = s.inAngle;
        d.handleFlags = s.handleFlags;
        break;
    case kInterpRational:
        tangents();
        d.outAngle = s.outAngle;
        d.inAngle = s.inAngle;
        d.outWeight = s.outWeight;
        d.inWeight = s.inWeight;
        d.handleFlags = s.handleFlags;
        break;
    case kInterpVelocity:
        d.velocity = s.velocity;
        d.acceleration = s.acceleration;
        d.tolerance = s.tolerance;
        for (int i = 0; i < 5; ++i) d.coefficients[i] = s.coefficients[i];
        d.valueKeyIndex = s.valueKeyIndex;
        break;
    default: break;
    }
}

KeyRecord* Key_GetNext(const KeyRecord* key) { return AsKey(Node_GetNext(AsNode(key))); }
KeyRecord* Key_GetPrev(const KeyRecord* key) { return AsKey(Node_GetPrev(AsNode(key))); }
KeyRecord* Key_GetFirst(KeyRecord* key) { return AsKey(Node_GetFirst(AsNode(key))); }

KeyRecord* Key_GetNth(KeyRecord* key, int32_t n) {
    if (!key) return nullptr;
    return AsKey(Node_GetNth(Node_GetFirst(AsNode(key)), n));
}

int32_t Key_GetIndex(const KeyRecord* key) { return Node_GetIndex(AsNode(key)); }
int32_t Key_CountFrom(const KeyRecord* key) { return Node_Count(AsNode(key)); }

uint32_t Key_GetFlags(const KeyRecord* key) { return key ? Node_GetRecordWord(&key->header) : 0; }

bool Key_GetFlag(const KeyRecord* key, int16_t bit) { return key && Bits_GetFromInt(Key_GetFlags(key), bit, 1) != 0; }

void Key_SetFlag(KeyRecord* key, int16_t bit, bool on) {
    if (!key) return;
    uint32_t word = Key_GetFlags(key);
    Bits_SetInInt(&word, bit, on ? 1 : 0, 1);
    Node_SetRecordWord(&key->header, word);
}

double Key_GetTcb(const KeyRecord* key, int16_t n) {
    if (!key) return 0.0;
    switch (n) {
    case 1: return key->params.tension;
    case 2: return key->params.continuity;
    case 3: return key->params.bias;
    default: return 0.0;
    }
}

void Key_SetTcb(KeyRecord* key, int16_t n, double value) {
    if (!key) return;
    switch (n) {
    case 1: key->params.tension = float(value); break;
    case 2: key->params.continuity = float(value); break;
    case 3: key->params.bias = float(value); break;
    default: break;
    }
}

double Key_TangentAngle(double tangent, double span) {
    if (span == 0.0) return tangent;
    return std::atan(tangent / span) * double(57.29578f);
}

double Key_GetHandle(const KeyRecord* key, int16_t type, int16_t n) {
    if (!key) return 0.0;
    const KeyParams& p = key->params;
    const KeyRecord* prev = Key_GetPrev(key);
    const KeyRecord* next = Key_GetNext(key);
    switch (type) {
    case kInterpLinear:
    case kInterpNatural:
    case kInterpTcb:
    case kInterpHermite:
        switch (n) {
        case 1: return p.outTangent;
        case 2: return p.inTangent;
        case 3: {
            const double span = next ? next->time - key->time : prev ? key->time - prev->time : 0.0;
            return Key_TangentAngle(p.outTangent, span);
        }
        case 4: {
            const double span = prev ? key->time - prev->time : next ? next->time - key->time : 0.0;
            return Key_TangentAngle(p.inTangent, span);
        }
        default: return 0.0;
        }
    case kInterpBezier:
    case kInterpRational:
        switch (n) {
        case 1: return p.outTangent;
        case 2: return p.inTangent;
        case 3: return p.outAngle;
        case 4: return p.inAngle;
        default: return 0.0;
        }
    default: return 0.0;
    }
}

void Key_SetHandle(KeyRecord* key, int16_t n, double value) {
    if (!key) return;
    switch (n) {
    case 1: key->params.outTangent = value; break;
    case 2: key->params.inTangent = value; break;
    case 3: key->params.outAngle = value; break;
    case 4: key->params.inAngle = value; break;
    default: break;
    }
}

double Key_GetVelocityParam(const KeyRecord* key, int16_t n) {
    if (!key) return 0.0;
    return n == 1 ? key->params.velocity : n == 2 ? key->params.acceleration : 0.0;
}

void Key_SetVelocityParam(KeyRecord* key, int16_t n, double value) {
    if (!key) return;
    if (n == 1) key->params.velocity = float(value);
    if (n == 2) key->params.acceleration = float(value);
}

double Key_GetWeight(const KeyRecord* key, int16_t n) {
    if (!key) return 1.0;
    return n == 1 ? key->params.outWeight : n == 2 ? key->params.inWeight : 1.0;
}

void Key_SetWeight(KeyRecord* key, int16_t n, double value) {
    if (!key) return;
    if (n == 1) key->params.outWeight = value;
    if (n == 2) key->params.inWeight = value;
}

void Key_SkipHoldForward(KeyRecord** key) {
    if (!key || !*key) return;
    while (Key_GetNext(*key) && Key_GetFlag(Key_GetNext(*key), kKeyHold)) *key = Key_GetNext(*key);
}

void Key_SkipHoldBackward(KeyRecord** key) {
    if (!key || !*key) return;
    while (Key_GetFlag(*key, kKeyHold) && Key_GetPrev(*key)) *key = Key_GetPrev(*key);
}

// ---- Curves ----------------------------------------------------------------------------------------

void Key_InitCurve(KeyCurve* curve, double constant, int16_t type, int16_t filter) {
    if (!curve) return;
    *curve = KeyCurve{};
    curve->interpolation = type;
    curve->filter = filter;
    curve->constant = constant;
    curve->keyCount = 1;
    curve->beforeRange = curve->afterRange = 2;
}

void Key_CopyCurve(const KeyCurve* source, KeyCurve* destination) {
    if (!source || !destination || source == destination) return;
    // Everything is built aside first, so that a failure leaves the destination as it was.
    KeyRecord* head = nullptr;
    KeyRecord* last = nullptr;
    void* cache = nullptr;
    try {
        for (const KeyRecord* k = source->firstKey; k; k = Key_GetNext(k)) {
            KeyRecord* copy = Key_New(0.0, 0.0, source->interpolation);
            Key_CopyParams(k, copy, source->interpolation);
            Node_InsertAfter(AsNode(last), AsNode(copy));
            if (!head) head = copy;
            last = copy;
        }
        if (source->frameCache) {
            const int32_t count = FrameCache_Count(source->frameCache);
            FrameCache_Alloc(&cache, count);
            const FrameCacheEntry* from = static_cast<const FrameCacheEntry*>(source->frameCache);
            for (int32_t i = 0; i < count; ++i) FrameCache_Entries(cache)[i] = from[i];
        }
    } catch (...) {
        FreeList(head);
        FrameCache_Free(&cache);
        throw;
    }
    Key_ClearCurve(destination);
    destination->interpolation = source->interpolation;
    destination->filter = source->filter;
    destination->flags = source->flags;
    destination->constant = source->constant;
    destination->firstKeyTime = source->firstKeyTime;
    destination->lastKeyTime = source->lastKeyTime;
    destination->beforeRange = source->beforeRange;
    destination->afterRange = source->afterRange;
    destination->firstKey = head;
    destination->currentKey = last;
    destination->segmentMemory = nullptr;
    destination->keyCount = source->keyCount;
    destination->frameCache = cache;
}

void Key_FreeKeys(KeyCurve* curve) {
    if (!curve) return;
    FreeList(curve->firstKey);
    curve->firstKey = curve->currentKey = curve->segmentMemory = nullptr;
    curve->keyCount = 1;
    curve->firstKeyTime = curve->lastKeyTime = 0.0;
}

void Key_ClearCurve(KeyCurve* curve) {
    if (!curve) return;
    Key_FreeKeys(curve);
    FrameCache_Free(&curve->frameCache);
}

bool Key_HasKeys(const KeyCurve* curve) { return curve && curve->keyCount > 1; }

KeyRecord* Key_GetCurrentKey(const KeyCurve* curve) { return IsKeyed(curve) ? curve->currentKey : nullptr; }

void Key_SelectKey(KeyCurve* curve, int32_t n) {
    if (!IsKeyed(curve)) return;
    KeyRecord* key = n >= 1 && n <= curve->keyCount ? AsKey(Node_GetNth(AsNode(curve->firstKey), n)) : nullptr;
    curve->currentKey = key ? key : LastKey(curve);
}

KeyRecord* Key_IndexedKey(const KeyCurve* curve, int32_t index) {
    if (!IsKeyed(curve)) return nullptr;
    if (index <= 0) return curve->currentKey;
    if (index > curve->keyCount) return LastKey(curve);
    return AsKey(Node_GetNth(AsNode(curve->firstKey), index));
}

double Key_GetKeyValue(const KeyCurve* curve, int32_t index) {
    if (!curve) return 0.0;
    if (!IsKeyed(curve)) return curve->constant;
    const KeyRecord* key = Key_IndexedKey(curve, index);
    return key ? key->value : 0.0;
}

double Key_GetKeyTime(const KeyCurve* curve, int32_t index) {
    if (!curve) return 0.0;
    if (!IsKeyed(curve)) return curve->firstKeyTime;
    const KeyRecord* key = Key_IndexedKey(curve, index);
    return key ? key->time : 0.0;
}

uint32_t Key_GetKeyFlags(const KeyCurve* curve, int32_t index) { return Key_GetFlags(Key_IndexedKey(curve, index)); }

int32_t Key_GetKeyHandleFlags(const KeyCurve* curve, int32_t index) {
    if (!curve) return 0;
    const int16_t t = curve->interpolation;
    if (t != kInterpTcb && t != kInterpBezier && t != kInterpRational) return 0;
    const KeyRecord* key = Key_IndexedKey(curve, index);
    return key ? key->params.handleFlags : 0;
}

double Key_GetKeyTcb(const KeyCurve* curve, int16_t n, int32_t index) {
    if (!curve || curve->interpolation != kInterpTcb) return 0.0;
    return Key_GetTcb(Key_IndexedKey(curve, index), n);
}

double Key_GetKeyHandle(const KeyCurve* curve, int16_t n, int32_t index) {
    if (!curve) return 0.0;
    return Key_GetHandle(Key_IndexedKey(curve, index), curve->interpolation, n);
}

double Key_GetKeyVelocityParam(const KeyCurve* curve, int16_t n, int32_t index) {
    if (!curve || curve->interpolation != kInterpVelocity) return 0.0;
    return Key_GetVelocityParam(Key_IndexedKey(curve, index), n);
}

double Key_GetKeyWeight(const KeyCurve* curve, int16_t n, int32_t index) {
    if (!curve || curve->interpolation != kInterpRational || !IsKeyed(curve)) return 0.0;
    const KeyRecord* key = Key_IndexedKey(curve, index);
    return key ? Key_GetWeight(key, n) : 0.0;
}

void Key_SetKeyValue(KeyCurve* curve, int32_t index, double value) {
    if (!curve) return;
    if (!IsKeyed(curve)) {
        curve->constant = value;
        return;
    }
    if (index < 0) {
        for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) k->value = value;
        return;
    }
    if (KeyRecord* key = WritableKey(curve, index)) key->value = value;
}

void Key_SetKeyTimeNoSort(KeyCurve* curve, int32_t index, double time) {
    if (!curve) return;
    if (!IsKeyed(curve)) {
        curve->firstKeyTime = curve->lastKeyTime = time;
        return;
    }
    if (KeyRecord* key = WritableKey(curve, index)) key->time = time;
    Key_UpdateTimeRange(curve);
}

void Key_SetKeyTime(KeyCurve* curve, int32_t index, double time) {
    if (!curve) return;
    const bool keyed = IsKeyed(curve);
    Key_SetKeyTimeNoSort(curve, index, time);
    if (keyed) {
        Key_SortKeys(curve);
        Key_UpdateTimeRange(curve);
    }
}

void Key_SetKeyFlags(KeyCurve* curve, int32_t index, uint32_t word) {
    if (KeyRecord* key = WritableKey(curve, index)) Node_SetRecordWord(&key->header, word);
}

void Key_SetKeyHandleFlags(KeyCurve* curve, int32_t index, int32_t word) {
    if (!curve) return;
    const int16_t t = curve->interpolation;
    if (t != kInterpTcb && t != kInterpBezier && t != kInterpRational) return;
    if (KeyRecord* key = WritableKey(curve, index)) key->params.handleFlags = word;
}

void Key_SetKeyTcb(KeyCurve* curve, int16_t n, int32_t index, double value) {
    if (curve && curve->interpolation == kInterpTcb) Key_SetTcb(WritableKey(curve, index), n, value);
}

void Key_SetKeyHandle(KeyCurve* curve, int16_t n, int32_t index, double value) {
    if (!curve) return;
    const int16_t t = curve->interpolation;
    if (t == kInterpHermite || t == kInterpBezier || t == kInterpRational) Key_SetHandle(WritableKey(curve, index), n, value);
}

void Key_SetKeyVelocityParam(KeyCurve* curve, int16_t n, int32_t index, double value) {
    if (curve && curve->interpolation == kInterpVelocity) Key_SetVelocityParam(WritableKey(curve, index), n, value);
}

void Key_SetKeyWeight(KeyCurve* curve, int16_t n, int32_t index, double value) {
    if (curve && curve->interpolation == kInterpRational) Key_SetWeight(WritableKey(curve, index), n, value);
}

namespace {
int32_t* RangeWord(KeyCurve* curve, int16_t side) {
    if (!curve) return nullptr;
    return side == kRangeBefore ? &curve->beforeRange : side == kRangeAfter ? &curve->afterRange : nullptr;
}
}  // namespace

int16_t Key_GetRangeMode(const KeyCurve* curve, int16_t side) {
    const int32_t* word = RangeWord(const_cast<KeyCurve*>(curve), side);
    return word ? int16_t(*word & 0xFFFF) : 2;
}

void Key_SetRangeMode(KeyCurve* curve, int16_t side, int16_t mode) {
    if (int32_t* word = RangeWord(curve, side)) *word = int32_t((uint32_t(*word) & 0xFFFF0000u) | uint16_t(mode));
}

int16_t Key_GetRangeOffset(const KeyCurve* curve, int16_t side) {
    const int32_t* word = RangeWord(const_cast<KeyCurve*>(curve), side);
    return word ? int16_t(uint32_t(*word) >> 16) : 0;
}

void Key_SetRangeOffset(KeyCurve* curve, int16_t side, int16_t flag) {
    if (int32_t* word = RangeWord(curve, side)) *word = int32_t((uint32_t(uint16_t(flag)) << 16) | (uint32_t(*word) & 0xFFFF));
}

bool Key_GetCurveFlag(const KeyCurve* curve, int16_t bit) {
    if (!curve || bit < 0 || bit > 15) return false;
    return (uint16_t(curve->flags) >> bit) & 1;
}

void Key_SetCurveFlag(KeyCurve* curve, int16_t bit, bool on) {
    if (!curve || bit < 0 || bit > 15) return;
    uint16_t word = uint16_t(curve->flags);
    word = on ? uint16_t(word | (1u << bit)) : uint16_t(word & ~(1u << bit));
    curve->flags = int16_t(word);
}

void Key_SetType(KeyCurve* curve, int16_t type) {
    if (!curve || curve->interpolation == type) return;
    curve->interpolation = type;
    curve->segmentMemory = nullptr;
    // The handle flag word means other things in TCB keys (bit 0: linear segment) than in Bezier keys
    // (bit 0: broken handles), so it starts cleared.
    if (type == kInterpTcb)
        for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) k->params.handleFlags = 0;
    if (type == kInterpBezier || type == kInterpRational) Key_AnglesFromTangents(curve);
}

void Key_CopyKeyTimes(KeyCurve* destination, const KeyCurve* source) {
    if (!destination || !source || destination->keyCount != source->keyCount) return;
    KeyRecord* d = destination->firstKey;
    for (const KeyRecord* s = source->firstKey; s && d; s = Key_GetNext(s), d = Key_GetNext(d)) d->time = s->time;
    destination->firstKeyTime = source->firstKeyTime;
    destination->lastKeyTime = source->lastKeyTime;
}

void Key_CopySelection(const KeyCurve* source, KeyCurve* destination) {
    if (!source || !destination) return;
    if (source->keyCount == destination->keyCount && source->keyCount >= 2) {
        KeyRecord* d = destination->firstKey;
        for (const KeyRecord* s = source->firstKey; s && d; s = Key_GetNext(s), d = Key_GetNext(d)) {
            Key_SetFlag(d, kKeySelected, Key_GetFlag(s, kKeySelected));
            Key_SetFlag(d, kKeySelected2, Key_GetFlag(s, kKeySelected2));
        }
    }
    Key_SetCurveFlag(destination, kCurveSelected, Key_GetCurveFlag(source, kCurveSelected));
    Key_SetCurveFlag(destination, kCurveSelected2, Key_GetCurveFlag(source, kCurveSelected2));
}

namespace {
// Display extreme: larger (sign +1) or smaller (sign -1) of the values and handle ends.
double ValueExtreme(const KeyCurve* curve, double sign) {
    if (!curve) return 0.0;
    if (!IsKeyed(curve)) return curve->constant;
    auto better = [sign](double a, double b) { return sign > 0 ? (b > a ? b : a) : (b < a ? b : a); };
    const bool handles = curve->interpolation != kInterpLinear;
    const KeyRecord* first = curve->firstKey;
    double m = first->value + (handles ? first->params.inTangent / 3 : 0.0);
    for (const KeyRecord* k = first; k; k = Key_GetNext(k)) {
        m = better(m, k->value);
        if (handles) {
            m = better(m, k->value - k->params.outTangent / 3);
            if (Key_GetNext(k)) m = better(m, k->value + k->params.inTangent / 3);
        }
    }
    const int32_t count = FrameCache_Count(curve->frameCache);
    const FrameCacheEntry* entries = static_cast<const FrameCacheEntry*>(curve->frameCache);
    for (int32_t i = 0; i < count; ++i) m = better(m, entries[i].value);
    return m;
}

double VelocityExtreme(const KeyCurve* curve, double sign) {
    if (!IsKeyed(curve) || curve->interpolation != kInterpVelocity) return 0.0;
    double m = curve->firstKey->params.velocity;
    for (const KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) {
        const double v = k->params.velocity;
        if (sign > 0 ? v > m : v < m) m = v;
    }
    return m;
}
}  // namespace

double Key_ValueMax(const KeyCurve* curve) { return ValueExtreme(curve, 1); }
double Key_ValueMin(const KeyCurve* curve) { return ValueExtreme(curve, -1); }
double Key_VelocityMax(const KeyCurve* curve) { return VelocityExtreme(curve, 1); }
double Key_VelocityMin(const KeyCurve* curve) { return VelocityExtreme(curve, -1); }

// ---- Key lists -------------------------------------------------------------------------------------

void Key_AppendKey(KeyCurve* curve, KeyRecord* key) {
    if (!curve || !key) return;
    if (!curve->firstKey) {
        Node_InsertAfter(nullptr, AsNode(key));
        curve->firstKey = key;
        curve->keyCount = 1;
    } else {
        Node_InsertAfter(AsNode(LastKey(curve)), AsNode(key));
        ++curve->keyCount;
    }
    curve->currentKey = key;
}

void Key_InsertKey(KeyCurve* curve, KeyRecord* key) {
    if (!curve || !key) return;
    const int16_t countBefore = curve->keyCount;
    if (!curve->firstKey) {
        KeyRecord* first = Key_New(curve->constant, curve->firstKeyTime, curve->interpolation);
        Node_InsertAfter(nullptr, AsNode(first));
        curve->firstKey = first;
        curve->keyCount = 1;
    }
    KeyRecord* later = curve->firstKey;
    while (later && !(later->time > key->time)) later = Key_GetNext(later);
    Node_ClearLinks(AsNode(key));
    if (!later) {
        Node_InsertAfter(AsNode(LastKey(curve)), AsNode(key));
    } else if (later == curve->firstKey) {
        key->header.next = AsNode(later);
        later->header.previous = AsNode(key);
        curve->firstKey = key;
    } else {
        Node_InsertAfter(AsNode(Key_GetPrev(later)), AsNode(key));
    }
    Key_AdjustInsertedHandles(curve->interpolation, countBefore, Key_GetPrev(key), key, Key_GetNext(key));
    curve->currentKey = key;
    ++curve->keyCount;
    Key_UpdateTimeRange(curve);
}

void Key_DeleteKeys(KeyCurve* curve, int32_t selector, double time, double value) {
    if (!curve) return;
    if (selector == kSelectSelectedKeys || selector == kSelectMarkedKeys) {
        if (!IsKeyed(curve)) return;
        const int16_t bit = selector == kSelectSelectedKeys ? kKeySelected : kKeyMarked;
        for (KeyRecord* k = curve->firstKey; k;) {
            KeyRecord* next = Key_GetNext(k);
            if (Key_GetFlag(k, bit)) {
                UnlinkKey(curve, k);
                delete k;
                --curve->keyCount;
            }
            k = next;
        }
        if (!curve->firstKey)
            CollapseToConstant(curve, value, 0.0);
        else if (!Key_GetNext(curve->firstKey))
            CollapseToConstant(curve, curve->firstKey->value, curve->firstKey->time);
        else
            Key_UpdateTimeRange(curve);
        curve->segmentMemory = curve->currentKey = nullptr;
        if (selector == kSelectSelectedKeys) Key_SetCurveFlag(curve, kCurveSelected, false);
        return;
    }
    if (selector == kSelectAllKeys) {
        if (IsKeyed(curve))
            CollapseToConstant(curve, value, time);
        else
            curve->firstKeyTime = curve->lastKeyTime = time;
        return;
    }
    if (!IsKeyed(curve)) return;
    KeyRecord* victim = selector == kSelectCurrentKey ? curve->currentKey
                        : selector <= curve->keyCount ? AsKey(Node_GetNth(AsNode(curve->firstKey), selector))
                                                       : nullptr;
    if (!victim) return;
    if (selector == kSelectCurrentKey || curve->currentKey == victim)
        curve->currentKey = Key_GetPrev(victim) ? Key_GetPrev(victim) : Key_GetNext(victim);
    UnlinkKey(curve, victim);
    delete victim;
    --curve->keyCount;
    curve->segmentMemory = nullptr;
    if (curve->keyCount <= 1) {
        KeyRecord* last = curve->firstKey;
        CollapseToConstant(curve, last->value, selector == kSelectCurrentKey ? last->time : time);
    } else {
        Key_UpdateTimeRange(curve);
    }
}

void Key_SortKeys(KeyCurve* curve) {
    if (!IsKeyed(curve)) return;
    NodeHeader* head = AsNode(curve->firstKey);
    if (Node_Sort(&head, CompareKeyTimes)) {
        curve->firstKey = AsKey(head);
        curve->segmentMemory = nullptr;
        Key_UpdateTimeRange(curve);
    }
}

void Key_UpdateTimeRange(KeyCurve* curve) {
    if (!curve || !curve->firstKey) return;
    double lo = curve->firstKey->time, hi = lo;
    for (const KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) {
        if (k->time < lo) lo = k->time;
        if (k->time > hi) hi = k->time;
    }
    curve->firstKeyTime = lo;
    curve->lastKeyTime = hi;
}

// ---- Frame-cache access ----------------------------------------------------------------------------

bool Key_HasFrameCache(const KeyCurve* curve) { return curve && curve->frameCache; }

int32_t Key_FrameCacheCount(const KeyCurve* curve) { return curve ? FrameCache_Count(curve->frameCache) : 0; }

int32_t Key_FindFrameEntry(const KeyCurve* curve, int32_t frame) {
    return curve ? FrameCache_Find(curve->frameCache, frame) : 0;
}

bool Key_GetFrameValue(const KeyCurve* curve, int32_t frame, double* value) {
    const int32_t at = Key_FindFrameEntry(curve, frame);
    if (!at) return false;
    if (value) *value = static_cast<const FrameCacheEntry*>(curve->frameCache)[at - 1].value;
    return true;
}

void Key_SetFrameValue(KeyCurve* curve, int32_t frame, double value) {
    if (!curve || !curve->frameCache) return;
    FrameCacheEntry* entries = FrameCache_Entries(curve->frameCache);
    if (frame < 0) {
        const int32_t count = FrameCache_Count(curve->frameCache);
        for (int32_t i = 0; i < count; ++i) entries[i].value = value;
        return;
    }
    if (const int32_t at = Key_FindFrameEntry(curve, frame)) entries[at - 1].value = value;
}

int32_t Key_GetFrameWord(const KeyCurve* curve, int32_t frame) {
    const int32_t at = Key_FindFrameEntry(curve, frame);
    return at ? static_cast<const FrameCacheEntry*>(curve->frameCache)[at - 1].flags : 0;
}

void Key_SetFrameWord(KeyCurve* curve, int32_t frame, int32_t word) {
    if (const int32_t at = Key_FindFrameEntry(curve, frame)) FrameCache_Entries(curve->frameCache)[at - 1].flags = word;
}

void Key_PutFrameEntry(KeyCurve* curve, const FrameCacheEntry& entry) {
    if (curve) FrameCache_Put(&curve->frameCache, entry);
}

void Key_RemoveFrameEntries(KeyCurve* curve, int32_t first, int32_t last) {
    if (curve) FrameCache_RemoveRange(&curve->frameCache, first, last);
}

void Key_FillFrameRange(KeyCurve* curve, int32_t first, int32_t last) {
    if (curve) FrameCache_FillRange(&curve->frameCache, first, last);
}

bool Key_AllocFrameCache(KeyCurve* curve, int32_t count) {
    if (!curve) return false;
    FrameCache_Alloc(&curve->frameCache, count);
    return curve->frameCache != nullptr;
}

void Key_FreeFrameCache(KeyCurve* curve) {
    if (curve) FrameCache_Free(&curve->frameCache);
}

int32_t Key_FirstCachedFrame(const KeyCurve* curve) {
    return Key_FrameCacheCount(curve) ? static_cast<const FrameCacheEntry*>(curve->frameCache)[0].frame : 0;
}

int32_t Key_LastCachedFrame(const KeyCurve* curve) {
    const int32_t count = Key_FrameCacheCount(curve);
    return count ? static_cast<const FrameCacheEntry*>(curve->frameCache)[count - 1].frame : 0;
}
