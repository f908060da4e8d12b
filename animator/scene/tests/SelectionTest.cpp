// The selection list and named selection sets: clicks, membership, orders, deletion and undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementDeletion.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/SelectionList.h"
#include "animator/scene/SelectionSets.h"
#include "animator/scene/UndoElementRecords.h"
#include "animator/scene/UndoJournal.h"
#include "framework/util/FWString.h"

namespace {

class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Elem_InstallSceneAccess();
        Elem_ClearKindFunctions();
        Elem_RegisterRecordKinds();
        Notify_DestroyHub();
        Sel_ResetState();
        SelSet_ResetState();
        Undo_OpenLog();
    }
    void TearDown() override {
        Undo_CloseLog();
        Sel_ResetState();
        SelSet_ResetState();
        Scene_FreeAll();
        Scene_Reset();
        Elem_ClearKindFunctions();
        Scene_SetElementAccess(nullptr);
        Notify_DestroyHub();
    }

    NodeHeader* Make(int16_t kind, const char* name) {
        NodeHeader* e = Elem_CreateRecord(kind);
        Elem_SetName(e, FWStr<31>(name));
        Scene_AddElement(e);
        return e;
    }
    SelectionSet* MakeSet(const char* name) {
        PStr counted[256];
        Str_CopyCToPascal(counted, name);
        SelectionSet* set = SelSet_New(counted);
        SelSet_Insert(nullptr, set);
        return set;
    }
    static std::string NameOf(const SelectionSet* set) {
        FWStr<255> n;
        SelSet_GetName(set, n);
        return n.GetText();
    }
    static std::vector<std::string> SetNames() {
        std::vector<std::string> out;
        for (SelectionSet* s = SelSet_First(); s; s = SelSet_Next(s)) out.push_back(NameOf(s));
        return out;
    }
    static std::vector<std::string> MemberNames(const SelectionSet* set) {
        std::vector<std::string> out;
        for (int32_t i = 1; i <= SelSet_MemberCount(set); ++i) {
            FWStr<31> n;
            Elem_GetName(SelSet_MemberElement(set, i), n);
            out.push_back(n.GetText());
        }
        return out;
    }
    static std::vector<NodeHeader*> Selected() {
        std::vector<NodeHeader*> out;
        for (SelectionEntry* e = Sel_First(); e; e = Sel_Next(e)) out.push_back(Sel_EntryElement(e));
        EXPECT_EQ(Sel_Count(), Sel_CountEntries());
        return out;
    }
};

TEST_F(Selection, PlainClickOnOneOfSeveralKeepsThemAndAltClickLeavesIt) {
    NodeHeader* a = Make(kKindGroup, "a");
    NodeHeader* b = Make(kKindGroup, "b");
    NodeHeader* c = Make(kKindLight, "c");
    for (NodeHeader* e : {a, b, c}) Sel_Add(e, false);

    Sel_SetClickTime(100);
    Sel_Click(b, 0);
    EXPECT_EQ(Selected(), (std::vector<NodeHeader*>{a, b, c}));
    Sel_SetClickTime(110);
    Sel_Click(b, 0);
    EXPECT_TRUE(Sel_TakeDoubleClick()) << "two clicks 10 ticks apart on a selected element";
    EXPECT_FALSE(Sel_TakeDoubleClick());

    Sel_Click(b, 1);
    EXPECT_EQ(Selected(), (std::vector<NodeHeader*>{b}));
    EXPECT_FALSE(Elem_IsSelected(a));
    EXPECT_FALSE(Elem_IsSelected(c));

    Sel_SetClickTime(500);
    Sel_Click(b, 0);
    EXPECT_FALSE(Sel_TakeDoubleClick()) << "far apart";
    Sel_Click(a, 0);
    EXPECT_EQ(Selected(), (std::vector<NodeHeader*>{a}));
}

TEST_F(Selection, AnElementIsListedOnceAndLeavesNoEntryWhenDeleted) {
    NodeHeader* a = Make(kKindGroup, "a");
    NodeHeader* b = Make(kKindGroup, "b");
    Sel_Add(a, false);
    Sel_Add(b, false);
    Sel_Add(a, false);   // already selected: no second entry
    EXPECT_EQ(Selected(), (std::vector<NodeHeader*>{a, b}));

    Elem_Delete(a, false);
    EXPECT_EQ(Selected(), (std::vector<NodeHeader*>{b}));
    Sel_Remove(b, false);
    Sel_Remove(b, false);   // not listed: nothing
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(Elem_IsSelected(b));
}

TEST_F(Selection, AddModeTogglesAndRebuildFollowsTheBits) {
    NodeHeader* a = Make(kKindGroup, "a");
    NodeHeader* b = Make(kKindCamera, "b");
    Sel_SetAddMode(1);
    Sel_ClickOrToggle(a, false);
    Sel_ClickOrToggle(b, false);
    Sel_ClickOrToggle(a, false);
    EXPECT_EQ(Selected(), (std::vector<NodeHeader*>{b}));

    Elem_SetSelected(a, 1);   // as an undo replay leaves the bits
    Sel_Rebuild();
    EXPECT_EQ(Selected(), (std::vector<NodeHeader*>{b, a})) << "scene order: cameras before groups";
}

TEST_F(Selection, MenuTestsByCode) {
    NodeHeader* model = Make(kKindModel, "m");
    NodeHeader* world = Make(kKindWorld, "w");
    EXPECT_FALSE(Sel_HasSelected(0));
    Sel_Add(model, false);
    Sel_Add(world, false);
    const struct {
        int32_t code;
        bool expected;
    } cases[] = {{0, true}, {3, true}, {13, true}, {5, false}, {-1, false}, {-4, false}, {2, false}, {99, false}};
    for (const auto& c : cases) EXPECT_EQ(Sel_HasSelected(c.code), c.expected) << "code " << c.code;
    NodeHeader* group = Make(kKindGroup, "g");
    Sel_Add(group, false);
    EXPECT_TRUE(Sel_HasSelected(-1));
    EXPECT_EQ(Sel_FirstDrawable(0), group);
}

TEST_F(Selection, SetListOrderAndMemberOrders) {
    MakeSet("B");
    MakeSet("A");
    MakeSet("Z");
    EXPECT_FALSE(SelSet_SortList(0));
    EXPECT_TRUE(SelSet_SortList(1));
    EXPECT_EQ(SetNames(), (std::vector<std::string>{"Z", "B", "A"}));
    EXPECT_FALSE(SelSet_SortList(1)) << "already in order";
    EXPECT_TRUE(SelSet_SortList(2));
    EXPECT_EQ(SetNames(), (std::vector<std::string>{"A", "B", "Z"}));

    SelectionSet* set = SelSet_First();
    NodeHeader* light = Make(kKindLight, "b-light");
    NodeHeader* group = Make(kKindGroup, "a-group");
    NodeHeader* camera = Make(kKindCamera, "c-camera");
    for (NodeHeader* e : {light, group, camera}) EXPECT_TRUE(SelSet_AddElement(set, e));
    EXPECT_FALSE(SelSet_AddElement(set, group));
    SelSet_SortMembers(set);
    EXPECT_EQ(MemberNames(set), (std::vector<std::string>{"b-light", "a-group", "c-camera"})) << "order 0 as added";
    set->memberOrder = 2;
    SelSet_SortMembers(set);
    EXPECT_EQ(MemberNames(set), (std::vector<std::string>{"a-group", "b-light", "c-camera"}));
    set->memberOrder = 1;
    SelSet_SortMembers(set);
    EXPECT_EQ(MemberNames(set), (std::vector<std::string>{"c-camera", "b-light", "a-group"})) << "kind order 1, 4, 5";
}

TEST_F(Selection, SetListsListEachSetOnceAndPurgeMarkedEntries) {
    SelectionSet* a = MakeSet("a");
    SelectionSet* b = MakeSet("b");
    NodeHeader* e = Make(kKindGroup, "e");
    SelSet_AddElement(b, e);
    SetList list;
    EXPECT_EQ(SetList_Add(&list, a), 1);
    EXPECT_EQ(SetList_Add(&list, b), 2);
    EXPECT_EQ(SetList_Add(&list, a), 0);
    EXPECT_TRUE(SetList_Contains(&list, e));
    SetList_SetFlags(&list, 2, 0);
    EXPECT_FALSE(SetList_Contains(&list, e)) << "a disabled entry does not count";
    EXPECT_FALSE(SetList_PurgeMarked(&list));
    SetList_SetFlags(&list, 1, kSetEntryEnabled | kSetEntryMarked);
    EXPECT_TRUE(SetList_PurgeMarked(&list));
    EXPECT_EQ(SetList_Count(&list), 1);
    EXPECT_EQ(SetList_GetSet(&list, 1), b);
    EXPECT_EQ(SetList_GetSet(&list, 2), nullptr);
    EXPECT_FALSE(SetList_Contains(nullptr, e));

    // Deleting a member element takes it out of every set.
    Elem_Delete(e, false);
    EXPECT_EQ(SelSet_MemberCount(b), 0);
}

TEST_F(Selection, ApplyingASetReplacesRemovesOrTogglesTheSelection) {
    NodeHeader* a = Make(kKindGroup, "a");
    NodeHeader* b = Make(kKindGroup, "b");
    NodeHeader* c = Make(kKindGroup, "c");
    SelectionSet* set = MakeSet("s");
    SelSet_AddElement(set, a);
    SelSet_AddElement(set, b);
    Sel_Add(c, false);
    Sel_Add(a, false);
    SelSet_ApplyToSelection(set, 3);
    EXPECT_EQ(Selected(), (std::vector<NodeHeader*>{c, b}));
    SelSet_ApplyToSelection(set, 1);
    EXPECT_EQ(Selected(), (std::vector<NodeHeader*>{a, b}));
    SelSet_ApplyToSelection(set, 2);
    EXPECT_TRUE(Selected().empty());
}

// The undo records name a set by serial id: a re-sort between the record and the undo must not make
// the undo rewrite another set.
TEST_F(Selection, UndoAfterAReSortRestoresTheRightSet) {
    NodeHeader* e1 = Make(kKindGroup, "one");
    NodeHeader* e2 = Make(kKindGroup, "two");
    SelectionSet* a = MakeSet("A");
    SelectionSet* z = MakeSet("Z");
    SelSet_AddElement(a, e1);
    SelSet_AddElement(z, e1);

    Undo_BeginStep();
    Undo_RecordSubRecordBody(&z->header);
    Undo_EndStep();
    SelSet_AddElement(z, e2);
    SelSet_SortList(1);   // Z now comes first
    Undo_UndoLastStep();

    EXPECT_EQ(MemberNames(z), (std::vector<std::string>{"one"}));
    EXPECT_EQ(MemberNames(a), (std::vector<std::string>{"one"}));
    EXPECT_EQ(NameOf(a), "A");
}

TEST_F(Selection, UndoOfACreationAfterTheSetWasDeletedTouchesNoOtherSet) {
    SelectionSet* keep = MakeSet("keep");
    SelectionSet* made = MakeSet("made");
    Undo_BeginStep();
    Undo_RecordCreation(&made->header);
    Undo_EndStep();
    Elem_Delete(&made->header, false);
    ASSERT_EQ(SelSet_Count(), 1);
    Undo_UndoLastStep();
    EXPECT_EQ(SelSet_Count(), 1);
    EXPECT_EQ(SelSet_First(), keep);

    SelectionSet* again = MakeSet("again");
    Undo_BeginStep();
    Undo_RecordCreation(&again->header);
    Undo_EndStep();
    Undo_UndoLastStep();
    EXPECT_EQ(SetNames(), (std::vector<std::string>{"keep"}));
}

TEST_F(Selection, ARecordedDeletionComesBackWithItsPlaceIdAndMembers) {
    NodeHeader* e = Make(kKindLight, "lamp");
    MakeSet("first");
    SelectionSet* mid = MakeSet("middle");
    MakeSet("last");
    SelSet_AddElement(mid, e);
    mid->memberOrder = 2;
    const int32_t id = Node_GetId(&mid->header);
    SetList lightList;
    SetList_Add(&lightList, mid);
    static SetList* gList = nullptr;
    gList = &lightList;
    SelSet_AddForgetter([](SelectionSet* set, bool) { SetList_RemoveSet(gList, set); });

    Undo_BeginStep();
    Elem_Delete(&mid->header, true);
    Undo_EndStep();
    EXPECT_EQ(SetNames(), (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(SetList_Count(&lightList), 0) << "the users let the set go";

    Undo_UndoLastStep();
    EXPECT_EQ(SetNames(), (std::vector<std::string>{"first", "middle", "last"}));
    SelectionSet* back = SelSet_FindById(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->memberOrder, 2);
    EXPECT_EQ(SelSet_MemberElement(back, 1), e);
    EXPECT_EQ(SelSet_MemberFlags(back, 1), 1);
}

TEST_F(Selection, AReorderIsUndone) {
    MakeSet("b");
    MakeSet("a");
    Undo_BeginStep();
    Undo_RecordSetListOrder();
    Undo_EndStep();
    SelSet_SortList(2);
    Undo_UndoLastStep();
    EXPECT_EQ(SetNames(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(Selection, SetListsTravelThroughTheJournalBySerialId) {
    SelectionSet* a = MakeSet("a");
    SelectionSet* b = MakeSet("b");
    SetList list;
    SetList_Add(&list, a);
    SetList_Add(&list, b);
    SetList_SetFlags(&list, 2, 0);
    UndoStream* s = Undo_Stream();
    const int64_t start = s->GetSize();
    s->SetPosition(start);
    Xfer_SetList(*s, &list, kXferWrite);
    Elem_Delete(&a->header, false);   // gone before the list is read back
    SetList back;
    s->SetPosition(start);
    Xfer_SetList(*s, &back, kXferRead);
    ASSERT_EQ(SetList_Count(&back), 1);
    EXPECT_EQ(SetList_GetSet(&back, 1), b);
    EXPECT_EQ(SetList_GetFlags(&back, 1), 0);
}

}  // namespace
