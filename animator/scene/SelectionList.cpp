// The program-wide selection list.
#include "animator/scene/SelectionList.h"

#include <cstdlib>
#include <new>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "framework/app/FWPlatform.h"

namespace {

struct SelectionState {
    SelectionEntry* head = nullptr;
    int16_t count = 0;
    bool doubleClick = false;
    int32_t clickTime = 0;
    int32_t lastClickTime = 0;
    int16_t addMode = 0;
    bool layoutFollows = true;
};

SelectionState gSel;
SelectionServices gServices{};

void PostChange() {
    Notify_Post(1, 0, 0x7FFFFF00);
    Notify_Post(41, 0, 0x7FFFFFFF);
    Notify_Post(48, 0, 0x7FFFFFFF);
    Notify_Post(11, 412, 0x7FFFF0FF);
}

void LayoutUpdate(NodeHeader* element) {
    if (gSel.layoutFollows && gServices.layoutInvalidateRow) gServices.layoutInvalidateRow(element);
}

SelectionEntry* Last(SelectionEntry* head) {
    while (head && head->next) head = head->next;
    return head;
}

void Unlink(SelectionEntry* entry) {
    if (entry->previous) entry->previous->next = entry->next;
    else gSel.head = entry->next;
    if (entry->next) entry->next->previous = entry->previous;
    delete entry;
}

void DoubleClickTest() {
    gSel.doubleClick = std::abs(gSel.clickTime - gSel.lastClickTime) <= FW_GetDoubleClickTicks();
    gSel.lastClickTime = gSel.clickTime;
}

bool LightHasIcon(const NodeHeader* light) {
    const int32_t type = Light_GetType(light);
    return type != 1 && type != 4;
}

bool ViewShows(int32_t viewKind, const NodeHeader* element) {
    return !gServices.viewShows || gServices.viewShows(viewKind, element);
}

int32_t LayoutOf(const NodeHeader* element) {
    return Elem_AsFull(element) ? int32_t(Elem_GetChannelLayout(element)) : 0;
}

}  // namespace

void Sel_SetServices(const SelectionServices* services) { gServices = services ? *services : SelectionServices{}; }

SelectionEntry* Sel_First() { return gSel.head; }
SelectionEntry* Sel_Next(const SelectionEntry* entry) { return entry ? entry->next : nullptr; }
SelectionEntry* Sel_Prev(const SelectionEntry* entry) { return entry ? entry->previous : nullptr; }
NodeHeader* Sel_EntryElement(const SelectionEntry* entry) { return entry ? entry->element : nullptr; }

SelectionEntry* Sel_FindEntry(const NodeHeader* element) {
    for (SelectionEntry* e = gSel.head; e; e = e->next)
        if (e->element == element) return e;
    return nullptr;
}

int16_t Sel_Count() { return gSel.count; }

int32_t Sel_CountEntries() {
    int32_t n = 0;
    for (SelectionEntry* e = gSel.head; e; e = e->next) ++n;
    return n;
}

void Sel_Add(NodeHeader* element, bool updateLayout) {
    // An element listed twice would leave an entry behind when it is removed or deleted, and that
    // entry would point at a freed record: a selected element is left where it is.
    if (!element || Sel_FindEntry(element)) {
        if (element && !Elem_IsSelected(element)) Elem_SetSelected(element, 1);
        return;
    }
    auto* entry = new (std::nothrow) SelectionEntry{nullptr, nullptr, element};
    if (!entry) return;
    if (!Elem_IsSelected(element)) {
        Elem_SetSelected(element, 1);
        if (updateLayout) LayoutUpdate(element);
    }
    if (SelectionEntry* last = Last(gSel.head)) {
        last->next = entry;
        entry->previous = last;
    } else {
        gSel.head = entry;
    }
    ++gSel.count;
    PostChange();
}

void Sel_Remove(NodeHeader* element, bool updateLayout) {
    SelectionEntry* entry = Sel_FindEntry(element);
    if (!entry) return;
    Elem_SetSelected(element, 0);
    if (updateLayout) LayoutUpdate(element);
    // Every entry of the element goes, so that no deleted element can stay listed.
    while (entry) {
        SelectionEntry* next = entry->next;
        if (entry->element == element) {
            Unlink(entry);
            --gSel.count;
        }
        entry = next;
    }
    PostChange();
}

void Sel_Toggle(NodeHeader* element) {
    if (Elem_IsSelected(element)) Sel_Remove(element, true);
    else Sel_Add(element, true);
    gSel.doubleClick = false;
}

void Sel_Click(NodeHeader* element, int32_t modifiers) {
    const int32_t n = Sel_CountEntries();
    if (n == 0) {
        gSel.lastClickTime = gSel.clickTime;
        gSel.doubleClick = false;
        Sel_Add(element, true);
    } else if (n == 1) {
        if (gSel.head->element != element) {
            gSel.doubleClick = false;
            gSel.lastClickTime = gSel.clickTime;
            Sel_ClearAll();
            Sel_Add(element, true);
        } else {
            DoubleClickTest();
        }
    } else if (!Elem_IsSelected(element) || (modifiers & 1)) {
        Sel_ClearAll();
        Sel_Add(element, true);
        gSel.lastClickTime = gSel.clickTime;
        gSel.doubleClick = false;
    } else {
        DoubleClickTest();
    }
}

void Sel_ClickOrToggle(NodeHeader* element, bool extend) {
    if (gSel.addMode == 1 || extend) Sel_Toggle(element);
    else Sel_Click(element, 0);
}

void Sel_AddOrToggle(NodeHeader* element, bool extend) {
    if (gSel.addMode == 1 || extend) Sel_Toggle(element);
    else Sel_Add(element, false);
}

void Sel_Clear() {
    if (!gSel.head) return;
    for (SelectionEntry* e = gSel.head; e; e = e->next) Elem_SetSelected(e->element, 0);
    Sel_FreeList();
    Notify_Post(11, 412, 0x7FFFF0FF);
}

void Sel_ClearAll() {
    if (!gSel.head) return;
    const int16_t countBefore = gSel.count;
    for (SelectionEntry* e = gSel.head; e; e = e->next) Elem_SetSelected(e->element, 0);
    if (countBefore == 1) LayoutUpdate(gSel.head->element);
    Sel_FreeList();
    if (countBefore != 1) LayoutUpdate(nullptr);
    PostChange();
}

void Sel_ClearUnlessAdding(bool keep) {
    if (gSel.addMode != 1 && !keep) Sel_ClearAll();
}

void Sel_FreeList() {
    Sel_FreeEntries(gSel.head);
    gSel.head = nullptr;
    gSel.count = 0;
}

void Sel_Rebuild() {
    Sel_FreeList();
    for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e))
        if (Elem_IsSelected(e)) Sel_Add(e, false);
}

void Sel_KeepLineage(NodeHeader* element) {
    Scene_SetFlagAll(kElemMarked, false);
    for (NodeHeader* e = element; e; e = Node_GetParent(e))
        if (Elem_IsSelected(e)) Elem_SetMarked(e, 1);
    std::vector<NodeHeader*> drop;
    for (SelectionEntry* s = gSel.head; s; s = s->next)
        if (Elem_AsFull(s->element) && !Elem_IsMarked(s->element)) drop.push_back(s->element);
    for (NodeHeader* e : drop) Sel_Remove(e, false);
    Scene_SetFlagAll(kElemMarked, false);
    Notify_Post(24, 2, 0x7FFFFF00);
}

void Sel_SetAddMode(int16_t mode) { gSel.addMode = mode; }
int16_t Sel_GetAddMode() { return gSel.addMode; }
void Sel_SetLayoutFollow(bool on) { gSel.layoutFollows = on; }
void Sel_SetClickTime(int32_t ticks) { gSel.clickTime = ticks; }

bool Sel_TakeDoubleClick() {
    const bool was = gSel.doubleClick;
    gSel.doubleClick = false;
    return was;
}

SelectionEntry* Sel_SortedByLayout() {
    if (Sel_CountEntries() < 2 || !gServices.layoutRowElements) return nullptr;
    std::vector<NodeHeader*> rows;
    if (!gServices.layoutRowElements(rows)) return nullptr;
    SelectionEntry* head = nullptr;
    SelectionEntry* tail = nullptr;
    for (NodeHeader* element : rows) {
        if (!Elem_IsSelected(element)) continue;
        for (SelectionEntry* s = gSel.head; s; s = s->next) {
            if (s->element != element) continue;
            auto* copy = new SelectionEntry{tail, nullptr, element};
            if (tail) tail->next = copy;
            else head = copy;
            tail = copy;
        }
    }
    return head;
}

void Sel_FreeEntries(SelectionEntry* list) {
    while (list) {
        SelectionEntry* next = list->next;
        delete list;
        list = next;
    }
}

bool Sel_HasSelected(int32_t code) {
    for (SelectionEntry* s = gSel.head; s; s = s->next) {
        const NodeHeader* e = s->element;
        const int16_t kind = Node_GetKind(e);
        switch (code) {
        case 0: return true;
        case 1: case 3: case 4: case 5: case 6: case 8: case 10: case 13: case 16: case 21: case 22:
            if (kind == code) return true;
            break;
        case -1:
            if (kind != kKindModel && kind != kKindWorld) return true;
            break;
        case -2: {
            const int32_t f = (LayoutOf(e) >> 12) & 0xF;
            if (f == 1 || f == 2) return true;
            break;
        }
        case -3: {
            const int32_t f = (LayoutOf(e) >> 4) & 0xF;
            if (f >= 1 && f <= 5) return true;
            break;
        }
        case -4: {
            const int32_t f = LayoutOf(e) & 0xF;
            if (f == 1 || f == 2) return true;
            break;
        }
        default: return false;
        }
    }
    return false;
}

NodeHeader* Sel_FirstDrawable(int32_t viewKind) {
    for (SelectionEntry* s = gSel.head; s; s = s->next) {
        NodeHeader* e = s->element;
        switch (Node_GetKind(e)) {
        case kKindCamera:
            if (Elem_IsActive(e) && ViewShows(viewKind, e)) return e;
            break;
        case kKindLight:
            if (Elem_IsActive(e) && LightHasIcon(e) && ViewShows(viewKind, e)) return e;
            break;
        case kKindGroup: case kKindEffector: case kKindSmoke: case kKindIKHandle: case kKindFurther:
            if (Elem_IsActive(e)) return e;
            break;
        default: break;
        }
    }
    return nullptr;
}

void Sel_ResetState() {
    Sel_FreeList();
    gSel = SelectionState{};
}
