// Typed channel values: conversions in and out, the cached value, key and frame-cache values.
#include "animator/scene/ChannelValue.h"

#include <algorithm>
#include <cstring>

#include "animator/scene/ChannelEvaluation.h"
#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ChannelVelocity.h"
#include "util/NumericCore.h"

namespace {

ByteColor Grey(double v) {
    const uint8_t b = static_cast<uint8_t>(Math_RoundToByte(v));
    return ByteColor{255, b, b, b};
}

// Clears an output by its type before anything is written.
void ClearOutput(int16_t type, void* out) {
    switch (type) {
    case kValueFloat: *static_cast<float*>(out) = 0.0f; break;
    case kValueColourAlpha:
    case kValueColour: *static_cast<ByteColor*>(out) = ByteColor{255, 0, 0, 0}; break;
    case kValueDouble: *static_cast<double*>(out) = 0.0; break;
    case kValueInt32: *static_cast<int32_t*>(out) = 0; break;
    case kValueInt16: *static_cast<int16_t*>(out) = 0; break;
    case kValueFlag: *static_cast<uint8_t*>(out) = 0; break;
    case kValueVector: std::fill_n(static_cast<double*>(out), 3, 0.0); break;
    default: break;
    }
}

void WriteScalar(double v, int16_t type, void* out) {
    switch (type) {
    case kValueFloat: *static_cast<float*>(out) = static_cast<float>(v); break;
    case kValueDouble: *static_cast<double*>(out) = v; break;
    case kValueInt32: *static_cast<int32_t*>(out) = Math_FloorToInt(v); break;
    case kValueInt16: *static_cast<int16_t*>(out) = Math_FloorToShort(v); break;
    case kValueFlag: *static_cast<uint8_t*>(out) = v >= 0.5 ? 1 : 0; break;
    default: break;
    }
}

void BuildDueTable(ChannelRecord* channel) {
    if ((Chan_Scalar(channel) || Chan_Vector(channel)) && Chan_TimeTableDue(channel))
        Chan_BuildTimeTable(channel, &Time_ProjectFrameTimes());
}

// Writes the converted value into every value curve's keys.
void SetKeyValues(ChannelRecord* channel, int32_t key, int16_t type, const void* value) {
    if (ScalarPart* s = Chan_Scalar(channel)) {
        Key_SetKeyValue(&s->value, key, Value_ToDouble(type, value));
    } else if (VectorPart* v = Chan_Vector(channel)) {
        double t[3];
        Value_ToVector(type, value, t);
        Key_SetKeyValue(&v->x, key, t[0]);
        Key_SetKeyValue(&v->y, key, t[1]);
        Key_SetKeyValue(&v->z, key, t[2]);
    } else if (ColourPart* c = Chan_Colour(channel)) {
        ByteColor colour;
        Value_ToColour(type, value, &colour);
        Key_SetKeyValue(&c->red, key, colour.red);
        Key_SetKeyValue(&c->green, key, colour.green);
        Key_SetKeyValue(&c->blue, key, colour.blue);
        Key_SetKeyValue(&c->alpha, key, colour.alpha);
    }
}

}  // namespace

double Value_ToDouble(int16_t type, const void* value) {
    if (!value) return 0.0;
    switch (type) {
    case kValueFloat: return *static_cast<const float*>(value);
    case kValueDouble:
    case kValueVector: return *static_cast<const double*>(value);
    case kValueColourAlpha:
    case kValueColour: return static_cast<const ByteColor*>(value)->red;
    case kValueInt32: return *static_cast<const int32_t*>(value);
    case kValueInt16: return *static_cast<const int16_t*>(value);
    case kValueFlag: return *static_cast<const uint8_t*>(value) ? 1.0 : 0.0;
    default: return 0.0;
    }
}

void Value_ToVector(int16_t type, const void* value, double out[3]) {
    if (type == kValueVector && value) {
        std::memcpy(out, value, 3 * sizeof(double));
        return;
    }
    const double v = Value_ToDouble(type, value);
    out[0] = out[1] = out[2] = v;
}

void Value_ToColour(int16_t type, const void* value, ByteColor* out) {
    *out = ByteColor{255, 0, 0, 0};
    if (!value) return;
    switch (type) {
    case kValueColourAlpha: *out = *static_cast<const ByteColor*>(value); break;
    case kValueColour: *out = *static_cast<const ByteColor*>(value); out->alpha = 255; break;
    case kValueFloat:
    case kValueDouble:
    case kValueVector:
    case kValueInt32:
    case kValueInt16: *out = Grey(Value_ToDouble(type, value)); break;
    case kValueFlag: if (*static_cast<const uint8_t*>(value)) *out = ByteColor{255, 255, 255, 255}; break;
    default: break;
    }
}

int32_t Chan_GetValue(ChannelRecord* channel, const EvalRequest* request, int16_t type, void* out) {
    if (!channel) {
        if (out) ClearOutput(type, out);
        return 0;
    }
    BuildDueTable(channel);
    if (out) ClearOutput(type, out);
    if (ScalarPart* s = Chan_Scalar(channel)) {
        double v = 0.0;
        Chan_EvalScalar(s, request, &v);
        if (out) WriteScalar(v, type, out);
        return s->changed;
    }
    if (VectorPart* p = Chan_Vector(channel)) {
        double v[3] = {0, 0, 0};
        Chan_EvalVector(p, request, v);
        if (out && type == kValueVector) std::memcpy(out, v, sizeof v);
        return p->changed;
    }
    if (ColourPart* c = Chan_Colour(channel)) {
        ByteColor v{255, 0, 0, 0};
        Chan_EvalColour(c, request, &v);
        if (out && (type == kValueColourAlpha || type == kValueColour)) *static_cast<ByteColor*>(out) = v;
        return c->changed;
    }
    return 0;
}

int32_t Chan_GetCurrentValue(ChannelRecord* channel, int16_t type, void* out) {
    return Chan_GetValue(channel, nullptr, type, out);
}

int32_t Chan_Update(ChannelRecord* channel, const EvalRequest* request) {
    return Chan_GetValue(channel, request, kValueNone, nullptr);
}

bool Chan_GetScalarValue(ChannelRecord* channel, double* out) {
    ScalarPart* s = Chan_Scalar(channel);
    if (!s) return false;
    BuildDueTable(channel);
    if (out) *out = s->current;
    return true;
}

bool Chan_GetVectorValue(ChannelRecord* channel, double out[3]) {
    VectorPart* v = Chan_Vector(channel);
    if (!v) return false;
    BuildDueTable(channel);
    if (out) std::memcpy(out, v->current, sizeof v->current);
    return true;
}

bool Chan_GetColourValue(ChannelRecord* channel, ByteColor* out) {
    ColourPart* c = Chan_Colour(channel);
    if (!c) return false;
    if (out) *out = c->current;
    return true;
}

void Chan_SetStaticValue(ChannelRecord* channel, int16_t type, const void* value) {
    if (ScalarPart* s = Chan_Scalar(channel)) {
        s->current = Value_ToDouble(type, value);
    } else if (VectorPart* v = Chan_Vector(channel)) {
        Value_ToVector(type, value, v->current);
    } else if (ColourPart* c = Chan_Colour(channel)) {
        if (value) Value_ToColour(type, value, &c->current);
        else c->current = ByteColor{0, 0, 0, 0};
    }
}

void Chan_MirrorPrevious(ChannelRecord* channel) {
    if (ScalarPart* s = Chan_Scalar(channel)) {
        s->previous = 2 * s->current - s->previous;
    } else if (VectorPart* v = Chan_Vector(channel)) {
        for (int i = 0; i < 3; ++i) v->previous[i] = 2 * v->current[i] - v->previous[i];
    }
}

void Chan_GetKeyTimeRange(const ChannelRecord* channel, double* first, double* last) {
    const KeyCurve* main = channel && channel->kind != kChannelFolder
                               ? Chan_GetMainCurve(const_cast<ChannelRecord*>(channel)) : nullptr;
    if (first) *first = main ? main->firstKeyTime : 0.0;
    if (last) *last = main ? main->lastKeyTime : 0.0;
}

void Chan_GetValueRange(const ChannelRecord* channel, double* smallest, double* largest) {
    const KeyCurve* curves[4] = {};
    int n = 0;
    if (const ScalarPart* s = Chan_Scalar(channel)) {
        curves[n++] = &s->value;
    } else if (const VectorPart* v = Chan_Vector(channel)) {
        curves[n++] = &v->x, curves[n++] = &v->y, curves[n++] = &v->z;
    } else if (const ColourPart* c = Chan_Colour(channel)) {
        curves[n++] = &c->red, curves[n++] = &c->green, curves[n++] = &c->blue;
        if (c->alphaFlag) curves[n++] = &c->alpha;
    }
    double lo = 0.0, hi = 0.0;
    for (int i = 0; i < n; ++i) {
        lo = i == 0 ? Key_ValueMin(curves[i]) : std::min(lo, Key_ValueMin(curves[i]));
        hi = i == 0 ? Key_ValueMax(curves[i]) : std::max(hi, Key_ValueMax(curves[i]));
    }
    if (smallest) *smallest = lo;
    if (largest) *largest = hi;
}

void Chan_GetVelocityRange(const ChannelRecord* channel, double* smallest, double* largest) {
    const KeyCurve* velocity = nullptr;
    if (const ScalarPart* s = Chan_Scalar(channel); s && s->velocityFlag) velocity = &s->velocity;
    if (const VectorPart* v = Chan_Vector(channel); v && v->velocityFlag) velocity = &v->velocity;
    if (smallest) *smallest = velocity ? Key_VelocityMin(velocity) : 0.0;
    if (largest) *largest = velocity ? Key_VelocityMax(velocity) : 0.0;
}

void Chan_SetKeyValue(ChannelRecord* channel, int32_t key, int16_t type, const void* value) {
    if (!channel || channel->kind == kChannelFolder) return;
    SetKeyValues(channel, key, type, value);
    Chan_UpdateTangents(channel);
}

void Chan_SetKeyValueOnly(ChannelRecord* channel, int32_t key, int16_t type, const void* value) {
    if (!channel || channel->kind == kChannelFolder) return;
    SetKeyValues(channel, key, type, value);
    Chan_UpdateValueTangents(channel);
}

void Chan_SetFrameCacheValue(ChannelRecord* channel, int32_t frame, int16_t type, const void* value) {
    if (ScalarPart* s = Chan_Scalar(channel)) {
        Key_SetFrameValue(&s->value, frame, Value_ToDouble(type, value));
    } else if (VectorPart* v = Chan_Vector(channel)) {
        double t[3];
        Value_ToVector(type, value, t);
        Key_SetFrameValue(&v->x, frame, t[0]);
        Key_SetFrameValue(&v->y, frame, t[1]);
        Key_SetFrameValue(&v->z, frame, t[2]);
    } else if (ColourPart* c = Chan_Colour(channel)) {
        ByteColor colour{0, 0, 0, 0};
        if (value) Value_ToColour(type, value, &colour);
        Key_SetFrameValue(&c->red, frame, colour.red);
        Key_SetFrameValue(&c->green, frame, colour.green);
        Key_SetFrameValue(&c->blue, frame, colour.blue);
        Key_SetFrameValue(&c->alpha, frame, colour.alpha);
    }
}
