// Element-field and time-settings undo records.
#include "animator/scene/UndoSettingsRecords.h"

#include <vector>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "animator/scene/UndoChannelRecords.h"

namespace {

constexpr uint32_t Bit(int n) { return 1u << n; }

const UndoMapFields* gMapFields = nullptr;

// A texture map's field: its place in the owner's map list (from 1), the owner, the field and its bytes.
void ReplayMapField(UndoStream& s, int32_t position) {
    NodeHeader* owner = nullptr;
    Xfer_ElementRef(s, &owner, kXferRead);
    int32_t field = 0, length = 0;
    Xfer_Int32(s, &field, kXferRead);
    Xfer_Int32(s, &length, kXferRead);
    if (length < 0) return;
    NodeHeader* map = owner ? Node_GetNth(Elem_GetTextureMaps(owner), position) : nullptr;
    if (position < 1 || !map || !gMapFields) {
        Xfer_Bytes(s, nullptr, size_t(length), kXferSkip);
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    Xfer_Bytes(s, bytes.data(), bytes.size(), kXferRead);
    gMapFields->apply(map, field, length, bytes.data());
}

bool IsFullKind(int16_t kind) {
    return kind == 1 || kind == 4 || kind == 5 || kind == 6 || kind == 10 || kind == 21;
}

// Puts back one of the shared fields; unknown ids and missing elements skip their bytes.
void ReplayElementField(UndoStream& s, UndoChangeBits& bits) {
    // The element reference is read by hand: a texture map's record goes on differently.
    int16_t kind = 0;
    int32_t index = 0;
    Xfer_Int16(s, &kind, kXferRead);
    Xfer_Int32(s, &index, kXferRead);
    if (kind == kKindTextureMap) {
        ReplayMapField(s, index);
        bits |= Bit(22) | Bit(23);
        return;
    }
    NodeHeader* e = kind ? Scene_NthOfKind(kind, index) : nullptr;
    int32_t field = 0, length = 0;
    Xfer_Int32(s, &field, kXferRead);
    Xfer_Int32(s, &length, kXferRead);
    if (length < 0) return;
    ElementRecord* f = IsFullKind(Node_GetKind(e)) ? Elem_AsFull(e) : nullptr;
    auto take = [&](void* into, int32_t width) {
        if (f && length == width) {
            Xfer_Bytes(s, into, size_t(width), kXferRead);
            return true;
        }
        Xfer_Bytes(s, nullptr, size_t(length), kXferSkip);
        return false;
    };
    uint8_t flag = 0;
    switch (field) {
    case kFieldActive:
        if (take(&flag, 1)) Elem_SetActive(e, flag);
        bits |= Bit(23) | Bit(24);
        break;
    case kFieldHidden:
        if (take(&flag, 1)) Elem_SetHidden(e, flag);
        bits |= Bit(24);
        break;
    case kFieldNoKeying:
        if (take(&flag, 1)) Elem_SetNoKeying(e, flag);
        bits |= Bit(24);
        break;
    case kFieldTransformParams:
        take(f ? &f->transformParams : nullptr, int32_t(sizeof(TransformParams)));
        bits |= Bit(22) | Bit(23) | Bit(25);
        break;
    case kFieldLinkConstraint:
        take(f ? &f->constraints : nullptr, int32_t(sizeof(LinkConstraint)));
        bits |= Bit(22) | Bit(23) | Bit(25);
        break;
    case kFieldLinkFlags:
        take(f ? &f->head.hierarchy.linkFlags : nullptr, 4);
        bits |= Bit(22) | Bit(23);
        break;
    default:
        Xfer_Bytes(s, nullptr, size_t(length), kXferSkip);
        break;
    }
}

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
        NodeHeader* e = element;
        int32_t id = fieldId, n = length;
        if (Node_GetKind(element) == kKindTextureMap) {
            NodeHeader* owner = gMapFields->owner(element);
            int16_t kind = kKindTextureMap;
            int32_t position = owner ? Node_GetIndex(element) : 0;
            Xfer_Int16(s, &kind, kXferWrite);
            Xfer_Int32(s, &position, kXferWrite);
            Xfer_ElementRef(s, &owner, kXferWrite);
        } else {
            Xfer_ElementRef(s, &e, kXferWrite);
        }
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

void Undo_SetMapFields(const UndoMapFields* fields) { gMapFields = fields; }

void Undo_RecordTimeSettings() {
    Undo_WriteRecord(kUndoTimeSettings, [](UndoStream& s) { Xfer_TimeSettings(s, kXferWrite); });
}

void Undo_RegisterSettingsRecordHandlers() {
    Undo_RegisterHandler(kUndoElementField, ReplayElementField);
    Undo_RegisterHandler(kUndoTimeSettings, ReplayTimeSettings);
}
