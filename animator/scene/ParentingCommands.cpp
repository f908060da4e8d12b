#include "animator/scene/ParentingCommands.h"

#include "animator/scene/CurrentTime.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/ElementIntervals.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/IntervalsInForce.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/Placement.h"
#include "animator/scene/SelectionList.h"
#include "animator/scene/TimeBase.h"
#include "animator/scene/TransformBlocks.h"
#include "animator/scene/UndoChannelRecords.h"
#include "animator/scene/UndoJournal.h"
#include "animator/scene/UndoSettingsRecords.h"
#include "util/UserFeedback.h"

namespace {
constexpr int16_t kFullCategory = 4;
constexpr int32_t kCycleAlert = 55;

bool IsFull(const NodeHeader* e) { return e && Node_GetCategory(e) == kFullCategory; }
bool HasParentIntervals(const NodeHeader* e) { return Elem_GetIntervalList1(e) != nullptr; }
// Full elements whose parent does not change over time.
bool Movable(const NodeHeader* e) { return IsFull(e) && !HasParentIntervals(e); }

template <typename Body>
void ForSelected(Body body) {
    for (SelectionEntry* s = Sel_First(); s; s = Sel_Next(s))
        if (NodeHeader* e = Sel_EntryElement(s)) body(e);
}

void RecordPlacement(NodeHeader* e) {
    TransformParams params;
    Elem_GetTransformParams(e, &params);
    Undo_RecordElementField(e, kFieldTransformParams, int32_t(sizeof params), &params);
    Undo_RecordParent(e);
    Undo_RecordChannels(e, 0, 0, 1, 4);
    Undo_RecordChannels(e, 0, 0, 1, 6);
}
} // namespace

void Hier_ReparentKeepingPlacement(NodeHeader* e, NodeHeader* q, bool recordUndo) {
    if (!Movable(e)) return;
    if (recordUndo) RecordPlacement(e);
    Hier_AttachKeepingPlacement(e, q);
    Hier_RebuildLinks();
    Hier_RelinkToParent(e);
    Elem_UpdateChannels(e, Time_Base().positionMode);
}

void Hier_ReparentSelection(NodeHeader* newParent) {
    ForSelected([newParent](NodeHeader* e) {
        User_SpinCursor();
        Hier_ReparentKeepingPlacement(e, newParent, true);
    });
    Hier_RebuildLinks();
}

void Hier_SaveSelectionParents() {
    ForSelected([](NodeHeader* e) {
        if (Movable(e)) Elem_SaveParent(e);
    });
}

void Hier_SetSelectionParent(NodeHeader* newParent) {
    ForSelected([newParent](NodeHeader* e) {
        if (Movable(e)) Node_SetParent(e, newParent);
    });
    Hier_RebuildLinks();
}

void Hier_RestoreSelectionParents() {
    ForSelected([](NodeHeader* e) {
        if (Movable(e)) Elem_RestoreParent(e, true);
    });
    Hier_RebuildLinks();
}

void Hier_CountSelectionWithParentIntervals(int32_t* all, int32_t* withIntervals) {
    int32_t n = 0, w = 0;
    ForSelected([&](NodeHeader* e) {
        ++n;
        if (IsFull(e) && HasParentIntervals(e)) ++w;
    });
    if (all) *all = n;
    if (withIntervals) *withIntervals = w;
}

bool Hier_CmdParentSelection(NodeHeader* newParent, ParentingOutcome* outcome) {
    ParentingOutcome result;
    if (outcome) *outcome = result;
    if (!IsFull(newParent) || !Sel_First()) return false;
    int32_t all = 0, withIntervals = 0;
    bool ok;
    int16_t reason = kCycleNone;
    int32_t frame = 0;
    {
        User_Cursor busy(4000, 60);
        Hier_CountSelectionWithParentIntervals(&all, &withIntervals);
        Hier_SaveSelectionParents();
        Hier_SetSelectionParent(newParent);
        ok = Dep_CheckOverFrames(1, Time_Base().totalFrames, &reason, &frame);
        Hier_RestoreSelectionParents();   // the trial is always undone
    }
    if (!ok) {
        result.alertItem = kCycleAlert;
        result.frame = reason == kCycleAtFrame ? frame : 0;
        if (outcome) *outcome = result;
        return false;
    }
    Undo_BeginStep();
    Hier_ReparentSelection(newParent);
    Undo_EndStep();
    Elem_SyncIntervalFlags();
    Notify_PostTimeChanged(1);
    Notify_Post(23, 0, 0x4FFFFF0);
    for (intptr_t a : {1, 2, 3}) Notify_Post(24, a, 0x4FFFFF0);
    Notify_Post(17, 0, 0x4FFFFF0);
    Notify_Post(44, 0, 0x3FFFFFFF);
    if (withIntervals == 1) result.alertItem = all == 1 ? 57 : 58;
    else if (withIntervals > 1) result.alertItem = withIntervals == all ? 59 : 60;
    if (outcome) *outcome = result;
    return true;
}
