// Setting channel values under the auto-key modes.
#include "animator/scene/ChannelAutoKey.h"

#include <cmath>
#include <cstring>

#include "animator/scene/ChannelChangeQueue.h"
#include "animator/scene/ChannelEvaluation.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/FrameCache.h"
#include "animator/scene/KeyEvaluation.h"
#include "animator/scene/KeyInterpolation.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "animator/scene/UndoChannelRecords.h"

namespace {

bool gNoKeyingPreference = false;
bool gRecordUndo = true;   // off while a value is keyed without undo records

// The value curves of a channel with the value each takes, in the order the records use.
struct Components {
    int count = 0;
    int16_t selector[4] = {};
    double value[4] = {};
};

// One number from a typed input value: the first component of a vector, the red byte of a colour.
double ScalarOf(int16_t type, const void* value) { return Value_ToDouble(type, value); }

Components Decode(ChannelRecord* channel, int16_t type, const void* value) {
    Components c;
    if (!value) return c;
    const double single = ScalarOf(type, value);
    switch (channel->kind) {
    case kChannelScalar:
        c.count = 1;
        c.selector[0] = 0;
        c.value[0] = single;
        break;
    case kChannelVector:
        c.count = 3;
        for (int i = 0; i < 3; ++i) {
            c.selector[i] = int16_t(2 + i);
            double d = single;
            if (type == kValueVector) std::memcpy(&d, static_cast<const double*>(value) + i, sizeof d);
            c.value[i] = d;
        }
        break;
    case kChannelColour: {
        const auto* argb = static_cast<const uint8_t*>(value);
        const bool bytes = type == kValueColourAlpha || type == kValueColour;
        c.count = Chan_HasAlpha(channel) ? 4 : 3;
        const int16_t selectors[4] = {3, 4, 5, 2};   // red, green, blue, alpha
        for (int i = 0; i < c.count; ++i) {
            c.selector[i] = selectors[i];
            c.value[i] = bytes ? argb[i == 3 ? 0 : i + 1] : single;
        }
        break;
    }
    default: break;
    }
    return c;
}

KeyCurve* CurveOf(ChannelRecord* channel, const Components& c, int i) { return Chan_GetCurve(channel, c.selector[i]); }

void Position(int32_t* frame, double* time) {
    *frame = 0;
    *time = 0.0;
    Time_GetPosition(Time_Base().positionMode, frame, time);
}

void UpdateCurrentValue(ChannelRecord* channel, int32_t frame, double time) {
    switch (Time_Base().positionMode) {
    case 1: Chan_Evaluate(channel, kEvalKeyIndex, frame, 0.0); break;
    case 2: Chan_Evaluate(channel, kEvalTime, frame, time); break;
    default: Chan_Evaluate(channel, kEvalFrame, frame, time); break;
    }
}

void RebuildCurve(KeyCurve* curve) {
    Key_SortKeys(curve);
    Key_UpdateTimeRange(curve);
    Key_UpdateCurveTangents(curve);
}

// Key n of every curve (0 the selected key or the one value, -1 every key), with its old values recorded.
void SetKeyValueUndoable(ChannelRecord* channel, int32_t n, const Components& c) {
    if (gRecordUndo) Undo_RecordKeyAttribute(channel->element, -Chan_GetId(channel), 1, n);
    for (int i = 0; i < c.count; ++i) {
        KeyCurve* curve = CurveOf(channel, c, i);
        Key_SetKeyValue(curve, n, c.value[i]);
        if (Key_HasKeys(curve)) Key_UpdateCurveTangents(curve);
    }
}

// Selects in every curve the key strictly within half a frame of t; true when the main curve has one.
bool SelectKeysNear(ChannelRecord* channel, double t) {
    bool mainHasOne = false;
    KeyCurve* main = Chan_GetMainCurve(channel);
    for (int16_t sel : {0, 2, 3, 4, 5}) {
        KeyCurve* curve = Chan_GetCurve(channel, sel);
        if (!Key_HasKeys(curve) || (sel == 0 && channel->kind != kChannelScalar)) continue;
        KeyRecord* best = nullptr;
        for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k))
            if (std::fabs(k->time - t) < Time_Base().snapWindow && (!best || std::fabs(k->time - t) < std::fabs(best->time - t)))
                best = k;
        if (!best) continue;
        curve->currentKey = best;
        if (curve == main) mainHasOne = true;
    }
    return mainHasOne;
}

void InsertKeyUndoable(ChannelRecord* channel, double time, const Components& c) {
    if (gRecordUndo) Undo_RecordKeys(channel->element, -Chan_GetId(channel));
    for (int i = 0; i < c.count; ++i) {
        KeyCurve* curve = CurveOf(channel, c, i);
        bool there = false;
        for (KeyRecord* k = Key_HasKeys(curve) ? curve->firstKey : nullptr; k; k = Key_GetNext(k)) there |= k->time == time;
        if (there) continue;   // a key already exactly there is left alone
        Key_InsertKey(curve, Key_New(c.value[i], time, curve->interpolation));
        RebuildCurve(curve);
    }
    if (Time_Base().positionMode == 2) SelectKeysNear(channel, time);
}

void DropFrameValues(ChannelRecord* channel, int32_t frame) {
    const double zero[3] = {0, 0, 0};
    const Components all = Decode(channel, kValueVector, zero);   // only the selectors are used
    for (int i = 0; i < all.count; ++i) {
        KeyCurve* curve = CurveOf(channel, all, i);
        if (Key_FindFrameEntry(curve, frame) <= 0) continue;
        if (gRecordUndo) Undo_RecordCurveTable(channel->element, Chan_GetId(channel) + all.selector[i]);
        Key_RemoveFrameEntries(curve, frame, frame);
    }
}

void SetFrameValue(ChannelRecord* channel, int32_t frame, const Components& c) {
    Undo_RecordCurveTable(channel->element, -Chan_GetId(channel));
    for (int i = 0; i < c.count; ++i) {
        FrameCacheEntry entry;
        FrameCache_InitEntry(&entry, 0, frame, c.value[i]);
        Key_PutFrameEntry(CurveOf(channel, c, i), entry);
    }
}

bool HasKeyExactlyAt(ChannelRecord* channel, double t, int32_t* index) {
    KeyCurve* main = Chan_GetMainCurve(channel);
    int32_t n = 1;
    for (KeyRecord* k = Key_HasKeys(main) ? main->firstKey : nullptr; k; k = Key_GetNext(k), ++n)
        if (k->time == t) {
            *index = n;
            return true;
        }
    return false;
}

// frameRule: time mode 2 uses the frame rule as well (edits of one component at a given frame).
void SetKeyedValue(ChannelRecord* channel, double time, int32_t frame, const Components& c, bool frameRule = false) {
    const TimeBase& tb = Time_Base();
    switch (tb.positionMode == 2 && frameRule ? int16_t(3) : tb.positionMode) {
    case 1: SetKeyValueUndoable(channel, 0, c); return;
    case 2: {
        KeyCurve* main = Chan_GetMainCurve(channel);
        if (SelectKeysNear(channel, tb.currentTime)) SetKeyValueUndoable(channel, 0, c);
        else if (!Key_HasKeys(main) && std::fabs(main->firstKeyTime - tb.currentTime) < tb.snapWindow)
            SetKeyValueUndoable(channel, 0, c);
        else InsertKeyUndoable(channel, time, c);
        break;
    }
    default: {
        int32_t index = Chan_KeyIndexAtFrame(channel, frame);
        if (index == 0 && !HasKeyExactlyAt(channel, tb.currentTime, &index)) {
            InsertKeyUndoable(channel, time, c);
        } else {
            SetKeyValueUndoable(channel, index, c);
        }
        break;
    }
    }
    DropFrameValues(channel, frame);
}

// Every key and every per-frame value of every component.
void SetEverywhere(ChannelRecord* channel, const Components& c) {
    Undo_RecordKeys(channel->element, -Chan_GetId(channel));
    Undo_RecordCurveTable(channel->element, -Chan_GetId(channel));
    for (int i = 0; i < c.count; ++i) {
        KeyCurve* curve = CurveOf(channel, c, i);
        Key_SetKeyValue(curve, -1, c.value[i]);
        if (Key_HasFrameCache(curve)) Key_SetFrameValue(curve, -1, c.value[i]);
        if (Key_HasKeys(curve)) Key_UpdateCurveTangents(curve);
    }
}

// The value the channel shows without keys, or stands for while held: one-value curves take it as
// their value and the cached current value takes it.
void SetStaticValue(ChannelRecord* channel, const Components& c) {
    for (int i = 0; i < c.count; ++i) {
        KeyCurve* curve = CurveOf(channel, c, i);
        if (!Key_HasKeys(curve)) curve->constant = c.value[i];
    }
    if (Chan_Scalar(channel)) Chan_SetStaticValue(channel, kValueDouble, &c.value[0]);
    if (Chan_Vector(channel)) Chan_SetStaticValue(channel, kValueVector, c.value);
    // Colours keep their alpha when only red, green and blue are given.
    if (ColourPart* p = Chan_Colour(channel)) {
        auto byte = [](double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
        p->current.red = byte(c.value[0]);
        p->current.green = byte(c.value[1]);
        p->current.blue = byte(c.value[2]);
        if (c.count == 4) p->current.alpha = byte(c.value[3]);
    }
}

}  // namespace

void Elem_SetNoKeyingPreference(bool on) { gNoKeyingPreference = on; }

bool Elem_CanKeyChannel(const ChannelRecord* channel) {
    if (!channel || gNoKeyingPreference) return false;
    for (const ChannelRecord* c = channel; c; c = c->parent)
        if (c->stateFlags & (1u << kChannelNoKeys)) return false;
    return !(Scene_ElementFlags(channel->element) & (1u << kElementNoKeyingBit));
}

int32_t Chan_KeyIndexAtFrame(ChannelRecord* channel, int32_t frame) {
    const TimeBase& tb = Time_Base();
    KeyCurve* main = Chan_GetMainCurve(channel);
    int32_t n = 1;
    for (KeyRecord* k = Key_HasKeys(main) ? main->firstKey : nullptr; k; k = Key_GetNext(k), ++n)
        if (Key_FrameOfTime(k->time, tb.totalFrames, tb.startTime, tb.frameRate) == frame) return n;
    return 0;
}

bool Chan_HasKeyAtCurrentTime(ChannelRecord* channel) {
    if (!channel || Time_Base().positionMode == 1) return false;
    return SelectKeysNear(channel, Time_Base().currentTime);
}

namespace {

// The decision of the auto-key table at a position; the current value is not refreshed here.
void SetValueAt(ChannelRecord* channel, const Components& c, int32_t mode, int32_t frame, double time) {
    const int16_t timeMode = Time_Base().positionMode;
    if (Elem_CanKeyChannel(channel)) {
        switch (mode) {
        case kAutoKeyByTimeMode:
            if (timeMode == 3) SetFrameValue(channel, frame, c);
            else SetKeyedValue(channel, time, frame, c);
            break;
        case kAutoKeyAlways: SetKeyedValue(channel, time, frame, c); break;
        case kAutoKeyFrameValue: SetFrameValue(channel, frame, c); break;
        case kAutoKeyThenFrame:
            SetKeyedValue(channel, time, frame, c);
            SetFrameValue(channel, frame, c);
            break;
        case kAutoKeyEverywhere: SetEverywhere(channel, c); break;
        default: break;
        }
        return;
    }
    const int32_t keys = Chan_GetKeyCount(channel);
    const bool animatedOneKey = channel->stateFlags & (1u << kChannelAnimatedOneKey);
    switch (mode) {
    case kAutoKeyByTimeMode:
    case kAutoKeyThenFrame:
        Undo_RecordChannelStaticValue(channel->element, Chan_GetId(channel));
        Undo_RecordChannelFlags(channel->element, Chan_GetId(channel));
        if (keys == 1 && !animatedOneKey) SetKeyValueUndoable(channel, 0, c);
        SetStaticValue(channel, c);
        if (animatedOneKey || keys > 1) channel->stateFlags |= 1u << kChannelHeldValue;
        break;
    case kAutoKeyAlways:
        if (keys == 1) {
            Undo_RecordChannelStaticValue(channel->element, Chan_GetId(channel));
            SetKeyValueUndoable(channel, 0, c);
            SetStaticValue(channel, c);
        } else {
            SetKeyedValue(channel, time, frame, c);
        }
        break;
    case kAutoKeyEverywhere: SetEverywhere(channel, c); break;
    default: break;
    }
}

// Whether SetValueAt changed keys or per-frame values, after which the current value is refreshed.
bool Refreshes(const ChannelRecord* channel, int32_t mode) {
    if (Elem_CanKeyChannel(channel)) return true;
    return mode == kAutoKeyEverywhere || (mode == kAutoKeyAlways && Chan_GetKeyCount(channel) != 1);
}

// The channel's value at a frame, component by component, from its curves.
Components ValueAtFrame(ChannelRecord* channel, int32_t frame) {
    const double zero[3] = {0, 0, 0};
    Components c = Decode(channel, kValueVector, zero);
    const double t = Time_FromFrame(frame);
    for (int i = 0; i < c.count; ++i) {
        KeyCurve* curve = CurveOf(channel, c, i);
        double v = 0;
        c.value[i] = Key_GetFrameValue(curve, frame, &v) ? v : Key_EvalCurve(curve, t, Time_GetFrameDuration());
    }
    return c;
}

}  // namespace

void Elem_SetChannelValue(ChannelRecord* channel, int16_t valueType, const void* value, int32_t mode) {
    if (!channel || channel->kind == kChannelFolder) return;
    int32_t frame;
    double time;
    Position(&frame, &time);
    SetValueAt(channel, Decode(channel, valueType, value), mode, frame, time);
    if (Refreshes(channel, mode)) UpdateCurrentValue(channel, frame, time);
    if (mode >= 0 && mode <= 4) Elem_ChannelChanged(channel);
}

void Elem_SetChannelValueAtFrame(ChannelRecord* channel, int16_t valueType, const void* value, int32_t frame,
                                 int32_t mode) {
    if (!channel || channel->kind == kChannelFolder) return;
    const bool freeTime = Time_Base().positionMode == 2;
    const double time = freeTime ? 0.0 : Time_FromFrame(frame);
    if (!freeTime) SelectKeysNear(channel, time);
    SetValueAt(channel, Decode(channel, valueType, value), mode, frame, time);
    int32_t currentFrame;
    double currentTime;
    Position(&currentFrame, &currentTime);
    UpdateCurrentValue(channel, currentFrame, currentTime);
    if (mode >= 0 && mode <= 4) Elem_ChannelChanged(channel);
}

void Elem_SetChannelComponent(ChannelRecord* channel, int16_t component, int32_t frame, double value) {
    if (!channel || channel->kind == kChannelFolder) return;
    const double time = Time_FromFrame(frame);
    Components whole = ValueAtFrame(channel, frame);
    int index = -1;
    for (int i = 0; i < whole.count; ++i)
        if (whole.selector[i] == component || (channel->kind == kChannelScalar && i == 0)) index = i;
    if (index < 0) return;   // alpha of a channel without alpha, or no such component
    whole.value[index] = channel->kind == kChannelColour ? double(uint8_t(int16_t(std::floor(value)))) : value;
    if (Elem_CanKeyChannel(channel)) {
        if (Time_Base().positionMode == 3) {
            Undo_RecordCurveTable(channel->element, -Chan_GetId(channel));
            FrameCacheEntry entry;
            FrameCache_InitEntry(&entry, 0, frame, whole.value[index]);
            Key_PutFrameEntry(CurveOf(channel, whole, index), entry);
        } else {
            SetKeyedValue(channel, time, frame, whole, true);
        }
        const TimeBase& tb = Time_Base();
        if (frame == tb.currentFrame || time == tb.currentTime) {
            int32_t f;
            double t;
            Position(&f, &t);
            UpdateCurrentValue(channel, f, t);
        }
    } else {
        SetValueAt(channel, whole, kAutoKeyByTimeMode, frame, time);
    }
    Elem_ChannelChanged(channel);
}

void Elem_SetChannelFrameValue(ChannelRecord* channel, int32_t frame, int16_t valueType, const void* value) {
    if (!channel || channel->kind == kChannelFolder || !value) return;
    if (!Elem_CanKeyChannel(channel)) {
        Elem_SetChannelValue(channel, valueType, value, kAutoKeyByTimeMode);
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(value);
    const bool byteColour = valueType == kValueColourAlpha || valueType == kValueColour;
    const double first = ScalarOf(valueType, value);
    const double zero[3] = {0, 0, 0};
    Components c = Decode(channel, kValueVector, zero);   // selectors only; values below
    for (int i = 0; i < c.count; ++i) c.value[i] = first;
    if (channel->kind == kChannelVector && valueType == kValueVector) c = Decode(channel, kValueVector, value);
    if (channel->kind == kChannelColour && byteColour) {
        c.value[1] = bytes[2];
        c.value[2] = bytes[3];
        if (c.count == 4) c.value[3] = bytes[0];
    }
    SetFrameValue(channel, frame, c);
}

void Elem_SetColourByEditCode(ChannelRecord* channel, const uint8_t argb[4], int32_t editCode) {
    switch (editCode % 10) {
    case 1: Elem_SetChannelValue(channel, kValueColourAlpha, argb, kAutoKeyByTimeMode); break;
    case 2: Elem_SetChannelValue(channel, kValueColourAlpha, argb, kAutoKeyEverywhere); break;
    default: break;
    }
}

void Elem_SetStaticValueUnlessFrameMode(ChannelRecord* channel, int16_t valueType, const void* value) {
    if (!channel || channel->kind == kChannelFolder || Time_Base().positionMode == 3) return;
    SetStaticValue(channel, Decode(channel, valueType, value));
}

void Elem_CopyChannelAnimation(ChannelRecord* target, ChannelRecord* source) {
    if (!target || !source || target->kind != source->kind || target->kind == kChannelFolder) return;
    int32_t frame;
    double time;
    Position(&frame, &time);
    UpdateCurrentValue(source, frame, time);
    if (Elem_CanKeyChannel(target)) {
        Undo_RecordKeys(target->element, -Chan_GetId(target));
        Undo_RecordCurveTable(target->element, -Chan_GetId(target));
        for (int16_t sel : {0, 1, 2, 3, 4, 5}) {
            KeyCurve* from = Chan_GetCurve(source, sel);
            KeyCurve* to = Chan_GetCurve(target, sel);
            if (from && to && !(sel == 0 && target->kind != kChannelScalar)) Key_CopyCurve(from, to);
        }
    } else if (const ScalarPart* p = Chan_Scalar(source)) {
        Elem_SetChannelValue(target, kValueDouble, &p->current, kAutoKeyByTimeMode);
    } else if (const VectorPart* p = Chan_Vector(source)) {
        Elem_SetChannelValue(target, kValueVector, p->current, kAutoKeyByTimeMode);
    } else if (const ColourPart* p = Chan_Colour(source)) {
        const uint8_t argb[4] = {p->current.alpha, p->current.red, p->current.green, p->current.blue};
        Elem_SetChannelValue(target, kValueColourAlpha, argb, kAutoKeyByTimeMode);
    }
    UpdateCurrentValue(target, frame, time);
    Elem_ChannelChanged(target);
}

void Elem_SetFrameValueAt(ChannelRecord* channel, int32_t frame, int16_t valueType, const void* value) {
    if (!channel || channel->kind == kChannelFolder) return;
    if (Elem_CanKeyChannel(channel)) SetFrameValue(channel, frame, Decode(channel, valueType, value));
    for (int16_t sel : {0, 1, 2, 3, 4, 5})
        if (KeyCurve* curve = Chan_GetCurve(channel, sel); Key_HasKeys(curve)) RebuildCurve(curve);
    Elem_ChannelChanged(channel);
}

void Elem_KeyCurrentValueAt(ChannelRecord* channel, double time) {
    if (!channel || channel->kind == kChannelFolder) return;
    Components c;
    if (const ScalarPart* p = Chan_Scalar(channel)) c = Decode(channel, kValueDouble, &p->current);
    else if (const VectorPart* p = Chan_Vector(channel)) c = Decode(channel, kValueVector, p->current);
    else if (const ColourPart* p = Chan_Colour(channel)) {
        const uint8_t argb[4] = {p->current.alpha, p->current.red, p->current.green, p->current.blue};
        c = Decode(channel, kValueColourAlpha, argb);
    }
    const int32_t frame = Time_ToFrame(time);
    gRecordUndo = false;
    SetKeyedValue(channel, time, frame, c);
    gRecordUndo = true;
}

void Elem_RefreshChannel(ChannelRecord* channel) {
    if (!channel) return;
    int32_t frame;
    double time;
    Position(&frame, &time);
    UpdateCurrentValue(channel, frame, time);
    Elem_ChannelChanged(channel);
}

void Elem_ChannelChanged(ChannelRecord* channel) {
    if (!channel) return;
    Notify_Post(29, 0, 0x4ffffff);
    Notify_Post(30, 0, 0x4ffffff);
    Notify_Post(17, 0, 0x4fffff0);
    Notify_Post(24, 3, 0x4fffff0);
    Notify_Post(39, 0, 0x7fffffff);
    Notify_Post(11, 411, 0x7ffff0ff);
    Elem_QueueChannelChange(channel, nullptr);
}

void Elem_AnnounceChannelsChanged(NodeHeader* element) {
    Notify_PostTimeChanged(0);
    Notify_Post(29, 0, 0x4ffffff);
    Notify_Post(30, 0, 0x4ffffff);
    Notify_Post(24, 3, 0x4fffff0);
    Notify_Post(17, 0, 0x4fffff0);
    Notify_PostRecord(14, element, 0x7ffff0ff);
    Notify_Post(52, 0, 0x7fffff00);
    Notify_Post(1, 0, 0x7fffff00);
    if (Node_GetKind(element) == kKindLight) Notify_Post(4, 0, 0x7fffff00);
}
