// The hierarchy block of full elements (parent, derived child lists and counters, link data), the
// tree queries over it, and the attachment map of cross-links under 32-bit keys.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"

// Cross-links under a key: 1 the IK handle whose chain ends here, 2 the one whose chain starts here,
// 4 the aim target, 8 a linked element (a light's source light, a group's material), 16 a group's mesh
// (not owned: the program-wide mesh list owns it).
enum AttachmentKey : int32_t {
    kAttachChainEnd = 1,
    kAttachChainStart = 2,
    kAttachAimTarget = 4,
    kAttachLinked = 8,
    kAttachMesh = 16,
};

struct AttachmentEntry {
    int32_t key;
    NodeHeader* element;
};

// A growable array kept as plain fields, so an element record stays a plain record; the element
// kind's free operation releases it with AttachmentMap_Free.
struct AttachmentMap {
    AttachmentEntry* entries;
    int32_t count;
    int32_t capacity;
};
void AttachmentMap_Construct(AttachmentMap* map);   // empty, no storage
void AttachmentMap_Free(AttachmentMap* map);

// Bits of the link flag word that the scene core uses.
enum LinkFlagBit : int16_t {
    kLinkAttachParentPlaced = 3,
    kLinkInheritsDeformation = 7,
    kLinkHiddenInLayout = 14,
    kLinkCollapsed = 15,
    kLinkAutoRollAdded = 26,
    kLinkKeepOnRestore = 28,
};

struct HierarchyFields {
    NodeHeader* parent;        // null for a root; the one source of truth of the tree
    NodeHeader* firstChild;    // derived
    NodeHeader* nextSibling;   // derived
    uint32_t linkFlags;
    int32_t linkType;          // 1 or 2: how the element follows its parent's transform
    int32_t depth;             // derived: number of ancestors
    int32_t childCount;        // derived
    int32_t descendantCount;   // derived
    AttachmentMap attachments;
};

// The common beginning of a full element up to its hierarchy block. Full element records (category 4)
// begin with exactly these fields, so the hierarchy of any record can be found from its header.
struct FullElementHead {
    NodeHeader header;
    uint8_t name[32];     // counted string, at most 31 characters
    uint32_t flags;
    int32_t label;
    HierarchyFields hierarchy;
};

// The hierarchy block of a full element; null for null or a record of another category.
HierarchyFields* Node_GetHierarchy(NodeHeader* record);
const HierarchyFields* Node_GetHierarchy(const NodeHeader* record);

// Every operation below treats a null record or one that is not a full element as having no
// hierarchy: getters give null or 0, setters do nothing.
void Node_InitHierarchy(NodeHeader* record, int16_t kind);   // attachment map untouched
void Node_InitFull(NodeHeader* record, int16_t kind);        // also empties the attachment map

void Node_SetParent(NodeHeader* element, NodeHeader* parent);   // nothing derived is updated
NodeHeader* Node_GetParent(const NodeHeader* element);
void Node_SetLinkFlags(NodeHeader* element, uint32_t flags);
uint32_t Node_GetLinkFlags(const NodeHeader* element);
void Node_SetLinkType(NodeHeader* element, int32_t type);
int32_t Node_GetLinkType(const NodeHeader* element);
void Node_SetDepth(NodeHeader* element, int32_t depth);
int32_t Node_GetDepth(const NodeHeader* element);
void Node_SetChildCount(NodeHeader* element, int32_t count);
int32_t Node_GetChildCount(const NodeHeader* element);
void Node_SetDescendantCount(NodeHeader* element, int32_t count);
int32_t Node_GetDescendantCount(const NodeHeader* element);
NodeHeader* Node_GetFirstChild(const NodeHeader* element);
NodeHeader* Node_GetNextSibling(const NodeHeader* element);

NodeHeader* Node_GetChild(const NodeHeader* element, int32_t n);            // from 0
int32_t Node_GetChildIndex(const NodeHeader* element, const NodeHeader* child);   // from 1, 0 when absent
NodeHeader* Node_GetRoot(NodeHeader* element);
NodeHeader* Node_GetAncestorAtDepth(NodeHeader* element, int32_t depth);
NodeHeader* Node_CommonAncestor(NodeHeader* a, NodeHeader* b);
NodeHeader* Node_GetBranchUnder(NodeHeader* element, const NodeHeader* ancestor);
bool Node_IsAncestorOrSelf(const NodeHeader* candidate, const NodeHeader* element);

// The rebuild: reset every full element, then link every one with limit = full elements + 1.
void Node_ResetLinks(NodeHeader* element);
// Counts the element into its ancestors and pushes it at the front of its parent's child list;
// true (and not linked) when walking up the parents reaches limit steps: a cycle.
bool Node_LinkToParent(NodeHeader* element, int32_t limit);

NodeHeader* Node_GetAttachment(const NodeHeader* element, int32_t key);
// Replaces the entry under key (a null value removes it); returns the previous value.
NodeHeader* Node_SetAttachment(NodeHeader* element, NodeHeader* value, int32_t key);
