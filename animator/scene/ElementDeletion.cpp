// Element deletion: the clean-up steps by kind, the whole-record undo record and the removal.
#include "animator/scene/ElementDeletion.h"

#include <vector>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementSearch.h"
#include "animator/scene/ElementServices.h"
#include "animator/scene/GroupRecord.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/IntervalsInForce.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/SelectionList.h"
#include "animator/scene/SelectionSets.h"
#include "animator/scene/UndoChannelRecords.h"
#include "animator/scene/UndoElementRecords.h"
#include "animator/scene/UndoSettingsRecords.h"
#include "animator/scene/UndoSnapshots.h"

namespace {

ElementDeletionServices gServices{};

template <class F, class... Args>
void Call(F f, Args... args) {
    if (f) f(args...);
}

std::vector<NodeHeader*> FullElements() {
    std::vector<NodeHeader*> all;
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e)) all.push_back(e);
    return all;
}

// Removes every entry of the list that names (kind, index); true when one did.
bool DropEntries(IntervalRecord** list, int16_t kind, int32_t index) {
    bool any = false;
    while (int32_t n = Ivl_FindByTarget(*list, kind, index)) {
        Ivl_RemoveNth(list, n);
        any = true;
    }
    if (*list && Ivl_Count(*list) == 0) Ivl_FreeList(list);
    return any;
}

template <int List>
void DropIntervalRefs(NodeHeader* deleted, bool recordUndo) {
    if (!deleted) return;
    // Matched by the deleted element's place in its kind, taken before anything is removed.
    const int16_t kind = Node_GetKind(deleted);
    const int32_t index = Scene_IndexInKind(deleted);
    for (NodeHeader* e : FullElements()) {
        IntervalRecord* list = List == 1 ? Elem_GetIntervalList1(e) : Elem_GetIntervalList2(e);
        if (!list || !Ivl_FindByTarget(list, kind, index)) continue;
        if (recordUndo) {
            if (List == 1) Undo_RecordIntervalList1(e, false);
            else Undo_RecordIntervalList2(e, false);
        }
        DropEntries(&list, kind, index);
        if (List == 1) Elem_SetIntervalList1(e, list);
        else Elem_SetIntervalList2(e, list);
    }
}

void RecordIdField(NodeHeader* element, int32_t field, const NodeHeader* named, bool recordUndo) {
    if (!recordUndo) return;
    const int32_t id = Node_GetId(named);
    Undo_RecordElementField(element, field, 4, &id);
}

bool IsFull(const NodeHeader* e) { return Node_GetCategory(e) == kCategoryFull; }

// The removal sequence; `steps` leaves out the project-window step and the final step when asked.
enum class Removal { Full, NoFinal, NoProjectWindowNoFinal };

// Children that are still under the element become roots, each change recorded, so that no element
// is left pointing at a freed parent and undo puts the tree back.
void ReleaseChildren(NodeHeader* e, bool recordUndo) {
    bool changed = false;
    for (NodeHeader* c : FullElements()) {
        if (c == e || Node_GetParent(c) != e) continue;
        if (recordUndo) Undo_RecordParent(c);
        Node_SetParent(c, nullptr);
        changed = true;
    }
    if (changed) Hier_RebuildLinks();
}

void Remove(NodeHeader* e, Removal steps) {
    if (steps != Removal::NoProjectWindowNoFinal) Call(gServices.projWinForgetElement, e);
    Call(gServices.layoutForgetElement, e);
    SelSet_RemoveElementFromAll(e);
    Sel_Remove(e, false);
    Scene_RemoveElement(e);
    Elem_Free(e);
    if (steps == Removal::Full) Hier_InvalidateBottomUpList();
}

void CommonFullCleanUp(NodeHeader* e, bool recordUndo) {
    Elem_CheckIntervalReferences(e);
    Scene_DropIntervalRefs1(e, recordUndo);
    Scene_DropIntervalRefs2(e, recordUndo);
    Scene_DropIKChainEnds(e);
}

void RecordAndLetGo(NodeHeader* e, bool recordUndo) {
    if (IsFull(e)) ReleaseChildren(e, recordUndo);
    if (recordUndo) Undo_RecordDeletion(e);
    Call(gServices.dialogsLetGo, e);
}

// A root made of the only camera, so that it outlives its parent; the parent change is recorded.
void FreeLastCameraFrom(NodeHeader* parent, bool recordUndo) {
    if (Scene_CountOfKind(kKindCamera) > 1) return;
    bool changed = false;
    for (NodeHeader* c = Scene_FirstOfKind(kKindCamera); c; c = Scene_NextOfKind(c)) {
        if (Node_GetParent(c) != parent) continue;
        if (recordUndo) Undo_RecordParent(c);
        Node_SetParent(c, nullptr);
        changed = true;
    }
    if (changed) Hier_RebuildLinks();
}

// The meshes read from the model's file go with it (each recorded), so that none is left naming a
// freed model; undo brings them back before the groups that use them.
void DeleteMeshesOf(NodeHeader* model, bool recordUndo) {
    const SubRecordListServices* meshes = Undo_GetSubRecordServices(kKindMesh);
    if (!meshes->first || !meshes->modelOf || !meshes->free) return;
    for (NodeHeader* m = meshes->first(); m;) {
        NodeHeader* next = Node_GetNext(m);
        if (meshes->modelOf(m) == model) {
            Elem_Delete(m, recordUndo);
            meshes->free(m);
        }
        m = next;
    }
}

}  // namespace

void Elem_SetDeletionServices(const ElementDeletionServices* services) {
    gServices = services ? *services : ElementDeletionServices{};
}

void Scene_DropIntervalRefs1(NodeHeader* deleted, bool recordUndo) { DropIntervalRefs<1>(deleted, recordUndo); }
void Scene_DropIntervalRefs2(NodeHeader* deleted, bool recordUndo) { DropIntervalRefs<2>(deleted, recordUndo); }

void Scene_DropSmokeReferences(NodeHeader* smoke, bool recordUndo) {
    if (!smoke || !gServices.lightSmokeReference || !gServices.clearLightSmokeReference) return;
    for (NodeHeader* l = Scene_FirstOfKind(kKindLight); l; l = Scene_NextOfKind(l))
        for (int32_t which = 1; which <= 2; ++which) {
            if (gServices.lightSmokeReference(l, which) != smoke) continue;
            RecordIdField(l, which == 1 ? kFieldLightSmoke1 : kFieldLightSmoke2, smoke, recordUndo);
            gServices.clearLightSmokeReference(l, which);
        }
}

void Scene_DropLightSourceReferences(NodeHeader* light, bool recordUndo) {
    if (!light) return;
    for (NodeHeader* l = Scene_FirstOfKind(kKindLight); l; l = Scene_NextOfKind(l)) {
        if (l == light || Light_ParameterSource(l) != light) continue;
        RecordIdField(l, kFieldLightSource, light, recordUndo);
        Call(gServices.clearLightSource, l);
        Node_SetAttachment(l, nullptr, kAttachLinked);
    }
}

void Scene_DropMaterialLinks(NodeHeader* material, bool recordUndo) {
    if (!material) return;
    for (NodeHeader* g = Scene_FirstOfKind(kKindGroup); g; g = Scene_NextOfKind(g)) {
        if (Group_GetLinkedGroup(g) != material) continue;
        RecordIdField(g, kFieldGroupMaterial, material, recordUndo);
        Group_SetLinkedGroup(g, nullptr);   // clears the key-8 attachment with the field
    }
}

void IKHandle_DetachChain(NodeHeader* handle) {
    if (!handle) return;
    NodeHeader* end = gServices.ikEndElement ? gServices.ikEndElement(handle) : nullptr;
    NodeHeader* start = IKHandle_GetStartElement(handle);
    if (end && Node_GetAttachment(end, kAttachChainEnd) == handle) Node_SetAttachment(end, nullptr, kAttachChainEnd);
    if (start && Node_GetAttachment(start, kAttachChainStart) == handle)
        Node_SetAttachment(start, nullptr, kAttachChainStart);
}

void Scene_DropIKChainEnds(NodeHeader* deleted) {
    if (!deleted || !IsFull(deleted)) return;
    // The attachments name the handles whose chain ends or starts here; the handles' own fields too.
    NodeHeader* endOf = Node_GetAttachment(deleted, kAttachChainEnd);
    NodeHeader* startOf = Node_GetAttachment(deleted, kAttachChainStart);
    for (NodeHeader* h = Scene_FirstOfKind(kKindIKHandle); h; h = Scene_NextOfKind(h)) {
        if (h == deleted) continue;
        const bool isEnd = h == endOf || (gServices.ikEndElement && gServices.ikEndElement(h) == deleted);
        const bool isStart = h == startOf || IKHandle_GetStartElement(h) == deleted;
        if (isEnd) Call(gServices.ikSetEndElement, h, static_cast<NodeHeader*>(nullptr));
        if (isStart) Call(gServices.ikSetStartElement, h, static_cast<NodeHeader*>(nullptr));
    }
    Node_SetAttachment(deleted, nullptr, kAttachChainEnd);
    Node_SetAttachment(deleted, nullptr, kAttachChainStart);
}

void Model_DeleteUsers(NodeHeader* model, bool recordUndo) {
    if (!model) return;
    std::vector<NodeHeader*> users;
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e)) {
        ModelLinkRecord* link = nullptr;
        Elem_GetModelLink(e, &link, nullptr, nullptr, nullptr);
        if (link && link->model == model && !Elem_IsRemoving(e)) users.push_back(e);
    }
    for (NodeHeader* user : users) {
        ReleaseChildren(user, recordUndo);
        Elem_Delete(user, recordUndo);
    }
}

void Elem_Delete(NodeHeader* e, bool recordUndo) {
    if (!e) return;
    if (IsFull(e)) FreeLastCameraFrom(e, recordUndo);
    switch (Node_GetKind(e)) {
    case kKindCamera: {
        if (Scene_CountOfKind(kKindCamera) < 2) break;   // the only camera is kept silently
        const bool active = gServices.getActiveCamera && gServices.getActiveCamera() == e;
        CommonFullCleanUp(e, recordUndo);
        RecordAndLetGo(e, recordUndo);
        Remove(e, Removal::Full);
        if (active) Call(gServices.setActiveCamera, static_cast<NodeHeader*>(nullptr));
        break;
    }
    case kKindModel:
        Notify_Post(47, 0, 0x7FFFFFFF);
        Notify_Post(7, 0, 0x7FFFF000);
        Notify_Post(1, 0, 0x7FFFFF00);
        Model_DeleteUsers(e, recordUndo);
        DeleteMeshesOf(e, recordUndo);
        RecordAndLetGo(e, recordUndo);
        Remove(e, Removal::NoFinal);
        break;
    case kKindLight:
        Scene_DropLightSourceReferences(e, recordUndo);
        if (gServices.getActiveCamera && gServices.getActiveCamera() == e)
            Call(gServices.setActiveCamera, Scene_FirstOfKind(kKindCamera));
        CommonFullCleanUp(e, recordUndo);
        Call(gServices.dropPlugIn, e, recordUndo);
        RecordAndLetGo(e, recordUndo);
        Remove(e, Removal::Full);
        break;
    case kKindGroup:
        Call(gServices.markPlugInsDirty, e, int32_t(2));
        CommonFullCleanUp(e, recordUndo);
        Call(gServices.dropPlugIn, e, recordUndo);
        Call(gServices.dropMorphPartsOf, e, recordUndo);
        RecordAndLetGo(e, recordUndo);
        Call(gServices.releasePreviewTextures, e);
        Remove(e, Removal::Full);
        break;
    case kKindEffector:
    case kKindSmoke:
        CommonFullCleanUp(e, recordUndo);
        if (Node_GetKind(e) == kKindSmoke) Scene_DropSmokeReferences(e, recordUndo);
        RecordAndLetGo(e, recordUndo);
        Remove(e, Removal::Full);
        break;
    case kKindIKHandle:
        CommonFullCleanUp(e, recordUndo);
        IKHandle_DetachChain(e);
        RecordAndLetGo(e, recordUndo);
        Remove(e, Removal::Full);
        break;
    case kKindMesh:
        if (recordUndo) Undo_RecordDeletion(e);
        break;
    case kKindSound:
        RecordAndLetGo(e, recordUndo);
        Remove(e, Removal::NoProjectWindowNoFinal);
        break;
    case kKindMaterial:
        Scene_DropMaterialLinks(e, recordUndo);
        RecordAndLetGo(e, recordUndo);
        Remove(e, Removal::NoFinal);
        break;
    case kKindSelectionSet: {
        // Whatever names the set lets it go first; the record then lets undo make it again.
        SelectionSet* set = SelSet_AsSet(e);
        Elem_ForgetSelectionSet(set, recordUndo);
        if (recordUndo) Undo_RecordDeletion(e);
        SelSet_Remove(set);
        SelSet_Delete(&set);
        Notify_Post(41, 0, 0x7FFFFFFF);
        return;
    }
    case kKindWorld:
        // The scene keeps its world, but the dialogs that show it let it go as for any deleted element.
        Call(gServices.dialogsLetGo, e);
        break;
    default:   // every other kind: nothing
        break;
    }
    Find_ForgetElement(e);
    Notify_Post(41, 0, 0x7FFFFFFF);
}

void Undo_RecordMarkedCreations() {
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e))
        if (Elem_IsMarked(e)) Undo_RecordCreation(e);
}
