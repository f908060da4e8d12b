// Putting an element's time intervals into force, and the save-and-restore brackets that previews and
// bakes put around an element's parent, transform record and interval lists. Full elements only;
// every operation does nothing for other records and when the list it works on is null.
#pragma once
#include <cstdint>

#include "animator/scene/ElementRecord.h"

// The element's own parent, link flags, transform block and transform record into the attach head.
void Elem_SaveAttachBase(NodeHeader* element);
void Elem_RestoreAttachBase(NodeHeader* element);
// Interval n's element becomes the parent (link flag bit 3 set); with keep in place the placement is
// recomputed so the element does not jump. The current index becomes n.
void Elem_ApplyAttachInterval(NodeHeader* element, int32_t n, bool keepInPlace);
bool Elem_IsAttachApplied(const NodeHeader* element);
void Elem_BeginLookAt(NodeHeader* element);
void Elem_ApplyLookAtInterval(NodeHeader* element, int32_t n);   // target under attachment key 4
void Elem_ClearLookAt(NodeHeader* element);

void Elem_SaveParent(NodeHeader* element);
void Elem_RestoreParent(NodeHeader* element, bool restore);   // false forgets the saved parent
// The saved copy is dropped silently when memory runs out.
void Elem_SaveTransformRecord(NodeHeader* element);
void Elem_RestoreTransformRecord(NodeHeader* element);
NodeHeader* Elem_GetSavedParent(const NodeHeader* element);
TransformRecord* Elem_GetSavedTransformRecord(const NodeHeader* element);
// The list moves to the saved slot and a copy takes its place.
void Elem_SaveIntervalList(NodeHeader* element, IntervalListKind which);
// True frees the current list and puts the saved one back; false frees the saved list.
void Elem_RestoreIntervalList(NodeHeader* element, IntervalListKind which, bool restore);
IntervalRecord* Elem_GetSavedIntervalList(const NodeHeader* element, IntervalListKind which);

// True when the element has a parent-interval list holding at least one interval: its transform is
// then rebuilt by the interval operations, not by the dependent updates.
bool Elem_HasActiveParentIntervals(const NodeHeader* element);
