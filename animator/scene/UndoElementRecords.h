// Undo records of whole elements: the deletion record (type 7) for the element kinds, which puts the
// element back at its place in the scene list and in its kind, with its serial id, parent and model
// link; and the element's channel list as a snapshot part. The body of each kind's own fields is
// written by a function that the kind registers; a kind without one keeps only what the header holds.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "animator/scene/UndoJournal.h"

struct ElementSnapshotFunctions {
    // Transfers the kind's own fields of element in the given mode (read into a fresh element).
    void (*body)(UndoStream& stream, NodeHeader* element, int16_t mode);
    // The serial id of the model the element shows, and setting it back; may be null.
    int32_t (*modelId)(const NodeHeader* element);
    void (*setModel)(NodeHeader* element, NodeHeader* model);
};
void Undo_RegisterElementSnapshot(int16_t kind, const ElementSnapshotFunctions& functions);
void Undo_ClearElementSnapshots();

// Channel count, then every channel in list order, folders included. Reading appends to the
// element's list and recomputes the folder counters.
void Xfer_ChannelList(UndoStream& s, NodeHeader* element, int16_t mode);

// Type 7, before the element is taken out of the scene and freed.
void Undo_RecordDeletion(NodeHeader* element);
void Undo_RegisterElementRecordHandlers();
