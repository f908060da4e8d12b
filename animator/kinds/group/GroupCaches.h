// A group's deformed-geometry caches: the morphed and deformed copies of its mesh's points and normals
// (and of its extent outline) that the views, previews and model plug-ins read for the current frame.
// A cache is built (state 1) by Group_UpdateDeformCaches for a morphed or deformed group, filled from
// the mesh and worked on (state 2) by the morph and deform steps, and freed when the group is neither.
#pragma once
#include <cstdint>

#include "animator/scene/GroupRecord.h"

// Builds or frees the three caches after a change of morphs, deformation, flip or geometry; the kind
// code (5) for the kind dispatcher. Nothing for a null group or one whose mesh has no points.
int16_t Group_UpdateDeformCaches(NodeHeader* group);

bool Group_PointsNeedMorph(const NodeHeader* group);
bool Group_NormalsNeedMorph(const NodeHeader* group);
bool Group_PointsNeedDeform(const NodeHeader* group);
bool Group_NormalsNeedDeform(const NodeHeader* group);

// Fill the cache from the mesh and blend the morphs in (the group's own, else its model's); the points
// step also makes the extent the bounds of the morphed points. False when the morphs could not be
// applied (the flag then stays set).
bool Group_MorphPoints(NodeHeader* group);
bool Group_MorphNormals(NodeHeader* group);
// Apply the group's own deformation to the filled cache (the level becomes -1 when it worked). Normals
// are deformed only while the program-wide deform-normals option is on.
bool Group_DeformPoints(NodeHeader* group);
bool Group_DeformNormals(NodeHeader* group);
void Group_SetDeformNormalsOption(bool on);   // off until the deformation dialog turns it on
bool Group_DeformNormalsOption();

// The record's cache arrays: freed by the group's free, duplicated by its copy.
void GroupCache_FreeAll(GroupElementRecord* group);
void GroupCache_CopyAll(const GroupElementRecord* source, GroupElementRecord* target);
