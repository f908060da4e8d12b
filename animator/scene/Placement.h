// Placement of a full element under its parent: recomposing its matrices from its animation matrix,
// its link record and its parent's matrices (link types 1 and 2), the world matrix of its icon, the
// world-to-local rotation, and attaching or detaching a parent while keeping the world placement.
// Every operation takes any record; a null record or one that is not a full element is left alone.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "animator/scene/TransformBlocks.h"

// Link flag bits read or written by the placement.
enum PlacementFlagBit : int16_t {
    kLinkNoInheritedScale = 0,
    kLinkTranslationOnly = 1,
    kLinkRotationOnly = 2,
    kLinkNoScale = 3,
    kLinkOnWithParent = 6,
    kLinkDeformedWithParent = 7,
    kLinkIgnoreParentDeform = 8,
    kLinkAnimationFirst = 31,   // link type 1: the animation matrix comes before prer
};

// Recomputes the accumulated scale and T2, T5, T6, T7 from the link and the parent; link type 0: nothing.
void Hier_RelinkToParent(NodeHeader* element);
// The compositions of the two link types. With an output matrix they run in the chain form (no
// animation matrix, no deformation) and copy T6 to it.
void Link_ComposeType1(NodeHeader* element, NodeHeader* parent, double out[4][4]);
void Link_ComposeType2(NodeHeader* element, NodeHeader* parent, double out[4][4]);
// (1, 1, 1) when link flag bit 3 is set, else the record's accumulated scale.
void Link_ScaleVector(uint32_t linkFlags, const TransformRecord* record, double out[3]);
// The pivot of link type 1; without params the given v is kept (no parent, or bit 2) or carried.
void Link_Type1Pivot(uint32_t linkFlags, const TransformParams* params, NodeHeader* parent,
                     const TransformRecord* parentRecord, double v[3]);
// Carries the link point through the parent's deformation; matrix may be null.
void Link_FollowDeformation(NodeHeader* parent, const TransformParams* params, double pivot[3], double matrix[4][4]);

// The matrix with which the element's icon is drawn and picked. Link types other than 1 and 2 have no
// pivot and no parent part: their world matrix is prer alone, carried through the link frame.
void Hier_ComputeWorldMatrix(NodeHeader* element, double out[4][4]);
// The matrix that turns world-space directions into the element's rotation frame.
void Hier_WorldToLocalMatrix(NodeHeader* element, double out[4][4]);
// Rewrites poff and prer so the placement stays under the new parent (null: none), sets the parent and
// link flag bit 31; the caller rebuilds the links and relinks.
void Hier_AttachKeepingPlacement(NodeHeader* element, NodeHeader* newParent);
// For an element with a parent: rewrites poff and prer for a placement without parent, drops
// constraint type 9, removes the parent, sets bit 31 and relinks.
void Hier_DetachKeepingPlacement(NodeHeader* element);
// The chain form: the composition without the animation matrices, from the root down to the element.
void Hier_ComposeChainStep(NodeHeader* element, double out[4][4]);
void Hier_ComputeChainMatrix(NodeHeader* element, double out[4][4]);
