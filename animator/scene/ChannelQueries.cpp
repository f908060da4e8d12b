// Element-wide channel queries and bulk operations.
#include "animator/scene/ChannelQueries.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <initializer_list>

#include "animator/scene/Channel.h"
#include "animator/scene/ChannelEvaluation.h"
#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ChannelAutoKey.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ChannelVelocity.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/KeyEditing.h"
#include "animator/scene/SceneList.h"

namespace {

template <typename F>
void ForChannels(NodeHeader* e, F f) {
    // A plain walk: the channel iterators keep one walk state for the program, which a callback may use.
    for (ChannelRecord* c = Elem_GetChannels(e); c; c = Chan_GetNext(c)) f(c);
}

ChannelRecord* Find(NodeHeader* e, int32_t id) { return Chan_Find(Elem_GetChannels(e), id); }

bool IsTransformId(int32_t id) {
    return (id >= 1010 && id <= 1080 && id % 10 == 0) || (id >= 1100 && id <= 1150 && id % 10 == 0) ||
           (id >= 1200 && id <= 1260 && id % 10 == 0);
}

// Adds the offset to the component curves of a channel: a vector's x, y, z, or a scalar's value.
void OffsetComponent(ChannelRecord* c, int component, double delta, int16_t cache) {
    if (!c || delta == 0.0) return;
    if (VectorPart* v = Chan_Vector(c)) {
        KeyCurve* curves[3] = {&v->x, &v->y, &v->z};
        Key_OffsetValues(curves[component], delta, cache);
    } else if (ScalarPart* s = Chan_Scalar(c)) {
        Key_OffsetValues(&s->value, delta, cache);
    }
}

// A triple into the channels of one layout group: field 1 the vector channel, field 2 the scalars.
void OffsetGroup(NodeHeader* e, int16_t group, int32_t vectorId, const int32_t scalarIds[3], const double* v,
                 int16_t cache) {
    if (!v) return;
    const int32_t field = Elem_LayoutField(Elem_GetChannelLayout(e), group);
    for (int i = 0; i < 3; ++i) {
        if (field == 1) OffsetComponent(Find(e, vectorId), i, v[i], cache);
        else if (field == 2) OffsetComponent(Find(e, scalarIds[i]), 0, v[i], cache);
    }
}

// Every channel inside a folder: its descendants follow it in the list.
template <typename F>
void ForInside(ChannelRecord* folder, F f) {
    if (!folder || folder->kind != kChannelFolder) return;
    ChannelRecord* c = Chan_GetNext(folder);
    for (int32_t n = 0; c && n < folder->descendantCount; ++n, c = Chan_GetNext(c)) f(c);
}

}  // namespace

int32_t Chan_FolderMaxKeyCount(ChannelRecord* folder) {
    int32_t n = 0;
    ForInside(folder, [&](ChannelRecord* c) { n = std::max(n, Chan_GetKeyCount(c)); });
    return n;
}

int32_t Chan_FolderMaxFrameValueCount(ChannelRecord* folder) {
    int32_t n = 0;
    ForInside(folder, [&](ChannelRecord* c) { n = std::max(n, Chan_GetFrameCacheCount(c)); });
    return n;
}

bool Chan_FolderIsAnimated(ChannelRecord* folder) {
    bool any = false;
    ForInside(folder, [&](ChannelRecord* c) { any = any || Chan_IsAnimated(c); });
    return any;
}

bool Chan_FolderHasKeyOnFrame(ChannelRecord* folder, int32_t frame) {
    bool any = false;
    ForInside(folder, [&](ChannelRecord* c) { any = any || Chan_HasKeyOnFrame(c, frame); });
    return any;
}

bool Chan_HasVelocityInside(ChannelRecord* channel) {
    if (!channel) return false;
    if (channel->kind == kChannelScalar) return Chan_HasVelocityCurve(channel);
    bool any = false;
    ForInside(channel, [&](ChannelRecord* c) { any = any || (c->kind == kChannelScalar && Chan_HasVelocityCurve(c)); });
    return any;
}

bool Chan_HasKeyOnFrame(ChannelRecord* channel, int32_t frame) {
    return channel && channel->kind != kChannelFolder && Chan_KeyIndexAtFrame(channel, frame) > 0;
}

bool Elem_HasKeyOnFrame(NodeHeader* e, int32_t frame) {
    bool any = false;
    ForChannels(e, [&](ChannelRecord* c) { any = any || Chan_HasKeyOnFrame(c, frame); });
    return any;
}

void Elem_RemoveFrameValues(NodeHeader* e, int32_t fromFrame, int32_t toFrame) {
    ForChannels(e, [&](ChannelRecord* c) {
        if (c->kind == kChannelFolder) return;
        if (fromFrame <= 0) Chan_RemoveFrameCacheRange(c, INT32_MIN, INT32_MAX);
        else Chan_RemoveFrameCacheRange(c, fromFrame, toFrame);
    });
    ForChannels(e, [&](ChannelRecord* c) {
        if (c->kind != kChannelFolder) Elem_RefreshChannel(c);
    });
}

int32_t Elem_MaxKeyCount(NodeHeader* e) {
    int32_t n = 0;
    ForChannels(e, [&](ChannelRecord* c) { n = std::max(n, Chan_GetKeyCount(c)); });
    return n;
}

int32_t Elem_MaxFrameValueCount(NodeHeader* e) {
    int32_t n = 0;
    ForChannels(e, [&](ChannelRecord* c) { n = std::max(n, Chan_GetFrameCacheCount(c)); });
    return n;
}

bool Elem_HasMarkedKeys(NodeHeader* e) {
    bool any = false;
    ForChannels(e, [&](ChannelRecord* c) { any = any || Chan_IsCurveMarked(c); });
    return any;
}

bool Elem_ClearKeyMarks(NodeHeader* e) {
    bool any = false;
    ForChannels(e, [&](ChannelRecord* c) { any = Chan_ClearKeySelection(c) || any; });
    return any;
}

void Elem_RebuildChannelCurves(NodeHeader* e) { ForChannels(e, [](ChannelRecord* c) { Chan_RebuildCurves(c); }); }

void Elem_GetKeyTimeRange(NodeHeader* e, double* start, double* end) {
    bool first = true;
    double lo = 0.0, hi = 0.0;
    ForChannels(e, [&](ChannelRecord* c) {
        if (c->kind == kChannelFolder) return;
        double a = 0.0, b = 0.0;
        Chan_GetKeyTimeRange(c, &a, &b);
        lo = first ? a : std::min(lo, a);
        hi = first ? b : std::max(hi, b);
        first = false;
    });
    if (start) *start = lo;
    if (end) *end = hi;
}

void Elem_ScaleKeyTimes(NodeHeader* e, double centre, double factor) {
    if (factor == 0.0) return;
    ForChannels(e, [&](ChannelRecord* c) { Chan_ScaleKeys(c, centre, factor); });
}

void Elem_SelectKeysNear(NodeHeader* e, double time, double tolerance) {
    ForChannels(e, [&](ChannelRecord* c) { Chan_SelectNearestKey(c, time, tolerance); });
}

double Elem_NearestSelectedKeyTime(NodeHeader* e, double time, double tolerance, double* out) {
    double best = time + 2 * tolerance;
    ForChannels(e, [&](ChannelRecord* c) {
        const double t = Chan_SelectNearestKey(c, time, tolerance);
        if (std::fabs(t - time) < std::fabs(best - time)) best = t;
    });
    if (out) *out = best;
    return best;
}

double Elem_NearestKeyTime(NodeHeader* e, double time) {
    bool first = true;
    double best = 0.0;
    ForChannels(e, [&](ChannelRecord* c) {
        if (c->kind == kChannelFolder || !Chan_GetKeyCount(c)) return;
        const double t = Chan_NearestKeyTime(c, time);
        if (first || std::fabs(t - time) < std::fabs(best - time)) best = t;
        first = false;
    });
    return best;
}

void Elem_GoToKeyIndex(NodeHeader* e, int32_t n) {
    ForChannels(e, [&](ChannelRecord* c) {
        if (c->kind == kChannelFolder) return;
        const int32_t count = Chan_GetKeyCount(c);
        const int32_t key = count > 0 && n > count ? count : n;
        Chan_SetCurrentKey(c, key);
        Chan_Evaluate(c, kEvalKeyIndex, key, 0.0);
    });
}

void Elem_UpdateChannelsOfGroup(NodeHeader* e, int16_t timeMode, int16_t group, int32_t frame, double time) {
    if (group == 0) return;
    for (ChannelRecord* c = Elem_GetChannels(e); c; c = Chan_GetNext(c)) {
        // A group word of 0 or less passes every group up to its magnitude.
        if (group > 0 ? c->group != group : c->group > -group) continue;
        switch (timeMode) {
        case 1: Chan_Evaluate(c, kEvalKeyIndex, frame, 0.0); break;
        case 2: Chan_Evaluate(c, kEvalTime, frame, time); break;
        default: Chan_Evaluate(c, kEvalFrame, frame, time); break;
        }
    }
}

void Elem_ClearChannelMarks(NodeHeader* e) {
    ForChannels(e, [](ChannelRecord* c) { c->stateFlags &= ~(1u << kChannelBaked); });
}

void Elem_ClearHeldValues(NodeHeader* e) {
    ForChannels(e, [](ChannelRecord* c) { c->stateFlags &= ~(1u << kChannelCurrentFrame); });
}

bool Elem_HasAnimatedTransform(NodeHeader* e) {
    bool any = false;
    const int16_t kind = Node_GetKind(e);
    ForChannels(e, [&](ChannelRecord* c) {
        if (!Chan_IsAnimated(c)) return;
        if (IsTransformId(Chan_GetId(c)) || ((kind == 5 || kind == 6) && c->category == 10)) any = true;
    });
    return any || Node_GetAttachment(e, 1) || Node_GetAttachment(e, 2);
}

void Elem_OffsetTransformAnimation(NodeHeader* e, const double* position, const double* second, const double* angles,
                                   const double* scale, double timeShift, int32_t withFrameValues) {
    if (!Elem_GetChannels(e)) return;
    const int16_t cache = withFrameValues == 1 ? 1 : 0;
    const int16_t kind = Node_GetKind(e);
    if (scale)
        for (int i = 0; i < 3; ++i)
            if (scale[i] != 1.0)
                if (ScalarPart* s = Chan_Scalar(Find(e, 1200 + 10 * i))) Key_ScaleValues(&s->value, cache, 0.0, scale[i]);
    if (angles) {
        OffsetComponent(Find(e, 1120), 0, angles[0], cache);
        OffsetComponent(Find(e, 1130), 0, angles[1], cache);
        if (kind == 1 || kind == 4) OffsetComponent(Find(e, 1110), 0, angles[2], cache);
        else if (kind == 5 || kind == 6 || kind == 10 || kind == 21 || kind == 22)
            OffsetComponent(Find(e, 1140), 0, angles[2], cache);
    }
    static constexpr int32_t kPositionIds[3] = {1030, 1040, 1050};
    static constexpr int32_t kAimIds[3] = {1240, 1250, 1260};
    static constexpr int32_t kSecondIds[3] = {1060, 1070, 1080};
    OffsetGroup(e, kLayoutPosition, 1010, kPositionIds, position, cache);
    if (kind == 1 || kind == 4) OffsetGroup(e, kLayoutRotation, 1100, kAimIds, second, cache);
    else if (kind == 5 || kind == 6 || kind == 21) OffsetGroup(e, kLayoutSecond, 1020, kSecondIds, second, cache);
    if (timeShift != 0.0) ForChannels(e, [&](ChannelRecord* c) { Chan_ShiftKeys(c, -1, timeShift); });
}

void Scene_ClearChannelMarks() {
    for (NodeHeader* e = Scene_FirstWithChannels(); e; e = Scene_NextWithChannels(e)) Elem_ClearChannelMarks(e);
}

void Scene_FreeTimeTables() {
    for (NodeHeader* e = Scene_FirstWithChannels(); e; e = Scene_NextWithChannels(e))
        ForChannels(e, [](ChannelRecord* c) { Chan_DropTimeTable(c); });
}

void Scene_FreeTimeTablesFor(const void*) { Scene_FreeTimeTables(); }

void Scene_BuildTimeTables(const ElementList* list, const FrameTimeRecord* frameRange) {
    for (int32_t i = 0; list && i <= Hier_ListLastIndex(list); ++i) {
        NodeHeader* e = Hier_ListAt(list, i);
        const int16_t category = Node_GetCategory(e);
        if (category != kCategorySmall && category != kCategoryFull) continue;
        Elem_RebuildChannelCurves(e);
        for (ChannelRecord* c = Elem_GetChannels(e); c; c = Chan_GetNext(c))
            if (!Chan_BuildTimeTable(c, frameRange)) throw TimingException(1);
    }
}

void Scene_ClearHeldValues() {
    for (NodeHeader* e = Scene_FirstWithChannels(); e; e = Scene_NextWithChannels(e)) Elem_ClearHeldValues(e);
}

double Chan_LaterEndTime(ChannelRecord* c, double time) {
    if (!c || c->kind == kChannelFolder || !Chan_GetKeyCount(c)) return time;
    double a = 0.0, b = 0.0;
    Chan_GetKeyTimeRange(c, &a, &b);
    return std::max(time, b);
}

double Chan_EarlierStartTime(ChannelRecord* c, double time) {
    if (!c || c->kind == kChannelFolder || !Chan_GetKeyCount(c)) return time;
    double a = 0.0, b = 0.0;
    Chan_GetKeyTimeRange(c, &a, &b);
    return std::min(time, a);
}
