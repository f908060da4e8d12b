// The selection-set dialog and the add dialog.
#include "animator/dialogs/SelectionSetDialog.h"

#include <vector>

#include "animator/dialogs/DialogControls.h"
#include "animator/dialogs/ModalInput.h"
#include "animator/dialogs/ObjectDialogs.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementDeletion.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SelectionList.h"
#include "animator/scene/UndoElementRecords.h"
#include "animator/scene/UndoJournal.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWView.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/FWOutlineView.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/Popup.h"
#include "util/StringLists.h"
#include "util/UserFeedback.h"

namespace {

constexpr int32_t kDialogId = 412, kAddLayout = 384;
constexpr int32_t kSetList = 1007, kMemberList = 1012;

DFWDialogSelectionSet* gDialog = nullptr;
void (*gProjectName)(FWString&) = nullptr;
void (*gOpenElement)(NodeHeader*, int32_t) = nullptr;

void* IdData(int32_t id) { return reinterpret_cast<void*>(intptr_t(id)); }
int32_t DataId(const ListBoxItem* item) { return item ? int32_t(reinterpret_cast<intptr_t>(item->GetUserData())) : 0; }

// A list box over the placeholder's rectangle, with the given option bits.
ListBox* ListOver(FWAppWindow& window, int32_t placeholder, int32_t id, uint32_t options) {
    FWView* area = window.ViewMngr().FindView(placeholder);
    if (!area) return nullptr;
    auto* list = new ListBox;
    list->Init(&window, area->GetBounds());
    list->SetID(id);
    list->SetFlags(list->GetFlags() | options);
    window.GetRootView()->AddLastChild(list);
    return list;
}

// The project's sets into a list, in list order: name and serial id.
void FillWithSets(ListBox* list) {
    list->RemoveAllItems();
    for (SelectionSet* s = SelSet_First(); s; s = SelSet_Next(s)) {
        FWStr<255> name;
        SelSet_GetName(s, name);
        list->AddItem(name, IdData(Node_GetId(&s->header)), nullptr);
    }
}

int32_t LastAction(FWView* view) {
    auto* outline = dynamic_cast<FWOutlineView*>(view);
    return outline ? outline->GetNotificationCode() : -1;
}

void PostSetsChanged() {
    Notify_Post(47, 145, 0x7FFFFFFF);
    Notify_Post(10, 400, 0x7FFFFFFF);
    Notify_Post(10, 401, 0x7FFFFFFF);
    Notify_Post(10, 408, 0x7FFFFFFF);
}

}  // namespace

// ---- The selection-set dialog -------------------------------------------------------------------------

DFWDialogSelectionSet::DFWDialogSelectionSet() : OVDialog(kDialogId, false) {
    sets = ListOver(*this, 7, kSetList, kFWOutlineSmallRows | kFWOutlineNoCheck2Column | kFWOutlineNoRenaming);
    members = ListOver(*this, 12, kMemberList, kFWOutlineNoCheck2Column | kFWOutlineNoRowDrag | kFWOutlineNoRenaming);
    StoreInitialFrame();
}

SelectionSet* DFWDialogSelectionSet::CurrentSet() {
    const int32_t row = Dlg_ListGetSelectedIndex(this, kSetList);
    return row ? SelSet_GetNth(row) : nullptr;
}

void DFWDialogSelectionSet::Reload() {
    FillSetList();
    FillMemberList();
    UpdateButtons();
    InvalidateRect(nullptr);
}

void DFWDialogSelectionSet::FillSetList() {
    if (sets) FillWithSets(sets);
}

void DFWDialogSelectionSet::FillMemberList() {
    if (!members) return;
    members->RemoveAllItems();
    SelectionSet* set = CurrentSet();
    for (int32_t i = 1; i <= SelSet_MemberCount(set); ++i) {
        NodeHeader* e = SelSet_MemberElement(set, i);
        if (!e) continue;
        FWStr<31> name;
        Elem_GetName(e, name);
        members->AddItem(name, IdData(i), nullptr);
    }
}

void DFWDialogSelectionSet::RefreshSetNames() {
    if (!sets) return;
    for (int32_t row = 0; row < sets->GetCount(); ++row) {
        ListBoxItem* item = sets->GetItem(row);
        if (SelectionSet* s = SelSet_FindById(DataId(item))) {
            FWStr<255> name;
            SelSet_GetName(s, name);
            item->SetText(name);
        }
    }
    sets->Invalidate();
}

void DFWDialogSelectionSet::RefreshMemberNames() {
    if (!members) return;
    if (SelectionSet* set = CurrentSet()) {
        for (int32_t row = 0; row < members->GetCount(); ++row) {
            ListBoxItem* item = members->GetItem(row);
            FWStr<31> name;
            Elem_GetName(SelSet_MemberElement(set, DataId(item)), name);
            item->SetText(name);
        }
    }
    members->Invalidate();
}

void DFWDialogSelectionSet::UpdateButtons() {
    const bool setChosen = Dlg_ListHasSelection(this, kSetList);
    Dlg_DisableView(this, 5, !setChosen);
    Dlg_DisableView(this, 9, !setChosen || Sel_First() == nullptr);
    Dlg_DisableView(this, 10, !Dlg_ListHasSelection(this, kMemberList));
    Dlg_DisableView(this, 11, CurrentSet() == nullptr);
}

bool DFWDialogSelectionSet::AddSelectedElements() {
    SelectionSet* set = CurrentSet();
    if (!set) {
        UpdateButtons();
        return false;
    }
    // The step is recorded before anything is added, also when nothing will be.
    Undo_BeginStep();
    Undo_RecordSubRecordBody(&set->header);
    Undo_EndStep();
    bool added = false;
    for (SelectionEntry* e = Sel_First(); e; e = Sel_Next(e))
        if (SelSet_AddElement(set, Sel_EntryElement(e))) added = true;
    if (added) {
        SelSet_SortMembers(set);
        FillMemberList();
    }
    UpdateButtons();
    return added;
}

bool DFWDialogSelectionSet::RemoveChosenMembers() {
    SelectionSet* set = CurrentSet();
    if (!set || !members) return false;
    for (int32_t row = 0; row < members->GetCount(); ++row) {
        ListBoxItem* item = members->GetItem(row);
        const int32_t i = DataId(item);
        const int32_t flags = SelSet_MemberFlags(set, i);
        SelSet_SetMemberFlags(set, i, item->IsSelected() ? (flags | 2) : (flags & ~2));
    }
    Undo_BeginStep();
    Undo_RecordSubRecordBody(&set->header);
    Undo_EndStep();
    bool removed = false;
    for (int32_t i = 1; i <= SelSet_MemberCount(set);) {
        if (SelSet_MemberFlags(set, i) & 2) {
            SelSet_RemoveMemberAt(set, i);
            removed = true;
        } else {
            ++i;
        }
    }
    SelSet_SortMembers(set);
    FillMemberList();
    UpdateButtons();
    return removed;
}

void DFWDialogSelectionSet::NewSet() {
    try {
        PStr name[256];
        MacRes_GetPascalString(name, 30009, 9);
        if (EnterName_AskCounted(name, 255)) {
            SelectionSet* set = SelSet_New(name);
            SelSet_Insert(nullptr, set);
            Undo_BeginStep();
            Undo_RecordCreation(&set->header);
            Undo_EndStep();
            SelSet_SortList(SelSet_GetListOrder());
            FillSetList();
            PostSetsChanged();
        }
    } catch (...) {
        // A set that could not be made leaves the list as it was.
    }
    UpdateButtons();
}

void DFWDialogSelectionSet::DeleteChosenSets() {
    if (!sets) return;
    for (int32_t row = 0; row < sets->GetCount(); ++row) {
        ListBoxItem* item = sets->GetItem(row);
        if (SelectionSet* s = SelSet_FindById(DataId(item))) s->flags = item->IsSelected() ? (s->flags | 1) : (s->flags & ~1);
    }
    std::vector<SelectionSet*> doomed;
    for (SelectionSet* s = SelSet_First(); s; s = SelSet_Next(s))
        if (s->flags & 1) doomed.push_back(s);
    if (doomed.empty()) return;
    // The deletion is one undo step, so that undo brings the sets back and no older record of a set
    // can be replayed against a freed one.
    Undo_BeginStep();
    for (SelectionSet* s : doomed) Elem_Delete(&s->header, true);
    Undo_EndStep();
    FillSetList();
    FillMemberList();
    UpdateButtons();
    PostSetsChanged();
}

void DFWDialogSelectionSet::ReorderSetsFromList() {
    if (!sets) return;
    std::vector<SelectionSet*> order;
    for (int32_t row = 0; row < sets->GetCount(); ++row)
        if (SelectionSet* s = SelSet_FindById(DataId(sets->GetItem(row)))) order.push_back(s);
    Undo_BeginStep();
    Undo_RecordSetListOrder();
    Undo_EndStep();
    SelSet_SetOrder(order);
    PostSetsChanged();
}

void DFWDialogSelectionSet::ChooseSetListOrder(int32_t order) {
    if (order == SelSet_GetListOrder()) return;
    SelSet_SetListOrder(order);
    Undo_BeginStep();
    Undo_RecordSetListOrder();
    Undo_EndStep();
    if (!SelSet_SortList(order)) return;
    FillSetList();
    FillMemberList();
    UpdateButtons();
    Notify_Post(47, 145, 0x7FFFFFFF);
}

void DFWDialogSelectionSet::ChooseMemberOrder(int32_t order) {
    SelectionSet* set = CurrentSet();
    if (!set || set->memberOrder == order) return;
    set->memberOrder = order;
    SelSet_SortMembers(set);
    FillMemberList();
}

bool DFWDialogSelectionSet::HandleControlHit(FWView* view) {
    const int32_t id = view ? view->GetID() : 0;
    bool membersChanged = false;
    switch (id) {
    case 4: NewSet(); break;
    case 5: DeleteChosenSets(); break;
    case 6: ChooseSetListOrder(Ctl_GetPopup(this, 6)); break;
    case 9: membersChanged = AddSelectedElements(); break;
    case 10: membersChanged = RemoveChosenMembers(); break;
    case 11: ChooseMemberOrder(Ctl_GetPopup(this, 11)); break;
    case kSetList:
        switch (LastAction(view)) {
        case kFWOutlineSelectionChanged:
            FillMemberList();
            UpdateButtons();
            break;
        case kFWOutlineItemsMoved:
            ReorderSetsFromList();
            FillMemberList();
            UpdateButtons();
            break;
        case kFWOutlineDoubleClick:
            if (SelectionSet* set = CurrentSet()) {
                if (FW_GetKeyState(kFWKeyHelp)) {
                    SelSet_ApplyToSelection(set, 1);
                } else {
                    FWStr<255> name;
                    SelSet_GetName(set, name);
                    if (EnterName_Ask(name, 255)) {
                        SelSet_SetName(set, name);
                        RefreshSetNames();
                    }
                }
            }
            break;
        default: break;
        }
        break;
    case kMemberList:
        if (LastAction(view) == kFWOutlineSelectionChanged) UpdateButtons();
        if (LastAction(view) == kFWOutlineDoubleClick && gOpenElement && members)
            if (SelectionSet* set = CurrentSet()) {
                const int32_t i = DataId(members->GetItem(members->GetFirstSelectedIndex()));
                if (NodeHeader* e = SelSet_MemberElement(set, i)) {
                    int32_t modifiers = 0;
                    if (FW_GetKeyState(kFWKeyAlt)) modifiers |= 1;
                    if (FW_GetKeyState(kFWKeyShift)) modifiers |= 2;
                    if (FW_GetKeyState(kFWKeyControl)) modifiers |= 4;
                    if (FW_GetKeyState(kFWKeyHelp)) modifiers |= 8;
                    gOpenElement(e, modifiers);
                }
            }
        break;
    default: break;
    }
    if (membersChanged) {
        Notify_Post(1, 0, 0x7FFFFF00);
        Notify_Post(4, 0, 0x7FFFFF00);
    }
    return true;
}

// ---- The add dialog ---------------------------------------------------------------------------------

DFWModalSelectionSetAdd::DFWModalSelectionSetAdd() : FWModalDialog(FWRect(0, 0, 100, 100)) {
    if (!Open(FW_GetApp()->GetCurrentDocument(), kAddLayout)) throw OVDialogLayoutX{kAddLayout};
    const FWRect frame = GetFrameRect();
    const FWRect placed = GetStandardRect(frame.Width(), frame.Height());
    MoveTo(placed.left, placed.top);
    list = ListOver(*this, 5, 1005, kFWOutlineSmallRows | kFWOutlineNoTreeLines | kFWOutlineNoTriangles |
                                        kFWOutlineNoMarkColumn | kFWOutlineNoCheck2Column | kFWOutlineNoCheck1Column |
                                        kFWOutlineNoRowNumbers | kFWOutlineNoRubberBand | kFWOutlineNoRowDrag |
                                        kFWOutlineNoRenaming);
}

void DFWModalSelectionSetAdd::Setup(SetList* list_) {
    added = false;
    target = list_;
    if (list) FillWithSets(list);
}

bool DFWModalSelectionSetAdd::Validate(FWView*) {
    if (!list || !list->HasSelection()) return true;
    for (int32_t row = 0; row < list->GetCount(); ++row) {
        ListBoxItem* item = list->GetItem(row);
        if (!item->IsSelected()) continue;
        SelectionSet* s = SelSet_FindById(DataId(item));
        if (s && !SetList_Find(target, s, nullptr) && SetList_Add(target, s) != 0) added = true;
    }
    return true;
}

bool DFWModalSelectionSetAdd::HandleControlHit(FWView* view) {
    if (view && view == list) {
        const bool chosen = list->HasSelection();
        Dlg_DisableView(this, 1, !chosen);
        if (LastAction(view) == kFWOutlineDoubleClick && chosen) {
            if (FWView* ok = ViewMngr().FindView(1)) FWModalDialog::HandleControlHit(ok);
        }
        Dlg_DisableView(this, 1, !list->HasSelection());
        return true;
    }
    return FWModalDialog::HandleControlHit(view);
}

bool SetList_RunAddDialog(SetList* list) {
    try {
        User_Cursor arrow(1);
        DFWModalSelectionSetAdd dialog;
        dialog.Setup(list);
        if (!dialog.RunModal()) return false;
        return dialog.WasAdded();
    } catch (...) {
        return false;
    }
}

// ---- The module -------------------------------------------------------------------------------------

void SelSet_CreateDialog() {
    try {
        gDialog = new DFWDialogSelectionSet;
    } catch (...) {
        gDialog = nullptr;
    }
    ObjDlgModule m{};
    m.dialogId = kDialogId;
    m.refreshDialog = [] { SelSet_RefreshDialog(false); };
    m.refreshLists = [] { SelSet_RefreshDialog(true); };
    m.redrawSetMembers = SelSet_RedrawMembers;
    ObjDlg_RegisterModule(m);
}

void SelSet_DeleteDialog() {
    ObjDlg_UnregisterModule(kDialogId);
    delete gDialog;
    gDialog = nullptr;
}

void SelSet_ShowDialog() {
    if (!gDialog) return;
    FWStr<255> project, title;
    if (gProjectName) gProjectName(project);
    MacRes_GetString(title, 25500, 12);
    Str_ReplaceParam(title, project, 0);
    if (title.GetLength() > 30) title.SetLength(30);
    gDialog->SetTitle(title, false);
    gDialog->Reload();
    gDialog->BringToFront();
}

void SelSet_HideDialog() {
    if (gDialog) gDialog->Hide();
}

void SelSet_RefreshDialog(bool buttonsOnly) {
    if (!gDialog) return;
    if (buttonsOnly) gDialog->UpdateButtons();
    else gDialog->Reload();
}

void SelSet_RedrawMembers() {
    if (gDialog) gDialog->RefreshMemberNames();
}

DFWDialogSelectionSet* SelSet_GetDialog() { return gDialog; }
void SelSet_SetProjectNameSource(void (*name)(FWString&)) { gProjectName = name; }
void SelSet_SetOpenElement(void (*open)(NodeHeader*, int32_t)) { gOpenElement = open; }
