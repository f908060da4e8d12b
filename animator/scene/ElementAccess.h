// Accessors of an element's common part: name, label and flag word, the selection bit, the transform
// blocks and the matrices derived from them, the owned lists, the channel-layout word, the rotation
// order, the motion-path display bits, the model link and queries built on them. Every accessor takes
// any record: for a null record or one of a category it does not apply to, getters give null, 0,
// false, the default block or the identity matrix, and setters do nothing.
#pragma once
#include <cstdint>

#include "animator/scene/ElementRecord.h"
#include "framework/util/FWString.h"
#include "util/CountedStrings.h"

// Flag word bits.
enum ElementFlagBit : int16_t {
    kElemActive = 0,          // categories 1-4
    kElemHidden = 1,          // 3-4 (small elements always read as hidden)
    kElemNoKeying = 2,        // 3-4
    kElemMarked = 16,         // 1-4
    kElemDuplicateMark = 17,  // 1-4
    kElemRemoving = 18,       // 1-4
    kElemFlag19 = 19,         // 4
    kElemSavedRendered = 20,  // 4
    kElemFlag21 = 21,         // 4
    kElemRendered = 29,       // 4 (read: 1-2 always true, 3 always false)
    kElemFlag30 = 30,         // 3-4
};

// Channel-layout fields (4 bits each) and their values.
enum ChannelLayoutGroup : int16_t { kLayoutPosition = 0, kLayoutRotation = 1, kLayoutSecond = 2, kLayoutScale = 3 };
int32_t Elem_LayoutField(uint32_t layoutWord, int16_t group);

// ---- Name, label, flag word ----
void Elem_SetNameCounted(NodeHeader* element, const PStr* name);   // longer names are cut to 31 characters
void Elem_SetName(NodeHeader* element, const FWString& name);
void Elem_GetNameCounted(const NodeHeader* element, PStr* out);     // out holds at least 32 bytes
void Elem_GetName(const NodeHeader* element, FWString& out);
void Elem_SetFlagWord(NodeHeader* element, uint32_t flags);
uint32_t Elem_GetFlagWord(const NodeHeader* element);
void Elem_SetLabel(NodeHeader* element, int32_t label);
int32_t Elem_GetLabel(const NodeHeader* element);

void Elem_SetActive(NodeHeader* element, uint8_t on);
bool Elem_IsActive(const NodeHeader* element);
void Elem_SetHidden(NodeHeader* element, uint8_t on);
bool Elem_IsHidden(const NodeHeader* element);
void Elem_SetNoKeying(NodeHeader* element, uint8_t on);
bool Elem_IsNoKeying(const NodeHeader* element);
void Elem_SetMarked(NodeHeader* element, uint8_t on);
bool Elem_IsMarked(const NodeHeader* element);
void Elem_SetDuplicateMark(NodeHeader* element, uint8_t on);
bool Elem_IsDuplicateMark(const NodeHeader* element);
void Elem_SetRemoving(NodeHeader* element, uint8_t on);
bool Elem_IsRemoving(const NodeHeader* element);
void Elem_SetFlag19(NodeHeader* element, uint8_t on);
bool Elem_GetFlag19(const NodeHeader* element);
void Elem_SetSavedRendered(NodeHeader* element, uint8_t on);
bool Elem_GetSavedRendered(const NodeHeader* element);
void Elem_SetFlag21(NodeHeader* element, uint8_t on);
bool Elem_GetFlag21(const NodeHeader* element);
void Elem_SetRendered(NodeHeader* element, uint8_t on);
bool Elem_IsRendered(const NodeHeader* element);
void Elem_SetFlag30(NodeHeader* element, uint8_t on);
bool Elem_GetFlag30(const NodeHeader* element);

void Elem_SetSelected(NodeHeader* element, uint8_t on);   // bit 0 of the per-record word, any record
bool Elem_IsSelected(const NodeHeader* element);

// Gives the scene list (and through it the undo journal, the channel definitions and the auto-key
// code) these accessors for the flag word, the channel list and the selection. Start-up calls it once,
// before the first element joins the scene.
void Elem_InstallSceneAccess();

// ---- Blocks and matrices (full elements) ----
void Elem_SetTransformParams(NodeHeader* element, const TransformParams* block);
void Elem_GetTransformParams(const NodeHeader* element, TransformParams* out);
void Elem_SetBlock200(NodeHeader* element, const LinkConstraint* block);
void Elem_GetBlock200(const NodeHeader* element, LinkConstraint* out);
void Elem_SetTransformRecord(NodeHeader* element, const TransformRecord* record);
void Elem_GetTransformRecord(const NodeHeader* element, TransformRecord* out);
void Elem_SetTransformMatrix(NodeHeader* element, const double m[4][4]);   // matrix 6
void Elem_GetTransformMatrix(const NodeHeader* element, double out[4][4]);
bool Elem_GetAxisMatrix(const NodeHeader* element, double out[4][4]);     // true when not the identity
bool Elem_HasAxis(const NodeHeader* element);
void Elem_GetXformMatrix2(const NodeHeader* element, double out[4][4]);
void Elem_GetXformMatrix3(const NodeHeader* element, double out[4][4]);
void Elem_GetXformMatrix5(const NodeHeader* element, double out[4][4]);
void Elem_GetXformMatrix7(const NodeHeader* element, double out[4][4]);
// Identity translated by the block's position, then multiplied by matrix 6; false (out untouched) for null.
bool Elem_GetPlacementMatrix(const NodeHeader* element, double out[4][4]);
void Elem_GetAxisTransformMatrix(const NodeHeader* element, double out[4][4]);
void Elem_GetViewMatrix(const NodeHeader* element, double out[4][4]);    // inverse of matrix 6, scaled (1, -1, 1)
void Elem_GetViewMatrix9(const NodeHeader* element, double out[4][4]);

// ---- Owned lists and pointers (replacing a pointer never frees the old list) ----
IntervalRecord* Elem_GetIntervalList1(const NodeHeader* element);   // attach
void Elem_SetIntervalList1(NodeHeader* element, IntervalRecord* list);
IntervalRecord* Elem_GetIntervalList2(const NodeHeader* element);   // look-at
void Elem_SetIntervalList2(NodeHeader* element, IntervalRecord* list);
IntervalRecord* Elem_GetIntervalList3(const NodeHeader* element);   // auto-roll
void Elem_SetIntervalList3(NodeHeader* element, IntervalRecord* list);
NodeHeader* Elem_GetMorphs(const NodeHeader* element);              // categories 3-4
void Elem_SetMorphs(NodeHeader* element, NodeHeader* list);
void* Elem_GetDeformer(const NodeHeader* element);
void Elem_SetDeformer(NodeHeader* element, void* instance);
void* Elem_GetDeformCache(const NodeHeader* element);
void Elem_SetDeformCache(NodeHeader* element, void* cache);
void* Elem_GetBlurDeformCache(const NodeHeader* element);
void Elem_SetBlurDeformCache(NodeHeader* element, void* cache);
ChannelRecord* Elem_GetChannels(const NodeHeader* element);          // categories 3-4
void Elem_SetChannels(NodeHeader* element, ChannelRecord* list);
NodeHeader* Elem_GetTextureMaps(const NodeHeader* element);          // categories 3-4
void Elem_SetTextureMaps(NodeHeader* element, NodeHeader* list);

// ---- Other fields of full elements ----
uint32_t Elem_GetChannelLayout(const NodeHeader* element);
void Elem_SetChannelLayoutWord(NodeHeader* element, uint32_t word);
void Elem_UpdateChannelLayout(NodeHeader* element);   // from the transform channel ids present
int32_t Elem_GetRotationOrder(const NodeHeader* element);
void Elem_SetRotationOrder(NodeHeader* element, int32_t order);
bool Elem_ShowsMotionPath(const NodeHeader* element, int16_t which);   // 1 position, 2 rotation
void Elem_SetShowMotionPath(NodeHeader* element, int16_t which, bool on);
// Every output and input is optional (null skips it).
void Elem_GetModelLink(const NodeHeader* element, ModelLinkRecord** link, int32_t* word1, int32_t* word2,
                       int32_t* word3);
void Elem_SetModelLink(NodeHeader* element, ModelLinkRecord* const* link, const int32_t* word1, const int32_t* word2,
                       const int32_t* word3);

// ---- Queries ----
bool Elem_HasMorphs(const NodeHeader* element);
bool Elem_ModelHasMorphs(const NodeHeader* element);
bool Elem_HasActiveDeformer(const NodeHeader* element);
NodeHeader* Elem_FindDeformerSource(const NodeHeader* element);
bool Elem_HasInheritedDeformer(const NodeHeader* element);
bool Elem_IsHiddenInLayout(const NodeHeader* element);
bool Elem_IsCollapsed(const NodeHeader* element);
