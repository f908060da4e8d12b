// Matching a model's scene objects with the objects of its file again after a project is opened or
// merged: each group takes its header record and the positions of its geometry chunks anew, and the
// copies of a group (same object number) take the same data.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/Strm_Stream.h"

// The source code of the last FORM '3DFL' of the model's file: 1 for 'SRCE' 10, 32767 for another
// value, 0 without 'SRCE'. Read failures pass to the caller.
int32_t Fact_ReadSourceCode(const NodeHeader* model);

// Reads a FORM 'GRUP' body again into an existing group: its name and active state from 'GINF', and
// its mesh's chunk slots and kind word; a mesh whose chunks moved or changed drops its arrays so that
// the next load reads them again. The mesh is in use again afterwards.
void Fact_RefreshGroupGeometry(Strm_Stream& stream, int32_t size, NodeHeader* group, uint32_t* childCount,
                               uint32_t* descendantCount);
// Gives a copy of a group what was just reloaded into the source.
void Group_CopyReloadedData(const NodeHeader* source, NodeHeader* copy);

// Re-reads the model's file and re-matches its users by object number. False after a cancel (silent)
// or a failure (with the warning naming the file). The count of groups reloaded goes to `reloaded`.
bool Model_ReloadGroups(NodeHeader* model, int32_t* reloaded = nullptr);
// Every model with a file path; a failed model ends the whole operation with User_KeyCancelX.
void Models_ReloadGroups();
