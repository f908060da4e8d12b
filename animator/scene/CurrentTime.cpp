// The current time and frame.
#include "animator/scene/CurrentTime.h"

#include <algorithm>
#include <cmath>

#include "animator/scene/Channel.h"
#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ChannelQueries.h"
#include "animator/scene/DependencyOrder.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementValues.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/Placement.h"
#include "animator/scene/SceneList.h"
#include "util/NumericCore.h"
#include "util/UserFeedback.h"

namespace {

CurrentTimeServices gServices{};

// The position of the time mode (frame and time of Time_GetPosition).
void Position(int16_t mode, int32_t* frame, double* time) {
    *frame = 0;
    *time = 0.0;
    Time_GetPosition(mode, frame, time);
}

double Tolerance(double rate) { return rate != 0.0 ? 1.0 / (2.0 * rate) : 0.1; }

}  // namespace

void Time_SetServices(const CurrentTimeServices* s) { gServices = s ? *s : CurrentTimeServices{}; }

void Time_ApplyCurrentFrame() {
    TimeSettings& ts = Time_Settings();
    int32_t frame = ts.currentFrame;
    double time = ts.currentTime;
    Time_GetPosition(3, &frame, &time);
    ts.currentTime = time;
    Notify_PostTimeChanged(0);
    Notify_Post(32, 0, 0xfffff);
    Notify_Post(51, 0, 0x7ffff000);
}

void Time_SyncCurrentFrame() {
    TimeSettings& ts = Time_Settings();
    ts.currentFrame = Time_ToFrame(ts.currentTime);
    Notify_PostTimeChanged(0);
}

void Time_AnnounceChange() { Notify_PostTimeChanged(0); }

void Time_ClampCurrentTime() {
    TimeSettings& ts = Time_Settings();
    if (ts.currentTime < ts.startTime) ts.currentTime = ts.startTime;
    if (ts.currentTime > ts.endTime) ts.currentTime = ts.endTime;
    ts.currentFrame = Time_ToFrame(ts.currentTime);
    const double t = Time_FromFrame(ts.currentFrame);
    const double offset = std::fabs(ts.currentTime - t);
    const bool layoutOpen = gServices.layoutWindowOpen && gServices.layoutWindowOpen();
    switch (ts.positionMode) {
    case 2:
        if (layoutOpen) {
            const bool frames = gServices.layoutShowsFrames && gServices.layoutShowsFrames();
            if (frames && offset < Time_GetFrameDuration()) ts.currentTime = t;
            break;
        }
        [[fallthrough]];
    case 3:
    case 4:
        if (offset < 1e-7) ts.currentTime = t;
        break;
    default: break;
    }
    const int32_t limit = ts.fields ? ts.totalFrames - 1 : ts.totalFrames;
    if (ts.selectionMode == 1) {
        ts.rangeEnd = limit;
    } else {
        ts.rangeStart = std::min(ts.rangeStart, limit);
        ts.rangeEnd = std::min(ts.rangeEnd, limit);
    }
    Time_InvalidateProjectFrameTimes();
}

bool Time_SetFrameRate(double rate, bool fields) {
    if (!(rate > 0.0) || !std::isfinite(rate)) return false;
    TimeSettings& ts = Time_Settings();
    const double ratio = ts.frameRate > 0.0 ? rate / ts.frameRate : 1.0;
    ts.frameRate = rate;
    ts.snapWindow = Tolerance(rate);
    ts.fields = fields ? 1 : 0;
    ts.rangeStart = std::min(ts.rangeStart, ts.totalFrames);
    ts.rangeEnd = std::min(ts.rangeEnd, ts.totalFrames);
    if (ts.currentTime > ts.endTime) ts.currentTime = ts.endTime;
    ts.rangeStart = Math_FloorToInt((ts.rangeStart - 1) * ratio) + 1;
    ts.rangeEnd = Math_FloorToInt((ts.rangeEnd - 1) * ratio) + 1;
    ts.totalFrames = Time_ToFrame(ts.endTime);
    ts.endTime = (ts.totalFrames - 1) / rate + ts.startTime;
    ts.currentFrame = Time_ToFrame(ts.currentTime);
    Time_InvalidateProjectFrameTimes();
    return true;
}

void Time_SetRatePreset(int16_t preset) {
    switch (preset) {
    case 2: Time_SetFrameRate(30.0, false); break;
    case 3: Time_SetFrameRate(60.0, true); break;
    case 4: Time_SetFrameRate(25.0, false); break;
    case 5: Time_SetFrameRate(50.0, true); break;
    case 6: Time_SetFrameRate(24.0, false); break;
    default: break;
    }
    Time_Settings().ratePreset = int16_t(preset - 1);
}

int16_t Time_PresetForRate(double rate, bool fields) {
    if (fields) {
        if (rate == 60.0) return 3;
        if (rate == 50.0) return 5;
        return 1;
    }
    if (rate == 30.0) return 2;
    if (rate == 25.0) return 4;
    if (rate == 24.0) return 6;
    return 1;
}

void View_GoToPickedKey(int32_t, NodeHeader* element, int32_t channelId, int32_t keyNumber) {
    ChannelRecord* channel = Chan_Find(Elem_GetChannels(element), channelId);
    if (!channel || channel->kind == kChannelFolder) return;
    KeyCurve* main = Chan_GetMainCurve(channel);
    const KeyRecord* current = Key_GetCurrentKey(main);
    if (current && Key_GetIndex(current) == keyNumber) return;
    TimeSettings& ts = Time_Settings();
    ts.currentTime = Chan_GetKeyTime(channel, keyNumber);
    Time_ClampCurrentTime();
    ts.keyPosition = keyNumber;
    Chan_SelectNearestKey(channel, ts.currentTime, ts.snapWindow);
    if (ts.positionMode == 1) {
        Elem_GoToKeyIndex(element, keyNumber);
    } else {
        int32_t frame;
        double time;
        Position(ts.positionMode, &frame, &time);
        Elem_UpdateChannelsOfGroup(element, ts.positionMode, 1, frame, time);
    }
    if (Node_GetKind(element) == kKindEffector) {
        Elem_RebuildTransform(element);
        Hier_RelinkToParent(element);
    }
    Notify_PostTimeChanged(0);
    Notify_Post(21, 0, 0x4fffff0);
    Notify_Post(51, 0, 0x7ffff000);
    Notify_Post(17, 0, 0x4fffff0);
    Notify_Post(1, 0, 0x7fffff00);
    Notify_PostRecord(14, element, 0x7ffff0ff);
}

void Elem_UpdateChannels(NodeHeader* element, int16_t timeMode) {
    if (!element) return;
    if (timeMode == 1) {
        Elem_GoToKeyIndex(element, Time_Settings().keyPosition);
        return;
    }
    int32_t frame;
    double time;
    Position(timeMode, &frame, &time);
    // 0x8001 as a group word passes every group.
    Elem_UpdateChannelsOfGroup(element, timeMode, int16_t(0x8001), frame, time);
}

void Scene_UpdateChannels(int16_t timeMode) {
    int32_t frame;
    double time;
    Position(timeMode, &frame, &time);
    for (NodeHeader* e = Scene_FirstWithChannels(); e; e = Scene_NextWithChannels(e)) {
        User_SpinCursor();
        if (timeMode == 1) Elem_GoToKeyIndex(e, Time_Settings().keyPosition);
        else Elem_UpdateChannelsOfGroup(e, timeMode, 1, frame, time);
    }
    Hier_UpdateAll();
    Notify_Post(7, 0, 0x7ffff000);
}

void Elem_NotifyPlugInOfTime(NodeHeader* element, bool markDirty) {
    if (Node_GetKind(element) == kKindGroup && gServices.notifyPlugInOfTime) gServices.notifyPlugInOfTime(element, markDirty);
}

void Scene_NotifyPlugInsOfTime(int16_t timeMode, bool markDirty) {
    if (timeMode == 1) return;
    for (NodeHeader* e = Scene_FirstWithChannels(); e; e = Scene_NextWithChannels(e)) Elem_NotifyPlugInOfTime(e, markDirty);
}

void Elem_RefreshDeformation(NodeHeader* element, bool updateCaches) {
    if (!element) return;
    if (Elem_GetDeformer(element) && gServices.readRegionChannels) gServices.readRegionChannels(element);
    if (updateCaches) Elem_UpdateDeformCaches(element);
}

void Scene_RefreshDeformations(int16_t, bool updateCaches) {
    for (NodeHeader* e = Scene_FirstWithChannels(); e; e = Scene_NextWithChannels(e)) Elem_RefreshDeformation(e, updateCaches);
}

void Group_RefreshMaterialRecord(NodeHeader* group) {
    if (Node_GetKind(group) == kKindGroup && gServices.refreshMaterialRecord) gServices.refreshMaterialRecord(group);
}

void Scene_RefreshMaterialRecords() {
    for (NodeHeader* g = Scene_FirstOfKind(kKindGroup); g; g = Scene_NextOfKind(g)) Group_RefreshMaterialRecord(g);
}

void Model_UpdateUsers(NodeHeader* model, int16_t timeMode, double time, double tolerance) {
    if (!gServices.firstModelUser || !gServices.nextModelUser) return;
    for (NodeHeader* e = gServices.firstModelUser(model); e; e = gServices.nextModelUser(model, e)) {
        Elem_UpdateOnState(e);
        Elem_UpdateChannels(e, timeMode);
        if (timeMode != 1) Elem_NotifyPlugInOfTime(e, true);
        Elem_RefreshDeformation(e, true);
        Elem_SelectKeysNear(e, time, tolerance);
    }
}

void Time_ApplySettings() {
    const int16_t mode = Time_Settings().positionMode;
    Scene_UpdateChannels(mode);
    Scene_UpdateOnStates();
    Scene_NotifyPlugInsOfTime(mode, true);
    Scene_RefreshDeformations(mode, true);
    User_SpinCursor();
    Hier_UpdateAll();
    if (gServices.refreshViews) gServices.refreshViews();
}

double Scene_FindNearestKeyTime(double time, double tolerance) {
    if (Time_Settings().positionMode == 1) return time;
    double best = time;
    bool found = false;
    for (NodeHeader* e = Scene_FirstWithChannels(); e; e = Scene_NextWithChannels(e)) {
        if (!Elem_GetChannels(e)) continue;
        const double t = Elem_NearestSelectedKeyTime(e, time, tolerance, nullptr);
        const double d = std::fabs(t - time);
        if (d < tolerance && (!found || d < std::fabs(best - time))) {
            best = t;
            found = true;
        }
    }
    return best;
}

void Elem_SelectKeysAtCurrentTime(NodeHeader* element) {
    const TimeSettings& ts = Time_Settings();
    if (ts.positionMode != 2 && ts.positionMode != 4) return;
    int32_t frame;
    double time;
    Position(ts.positionMode, &frame, &time);
    Elem_NearestSelectedKeyTime(element, time, ts.snapWindow, nullptr);
}

double Scene_NearestKeyTime(double time) {
    bool first = true;
    double best = 0.0;
    for (NodeHeader* e = Scene_FirstWithChannels(); e; e = Scene_NextWithChannels(e)) {
        if (!Elem_GetChannels(e)) continue;
        const double t = Elem_NearestKeyTime(e, time);
        if (first || std::fabs(t - time) < std::fabs(best - time)) best = t;
        first = false;
    }
    return best;
}

void Scene_GetKeyTimeRange(double* first, double* last) {
    bool any = false;
    double lo = 0.0, hi = 0.0;
    for (NodeHeader* e = Scene_FirstWithChannels(); e; e = Scene_NextWithChannels(e)) {
        if (!Elem_GetChannels(e)) continue;
        double a, b;
        Elem_GetKeyTimeRange(e, &a, &b);
        lo = any ? std::min(lo, a) : a;
        hi = any ? std::max(hi, b) : b;
        any = true;
    }
    if (first) *first = lo;
    if (last) *last = hi;
}

int32_t Scene_MaxKeyCount() {
    int32_t n = 0;
    for (NodeHeader* e = Scene_FirstWithChannels(); e; e = Scene_NextWithChannels(e)) n = std::max(n, Elem_MaxKeyCount(e));
    return n;
}

int32_t Scene_MaxFrameValueCount() {
    int32_t n = 0;
    for (NodeHeader* e = Scene_FirstWithChannels(); e; e = Scene_NextWithChannels(e))
        n = std::max(n, Elem_MaxFrameValueCount(e));
    return n;
}

bool Scene_HasMarkedKeys() {
    for (NodeHeader* e = Scene_FirstWithChannels(); e; e = Scene_NextWithChannels(e))
        if (Elem_HasMarkedKeys(e)) return true;
    return false;
}

bool Scene_ClearKeyMarks() {
    for (NodeHeader* e = Scene_FirstWithChannels(); e; e = Scene_NextWithChannels(e)) Elem_ClearKeyMarks(e);
    return true;
}
