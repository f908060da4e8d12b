// Time intervals put in force at a position.
#include "animator/scene/IntervalsInForce.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "animator/scene/DependencyOrder.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementIntervals.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "framework/util/FWString.h"
#include "util/StringLists.h"
#include "util/UserFeedback.h"

namespace {

// String lists of the cycle test's progress texts.
constexpr int16_t kCycleTitleList = 25107;
constexpr int16_t kCycleCountList = 25108;
constexpr int16_t kCycleStepList = 25109;

double TimeOf(int16_t mode, const double* time) {
    if (time) return *time;
    int32_t frame = 0;
    double t = 0.0;
    Time_GetPosition(mode, &frame, &t);
    return mode == 1 ? 0.0 : t;
}

bool HasParentOrTargetLists() {
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e))
        if (Elem_GetIntervalList1(e) || Elem_GetIntervalList2(e)) return true;
    return false;
}

void SetLinkBit(NodeHeader* e, int bit) { Node_SetLinkFlags(e, Node_GetLinkFlags(e) | (1u << bit)); }

bool ScratchOrderHolds() {
    ElementOrderList scratch;
    return Dep_BuildOrder(nullptr, scratch);
}

}  // namespace

void Scene_ApplyParentIntervals(int16_t mode, bool keep, const double* time) {
    const double t = TimeOf(mode, time);
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e)) {
        const int32_t n = Ivl_FindAt(Elem_GetIntervalList1(e), t);
        Elem_SaveAttachBase(e);
        Elem_ApplyAttachInterval(e, n, keep);
    }
}

void Scene_ApplyTargetIntervals(int16_t mode, bool, const double* time) {
    const double t = TimeOf(mode, time);
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e)) {
        const int32_t n = Ivl_FindAt(Elem_GetIntervalList2(e), t);
        Elem_BeginLookAt(e);
        Elem_ApplyLookAtInterval(e, n);
    }
}

void Scene_EndTargetIntervals() {
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e)) Elem_ClearLookAt(e);
}

void Scene_EndParentIntervals() {
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e)) Elem_RestoreAttachBase(e);
    Hier_RebuildLinks();
}

void Elem_SyncIntervalFlags() {
    bool any = false;
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e)) {
        if (Elem_GetIntervalList1(e)) SetLinkBit(e, kLinkHasParentIntervals);
        if (Elem_GetIntervalList2(e)) SetLinkBit(e, kLinkHasTargetIntervals);
        if (Elem_GetIntervalList3(e)) SetLinkBit(e, kLinkHasOwnIntervals);
        any = any || Elem_GetIntervalList1(e) || Elem_GetIntervalList2(e) || Elem_GetIntervalList3(e);
    }
    if (!any) return;
    Notify_Post(45, 0, 0xffff);
    Notify_PostTimeChanged(1);
}

void Elem_SyncOwnIntervalFlag(NodeHeader* element) {
    if (!Elem_GetIntervalList3(element)) return;
    SetLinkBit(element, kLinkHasOwnIntervals);
    Notify_Post(45, 0, 0xffff);
    Notify_PostTimeChanged(1);
}

void Elem_CheckIntervalReferences(NodeHeader* element) {
    if (!HasParentOrTargetLists()) return;
    ElementList subtree;
    bool sync = false;
    if (Hier_CollectSubtree(&subtree, element)) {
        for (int32_t i = 0; !sync && i <= Hier_ListLastIndex(&subtree); ++i) {
            NodeHeader* x = Hier_ListAt(&subtree, i);
            if (Elem_GetIntervalList1(x) || Elem_GetIntervalList2(x)) sync = true;
        }
        for (int32_t i = 0; !sync && i <= Hier_ListLastIndex(&subtree); ++i) {
            NodeHeader* x = Hier_ListAt(&subtree, i);
            const int16_t kind = Node_GetKind(x);
            const int32_t index = Scene_IndexInKind(x);
            for (NodeHeader* y = Scene_FirstFull(); !sync && y; y = Scene_NextFull(y))
                sync = Ivl_FindByTarget(Elem_GetIntervalList1(y), kind, index) ||
                       Ivl_FindByTarget(Elem_GetIntervalList2(y), kind, index);
        }
    }
    Hier_ListFree(&subtree);
    if (sync) Elem_SyncIntervalFlags();
}

bool Dep_CheckOverFrames(int32_t first, int32_t last, int16_t* reason, int32_t* frame) {
    if (reason) *reason = kCycleNone;
    if (!ScratchOrderHolds()) {
        if (reason) *reason = kCycleNow;
        if (frame) *frame = 0;
        return false;
    }
    if (!HasParentOrTargetLists() || first > last) return true;
    const int16_t mode = Time_Settings().positionMode;
    FWStr<255> title, stepText, countText;
    MacRes_GetString(title, kCycleTitleList, 3);
    MacRes_GetString(stepText, kCycleStepList, 3);
    MacRes_GetString(countText, kCycleCountList, 4);
    User_Progress progress(title, 120);
    const int64_t frames = int64_t(last) - first + 1;
    User_ProgressStep step(stepText, countText, 0, int32_t(std::min<int64_t>(frames, INT32_MAX)));
    User_Cursor cursor(4000, 120);
    bool result = true;
    for (int32_t i = first; i <= last && result; ++i) {
        User_SpinCursor();
        User_StepProgress();
        const double t = Time_FromFrame(i);
        Scene_ApplyParentIntervals(mode, false, &t);
        Scene_ApplyTargetIntervals(mode, false, &t);
        if (!ScratchOrderHolds()) {
            if (reason) *reason = kCycleAtFrame;
            if (frame) *frame = i;
            result = false;
        }
        Scene_EndTargetIntervals();
        Scene_EndParentIntervals();
    }
    return result;
}
