// Undo records of single fields (type 1) with the field handlers by record kind, and of the project's
// time settings (type 40) with their snapshot body. A field handler restores a field the editing code
// recorded under the kind's id, only when the recorded length is the field's width, and reports the
// change bits; ids it does not know are skipped.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "animator/scene/UndoJournal.h"

// Field ids shared by the full element kinds.
enum ElementFieldId : int32_t {
    kFieldActive = 2,
    kFieldHidden = 3,
    kFieldNoKeying = 4,
    kFieldTransformParams = 6,   // the 248-byte TransformParams
    kFieldLinkConstraint = 7,    // the 200-byte LinkConstraint
    kFieldLinkFlags = 11,        // the link flag word
};

// Group fields (kind 5) the scene's group record keeps.
enum GroupFieldId : int32_t {
    kFieldGroupFirstBlock = 20,      // the 176-byte run from the model group id through 'smpl'
    kFieldGroupOwnShape = 21,        // one byte: 'evis'
    kFieldGroupRotationOrder = 22,   // int32
    kFieldGroupSetting23 = 23,       // int32: render options 'cflg'
    kFieldGroupSetting24 = 24,       // int32: information flags 'flag'
    kFieldGroupAxisMatrix = 25,      // 16 doubles
    kFieldGroupSetting26 = 26,       // 16 bits: samples 'smpl'
    kFieldGroupSetting28 = 28,       // int32, kept as recorded
    kFieldGroupMaterial = 27,        // the linked material by serial id (int32)
    kFieldGroupSettingWord = 2120,   // 'sflg' (bit 7: a material channel was edited)
    kFieldGroupSetting2130 = 2130,   // int32, kept as recorded
    kFieldGroupMaterialWord1 = 2140, // 2140-2190: 'oflg' through 'lmmd'
};

// Light fields that name another element by serial id (int32); the light kind restores them.
enum LightFieldId : int32_t { kFieldLightSmoke1 = 37, kFieldLightSmoke2 = 38, kFieldLightSource = 51 };

// Byte blocks (kind 24): 10 the name (length byte and characters), 20 the colour word, 30 the data.
enum ByteBlockFieldId : int32_t { kFieldBlockName = 10, kFieldBlockColour = 20, kFieldBlockData = 30 };

// What a field handler is given: the stream at the data, the record (null when gone), the id and the
// recorded length, and the change bits to report into.
struct FieldReplay {
    UndoStream& stream;
    NodeHeader* record;
    int32_t field;
    int32_t length;
    UndoChangeBits& bits;
};
// Restores the field when the record is there and length == width (answers true); otherwise skips the
// recorded bytes and answers false.
bool Field_Take(FieldReplay& r, void* into, int32_t width);
void Field_Skip(FieldReplay& r);
// A kind's handler; it must consume the data it takes (ids it does not know: Field_Skip).
using FieldHandler = void (*)(FieldReplay& r);
void Undo_RegisterFieldHandler(int16_t kind, FieldHandler handler);   // null: the kind's fields are skipped
FieldHandler Undo_GetFieldHandler(int16_t kind);
// The handlers of the full kinds' shared ids (2, 3, 4, 6, 7, 11) with the kind's change bits; kind
// handlers call it for ids they do not own. Answers false for an id it does not know (nothing read).
bool Undo_ReplayCommonField(FieldReplay& r);

// Type 1: the field's current bytes, recorded before the caller changes it. Elements are named by index
// in kind; byte blocks (kind 24) and texture maps (12) by position in their owner's list and the owner.
void Undo_RecordElementField(NodeHeader* element, int32_t fieldId, int32_t length, const void* oldBytes);
// What the texture-map module tells the journal about its records; registered by that module. Without
// it map fields are not recorded and a map's owner is unknown.
struct UndoMapFields {
    NodeHeader* (*owner)(const NodeHeader* map);
    // Puts the recorded bytes back into the field.
    void (*apply)(NodeHeader* map, int32_t fieldId, int32_t length, const uint8_t* bytes);
};
void Undo_SetMapFields(const UndoMapFields* fields);
NodeHeader* Undo_MapOwner(const NodeHeader* map);   // null while no module is registered
// Type 40: the project's time settings as they are now.
void Undo_RecordTimeSettings();
// The time-settings block: no section, fixed field order; the time mode is not in it.
void Xfer_TimeSettings(UndoStream& s, int16_t mode);
void Undo_RegisterSettingsRecordHandlers();
