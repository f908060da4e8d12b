// Deletion records of elements and the channel-list snapshot part.
#include "animator/scene/UndoElementRecords.h"

#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoChannelRecords.h"

namespace {

ElementSnapshotFunctions gSnapshots[kKindByteBlock + 1] = {};

const ElementSnapshotFunctions* SnapshotOf(int16_t kind) {
    return kind >= 1 && kind <= kKindByteBlock ? &gSnapshots[kind] : nullptr;
}

bool IsFullKind(int16_t kind) {
    switch (kind) {
    case kKindCamera: case kKindLight: case kKindGroup: case kKindEffector: case kKindSmoke: case kKindIKHandle:
    case kKindFurther: return true;
    default: return false;
    }
}

bool ShowsModel(int16_t kind) {
    return kind == kKindLight || kind == kKindGroup || kind == kKindEffector || kind == kKindSmoke ||
           kind == kKindIKHandle || kind == kKindFurther;
}

void ReplayDeletion(UndoStream& s, UndoChangeBits& bits) {
    int16_t kind = 0, parentKind = 0;
    int32_t position = 0, id = 0, parentId = -1, modelId = 0, indexInKind = 0;
    Xfer_Int16(s, &kind, kXferRead);
    Xfer_Int32(s, &position, kXferRead);
    Xfer_Int32(s, &id, kXferRead);
    Xfer_Int16(s, &parentKind, kXferRead);
    Xfer_Int32(s, &parentId, kXferRead);
    Xfer_Int32(s, &modelId, kXferRead);
    Xfer_Int32(s, &indexInKind, kXferRead);
    bits |= 1u << 26;
    if (kind == kKindWorld || kind == kKindFurther) return;   // its body is kept, nothing is made again
    NodeHeader* parent = IsFullKind(parentKind) ? Scene_FindById(parentId) : nullptr;
    NodeHeader* model = ShowsModel(kind) && modelId ? Scene_FindById(modelId) : nullptr;
    NodeHeader* element = Elem_Create(kind);
    if (!element) return;
    const ElementSnapshotFunctions* f = SnapshotOf(kind);
    try {
        if (f && f->body) f->body(s, element, kXferRead);
        Xfer_ChannelList(s, element, kXferRead);
    } catch (...) {
        Elem_Free(element);
        throw;
    }
    // Back at its old place in the list and, so that the records still to be replayed name the
    // elements they were written for, at its old place among the elements of its kind.
    Scene_InsertElementInKind(element, position - 1, indexInKind);   // a recorded 0 gives the head
    Node_SetId(element, id);
    if (IsFullKind(kind)) {
        Node_SetParent(element, parent);
        if (f && f->setModel) f->setModel(element, model);
        bits |= (1u << 22) | (1u << 23) | (1u << 24) | (1u << 25);
        if (kind == kKindGroup) bits |= 1u << 29;
    } else if (kind == kKindSound || kind == kKindMaterial) {
        bits |= (1u << 24) | (1u << 25);
    }
}

}  // namespace

void Undo_RegisterElementSnapshot(int16_t kind, const ElementSnapshotFunctions& functions) {
    if (kind >= 1 && kind <= kKindByteBlock) gSnapshots[kind] = functions;
}

void Undo_ClearElementSnapshots() {
    for (ElementSnapshotFunctions& f : gSnapshots) f = ElementSnapshotFunctions{};
}

void Xfer_ChannelList(UndoStream& s, NodeHeader* element, int16_t mode) {
    int32_t n = 0;
    ChannelRecord* list = Scene_ElementChannels(element);
    if (mode == kXferWrite) n = Node_Count(list ? &list->header : nullptr);
    Xfer_Int32(s, &n, mode == kXferSkip ? int16_t(kXferRead) : mode);
    if (mode == kXferWrite) {
        for (ChannelRecord* c = list; c; c = Chan_GetNext(c)) Xfer_Channel(s, &c, list, element, mode);
        return;
    }
    if (n < 0 || n > s.GetSize() - s.GetPosition()) throw UndoIOError("undo journal: channel list longer than its record");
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

void Undo_RecordDeletion(NodeHeader* element) {
    if (!element) return;
    Undo_WriteRecord(kUndoDeletion, [&](UndoStream& s) {
        int16_t kind = Node_GetKind(element);
        const int32_t index = Scene_GetIndex(element);
        int32_t position = index == 1 ? 0 : index;
        int32_t id = Node_GetId(element);
        NodeHeader* parent = IsFullKind(kind) ? Node_GetParent(element) : nullptr;
        int16_t parentKind = parent ? Node_GetKind(parent) : 0;
        int32_t parentId = parent ? Node_GetId(parent) : -1;
        const ElementSnapshotFunctions* f = SnapshotOf(kind);
        int32_t modelId = f && f->modelId ? f->modelId(element) : 0;
        int32_t indexInKind = Scene_IndexInKind(element);
        Xfer_Int16(s, &kind, kXferWrite);
        Xfer_Int32(s, &position, kXferWrite);
        Xfer_Int32(s, &id, kXferWrite);
        Xfer_Int16(s, &parentKind, kXferWrite);
        Xfer_Int32(s, &parentId, kXferWrite);
        Xfer_Int32(s, &modelId, kXferWrite);
        Xfer_Int32(s, &indexInKind, kXferWrite);
        if (f && f->body) f->body(s, element, kXferWrite);
        Xfer_ChannelList(s, element, kXferWrite);
    });
}

void Undo_RegisterElementRecordHandlers() { Undo_RegisterHandler(kUndoDeletion, ReplayDeletion); }
