// Element-field and time-settings undo records.
#include "animator/scene/UndoSettingsRecords.h"

#include <cstring>
#include <vector>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementServices.h"
#include "animator/scene/GroupRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoSnapshots.h"
#include "animator/scene/TimeBase.h"
#include "animator/scene/UndoChannelRecords.h"

namespace {

constexpr uint32_t Bit(int n) { return 1u << n; }

FieldHandler gFieldHandlers[kKindByteBlock + 1] = {};
bool gStandardHandlers = false;
const UndoMapFields* gMapFields = nullptr;

bool IsFullKind(int16_t kind) {
    return kind == 1 || kind == 4 || kind == 5 || kind == 6 || kind == 10 || kind == 21;
}

bool OwnedByList(int16_t kind) { return kind == kKindTextureMap || kind == kKindByteBlock; }

void Refresh(NodeHeader* e) {
    const int16_t kind = Node_GetKind(e);
    if (kind == kKindGroup || kind == kKindEffector) Elem_UpdateDeformCaches(e);
}

void FullKindHandler(FieldReplay& r) {
    if (!Undo_ReplayCommonField(r)) Field_Skip(r);
}

void GroupHandler(FieldReplay& r) {
    if (Undo_ReplayCommonField(r)) return;
    GroupElementRecord* g = Group_AsRecord(r.record);
    if (!g) {
        Field_Skip(r);
        return;
    }
    UndoStream& s = r.stream;
    switch (r.field) {
    case kFieldGroupFirstBlock:
        if (r.length != kGroupModelFieldsBytes) break;
        Xfer_GroupModelFields(s, &g->model, kXferRead);
        r.bits |= Bit(4);
        return;
    case kFieldGroupOwnShape:
        if (Field_Take(r, &g->extentVisible, 1)) r.bits |= Bit(4) | Bit(22) | Bit(23);
        return;
    case kFieldGroupRotationOrder:
        if (Field_Take(r, &g->full.rotationOrder, 4)) {
            Refresh(r.record);
            r.bits |= Bit(0) | Bit(22) | Bit(23);
        }
        return;
    case kFieldGroupSetting23:
        if (Field_Take(r, &g->model.renderOptions, 4)) r.bits |= Bit(4);
        return;
    case kFieldGroupSetting24:
        if (Field_Take(r, &g->model.infoFlags, 4)) r.bits |= Bit(4);
        return;
    case kFieldGroupSetting28:
        if (Field_Take(r, &g->undoWord28, 4)) r.bits |= Bit(4);
        return;
    case kFieldGroupSetting26:
        if (Field_Take(r, &g->model.samples, 2)) r.bits |= Bit(4);
        return;
    case kFieldGroupAxisMatrix: {
        if (r.length != 128) break;
        M3D_Matrix m;
        Xfer_Doubles(s, &m[0][0], 16, kXferRead);
        Xform_SetAxisMatrix(&g->full.transform, m);
        Refresh(r.record);
        r.bits |= Bit(22) | Bit(23);
        return;
    }
    case kFieldGroupMaterial: {
        int32_t id = 0;
        if (!Field_Take(r, &id, 4)) return;
        // The link comes back with its key-8 attachment, found by the serial id it was recorded with.
        Group_SetLinkedGroup(r.record, id ? Scene_FindById(id) : nullptr);
        r.bits |= Bit(4);
        return;
    }
    case kFieldGroupSettingWord:
        if (Field_Take(r, &g->surface[kGroupSflg], 4)) r.bits |= Bit(13) | Bit(1) | Bit(4) | Bit(22) | Bit(23);
        return;
    case kFieldGroupSetting2130:
        if (Field_Take(r, &g->undoWord2130, 4)) r.bits |= Bit(4);
        return;
    default:
        if (r.field >= 2140 && r.field <= 2190 && r.field % 10 == 0) {
            if (Field_Take(r, &g->surface[1 + (r.field - 2140) / 10], 4)) r.bits |= Bit(13);
            return;
        }
        break;
    }
    Field_Skip(r);
}

void ByteBlockHandler(FieldReplay& r) {
    ByteBlockRecord* b = reinterpret_cast<ByteBlockRecord*>(r.record);
    switch (r.field) {
    case kFieldBlockName: {
        uint8_t name[256] = {};
        if (b && r.length >= 1 && r.length <= 256) {
            Xfer_Bytes(r.stream, name, size_t(r.length), kXferRead);
            if (name[0] <= r.length - 1) std::memcpy(b->name, name, sizeof b->name);
            return;
        }
        break;
    }
    case kFieldBlockColour:
        if (Field_Take(r, b ? &b->colour : nullptr, 4)) return;
        return;
    case kFieldBlockData:
        if (b) {
            Undo_CheckCount(r.stream, r.length, 1);
            StrRec_SetData(b, nullptr, r.length);
            if (r.length > 0) Xfer_Bytes(r.stream, b->data, size_t(r.length), kXferRead);
            return;
        }
        break;
    default: break;
    }
    Field_Skip(r);
}

// Texture maps: the bytes go back through the texture-map module.
void MapHandler(FieldReplay& r) {
    if (!r.record || !gMapFields || r.length < 0) {
        Field_Skip(r);
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(r.length));
    Undo_CheckCount(r.stream, r.length, 1);
    if (r.length > 0) Xfer_Bytes(r.stream, bytes.data(), bytes.size(), kXferRead);
    gMapFields->apply(r.record, r.field, r.length, bytes.data());
    r.bits |= Bit(22) | Bit(23);
}

void EnsureStandardHandlers() {
    if (gStandardHandlers) return;
    gStandardHandlers = true;
    for (int16_t kind : {kKindCamera, kKindLight, kKindEffector, kKindSmoke, kKindIKHandle})
        if (!gFieldHandlers[kind]) gFieldHandlers[kind] = FullKindHandler;
    if (!gFieldHandlers[kKindGroup]) gFieldHandlers[kKindGroup] = GroupHandler;
    if (!gFieldHandlers[kKindByteBlock]) gFieldHandlers[kKindByteBlock] = ByteBlockHandler;
    if (!gFieldHandlers[kKindTextureMap]) gFieldHandlers[kKindTextureMap] = MapHandler;
}

// The record named by a type-1 head: element by index in kind, or a sub-record by its position in
// its owner's list.
NodeHeader* XferFieldRecord(UndoStream& s, NodeHeader* record, int16_t mode) {
    int16_t kind = mode == kXferWrite ? Node_GetKind(record) : 0;
    int32_t index = 0;
    NodeHeader* owner = nullptr;
    if (mode == kXferWrite) {
        if (OwnedByList(kind)) {
            index = Node_GetIndex(record);
            owner = kind == kKindByteBlock ? reinterpret_cast<ByteBlockRecord*>(record)->owner : Undo_MapOwner(record);
        } else {
            index = Scene_IndexInKind(record);
        }
    }
    Xfer_Int16(s, &kind, mode);
    Xfer_Int32(s, &index, mode);
    if (OwnedByList(kind)) Xfer_ElementRef(s, &owner, mode);
    if (mode != kXferRead) return record;
    if (!OwnedByList(kind)) return kind ? Scene_NthOfKind(kind, index) : nullptr;
    NodeHeader* head = kind == kKindByteBlock ? reinterpret_cast<NodeHeader*>(Group_GetByteBlocks(owner))
                                              : Elem_GetTextureMaps(owner);
    return head && index >= 1 && index <= Node_Count(head) ? Node_GetNth(head, index) : nullptr;
}

void ReplayElementField(UndoStream& s, UndoChangeBits& bits) {
    EnsureStandardHandlers();
    NodeHeader* e = XferFieldRecord(s, nullptr, kXferRead);
    int32_t field = 0, length = 0;
    Xfer_Int32(s, &field, kXferRead);
    Xfer_Int32(s, &length, kXferRead);
    Undo_CheckCount(s, length, 1);
    FieldReplay r{s, e, field, length, bits};
    FieldHandler handler = e ? Undo_GetFieldHandler(Node_GetKind(e)) : nullptr;
    if (handler) handler(r);
    else Field_Skip(r);
}

}  // namespace

bool Field_Take(FieldReplay& r, void* into, int32_t width) {
    if (r.record && into && r.length == width) {
        Xfer_Bytes(r.stream, into, size_t(width), kXferRead);
        return true;
    }
    Field_Skip(r);
    return false;
}

void Field_Skip(FieldReplay& r) {
    if (r.length > 0) r.stream.Skip(r.length);
}

void Undo_RegisterFieldHandler(int16_t kind, FieldHandler handler) {
    EnsureStandardHandlers();
    if (kind >= 1 && kind <= kKindByteBlock) gFieldHandlers[kind] = handler;
}

FieldHandler Undo_GetFieldHandler(int16_t kind) {
    EnsureStandardHandlers();
    return kind >= 1 && kind <= kKindByteBlock ? gFieldHandlers[kind] : nullptr;
}

bool Undo_ReplayCommonField(FieldReplay& r) {
    const int16_t kind = Node_GetKind(r.record);
    ElementRecord* f = IsFullKind(kind) ? Elem_AsFull(r.record) : nullptr;
    const bool refreshing = kind == kKindGroup || kind == kKindEffector;
    const bool viewKind = kind == kKindCamera || kind == kKindLight;
    uint8_t flag = 0;
    switch (r.field) {
    case kFieldActive:
        if (kind == kKindSmoke) return false;   // smoke has no active field
        if (!Field_Take(r, f ? &flag : nullptr, 1)) return true;
        if (viewKind) {
            // The element is unmarked first.
            if (Elem_IsMarked(r.record)) r.bits |= Bit(21);
            Elem_SetMarked(r.record, 0);
            r.bits |= Bit(23) | Bit(24);
        } else {
            r.bits |= Bit(22) | Bit(23) | Bit(24);
        }
        Elem_SetActive(r.record, flag);
        if (refreshing) Refresh(r.record);
        return true;
    case kFieldHidden:
    case kFieldNoKeying:
        if (!Field_Take(r, f ? &flag : nullptr, 1)) return true;
        if (r.field == kFieldHidden) Elem_SetHidden(r.record, flag);
        else Elem_SetNoKeying(r.record, flag);
        r.bits |= Bit(24);
        return true;
    case kFieldTransformParams:
        if (!f || r.length != int32_t(sizeof(TransformParams))) {
            Field_Skip(r);
            return true;
        }
        Xfer_TransformParams(r.stream, &f->transformParams, kXferRead);
        r.bits |= Bit(22) | Bit(23) | Bit(25) | (kind == kKindLight ? 0u : Bit(0));
        if (refreshing) Refresh(r.record);
        return true;
    case kFieldLinkConstraint:
        if (!f || r.length != int32_t(sizeof(LinkConstraint))) {
            Field_Skip(r);
            return true;
        }
        Xfer_LinkConstraint(r.stream, &f->constraints, kXferRead);
        r.bits |= Bit(0) | Bit(22) | Bit(23) | Bit(25);
        return true;
    case kFieldLinkFlags: {
        uint32_t flags = 0;
        if (!Field_Take(r, f ? &flags : nullptr, 4)) return true;
        Node_SetLinkFlags(r.record, flags);
        r.bits |= Bit(22) | Bit(23) | Bit(0);
        if (refreshing) Refresh(r.record);
        return true;
    }
    default: return false;
    }
}

namespace {

void ReplayTimeSettings(UndoStream& s, UndoChangeBits& bits) {
    Xfer_TimeSettings(s, kXferRead);
    Time_InvalidateProjectFrameTimes();
    for (int b : {2, 3, 4, 5, 6, 9, 10, 12, 14, 20, 22, 23, 24, 25, 26}) bits |= Bit(b);
}

}  // namespace

void Undo_RecordElementField(NodeHeader* element, int32_t fieldId, int32_t length, const void* oldBytes) {
    if (!element || length < 0 || (length > 0 && !oldBytes)) return;
    if (Node_GetKind(element) == kKindTextureMap && !gMapFields) return;
    Undo_WriteRecord(kUndoElementField, [&](UndoStream& s) {
        int32_t id = fieldId, n = length;
        XferFieldRecord(s, element, kXferWrite);
        Xfer_Int32(s, &id, kXferWrite);
        Xfer_Int32(s, &n, kXferWrite);
        if (n > 0) {
            std::vector<uint8_t> copy(static_cast<const uint8_t*>(oldBytes), static_cast<const uint8_t*>(oldBytes) + n);
            Xfer_Bytes(s, copy.data(), copy.size(), kXferWrite);
        }
    });
}

void Xfer_TimeSettings(UndoStream& s, int16_t mode) {
    TimeSettings& t = Time_Settings();
    Xfer_Int32(s, &t.currentFrame, mode);
    Xfer_Int32(s, &t.rangeStart, mode);
    Xfer_Int32(s, &t.rangeEnd, mode);
    Xfer_Int32(s, &t.totalFrames, mode);
    Xfer_Int32(s, &t.frameStep, mode);
    Xfer_Double(s, &t.startTime, mode);
    Xfer_Double(s, &t.endTime, mode);
    Xfer_Double(s, &t.frameRate, mode);
    Xfer_Double(s, &t.playbackRate, mode);
    Xfer_Double(s, &t.currentTime, mode);
    Xfer_Double(s, &t.snapWindow, mode);
    Xfer_UInt8(s, &t.rangeSwapped, mode);
    Xfer_Int32(s, &t.keyPosition, mode);
    Xfer_UInt8(s, &t.fields, mode);
    Xfer_UInt8(s, &t.secondField, mode);
    Xfer_Int16(s, &t.ratePreset, mode);
    Xfer_Int16(s, &t.selectionMode, mode);
    Xfer_Int16(s, &t.stepMode, mode);
}

void Undo_RecordTimeSettings() {
    Undo_WriteRecord(kUndoTimeSettings, [](UndoStream& s) { Xfer_TimeSettings(s, kXferWrite); });
}

void Undo_RegisterSettingsRecordHandlers() {
    Undo_RegisterHandler(kUndoElementField, ReplayElementField);
    Undo_RegisterHandler(kUndoTimeSettings, ReplayTimeSettings);
}

void Undo_SetMapFields(const UndoMapFields* fields) { gMapFields = fields; }

NodeHeader* Undo_MapOwner(const NodeHeader* map) { return gMapFields && map ? gMapFields->owner(map) : nullptr; }
