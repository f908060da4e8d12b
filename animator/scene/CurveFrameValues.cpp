#include "animator/scene/CurveFrameValues.h"

#include "animator/scene/Channel.h"
#include "animator/scene/ChannelAutoKey.h"
#include "animator/scene/ChannelVelocity.h"
#include "animator/scene/FrameCache.h"
#include "animator/scene/KeyCurve.h"
#include "animator/scene/KeyEvaluation.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"

namespace {
bool HasTwoKeys(const KeyCurve* curve) { return curve && curve->keyCount >= 2; }

void EvaluateAt(KeyCurve* curve, int32_t frame, double t, FrameCacheEntry* out) {
    const TimeBase& time = Time_Base();
    Curve_EvaluateFrameEntry(curve, frame, time.totalFrames, t, time.startTime, time.frameRate, out);
}

double HeldComponent(const ChannelRecord* channel, int32_t digit) {
    switch (channel->kind) {
    case kChannelScalar:
        return Chan_Scalar(channel)->current;
    case kChannelVector:
        return digit >= 2 && digit <= 4 ? Chan_Vector(channel)->current[digit - 2] : 0.0;
    case kChannelColour: {
        // The digit names the colour's curve (red, green, blue, alpha), so it names the same component.
        const ByteColor& c = Chan_Colour(channel)->current;
        switch (digit) {
        case 2: return c.red;
        case 3: return c.green;
        case 4: return c.blue;
        case 5: return c.alpha;
        default: return 0.0;
        }
    }
    default:
        return 0.0;
    }
}
} // namespace

void Curve_EvaluateFrameEntry(KeyCurve* curve, int32_t frame, int32_t frameCount, double t, double start, double rate,
                              FrameCacheEntry* out) {
    Key_MakeFrameEntry(curve, frame, frameCount, t, start, rate, out);
}

double Curve_FrameEntryAt(KeyCurve* curve, const FrameTimeRecord* times, int32_t frame, FrameCacheEntry* out) {
    FrameCacheEntry entry{0, frame, 0.0};
    if (!curve) {
        if (out) *out = entry;
        return 0.0;
    }
    const int32_t index = Key_HasFrameCache(curve) ? Key_FindFrameEntry(curve, frame) : 0;
    if (index > 0) {
        entry = FrameCache_Entries(curve->frameCache)[index - 1];
    } else {
        const double t = times ? FrameTime_Lookup(times, frame) : Time_FromFrame(frame);
        EvaluateAt(curve, frame, t, &entry);
    }
    if (out) *out = entry;
    return entry.value;
}

double Curve_ValueAtFrame(KeyCurve* curve, const FrameTimeRecord* times, int32_t frame) {
    return Curve_FrameEntryAt(curve, times, frame, nullptr);
}

double Chan_TimeOfFrame(const ChannelRecord* channel, int32_t frame) {
    const double t = Time_FromFrame(frame);
    if (!channel) return t;
    if (const ScalarPart* p = Chan_Scalar(channel)) return Chan_TableTimeScalar(p, frame, t);
    if (const VectorPart* p = Chan_Vector(channel)) return Chan_TableTimeVector(p, frame, t);
    return t;
}

void Elem_CurveAttributeAtFrame(NodeHeader* element, int32_t curveId, int32_t frame, int16_t attribute,
                                FrameCacheEntry* out) {
    if (!out) return;
    if (curveId <= 0) {
        *out = FrameCacheEntry{0, frame, 0.0};
        return;
    }
    if (attribute >= 10 && attribute <= 17) attribute = int16_t(attribute - 9);
    if (attribute < 1 || attribute > 8) return;
    ChannelRecord* channel = Chan_Find(Scene_ElementChannels(element), curveId / 10 * 10);
    KeyCurve* curve = channel ? Chan_GetCurve(channel, int16_t(curveId % 10)) : nullptr;
    if (!curve) return;
    const double t = Chan_TimeOfFrame(channel, frame);
    switch (attribute) {
    case kCurveAttrValue: {
        const int32_t current = Time_Base().currentFrame;
        if ((channel->stateFlags & (1u << kChannelHeldValue)) && frame == current) {
            *out = FrameCacheEntry{0, current, HeldComponent(channel, curveId % 10)};
            return;
        }
        const int32_t index = Key_HasFrameCache(curve) ? Key_FindFrameEntry(curve, frame) : 0;
        if (index > 0) *out = FrameCache_Entries(curve->frameCache)[index - 1];
        else EvaluateAt(curve, frame, t, out);
        return;
    }
    case kCurveAttrVelocity: {
        const TimeBase& time = Time_Base();
        const int32_t key = Key_KeyAtFrame(curve, 0, frame, time.totalFrames, time.startTime, time.frameRate);
        double v;
        if (key > 0) v = HasTwoKeys(curve) ? Key_GetVelocityParam(Key_IndexedKey(curve, key), 1) : 0.0;
        else v = Key_EvalDerivative(curve, 1, t, Time_GetFrameDuration());
        *out = FrameCacheEntry{0, frame, v};
        return;
    }
    case kCurveAttrAcceleration:
        EvaluateAt(curve, frame, t, out);
        out->value = Key_EvalDerivative(curve, 2, t, Time_GetFrameDuration());
        return;
    case kCurveAttrTension:
    case kCurveAttrContinuity:
    case kCurveAttrBias:
        *out = FrameCacheEntry{0, frame, Key_TcbAt(curve, int16_t(attribute - 3), t)};
        return;
    default:   // out and in angles
        *out = FrameCacheEntry{0, frame, Key_AnglesAt(curve, int16_t(attribute == kCurveAttrOutAngle ? 3 : 4), t)};
        return;
    }
}
