// The deformer stack of an element as one blob (its own deformation first, then those it inherits from
// its ancestors, each in its owner's space), and bringing a deformation's regions and amounts up to date
// from their channels.
#pragma once

#include <cstdint>

struct DeformBlobBuffer;
struct Deformation;
struct NodeHeader;

// Clears and opens the buffer and writes the element's stack; false when the element has neither an active
// nor an inherited deformer, or the buffer cannot be opened.
bool Deform_BuildDeformerStack(NodeHeader* element, DeformBlobBuffer* set);
// Reads every region's six channels and every deformer's amount from the element's channels (values of
// missing channels stay), rebuilds the region matrices and lets each deformer read its own channels.
void Deform_ReadRegionChannels(Deformation* deformation);
// True when walking up from the element reaches the ancestor through elements that all inherit deformation.
bool Deform_InheritsFrom(const NodeHeader* ancestor, const NodeHeader* element);
