// The selection-set dialog (412), in which the user makes, names, orders, fills, empties and deletes
// the project's named selection sets, and the modal dialog (384) that adds sets to a set list.
#pragma once
#include <cstdint>

#include "animator/dialogs/OVDialog.h"
#include "animator/scene/SelectionSets.h"

class ListBox;

class DFWDialogSelectionSet : public OVDialog {
public:
    DFWDialogSelectionSet();

    void Reload();
    void FillSetList();
    void FillMemberList();
    void RefreshSetNames();
    void RefreshMemberNames();
    void UpdateButtons();
    // The set of the first selected row of list 1007, or null.
    SelectionSet* CurrentSet();
    bool AddSelectedElements();
    bool RemoveChosenMembers();
    void NewSet();
    void DeleteChosenSets();
    void ReorderSetsFromList();
    // The two order popups' choices (views 6 and 11).
    void ChooseSetListOrder(int32_t order);
    void ChooseMemberOrder(int32_t order);

    bool HandleControlHit(FWView* view) override;
    void DrawUserItem(FWDrawContext&, FWView*) override {}

    ListBox* SetListView() { return sets; }
    ListBox* MemberListView() { return members; }

private:
    ListBox* sets = nullptr;
    ListBox* members = nullptr;
};

// The add dialog: a list of the project's sets (1005); OK adds the selected ones the target lacks.
class DFWModalSelectionSetAdd : public FWModalDialog {
public:
    DFWModalSelectionSetAdd();
    void Setup(SetList* target);
    bool Validate(FWView* view) override;
    bool HandleControlHit(FWView* view) override;
    bool WasAdded() const { return added; }
    ListBox* List() { return list; }

private:
    ListBox* list = nullptr;
    SetList* target = nullptr;
    bool added = false;
};

// The dialog module.
void SelSet_CreateDialog();   // an exception leaves the module without a dialog
void SelSet_DeleteDialog();
void SelSet_ShowDialog();
void SelSet_HideDialog();
void SelSet_RefreshDialog(bool buttonsOnly);
void SelSet_RedrawMembers();
DFWDialogSelectionSet* SelSet_GetDialog();
// The name of the project file for the title (the last component of the project's path); none: empty.
void SelSet_SetProjectNameSource(void (*name)(FWString& out));
// What a double click on a member opens (the element, the modifier keys); none: nothing.
void SelSet_SetOpenElement(void (*open)(NodeHeader* element, int32_t modifiers));

// Runs the add dialog on the list; true when at least one set was added.
bool SetList_RunAddDialog(SetList* list);
