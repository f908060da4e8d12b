// Motion path extent.
#include "animator/scene/PathExtent.h"

#include <algorithm>

#include "animator/scene/Channel.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/KeyEvaluation.h"
#include "animator/scene/TimeBase.h"
#include "util/M3D.h"
#include "util/RepeatMapping.h"

namespace {

// Lowers t0 to the project's start and raises t1 to its end where the curve repeats beyond its keys.
void Widen(const KeyCurve* c, double* t0, double* t1) {
    const TimeSettings& time = Time_Settings();
    if ((c->beforeRange & 0xffff) != kRepeatHold && *t0 > time.startTime) *t0 = time.startTime;
    if ((c->afterRange & 0xffff) != kRepeatHold && *t1 < time.endTime) *t1 = time.endTime;
}

double At(KeyCurve* c, int32_t frame, double t) {
    if (!c) return 0.0;
    double v = 0;
    if (Key_HasFrameCache(c) && Key_GetFrameValue(c, frame, &v)) return v;
    return Key_EvalCurve(c, t, Time_GetFrameDuration());
}

void AddPoint(double p[3], const double (*matrix)[4], Extent& box) {
    if (matrix) M3D_TransformPoint(matrix, p);
    box.Add3(p[0], p[1], p[2]);
}

// From the current key, the key reached by walking over keys with flag bit 2 (forward: the next key's
// flag; backward: the key's own); null when the walk passes the first key.
KeyRecord* Walk(KeyCurve* c, bool forward) {
    KeyRecord* k = c ? c->currentKey : nullptr;
    if (!k) return nullptr;
    if (forward) {
        while (Key_GetNext(k) && Key_GetFlag(Key_GetNext(k), kKeyHold)) k = Key_GetNext(k);
    } else {
        while (k && Key_GetFlag(k, kKeyHold)) k = Key_GetPrev(k);
    }
    return k;
}

}  // namespace

bool PathExtent_FrameRange(KeyCurve* mx, KeyCurve* my, KeyCurve* mz, KeyCurve* ox, KeyCurve* oy, KeyCurve* oz,
                           int32_t* first, int32_t* end) {
    if (!mx) return false;
    double t0 = mx->firstKeyTime, t1 = mx->lastKeyTime;
    Widen(mx, &t0, &t1);
    // Curves without keys have no key times to add.
    for (KeyCurve* c : {my, mz, ox, oy, oz}) {
        if (!c || !Key_HasKeys(c)) continue;
        t0 = std::min(t0, c->firstKeyTime);
        t1 = std::max(t1, c->lastKeyTime);
        Widen(c, &t0, &t1);
    }
    int32_t f0 = Time_ToFrame(t0), f1 = Time_ToFrame(t1);
    for (KeyCurve* c : {mx, my, mz, ox, oy, oz}) {
        if (!c || !Key_HasFrameCache(c)) continue;
        f0 = std::min(f0, Key_FirstCachedFrame(c));
        f1 = std::max(f1, Key_LastCachedFrame(c));
    }
    const int32_t frames = Time_Settings().totalFrames;
    if (f1 <= 0 || f0 > frames) return false;
    *first = std::max(f0, 1);
    *end = std::min(f1, frames) + 1;
    return true;
}

bool PathExtent_Sample(KeyCurve* mx, KeyCurve* my, KeyCurve* mz, KeyCurve* ox, KeyCurve* oy, KeyCurve* oz,
                       const double (*matrix)[4], double minimum[3], double maximum[3]) {
    int32_t first = 0, end = 0;
    if (!PathExtent_FrameRange(mx, my, mz, ox, oy, oz, &first, &end)) return false;
    Extent box(3);
    for (int32_t f = first; f <= end; ++f) {
        const double t = Time_FromFrame(f);
        double p[3] = {At(mx, f, t) + At(ox, f, t), At(my, f, t) + At(oy, f, t), At(mz, f, t) + At(oz, f, t)};
        AddPoint(p, matrix, box);
    }
    box.GetMin(&minimum[0], &minimum[1], &minimum[2]);
    box.GetMax(&maximum[0], &maximum[1], &maximum[2]);
    return true;
}

bool PathExtent_AddKeyHandles(KeyCurve* mx, KeyCurve* my, KeyCurve* mz, KeyCurve* ox, KeyCurve* oy, KeyCurve* oz,
                              const double (*matrix)[4], double minimum[3], double maximum[3]) {
    if (!mx || !my || !mz || mx->keyCount < 2 || !mx->currentKey || !my->currentKey || !mz->currentKey) return false;
    KeyRecord* cx = mx->currentKey;
    const double t = cx->time;
    const int32_t frame = Time_ToFrame(t);
    const double anchor[3] = {cx->value + At(ox, frame, t), my->currentKey->value + At(oy, frame, t),
                              mz->currentKey->value + At(oz, frame, t)};
    Extent box(3);
    KeyRecord* out[3] = {Walk(mx, true), Walk(my, true), Walk(mz, true)};
    if (out[0] && out[1] && out[2] && Key_GetIndex(out[0]) < mx->keyCount) {
        double p[3];
        for (int k = 0; k < 3; ++k) p[k] = anchor[k] + out[k]->params.outTangent / 3;
        AddPoint(p, matrix, box);
    }
    KeyRecord* in[3] = {Walk(mx, false), Walk(my, false), Walk(mz, false)};
    if (in[0] && in[1] && in[2] && Key_GetIndex(in[0]) > 1) {
        double p[3];
        for (int k = 0; k < 3; ++k) p[k] = anchor[k] - in[k]->params.inTangent / 3;
        AddPoint(p, matrix, box);
    }
    if (!box.HasPoints()) return false;
    box.GetMin(&minimum[0], &minimum[1], &minimum[2]);
    box.GetMax(&maximum[0], &maximum[1], &maximum[2]);
    return true;
}

bool Elem_GetPathExtent(NodeHeader* element, int16_t kind, const double (*matrix)[4], double minimum[3],
                        double maximum[3]) {
    ChannelRecord* list = Elem_GetChannels(element);
    const uint32_t layout = Elem_GetChannelLayout(element);
    const uint32_t mainField = kind == 2 ? (layout >> 4) & 15 : layout & 15;
    const uint32_t offsetField = (layout >> 8) & 15;
    const int32_t vectorId = kind == 2 ? 1100 : 1010, scalarId = kind == 2 ? 1240 : 1030;
    KeyCurve* m[3] = {nullptr, nullptr, nullptr};
    KeyCurve* o[3] = {nullptr, nullptr, nullptr};
    ChannelRecord* mainVector = mainField == 1 ? Chan_Find(list, vectorId) : nullptr;
    for (int k = 0; k < 3; ++k) {
        if (mainField == 1) m[k] = Chan_GetCurve(mainVector, int16_t(2 + k));
        else if (mainField == 2) m[k] = Chan_GetMainCurve(Chan_Find(list, scalarId + 10 * k));
        if (offsetField == 1) o[k] = Chan_GetCurve(Chan_Find(list, 1020), int16_t(2 + k));
        else if (offsetField == 2) o[k] = Chan_GetMainCurve(Chan_Find(list, 1060 + 10 * k));
    }
    double lo[3], hi[3];
    if (!PathExtent_Sample(m[0], m[1], m[2], o[0], o[1], o[2], matrix, lo, hi)) return false;
    if (mainField == 1 && Chan_GetInterpolation(mainVector) == kInterpHermite) {
        double hlo[3], hhi[3];
        if (PathExtent_AddKeyHandles(m[0], m[1], m[2], o[0], o[1], o[2], matrix, hlo, hhi))
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], hlo[k]), hi[k] = std::max(hi[k], hhi[k]);
    }
    for (int k = 0; k < 3; ++k) minimum[k] = lo[k], maximum[k] = hi[k];
    return true;
}
