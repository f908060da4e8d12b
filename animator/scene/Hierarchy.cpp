// The hierarchy block of full elements, the tree queries over it, and the attachment map.
#include "animator/scene/Hierarchy.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include "util/Containers.h"
#include <type_traits>

static_assert(std::is_standard_layout_v<FullElementHead>, "full elements are plain records");
static_assert(offsetof(FullElementHead, header) == 0, "every record begins with its header");

namespace {
// Upward walks stop after this many steps, so parent pointers that form a cycle cannot hang a query.
constexpr int32_t kMaxWalk = 1 << 22;
}

void AttachmentMap_Construct(AttachmentMap* map) {
    if (map) *map = AttachmentMap{nullptr, 0, 0};
}

void AttachmentMap_Free(AttachmentMap* map) {
    if (!map) return;
    std::free(map->entries);
    *map = AttachmentMap{nullptr, 0, 0};
}

HierarchyFields* Node_GetHierarchy(NodeHeader* record) {
    if (!record || Node_GetCategory(record) != kCategoryFull) return nullptr;
    return &reinterpret_cast<FullElementHead*>(record)->hierarchy;
}

const HierarchyFields* Node_GetHierarchy(const NodeHeader* record) {
    return Node_GetHierarchy(const_cast<NodeHeader*>(record));
}

void Node_InitHierarchy(NodeHeader* record, int16_t kind) {
    if (!record) return;
    Node_Init(record, kind, kCategoryFull);
    record->recordWord = 0;
    HierarchyFields* h = Node_GetHierarchy(record);
    h->parent = nullptr;
    h->firstChild = nullptr;
    h->nextSibling = nullptr;
    h->linkFlags = 0;
    h->linkType = 1;
    h->depth = 0;
    h->childCount = 0;
    h->descendantCount = 0;
}

void Node_InitFull(NodeHeader* record, int16_t kind) {
    if (!record) return;
    Node_InitHierarchy(record, kind);
    Node_GetHierarchy(record)->attachments.count = 0;
}

// One setter and one getter per plain field.
using NodePointer = NodeHeader*;
#define HIERARCHY_FIELD(Name, field, Type)                                          \
    void Node_Set##Name(NodeHeader* element, Type value) {                          \
        if (HierarchyFields* h = Node_GetHierarchy(element)) h->field = value;      \
    }                                                                               \
    Type Node_Get##Name(const NodeHeader* element) {                                \
        const HierarchyFields* h = Node_GetHierarchy(element);                      \
        return h ? h->field : Type{};                                               \
    }
HIERARCHY_FIELD(Parent, parent, NodePointer)
HIERARCHY_FIELD(LinkFlags, linkFlags, uint32_t)
HIERARCHY_FIELD(LinkType, linkType, int32_t)
HIERARCHY_FIELD(Depth, depth, int32_t)
HIERARCHY_FIELD(ChildCount, childCount, int32_t)
HIERARCHY_FIELD(DescendantCount, descendantCount, int32_t)
#undef HIERARCHY_FIELD

NodeHeader* Node_GetFirstChild(const NodeHeader* element) {
    const HierarchyFields* h = Node_GetHierarchy(element);
    return h ? h->firstChild : nullptr;
}

NodeHeader* Node_GetNextSibling(const NodeHeader* element) {
    const HierarchyFields* h = Node_GetHierarchy(element);
    return h ? h->nextSibling : nullptr;
}

NodeHeader* Node_GetChild(const NodeHeader* element, int32_t n) {
    if (n < 0 || n >= Node_GetChildCount(element)) return nullptr;
    NodeHeader* child = Node_GetFirstChild(element);
    for (int32_t i = 0; i < n && child; ++i) child = Node_GetNextSibling(child);
    return child;
}

int32_t Node_GetChildIndex(const NodeHeader* element, const NodeHeader* child) {
    int32_t index = 1;
    for (NodeHeader* c = Node_GetFirstChild(element); c && index <= kMaxWalk; c = Node_GetNextSibling(c), ++index)
        if (c == child) return index;
    return 0;
}

NodeHeader* Node_GetRoot(NodeHeader* element) {
    if (!Node_GetHierarchy(element)) return nullptr;
    for (int32_t steps = 0; steps < kMaxWalk; ++steps) {
        NodeHeader* parent = Node_GetParent(element);
        if (!parent) break;
        element = parent;
    }
    return element;
}

NodeHeader* Node_GetAncestorAtDepth(NodeHeader* element, int32_t depth) {
    const int32_t own = Node_GetDepth(element);
    if (!Node_GetHierarchy(element) || depth < 0 || depth > own) return nullptr;
    for (int32_t d = own; d > depth && element; --d) element = Node_GetParent(element);
    return element;
}

bool Node_IsAncestorOrSelf(const NodeHeader* candidate, const NodeHeader* element) {
    if (!Node_GetHierarchy(element)) return false;
    for (int32_t steps = 0; element && steps < kMaxWalk; ++steps) {
        if (element == candidate) return true;
        element = Node_GetParent(element);
    }
    return false;
}

NodeHeader* Node_CommonAncestor(NodeHeader* a, NodeHeader* b) {
    if (!a || !b) return nullptr;
    for (int32_t steps = 0; a && steps < kMaxWalk; ++steps) {
        if (Node_IsAncestorOrSelf(a, b)) return a;
        a = Node_GetParent(a);
    }
    return nullptr;
}

NodeHeader* Node_GetBranchUnder(NodeHeader* element, const NodeHeader* ancestor) {
    if (!Node_GetHierarchy(element)) return nullptr;
    if (element == ancestor) return element;
    for (int32_t steps = 0; element && steps < kMaxWalk; ++steps) {
        NodeHeader* parent = Node_GetParent(element);
        if (parent == ancestor) return element;
        element = parent;
    }
    return nullptr;
}

void Node_ResetLinks(NodeHeader* element) {
    HierarchyFields* h = Node_GetHierarchy(element);
    if (!h) return;
    h->firstChild = nullptr;
    h->nextSibling = nullptr;
    h->depth = 0;
    h->childCount = 0;
    h->descendantCount = 0;
}

bool Node_LinkToParent(NodeHeader* element, int32_t limit) {
    HierarchyFields* h = Node_GetHierarchy(element);
    if (!h || !h->parent) return false;
    HierarchyFields* parent = Node_GetHierarchy(h->parent);
    if (!parent) return false;   // a parent that is not a full element has no child list
    ++parent->childCount;
    int32_t steps = 0;
    for (NodeHeader* a = h->parent; a; a = Node_GetParent(a)) {
        HierarchyFields* ah = Node_GetHierarchy(a);
        if (!ah) break;
        ++h->depth;
        ++ah->descendantCount;
        if (++steps >= limit) return true;
    }
    h->nextSibling = parent->firstChild;
    parent->firstChild = element;
    return false;
}

NodeHeader* Node_GetAttachment(const NodeHeader* element, int32_t key) {
    const HierarchyFields* h = Node_GetHierarchy(element);
    if (!h) return nullptr;
    for (int32_t i = 0; i < h->attachments.count; ++i)
        if (h->attachments.entries[i].key == key) return h->attachments.entries[i].element;
    return nullptr;
}

NodeHeader* Node_SetAttachment(NodeHeader* element, NodeHeader* value, int32_t key) {
    HierarchyFields* h = Node_GetHierarchy(element);
    if (!h) return nullptr;
    AttachmentMap& map = h->attachments;
    NodeHeader* previous = nullptr;
    for (int32_t i = 0; i < map.count; ++i) {
        if (map.entries[i].key == key) {
            previous = map.entries[i].element;
            std::memmove(map.entries + i, map.entries + i + 1, sizeof(AttachmentEntry) * size_t(map.count - i - 1));
            --map.count;
            break;
        }
    }
    if (value) {
        if (map.count == map.capacity) {
            const int32_t capacity = map.capacity ? map.capacity * 2 : 4;
            void* grown = std::realloc(map.entries, sizeof(AttachmentEntry) * size_t(capacity));
            if (!grown) throw AllocException(int32_t(sizeof(AttachmentEntry)) * capacity);
            map.entries = static_cast<AttachmentEntry*>(grown);
            map.capacity = capacity;
        }
        map.entries[map.count++] = AttachmentEntry{key, value};
    }
    return previous;
}
