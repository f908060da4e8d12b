// Popup menus tracked with scripted mouse input and a scripted clock: sticky release, drag and release,
// releases that choose nothing, the idle close, submenus at the screen edge and scrolling menus; then
// the popup control's selection, layout record and click.
#include "framework/controls/FWPopupMenu.h"
#include "framework/controls/Popup.h"

#include "framework/app/FWMenu.h"
#include "framework/app/FWPlatform.h"
#include "ControlsFixture.h"

#include <memory>

namespace {

FWOpItem* Item(const char* text, uint32_t flags = 0) {
    return new FWOpItem(text, 0, flags, 0, 0, nullptr, nullptr, nullptr, 0, 0);
}

// Alpha, Beta, a separator, Gamma (disabled), Delta.
FWOpMenu* FiveItems() {
    auto* menu = new FWOpMenu("", 0, kFWOpIsMenu, 0, 0, nullptr, nullptr, nullptr);
    menu->AppendOp(Item("Alpha"));
    menu->AppendOp(Item("Beta"));
    menu->AppendOp(Item("-", kFWOpSeparator));
    menu->AppendOp(Item("Gamma", kFWOpDisabled));
    menu->AppendOp(Item("Delta"));
    return menu;
}

class PopupMenuTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // Only the script moves the clock, so the tick limits hold however slowly the machine draws.
        Win32Test::FreezeClock(true);
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
        window->Show();
    }

    // A scripted step at a frame-window point.
    static Win32Test::InputStep AtFrame(int h, int v, bool left, int polls, int msPerPoll = 0) {
        POINT p{h, v};
        ClientToScreen(FW_GetFrameWindow(), &p);
        Win32Test::InputStep step;
        step.x = p.x;
        step.y = p.y;
        step.left = left;
        step.polls = polls;
        step.msPerPoll = msPerPoll;
        return step;
    }

    // The button goes down at the point; its messages are taken away, as the click that opens a menu
    // has been handled by the time the menu tracks.
    static void PressAt(int h, int v) {
        POINT p{h, v};
        ClientToScreen(FW_GetFrameWindow(), &p);
        Win32Test::MoveMouse(p.x, p.y);
        Win32Test::PressButton(VK_LBUTTON);
        MSG m;
        while (PeekMessageA(&m, nullptr, WM_MOUSEMOVE, WM_RBUTTONDBLCLK, PM_REMOVE)) {
        }
    }

    // The middle of item i of a menu opened at (h, v) on item 0, all items of the menu's line height
    // except separators.
    static int ItemMiddle(FWPopupMenu& popup, int v, int index) {
        int top = v;
        FWUserOp* op = popup.GetOpMenu()->GetFirstChild();
        for (int i = 0; i < index; ++i, op = op->GetNextSibling()) top += popup.GetItemHeight(op);
        return top + popup.GetItemHeight(op) / 2;
    }

    FWAppWindow* window = nullptr;
};

TEST_F(PopupMenuTest, QuickReleaseKeepsTheMenuOpenUntilTheNextClick) {
    FWPopupMenu popup(FiveItems(), true);
    const int h = 150, v = 120;
    PressAt(h, v);
    const int beta = ItemMiddle(popup, v, 1);
    Win32Test::ScriptInput({AtFrame(h, v, true, 2), AtFrame(h, v, false, 6),          // released at once
                            AtFrame(h + 20, beta, false, 300, 5),                        // wanders onto Beta
                            AtFrame(h + 20, beta, true, 6, 5),                           // the click
                            AtFrame(h + 20, beta, false, 100000, 1)});
    FWUserOp* chosen = nullptr;
    EXPECT_EQ(popup.Track(FWPoint(h, v), 0, &chosen), 1);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->GetText().GetText(), "Beta");
    EXPECT_EQ(popup.GetOpenedFrames().size(), 1u);
}

TEST_F(PopupMenuTest, DragAndReleaseChoosesTheItemAfterThreeFlashes) {
    FWPopupMenu popup(FiveItems(), true);
    const int h = 150, v = 120;
    PressAt(h, v);
    const int delta = ItemMiddle(popup, v, 4);
    Win32Test::ScriptInput({AtFrame(h, v, true, 2), AtFrame(h + 20, delta, true, 30, 5), AtFrame(h + 20, delta, false, 100000, 1)});
    FWUserOp* chosen = nullptr;
    const uint32_t before = Win32Test::ClockMs();
    EXPECT_EQ(popup.Track(FWPoint(h, v), 0, &chosen), 4);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->GetText().GetText(), "Delta");
    // Six waits of 4 ticks each (about 67 ms) follow the release.
    EXPECT_GE(Win32Test::ClockMs() - before, 6u * 66u);
    EXPECT_FALSE(chosen->GetFlags() & kFWOpHighlighted) << "the flash ends unhighlighted";
}

TEST_F(PopupMenuTest, ReleasingWhereNothingCanBeChosenGivesMinusOne) {
    struct Case {
        const char* where;
        int item;     // released over this item, or -1 for a point beside the menu
    } const cases[] = {{"separator", 2}, {"disabled item", 3}, {"outside", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        FWPopupMenu popup(FiveItems(), true);
        const int h = 150, v = 120;
        PressAt(h, v);
        const int releaseH = c.item >= 0 ? h + 20 : h - 40;
        const int releaseV = c.item >= 0 ? ItemMiddle(popup, v, c.item) : v + 10;
        Win32Test::ScriptInput({AtFrame(h, v, true, 2), AtFrame(releaseH, releaseV, true, 30, 5), AtFrame(releaseH, releaseV, false, 100000, 1)});
        FWUserOp* chosen = reinterpret_cast<FWUserOp*>(1);
        EXPECT_EQ(popup.Track(FWPoint(h, v), 0, &chosen), -1);
        EXPECT_EQ(chosen, nullptr);
    }
}

TEST_F(PopupMenuTest, StickyMenuClosesAfterNineHundredIdleTicksEvenOverAnItem) {
    FWPopupMenu popup(FiveItems(), true);
    const int h = 150, v = 120;
    PressAt(h, v);
    const int alpha = ItemMiddle(popup, v, 0);
    Win32Test::ScriptInput({AtFrame(h, v, true, 2), AtFrame(h + 1, v + 1, false, 60),   // within one pixel
                            AtFrame(h + 20, alpha, false, 1000000, 5)});
    const uint32_t before = Win32Test::ClockMs();
    EXPECT_EQ(popup.Track(FWPoint(h, v), 0, nullptr), -1);
    const uint32_t waited = Win32Test::ClockMs() - before;
    EXPECT_GE(waited, 900u * 1000u / 60u);
    EXPECT_LT(waited, 1000u * 1000u / 60u);
}

TEST_F(PopupMenuTest, ReleaseFarFromThePressEndsEvenWithinThirtyTicks) {
    FWPopupMenu popup(FiveItems(), true);
    const int h = 150, v = 120;
    PressAt(h, v);
    Win32Test::ScriptInput({AtFrame(h - 30, v, true, 2), AtFrame(h - 30, v, false, 100000, 1)});
    EXPECT_EQ(popup.Track(FWPoint(h, v), 0, nullptr), -1);
}

TEST_F(PopupMenuTest, SubmenuNearTheRightEdgeOpensToTheLeftAndItsItemCanBeChosen) {
    auto* menu = new FWOpMenu("", 0, kFWOpIsMenu, 0, 0, nullptr, nullptr, nullptr);
    menu->AppendOp(Item("Plain"));
    auto* more = new FWOpMenu("More choices", 0, kFWOpIsMenu, 0, 0, nullptr, nullptr, nullptr);
    more->AppendOp(Item("First inner"));
    more->AppendOp(Item("Second inner"));
    menu->AppendOp(more);
    FWPopupMenu popup(menu, true);
    int16_t width = 0, height = 0;
    popup.GetSize(width, height);
    const int h = 790 - width, v = 100;   // the menu's right edge 4 pixels inside the screen's inset
    PressAt(h, v);
    const int moreV = ItemMiddle(popup, v, 1);
    const int lh = popup.GetLineHeight();
    const int innerV = v + lh + 1 + lh + lh / 2;   // the submenu's items start at More's top
    Win32Test::ScriptInput({AtFrame(h, v, true, 2), AtFrame(h + 10, moreV, true, 60, 5), AtFrame(h - 8, innerV, true, 30, 5),
                            AtFrame(h - 8, innerV, false, 100000, 1)});
    FWUserOp* chosen = nullptr;
    EXPECT_EQ(popup.Track(FWPoint(h, v), 0, &chosen), 1);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->GetText().GetText(), "Second inner");
    const auto& frames = popup.GetOpenedFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_LT(frames[1].left, frames[0].left);
    EXPECT_LE(frames[1].right, frames[0].left + 4) << "the submenu's right edge sits at the item's left";
}

TEST_F(PopupMenuTest, MenuTallerThanTheScreenScrollsOneItemPerTwentyTicksInItsBottomBand) {
    auto* menu = new FWOpMenu("", 0, kFWOpIsMenu, 0, 0, nullptr, nullptr, nullptr);
    for (int i = 0; i < 80; ++i) menu->AppendOp(Item(("Item " + std::to_string(i)).c_str()));
    FWPopupMenu popup(menu, true);
    const int lh = popup.GetLineHeight();
    const int h = 100, v = 10;
    // The screen less 6 pixels on each side is 588 high: the menu is cut to whole lines and moved up
    // onto the screen when its bottom would stick out.
    const int cut = 588 / lh * lh;
    const int top = v + cut > 594 ? 594 - cut : v;
    PressAt(h, v);
    const int band = top + cut - 5;
    const int firstShown = top + 10 + lh - 1;   // inside the first item below the top band
    // Four and a half steps of 20 ticks (333 ms at one poll a millisecond, with a few polls of each
    // pass besides): the fifth step starts while the mouse is in the band.
    Win32Test::ScriptInput({AtFrame(h, v, true, 2), AtFrame(h + 20, band, true, 1550, 1), AtFrame(h + 20, firstShown, true, 10, 1),
                            AtFrame(h + 20, firstShown, false, 100000, 1)});
    const int chosen = popup.Track(FWPoint(h, v), 0, nullptr);
    // Five steps; each hides one more item, the first two (the top band takes the first item's place).
    EXPECT_EQ(chosen, 6);
    ASSERT_EQ(popup.GetOpenedFrames().size(), 1u);
    EXPECT_EQ(popup.GetOpenedFrames()[0].Height(), cut + 2);
}

TEST_F(PopupMenuTest, KeysAreDroppedWhileTracking) {
    FWOpMenu* menu = FiveItems();
    auto* keyed = new FWOpItem("Keyed", 0, 0, 0, 0, nullptr, nullptr, nullptr, 'K', kFWModControl);
    menu->AppendOp(keyed);
    FWPopupMenu popup(menu, true);
    const int h = 150, v = 120;
    PressAt(h, v);
    Win32Test::KeyDown('K');
    Win32Test::KeyUp('K');
    Win32Test::ScriptInput({AtFrame(h - 30, v, true, 2), AtFrame(h - 30, v, false, 100000, 1)});
    EXPECT_EQ(popup.Track(FWPoint(h, v), 0, nullptr), -1);
    EXPECT_GT(popup.GetItemWidth(keyed), popup.GetItemWidth(menu->GetFirstChild())) << "the key text is shown";
}

TEST_F(PopupMenuTest, EmptyMenuAnswersAtOnceAndMetricsFollowTheItems) {
    FWPopupMenu empty(new FWOpMenu("", 0, kFWOpIsMenu, 0, 0, nullptr, nullptr, nullptr), true);
    FWUserOp* chosen = reinterpret_cast<FWUserOp*>(1);
    EXPECT_EQ(empty.Track(FWPoint(100, 100), 0, &chosen), -1);
    EXPECT_EQ(chosen, nullptr);
    int16_t w = 0, hgt = 0;
    empty.GetSize(w, hgt);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(hgt, 4);

    FWPopupMenu popup(FiveItems(), true);
    FWUserOp* separator = popup.GetOpMenu()->GetOpAt(2);
    EXPECT_EQ(popup.GetItemHeight(separator), 6);
    EXPECT_EQ(popup.GetItemWidth(separator), 0);
    const FWRect centred = popup.ComputeBounds(FWPoint(200, 200), 0, popup.GetOpMenu(), FWPopupMenu::kCentredOnPoint);
    EXPECT_EQ((centred.left + centred.right) / 2, 200);
    const FWRect rightEdge = popup.ComputeBounds(FWPoint(200, 200), 1, popup.GetOpMenu(), FWPopupMenu::kRightEdgeAtPoint);
    EXPECT_EQ(rightEdge.right, 200);
    EXPECT_EQ(rightEdge.top, 200 - popup.GetLineHeight()) << "the start item's top is at the point";
}

// ---- the popup control -------------------------------------------------------------------------------

class PopupControlTest : public PopupMenuTest {
protected:
    // Records the tracking codes and hits the popup reports.
    class Recorder : public FWAppWindow {
    public:
        Recorder() : FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300)) {}
        bool HandleControlTracking(FWView*, const FWEvent& event) override {
            codes.push_back(event.message);
            return true;
        }
        bool HandleControlHit(FWView*) override {
            ++hits;
            return true;
        }
        std::vector<int32_t> codes;
        int hits = 0;
    };
};

TEST_F(PopupControlTest, SetSelectedClampsToTheItemsAndKeepsTheShownTextForNone) {
    Popup popup;
    FWStr<31> title("Kind");
    popup.Init(window, FWRect(10, 10, 200, 20), &title, -1, true);
    EXPECT_EQ(popup.GetBounds().Height(), 16) << "a popup showing its selection is at least 16 high";
    popup.SetMenu(FiveItems(), true);
    popup.SetSelected(9);
    EXPECT_EQ(popup.GetSelected(), 4);
    EXPECT_STREQ(popup.GetDisplayedText().GetText(), "Delta");
    popup.SetSelected(-7);
    EXPECT_EQ(popup.GetSelected(), -1);
    EXPECT_STREQ(popup.GetDisplayedText().GetText(), "Delta");
    EXPECT_EQ(popup.GetSelectedText(), nullptr);
}

TEST_F(PopupControlTest, WithoutAMenuEveryIndexSelectsNothingAndAClickIsRefused) {
    Popup popup;
    popup.Init(window, FWRect(10, 10, 200, 26), nullptr, -1, true);
    popup.SetSelected(3);
    EXPECT_EQ(popup.GetSelected(), -1);
    EXPECT_EQ(popup.GetItemCount(), 0);
    FWEvent down(kFWMouseDownEvent, window, 0);
    down.localPoint = FWPoint(50, 15);
    EXPECT_FALSE(popup.MouseDown(down));
}

TEST_F(PopupControlTest, InitWithMenuReplacesTheMenuItMadeBefore) {
    // A leak of the first popup menu would be reported by the leak checker at exit.
    Popup popup;
    popup.InitWithMenu(window, FiveItems(), true);
    FWPopupMenu* first = popup.GetPopupMenu();
    ASSERT_NE(first, nullptr);
    popup.InitWithMenu(window, FiveItems(), true);
    EXPECT_NE(popup.GetPopupMenu(), nullptr);
    EXPECT_EQ(popup.GetItemCount(), 5);
}

TEST_F(PopupControlTest, RecordWithoutItemsReadsBackAsAPopupWithoutAMenu) {
    auto* popup = new Popup;
    popup->Init(window, FWRect(10, 10, 200, 26), nullptr, -1, true);
    const std::string path = Path("popup.lay");
    {
        GlobalSerialStream out(FWStr<255>(path.c_str()), SerialStream::kWriting, 0);
        popup->WriteTo(out);
    }
    delete popup;
    Popup read;
    {
        GlobalSerialStream in(FWStr<255>(path.c_str()), SerialStream::kReading, 0);
        read.ReadFrom(in, window);
    }
    EXPECT_EQ(read.GetPopupMenu(), nullptr);
    FWEvent down(kFWMouseDownEvent, window, 0);
    down.localPoint = FWPoint(50, 15);
    EXPECT_FALSE(read.MouseDown(down));
}

TEST_F(PopupControlTest, RecordKeepsItemTextsAndMovesTheBoxWhereTheTitleMeasuresDifferently) {
    auto* popup = new Popup;
    FWStr<31> title("Size");
    popup->Init(window, FWRect(10, 10, 200, 26), &title, 2, true);
    popup->SetMenu(FiveItems(), true);
    popup->SetSelected(1);
    const std::string path = Path("popup2.lay");
    {
        GlobalSerialStream out(FWStr<255>(path.c_str()), SerialStream::kWriting, 0);
        popup->WriteTo(out);
    }
    const int16_t left = popup->GetBounds().left;
    delete popup;
    Popup read;
    {
        GlobalSerialStream in(FWStr<255>(path.c_str()), SerialStream::kReading, 0);
        read.ReadFrom(in, window);
    }
    EXPECT_EQ(read.GetItemCount(), 5);
    EXPECT_EQ(read.GetSelected(), 1);
    EXPECT_STREQ(read.GetDisplayedText().GetText(), "Beta");
    EXPECT_EQ(read.GetBounds().left, left) << "the same title measures the same: no move";
}

TEST_F(PopupControlTest, ChoosingFromTheMenuSelectsAndAnnouncesOnce) {
    auto* recorder = new Recorder;
    recorder->Show();
    auto* popup = new Popup;
    popup->Init(recorder, FWRect(10, 10, 200, 26), nullptr, 0, true);
    popup->SetMenu(FiveItems(), true);
    recorder->GetRootView()->AddLastChild(popup);
    FWPoint anchor(int16_t(10 + 1), int16_t(10 + 1));
    recorder->LocalToGlobal(anchor);
    PressAt(anchor.h, anchor.v);
    FWPopupMenu& menu = *popup->GetPopupMenu();
    const int beta = ItemMiddle(menu, anchor.v, 1);
    Win32Test::ScriptInput({AtFrame(anchor.h, anchor.v, true, 2), AtFrame(anchor.h + 20, beta, true, 30, 5), AtFrame(anchor.h + 20, beta, false, 100000, 1)});
    FWEvent down(kFWMouseDownEvent, recorder, 0);
    down.localPoint = FWPoint(15, 15);
    EXPECT_TRUE(popup->MouseDown(down));
    EXPECT_EQ(popup->GetSelected(), 1);
    EXPECT_EQ(recorder->codes, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(recorder->hits, 1);

    // Cancelled: only the start code.
    recorder->codes.clear();
    PressAt(anchor.h, anchor.v);
    Win32Test::ScriptInput({AtFrame(anchor.h - 30, anchor.v, true, 2), AtFrame(anchor.h - 30, anchor.v, false, 100000, 1)});
    EXPECT_TRUE(popup->MouseDown(down));
    EXPECT_EQ(recorder->codes, (std::vector<int32_t>{0}));
    EXPECT_EQ(recorder->hits, 1);
    delete recorder;
}

}  // namespace
