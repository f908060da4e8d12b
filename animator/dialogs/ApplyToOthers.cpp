// Applying a dialog setting to other elements.
#include "animator/dialogs/ApplyToOthers.h"

#include "animator/layout/MenuResources.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementLabels.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/SelectionSets.h"
#include "framework/app/FWMenu.h"
#include "framework/controls/FWPopupMenu.h"

namespace {

constexpr int16_t kApplyMenu = 700;
constexpr int32_t kLabelSubmenu = 6, kSetSubmenu = 7;   // positions in menu 700
constexpr int32_t kLabelMenuId = 702;

// The children of the element in scene order.
std::vector<NodeHeader*> ChildrenOf(const NodeHeader* element) {
    std::vector<NodeHeader*> out;
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e))
        if (Node_GetParent(e) == element) out.push_back(e);
    return out;
}

// The children walk hands them out from the top of its stack: the last child first.
std::vector<NodeHeader*> Children(const NodeHeader* source) {
    std::vector<NodeHeader*> c = ChildrenOf(source);
    return {c.rbegin(), c.rend()};
}

// Depth first: each element handed out pushes its own children.
std::vector<NodeHeader*> Descendants(const NodeHeader* source) {
    std::vector<NodeHeader*> stack = ChildrenOf(source), out;
    while (!stack.empty()) {
        NodeHeader* e = stack.back();
        stack.pop_back();
        out.push_back(e);
        for (NodeHeader* child : ChildrenOf(e)) stack.push_back(child);
    }
    return out;
}

}  // namespace

int32_t ApplyTo_Decode(int32_t modifiers) {
    const bool alt = modifiers & 1, shift = modifiers & 2, ctrl = modifiers & 4, f1 = modifiers & 8;
    if (alt) {
        if (ctrl) return shift ? kApplyToChildren : kApplyToFollowing;
        return shift ? kApplyToDescendants : kApplyToAllOthers;
    }
    if (!f1) return kApplyToNone;
    const int32_t command = Popup_ShowWithSetup(kApplyMenu, 0, 0, nullptr, ApplyTo_SetUpMenu);
    // Items of the label submenu come back as 702 * 65536 + item (see the menu resource).
    if ((command >> 16) == kLabelMenuId) return kApplyToLabel | (((command & 0xFFFF) - 1) << 16);
    return command < 0 ? kApplyToNone : command;
}

void ApplyTo_SetUpMenu(FWPopupMenu* popup) {
    FWOpMenu* menu = popup ? popup->GetOpMenu() : nullptr;
    if (!menu) return;
    auto* sets = dynamic_cast<FWOpMenu*>(menu->GetOpAt(kSetSubmenu));
    if (SelSet_First() && sets) {
        sets->DeleteOpAt(0);
        int32_t position = 1;
        for (SelectionSet* s = SelSet_First(); s; s = SelSet_Next(s), ++position) {
            FWStr<255> name;
            SelSet_GetName(s, name);
            sets->AppendOp(new FWOpItem(name.GetText(), (position << 16) + kApplyToSet, 2, 0, 0, nullptr, nullptr,
                                        nullptr, 0, 0));
        }
    } else {
        menu->EnableOpAt(kSetSubmenu, false);
    }
    if (auto* labels = dynamic_cast<FWOpMenu*>(menu->GetOpAt(kLabelSubmenu))) {
        for (int32_t n = 1; n <= 9; ++n) {
            FWStr<31> name;
            Elem_GetLabelName(n, name);
            if (FWUserOp* op = labels->GetOpAt(n)) op->SetText(name);
        }
    }
}

std::vector<NodeHeader*> ApplyTo_Targets(int32_t code, NodeHeader* source, bool sameKind) {
    std::vector<NodeHeader*> out;
    if (!source) return out;
    const int16_t kind = Node_GetKind(source);
    const int32_t group = code & 0xFFFF, parameter = code >> 16;
    auto accept = [&](NodeHeader* e) { return e && e != source && (!sameKind || Node_GetKind(e) == kind); };
    auto first = [&]() { return sameKind ? Scene_FirstOfKind(kind) : Scene_GetFirst(); };
    auto next = [&](NodeHeader* e) { return sameKind ? Scene_NextOfKind(e) : Scene_GetNext(e); };
    switch (group) {
    case kApplyToAllOthers:
    case kApplyToSelected:
    case kApplyToActive:
    case kApplyToLabel:
        for (NodeHeader* e = first(); e; e = next(e)) {
            if (!accept(e)) continue;
            if (group == kApplyToSelected && !Elem_IsSelected(e)) continue;
            if (group == kApplyToActive && !Elem_IsActive(e)) continue;
            if (group == kApplyToLabel && Elem_GetLabel(e) != parameter) continue;
            out.push_back(e);
        }
        break;
    case kApplyToFollowing:
        for (NodeHeader* e = next(source); e; e = next(e))
            if (accept(e)) out.push_back(e);
        break;
    case kApplyToChildren:
        for (NodeHeader* e : Children(source))
            if (accept(e)) out.push_back(e);
        break;
    case kApplyToDescendants:
        for (NodeHeader* e : Descendants(source))
            if (accept(e)) out.push_back(e);
        break;
    case kApplyToSet:
        if (SelectionSet* set = parameter > 0 ? SelSet_GetNth(parameter) : nullptr)
            for (int32_t i = 1; i <= SelSet_MemberCount(set); ++i)
                if (NodeHeader* e = SelSet_MemberElement(set, i); accept(e)) out.push_back(e);
        break;
    default: break;
    }
    return out;
}

void ApplyTo_ForCode(ApplyToCopy copy, int32_t code, NodeHeader* source, int32_t value, intptr_t userData,
                     bool sameKind) {
    if (!copy) return;
    for (NodeHeader* target : ApplyTo_Targets(code, source, sameKind)) copy(source, target, value, userData);
}

void ApplyTo_SameKind(ApplyToCopy copy, int32_t modifiers, NodeHeader* source, int32_t value) {
    ApplyTo_SameKindEx(copy, modifiers, source, value, 0);
}

void ApplyTo_SameKindEx(ApplyToCopy copy, int32_t modifiers, NodeHeader* source, int32_t value, intptr_t userData) {
    ApplyTo_ForCode(copy, ApplyTo_Decode(modifiers), source, value, userData, true);
}

void ApplyTo_AnyKind(ApplyToCopy copy, int32_t modifiers, NodeHeader* source, int32_t value) {
    ApplyTo_AnyKindEx(copy, modifiers, source, value, nullptr);
}

void ApplyTo_AnyKindEx(ApplyToCopy copy, int32_t modifiers, NodeHeader* source, int32_t value, void* userData) {
    ApplyTo_ForCode(copy, ApplyTo_Decode(modifiers), source, value, reinterpret_cast<intptr_t>(userData), false);
}
