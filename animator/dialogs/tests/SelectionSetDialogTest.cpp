// The selection-set dialog on its real lists: adding members, ordering, deleting and the add dialog.
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "animator/dialogs/ObjectDialogs.h"
#include "animator/dialogs/SelectionSetDialog.h"
#include "framework/controls/ListBox.h"

namespace {

class SetDialog : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        ObjDlg_ClearModules();
        SelSet_CreateDialog();
        dialog = SelSet_GetDialog();
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        SelSet_DeleteDialog();
        ObjDlg_ClearModules();
        DialogsTest::TearDown();
    }
    SelectionSet* NewNamedSet(const char* name) {
        PStr counted[256];
        Str_CopyCToPascal(counted, name);
        SelectionSet* set = SelSet_New(counted);
        SelSet_Insert(nullptr, set);
        return set;
    }
    static std::vector<std::string> Rows(ListBox* list) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->GetCount(); ++i) out.emplace_back(list->GetItem(i)->GetText().GetText());
        return out;
    }
    static bool Queued(int32_t code) {
        std::vector<int32_t> codes;
        bool found = false;
        while (!Notify_IsEmpty()) {
            int32_t c = 0;
            intptr_t a = 0;
            uint32_t m = 0;
            Notify_PeekHead(&c, &a, &m);
            Notify_RemoveHead();
            if (c == code) found = true;
        }
        return found;
    }
    DFWDialogSelectionSet* dialog = nullptr;
};

TEST_F(SetDialog, AddingExistingMembersStillMakesAnUndoStep) {
    NodeHeader* a = Make(kKindGroup, "a");
    NodeHeader* b = Make(kKindLight, "b");
    NewNamedSet("S");
    dialog->Reload();
    dialog->SetListView()->SelectItem(0);
    Sel_Add(a, false);
    Sel_Add(b, false);
    dialog->HandleControlHit(dialog->ViewMngr().FindView(9));
    EXPECT_EQ(Rows(dialog->MemberListView()), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Queued(4));

    Undo_ClearCanUndo();
    dialog->HandleControlHit(dialog->ViewMngr().FindView(9));
    EXPECT_TRUE(Undo_CanUndo()) << "the step is recorded although nothing was added";
    EXPECT_FALSE(Queued(4)) << "nothing added: no redraw";
    Undo_UndoLastStep();
    EXPECT_EQ(SelSet_MemberCount(SelSet_First()), 2) << "undo puts back the same two members";
}

TEST_F(SetDialog, OrderingAndDeletingSetsAreUndoable) {
    NewNamedSet("A");
    NewNamedSet("Z");
    NewNamedSet("M");
    dialog->Reload();
    dialog->ChooseSetListOrder(1);
    EXPECT_EQ(Rows(dialog->SetListView()), (std::vector<std::string>{"Z", "M", "A"}));
    Undo_UndoLastStep();
    dialog->Reload();
    EXPECT_EQ(Rows(dialog->SetListView()), (std::vector<std::string>{"A", "Z", "M"}));

    dialog->SetListView()->SelectItem(1);
    dialog->DeleteChosenSets();
    EXPECT_EQ(Rows(dialog->SetListView()), (std::vector<std::string>{"A", "M"}));
    Undo_UndoLastStep();
    dialog->Reload();
    EXPECT_EQ(Rows(dialog->SetListView()), (std::vector<std::string>{"A", "Z", "M"}));
}

TEST_F(SetDialog, TheTitleNamesTheProjectCutTo30) {
    SelSet_SetProjectNameSource([](FWString& out) { out.Set("An exceedingly long project.prj"); });
    SelSet_ShowDialog();
    EXPECT_EQ(std::string(dialog->GetTitle().GetText()), "Selection sets of An exceeding");
    EXPECT_TRUE(dialog->IsShown());
    SelSet_SetProjectNameSource(nullptr);
}

TEST_F(SetDialog, TheAddDialogAddsEachChosenSetOnce) {
    SelectionSet* first = NewNamedSet("first");
    NewNamedSet("second");
    SetList list;
    const bool none = WhileModal({[](FWAppWindow& d) { ClickView(d, 1); }}, [&] { return SetList_RunAddDialog(&list); });
    EXPECT_FALSE(none) << "OK with no row chosen adds nothing";

    SetList_Add(&list, first);
    const bool added = WhileModal({[](FWAppWindow& d) {
                                       auto& add = dynamic_cast<DFWModalSelectionSetAdd&>(d);
                                       add.List()->SelectItem(0);
                                       add.List()->SelectItem(1);
                                       ClickView(d, 1);
                                   }},
                                  [&] { return SetList_RunAddDialog(&list); });
    EXPECT_TRUE(added);
    ASSERT_EQ(SetList_Count(&list), 2) << "the first set was listed already";
    EXPECT_EQ(SetList_GetSet(&list, 2), SelSet_GetNth(2));
}

}  // namespace
