// Channel evaluation, cached values, frame caches of channels and repeated frame ranges.
#include "animator/scene/ChannelEvaluation.h"

#include <cmath>

#include "animator/scene/ChannelVelocity.h"
#include "animator/scene/FrameCache.h"
#include "animator/scene/KeyEvaluation.h"
#include "util/NumericCore.h"

namespace {
bool Peek(const EvalRequest& r) { return (r.flags & (1 << kEvalFlagPeek)) != 0; }
bool HasPair(const EvalRequest& r) { return (r.flags & (1 << kEvalFlagFramePair)) != 0; }

double TableTime(const ChannelTimeTable* table, int32_t frame, double d) {
    return table ? Chan_TableTime(*table, frame, d) : d;
}

bool InTable(const ChannelTimeTable* table, int32_t frame) {
    if (!table || table->firstFrame < 1) return false;
    if (table->firstFrame == table->lastFrame) return true;
    return table->times && frame >= table->firstFrame && frame <= table->lastFrame;
}

double CachedOrCurve(KeyCurve* curve, int32_t frame, double t, double d) {
    double v = 0.0;
    if (Key_GetFrameValue(curve, frame, &v)) return v;
    return Key_EvalCurve(curve, t, d);
}

// The value of one component curve for modes 0 to 4.
double ComponentValue(KeyCurve* curve, const ChannelTimeTable* table, const EvalRequest& r) {
    const int32_t f = r.frame;
    const double T = r.time, D = r.frameDuration;
    switch (r.mode) {
    case kEvalCurrentKey: return Key_GetKeyValue(curve, 0);
    case kEvalKeyIndex: return Key_GetKeyValue(curve, r.frame);
    case kEvalFrame: {
        double t = TableTime(table, f, T);
        // Between frames the table time moves toward the neighbouring frame's table time. Without a
        // table entry for the frame the requested time is used as it is.
        const double N = Time_FromFrame(f);
        if (InTable(table, f) && std::fabs(N - T) > 0.00001 && D != 0) {
            const double ratio = (N - T) / D;
            const double u = ratio >= 0 ? TableTime(table, f - 1, N - D) : TableTime(table, f + 1, N + D);
            t = t + (u - t) * std::fabs(ratio);
        }
        return CachedOrCurve(curve, f, t, D);
    }
    default: {
        if (HasPair(r)) {
            double a = 0.0, b = 0.0;
            const bool hasA = Key_GetFrameValue(curve, r.frameA, &a);
            const bool hasB = Key_GetFrameValue(curve, r.frameB, &b);
            if (hasA || hasB) {
                if (!hasA) a = Key_EvalCurve(curve, TableTime(table, r.frameA, r.timeA), D);
                if (!hasB) b = Key_EvalCurve(curve, TableTime(table, r.frameB, r.timeB), D);
                const double span = r.timeB - r.timeA;
                const double ratio = span != 0 ? (T - r.timeA) / span : 0.0;
                return a + (b - a) * ratio;
            }
        }
        return CachedOrCurve(curve, f, TableTime(table, f, T), D);
    }
    }
}

bool KeyMode(int32_t mode) { return mode == kEvalCurrentKey || mode == kEvalKeyIndex; }

void Normalise(double v[3]) {
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0)
        for (int i = 0; i < 3; ++i) v[i] /= len;
}

void Cross(const double a[3], const double b[3], double out[3]) {
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    for (int i = 0; i < 3; ++i) out[i] = c[i];
}
}  // namespace

void Chan_EvalScalar(ScalarPart* part, const EvalRequest* request, double* out) {
    if (!part) return;
    double value;
    if (!request) {
        value = part->current;
    } else if (request->mode < 0 || request->mode > 7) {
        value = 0.0;
    } else if (request->mode >= kEvalCachedCurrent) {
        value = request->mode == kEvalCachedCurrent ? part->current : request->mode == kEvalCachedPrevious ? part->previous : 0.0;
    } else {
        value = ComponentValue(&part->value, &part->timeTable, *request);
        if (!Peek(*request)) {
            if (KeyMode(request->mode)) {
                part->current = part->previous = value;
                part->changed = 1;
            } else {
                part->changed = value != part->current ? 1 : 0;
                part->previous = part->current;
                part->current = value;
            }
        }
    }
    if (out) *out = value;
}

void Chan_EvalVector(VectorPart* part, const EvalRequest* request, double out[3]) {
    if (!part) return;
    double value[3] = {0, 0, 0};
    if (!request) {
        for (int i = 0; i < 3; ++i) value[i] = part->current[i];
    } else if (request->mode < 0 || request->mode > 7) {
    } else if (request->mode >= kEvalCachedCurrent) {
        for (int i = 0; i < 3; ++i)
            value[i] = request->mode == kEvalCachedCurrent ? part->current[i] : request->mode == kEvalCachedPrevious ? part->previous[i] : 0.0;
    } else {
        KeyCurve* curves[3] = {&part->x, &part->y, &part->z};
        for (int i = 0; i < 3; ++i) value[i] = ComponentValue(curves[i], &part->timeTable, *request);
        if (!Peek(*request)) {
            bool differs = false;
            for (int i = 0; i < 3; ++i) differs = differs || value[i] != part->current[i];
            for (int i = 0; i < 3; ++i) {
                part->previous[i] = KeyMode(request->mode) ? value[i] : part->current[i];
                part->current[i] = value[i];
            }
            part->changed = KeyMode(request->mode) || differs ? 1 : 0;
        }
    }
    if (out)
        for (int i = 0; i < 3; ++i) out[i] = value[i];
}

void Chan_EvalColour(ColourPart* part, const EvalRequest* request, ByteColor* out) {
    if (!part) return;
    ByteColor value{255, 255, 255, 255};
    if (!request) {
        value = part->current;
    } else if (request->mode < 0 || request->mode > 7) {
    } else if (request->mode >= kEvalCachedCurrent) {
        value = request->mode == kEvalCachedCurrent ? part->current
                : request->mode == kEvalCachedPrevious ? part->previous
                                                       : ByteColor{255, 0, 0, 0};
    } else {
        auto byte = [&](KeyCurve* c) { return uint8_t(Math_FloorToByte(ComponentValue(c, nullptr, *request))); };
        value.red = byte(&part->red);
        value.green = byte(&part->green);
        value.blue = byte(&part->blue);
        value.alpha = part->alphaFlag ? byte(&part->alpha) : 255;
        if (!Peek(*request)) {
            const ByteColor& c = part->current;
            const bool differs = c.alpha != value.alpha || c.red != value.red || c.green != value.green || c.blue != value.blue;
            part->changed = KeyMode(request->mode) || differs ? 1 : 0;
            part->current = part->previous = value;
        }
    }
    if (out) *out = value;
}

void Chan_UpdateScalar(ScalarPart* part, const EvalRequest* request) { Chan_EvalScalar(part, request, nullptr); }
void Chan_UpdateVector(VectorPart* part, const EvalRequest* request) { Chan_EvalVector(part, request, nullptr); }
void Chan_UpdateColour(ColourPart* part, const EvalRequest* request) { Chan_EvalColour(part, request, nullptr); }

void Chan_EvalVectorDerivative(ChannelRecord* channel, int16_t order, const EvalRequest* request, double out[3]) {
    if (!out) return;
    out[0] = out[1] = out[2] = 0.0;
    VectorPart* part = Chan_Vector(channel);
    if (!part || !request) return;
    KeyCurve* curves[3] = {&part->x, &part->y, &part->z};
    for (int i = 0; i < 3; ++i) {
        double t;
        switch (request->mode) {
        case kEvalCurrentKey: t = Key_GetKeyTime(curves[i], 0); break;
        case kEvalKeyIndex: t = Key_GetKeyTime(&part->x, request->frame); break;
        case kEvalFrame: t = request->time; break;
        case kEvalTime:
        case kEvalTimeAlt: t = Chan_TableTime(part->timeTable, request->frame, request->time); break;
        default: return;
        }
        out[i] = Key_EvalDerivative(curves[i], order, t, request->frameDuration);
    }
}

void Chan_Evaluate(ChannelRecord* channel, int32_t mode, int32_t frame, double time) {
    if (!channel) return;
    EvalRequest request;
    if (mode == kEvalCurrentKey) {
        Chan_InitEvalRequest(&request, kEvalCurrentKey, 0, 0, 0.0, 0.0);
    } else if (mode == kEvalKeyIndex) {
        Chan_InitEvalRequest(&request, kEvalKeyIndex, 0, frame, 0.0, 0.0);
    } else {
        Chan_InitEvalRequest(&request, mode, 1 << kEvalFlagChannelLayer, frame, time, Time_GetFrameDuration());
        if (Chan_TimeTableDue(channel)) Chan_BuildTimeTable(channel, &Time_ProjectFrameTimes());
    }
    Chan_UpdateScalar(Chan_Scalar(channel), &request);
    Chan_UpdateVector(Chan_Vector(channel), &request);
    Chan_UpdateColour(Chan_Colour(channel), &request);
}

void Chan_RemoveFrameCacheRange(ChannelRecord* channel, int32_t first, int32_t last) {
    if (ScalarPart* p = Chan_Scalar(channel)) Key_RemoveFrameEntries(&p->value, first, last);
    if (VectorPart* p = Chan_Vector(channel)) {
        Key_RemoveFrameEntries(&p->x, first, last);
        Key_RemoveFrameEntries(&p->y, first, last);
        Key_RemoveFrameEntries(&p->z, first, last);
    }
    if (ColourPart* p = Chan_Colour(channel)) {
        Key_RemoveFrameEntries(&p->red, first, last);
        Key_RemoveFrameEntries(&p->green, first, last);
        Key_RemoveFrameEntries(&p->blue, first, last);
        Key_RemoveFrameEntries(&p->alpha, first, last);
    }
}

void Chan_GetPathDirection(ChannelRecord* channel, int16_t selector, const EvalRequest* request, double* earlierTime,
                           double out[3]) {
    if (!out) return;
    out[0] = out[1] = out[2] = 0.0;
    if (earlierTime) *earlierTime = 0.0;
    VectorPart* part = Chan_Vector(channel);
    if (!part || !request || part->x.keyCount < 2) return;
    KeyCurve* curves[3] = {&part->x, &part->y, &part->z};
    if (KeyMode(request->mode)) {
        const int32_t index = request->mode == kEvalCurrentKey ? 0 : request->frame;
        const double t = Key_GetKeyTime(&part->x, index);
        for (int i = 0; i < 3; ++i) out[i] = Key_EvalDerivative(curves[i], 1, t, 0.0);
        return;
    }
    if (request->mode < kEvalFrame || request->mode > kEvalTimeAlt) return;
    auto point = [&](double t, double p[3]) {
        for (int i = 0; i < 3; ++i) p[i] = Key_EvalCurve(curves[i], t, 0.0);
    };
    auto distance = [](const double a[3], const double b[3]) {
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    };
    const double T = request->time;
    double later[3], earlier[3];
    point(T, later);
    double te;
    if (T <= part->x.firstKeyTime) {
        // No path behind the time: the point a little ahead, mirrored through the point at the time.
        te = 0.0001;
        double ahead[3];
        point(T + 0.0001, ahead);
        for (int i = 0; i < 3; ++i) earlier[i] = 2 * later[i] - ahead[i];
    } else {
        // About 10 units back along the path: double the step until that far (or the first key),
        // then bisect down to a thousandth of a second.
        const double reach = T - part->x.firstKeyTime;
        double hi = 1.0;
        point(T - hi, earlier);
        while (distance(earlier, later) < 10 && hi < reach) {
            hi *= 2;
            point(T - hi, earlier);
        }
        double lo = hi / 2;
        while (hi - lo > 0.001) {
            const double mid = (lo + hi) / 2;
            point(T - mid, earlier);
            if (distance(earlier, later) >= 10)
                hi = mid;
            else
                lo = mid;
        }
        te = T - hi;
        point(te, earlier);
    }
    if (earlierTime) *earlierTime = te;
    if (selector == 1) {
        for (int i = 0; i < 3; ++i) out[i] = later[i] - earlier[i];
        Normalise(out);
    } else if (selector == 2) {
        double va[3], vb[3], c[3];
        for (int i = 0; i < 3; ++i) {
            va[i] = Key_EvalDerivative(curves[i], 1, T, 0.0);
            vb[i] = Key_EvalDerivative(curves[i], 1, te, 0.0);
        }
        Cross(va, vb, c);
        Normalise(c);
        Cross(c, va, out);
        Normalise(out);
    }
}

int32_t Frame_MapRepeat(int32_t frame, uint32_t mode, int32_t start, int32_t end, int32_t passes) {
    if (!(mode & 0x80000000u) || frame <= end) return frame;
    const int64_t x = frame, s = start, e = end, n = passes;
    const int64_t L = e - s + 1, k = x - e - 1;
    int64_t result;
    if (L <= 1) {
        result = k + 2 <= n ? s : e + (x - s - n) + 1;
    } else if (!(mode & 1)) {
        const bool noEnd = (mode & 2) != 0;
        const int64_t p = k / L + 2;
        if (p <= n)
            result = noEnd ? s + k % (L - 1) : s + k % L;
        else
            result = noEnd ? e + (x - s - (L - 1) * n) + 1 : e + (x - s - L * n) + 1;
    } else {
        const int64_t p = k / (L - 1) + 2;
        if (p <= n)
            result = p % 2 == 0 ? e - (k % (L - 1)) - 1 : s + (k % (L - 1)) + 1;
        else
            result = n % 2 == 0 ? s + (x - s - L * n) + 2 : e + (x - s - L * n) + 3;
    }
    if (result > INT32_MAX) return INT32_MAX;
    if (result < INT32_MIN) return INT32_MIN;
    return int32_t(result);
}
