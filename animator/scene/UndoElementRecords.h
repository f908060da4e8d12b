// Undo records of whole records and of the scene's structure: deletion (type 7) and creation (type 6)
// of elements and sub-records, sub-record bodies (type 8), names (type 2), the three interval lists
// (types 15, 16, 18) and the deformer instance (type 19). Elements are named by kind and index in kind,
// sub-records by their position in their owner's list (or, for meshes, in the mesh list) with the
// owner by index in kind; parent and model links by serial id. The snapshot bodies come from the body
// table (UndoSnapshots.h).
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "animator/scene/UndoJournal.h"

// Channel count, then every channel in list order, folders included. Reading appends to the
// element's list and recomputes the folder counters.
void Xfer_ChannelList(UndoStream& s, NodeHeader* element, int16_t mode);

// Type 7, before the record is taken out of its list and freed: elements, meshes (7) and byte blocks
// (24, owner from the block).
void Undo_RecordDeletion(NodeHeader* record);
// Type 6, after the record was made and linked in: elements and byte blocks.
void Undo_RecordCreation(NodeHeader* record);
// Type 8: the body of a byte block in place.
void Undo_RecordSubRecordBody(NodeHeader* record);
// Type 2: the name the element has now.
void Undo_RecordName(NodeHeader* element);
// Types 15, 16, 18: the element's attach, look-at or auto-roll list (savedCopy: the saved copy that an
// operation over all frames keeps while it rewrites the live list).
void Undo_RecordIntervalList1(NodeHeader* element, bool savedCopy);
void Undo_RecordIntervalList2(NodeHeader* element, bool savedCopy);
void Undo_RecordIntervalList3(NodeHeader* element, bool savedCopy);
// Type 19: the element's deformer instance.
void Undo_RecordDeformer(NodeHeader* element);

void Undo_RegisterElementRecordHandlers();
