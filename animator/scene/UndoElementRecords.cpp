// Records of whole records (deletion, creation, sub-record bodies) and of names, interval lists and
// deformer instances.
#include "animator/scene/UndoElementRecords.h"

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementDeletion.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementServices.h"
#include "animator/scene/GroupRecord.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/IntervalsInForce.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/SelectionSets.h"
#include "animator/scene/UndoChannelRecords.h"
#include "animator/scene/UndoSettingsRecords.h"
#include "animator/scene/UndoSnapshots.h"

namespace {

constexpr uint32_t Bit(int n) { return 1u << n; }

bool IsFullKind(int16_t kind) {
    switch (kind) {
    case kKindCamera: case kKindLight: case kKindGroup: case kKindEffector: case kKindSmoke: case kKindIKHandle:
    case kKindFurther: return true;
    default: return false;
    }
}

bool HasOwner(int16_t kind) {
    return kind == kKindTextureMap || kind == kKindMorph || kind == kKindMorphTarget || kind == kKindMorphPart ||
           kind == kKindByteBlock;
}

bool ShowsModel(int16_t kind) { return IsFullKind(kind) && kind != kKindCamera; }

bool IsElementKind(int16_t kind) { return Elem_CategoryOfKind(kind) != 0 || kind == kKindFurther; }

NodeHeader* OwnerOf(NodeHeader* record) {
    switch (Node_GetKind(record)) {
    case kKindByteBlock: return reinterpret_cast<ByteBlockRecord*>(record)->owner;
    case kKindTextureMap: return Undo_MapOwner(record);
    default: return nullptr;
    }
}

// The owning element by index in kind.
void XferOwner(UndoStream& s, NodeHeader** owner, int16_t mode) { Xfer_ElementRef(s, owner, mode); }

// The n-th record (from 1) of a sub-record list.
NodeHeader* NthOf(NodeHeader* head, int32_t n) {
    if (!head || n < 1 || n > Node_Count(head)) return nullptr;
    return Node_GetNth(head, n);
}

NodeHeader* ByteBlockHead(NodeHeader* group) { return reinterpret_cast<NodeHeader*>(Group_GetByteBlocks(group)); }

// ---- Type 7 -----------------------------------------------------------------------------------------

void ReplayDeletion(UndoStream& s, UndoChangeBits& bits) {
    int16_t kind = 0, parentKind = 0;
    int32_t position = 0, id = 0, parentId = -1, modelId = 0, indexInKind = 0;
    NodeHeader* owner = nullptr;
    Xfer_Int16(s, &kind, kXferRead);
    Xfer_Int32(s, &position, kXferRead);
    Xfer_Int32(s, &id, kXferRead);
    if (HasOwner(kind)) {
        XferOwner(s, &owner, kXferRead);
    } else {
        Xfer_Int16(s, &parentKind, kXferRead);
        Xfer_Int32(s, &parentId, kXferRead);
        Xfer_Int32(s, &modelId, kXferRead);
        Xfer_Int32(s, &indexInKind, kXferRead);
    }
    bits |= Bit(26);
    const SnapshotBody body = Undo_GetSnapshotBody(kind);

    if (kind == kKindMesh) {
        const SubRecordListServices* meshes = Undo_GetSubRecordServices(kKindMesh);
        if (!meshes->make || !meshes->append) return;
        NodeHeader* mesh = meshes->make(nullptr);
        try {
            body(s, mesh, kXferRead);
        } catch (...) {
            if (meshes->free) meshes->free(mesh);
            throw;
        }
        meshes->append(mesh);
        Node_SetId(mesh, id);
        bits |= Bit(29);
        return;
    }
    if (kind == kKindSelectionSet) {
        // Back at its old place in the project's set list, under its old serial id, so that later
        // records that name it by id find it.
        SelectionSet* set = SelSet_New(nullptr);
        try {
            body(s, &set->header, kXferRead);
        } catch (...) {
            SelSet_Delete(&set);
            throw;
        }
        if (SelectionSet* before = position > 1 ? SelSet_GetNth(position - 1) : nullptr) {
            SelSet_Insert(before, set);
        } else {
            std::vector<SelectionSet*> order{set};
            for (SelectionSet* t = SelSet_First(); t; t = SelSet_Next(t)) order.push_back(t);
            SelSet_SetOrder(order);
        }
        Node_SetId(&set->header, id);
        Notify_Post(47, 145, 0x7FFFFFFF);
        return;
    }
    if (kind == kKindByteBlock) {
        if (!Group_AsRecord(owner)) return;
        ByteBlockRecord* block = ByteBlock_New(owner);
        try {
            body(s, &block->header, kXferRead);
        } catch (...) {
            ByteBlock_Delete(&block);
            throw;
        }
        ByteBlockRecord* head = Group_GetByteBlocks(owner);
        ByteBlock_LinkAfterHead(&head, block);
        Group_SetByteBlocks(owner, head);
        Node_SetId(&block->header, id);
        return;
    }
    // Worlds, kind 22 and the sub-records whose owners are not built here are not made again.
    if (!IsElementKind(kind) || kind == kKindWorld || kind == kKindFurther || kind == kKindSingleton) return;

    NodeHeader* parent = IsFullKind(parentKind) ? Scene_FindById(parentId) : nullptr;
    NodeHeader* model = ShowsModel(kind) && modelId ? Scene_FindById(modelId) : nullptr;
    NodeHeader* element = Elem_Create(kind);
    if (!element) return;
    try {
        body(s, element, kXferRead);
    } catch (...) {
        Elem_Free(element);
        throw;
    }
    // Back at its old place in the list and, so that the records still to be replayed name the
    // elements they were written for, at its old place among the elements of its kind.
    Scene_InsertElementInKind(element, position - 1, indexInKind);   // a recorded 0 gives the head
    Node_SetId(element, id);
    if (IsFullKind(kind)) {
        // Its own intervals name the element itself, which the scene could not resolve before it
        // was back in its kind.
        if (ElementRecord* f = Elem_AsFull(element))
            for (int32_t i = 1; i <= Ivl_Count(f->autoRollList); ++i)
                if (IntervalRecord* r = Ivl_GetNth(f->autoRollList, i); !r->element) r->element = element;
        Node_SetParent(element, parent);
        if (ShowsModel(kind)) {
            ModelLinkRecord* link = Undo_ModelLinkOf(model);
            Elem_SetModelLink(element, &link, nullptr, nullptr, nullptr);
        }
        bits |= Bit(22) | Bit(23) | Bit(24) | Bit(25);
        if (kind == kKindGroup) bits |= Bit(29);
    } else if (kind == kKindSound || kind == kKindMaterial) {
        bits |= Bit(24) | Bit(25);
    }
}

// ---- Type 6 -----------------------------------------------------------------------------------------

void ReplayCreation(UndoStream& s, UndoChangeBits& bits) {
    int16_t kind = 0;
    int32_t index = 0;
    NodeHeader* owner = nullptr;
    Xfer_Int16(s, &kind, kXferRead);
    Xfer_Int32(s, &index, kXferRead);
    if (kind < 1 || kind > 24) return;
    if (kind == kKindSelectionSet) {
        // Named by serial id: a set deleted since is simply not found, and no other set is touched.
        if (SelectionSet* set = SelSet_FindById(index)) {
            Elem_Delete(&set->header, false);
            Notify_Post(47, 145, 0x7FFFFFFF);
        }
        return;
    }
    if (HasOwner(kind)) XferOwner(s, &owner, kXferRead);
    if (kind == kKindByteBlock) {
        GroupElementRecord* g = Group_AsRecord(owner);
        NodeHeader* block = g ? NthOf(ByteBlockHead(owner), index) : nullptr;
        if (!block) return;
        g->byteBlocks = reinterpret_cast<ByteBlockRecord*>(Node_Remove(ByteBlockHead(owner), block));
        auto* b = reinterpret_cast<ByteBlockRecord*>(block);
        ByteBlock_Delete(&b);
        bits |= Bit(4);
        return;
    }
    if (!IsElementKind(kind) || kind == kKindWorld || kind == kKindSound || kind == kKindSingleton) return;
    NodeHeader* element = Scene_NthOfKind(kind, index);
    if (!element) return;
    Elem_Delete(element, false);
    if (kind == kKindMaterial) bits |= Bit(24) | Bit(25);
    else bits |= Bit(22) | Bit(23) | Bit(24) | Bit(25);
    if (kind == kKindGroup) bits |= Bit(29);
}

// ---- Type 8 -----------------------------------------------------------------------------------------

void ReplaySubRecordBody(UndoStream& s, UndoChangeBits& bits) {
    int16_t kind = 0;
    int32_t index = 0;
    NodeHeader* owner = nullptr;
    Xfer_Int16(s, &kind, kXferRead);
    Xfer_Int32(s, &index, kXferRead);
    if (kind == kKindTextureMap || kind == kKindByteBlock) XferOwner(s, &owner, kXferRead);
    NodeHeader* record = nullptr;
    if (kind == kKindByteBlock && Group_AsRecord(owner)) record = NthOf(ByteBlockHead(owner), index);
    else if (kind == kKindSelectionSet) record = SelSet_FindById(index) ? &SelSet_FindById(index)->header : nullptr;
    else if (kind == kKindTextureMap && Node_GetKind(owner) == kKindGroup) record = NthOf(Elem_GetTextureMaps(owner), index);
    if (kind != kKindTextureMap && kind != kKindByteBlock && kind != kKindSelectionSet) return;
    Undo_GetSnapshotBody(kind)(s, record, record ? int16_t(kXferRead) : int16_t(kXferSkip));
    if (!record) return;
    if (kind == kKindSelectionSet) {
        Notify_Post(15, 0, 0x7FFFFFFF);
        return;
    }
    bits |= kind == kKindByteBlock ? Bit(4) : Bit(1);
}

// ---- Type 2 -----------------------------------------------------------------------------------------

void ReplayName(UndoStream& s, UndoChangeBits& bits) {
    NodeHeader* e = nullptr;
    Xfer_ElementRef(s, &e, kXferRead);
    uint8_t name[256] = {};
    Xfer_Str255(s, name, kXferRead);
    if (!e) return;
    if (name[0] > 31) name[0] = 31;
    Elem_SetNameCounted(e, name);
    bits |= Bit(24) | Bit(27);
    switch (Node_GetKind(e)) {
    case kKindCamera: bits |= Bit(2) | Bit(0); break;
    case kKindLight: bits |= Bit(3) | Bit(0); break;
    case kKindGroup: bits |= Bit(4) | Bit(1) | Bit(0); break;
    case kKindEffector: bits |= Bit(5) | Bit(0); break;
    case kKindSound: bits |= Bit(8); break;
    case kKindSmoke: bits |= Bit(12) | Bit(0); break;
    case kKindWorld: bits |= Bit(14); break;
    case kKindMaterial: bits |= Bit(13); break;
    case kKindIKHandle: bits |= Bit(6) | Bit(0); break;
    default: break;
    }
}

// ---- Types 15, 16, 18 -------------------------------------------------------------------------------

using ListXfer = void (*)(UndoStream&, IntervalRecord**, int16_t);

template <int List>
void ReplayIntervalList(UndoStream& s, UndoChangeBits& bits) {
    NodeHeader* e = nullptr;
    Xfer_ElementRef(s, &e, kXferRead);
    ElementRecord* f = Elem_AsFull(e);
    static constexpr ListXfer kXfer[] = {Xfer_ParentIntervalList, Xfer_TargetIntervalList, Xfer_OwnIntervalList};
    IntervalRecord* list = nullptr;
    kXfer[List - 1](s, f ? &list : nullptr, f ? int16_t(kXferRead) : int16_t(kXferSkip));
    if (!f) return;
    IntervalRecord** slot = List == 1 ? &f->attachList : List == 2 ? &f->lookAtList : &f->autoRollList;
    Ivl_FreeList(slot);
    *slot = list;
    bits |= Bit(24);
    Elem_SyncIntervalFlags();
}

template <int List>
void RecordIntervalList(NodeHeader* element, bool savedCopy) {
    ElementRecord* f = Elem_AsFull(element);
    if (!f) return;
    static constexpr int16_t kTypes[] = {kUndoIntervalList1, kUndoIntervalList2, kUndoIntervalList3};
    static constexpr ListXfer kXfer[] = {Xfer_ParentIntervalList, Xfer_TargetIntervalList, Xfer_OwnIntervalList};
    IntervalRecord* live[] = {f->attachList, f->lookAtList, f->autoRollList};
    IntervalRecord* saved[] = {f->savedAttachList, f->savedLookAtList, f->savedAutoRollList};
    IntervalRecord* list = savedCopy ? saved[List - 1] : live[List - 1];
    Undo_WriteRecord(kTypes[List - 1], [&](UndoStream& s) {
        NodeHeader* e = element;
        Xfer_ElementRef(s, &e, kXferWrite);
        kXfer[List - 1](s, &list, kXferWrite);
    });
}

// ---- Type 19 ----------------------------------------------------------------------------------------

void ReplayDeformer(UndoStream& s, UndoChangeBits& bits) {
    NodeHeader* e = nullptr;
    Xfer_ElementRef(s, &e, kXferRead);
    if (!e) return;
    Xfer_Deformer(s, e, kXferRead);
    const int16_t kind = Node_GetKind(e);
    if (kind == kKindGroup || kind == kKindEffector) {
        bits |= Bit(9);
        Elem_UpdateDeformCaches(e);
    }
    bits |= Bit(22) | Bit(23) | Bit(24);
}

}  // namespace

void Xfer_ChannelList(UndoStream& s, NodeHeader* element, int16_t mode) {
    int32_t n = 0;
    ChannelRecord* list = Scene_ElementChannels(element);
    if (mode == kXferWrite) n = Node_Count(list ? &list->header : nullptr);
    Xfer_Int32(s, &n, mode == kXferSkip ? int16_t(kXferRead) : mode);
    if (mode == kXferWrite) {
        for (ChannelRecord* c = list; c; c = Chan_GetNext(c)) Xfer_Channel(s, &c, list, element, mode);
        return;
    }
    Undo_CheckCount(s, n, 24);
    for (int32_t i = 0; i < n; ++i) {
        if (mode != kXferRead || !element) {
            Xfer_Channel(s, nullptr, nullptr, nullptr, kXferSkip);
            continue;
        }
        ChannelRecord* channel = nullptr;
        Xfer_Channel(s, &channel, list, element, kXferRead);
        if (!channel) continue;
        Chan_Insert(&list, channel, nullptr);
    }
    if (mode == kXferRead && element) {
        Scene_SetElementChannels(element, list);
        Chan_RebuildFolderCounts(list);
    }
}

void Undo_RecordDeletion(NodeHeader* record) {
    if (!record) return;
    Undo_WriteRecord(kUndoDeletion, [&](UndoStream& s) {
        int16_t kind = Node_GetKind(record);
        const bool element = IsElementKind(kind);
        const int32_t index = element ? Scene_GetIndex(record) : Node_GetIndex(record);
        int32_t position = index == 1 ? 0 : index;
        int32_t id = Node_GetId(record);
        Xfer_Int16(s, &kind, kXferWrite);
        Xfer_Int32(s, &position, kXferWrite);
        Xfer_Int32(s, &id, kXferWrite);
        if (HasOwner(kind)) {
            NodeHeader* owner = OwnerOf(record);
            XferOwner(s, &owner, kXferWrite);
        } else {
            NodeHeader* parent = IsFullKind(kind) ? Node_GetParent(record) : nullptr;
            int16_t parentKind = parent ? Node_GetKind(parent) : 0;
            int32_t parentId = parent ? Node_GetId(parent) : -1;
            ModelLinkRecord* link = nullptr;
            if (ShowsModel(kind)) Elem_GetModelLink(record, &link, nullptr, nullptr, nullptr);
            int32_t modelId = link && link->model ? Node_GetId(link->model) : 0;
            int32_t indexInKind = element ? Scene_IndexInKind(record) : 0;
            Xfer_Int16(s, &parentKind, kXferWrite);
            Xfer_Int32(s, &parentId, kXferWrite);
            Xfer_Int32(s, &modelId, kXferWrite);
            Xfer_Int32(s, &indexInKind, kXferWrite);
        }
        Undo_GetSnapshotBody(kind)(s, record, kXferWrite);
    });
}

void Undo_RecordCreation(NodeHeader* record) {
    if (!record) return;
    Undo_WriteRecord(kUndoCreation, [&](UndoStream& s) {
        int16_t kind = Node_GetKind(record);
        int32_t index = HasOwner(kind) ? Node_GetIndex(record) : Scene_IndexInKind(record);
        if (kind == kKindSelectionSet) index = Node_GetId(record);
        if (kind == kKindMorph || kind == kKindMorphTarget || kind == kKindMorphPart) index = 0;
        Xfer_Int16(s, &kind, kXferWrite);
        Xfer_Int32(s, &index, kXferWrite);
        if (HasOwner(kind)) {
            NodeHeader* owner = OwnerOf(record);
            XferOwner(s, &owner, kXferWrite);
        }
    });
}

void Undo_RecordSubRecordBody(NodeHeader* record) {
    const int16_t kind0 = Node_GetKind(record);
    if (kind0 != kKindTextureMap && kind0 != kKindByteBlock && kind0 != kKindSelectionSet) return;
    Undo_WriteRecord(kUndoSubRecordBody, [&](UndoStream& s) {
        int16_t kind = kind0;
        // A set is named by its serial id: its place in the list changes with sorting and deleting.
        int32_t index = kind == kKindSelectionSet ? Node_GetId(record) : Node_GetIndex(record);
        Xfer_Int16(s, &kind, kXferWrite);
        Xfer_Int32(s, &index, kXferWrite);
        if (kind != kKindSelectionSet) {
            NodeHeader* owner = OwnerOf(record);
            XferOwner(s, &owner, kXferWrite);
        }
        Undo_GetSnapshotBody(kind)(s, record, kXferWrite);
    });
}

void Undo_RecordName(NodeHeader* element) {
    if (!element) return;
    Undo_WriteRecord(kUndoName, [&](UndoStream& s) {
        NodeHeader* e = element;
        uint8_t name[256] = {};
        Elem_GetNameCounted(element, name);
        Xfer_ElementRef(s, &e, kXferWrite);
        Xfer_Str255(s, name, kXferWrite);
    });
}

void Undo_RecordIntervalList1(NodeHeader* element, bool savedCopy) { RecordIntervalList<1>(element, savedCopy); }
void Undo_RecordIntervalList2(NodeHeader* element, bool savedCopy) { RecordIntervalList<2>(element, savedCopy); }
void Undo_RecordIntervalList3(NodeHeader* element, bool savedCopy) { RecordIntervalList<3>(element, savedCopy); }

void Undo_RecordDeformer(NodeHeader* element) {
    if (!element) return;
    Undo_WriteRecord(kUndoDeformer, [&](UndoStream& s) {
        NodeHeader* e = element;
        Xfer_ElementRef(s, &e, kXferWrite);
        Xfer_Deformer(s, element, kXferWrite);
    });
}

void Undo_RegisterElementRecordHandlers() {
    Undo_RegisterSelectionSetHandlers();
    Undo_RegisterHandler(kUndoDeletion, ReplayDeletion);
    Undo_RegisterHandler(kUndoCreation, ReplayCreation);
    Undo_RegisterHandler(kUndoSubRecordBody, ReplaySubRecordBody);
    Undo_RegisterHandler(kUndoName, ReplayName);
    Undo_RegisterHandler(kUndoIntervalList1, ReplayIntervalList<1>);
    Undo_RegisterHandler(kUndoIntervalList2, ReplayIntervalList<2>);
    Undo_RegisterHandler(kUndoIntervalList3, ReplayIntervalList<3>);
    Undo_RegisterHandler(kUndoDeformer, ReplayDeformer);
}
