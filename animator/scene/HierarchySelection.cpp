#include "animator/scene/HierarchySelection.h"

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/SelectionList.h"
#include "framework/app/FWPlatform.h"
#include "util/UserFeedback.h"

namespace {
constexpr int16_t kMarkBit = 16;
constexpr int32_t kBusyCursor = 4000;

void Mark(NodeHeader* e) {
    if (e) Elem_SetMarked(e, 1);
}

int32_t ChildCount(NodeHeader* e) {
    ElementList work{};
    int32_t n = 0;
    for (NodeHeader* c = Hier_FirstChild(e, &work); c && n < 2; c = Hier_NextChild(&work)) ++n;
    Hier_ListFree(&work);
    return n;
}

bool WholeLine() { return FW_GetKeyState(kFWKeyHelp); }

// Marks by the rule for every full element that was selected when the walk reached it, then makes
// the marked elements the selection and tells the windows.
template <typename Rule>
void ReplaceSelection(Rule rule) {
    User_Cursor busy(kBusyCursor, 60);
    Scene_SetFlagAll(kMarkBit, false);
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e)) {
        User_SpinCursor();
        rule(e);
    }
    Hier_SelectMarked();
    Scene_SetFlagAll(kMarkBit, false);
    Notify_Post(1, 0, 0x7FFFFF00);
    Notify_Post(21, 1, 0x7FFFFF00);
    Notify_Post(24, 2, 0x7FFFFF00);
    Notify_Post(14, reinterpret_cast<intptr_t>(Sel_EntryElement(Sel_First())), 0x7FFFF0FF);
}
} // namespace

void Hier_MarkParent(NodeHeader* element) {
    if (element) Mark(Node_GetParent(element));
}

void Hier_MarkAncestors(NodeHeader* element) {
    if (!element) return;
    for (NodeHeader* p = Node_GetParent(element); p; p = Node_GetParent(p)) Mark(p);
}

void Hier_MarkChildren(NodeHeader* element) {
    if (!element) return;
    ElementList work{};
    for (NodeHeader* c = Hier_FirstChild(element, &work); c; c = Hier_NextChild(&work)) Mark(c);
    Hier_ListFree(&work);
}

void Hier_MarkDescendants(NodeHeader* element) {
    if (!element) return;
    ElementList work{};
    for (NodeHeader* d = Hier_FirstDescendant(element, &work); d; d = Hier_NextDescendant(&work)) Mark(d);
    Hier_ListFree(&work);
}

void Hier_MarkUnbranchedChain(NodeHeader* element) {
    if (!element) return;
    for (NodeHeader* p = Node_GetParent(element); p && ChildCount(p) <= 1; p = Node_GetParent(p)) Mark(p);
    Mark(element);
}

void Hier_MarkRoot(NodeHeader* element) {
    if (!element) return;
    NodeHeader* root = element;
    while (NodeHeader* p = Node_GetParent(root)) root = p;
    Mark(root);
}

void Hier_SelectMarked() {
    Sel_Clear();
    for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e))
        if (Node_GetCategory(e) >= 3 && Elem_IsMarked(e)) Sel_Add(e, false);
}

void Hier_CmdSelectRoots() {
    const bool all = WholeLine();
    ReplaceSelection([all](NodeHeader* e) {
        if (all) {
            if (!Node_GetParent(e)) Mark(e);
        } else if (Elem_IsSelected(e)) {
            Hier_MarkRoot(e);
        }
    });
}

void Hier_CmdSelectParents() {
    const bool all = WholeLine();
    ReplaceSelection([all](NodeHeader* e) {
        if (!Elem_IsSelected(e)) return;
        if (all) Hier_MarkAncestors(e);
        else Hier_MarkParent(e);
    });
}

void Hier_CmdSelectChildren() {
    const bool all = WholeLine();
    ReplaceSelection([all](NodeHeader* e) {
        if (!Elem_IsSelected(e)) return;
        if (all) Hier_MarkDescendants(e);
        else Hier_MarkChildren(e);
    });
}

void Hier_CmdSelectChain(NodeHeader* element) {
    if (element) {
        ReplaceSelection([element](NodeHeader* e) {
            if (e == element) Hier_MarkUnbranchedChain(e);
        });
        return;
    }
    ReplaceSelection([](NodeHeader* e) {
        if (Elem_IsSelected(e)) Hier_MarkUnbranchedChain(e);
    });
}
