// The element hierarchy over the scene: the rebuild of derived links from the parent pointers, the
// element list type, the list builders (all, full, subtree, hierarchy order, the cached bottom-up
// list), child and descendant walks, ancestor queries, and the project reader's link stream.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "util/Containers.h"

// A pointer stack of elements: index 0 first, top index last.
using ElementList = Stack;

int32_t Hier_ListLastIndex(const ElementList* list);
NodeHeader* Hier_ListAt(const ElementList* list, int32_t index);   // StackException 4 outside the list
void Hier_ListFree(ElementList* list);

// True when it stopped at a parent cycle.
bool Hier_RebuildLinks();

// Builders append unless they say they clear; the bool ones free the list and give false when the
// list cannot grow.
void Hier_AppendPlainAndSmall(ElementList* list);
void Hier_AppendFull(ElementList* list);
void Hier_AppendFullByFlag(ElementList* list, int16_t bit, int16_t value);
void Hier_AppendChildren(ElementList* list, const NodeHeader* element);
bool Hier_ListAllElements(ElementList* list);
bool Hier_ListFullElements(ElementList* list);
bool Hier_ListHierarchyOrder(ElementList* list);
// Pre-order, siblings and roots in scene order; every element followed by all its descendants.
bool Hier_CollectSubtree(ElementList* list, NodeHeader* element);
bool Hier_ListSubtreeAndSmall(ElementList* list, NodeHeader* element);

// The cached bottom-up list: the scene record (when set), then every full element right after all
// its descendants.
ElementList* Hier_GetBottomUpList();
void Hier_InvalidateBottomUpList();
void Hier_FreeBottomUpList();                 // program exit
void Hier_SetSceneRecord(NodeHeader* record);   // the kind-11 scene record, or null

// Walks keep their state in a list the caller owns; the first call clears it.
NodeHeader* Hier_FirstChild(NodeHeader* element, ElementList* work);
NodeHeader* Hier_NextChild(ElementList* work);
NodeHeader* Hier_FirstDescendant(NodeHeader* element, ElementList* work);
NodeHeader* Hier_NextDescendant(ElementList* work);

NodeHeader* Hier_TopOfUnbranchedChain(NodeHeader* element);
NodeHeader* Hier_TopOfUnbranchedChainBelowRoot(NodeHeader* element);
NodeHeader* Hier_FirstBranchBelow(NodeHeader* element);
NodeHeader* Hier_FirstSelectedAncestor(NodeHeader* element);   // Scene_ElementIsSelected
bool Hier_CollectLeaves(NodeHeader* element, ElementList* list);
void Hier_KeepSelectedBranches(ElementList* list, NodeHeader* element);

// Project reading: full elements arrive in pre-order, each with its number of children. The count
// stack holds plain numbers in its pointer slots.
void Hier_LinkStreamBegin(Stack* parents, Stack* counts);
bool Hier_LinkStreamNext(NodeHeader* element, int32_t childCount, Stack* parents, Stack* counts);
void Hier_LinkStreamEnd(Stack* parents, Stack* counts);
