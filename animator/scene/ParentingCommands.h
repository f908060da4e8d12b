// Parenting the selection to an element while every element keeps its world placement at the current
// time. The new hierarchy is tried first and refused when it makes a dependency cycle now or at any
// frame of the project; a committed change is one undo step.
#pragma once
#include <cstdint>

struct NodeHeader;

// What the command tells the user: item of string list 25102 (0: nothing to tell) and, for item 55,
// the frame of the cycle (0 when the links hold one now).
struct ParentingOutcome {
    int32_t alertItem = 0;
    int32_t frame = 0;
};

// Per element (nothing for an element that is not full or has a parent-interval list).
void Hier_ReparentKeepingPlacement(NodeHeader* element, NodeHeader* newParent, bool recordUndo);

// Over the selection.
void Hier_ReparentSelection(NodeHeader* newParent);
void Hier_SaveSelectionParents();
void Hier_SetSelectionParent(NodeHeader* newParent);
void Hier_RestoreSelectionParents();
void Hier_CountSelectionWithParentIntervals(int32_t* all, int32_t* withIntervals);

// True when the change was made. Nothing unless newParent is a full element and something is selected.
bool Hier_CmdParentSelection(NodeHeader* newParent, ParentingOutcome* outcome);
