// Element-field and time-settings undo records.
#include "animator/scene/UndoSettingsRecords.h"

#include <vector>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/TimeBase.h"
#include "animator/scene/UndoChannelRecords.h"

namespace {

constexpr uint32_t Bit(int n) { return 1u << n; }

bool IsFullKind(int16_t kind) {
    return kind == 1 || kind == 4 || kind == 5 || kind == 6 || kind == 10 || kind == 21;
}

// Puts back one of the shared fields; unknown ids and missing elements skip their bytes.
void ReplayElementField(UndoStream& s, UndoChangeBits& bits) {
    NodeHeader* e = nullptr;
    Xfer_ElementRef(s, &e, kXferRead);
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
    Undo_WriteRecord(kUndoElementField, [&](UndoStream& s) {
        NodeHeader* e = element;
        int32_t id = fieldId, n = length;
        Xfer_ElementRef(s, &e, kXferWrite);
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
