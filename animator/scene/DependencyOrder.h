// Dependency order of the scene's elements: the graph built afresh from parents, aim targets, IK
// handles and linked lights and materials, its topological walk (a failed walk is the cycle test of the
// link commands), the order list that carries the result, and the updates run in that order.
// Single user-interface thread: the graph keeps node numbers in the elements' scratch words, so only
// one graph may exist at a time; every way out of a build clears them again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/NodeHeader.h"

// Edge types: the predecessor comes first in the order.
enum DepEdgeKind : int32_t {
    kDepEdgeNone = 0,        // a marked element without incoming edges
    kDepEdgeParent = 1,      // parent -> child
    kDepEdgeTarget = 2,      // target -> the element aiming at it
    kDepEdgeChainTop = 3,    // IK handle -> top element of its chain
    kDepEdgeChainStart = 4,  // IK handle -> start (tip) element of its chain
    kDepEdgeSource = 5,      // light lending its parameters, or linked material -> follower
};

struct ElementOrderEntry {
    NodeHeader* element;
    NodeHeader* predecessor;   // null for an element with no dependency
    int32_t edgeType;
};

class DepGraph;

// Elements in dependency order with their edge types; one entry per incoming dependency.
class ElementOrderList {
public:
    ElementOrderList() = default;
    ElementOrderList(NodeHeader* element, DepGraph& graph);
    ~ElementOrderList();
    ElementOrderList(const ElementOrderList&) = delete;
    ElementOrderList& operator=(const ElementOrderList&) = delete;

    ElementOrderEntry* At(int32_t index) { return &entries[index]; }   // no range check
    const ElementOrderEntry* At(int32_t index) const { return &entries[index]; }
    int32_t Count() const { return count; }
    // Walks the graph for the element (null: everything); on success replaces the content and gives
    // true; a cycle or a failed allocation gives false and keeps the old content.
    bool Fill(NodeHeader* element, DepGraph& graph);
    void Assign(const ElementOrderList& other);   // an empty other leaves this list unchanged
    bool Equals(const ElementOrderList& other) const;
    bool Differs(const ElementOrderList& other) const { return !Equals(other); }
    // Keeps the entries from the first whose element satisfies the predicate; false when none does.
    bool DropLeading(bool (*predicate)(NodeHeader* element));

private:
    void Replace(const ElementOrderEntry* from, int32_t n);
    int32_t count = 0;
    ElementOrderEntry* entries = nullptr;
};

class DepGraph {
public:
    using SetNode = void (*)(NodeHeader* element, int32_t node);
    using GetNode = int32_t (*)(const NodeHeader* element);
    DepGraph(SetNode set, GetNode get);
    ~DepGraph();   // clears the scratch word of every node's element
    DepGraph(const DepGraph&) = delete;
    DepGraph& operator=(const DepGraph&) = delete;

    int32_t NodeIndex(NodeHeader* element);   // 1-based; made on demand
    void AddEdge(NodeHeader* from, NodeHeader* to, int32_t edgeType);
    void MarkFrom(int32_t node);
    bool Walk(NodeHeader* element);
    int32_t OutputCount() const { return int32_t(output.size()); }
    ElementOrderEntry OutputAt(int32_t index) const { return output[size_t(index)]; }

private:
    struct Node {
        NodeHeader* element;
        int32_t incoming;   // 1-based link number of the chain head; 0 none
        int32_t outgoing;
        int16_t inDegree;
        int16_t mark;
    };
    struct Edge {
        int32_t from, to, type;
    };
    struct Link {
        int32_t edge, next;
    };
    void Emit(int32_t node);
    int32_t NewLink(int32_t edge, int32_t next);

    SetNode setNode;
    GetNode getNode;
    std::vector<Node> nodes;
    std::vector<Edge> edges;
    std::vector<Link> links;
    std::vector<ElementOrderEntry> output;
};

// The graph of the whole scene, filled into the order for the element (only what depends on it) or,
// with null, for the whole scene. Refuses (false, order untouched) elements of categories other than
// 3 and 4; false on a cycle.
bool Dep_BuildOrder(NodeHeader* element, ElementOrderList& order);
bool Hier_ListFromOrder(ElementList* list, const ElementOrderList& order);
bool Hier_ListFromOrderForLayout(ElementList* list, const ElementOrderList& order);
bool Hier_ListDependents(ElementList* list, NodeHeader* element);
void Dep_ApplyOrder(const ElementOrderList* order);   // null: nothing
void Hier_UpdateDependents(NodeHeader* element);      // null: nothing
void Hier_UpdateAll();
void Hier_UpdateTree(NodeHeader* element);
void Hier_ApplyDependents(NodeHeader* element);
