// Named selection sets, the project's set list, set lists of (flags, set) entries and their undo.
#include "animator/scene/SelectionSets.h"

#include <algorithm>
#include <cstring>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/SelectionList.h"
#include "animator/scene/UndoSnapshots.h"
#include "util/StringLists.h"
#include "util/UserFeedback.h"

namespace {

// The journal record of the set list's order: int32 count, then the serial ids in list order.
constexpr int16_t kUndoSetListOrder = 20;

SelectionSet* gHead = nullptr;
int32_t gListOrder = 0;
std::vector<SetForgetter> gForgetters;

SelectionSet* AsSet(NodeHeader* n) { return reinterpret_cast<SelectionSet*>(n); }
NodeHeader* AsNode(SelectionSet* s) { return s ? &s->header : nullptr; }

void SetCounted(uint8_t* destination, const PStr* source) {
    const int n = source ? source[0] : 0;
    destination[0] = uint8_t(n);
    if (n) std::memcpy(destination + 1, source + 1, size_t(n));
}

void NameOf(const NodeHeader* element, FWStr<255>& out) { Elem_GetName(element, out); }

// -1 when a sorts before b, 1 after, 0 equal, byte-wise as FWString::IsLess compares.
int16_t CompareNames(const FWString& a, const FWString& b) {
    if (a.IsLess(b)) return -1;
    if (b.IsLess(a)) return 1;
    return 0;
}

int16_t CompareSetNames(const NodeHeader* a, const NodeHeader* b) {
    FWStr<255> na, nb;
    SelSet_GetName(SelSet_AsSet(a), na);
    SelSet_GetName(SelSet_AsSet(b), nb);
    return CompareNames(na, nb);
}
int16_t Ascending(const NodeHeader* a, const NodeHeader* b) { return CompareSetNames(a, b); }
int16_t Descending(const NodeHeader* a, const NodeHeader* b) { return int16_t(-CompareSetNames(a, b)); }

int CompareMembers(const SelectionSetMember& a, const SelectionSetMember& b, int32_t order) {
    if (order != 2 && a.kind != b.kind) {
        return Scene_KindOrder(a.kind) > Scene_KindOrder(b.kind) ? 1 : -1;
    }
    FWStr<255> na, nb;
    NameOf(a.element, na);
    NameOf(b.element, nb);
    return CompareNames(na, nb);
}

bool InRange(const SelectionSet* set, int32_t index) {
    return set && index >= 1 && index <= int32_t(set->members.size());
}
bool InRange(const SetList* list, int32_t index) {
    return list && index >= 1 && index <= int32_t(list->entries.size());
}

void ReplaySetListOrder(UndoStream& s, UndoChangeBits&) {
    int32_t n = 0;
    Xfer_Int32(s, &n, kXferRead);
    Undo_CheckCount(s, n, 4);
    std::vector<SelectionSet*> order;
    for (int32_t i = 0; i < n; ++i) {
        int32_t id = 0;
        Xfer_Int32(s, &id, kXferRead);
        if (SelectionSet* set = SelSet_FindById(id)) order.push_back(set);
    }
    // Sets made after the record keep their place at the end.
    for (SelectionSet* set = gHead; set; set = SelSet_Next(set))
        if (std::find(order.begin(), order.end(), set) == order.end()) order.push_back(set);
    SelSet_SetOrder(order);
    Notify_Post(47, 145, 0x7FFFFFFF);
}

}  // namespace

SelectionSet* SelSet_AsSet(NodeHeader* record) {
    return record && Node_GetKind(record) == kKindSelectionSet ? AsSet(record) : nullptr;
}
const SelectionSet* SelSet_AsSet(const NodeHeader* record) {
    return record && Node_GetKind(record) == kKindSelectionSet ? reinterpret_cast<const SelectionSet*>(record)
                                                              : nullptr;
}

// ---- Sets and the project's list --------------------------------------------------------------------

SelectionSet* SelSet_New(const PStr* name) {
    auto* set = new SelectionSet{};
    Node_Init(&set->header, kKindSelectionSet, kCategorySubRecord);
    if (name) {
        SetCounted(set->name, name);
    } else {
        PStr fallback[256] = {};
        MacRes_GetPascalString(fallback, 30009, 9);
        SetCounted(set->name, fallback);
    }
    return set;
}

void SelSet_Delete(SelectionSet** set) {
    if (!set || !*set) return;
    delete *set;
    *set = nullptr;
}

void SelSet_FreeAll() {
    SelectionSet* s = gHead;
    gHead = nullptr;
    while (s) {
        SelectionSet* next = SelSet_Next(s);
        SelSet_Delete(&s);
        s = next;
    }
}

SelectionSet* SelSet_First() { return gHead; }
SelectionSet* SelSet_Next(const SelectionSet* set) { return set ? AsSet(set->header.next) : nullptr; }
int32_t SelSet_Count() { return Node_Count(AsNode(gHead)); }

SelectionSet* SelSet_GetNth(int32_t n) {
    if (n < 1 || n > SelSet_Count()) return nullptr;
    return AsSet(Node_GetNth(AsNode(gHead), n));
}

int32_t SelSet_IndexOf(const SelectionSet* set) {
    int32_t i = 1;
    for (SelectionSet* s = gHead; s; s = SelSet_Next(s), ++i)
        if (s == set) return i;
    return 0;
}

SelectionSet* SelSet_FindById(int32_t serialId) {
    if (!serialId) return nullptr;
    return AsSet(Node_FindById(AsNode(gHead), serialId));
}

void SelSet_Insert(SelectionSet* after, SelectionSet* set) {
    if (!set) return;
    if (!gHead) {
        Node_ClearLinks(&set->header);
        gHead = set;
        return;
    }
    Node_InsertAfter(after ? &after->header : Node_GetLast(&gHead->header), &set->header);
}

void SelSet_Remove(SelectionSet* set) {
    if (!set || !gHead) return;
    gHead = AsSet(Node_Remove(&gHead->header, &set->header));
}

void SelSet_SetOrder(const std::vector<SelectionSet*>& order) {
    for (SelectionSet* set : order) SelSet_Remove(set);
    SelectionSet* last = gHead ? AsSet(Node_GetLast(&gHead->header)) : nullptr;
    for (SelectionSet* set : order) {
        SelSet_Insert(last, set);
        last = set;
    }
}

bool SelSet_SortList(int32_t order) {
    if (order != 1 && order != 2) return false;
    NodeHeader* head = AsNode(gHead);
    const bool sorted = Node_Sort(&head, order == 2 ? Ascending : Descending);
    gHead = AsSet(head);
    return sorted;
}

int32_t SelSet_GetListOrder() { return gListOrder; }
void SelSet_SetListOrder(int32_t order) { gListOrder = order; }

void SelSet_GetName(const SelectionSet* set, FWString& out) {
    if (!set) {
        out.SetLength(0);
        return;
    }
    out.Assign(reinterpret_cast<const char*>(set->name + 1), set->name[0]);
}

void SelSet_SetName(SelectionSet* set, const FWString& name) {
    if (!set) return;
    const uint32_t n = std::min<uint32_t>(name.GetLength(), 255);
    set->name[0] = uint8_t(n);
    std::memcpy(set->name + 1, name.GetText(), n);
}

void SelSet_GetNameCounted(const SelectionSet* set, PStr* out) {
    if (!out) return;
    if (!set) {
        out[0] = 0;
        return;
    }
    SetCounted(out, set->name);
}

void SelSet_SetNameCounted(SelectionSet* set, const PStr* name) {
    if (set) SetCounted(set->name, name);
}

int32_t SelSet_MemberCount(const SelectionSet* set) { return set ? int32_t(set->members.size()) : 0; }

NodeHeader* SelSet_MemberElement(const SelectionSet* set, int32_t index) {
    return InRange(set, index) ? set->members[size_t(index - 1)].element : nullptr;
}

int32_t SelSet_MemberFlags(const SelectionSet* set, int32_t index) {
    return InRange(set, index) ? set->members[size_t(index - 1)].flags : 0;
}

void SelSet_SetMemberFlags(SelectionSet* set, int32_t index, int32_t flags) {
    if (InRange(set, index)) set->members[size_t(index - 1)].flags = flags;
}

int32_t SelSet_FindMember(const SelectionSet* set, const NodeHeader* element) {
    if (!set) return 0;
    for (size_t i = 0; i < set->members.size(); ++i)
        if (set->members[i].flags > 0 && set->members[i].element == element) return int32_t(i + 1);
    return 0;
}

bool SelSet_AddElement(SelectionSet* set, NodeHeader* element) {
    return SelSet_AddMemberUnique(set, element, Node_GetKind(element), 1);
}

bool SelSet_AddMemberUnique(SelectionSet* set, NodeHeader* element, int32_t kind, int32_t flags) {
    if (!set || SelSet_FindMember(set, element)) return false;
    set->members.push_back({flags, kind, element});
    return true;
}

void SelSet_AppendMember(SelectionSet* set, NodeHeader* element, int32_t kind, int32_t flags) {
    if (set) set->members.push_back({flags, kind, element});
}

void SelSet_ReserveMembers(SelectionSet* set, int32_t count) {
    if (set && count > 0) set->members.reserve(size_t(count));
}

void SelSet_RemoveMemberAt(SelectionSet* set, int32_t index) {
    if (InRange(set, index)) set->members.erase(set->members.begin() + (index - 1));
}

void SelSet_SortMembers(SelectionSet* set) {
    if (!set || set->members.empty() || set->memberOrder == 0) return;
    const int32_t order = set->memberOrder;
    auto less = [order](const SelectionSetMember& a, const SelectionSetMember& b) {
        return CompareMembers(a, b, order) < 0;
    };
    if (std::is_sorted(set->members.begin(), set->members.end(), less)) return;
    std::stable_sort(set->members.begin(), set->members.end(), less);
}

void SelSet_RemoveElementFromAll(NodeHeader* element) {
    for (SelectionSet* set = gHead; set; set = SelSet_Next(set)) {
        const int32_t i = SelSet_FindMember(set, element);
        if (!i) continue;
        SelSet_RemoveMemberAt(set, i);
        SelSet_SortMembers(set);
    }
}

void SelSet_ApplyToSelection(SelectionSet* set, int32_t mode) {
    User_Cursor busy(4000, 20);
    if (mode == 1) Sel_Clear();
    if (set) {
        for (const SelectionSetMember& m : set->members) {
            User_SpinCursor();
            if (!m.element) continue;
            switch (mode) {
            case 1: Sel_Add(m.element, false); break;
            case 2: Sel_Remove(m.element, false); break;
            case 3:
                if (Elem_IsSelected(m.element)) Sel_Remove(m.element, false);
                else Sel_Add(m.element, false);
                break;
            default: break;
            }
        }
    }
    Notify_Post(1, 0, 0x7FFFFF00);
    Notify_Post(21, 1, 0x7FFFFF00);
    Notify_Post(24, 2, 0x7FFFFF00);
    Notify_PostRecord(14, Sel_EntryElement(Sel_First()), 0x7FFFF0FF);
}

void SelSet_AddForgetter(SetForgetter forget) {
    if (forget && std::find(gForgetters.begin(), gForgetters.end(), forget) == gForgetters.end())
        gForgetters.push_back(forget);
}
void SelSet_ClearForgetters() { gForgetters.clear(); }

void Elem_ForgetSelectionSet(SelectionSet* set, bool recordUndo) {
    if (!set) return;
    for (SetForgetter forget : gForgetters) forget(set, recordUndo);
}

// ---- Set lists ----------------------------------------------------------------------------------------

int32_t SetList_Count(const SetList* list) { return list ? int32_t(list->entries.size()) : 0; }

bool SetList_Contains(const SetList* list, const NodeHeader* element) {
    if (!list) return false;
    for (const SetListEntry& e : list->entries)
        if ((e.flags & kSetEntryEnabled) && e.set && SelSet_FindMember(e.set, element)) return true;
    return false;
}

bool SetList_Find(const SetList* list, const SelectionSet* set, int32_t* index) {
    if (!list) return false;
    for (size_t i = 0; i < list->entries.size(); ++i) {
        if (list->entries[i].set != set) continue;
        if (index) *index = int32_t(i + 1);
        return true;
    }
    return false;
}

int32_t SetList_Add(SetList* list, SelectionSet* set) {
    if (!list || SetList_Find(list, set, nullptr)) return 0;
    try {
        list->entries.push_back({kSetEntryEnabled, set});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return int32_t(list->entries.size());
}

bool SetList_RemoveAt(SetList* list, int32_t index) {
    if (!InRange(list, index)) return false;
    list->entries.erase(list->entries.begin() + (index - 1));
    return true;
}

bool SetList_Clear(SetList* list) {
    if (list) list->entries.clear();
    return true;
}

bool SetList_PurgeMarked(SetList* list) {
    if (!list) return false;
    const bool any = std::any_of(list->entries.begin(), list->entries.end(),
                                 [](const SetListEntry& e) { return (e.flags & kSetEntryMarked) != 0; });
    if (!any) return false;
    std::vector<SetListEntry> kept;
    try {
        for (const SetListEntry& e : list->entries)
            if (!(e.flags & kSetEntryMarked)) kept.push_back(e);
    } catch (const std::bad_alloc&) {
        return false;
    }
    list->entries.swap(kept);
    return true;
}

SelectionSet* SetList_GetSet(const SetList* list, int32_t index) {
    return InRange(list, index) ? list->entries[size_t(index - 1)].set : nullptr;
}
void SetList_SetSet(SetList* list, int32_t index, SelectionSet* set) {
    if (InRange(list, index)) list->entries[size_t(index - 1)].set = set;
}
int32_t SetList_GetFlags(const SetList* list, int32_t index) {
    return InRange(list, index) ? list->entries[size_t(index - 1)].flags : 0;
}
void SetList_SetFlags(SetList* list, int32_t index, int32_t flags) {
    if (InRange(list, index)) list->entries[size_t(index - 1)].flags = flags;
}

bool SetList_RemoveSet(SetList* list, const SelectionSet* set) {
    if (!list) return false;
    const auto before = list->entries.size();
    std::erase_if(list->entries, [set](const SetListEntry& e) { return e.set == set; });
    return list->entries.size() != before;
}

// ---- Undo ---------------------------------------------------------------------------------------------

void Xfer_SetList(UndoStream& s, SetList* list, int16_t mode) {
    int32_t n = mode == kXferWrite && list ? int32_t(list->entries.size()) : 0;
    Xfer_Int32(s, &n, mode == kXferSkip ? int16_t(kXferRead) : mode);
    if (mode == kXferWrite) {
        for (SetListEntry& e : list ? list->entries : std::vector<SetListEntry>{}) {
            int32_t id = e.set ? Node_GetId(&e.set->header) : 0;
            Xfer_Int32(s, &e.flags, kXferWrite);
            Xfer_Int32(s, &id, kXferWrite);
        }
        return;
    }
    Undo_CheckCount(s, n, 8);
    std::vector<SetListEntry> read;
    for (int32_t i = 0; i < n; ++i) {
        int32_t flags = 0, id = 0;
        Xfer_Int32(s, &flags, kXferRead);
        Xfer_Int32(s, &id, kXferRead);
        if (SelectionSet* set = SelSet_FindById(id)) read.push_back({flags, set});
    }
    if (mode == kXferRead && list) list->entries.swap(read);
}

void Xfer_SelectionSetBody(UndoStream& s, NodeHeader* record, int16_t mode) {
    SelectionSet* set = SelSet_AsSet(record);
    if (!Xfer_BeginSection(s, mode, set != nullptr)) return;
    Xfer_Str255(s, set->name, mode);
    Xfer_Int32(s, &set->flags, mode);
    Xfer_Int32(s, &set->memberOrder, mode);
    int32_t n = int32_t(set->members.size());
    Xfer_Int32(s, &n, mode);
    if (mode == kXferWrite) {
        for (SelectionSetMember& m : set->members) {
            Xfer_Int32(s, &m.flags, kXferWrite);
            Xfer_ElementId(s, &m.element, kXferWrite);
        }
    } else {
        Undo_CheckCount(s, n, 8);
        set->members.clear();
        set->members.reserve(size_t(n));
        for (int32_t i = 0; i < n; ++i) {
            int32_t flags = 0;
            NodeHeader* element = nullptr;
            Xfer_Int32(s, &flags, kXferRead);
            Xfer_ElementId(s, &element, kXferRead);
            // A member whose element was deleted since would point at nothing: it is dropped.
            if (element) set->members.push_back({flags, Node_GetKind(element), element});
        }
    }
    Xfer_EndSection(s, mode);
}

void Undo_RecordSetListOrder() {
    Undo_WriteRecord(kUndoSetListOrder, [](UndoStream& s) {
        int32_t n = SelSet_Count();
        Xfer_Int32(s, &n, kXferWrite);
        for (SelectionSet* set = gHead; set; set = SelSet_Next(set)) {
            int32_t id = Node_GetId(&set->header);
            Xfer_Int32(s, &id, kXferWrite);
        }
    });
}

void Undo_RegisterSelectionSetHandlers() { Undo_RegisterHandler(kUndoSetListOrder, ReplaySetListOrder); }

void SelSet_ResetState() {
    SelSet_FreeAll();
    gListOrder = 0;
    gForgetters.clear();
}
