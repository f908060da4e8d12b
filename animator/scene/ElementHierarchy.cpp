// The element hierarchy: derived links, element lists, walks and the link stream.
#include "animator/scene/ElementHierarchy.h"

#include "animator/scene/Hierarchy.h"
#include "animator/scene/SceneList.h"
#include "util/UserFeedback.h"

namespace {

ElementList gBottomUp;
bool gBottomUpDirty = true;
NodeHeader* gSceneRecord = nullptr;

NodeHeader* Pop(ElementList* list) { return static_cast<NodeHeader*>(Stack_Pop(list)); }

void PushChildren(ElementList* list, const NodeHeader* element) {
    for (NodeHeader* c = Node_GetFirstChild(element); c; c = Node_GetNextSibling(c)) Stack_Push(list, c);
}

template <class Fill>
bool Guarded(ElementList* list, Fill&& fill) {
    try {
        fill();
        return true;
    } catch (const StackException&) {
        Hier_ListFree(list);
        return false;
    }
}

}  // namespace

int32_t Hier_ListLastIndex(const ElementList* list) { return Stack_TopIndex(list); }
NodeHeader* Hier_ListAt(const ElementList* list, int32_t index) {
    return static_cast<NodeHeader*>(Stack_At(list, index));
}
void Hier_ListFree(ElementList* list) { Stack_Free(list); }

bool Hier_RebuildLinks() {
    int32_t n = 0;
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e), ++n) Node_ResetLinks(e);
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e))
        if (Node_LinkToParent(e, n + 1)) return true;
    return false;
}

void Hier_AppendPlainAndSmall(ElementList* list) {
    for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) {
        const int16_t c = Node_GetCategory(e);
        if (c == kCategoryPlain || c == kCategorySmall) Stack_Push(list, e);
    }
}

void Hier_AppendFull(ElementList* list) {
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e)) {
        User_SpinCursor();
        Stack_Push(list, e);
    }
}

void Hier_AppendFullByFlag(ElementList* list, int16_t bit, int16_t value) {
    if (bit < 0 || bit > 31) return;
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e)) {
        const uint32_t flags = Scene_ElementFlags(e);
        if (int16_t((flags >> bit) & 1u) != value) continue;
        Stack_Push(list, e);
        Scene_SetElementFlags(e, value ? (flags & ~(1u << bit)) : (flags | (1u << bit)));
    }
}

void Hier_AppendChildren(ElementList* list, const NodeHeader* element) { PushChildren(list, element); }

bool Hier_ListAllElements(ElementList* list) {
    Stack_Clear(list);
    return Guarded(list, [&] {
        Hier_AppendPlainAndSmall(list);
        Hier_AppendFull(list);
    });
}

bool Hier_ListFullElements(ElementList* list) {
    Stack_Clear(list);
    return Guarded(list, [&] { Hier_AppendFull(list); });
}

bool Hier_CollectSubtree(ElementList* list, NodeHeader* element) {
    Stack_Clear(list);
    ElementList work;
    const bool ok = Guarded(list, [&] {
        if (element) {
            Stack_Push(list, element);
            PushChildren(&work, element);
        } else {
            for (NodeHeader* e = Scene_LastFull(); e; e = Scene_PrevFull(e))
                if (!Node_GetParent(e)) Stack_Push(&work, e);
        }
        while (!Stack_IsEmpty(&work)) {
            NodeHeader* e = Pop(&work);
            Stack_Push(list, e);
            PushChildren(&work, e);
        }
    });
    Stack_Free(&work);
    return ok;
}

bool Hier_ListHierarchyOrder(ElementList* list) {
    if (!Hier_CollectSubtree(list, nullptr)) return false;
    const int32_t full = Stack_TopIndex(list) + 1;
    return Guarded(list, [&] {
        Hier_AppendPlainAndSmall(list);
        const int32_t rest = Stack_TopIndex(list) + 1 - full;
        if (full > 0 && rest > 0) Stack_SwapBlocks(list, 0, full, full, rest);
    });
}

bool Hier_ListSubtreeAndSmall(ElementList* list, NodeHeader* element) {
    if (!Hier_CollectSubtree(list, element)) return false;
    return Guarded(list, [&] {
        for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e))
            if (Node_GetCategory(e) == kCategorySmall) Stack_Push(list, e);
    });
}

ElementList* Hier_GetBottomUpList() {
    if (!gBottomUpDirty) return &gBottomUp;
    Hier_ListFree(&gBottomUp);
    if (Hier_CollectSubtree(&gBottomUp, nullptr)) {
        if (!Guarded(&gBottomUp, [] {
                if (gSceneRecord) Stack_Push(&gBottomUp, gSceneRecord);
            }))
            Hier_ListFree(&gBottomUp);
        Stack_Reverse(&gBottomUp);
    }
    gBottomUpDirty = false;
    return &gBottomUp;
}

void Hier_InvalidateBottomUpList() { gBottomUpDirty = true; }

void Hier_FreeBottomUpList() {
    Hier_ListFree(&gBottomUp);
    gBottomUpDirty = true;
}

void Hier_SetSceneRecord(NodeHeader* record) {
    gSceneRecord = record;
    gBottomUpDirty = true;
}

NodeHeader* Hier_FirstChild(NodeHeader* element, ElementList* work) {
    Stack_Clear(work);
    if (!element) return nullptr;
    try {
        PushChildren(work, element);
    } catch (const StackException&) {
        Hier_ListFree(work);
        return nullptr;
    }
    return Hier_NextChild(work);
}

NodeHeader* Hier_NextChild(ElementList* work) {
    if (Stack_IsEmpty(work)) {
        Hier_ListFree(work);
        return nullptr;
    }
    return Pop(work);
}

NodeHeader* Hier_FirstDescendant(NodeHeader* element, ElementList* work) {
    Stack_Clear(work);
    if (!element) return nullptr;
    try {
        PushChildren(work, element);
    } catch (const StackException&) {
        Hier_ListFree(work);
        return nullptr;
    }
    return Hier_NextDescendant(work);
}

NodeHeader* Hier_NextDescendant(ElementList* work) {
    if (Stack_IsEmpty(work)) {
        Hier_ListFree(work);
        return nullptr;
    }
    NodeHeader* e = Pop(work);
    try {
        PushChildren(work, e);
    } catch (const StackException&) {
        Hier_ListFree(work);
        return nullptr;
    }
    return e;
}

NodeHeader* Hier_TopOfUnbranchedChain(NodeHeader* element) {
    NodeHeader* p = Node_GetParent(element);
    if (!p || Node_GetChildCount(p) > 1) return nullptr;
    while (Node_GetParent(p) && Node_GetChildCount(Node_GetParent(p)) <= 1) p = Node_GetParent(p);
    return p;
}

NodeHeader* Hier_TopOfUnbranchedChainBelowRoot(NodeHeader* element) {
    NodeHeader* p = Node_GetParent(element);
    if (!p || Node_GetChildCount(p) > 1 || !Node_GetParent(p)) return nullptr;
    while (Node_GetParent(p) && Node_GetParent(Node_GetParent(p)) && Node_GetChildCount(Node_GetParent(p)) <= 1)
        p = Node_GetParent(p);
    return p;
}

NodeHeader* Hier_FirstBranchBelow(NodeHeader* element) {
    for (NodeHeader* e = element; e; e = Node_GetFirstChild(e)) {
        const int32_t children = Node_GetChildCount(e);
        if (children >= 2) return e;
        if (children == 0) return nullptr;
    }
    return nullptr;
}

NodeHeader* Hier_FirstSelectedAncestor(NodeHeader* element) {
    for (NodeHeader* p = Node_GetParent(element); p; p = Node_GetParent(p))
        if (Scene_ElementIsSelected(p)) return p;
    return nullptr;
}

bool Hier_CollectLeaves(NodeHeader* element, ElementList* list) {
    Stack_Clear(list);
    if (Node_GetDescendantCount(element) <= 1) return true;
    ElementList subtree;
    if (!Hier_CollectSubtree(&subtree, element)) {
        Hier_ListFree(list);
        return false;
    }
    const bool ok = Guarded(list, [&] {
        for (int32_t i = 0; i <= Stack_TopIndex(&subtree); ++i) {
            NodeHeader* e = Hier_ListAt(&subtree, i);
            if (Node_GetChildCount(e) == 0) Stack_Push(list, e);
        }
    });
    Stack_Free(&subtree);
    return ok;
}

void Hier_KeepSelectedBranches(ElementList* list, NodeHeader* element) {
    for (int32_t i = Stack_TopIndex(list); i >= 0; --i) {
        NodeHeader* e = Hier_ListAt(list, i);
        bool keep = Scene_ElementIsSelected(e);
        for (NodeHeader* p = Node_GetParent(e); p && p != element && !keep; p = Node_GetParent(p))
            keep = Scene_ElementIsSelected(p);
        if (!keep) Stack_RemoveAt(list, i);
    }
}

void Hier_LinkStreamBegin(Stack* parents, Stack* counts) {
    Stack_Clear(parents);
    Stack_Clear(counts);
}

bool Hier_LinkStreamNext(NodeHeader* element, int32_t childCount, Stack* parents, Stack* counts) {
    try {
        if (Stack_IsEmpty(counts)) {
            Node_SetParent(element, nullptr);
        } else {
            Node_SetParent(element, static_cast<NodeHeader*>(Stack_Top(parents)));
            const intptr_t left = reinterpret_cast<intptr_t>(Stack_Top(counts)) - 1;
            if (left <= 0) {
                Stack_Pop(parents);
                Stack_Pop(counts);
            } else {
                Stack_SetTop(counts, reinterpret_cast<void*>(left));
            }
        }
        if (childCount > 0) {
            Stack_Push(parents, element);
            Stack_Push(counts, reinterpret_cast<void*>(intptr_t(childCount)));
        }
        return true;
    } catch (const StackException&) {
        return false;
    }
}

void Hier_LinkStreamEnd(Stack* parents, Stack* counts) {
    Stack_Free(parents);
    Stack_Free(counts);
}
