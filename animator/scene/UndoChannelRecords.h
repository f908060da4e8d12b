// Undo records of channels and keys, the snapshot bodies they carry (keys, key lists, curve tables,
// curves, channels), the bulk walkers over an element's channels, and the curve rebuild that follows
// a replay. Elements are named by kind and index in kind, curves by channel id plus a component
// selector; a curve id of 0 or below names every curve of the channel with that magnitude.
#pragma once
#include <cstdint>

#include "animator/scene/Channel.h"
#include "animator/scene/UndoJournal.h"

enum UndoRecordType : int16_t {
    kUndoElementField = 1,
    kUndoName = 2,
    kUndoKeyAttribute = 3,
    kUndoDeletedKey = 5,
    kUndoCreation = 6,
    kUndoDeletion = 7,
    kUndoSubRecordBody = 8,
    kUndoCurveValues = 9,
    kUndoKeyList = 10,
    kUndoCurveTable = 13,
    kUndoParent = 14,
    kUndoIntervalList1 = 15,
    kUndoIntervalList2 = 16,
    kUndoIntervalList3 = 18,
    kUndoDeformer = 19,
    kUndoChannelCreation = 30,
    kUndoChannelDeletion = 31,
    kUndoStaticValue = 32,
    kUndoChannelFlags = 33,
    kUndoTimeSettings = 40,
    kUndoKeyOffsetSettings = 41,
    kUndoRenderSettings = 42,
};

// Key attribute codes of type 3.
enum KeyAttribute : int32_t {
    kAttrValue = 1,
    kAttrTime = 2,
    kAttrTension = 3,
    kAttrContinuity = 4,
    kAttrBias = 5,
    kAttrVelocity = 6,
    kAttrAcceleration = 7,
    kAttrFlags = 8,
    kAttrInterpolation = 9,
    kAttrOutHandle = 10,
    kAttrInHandle = 11,
};

void Undo_RegisterChannelRecordHandlers();

// ---- References -------------------------------------------------------------------------------------
// Element by index in kind: int16 kind, int32 index. Reading resolves through the scene (null when
// gone); skipping leaves it null.
void Xfer_ElementRef(UndoStream& s, NodeHeader** element, int16_t mode);
// Element by scene-list position, then the curve id.
void Xfer_ScenePositionRef(UndoStream& s, NodeHeader** element, int32_t* curveId, int16_t mode);
KeyCurve* Chan_FindCurve(ChannelRecord* list, int32_t curveId);

// ---- Snapshot bodies --------------------------------------------------------------------------------
void Xfer_Key(UndoStream& s, KeyRecord* key, int16_t interpolation, int16_t mode);
void Xfer_KeyList(UndoStream& s, KeyCurve* curve, int16_t mode);
void Xfer_CurveTable(UndoStream& s, KeyCurve* curve, int16_t mode);
void Xfer_Curve(UndoStream& s, KeyCurve* curve, int16_t mode);
// Reading makes the channel (owned by element) into *slot; list is where the parent folder is found.
void Xfer_Channel(UndoStream& s, ChannelRecord** slot, ChannelRecord* list, NodeHeader* element, int16_t mode);
// Byte widths of a key body by interpolation type.
int32_t Undo_KeyBodyBytes(int16_t interpolation);

// ---- Builders (nothing when no step is open) --------------------------------------------------------
void Undo_RecordKeyAttribute(NodeHeader* element, int32_t curveId, int32_t attribute, int32_t keyNumber);
void Undo_RecordDeletedKey(NodeHeader* element, int32_t curveId);
void Undo_RecordCurveValues(NodeHeader* element, int32_t curveId);
void Undo_RecordKeys(NodeHeader* element, int32_t curveId);
void Undo_RecordCurveTable(NodeHeader* element, int32_t curveId);
void Undo_RecordChannelCreation(NodeHeader* element, int32_t channelId);
void Undo_RecordChannelDeletion(NodeHeader* element, int32_t channelId);
void Undo_RecordChannelStaticValue(NodeHeader* element, int32_t channelId);
void Undo_RecordChannelFlags(NodeHeader* element, int32_t channelId);
void Undo_RecordParent(NodeHeader* element);

// ---- Bulk ----------------------------------------------------------------------------------------
// Modes: 1, 3 key lists; 2 deleted keys; 4 curve values; 5 key attribute a of key b; 6 curve tables;
// 7, 8, 9 key lists of channels with a flagged key, flag bit 31, a flagged main curve.
void Undo_RecordChannels(NodeHeader* element, int32_t a, int32_t b, int16_t category, int16_t mode);
// Modes 1, 3 key lists; 10 creation; 11 deletion; over the folder's contents from the last back.
void Undo_RecordChannelFolder(ChannelRecord* folder, bool alsoFolder, int32_t mode);
bool Elem_HasFlaggedChannel(NodeHeader* element);
bool Elem_HasChannelMatching(NodeHeader* element, int32_t test);

// Keys sorted, times and tangents re-derived, in every curve of every element with channels.
void Scene_RebuildAllCurves();
