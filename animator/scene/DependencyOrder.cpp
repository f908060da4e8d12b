// Dependency order and the updates that run in it.
#include "animator/scene/DependencyOrder.h"

#include <algorithm>
#include <new>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementIntervals.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/Placement.h"
#include "animator/scene/SceneList.h"
#include "util/UserFeedback.h"

namespace {

void SetScratch(NodeHeader* element, int32_t node) { element->word5 = uint32_t(node); }
int32_t GetScratch(const NodeHeader* element) { return int32_t(element->word5); }

}  // namespace

// ---- ElementOrderList ----

ElementOrderList::ElementOrderList(NodeHeader* element, DepGraph& graph) { Fill(element, graph); }

ElementOrderList::~ElementOrderList() { delete[] entries; }

void ElementOrderList::Replace(const ElementOrderEntry* from, int32_t n) {
    ElementOrderEntry* fresh = new ElementOrderEntry[size_t(n > 0 ? n : 0)];
    std::copy(from, from + n, fresh);
    delete[] entries;
    entries = fresh;
    count = n;
}

bool ElementOrderList::Fill(NodeHeader* element, DepGraph& graph) {
    try {
        if (!graph.Walk(element)) return false;
        std::vector<ElementOrderEntry> all;
        for (int32_t i = 0; i < graph.OutputCount(); ++i) all.push_back(graph.OutputAt(i));
        Replace(all.data(), int32_t(all.size()));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void ElementOrderList::Assign(const ElementOrderList& other) {
    if (!other.entries || &other == this) return;
    try {
        Replace(other.entries, other.count);
    } catch (const std::bad_alloc&) {
    }
}

bool ElementOrderList::Equals(const ElementOrderList& other) const {
    if (count != other.count) return false;
    if (count < 1) return true;
    if (!entries || !other.entries) return false;
    for (int32_t i = 0; i < count; ++i) {
        const ElementOrderEntry& a = entries[i];
        const ElementOrderEntry& b = other.entries[i];
        if (a.element != b.element || a.predecessor != b.predecessor || a.edgeType != b.edgeType) return false;
    }
    return true;
}

bool ElementOrderList::DropLeading(bool (*predicate)(NodeHeader*)) {
    if (!entries || !predicate) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!predicate(entries[i].element)) continue;
        std::vector<ElementOrderEntry> rest(entries + i, entries + count);
        Replace(rest.data(), int32_t(rest.size()));
        return true;
    }
    return false;
}

// ---- DepGraph ----

DepGraph::DepGraph(SetNode set, GetNode get) : setNode(set), getNode(get) {}

DepGraph::~DepGraph() {
    for (const Node& n : nodes) setNode(n.element, 0);
}

int32_t DepGraph::NodeIndex(NodeHeader* element) {
    if (const int32_t n = getNode(element)) return n;
    nodes.push_back(Node{element, 0, 0, 0, 0});
    const int32_t n = int32_t(nodes.size());
    setNode(element, n);
    return n;
}

int32_t DepGraph::NewLink(int32_t edge, int32_t next) {
    links.push_back(Link{edge, next});
    return int32_t(links.size());
}

void DepGraph::AddEdge(NodeHeader* from, NodeHeader* to, int32_t edgeType) {
    const int32_t a = NodeIndex(from);
    if (!to) return;
    const int32_t b = NodeIndex(to);
    edges.push_back(Edge{a, b, edgeType});
    const int32_t edge = int32_t(edges.size());
    nodes[size_t(a - 1)].outgoing = NewLink(edge, nodes[size_t(a - 1)].outgoing);
    nodes[size_t(b - 1)].incoming = NewLink(edge, nodes[size_t(b - 1)].incoming);
    ++nodes[size_t(b - 1)].inDegree;
}

void DepGraph::MarkFrom(int32_t node) {
    // An explicit stack: a long chain of parents must not exhaust the call stack.
    std::vector<int32_t> pending{node};
    while (!pending.empty()) {
        const int32_t n = pending.back();
        pending.pop_back();
        Node& x = nodes[size_t(n - 1)];
        if (x.mark) continue;
        x.mark = 1;
        for (int32_t l = x.outgoing; l; l = links[size_t(l - 1)].next)
            pending.push_back(edges[size_t(links[size_t(l - 1)].edge - 1)].to);
    }
}

void DepGraph::Emit(int32_t first) {
    // Depth-first as the recursive form: a node's newly free successors are emitted at once, in the
    // order of its outgoing chain, before the node's later successors.
    struct Frame {
        int32_t node;
        int32_t link;   // next outgoing link still to visit
    };
    auto enter = [this](int32_t n) -> Frame {
        Node& x = nodes[size_t(n - 1)];
        if (x.mark) {
            if (!x.incoming) {
                output.push_back(ElementOrderEntry{x.element, nullptr, kDepEdgeNone});
            } else {
                for (int32_t l = x.incoming; l; l = links[size_t(l - 1)].next) {
                    const Edge& e = edges[size_t(links[size_t(l - 1)].edge - 1)];
                    output.push_back(ElementOrderEntry{x.element, nodes[size_t(e.from - 1)].element, e.type});
                }
            }
        }
        x.inDegree = -1;
        return Frame{n, x.outgoing};
    };
    std::vector<Frame> stack{enter(first)};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (!top.link) {
            stack.pop_back();
            continue;
        }
        const Link link = links[size_t(top.link - 1)];
        top.link = link.next;
        const int32_t to = edges[size_t(link.edge - 1)].to;
        if (--nodes[size_t(to - 1)].inDegree == 0) stack.push_back(enter(to));
    }
}

bool DepGraph::Walk(NodeHeader* element) {
    if (element) {
        const int32_t n = getNode(element);
        if (n) MarkFrom(n);
    } else {
        for (Node& n : nodes) n.mark = 1;
    }
    output.clear();
    bool heldBack = false;
    for (;;) {
        int32_t emitted = 0;
        heldBack = false;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].inDegree == 0) {
                Emit(int32_t(i + 1));
                ++emitted;
            } else if (nodes[i].inDegree > 0) {
                heldBack = true;
            }
        }
        if (!emitted) break;
    }
    return !heldBack;
}

// ---- Building and using orders ----

bool Dep_BuildOrder(NodeHeader* element, ElementOrderList& order) {
    if (element) {
        const int16_t category = Node_GetCategory(element);
        if (category != kCategorySmall && category != kCategoryFull) return false;
    }
    try {
        DepGraph graph(SetScratch, GetScratch);
        for (NodeHeader* r = Scene_FirstWithChannels(); r; r = Scene_NextWithChannels(r)) {
            NodeHeader* h = Node_GetAttachment(r, kAttachChainEnd);
            if (h && h != r) {
                graph.AddEdge(h, r, kDepEdgeChainTop);
                if (NodeHeader* s = IKHandle_GetStartElement(h)) graph.AddEdge(h, s, kDepEdgeChainStart);
            }
            if (NodeHeader* x = Node_GetAttachment(r, kAttachLinked)) {
                if (Node_GetKind(x) == kKindLight) graph.AddEdge(x, r, kDepEdgeSource);
                else if (Node_GetKind(x) == kKindMaterial && Group_GetLinkMode(r) == 1) graph.AddEdge(x, r, kDepEdgeSource);
            }
            if (NodeHeader* t = Node_GetAttachment(r, kAttachAimTarget)) graph.AddEdge(t, r, kDepEdgeTarget);
            if (NodeHeader* p = Node_GetParent(r)) graph.AddEdge(p, r, kDepEdgeParent);
            else if (!Node_GetFirstChild(r)) graph.AddEdge(r, nullptr, kDepEdgeNone);
        }
        return order.Fill(element, graph);
    } catch (const std::bad_alloc&) {
        return false;   // the graph's destructor has cleared the scratch words
    }
}

bool Hier_ListFromOrder(ElementList* list, const ElementOrderList& order) {
    Stack_Clear(list);
    Scene_SetFlagAll(kElemMarked, false);
    try {
        for (int32_t i = 0; i < order.Count(); ++i) {
            NodeHeader* e = order.At(i)->element;
            if (Elem_IsMarked(e)) continue;
            Stack_Push(list, e);
            Elem_SetMarked(e, 1);
        }
        Hier_AppendFullByFlag(list, kElemMarked, 0);
        if (NodeHeader* scene = Scene_FirstOfKind(kKindSingleton)) Stack_Push(list, scene);
    } catch (...) {
        Hier_ListFree(list);
        Scene_SetFlagAll(kElemMarked, false);
        return false;
    }
    Scene_SetFlagAll(kElemMarked, false);
    return true;
}

bool Hier_ListFromOrderForLayout(ElementList* list, const ElementOrderList& order) {
    return Hier_ListFromOrder(list, order);
}

bool Hier_ListDependents(ElementList* list, NodeHeader* element) {
    ElementOrderList order;
    if (Dep_BuildOrder(element, order) && Hier_ListFromOrder(list, order)) return true;
    Hier_ListFree(list);
    return false;
}

void Dep_ApplyOrder(const ElementOrderList* order) {
    if (!order) return;
    for (int32_t i = 0; i < order->Count(); ++i) {
        const ElementOrderEntry& entry = *order->At(i);
        NodeHeader* e = entry.element;
        NodeHeader* p = entry.predecessor;
        if (Node_GetKind(e) == kKindIKHandle) IKHandle_UpdateRebuildFlag(e);
        if (entry.edgeType == kDepEdgeTarget) {
            Elem_RebuildTransform(e);
        } else if (entry.edgeType == kDepEdgeChainTop) {
            IKHandle_UpdateRebuildFlag(p);
            IKHandle_RebuildChain(p);
        }
        if (entry.edgeType != kDepEdgeChainStart) {
            Hier_RelinkToParent(e);
        } else if (IKHandle_IsSolvable(p)) {
            Elem_RebuildTransform(p);
            Hier_RelinkToParent(p);
        }
        if (Node_GetKind(e) == kKindLight) Light_UpdateRenderRecord(e);
    }
}

namespace {
void UpdateFrom(NodeHeader* element) {
    ElementOrderList order;
    if (!Dep_BuildOrder(element, order)) return;
    ElementList list;
    if (Hier_ListFromOrder(&list, order)) {
        for (int32_t i = 0; i <= Hier_ListLastIndex(&list); ++i) {
            User_SpinCursor();
            NodeHeader* e = Hier_ListAt(&list, i);
            if (!Elem_HasActiveParentIntervals(e)) Elem_RebuildTransform(e);
        }
    }
    Hier_ListFree(&list);
    Dep_ApplyOrder(&order);
}
}  // namespace

void Hier_UpdateDependents(NodeHeader* element) {
    if (element) UpdateFrom(element);
}

void Hier_UpdateAll() { UpdateFrom(nullptr); }

void Hier_UpdateTree(NodeHeader* element) { Hier_UpdateDependents(Node_GetRoot(element)); }

void Hier_ApplyDependents(NodeHeader* element) {
    ElementOrderList order;
    if (Dep_BuildOrder(element, order)) Dep_ApplyOrder(&order);
}
