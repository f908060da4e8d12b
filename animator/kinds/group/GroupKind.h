// The group element's kind functions (kind 5): creation with its channels, freeing, copying (with the
// mesh shared or duplicated), the channel table, the transform and the accessors the program uses.
#pragma once
#include <cstdint>

#include "animator/scene/GroupRecord.h"

struct MeshRecord;

// Installs the group's kind functions (after the scene's record kinds are registered). Also installs the
// deformation and morph services, since every group owns a deformation and may be morphed.
void Group_RegisterKind();

// ---- Kind functions -----------------------------------------------------------------------------------
// A new group: name (null: string 7 of list 30004), a deformation, rotation order 5, its channels, the
// values of a new group. Frees the partial record and rethrows when building throws.
NodeHeader* Group_Create(const char* name);
// Drops one use of the mesh and frees caches, data items, lists and the record; the model plug-in
// instances stay on the plug-in host's list. Null accepted.
void Group_Free(NodeHeader* group);
// The target (made by Group_Create) takes the source's settings; a plain group's copy shares its mesh,
// a plug-in group's gets its own copy of it. Frees the target and rethrows when copying throws.
void Group_Copy(const NodeHeader* source, NodeHeader* target);
bool Group_IsDrawable(const NodeHeader* group);   // active and made by no other group's plug-in
void Group_Update(NodeHeader* group);             // the transform from the channels' current values

// ---- Channel table (38 entries) ------------------------------------------------------------------------
void Group_CreateChannels(NodeHeader* group);
int32_t Group_ChannelNameIndex(int32_t id);
int32_t Group_ChannelListNameIndex(int32_t id);
int32_t Group_ChannelCount();                     // 38
int32_t Group_ChannelIdAt(int32_t n);             // 1-based; 0 outside 1..38
int32_t Group_ChannelTableIndex(int32_t id);      // 0..37, -1 outside the table
int32_t Group_CountChannelBits(const uint8_t* bits);
int32_t Group_FirstChannelBit(const uint8_t* bits);   // 0 when none
bool Group_TestChannelBit(const uint8_t* bits, int32_t id);
void Group_SetChannelBit(uint8_t* bits, int32_t id, bool on);

// ---- Transform --------------------------------------------------------------------------------------------
// Position, rotation angles (degrees), scale and pivot from the channels' current values.
void Group_GetTransformValues(const NodeHeader* group, double position[3], double rotation[3], double scale[3],
                              double pivot[3]);
// Translate by minus the pivot, rotate in the element's order, translate back by the pivot, then by the
// position; stored with the scale when one is given.
void Group_BuildTransform(NodeHeader* group, const double position[3], const double rotation[3],
                          const double scale[3], const double pivot[3]);
void Group_ResetTransform(NodeHeader* group);

// ---- Accessors (null groups answer null, false or 0) -------------------------------------------------------
PlugInstance* Group_GetModelPlugIn(const NodeHeader* group);
void Group_SetModelPlugIn(NodeHeader* group, PlugInstance* instance);
bool Group_HasModelPlugIn(const NodeHeader* group);
int32_t Group_GetModelGroupId(const NodeHeader* group);
bool Group_HasGeometry(const NodeHeader* group);
bool Group_HasOwnerGroup(const NodeHeader* group);
bool Group_HasRenderOptions(const NodeHeader* group);   // render-option bit 0, 1, 3 or 5
bool Group_InfoFlag16(const NodeHeader* group);
bool Group_InfoFlag17(const NodeHeader* group);
bool Group_InfoFlag18(const NodeHeader* group);
int32_t Group_GetDisplayStyle(const NodeHeader* group);   // 3 when the shading field is 15 (3 for null)
int32_t Group_GetDisplayParameter(const NodeHeader* group);
bool Group_UsesModelTexCoords(const NodeHeader* group);
bool Group_TexCoordsFlipX(const NodeHeader* group);
bool Group_TexCoordsFlipY(const NodeHeader* group);
bool Group_IsCompound(const NodeHeader* group);       // "~~" name and more than one child
bool Group_IsCompoundPart(const NodeHeader* group);   // the parent is a compound group
bool Group_HasMaterialLink(const NodeHeader* group);
NodeHeader* Group_GetMaterial(const NodeHeader* group);
void Group_SetMaterial(NodeHeader* group, NodeHeader* material);
int32_t Group_GetMaterialLinkMode(const NodeHeader* group);   // 0 without a material
void Group_SetMaterialLinkMode(NodeHeader* group, int32_t mode);
// The linked material when its link mode is 1, else the group itself.
NodeHeader* Group_AttributeSource(NodeHeader* group);
int32_t Group_GetShadingField(const NodeHeader* group);     // 'sflg' bits 8-11
bool Group_MirrorsScene(NodeHeader* group);
void Group_GetExtent(const NodeHeader* group, GroupExtent* out);   // empty, kind 1, for null
DLVectorArray* Group_GetDeformedPoints(const NodeHeader* group);
DLVectorArray* Group_GetDeformedNormals(const NodeHeader* group);
void Group_GetDeformedOutline(const NodeHeader* group, DLLinkArray** links, DLVectorArray** points);
// The target takes the source's model fields and shares its mesh (one more use).
void Group_ShareModelGeometry(const NodeHeader* source, NodeHeader* target);

// A new mesh (registered on the program-wide list, one use) holding copies of the source's arrays.
MeshRecord* Group_DuplicateMesh(const MeshRecord* source);
