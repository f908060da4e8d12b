// Model plug-ins of groups: the host callback through which a model plug-in adds vertices and facets to
// its group's mesh and reads other groups' geometry and records, the end of a generation, and the
// marking of plug-ins for regeneration. Geometry is kept in the mesh's in-memory arrays while it is made.
#pragma once
#include <cstdint>

#include "animator/scene/GroupRecord.h"

// Instance state bits.
enum ModelPlugInState : uint32_t {
    kModelGenerating = 1u << 0,     // between 'RSET' and the end of 'GENM'
    kModelLayoutChanged = 1u << 1,
    kModelSetupDue = 1u << 2,       // 'SETM' is due
    kModelRebuild = 1u << 3,        // the host runs 'RSET' itself before the next 'SETM'
    kModelFailed = 1u << 4,         // the last generation failed
    kModelChannelRebuild = 1u << 5,
    kModelPresized = 1u << 6,       // 'CFIG' pre-sized the vertex arrays
    kModelSwitchedOff = 1u << 31,
};

// Result codes of the group requests.
enum ModelHostResult : int32_t {
    kModelOk = 0,
    kModelNoMemory = 1,
    kModelBadBlock = 3,
    kModelNoMesh = 11000,
    kModelNoGeometry = 11002,
    kModelNoGroup = 12000,
};

// The callback put into every model plug-in instance of a group. The block's word 0 is the instance,
// which must be one the host made; groups in blocks are the handles 'GETG' gave out, checked before use.
int32_t Group_ModelHostCallback(uint32_t request, int32_t size, void* block);

// Ends a generation: on failure the mesh is emptied and the extent kept; otherwise the arrays are
// finished, the extent becomes the bounds of the points through the axis matrix and the facet counts are
// recomputed. The generation flags become 0 and state bit 4 tells the outcome. True when generated.
bool Group_FinishGeneration(NodeHeader* group, bool failed);

// Generates the group's geometry for a frame through its model plug-in: the host's own 'RSET' when a
// rebuild is marked, 'SETM' when due, 'GENM' while a generation is open, then the end of the generation.
// Nothing unless the group has a plug-in that is not switched off and the group is active. Returns
// whether the plug-in failed; `changed` (may be null) tells whether the edge list was built anew.
bool Group_GenerateModel(NodeHeader* group, int32_t frame, double time, double duration, int32_t* changed);

// Regeneration marking: the reason's state bit for the instance's capabilities.
void Group_MarkPlugInDirty(NodeHeader* element, int32_t reason);
void Group_MarkParentsPlugInsDirty(NodeHeader* element, int32_t reason);
// Clears the owner group of every group whose owner is the given group.
void Group_ForgetOwner(NodeHeader* group);
