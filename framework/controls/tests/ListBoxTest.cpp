// The list box: its index operations, a new item's answers, the root it gives the outline, selection
// by index, and rows reordered by the outline's drag.
#include "framework/controls/ListBox.h"

#include "framework/controls/ControlSupport.h"

#include "ControlsFixture.h"

#include <string>

namespace {

class ListBoxTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(20, 20, 320, 320));
        list = new ListBox;
        list->Init(window, FWRect(10, 10, 210, 250));
        window->GetRootView()->AddLastChild(list);
        window->Show();
    }
    void TearDown() override {
        delete window;
        ControlsTest::TearDown();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->GetCount(); ++i) out.emplace_back(list->GetItem(i)->GetText().GetText());
        return out;
    }
    ListBoxItem* Add(const char* text) { return list->AddItem(FWStr<63>(text), nullptr, nullptr); }

    FWAppWindow* window = nullptr;
    ListBox* list = nullptr;
};

TEST_F(ListBoxTest, InitShowsIconsSecondChecksAndTheVerticalScrollerOnly) {
    EXPECT_EQ(list->GetFlags(), 0x426Eu);
    EXPECT_STREQ(list->GetClassName(), "ListBox");
}

TEST_F(ListBoxTest, InsertGivesTheNewItemItsIndexFromFrontToFarPastTheEnd) {
    // Index wanted (counted from the count when `fromCount`) and where the item lands (likewise).
    struct Case {
        int32_t index;
        bool fromCount;
        int32_t landsAt;
        bool landsFromCount;
    } cases[] = {{0, false, 0, false}, {0, true, 0, true}, {40, true, 0, true}, {1, false, 1, false}, {-3, false, 0, false}};
    list->InsertItem(0, nullptr, FWStr<15>("first"), nullptr);
    EXPECT_EQ(list->GetRoot(), list->GetItem(0));
    Add("a");
    for (const Case& c : cases) {
        const int32_t count = list->GetCount();
        const int32_t index = c.index + (c.fromCount ? count : 0);
        ListBoxItem* item = list->InsertItem(index, nullptr, FWStr<15>("new"), nullptr);
        EXPECT_EQ(list->GetCount(), count + 1) << index;
        EXPECT_EQ(list->IndexOf(item), c.landsAt + (c.landsFromCount ? count : 0)) << index;
        EXPECT_EQ(list->GetRoot(), list->GetItem(0)) << "the first item is always the root";
    }
    EXPECT_EQ(list->GetItem(-1), nullptr);
    EXPECT_EQ(list->GetItem(list->GetCount()), nullptr);
    const int32_t count = list->GetCount();
    list->RemoveItem(count);
    EXPECT_EQ(list->GetCount(), count);
    list->RemoveItem(0);
    EXPECT_EQ(list->GetRoot(), list->GetItem(0));
    list->RemoveAllItems();
    EXPECT_EQ(list->GetRoot(), nullptr);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(ListBoxTest, NewItemIsUnselectedPlainWithSecondCheckOnAndFirstCheckOff) {
    ListBoxItem* item = Add("x");
    EXPECT_FALSE(item->IsSelected());
    EXPECT_TRUE(item->GetCheck2());
    EXPECT_FALSE(item->GetCheck1());
    EXPECT_EQ(item->GetStyle(), 0);
    EXPECT_TRUE(item->CanRename());
    EXPECT_TRUE(item->CanDrag());
    EXPECT_EQ(item->GetFirstChild(), nullptr);
    // Prepending makes the new item the root; appending keeps it.
    ListBoxItem* front = list->PrependItem(FWStr<15>("front"), nullptr, nullptr);
    EXPECT_EQ(list->GetRoot(), front);
    Add("back");
    EXPECT_EQ(list->GetRoot(), front);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"front", "x", "back"}));
}

TEST_F(ListBoxTest, SelectionByIndexFollowsTheSingleSelectionFlag) {
    for (const char* t : {"a", "b", "c"}) Add(t);
    EXPECT_FALSE(list->DeselectAll());
    list->SelectItem(1);
    list->SelectItem(2);
    EXPECT_EQ(list->GetFirstSelectedIndex(), 1);
    EXPECT_TRUE(list->HasSelection());
    EXPECT_FALSE(list->HasSingleSelection());
    list->SetFlags(list->GetFlags() | kFWOutlineSingleSelection);
    list->SelectItem(0);
    EXPECT_TRUE(list->HasSingleSelection());
    EXPECT_EQ(list->GetFirstSelectedIndex(), 0);
    list->DeselectItem(0);
    EXPECT_FALSE(list->HasSelection());
    EXPECT_EQ(list->GetFirstSelectedIndex(), -1);
}

TEST_F(ListBoxTest, DraggedRowsReorderTheListAndADuplicateIsEmpty) {
    for (const char* t : {"a", "b", "c", "d"}) Add(t);
    FW_DrawViewNow(*list);
    list->GetItem(0)->SetSelected(true);
    list->GetItem(1)->SetSelected(true);
    list->MoveItems(3, 1, {list->GetItem(0), list->GetItem(1)});
    EXPECT_EQ(Texts(), (std::vector<std::string>{"c", "d", "a", "b"}));
    EXPECT_EQ(list->GetRoot(), list->GetItem(0));
    FWView* copy = list->Duplicate(FWPoint(5, 5));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<ListBox*>(copy)->GetCount(), 0);
    EXPECT_EQ(copy->GetBounds(), FWRect(15, 15, 215, 255));
    delete copy;
}

}  // namespace
