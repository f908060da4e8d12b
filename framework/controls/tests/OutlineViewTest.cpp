// The outline view driven headless: the row window and its geometry, drawing, triangles, selection
// with Shift and Alt, the rubber band, the edit commands, renaming in place, row dragging, the box
// columns, scrolling and the stored record. Items are a small class of the test's own.
#include "framework/controls/FWOutlineView.h"

#include "framework/app/FWDocument.h"
#include "framework/app/FWPlatform.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/EditText.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/PushButton.h"
#include "framework/controls/StaticText.h"
#include "framework/controls/Scroller.h"
#include "framework/util/SerialStream.h"
#include "framework/util/FWUtilities.h"

#include "ControlsFixture.h"

#include <cstring>
#include <deque>
#include <map>
#include <string>

namespace {

// An item of a test forest: its own links, states and answers, and a record of Pick and Open calls.
class Item : public FWViewableNode {
public:
    explicit Item(std::string text) : text(text.c_str()) {}

    const FWString& GetName() const override { return text; }
    bool CanRename() const override { return renamable; }
    void SetName(const char* t) override { text = t; }
    FWViewableNode* GetNextSibling() const override { return next; }
    FWViewableNode* GetPrevSibling() const override { return prev; }
    FWViewableNode* GetFirstChild() const override { return first; }
    FWViewableNode* GetParent() const override { return parent; }
    bool HasCheck1() const override { return hasChecks; }
    bool GetCheck1() const override { return check1; }
    void SetCheck1(bool on) override { check1 = on; }
    bool HasCheck2() const override { return hasChecks; }
    bool GetCheck2() const override { return check2; }
    void SetCheck2(bool on) override { check2 = on; }
    bool IsExpanded() const override { return expanded; }
    void SetExpanded(bool on) override { expanded = on; }
    bool IsSelected() const override { return selected; }
    void SetSelected(bool on) override { selected = on; }
    void Pick() override { ++picks; }
    void Open() override { ++opens; }
    bool HasMark() const override { return true; }
    bool IsMarked() const override { return marked; }
    void SetMarked(bool on) override { marked = on; }
    bool CanDrag() const override { return true; }
    bool CanAdopt(FWViewableNode*) const override { return adopts; }
    bool CanDelete() const override { return true; }

    void Unlink() override {
        if (prev) prev->next = next;
        else if (parent) parent->first = next;
        if (next) next->prev = prev;
        prev = next = parent = nullptr;
    }
    void AddToParent(FWViewableNode* p) override {
        auto* to = static_cast<Item*>(p);
        parent = to;
        if (!to->first) {
            to->first = this;
            return;
        }
        Item* last = to->first;
        while (last->next) last = last->next;
        last->next = this;
        prev = last;
    }
    void InsertAfter(FWViewableNode* s) override {
        auto* sibling = static_cast<Item*>(s);
        parent = sibling->parent;
        prev = sibling;
        next = sibling->next;
        if (next) next->prev = this;
        sibling->next = this;
    }
    void InsertBefore(FWViewableNode* s) override {
        auto* sibling = static_cast<Item*>(s);
        parent = sibling->parent;
        next = sibling;
        prev = sibling->prev;
        if (prev) prev->next = this;
        else if (parent) parent->first = this;
        sibling->prev = this;
    }

    FWDynamicString text;
    Item* next = nullptr;
    Item* prev = nullptr;
    Item* first = nullptr;
    Item* parent = nullptr;
    bool expanded = true, selected = false, marked = false, check1 = false, check2 = false;
    bool renamable = true, adopts = false, hasChecks = true;
    int picks = 0, opens = 0;
};

// Items by name, owned by the forest; Add links a child (or a top-level item after another).
class Forest {
public:
    Item* Make(const std::string& name, Item* parent = nullptr) {
        items.emplace_back(name);
        Item* item = &items.back();
        if (parent) item->AddToParent(parent);
        byName[name] = item;
        return item;
    }
    // A root with ten children, each with ten children: "r", "r.0" .. "r.9", "r.0.0" ...
    Item* ThreeDeep() {
        Item* root = Make("r");
        for (int i = 0; i < 10; ++i) {
            Item* child = Make("r." + std::to_string(i), root);
            for (int j = 0; j < 10; ++j) Make("r." + std::to_string(i) + "." + std::to_string(j), child);
        }
        return root;
    }
    // A flat list of top-level items "0" .. "n-1"; the first is the root.
    Item* Flat(int n) {
        Item* previous = nullptr;
        for (int i = 0; i < n; ++i) {
            Item* item = Make(std::to_string(i));
            if (previous) item->InsertAfter(previous);
            previous = item;
        }
        return (*this)["0"];
    }
    Item* operator[](const std::string& name) { return byName.at(name); }
    std::vector<std::string> Children(Item* parent) {
        std::vector<std::string> out;
        for (Item* c = parent->first; c; c = c->next) out.emplace_back(c->text.GetText());
        return out;
    }
    std::deque<Item> items;
    std::map<std::string, Item*> byName;
};

// A window that records each notification of its outline: the code and the item's name.
class OutlineWindow : public FWAppWindow {
public:
    OutlineWindow() : FWAppWindow(kFWDocumentWindowKind, FWRect(20, 20, 460, 440)) {}
    bool HandleControlHit(FWView* view) override {
        if (auto* outline = dynamic_cast<FWOutlineView*>(view)) {
            const FWViewableNode* item = outline->GetNotificationItem();
            notes.emplace_back(outline->GetNotificationCode(), item ? item->GetName().GetText() : "-");
        }
        return true;
    }
    std::vector<std::pair<int32_t, std::string>> notes;
};

class OutlineViewTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new OutlineWindow;
        outline = new FWOutlineView;
        outline->Init(window, FWRect(10, 10, 330, 390), 0);
        window->GetRootView()->AddLastChild(outline);
        window->Show();
        window->Select();
        Deliver();
    }
    void TearDown() override {
        delete window;
        ControlsTest::TearDown();
    }

    void Show(FWViewableNode* root) {
        outline->SetRoot(root);
        Paint();
    }
    void Paint() {
        FW_DrawViewNow(*outline);
        Win32Test::PumpUntilIdle();
    }
    const FWOutlineRow& Row(int slot) const {
        static const FWOutlineRow none;
        if (slot < 0 || slot >= outline->GetRowCapacity()) {
            ADD_FAILURE() << "no such row slot " << slot;
            return none;
        }
        return outline->GetRows()[size_t(slot)];
    }
    int SlotOf(Item* item) const { return outline->SlotOf(item); }
    // The middle of a row's name, and a point of the row's empty area right of the name.
    FWPoint NamePoint(Item* item) const {
        const FWRect& r = Row(SlotOf(item)).textCell;
        return FWPoint(int16_t((r.left + r.right) / 2), int16_t(r.top + 6));
    }
    FWPoint TrianglePoint(Item* item) const {
        FWRect r;
        const int slot = SlotOf(item);
        outline->GetTriangleRect(Row(slot).level,
                                 FWPoint(int16_t(outline->GetRowLeft(slot, true)), int16_t(outline->GetRowTop(slot))), r);
        return FWPoint(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
    }
    FWPoint BoxPoint(Item* item, int column) const {
        const int slot = SlotOf(item);
        int32_t x = outline->GetRowLeft(slot, false) + 18 + (column - 1) * 14;
        return FWPoint(int16_t(x + 7), int16_t(outline->GetRowTop(slot) + 8));
    }
    // A press at p with the modifiers; the scripted mouse then follows the steps (a release at p
    // without steps).
    void Press(FWPoint p, uint16_t modifiers = 0, std::vector<Win32Test::InputStep> steps = {}) {
        if (steps.empty()) steps.push_back(At(*window, p.h, p.v, false));
        Win32Test::ScriptInput(steps);
        FWEvent down(kFWMouseDownEvent, window, modifiers);
        down.localPoint = p;
        EXPECT_TRUE(outline->MouseDown(down));
    }
    bool Key(uint8_t character) { return outline->KeyDown(KeyEvent(character)); }
    std::vector<std::string> Selected(Forest& forest) {
        std::vector<std::string> out;
        for (Item& item : forest.items)
            if (item.selected) out.emplace_back(item.text.GetText());
        return out;
    }

    OutlineWindow* window = nullptr;
    FWOutlineView* outline = nullptr;
};

TEST_F(OutlineViewTest, RowWindowHoldsOnlyTheSlotsThatFitAndCountsTheVisibleForest) {
    Forest forest;
    Item* root = forest.ThreeDeep();
    forest["r.1"]->expanded = false;
    Show(root);
    // Rows area 376 high minus the horizontal scroller: 366 / 19 + 2 slots.
    EXPECT_EQ(outline->GetRowCapacity(), 366 / 19 + 2);
    EXPECT_EQ(outline->GetVisibleCount(), 1 + 10 + 90);
    EXPECT_EQ(Row(0).item, root);
    EXPECT_EQ(Row(1).item, forest["r.0"]);
    EXPECT_EQ(Row(2).item, forest["r.0.0"]);
    // With a vertical scroller at position 0 the first row stands 3 below the view's top.
    EXPECT_EQ(outline->GetRowTop(0), 10 + 3);
    outline->GetVScroller()->position = 3;
    EXPECT_EQ(outline->GetRowTop(0), 10);
    outline->GetVScroller()->position = 0;
    // The 3-pixel band above the first row belongs to slot 0.
    int32_t slot = -1;
    FWRect r;
    outline->HitTest(FWPoint(200, 12 + 1), slot, r);
    EXPECT_EQ(slot, 0);
}

TEST_F(OutlineViewTest, TreeLineCodesFollowSiblingsAndStopAfter99Levels) {
    Forest forest;
    Item* root = forest.Make("root");
    Item* a = forest.Make("a", root);
    Item* a1 = forest.Make("a1", a);
    forest.Make("b", root);
    Item* deep = a1;
    for (int i = 0; i < 150; ++i) deep = forest.Make("d" + std::to_string(i), deep);
    Show(root);
    FWOutlineRow row;
    ASSERT_TRUE(outline->NextVisibleRow(nullptr, row));
    EXPECT_EQ(row.item, root);
    ASSERT_TRUE(outline->NextVisibleRow(&row, row));
    EXPECT_STREQ(row.lines, "T");   // a: a sibling follows
    ASSERT_TRUE(outline->NextVisibleRow(&row, row));
    EXPECT_STREQ(row.lines, "IL");  // a1: last child of a, whose sibling b follows
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(outline->NextVisibleRow(&row, row));
    EXPECT_EQ(row.level, 152);
    EXPECT_EQ(std::strlen(row.lines), 99u);
    ASSERT_TRUE(outline->NextVisibleRow(&row, row));
    EXPECT_EQ(row.item, forest["b"]);
    EXPECT_STREQ(row.lines, "L");
    ASSERT_TRUE(outline->PrevVisibleRow(&row, row));
    EXPECT_EQ(row.item, forest["d149"]);
    FWOutlineRow first;
    outline->NextVisibleRow(nullptr, first);
    EXPECT_FALSE(outline->PrevVisibleRow(&first, row));
    // The deep rows are drawn without touching past the codes.
    Paint();
}

TEST_F(OutlineViewTest, TriangleClickExpandsInThreeFramesAndAltExpandsTheWholeSubtree) {
    Forest forest;
    Item* root = forest.ThreeDeep();
    for (Item& item : forest.items) item.expanded = false;
    root->expanded = true;
    Show(root);
    ASSERT_EQ(Row(2).item, forest["r.1"]);
    const uint32_t before = Win32Test::ClockMs();
    Press(TrianglePoint(forest["r.0"]));
    EXPECT_GE(Win32Test::ClockMs() - before, 3u * 3u * 16u) << "three frames of 3 ticks";
    EXPECT_TRUE(forest["r.0"]->expanded);
    EXPECT_EQ(Row(2).item, forest["r.0.0"]);
    // Pressed and released outside: nothing changes.
    const FWPoint t = TrianglePoint(forest["r.1"]);
    Press(t, 0, {At(*window, t.h + 30, t.v, true, 10), At(*window, t.h + 30, t.v, false)});
    EXPECT_FALSE(forest["r.1"]->expanded);
    // Alt expands the subtree; collapsing with Alt closes it again.
    forest.Make("r.1.0.0", forest["r.1.0"]);
    forest["r.1.0.0"]->expanded = false;
    Press(TrianglePoint(forest["r.1"]), kFWModAlt);
    EXPECT_TRUE(forest["r.1"]->expanded);
    EXPECT_TRUE(forest["r.1.0"]->expanded);
    EXPECT_TRUE(forest["r.1.0.0"]->expanded);
    EXPECT_EQ(outline->GetVisibleCount(), 1 + 10 + 10 + 10 + 1);
}

TEST_F(OutlineViewTest, ClicksSelectWithShiftAndAltOverSubtreesAndNotify) {
    Forest forest;
    Item* root = forest.ThreeDeep();
    forest["r.1"]->expanded = false;
    forest["r.2"]->expanded = false;
    Show(root);
    Press(NamePoint(forest["r.0"]));
    EXPECT_EQ(Selected(forest), (std::vector<std::string>{"r.0"}));
    EXPECT_EQ(window->notes, (std::vector<std::pair<int32_t, std::string>>{{3, "-"}, {3, "r.0"}}));
    EXPECT_EQ(outline->GetNotificationCode(), 0) << "the code is put back after the call";
    // Shift adds one row and removes it again.
    Press(NamePoint(forest["r.0.1"]), kFWModShift);
    EXPECT_EQ(Selected(forest), (std::vector<std::string>{"r.0", "r.0.1"}));
    Press(NamePoint(forest["r.0.1"]), kFWModShift);
    EXPECT_EQ(Selected(forest), (std::vector<std::string>{"r.0"}));
    // Alt-click on the collapsed r.2 selects its hidden children too; Alt again deselects them.
    Press(NamePoint(forest["r.2"]), kFWModShift | kFWModAlt);
    EXPECT_EQ(Selected(forest).size(), 1u + 11u);
    EXPECT_TRUE(forest["r.2.9"]->selected);
    Press(NamePoint(forest["r.2"]), kFWModAlt);
    EXPECT_EQ(Selected(forest), (std::vector<std::string>{"r.0"}));
    // A plain click on the selected row picks it; a second within the interval opens it.
    window->notes.clear();
    Press(NamePoint(forest["r.0"]));
    Press(NamePoint(forest["r.0"]));
    EXPECT_EQ(forest["r.0"]->opens, 1);
    EXPECT_EQ(window->notes, (std::vector<std::pair<int32_t, std::string>>{{5, "r.0"}}));
}

TEST_F(OutlineViewTest, RubberBandDraggedBackOverItsStartChangesNothing) {
    Forest forest;
    Item* root = forest.ThreeDeep();
    Show(root);
    forest["r.0.0"]->selected = true;
    Paint();
    const FWPoint start(300, int16_t(outline->GetRowTop(1) + 2));
    window->notes.clear();
    // Down over three rows' names and back to the start, with Shift so nothing is deselected first.
    const FWPoint over(int16_t(Row(1).textCell.left + 2), int16_t(outline->GetRowTop(3) + 8));
    Press(start, kFWModShift,
          {At(*window, start.h, start.v, true, 10), At(*window, over.h, over.v + 2, true, 20),
           At(*window, start.h, start.v, true, 20), At(*window, start.h, start.v, false)});
    EXPECT_EQ(Selected(forest), (std::vector<std::string>{"r.0.0"}));
    // The rows changed and changed back in between: one notification, no net change.
    EXPECT_EQ(window->notes.size(), 1u);
    // Band over rows, released there: they flip.
    window->notes.clear();
    Press(start, kFWModShift,
          {At(*window, start.h, start.v, true, 10), At(*window, over.h, over.v + 2, true, 20),
           At(*window, over.h, over.v + 2, false)});
    EXPECT_EQ(Selected(forest), (std::vector<std::string>{"r.0", "r.0.1"})) << "r.0.0 flipped off";
    EXPECT_EQ(window->notes, (std::vector<std::pair<int32_t, std::string>>{{3, "-"}}));
}

TEST_F(OutlineViewTest, SelectAllKeepsCollapsedChildrenAndSelectNoneClearsThem) {
    Forest forest;
    Item* root = forest.ThreeDeep();
    forest["r.3"]->expanded = false;
    forest["r.3.4"]->selected = true;
    Show(root);
    FWEvent none;
    EXPECT_TRUE(outline->CanEditCommand(17)) << "a selected deletable item inside a collapsed parent";
    EXPECT_TRUE(outline->DoEditCommand(18, none));
    EXPECT_TRUE(forest["r.3"]->selected);
    EXPECT_FALSE(forest["r.3.0"]->selected);
    EXPECT_TRUE(forest["r.3.4"]->selected);
    EXPECT_EQ(Selected(forest).size(), 1u + 10u + 90u + 1u);
    EXPECT_EQ(window->notes.back(), (std::pair<int32_t, std::string>{3, "-"}));
    // Clear gathers without descending into a gathered item.
    EXPECT_EQ(outline->GatherClearable().size(), 1u);
    EXPECT_TRUE(outline->DoEditCommand(19, none));
    EXPECT_TRUE(Selected(forest).empty());
    EXPECT_FALSE(outline->CanEditCommand(17));
}

TEST_F(OutlineViewTest, ReturnRenamesInPlaceEscapeKeepsAndEmptyTextChangesNothing) {
    Forest forest;
    Item* root = forest.ThreeDeep();
    auto* document = new FWDocument;
    Show(root);
    // Nothing selected, two selected, or one that cannot be renamed: no editor.
    EXPECT_TRUE(Key(kFWCharReturn));
    EXPECT_EQ(outline->GetEditor(), nullptr);
    forest["r.0"]->selected = forest["r.1"]->selected = true;
    Paint();
    Key(kFWCharReturn);
    EXPECT_EQ(outline->GetEditor(), nullptr);
    forest["r.1"]->selected = false;
    forest["r.0"]->renamable = false;
    Paint();
    Key(kFWCharReturn);
    EXPECT_EQ(outline->GetEditor(), nullptr);
    forest["r.0"]->renamable = true;

    Key(kFWCharReturn);
    ASSERT_NE(outline->GetEditor(), nullptr);
    outline->GetEditor()->SetText("renamed");
    Key(kFWCharEscape);
    EXPECT_EQ(outline->GetEditor(), nullptr);
    EXPECT_STREQ(forest["r.0"]->text.GetText(), "r.0");
    EXPECT_FALSE(document->IsModified());

    Key(kFWCharReturn);
    outline->GetEditor()->SetText("");
    Key(kFWCharReturn);
    EXPECT_STREQ(forest["r.0"]->text.GetText(), "r.0");
    EXPECT_FALSE(document->IsModified());

    Key(kFWCharReturn);
    outline->GetEditor()->SetText("renamed");
    Key(kFWCharReturn);
    EXPECT_EQ(outline->GetEditor(), nullptr);
    EXPECT_STREQ(forest["r.0"]->text.GetText(), "renamed");
    EXPECT_TRUE(document->IsModified());

    // A click in the view outside the editor commits first.
    document->SetModified(false);
    Paint();
    Key(kFWCharReturn);
    ASSERT_NE(outline->GetEditor(), nullptr);
    outline->GetEditor()->SetText("clicked");
    Press(NamePoint(forest["r.1.0"]));
    EXPECT_EQ(outline->GetEditor(), nullptr);
    EXPECT_STREQ(forest["r.0"]->text.GetText(), "clicked");
    EXPECT_TRUE(document->IsModified());
    delete document;
}

TEST_F(OutlineViewTest, DraggedRowsLandInRowOrderAndNeverInsideThemselves) {
    Forest forest;
    Item* root = forest.ThreeDeep();
    for (Item& item : forest.items) item.expanded = false;
    root->expanded = true;
    auto* document = new FWDocument;
    Show(root);
    forest["r.4"]->selected = true;
    forest["r.1"]->selected = true;
    Paint();
    // Drag r.1 (and r.4 with it) to just under r.6: the lower half of r.6's row drops after it.
    const FWPoint from = NamePoint(forest["r.1"]);
    const int32_t targetTop = outline->GetRowTop(SlotOf(forest["r.6"]));
    const FWPoint to(300, int16_t(targetTop + 12));
    window->notes.clear();
    Press(from, 0,
          {At(*window, from.h, from.v, true, 10), At(*window, from.h + 5, from.v + 20, true, 20),
           At(*window, to.h, to.v, true, 20), At(*window, to.h, to.v, false)});
    EXPECT_EQ(forest.Children(root),
              (std::vector<std::string>{"r.0", "r.2", "r.3", "r.5", "r.6", "r.1", "r.4", "r.7", "r.8", "r.9"}));
    ASSERT_FALSE(window->notes.empty());
    EXPECT_EQ(window->notes.back(), (std::pair<int32_t, std::string>{4, "-"}));
    EXPECT_TRUE(document->IsModified());

    // Onto its own descendant (expanded, so its children show) or onto itself: nothing moves.
    for (Item& item : forest.items) item.selected = false;
    forest["r.2"]->expanded = true;
    forest["r.2"]->selected = true;
    Show(root);
    const auto before = forest.Children(root);
    const FWPoint self = NamePoint(forest["r.2"]);
    for (Item* target : {forest["r.2.3"], forest["r.2"]}) {
        const FWPoint onto(300, int16_t(outline->GetRowTop(SlotOf(target)) + 12));
        Press(self, 0,
              {At(*window, self.h, self.v, true, 10), At(*window, onto.h, onto.v + 1, true, 20),
               At(*window, onto.h, onto.v, false)});
        EXPECT_EQ(forest.Children(root), before);
        EXPECT_EQ(forest.Children(forest["r.2"]).size(), 10u);
    }
    delete document;
}

TEST_F(OutlineViewTest, MovingTheRootAfterAnotherTopLevelItemMakesItsNextSiblingTheRoot) {
    Forest forest;
    Item* root = forest.Flat(4);
    Show(root);
    root->selected = true;
    Paint();
    const FWPoint from = NamePoint(root);
    const FWPoint to(300, int16_t(outline->GetRowTop(SlotOf(forest["2"])) + 12));
    Press(from, 0,
          {At(*window, from.h, from.v, true, 10), At(*window, to.h, to.v, true, 20), At(*window, to.h, to.v, false)});
    EXPECT_EQ(outline->GetRoot(), forest["1"]);
    std::vector<std::string> order;
    for (Item* i = forest["1"]; i; i = i->next) order.emplace_back(i->text.GetText());
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "0", "3"}));
}

TEST_F(OutlineViewTest, CheckColumnsPaintOverRowsByDraggingAndTheMarkStaysExclusive) {
    Forest forest;
    Item* root = forest.ThreeDeep();
    Show(root);
    auto* document = new FWDocument;
    forest["r.0.2"]->check1 = true;
    Paint();
    // Down the first check column from r.0 over r.0.0 .. r.0.3: all get the first row's new value.
    const FWPoint a = BoxPoint(forest["r.0"], 1);
    window->notes.clear();
    std::vector<Win32Test::InputStep> steps{At(*window, a.h, a.v, true, 10)};
    for (const char* name : {"r.0.0", "r.0.1", "r.0.2", "r.0.3", "r.0.2", "r.0.1", "r.0"})
        steps.push_back(At(*window, a.h, BoxPoint(forest[name], 1).v, true, 20));
    steps.push_back(At(*window, a.h, a.v, false));
    Press(a, 0, steps);
    for (const char* name : {"r.0", "r.0.0", "r.0.1", "r.0.2", "r.0.3"}) EXPECT_TRUE(forest[name]->check1) << name;
    EXPECT_FALSE(forest["r.0.4"]->check1);
    EXPECT_EQ(window->notes.front(), (std::pair<int32_t, std::string>{2, "r.0"}));
    // Alt on the second column sets the whole subtree and names no item.
    window->notes.clear();
    Press(BoxPoint(forest["r.1"], 2), kFWModAlt);
    for (int j = 0; j < 10; ++j) EXPECT_TRUE(forest["r.1." + std::to_string(j)]->check2);
    EXPECT_EQ(window->notes, (std::vector<std::pair<int32_t, std::string>>{{1, "-"}}));
    // The mark moves, leaving one marked item in the forest (collapsed parts included).
    forest["r.9"]->expanded = false;
    forest["r.9.9"]->marked = true;
    Show(root);
    Press(BoxPoint(forest["r.0.0"], 3));
    int marked = 0;
    for (Item& item : forest.items) marked += item.marked;
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(forest["r.0.0"]->marked);
    EXPECT_TRUE(document->IsModified());
    delete document;
}

TEST_F(OutlineViewTest, ScrollersPageKeysAndRevealBringFarItemsIntoView) {
    Forest forest;
    Item* root = forest.ThreeDeep();
    Show(root);
    Item* far = forest["r.7.5"];
    EXPECT_EQ(SlotOf(far), -1);
    const int32_t index = outline->RevealItem(far, true);
    EXPECT_EQ(index, 1 + 7 * 11 + 1 + 5);
    EXPECT_EQ(outline->GetFirstRow(), index - outline->GetRowCapacity() / 2);
    EXPECT_GE(SlotOf(far), 0);
    EXPECT_TRUE(far->selected);
    // The shifted rows equal a fresh rebuild at the same position.
    const std::vector<FWOutlineRow> shifted = outline->GetRows();
    outline->RebuildRows();
    for (int i = 0; i < outline->GetRowCapacity(); ++i) {
        EXPECT_EQ(shifted[size_t(i)].item, Row(i).item) << i;
        EXPECT_STREQ(shifted[size_t(i)].lines, Row(i).lines) << i;
    }
    // Page keys: up to the top and no further.
    while (outline->GetVScroller()->position > 0) Key(kFWKeyPageUp);
    EXPECT_EQ(Row(0).item, root);
    Key(kFWKeyPageDown);
    EXPECT_EQ(outline->GetFirstRow(), outline->GetScrolledFirstRow());
    EXPECT_GT(outline->GetFirstRow(), 0);
    // The vertical scroller dragged to its end shows the last item.
    Scroller* v = outline->GetVScroller();
    FWRect thumb;
    v->GetThumbRect(thumb);
    const FWPoint grip(int16_t((thumb.left + thumb.right) / 2), int16_t(thumb.top + 3));
    Press(grip, 0, {At(*window, grip.h, grip.v, true, 10), At(*window, grip.h, 400, true, 4), At(*window, grip.h, 400, false)});
    EXPECT_EQ(v->position, v->maximum);
    EXPECT_GE(SlotOf(forest["r.9.9"]), 0);
    // Inside a collapsed parent there is nothing to reveal; the root scrolls back to the top.
    forest["r.4"]->expanded = false;
    outline->Refresh();
    EXPECT_EQ(outline->RevealItem(forest["r.4.4"], false), -1);
    EXPECT_EQ(outline->RevealItem(root, false), 0);
    EXPECT_EQ(outline->GetFirstRow(), 0);
}

TEST_F(OutlineViewTest, ArrowKeysPickTheNextRowThatHasNoFirstCheck) {
    Forest forest;
    Item* root = forest.Flat(5);
    Show(root);
    Key(kFWKeyDownArrow);
    EXPECT_EQ(forest["1"]->picks, 0) << "no selected row: nothing";
    forest["1"]->selected = true;
    forest["2"]->check1 = true;
    Key(kFWKeyDownArrow);
    EXPECT_EQ(forest["2"]->picks, 0);
    EXPECT_EQ(forest["3"]->picks, 1);
    forest["1"]->selected = false;
    forest["0"]->selected = true;
    Key(kFWKeyUpArrow);
    for (Item& item : forest.items) EXPECT_LE(item.picks, 1);
    EXPECT_EQ(forest["0"]->picks, 0) << "up from the first row does nothing";
}

TEST_F(OutlineViewTest, SelectedNameShowsWhiteOnBlackAndTrianglesAndBoxesAreDrawn) {
    Forest forest;
    Item* root = forest.ThreeDeep();
    forest["r.0"]->selected = true;
    forest["r.0"]->check1 = true;
    forest["r.1"]->expanded = false;
    Show(root);
    window->Select();
    Win32Test::PumpUntilIdle();
    auto pixel = [&](FWPoint p) {
        return Win32Test::BackingPixel(window->GetHandle(), p.h + window->GetBorderWidth(),
                                       p.v + window->GetTitleHeight()) & 0xFFFFFF;
    };
    const FWRect cell = Row(SlotOf(forest["r.0"])).textCell;
    int black = 0, white = 0;
    for (int16_t x = cell.left; x < cell.right; ++x)
        for (int16_t y = cell.top; y < cell.bottom; ++y) {
            const uint32_t c = pixel(FWPoint(x, y));
            black += c == 0;
            white += c == 0xFFFFFF;
        }
    EXPECT_GT(black, white) << "a black cell";
    EXPECT_GT(white, 0) << "with white text";
    // Some pixel of the collapsed triangle and of the on box differs from the background.
    auto drawnIn = [&](FWPoint centre) {
        int differing = 0;
        for (int dx = -4; dx <= 4; ++dx)
            for (int dy = -4; dy <= 4; ++dy)
                differing += pixel(FWPoint(int16_t(centre.h + dx), int16_t(centre.v + dy))) !=
                             (FW_GetStandardColor(0).ToARGB() & 0xFFFFFF);
        return differing;
    };
    EXPECT_GT(drawnIn(TrianglePoint(forest["r.1"])), 4);
    EXPECT_GT(drawnIn(BoxPoint(forest["r.0"], 1)), 4);
    EXPECT_EQ(drawnIn(BoxPoint(forest["r.2"], 1)), 0);
}

TEST_F(OutlineViewTest, SharedPicturesLiveWhileAnyOutlineViewDoes) {
    const int32_t living = FWOutlineView::LivingViews();
    ASSERT_EQ(living, 1);
    ASSERT_NE(FWOutlineView::SharedImage(0), nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_NE(FWOutlineView::SharedImage(i), nullptr) << i;
    auto* second = new FWOutlineView;
    EXPECT_EQ(FWOutlineView::LivingViews(), 2);
    delete second;
    EXPECT_NE(FWOutlineView::SharedImage(0), nullptr);
    outline->Unlink();
    delete outline;
    EXPECT_EQ(FWOutlineView::LivingViews(), 0);
    EXPECT_EQ(FWOutlineView::SharedImage(0), nullptr);
    outline = new FWOutlineView;
    window->GetRootView()->AddLastChild(outline);
}

TEST_F(OutlineViewTest, StoredRecordKeepsMetricsAndReadsBackWithoutScrollers) {
    const std::string path = Path("outline.lay");
    {
        GlobalSerialStream out(FWDynamicString(path.c_str()), SerialStream::kWriting, 0);
        outline->SetFlags(0x1234);
        outline->WriteTo(out);
    }
    FWOutlineView read;
    {
        const std::vector<unsigned char> bytes = ReadBytes(path);
        GlobalSerialStream in(bytes.data(), uint32_t(bytes.size()), SerialStream::kReading);
        read.ReadFrom(in, nullptr);
    }
    EXPECT_EQ(read.GetFlags(), 0x68u);
    EXPECT_EQ(read.GetMetrics().v, 16);
    EXPECT_EQ(read.GetMetrics().h, 16);
    EXPECT_EQ(read.GetHScroller(), nullptr);
    EXPECT_EQ(read.GetVScroller(), nullptr);
    // The flag word is stored after the view's record and the class block.
    const std::vector<unsigned char> bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 8u);
    const size_t n = bytes.size();
    EXPECT_EQ((std::vector<unsigned char>(bytes.begin() + long(n - 8), bytes.end())),
              (std::vector<unsigned char>{0x00, 0x00, 0x12, 0x34, 0x00, 0x10, 0x00, 0x10}));
}

TEST_F(OutlineViewTest, AWindowsViewsListWithTheirClassNamesAndPaletteIcons) {
    FWStr<15> title("OK");
    auto* ok = new OKButton(window, FWRect(340, 10, 420, 40), &title);
    window->GetRootView()->AddLastChild(ok);
    auto* list = new ListBox;
    list->Init(window, FWRect(340, 50, 420, 120));
    window->GetRootView()->AddLastChild(list);
    Show(window->GetRootView());
    std::vector<std::string> names;
    for (int i = 0; i < outline->GetRowCapacity() && Row(i).item; ++i) names.emplace_back(Row(i).item->GetName().GetText());
    EXPECT_EQ(names, (std::vector<std::string>{"Window", "FWOutlineView", "OKButton", "ListBox"}));
    EXPECT_NE(window->GetRootView()->GetIcon(), nullptr);
    EXPECT_NE(ok->GetIcon(), nullptr);
    EXPECT_EQ(list->GetIcon(), nullptr) << "list and outline views show no icon";
    StaticText label;
    PushButton plain;
    CancelButton cancel;
    for (FWView* v : std::initializer_list<FWView*>{&label, &plain, &cancel}) {
        EXPECT_STREQ(v->GetName().GetText(), v->GetClassName());
        EXPECT_NE(v->GetIcon(), nullptr) << v->GetClassName();
    }
    EXPECT_NE(plain.GetIcon(), cancel.GetIcon());
}

TEST_F(OutlineViewTest, RightButtonDownOverTheViewIsAHelpClickUnlessSwitchedOff) {
    Forest forest;
    Show(forest.Flat(3));
    // The right button stays down through the press.
    const FWPoint p = NamePoint(forest["1"]);
    Win32Test::InputStep held = At(*window, p.h, p.v, false);
    held.right = true;
    held.polls = 10;
    window->notes.clear();
    Press(p, 0, {held, At(*window, p.h, p.v, false)});
    EXPECT_EQ(window->notes, (std::vector<std::pair<int32_t, std::string>>{{0, "-"}}));
    EXPECT_FALSE(forest["1"]->selected);
    outline->SetFlags(outline->GetFlags() | kFWOutlineNoHelpClick);
    Press(p, 0, {held, At(*window, p.h, p.v, false)});
    EXPECT_TRUE(forest["1"]->selected);
}

}  // namespace
