// Key operations across all curves of a channel, and the re-derivation that follows them.
#include "animator/scene/ChannelKeys.h"

#include <cstddef>
#include <new>
#include <vector>

#include "animator/scene/ChannelValue.h"
#include "animator/scene/ChannelVelocity.h"
#include "animator/scene/KeyEditing.h"
#include "animator/scene/KeyEvaluation.h"
#include "animator/scene/KeyInterpolation.h"
#include "animator/scene/TimeBase.h"

namespace {

struct Curves {
    KeyCurve* list[5];
    int count = 0;
    void Add(KeyCurve* c) { list[count++] = c; }
    KeyCurve** begin() { return list; }
    KeyCurve** end() { return list + count; }
};

// The value curves: scalar value; X, Y, Z; red, green, blue, alpha.
Curves ValueCurves(ChannelRecord* channel) {
    Curves c;
    if (ScalarPart* s = Chan_Scalar(channel)) c.Add(&s->value);
    else if (VectorPart* v = Chan_Vector(channel)) c.Add(&v->x), c.Add(&v->y), c.Add(&v->z);
    else if (ColourPart* k = Chan_Colour(channel)) c.Add(&k->red), c.Add(&k->green), c.Add(&k->blue), c.Add(&k->alpha);
    return c;
}

KeyCurve* VelocityIfOn(ChannelRecord* channel) {
    if (ScalarPart* s = Chan_Scalar(channel); s && s->velocityFlag) return &s->velocity;
    if (VectorPart* v = Chan_Vector(channel); v && v->velocityFlag) return &v->velocity;
    return nullptr;
}

// The value curves and the velocity curve when it is on.
Curves AllCurves(ChannelRecord* channel) {
    Curves c = ValueCurves(channel);
    if (KeyCurve* v = VelocityIfOn(channel)) c.Add(v);
    return c;
}

// Value curves whose interpolation type is one of the given.
template <typename Fn>
void ForTyped(ChannelRecord* channel, std::initializer_list<int16_t> types, Fn fn) {
    for (KeyCurve* c : ValueCurves(channel))
        for (int16_t t : types)
            if (c->interpolation == t) {
                fn(c);
                break;
            }
}

// One key per curve for the value, in the order of AllCurves.
struct NewKeys {
    double values[5];
    int16_t types[5];
    int count = 0;
};

NewKeys MakeKeyValues(ChannelRecord* channel, int16_t type, const void* value) {
    NewKeys k;
    if (ScalarPart* s = Chan_Scalar(channel)) {
        k.values[k.count] = value ? Value_ToDouble(type, value) : s->current;
        k.types[k.count++] = s->value.interpolation;
        if (s->velocityFlag) k.values[k.count] = 0.0, k.types[k.count++] = kInterpVelocity;
    } else if (VectorPart* v = Chan_Vector(channel)) {
        double t[3] = {v->current[0], v->current[1], v->current[2]};
        if (value) Value_ToVector(type, value, t);
        const KeyCurve* curves[3] = {&v->x, &v->y, &v->z};
        for (int i = 0; i < 3; ++i) k.values[k.count] = t[i], k.types[k.count++] = curves[i]->interpolation;
        if (v->velocityFlag) k.values[k.count] = 0.0, k.types[k.count++] = kInterpVelocity;
    } else if (ColourPart* c = Chan_Colour(channel)) {
        ByteColor colour = c->current;
        if (value) Value_ToColour(type, value, &colour);
        const uint8_t bytes[4] = {colour.red, colour.green, colour.blue, colour.alpha};
        for (uint8_t b : bytes) k.values[k.count] = b, k.types[k.count++] = kInterpLinear;
    }
    return k;
}

bool AddKeys(ChannelRecord* channel, double time, int16_t type, const void* value) {
    if (!channel || channel->kind == kChannelFolder) return false;
    KeyCurve* main = Chan_GetMainCurve(channel);
    if (Key_HasKeys(main) && Key_HasKeyAt(main, 0, time)) return false;
    const NewKeys k = MakeKeyValues(channel, type, value);
    Curves curves = AllCurves(channel);
    for (int i = 0; i < curves.count; ++i) Key_InsertKey(curves.list[i], Key_New(k.values[i], time, k.types[i]));
    return true;
}

// The fallback value each curve takes when deleting leaves it constant.
std::vector<double> FallbackValues(ChannelRecord* channel) {
    std::vector<double> out;
    if (ScalarPart* s = Chan_Scalar(channel)) out = {s->current};
    else if (VectorPart* v = Chan_Vector(channel)) out = {v->current[0], v->current[1], v->current[2]};
    else if (ColourPart* c = Chan_Colour(channel))
        out = {double(c->current.red), double(c->current.green), double(c->current.blue), double(c->current.alpha)};
    if (VelocityIfOn(channel)) out.push_back(0.0);
    return out;
}

void DropTimeTable(ChannelRecord* channel) {
    if (ScalarPart* s = Chan_Scalar(channel)) Chan_DropScalarTimeTable(s);
    if (VectorPart* v = Chan_Vector(channel)) Chan_DropVectorTimeTable(v);
}

}  // namespace

// ---- Re-derivation ----

void Chan_MarkHoldKeys(ChannelRecord* channel) {
    if (ScalarPart* s = Chan_Scalar(channel)) Key_MarkHoldKeys(&s->value, Chan_GetHoldTolerance());
}

void Chan_MarkHoldKeysVector(ChannelRecord* channel) {
    if (VectorPart* v = Chan_Vector(channel)) Key_MarkHoldKeys3(&v->x, &v->y, &v->z, Chan_GetHoldTolerance());
}

void Chan_CopyHoldMarks(ChannelRecord* channel) {
    KeyCurve* velocity = VelocityIfOn(channel);
    if (!velocity) return;
    KeyRecord* v = velocity->firstKey;
    for (KeyRecord* k = Chan_GetMainCurve(channel)->firstKey; k && v; k = Key_GetNext(k), v = Key_GetNext(v))
        Key_SetFlag(v, kKeyHold, Key_GetFlag(k, kKeyHold));
}

void Chan_UpdateValueTangents(ChannelRecord* channel) {
    if (Chan_Scalar(channel)) Chan_MarkHoldKeys(channel);
    if (Chan_Vector(channel)) Chan_MarkHoldKeysVector(channel);
    Chan_CopyHoldMarks(channel);
    for (KeyCurve* c : ValueCurves(channel)) Key_UpdateCurveTangents(c);
}

void Chan_UpdateTangents(ChannelRecord* channel) {
    if (!channel || channel->kind == kChannelFolder) return;
    Chan_UpdateValueTangents(channel);
    KeyCurve* velocity = VelocityIfOn(channel);
    if (!velocity) return;
    if (ScalarPart* s = Chan_Scalar(channel)) Velo_UpdateScalar(s);
    if (VectorPart* v = Chan_Vector(channel)) Velo_UpdateVector(v);
    Key_UpdateCurveTangents(velocity);
    DropTimeTable(channel);
}

void Chan_RebuildCurves(ChannelRecord* channel) {
    if (!channel || channel->kind == kChannelFolder) return;
    for (KeyCurve* c : AllCurves(channel)) {
        Key_SortKeys(c);
        Key_UpdateTimeRange(c);
    }
    Chan_UpdateTangents(channel);
}

// ---- Adding and deleting ----

void Chan_AddKey(ChannelRecord* channel, double time, int16_t type, const void* value) {
    if (AddKeys(channel, time, type, value)) Chan_UpdateTangents(channel);
}

void Chan_AddKeyNoUpdate(ChannelRecord* channel, double time, int16_t type, const void* value) {
    AddKeys(channel, time, type, value);
}

void Chan_AppendKey(ChannelRecord* channel, double time, int16_t type, const void* value) {
    if (!channel || channel->kind == kChannelFolder) return;
    const NewKeys k = MakeKeyValues(channel, type, value);
    Curves curves = AllCurves(channel);
    KeyRecord* made[5] = {};
    try {
        for (int i = 0; i < curves.count; ++i) made[i] = Key_New(k.values[i], time, k.types[i]);
    } catch (...) {
        for (KeyRecord*& key : made) Key_Free(&key);
        throw;
    }
    for (int i = 0; i < curves.count; ++i) Key_AppendKey(curves.list[i], made[i]);
}

void Chan_DeleteKeys(ChannelRecord* channel, int32_t selector, double time) {
    if (!channel || channel->kind == kChannelFolder) return;
    const std::vector<double> fallback = FallbackValues(channel);
    Curves curves = AllCurves(channel);
    for (int i = 0; i < curves.count; ++i) Key_DeleteKeys(curves.list[i], selector, time, fallback[size_t(i)]);
    if (selector == kSelectAllKeys) {
        channel->stateFlags &= ~(1u << kChannelKeysDeleted);
        return;
    }
    for (KeyCurve* c : curves) Key_UpdateTimeRange(c);
    Chan_UpdateTangents(channel);
}

void Chan_GetKeyHandle3(ChannelRecord* channel, int32_t key, int16_t parameter, double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    if (ScalarPart* s = Chan_Scalar(channel)) {
        out[0] = out[1] = out[2] = Key_GetKeyHandle(&s->value, parameter, key);
    } else if (VectorPart* v = Chan_Vector(channel)) {
        out[0] = Key_GetKeyHandle(&v->x, parameter, key);
        out[1] = Key_GetKeyHandle(&v->y, parameter, key);
        out[2] = Key_GetKeyHandle(&v->z, parameter, key);
    }
}

void Chan_SetKeyHandle3(ChannelRecord* channel, int32_t key, int16_t parameter, const double value[3]) {
    VectorPart* v = Chan_Vector(channel);
    if (!v) return;
    Key_SetKeyHandle(&v->x, parameter, key, value[0]);
    Key_SetKeyHandle(&v->y, parameter, key, value[1]);
    Key_SetKeyHandle(&v->z, parameter, key, value[2]);
    Chan_UpdateTangents(channel);
}

double Chan_GetKeyWeight(ChannelRecord* channel, int32_t key, int16_t which) {
    if (ScalarPart* s = Chan_Scalar(channel)) return Key_GetKeyWeight(&s->value, which, key);
    if (VectorPart* v = Chan_Vector(channel)) return Key_GetKeyWeight(&v->x, which, key);
    return 1.0;
}

void Chan_SetKeyWeight(ChannelRecord* channel, int32_t key, int16_t which, double value) {
    if (!Chan_Scalar(channel) && !Chan_Vector(channel)) return;
    for (KeyCurve* c : ValueCurves(channel)) Key_SetKeyWeight(c, which, key, value);
    Chan_UpdateTangents(channel);
}

// ---- Interpolation and attributes ----

void Chan_SetInterpolation(ChannelRecord* channel, int16_t type) {
    if (!channel || channel->kind == kChannelFolder) return;
    for (KeyCurve* c : ValueCurves(channel)) Key_SetType(c, type);
    Chan_UpdateTangents(channel);
}

double Chan_GetKeyTime(ChannelRecord* channel, int32_t key) {
    return channel && channel->kind != kChannelFolder ? Key_GetKeyTime(Chan_GetMainCurve(channel), key) : 0.0;
}

void Chan_SetKeyTimeAll(ChannelRecord* channel, int32_t key, double time) {
    if (!channel || channel->kind == kChannelFolder) return;
    for (KeyCurve* c : AllCurves(channel)) Key_SetKeyTime(c, key, time);
    Chan_UpdateTangents(channel);
}

void Chan_SetKeyTimeEach(ChannelRecord* channel, int32_t key, double time) {
    for (KeyCurve* c : AllCurves(channel)) Key_SetKeyTimeNoSort(c, key, time);
}

uint32_t Chan_GetKeyFlags(ChannelRecord* channel, int32_t key) {
    return channel && channel->kind != kChannelFolder ? Key_GetKeyFlags(Chan_GetMainCurve(channel), key) : 0;
}

void Chan_SetKeyFlags(ChannelRecord* channel, int32_t key, uint32_t flags) {
    for (KeyCurve* c : AllCurves(channel)) Key_SetKeyFlags(c, key, flags);
}

double Chan_GetKeyTCB(ChannelRecord* channel, int16_t parameter, int32_t key) {
    return channel && channel->kind != kChannelFolder ? Key_GetKeyTcb(Chan_GetMainCurve(channel), parameter, key) : 0.0;
}

void Chan_SetKeyTCB(ChannelRecord* channel, int16_t parameter, int32_t key, double value) {
    if (!channel || channel->kind == kChannelFolder) return;
    ForTyped(channel, {kInterpTcb}, [&](KeyCurve* c) { Key_SetKeyTcb(c, parameter, key, value); });
    Chan_UpdateTangents(channel);
}

double Chan_GetKeyHandle(ChannelRecord* channel, int16_t parameter, int32_t key) {
    return channel && channel->kind != kChannelFolder ? Key_GetKeyHandle(Chan_GetMainCurve(channel), parameter, key)
                                                      : 0.0;
}

void Chan_SetKeyHandle(ChannelRecord* channel, int16_t parameter, int32_t key, double value) {
    if (!channel || channel->kind == kChannelFolder) return;
    ForTyped(channel, {kInterpHermite, kInterpBezier}, [&](KeyCurve* c) { Key_SetKeyHandle(c, parameter, key, value); });
    Chan_UpdateTangents(channel);
}

int32_t Chan_GetKeyHandleFlags(ChannelRecord* channel, int32_t key) {
    return channel && channel->kind != kChannelFolder ? Key_GetKeyHandleFlags(Chan_GetMainCurve(channel), key) : 0;
}

void Chan_SetKeyHandleFlags(ChannelRecord* channel, int32_t key, int32_t flags) {
    ForTyped(channel, {kInterpTcb, kInterpBezier, kInterpRational},
             [&](KeyCurve* c) { Key_SetKeyHandleFlags(c, key, flags); });
}

double Chan_GetVelocityParam(ChannelRecord* channel, int16_t parameter, int32_t key) {
    KeyCurve* v = (Chan_Scalar(channel) || Chan_Vector(channel)) ? Chan_GetVelocityCurve(channel) : nullptr;
    return v ? Key_GetKeyVelocityParam(v, parameter, key) : 0.0;
}

void Chan_SetVelocityParam(ChannelRecord* channel, int16_t parameter, int32_t key, double value) {
    KeyCurve* v = (Chan_Scalar(channel) || Chan_Vector(channel)) ? Chan_GetVelocityCurve(channel) : nullptr;
    if (!v) return;
    Key_SetKeyVelocityParam(v, parameter, key, value);
    Key_UpdateCurveTangents(v);
    DropTimeTable(channel);
}

int16_t Chan_GetRangeMode(ChannelRecord* channel, int16_t side) {
    return channel && channel->kind != kChannelFolder ? Key_GetRangeMode(Chan_GetMainCurve(channel), side) : 0;
}
void Chan_SetRangeMode(ChannelRecord* channel, int16_t side, int16_t mode) {
    for (KeyCurve* c : ValueCurves(channel)) Key_SetRangeMode(c, side, mode);
}
int16_t Chan_GetRangeOffset(ChannelRecord* channel, int16_t side) {
    return channel && channel->kind != kChannelFolder ? Key_GetRangeOffset(Chan_GetMainCurve(channel), side) : 0;
}
void Chan_SetRangeOffset(ChannelRecord* channel, int16_t side, int16_t flag) {
    for (KeyCurve* c : ValueCurves(channel)) Key_SetRangeOffset(c, side, flag);
}

void Chan_SetCurrentKey(ChannelRecord* channel, int32_t key) {
    if (!channel || channel->kind == kChannelFolder) return;
    KeyCurve* main = Chan_GetMainCurve(channel);
    Key_SelectKey(main, key);
    for (KeyCurve* c : AllCurves(channel)) {
        if (c == main) continue;
        Key_CopyKeyTimes(c, main);
        Key_SelectKey(c, key);
    }
}

double Chan_SelectNearestKey(ChannelRecord* channel, double time, double window) {
    double result = time + 2 * window;
    if (!channel || channel->kind == kChannelFolder) return result;
    Curves curves = AllCurves(channel);
    if (ColourPart* c = Chan_Colour(channel); c && !c->alphaFlag) curves.count = 3;
    for (KeyCurve* c : curves) result = Key_SnapToKey(c, time, window);
    return result;
}

void Chan_SelectNearestKeyNow(ChannelRecord* channel) {
    const TimeBase& base = Time_Base();
    if (base.positionMode == 1) return;
    const double window = base.frameRate > 0 ? 1.0 / (2.0 * base.frameRate) : 0.1;
    Chan_SelectNearestKey(channel, base.currentTime, window);
}

void Chan_ShiftKeys(ChannelRecord* channel, int32_t selector, double offset) {
    for (KeyCurve* c : AllCurves(channel)) Key_ShiftTimes(c, selector, offset);
}

void Chan_ScaleKeys(ChannelRecord* channel, double pivot, double factor) {
    for (KeyCurve* c : AllCurves(channel)) Key_ScaleTimes(c, pivot, factor);
}

void Chan_ModifyKeyTimes(ChannelRecord* channel, int32_t selector, int16_t mode, double lo, double hi, double oldTime,
                         double newTime) {
    for (KeyCurve* c : AllCurves(channel)) Key_RemapTimes(c, selector, mode, lo, hi, oldTime, newTime);
}

void Chan_DuplicateSelectedKeys(ChannelRecord* channel) {
    for (KeyCurve* c : AllCurves(channel)) Key_DuplicateSelected(c);
}

bool Chan_HasKeyAt(ChannelRecord* channel, double time, int32_t ignoredKey) {
    return channel && channel->kind != kChannelFolder && Key_HasKeyAt(Chan_GetMainCurve(channel), ignoredKey, time);
}

bool Chan_KeysCollide(ChannelRecord* channel, int32_t selector, double offset) {
    return channel && channel->kind != kChannelFolder &&
           Key_ShiftWouldCollide(Chan_GetMainCurve(channel), selector, offset);
}

int32_t Chan_KeyIndexAtFrame(ChannelRecord* channel, int32_t frame, int32_t startKey) {
    if (!channel || channel->kind == kChannelFolder) return 0;
    const TimeBase& base = Time_Base();
    return Key_KeyAtFrame(Chan_GetMainCurve(channel), startKey, frame, base.totalFrames, base.startTime, base.frameRate);
}

bool Chan_HasMarkedKey(ChannelRecord* channel) {
    return channel && channel->kind != kChannelFolder && Key_HasMarkedKey(Chan_GetMainCurve(channel));
}

bool Chan_IsCurveMarked(ChannelRecord* channel) {
    return channel && channel->kind != kChannelFolder && Key_GetCurveFlag(Chan_GetMainCurve(channel), kCurveSelected);
}

bool Chan_ClearKeySelection(ChannelRecord* channel) {
    if (!channel || channel->kind == kChannelFolder) return false;
    KeyCurve* main = Chan_GetMainCurve(channel);
    const bool was = Key_GetCurveFlag(main, kCurveSelected);
    for (KeyRecord* k = main->firstKey; k; k = Key_GetNext(k)) Key_SetFlag(k, kKeySelected, false);
    Key_SetCurveFlag(main, kCurveSelected, false);
    Chan_SyncKeyMarks(channel);
    return was;
}

void Chan_SyncKeyMarks(ChannelRecord* channel) {
    if (!channel || channel->kind == kChannelFolder) return;
    KeyCurve* main = Chan_GetMainCurve(channel);
    Curves curves = AllCurves(channel);
    if (ColourPart* c = Chan_Colour(channel); c && !c->alphaFlag) curves.count = 3;
    for (KeyCurve* c : curves)
        if (c != main) Key_CopySelection(main, c);
}

void Chan_SyncVelocityMarks(ChannelRecord* channel) {
    KeyCurve* velocity = VelocityIfOn(channel);
    if (!velocity) return;
    for (KeyCurve* c : ValueCurves(channel)) Key_CopySelection(velocity, c);
}

double Chan_GetSegmentTCB(ChannelRecord* channel, int16_t parameter, double time) {
    if (!Chan_Scalar(channel) && !Chan_Vector(channel)) return 0.0;
    return Key_TcbAt(Chan_GetMainCurve(channel), parameter, time);
}

double Chan_GetSegmentAngle(ChannelRecord* channel, int16_t which, double time) {
    ScalarPart* s = Chan_Scalar(channel);
    return s ? Key_AnglesAt(&s->value, which, time) : 0.0;
}

double Chan_GetSegmentVelocity(ChannelRecord* channel, int16_t which, double time) {
    KeyCurve* velocity = VelocityIfOn(channel);
    return velocity ? Key_VelocityAt(velocity, which, time) : 0.0;
}

double Chan_NearestKeyTime(ChannelRecord* channel, double time) {
    return channel && channel->kind != kChannelFolder ? Key_NearestKeyTime(Chan_GetMainCurve(channel), time) : 0.0;
}

// ---- Structural operations ----

void Chan_SetVelocityCurve(ChannelRecord* channel, bool on) {
    ScalarPart* s = Chan_Scalar(channel);
    VectorPart* v = Chan_Vector(channel);
    if (s || v) {
        uint32_t& flag = s ? s->velocityFlag : v->velocityFlag;
        KeyCurve* velocity = s ? &s->velocity : &v->velocity;
        KeyCurve* main = Chan_GetMainCurve(channel);
        if (!on && flag) {
            flag = 0;
            Key_FreeKeys(velocity);
        } else if (on && !flag) {
            Key_SortKeys(main);
            Key_FreeKeys(velocity);
            Key_InitCurve(velocity, 0.0, kInterpVelocity, main->filter);
            bool made = true;
            if (main->keyCount >= 2) {
                try {
                    for (KeyRecord* k = main->firstKey; k; k = Key_GetNext(k))
                        Key_AppendKey(velocity, Key_New(0.0, k->time, kInterpVelocity));
                } catch (const std::bad_alloc&) {
                    Key_FreeKeys(velocity);
                    made = false;
                }
            }
            if (made) flag = 1;
        }
    }
    Chan_RebuildCurves(channel);
}

void Chan_NumberVelocityKeys(ChannelRecord* channel) {
    if (KeyCurve* velocity = VelocityIfOn(channel)) Key_NumberKeys(velocity);
}

void Chan_ApplyVelocityTimes(ChannelRecord* channel) {
    KeyCurve* velocity = VelocityIfOn(channel);
    if (!velocity || Chan_GetMainCurve(channel)->keyCount < 2) return;
    Curves values = ValueCurves(channel);
    for (KeyRecord* vk = velocity->firstKey; vk; vk = Key_GetNext(vk))
        for (KeyCurve* c : values)
            if (KeyRecord* k = vk->params.valueKeyIndex >= 1 ? Key_GetNth(c->firstKey, vk->params.valueKeyIndex) : nullptr)
                k->time = vk->time;
    Chan_RebuildCurves(channel);
}

void Chan_TransformVector(ChannelRecord* channel, const M3D_Matrix m) {
    VectorPart* v = Chan_Vector(channel);
    if (!v) return;
    if (v->x.keyCount == 1) {
        double p[3] = {v->x.constant, v->y.constant, v->z.constant};
        M3D_TransformPoint(m, p);
        v->x.constant = p[0], v->y.constant = p[1], v->z.constant = p[2];
    } else {
        const bool hermite = v->x.interpolation == kInterpHermite;
        KeyRecord* ky = v->y.firstKey;
        KeyRecord* kz = v->z.firstKey;
        for (KeyRecord* kx = v->x.firstKey; kx && ky && kz; kx = Key_GetNext(kx), ky = Key_GetNext(ky), kz = Key_GetNext(kz)) {
            KeyRecord* keys[3] = {kx, ky, kz};
            double p[3], forward[3], backward[3];
            for (int i = 0; i < 3; ++i) {
                p[i] = keys[i]->value;
                forward[i] = p[i] + keys[i]->params.outTangent / 3;
                backward[i] = p[i] - keys[i]->params.inTangent / 3;
            }
            M3D_TransformPoint(m, p);
            if (hermite) {
                M3D_TransformPoint(m, forward);
                M3D_TransformPoint(m, backward);
            }
            for (int i = 0; i < 3; ++i) {
                keys[i]->value = p[i];
                if (hermite) {
                    keys[i]->params.outTangent = 3 * (forward[i] - p[i]);
                    keys[i]->params.inTangent = -3 * (backward[i] - p[i]);
                }
            }
        }
    }
    M3D_TransformPoint(m, v->current);
}
