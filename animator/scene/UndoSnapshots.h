// Whole-record snapshots in the undo journal: the length-prefixed sections and their stack, the
// bodies of the interval lists, of the common parts of every element category and of the sub-records
// the scene owns (byte blocks, default texture maps and morphs), and the table of snapshot bodies by
// record kind that the deletion and sub-record records write and read. Kinds whose own fields live
// outside the scene core register a kind-fields routine that the body calls at its kind's place.
//
// Every routine serves the three directions of XferMode: writing produces the layout, reading with a
// target consumes exactly those bytes and stores them, skipping (or reading with no target) passes over
// them. Counts read from the journal are bounded by the bytes left before anything is allocated.
#pragma once
#include <cstdint>

#include "animator/scene/ByteBlockRecords.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/TimeIntervals.h"
#include "animator/scene/TransformBlocks.h"
#include "animator/scene/TransformRecord.h"
#include "animator/scene/UndoJournal.h"

// ---- Sections ---------------------------------------------------------------------------------------
inline constexpr int32_t kSectionStackSize = 100;
// Opens a section. Writing: pushes the start and writes a 0 length; answers true. Reading with a
// target: reads the length (bounded by the bytes left) and answers true. Skipping, or reading with no
// target: passes over the content and answers false (the caller then transfers nothing).
bool Xfer_BeginSection(UndoStream& s, int16_t mode, bool hasTarget);
// Writing: patches the content's byte count into the length word and pops. Otherwise nothing.
void Xfer_EndSection(UndoStream& s, int16_t mode);
int32_t Undo_SectionDepth();
// Empties the stack; every step begins with it, so a write that failed inside a section leaves nothing.
void Undo_ResetSectionStack();

// Throws UndoIOError when n items of itemBytes each cannot be left in the stream (a damaged count).
void Undo_CheckCount(UndoStream& s, int64_t n, int64_t itemBytes);

// ---- Fixed blocks, field by field in record order ---------------------------------------------------
void Xfer_Doubles(UndoStream& s, double* values, int32_t n, int16_t mode);
struct GroupModelFields;
// A group's run from the model group id through 'smpl' (undo field 20), field by field: 176 bytes.
void Xfer_GroupModelFields(UndoStream& s, GroupModelFields* fields, int16_t mode);
void Xfer_TransformParams(UndoStream& s, TransformParams* block, int16_t mode);   // 248 bytes
void Xfer_LinkConstraint(UndoStream& s, LinkConstraint* block, int16_t mode);     // 200 bytes
void Xfer_TransformRecord(UndoStream& s, TransformRecord* record, int16_t mode);  // 1328 bytes

// ---- Interval lists (each a section: count, then the entries; the head is not written) -----------
void Xfer_ParentIntervalList(UndoStream& s, IntervalRecord** list, int16_t mode);
void Xfer_TargetIntervalList(UndoStream& s, IntervalRecord** list, int16_t mode);
void Xfer_OwnIntervalList(UndoStream& s, IntervalRecord** list, int16_t mode);

// ---- Element references by serial id (0 for none; reading resolves through the scene) -----------
void Xfer_ElementId(UndoStream& s, NodeHeader** element, int16_t mode);

// ---- Common parts of the element categories (inside the body's section) ---------------------------
// Full elements: name, flag word, label, the three blocks, the three interval lists, rotation order,
// display flags, model-link words 3 and 4, channels. Reading replaces the lists of the element.
void Xfer_FullElementCommon(UndoStream& s, NodeHeader* element, int16_t mode);
// Counted name, flag word and label of any element category.
void Xfer_ElementNameFlagsLabel(UndoStream& s, NodeHeader* element, int16_t mode);
// The channel list, replacing the element's own when reading.
void Xfer_ReplaceChannelList(UndoStream& s, NodeHeader* element, int16_t mode);

// ---- Sub-record lists the elements own ------------------------------------------------------------
void Xfer_TexMapList(UndoStream& s, NodeHeader* element, int16_t mode);   // count, then maps
void Xfer_MorphList(UndoStream& s, NodeHeader* element, int16_t mode);    // a section
// The deformer instance: nothing when the element has none; else int32 byte count and the instance in
// the project file's chunk form, through the chunk services the file layer installs (none: count 0).
void Xfer_Deformer(UndoStream& s, NodeHeader* element, int16_t mode);
struct DeformerChunkServices {
    // Writes the instance's chunks at the stream's position and answers their byte count.
    int32_t (*write)(UndoStream& s, const void* instance);
    // A new instance from n bytes at the stream's position (null when they do not make one).
    void* (*read)(UndoStream& s, int32_t n, NodeHeader* element);
};
void Undo_SetDeformerChunkServices(const DeformerChunkServices* services);   // null: none

// Byte block: name (string), colour most significant byte first, int32 size, the data.
void Xfer_ByteBlock(UndoStream& s, ByteBlockRecord* block, int16_t mode);
// A section: count, then the blocks; reading frees *head, links each block read after the first one
// (the first read becomes the head), so from the second block on the list comes back reversed.
void Xfer_ByteBlockList(UndoStream& s, ByteBlockRecord** head, NodeHeader* owner, int16_t mode);

// ---- The body table ---------------------------------------------------------------------------------
using SnapshotBody = void (*)(UndoStream& s, NodeHeader* record, int16_t mode);
// The whole snapshot of a record kind (1-24); null for none.
void Undo_RegisterSnapshotBody(int16_t kind, SnapshotBody body);
SnapshotBody Undo_GetSnapshotBody(int16_t kind);
// The fields a kind keeps beyond the scene's parts, transferred at the kind's place inside its body;
// null (the default) transfers nothing.
void Undo_RegisterKindFields(int16_t kind, SnapshotBody fields);
SnapshotBody Undo_GetKindFields(int16_t kind);
// Puts back the scene's own bodies for every kind and forgets the kind-fields routines.
void Undo_RegisterStandardSnapshotBodies();

// What a deletion record needs of sub-records kept outside the scene core (meshes, kind 7): making an
// empty one, putting it back at the end of its list, and finding one by serial id. Null entries: the
// kind's records are not made again.
struct SubRecordListServices {
    NodeHeader* (*first)();               // the head of the program-wide list
    NodeHeader* (*make)(NodeHeader* owner);
    void (*append)(NodeHeader* record);
    NodeHeader* (*findById)(int32_t id);
    void (*free)(NodeHeader* record);
    void (*addUse)(NodeHeader* record);   // a group took the record again
    void (*clearUse)(NodeHeader* record);
    int32_t (*useCount)(const NodeHeader* record);
    NodeHeader* (*modelOf)(const NodeHeader* record);   // meshes: the model whose file holds them
};
void Undo_SetSubRecordServices(int16_t kind, const SubRecordListServices* services);
const SubRecordListServices* Undo_GetSubRecordServices(int16_t kind);   // never null

// The model link record of a model element, as the file layer keeps it; none installed: elements
// made again by undo show no model.
void Undo_SetModelLinkLookup(ModelLinkRecord* (*linkOf)(NodeHeader* model));
ModelLinkRecord* Undo_ModelLinkOf(NodeHeader* model);
