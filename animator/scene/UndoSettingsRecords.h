// Undo records of single element fields (type 1) for the fields every full element shares, and of the
// project's time settings (type 40) with their snapshot body.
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

// Type 1: the field's current bytes, recorded before the caller changes it. Full elements and texture
// maps (kind 12: found again by their owner and their place in its map list).
void Undo_RecordElementField(NodeHeader* element, int32_t fieldId, int32_t length, const void* oldBytes);
// What the texture-map module tells the journal about its records; registered by that module. Without
// it map fields are not recorded.
struct UndoMapFields {
    NodeHeader* (*owner)(const NodeHeader* map);
    // Puts the recorded bytes back into the field.
    void (*apply)(NodeHeader* map, int32_t fieldId, int32_t length, const uint8_t* bytes);
};
void Undo_SetMapFields(const UndoMapFields* fields);
// Type 40: the project's time settings as they are now.
void Undo_RecordTimeSettings();
// The time-settings block: no section, fixed field order; the time mode is not in it.
void Xfer_TimeSettings(UndoStream& s, int16_t mode);
void Undo_RegisterSettingsRecordHandlers();
