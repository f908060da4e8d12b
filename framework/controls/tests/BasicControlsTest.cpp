// Check boxes, radio button sets, group boxes, dividers, picture boxes, tab controls, scrollers and
// user controls: their geometry rules, presses followed through the headless layer, their copies and
// printed source, and the reports they send to their window.
#include "framework/controls/CheckBox.h"
#include "framework/controls/Divider.h"
#include "framework/controls/FWUserControl.h"
#include "framework/controls/Group.h"
#include "framework/controls/PictureBox.h"
#include "framework/controls/PushButton.h"
#include "framework/controls/RadioButtonSet.h"
#include "framework/controls/Scroller.h"
#include "framework/controls/TabControl.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWColor.h"
#include "framework/app/FWShell.h"
#include "framework/controls/ControlSupport.h"
#include "ControlsFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A window that records its controls' hits and tracking codes in order.
class ReportWindow : public FWAppWindow {
public:
    ReportWindow() : FWAppWindow(kFWDocumentWindowKind, FWRect(30, 30, 430, 330)) {}
    bool HandleControlHit(FWView* view) override {
        log += "hit ";
        hits.push_back(view);
        return true;
    }
    bool HandleControlTracking(FWView*, const FWEvent& event) override {
        log += "track" + std::to_string(event.message) + " ";
        return true;
    }
    void DrawUserItem(FWDrawContext&, FWView* item) override { userItems.push_back(item); }
    std::vector<FWView*> hits;
    std::vector<FWView*> userItems;
    std::string log;
};

class BasicControlsTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new ReportWindow;
        window->Show();
        window->Select();
        Deliver();
    }

    template <typename T> T* Add(T* view) {
        window->GetRootView()->AddLastChild(view);
        return view;
    }

    // A press at one window point, a drag through the others, released at the last.
    void Press(std::vector<FWPoint> path) {
        Win32Test::AdvanceClock(1000);   // each press a single click, never the second of a double click
        std::vector<Win32Test::InputStep> steps;
        for (FWPoint p : path) steps.push_back(At(*window, p.h, p.v, true, 40));
        steps.push_back(At(*window, path.back().h, path.back().v, false));
        Win32Test::ScriptInput(steps);
        GetAsyncKeyState(VK_LBUTTON);
        Deliver();
        // A control that tracks nothing leaves the rest of the script: play it out, so the button is up.
        while (Win32Test::ScriptStepsLeft() > 0) GetAsyncKeyState(VK_LBUTTON);
        Deliver();
    }

    uint32_t Pixel(FWPoint windowPoint) {
        Win32Test::PumpUntilIdle();
        return Win32Test::BackingPixel(window->GetHandle(), windowPoint.h + window->GetBorderWidth(),
                                       windowPoint.v + window->GetTitleHeight());
    }

    static std::string Printed(FWView& view, int32_t index) {
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&buffer, &size);
        view.PrintSource(index, 0, out);
        std::fclose(out);
        std::string text(buffer, size);
        std::free(buffer);
        return text;
    }

    static int32_t Width(const char* text) {
        return FWFontSpec::TextWidth(FWFontSpec(), text, int32_t(std::strlen(text)));
    }

    ReportWindow* window = nullptr;
};

uint32_t Argb(FWColor32 c) { return 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }

// ---- check box --------------------------------------------------------------------------------------

TEST_F(BasicControlsTest, CheckBoxSizeFollowsItsTitle) {
    CheckBox bare(window, FWPoint(10, 20), nullptr);
    EXPECT_EQ(bare.GetBounds(), FWRect(10, 20, 26, 36));
    FWStr<31> title("Snap to grid");
    CheckBox titled(window, FWPoint(10, 20), &title);
    EXPECT_EQ(titled.GetBounds(), FWRect(10, 20, int16_t(26 + Width("Snap to grid")), 36));
    EXPECT_TRUE(titled.GetValue()) << "a new box starts checked";
    for (int32_t mode : {0, 1, 5, 10}) EXPECT_EQ(titled.AdjustMode(mode), 9);
}

TEST_F(BasicControlsTest, CheckBoxPressDraggedOutChangesNothing) {
    FWStr<31> title("Option");
    auto* box = Add(new CheckBox(window, FWPoint(20, 20), &title));
    box->SetValue(false);
    FW_DrawViewNow(*box);
    const FWPoint in(26, 28), out(200, 200), frame(20, 26);   // frame: the box's left edge
    box->Hilite(true);
    EXPECT_EQ(Pixel(frame), Argb(FW_Yellow)) << "pressed: the frame is yellow";
    box->Hilite(false);
    EXPECT_EQ(Pixel(frame), Argb(FW_Black));

    Press({in, out});
    EXPECT_FALSE(box->GetValue());
    EXPECT_TRUE(window->hits.empty());
    EXPECT_EQ(Pixel(frame), Argb(FW_Black)) << "the frame is black again after the press";

    Press({in, out, in});
    EXPECT_TRUE(box->GetValue()) << "back inside before the release toggles once";
    EXPECT_EQ(window->hits, std::vector<FWView*>{box});
}

// Counts the calls of a view's action object and when they came relative to the window's hit.
class LoggingAction : public FWViewAction {
public:
    explicit LoggingAction(std::string& log) : log(log) {}
    void ViewHit(FWView*) override { log += "action "; }
    std::string& log;
};

TEST_F(BasicControlsTest, CheckingABoxEnablesItsDependentsAfterTellingItsAction) {
    FWStr<31> title("Use fog");
    auto* box = Add(new CheckBox(window, FWPoint(20, 20), &title));
    auto* distance = Add(new CheckBox(window, FWPoint(20, 50), nullptr));
    auto* colour = Add(new CheckBox(window, FWPoint(20, 80), nullptr));
    box->SetDependent(0, distance->GetID());
    box->SetDependent(1, 4242);   // names no view: skipped
    box->SetDependent(2, colour->GetID());
    box->SetValue(false);
    EXPECT_TRUE(distance->IsDisabled());
    EXPECT_TRUE(colour->IsDisabled());
    box->SetAction(new LoggingAction(window->log));
    Press({FWPoint(26, 28)});
    EXPECT_TRUE(box->GetValue());
    EXPECT_FALSE(distance->IsDisabled());
    EXPECT_FALSE(colour->IsDisabled());
    EXPECT_EQ(window->log, "action hit ");
    box->invertDependents = true;
    box->SetValue(true);
    EXPECT_TRUE(distance->IsDisabled()) << "inverted: enabled while unchecked";
    box->ResetValue();
    EXPECT_FALSE(box->GetValue());
    EXPECT_FALSE(distance->IsDisabled());
    std::unique_ptr<FWView> copy(box->Duplicate(FWPoint(3, 4)));
    auto* copied = static_cast<CheckBox*>(copy.get());
    EXPECT_EQ(copied->GetDependent(0), 0);
    EXPECT_TRUE(copied->GetValue());
    EXPECT_EQ(copied->GetBounds().left, box->GetBounds().left + 3);
    EXPECT_FALSE(copied->invertDependents);
}

TEST_F(BasicControlsTest, DisabledCheckBoxShowsTheDisabledSquareWhateverItsValue) {
    auto* on = Add(new CheckBox(window, FWPoint(20, 20), nullptr));
    auto* off = Add(new CheckBox(window, FWPoint(60, 20), nullptr));
    off->SetValue(false);
    on->SetDisabled(true);
    off->SetDisabled(true);
    FW_DrawViewNow(*on);
    FW_DrawViewNow(*off);
    // The inner square starts 2 pixels inside the box (top + 4, left + 2).
    for (int dx = 0; dx < 8; ++dx)
        EXPECT_EQ(Pixel(FWPoint(int16_t(22 + dx), 24)), Pixel(FWPoint(int16_t(62 + dx), 24))) << dx;
    on->SetDisabled(false);
    FW_DrawViewNow(*on);
    bool differs = false;
    for (int dx = 0; dx < 8; ++dx) differs = differs || Pixel(FWPoint(int16_t(22 + dx), 28)) != Pixel(FWPoint(int16_t(62 + dx), 28));
    EXPECT_TRUE(differs) << "an enabled checked box shows its mark";
}

// ---- radio button set --------------------------------------------------------------------------------

TEST_F(BasicControlsTest, RadioGeometryFollowsCountAndWidestLabel) {
    const FWStr<31> labels[] = {"Low", "Medium quality", "High"};
    RadioButtonSet set(window, FWPoint(20, 10), 3, labels);
    const int32_t w = Width("Medium quality");
    EXPECT_EQ(set.GetLabelWidth(), w);
    EXPECT_EQ(set.GetBounds(), FWRect(20, 10, int16_t(20 + w + 16), 52));
    EXPECT_EQ(set.GetButton(1).imageRect, FWRect(21, 25, 33, 37));
    EXPECT_EQ(set.GetButton(1).hitRect, FWRect(20, 24, int16_t(20 + w + 17), 39));
    EXPECT_EQ(set.GetLabel(1).position, FWPoint(36, 35));
    set.SetSelected(7);
    EXPECT_EQ(set.GetSelected(), 2);
    set.SetSelected(-1);
    EXPECT_EQ(set.GetSelected(), -1);
    const FWStr<31> shorter[] = {"A"};
    set.Init(window, FWPoint(20, 10), 1, shorter);
    EXPECT_EQ(set.GetLabelWidth(), w) << "the label width never shrinks";
    EXPECT_EQ(set.AdjustMode(1), 9);
}

TEST_F(BasicControlsTest, RadioPressDraggedOffChangesNothing) {
    const FWStr<31> labels[] = {"One", "Two", "Three"};
    auto* set = Add(new RadioButtonSet(window, FWPoint(20, 20), 3, labels));
    set->SetSelected(0);
    FW_DrawViewNow(*set);
    const FWPoint two(30, 20 + 14 + 7);
    Press({two, FWPoint(300, 250)});
    EXPECT_EQ(set->GetSelected(), 0);
    EXPECT_TRUE(window->hits.empty());
    Press({FWPoint(30, 27)});
    EXPECT_TRUE(window->hits.empty()) << "a press on the selected button starts nothing";
    Press({FWPoint(20, 27)});
    EXPECT_TRUE(window->hits.empty()) << "the left edge column belongs to no button";
    Press({two});
    EXPECT_EQ(set->GetSelected(), 1);
    EXPECT_EQ(window->hits, std::vector<FWView*>{set});
    EXPECT_EQ(Ctl_GetRadioButtonSet(window, set->GetID()), 1);
    Ctl_SetRadioButtonSet(window, set->GetID(), 2, nullptr);
    EXPECT_EQ(set->GetSelected(), 2);
    set->ResetValue();
    EXPECT_EQ(set->GetSelected(), 0);
}

TEST_F(BasicControlsTest, RadioAndTabCopiesTakeEveryEntryOrNone) {
    std::vector<FWStr<31>> many(20);
    for (size_t i = 0; i < many.size(); ++i) many[i].SetInteger(int32_t(i));
    RadioButtonSet big(window, FWPoint(0, 0), 20, many.data());
    std::unique_ptr<FWView> bigCopy(big.Duplicate(FWPoint(1, 1)));
    auto& radios = static_cast<RadioButtonSet&>(*bigCopy);
    ASSERT_EQ(radios.GetCount(), 20);
    EXPECT_STREQ(radios.GetLabel(19).text.GetText(), "19");
    RadioButtonSet bare(window, FWPoint(0, 0), 4, nullptr);
    std::unique_ptr<FWView> bareCopy(bare.Duplicate(FWPoint(1, 1)));
    EXPECT_FALSE(static_cast<RadioButtonSet&>(*bareCopy).HasLabels());
    EXPECT_EQ(static_cast<RadioButtonSet&>(*bareCopy).GetCount(), 4);

    TabControl tabs(window, FWRect(0, 0, 2000, 100), 20, many.data());
    std::unique_ptr<FWView> tabCopy(tabs.Duplicate(FWPoint(0, 0)));
    auto& copiedTabs = static_cast<TabControl&>(*tabCopy);
    ASSERT_EQ(copiedTabs.GetTabCount(), 20);
    EXPECT_STREQ(copiedTabs.GetTitle(19).GetText(), "19");
    FWView::DeleteChildren(tabCopy.get());
    FWView::DeleteChildren(&tabs);
}

// ---- divider -----------------------------------------------------------------------------------------

TEST_F(BasicControlsTest, DividerShapeFollowsItsBounds) {
    struct Case {
        FWRect given, expected;
        bool horizontal;
    };
    const Case cases[] = {
        {FWRect(0, 0, 100, 20), FWRect(0, 0, 100, 2), true},
        {FWRect(0, 0, 50, 50), FWRect(0, 0, 2, 50), false},
        {FWRect(10, 10, 10, 10), FWRect(10, 10, 12, 20), false},
        {FWRect(0, 0, 5, 1), FWRect(0, 0, 10, 2), true},
    };
    for (const Case& c : cases) {
        Divider d(window, c.given);
        EXPECT_EQ(d.GetBounds(), c.expected);
        EXPECT_EQ(d.IsHorizontal(), c.horizontal);
    }
    Divider h(window, FWRect(0, 10, 100, 12));
    EXPECT_TRUE(h.HitTest(FWPoint(50, 10)));
    EXPECT_TRUE(h.HitTest(FWPoint(50, 12)));
    EXPECT_FALSE(h.HitTest(FWPoint(0, 11)));
    EXPECT_FALSE(h.HitTest(FWPoint(50, 13)));
    EXPECT_EQ(h.AdjustMode(1), 5);
    EXPECT_EQ(h.AdjustMode(8), 9);
    Divider v(window, FWRect(0, 0, 2, 40));
    EXPECT_EQ(v.AdjustMode(1), 7);
    EXPECT_EQ(v.AdjustMode(6), 9);
    EXPECT_EQ(v.AdjustMode(2), 7);
    EXPECT_EQ(v.AdjustMode(0), 0);
    EXPECT_EQ(v.AdjustMode(10), 10);
}

// ---- group box ---------------------------------------------------------------------------------------

TEST_F(BasicControlsTest, GroupPlacesItsTitleInTheFrame) {
    FWStr<31> title("Lights");
    const int32_t w = Width("Lights");
    Group narrow(window, FWRect(0, 0, 5, 100), nullptr, Group::kTopLeft, Group::kRaised);
    EXPECT_EQ(narrow.GetBounds(), FWRect(0, 0, 60, 100));
    Group ten(window, FWRect(0, 0, 10, 10), nullptr, Group::kTopLeft, Group::kRaised);
    EXPECT_EQ(ten.GetBounds(), FWRect(0, 0, 10, 10));
    Group raised(window, FWRect(0, 0, 200, 100), &title, Group::kTopLeft, Group::kRaised);
    EXPECT_TRUE(raised.GetLabelRect().IsEmpty()) << "style 0 places no title";
    EXPECT_EQ(raised.GetContentRect(), FWRect(1, 1, 198, 98));
    Group centred(window, FWRect(0, 0, 200, 100), &title, Group::kTopCentre, Group::kEngraved);
    EXPECT_EQ(centred.GetTitlePosition(), FWPoint(int16_t(int32_t(100.0 - w / 2.0)), 10));
    EXPECT_EQ(centred.GetFrameRect(), FWRect(0, 5, 200, 100));
    Group bottom(window, FWRect(0, 0, 200, 100), &title, Group::kBottomCentre, Group::kEmbossed);
    EXPECT_EQ(bottom.GetTitlePosition().v, 98);
    EXPECT_EQ(bottom.GetFrameRect(), FWRect(0, 0, 200, 95));
    EXPECT_EQ(bottom.GetLabelRect().bottom, 98);
    FWStr<31> longer("All the lights");
    bottom.SetTitle(longer);
    EXPECT_EQ(bottom.GetLabelRect().right - bottom.GetLabelRect().left, Width("All the lights") + 6);
}

TEST_F(BasicControlsTest, GroupOfStyleFiveIsDrawnByItsWindow) {
    auto* group = Add(new Group(window, FWRect(10, 10, 200, 100), nullptr, Group::kTopLeft, Group::kDrawnByWindow));
    FW_DrawViewNow(*group);
    EXPECT_EQ(window->userItems, std::vector<FWView*>{group});
    Press({FWPoint(50, 50)});
    EXPECT_EQ(window->hits, std::vector<FWView*>{group}) << "a click on a group only reports a hit";
}

// ---- picture box -------------------------------------------------------------------------------------

TEST_F(BasicControlsTest, PictureBoxTakesThePictureSizeAndFallsBackToThePlaceholder) {
    DiskImage* placeholder = FW_GetPlaceholderImage();
    ASSERT_NE(placeholder, nullptr);
    PictureBox none(window, FWRect(5, 5, 100, 100), 0, FW_FourCC("argb"));
    EXPECT_EQ(none.GetImage(), placeholder);
    none.SetImage(0);
    EXPECT_EQ(none.GetImage(), nullptr);
    PictureBox icon(window, FWRect(5, 5, 100, 100), 2008, FW_FourCC("argb"));
    ASSERT_NE(icon.GetImage(), nullptr);
    EXPECT_EQ(icon.GetBounds(), FWRect(5, 5, 23, 23)) << "a 16 x 16 picture makes an 18 x 18 box";
    EXPECT_EQ(icon.GetImageRect(), FWRect(6, 6, 22, 22));
    PictureBox pictOnly(window, FWRect(0, 0, 1, 1), 301, FW_FourCC("argb"));
    EXPECT_NE(pictOnly.GetImage(), placeholder) << "found as 'PICT' after 'argb' and 'cicn'";
    PictureBox fromImage;
    fromImage.InitWithImage(window, pictOnly.GetImage());
    EXPECT_EQ(fromImage.GetImage(), pictOnly.GetImage()) << "same id and type";
    PictureBox argbOnly;
    DiskImage* asArgb = DiskImage::Acquire(301, FW_FourCC("argb"));
    EXPECT_EQ(asArgb, nullptr);
    argbOnly.SetImage(301);
    EXPECT_NE(argbOnly.GetImage(), placeholder);
    {
        PictureBox a(window, FWRect(), 17, FW_FourCC("argb"));
        PictureBox b(window, FWRect(), 999, FW_FourCC("argb"));
        EXPECT_EQ(a.GetImage(), placeholder);
        EXPECT_EQ(b.GetImage(), placeholder);
    }
    EXPECT_EQ(FW_GetPlaceholderImage(), placeholder) << "boxes never give back the shared placeholder";
    auto* clickable = Add(new PictureBox(window, FWRect(100, 100, 0, 0), 2008, FW_FourCC("argb")));
    Press({FWPoint(105, 105)});
    EXPECT_EQ(window->hits, std::vector<FWView*>{clickable});
}

// ---- tab control -------------------------------------------------------------------------------------

TEST_F(BasicControlsTest, TabGeometryOnTopAndAtTheLeft) {
    const FWStr<31> titles[] = {"Camera", "Lights", "Render"};
    int32_t w[3];
    for (int i = 0; i < 3; ++i) w[i] = Width(titles[i].GetText());
    TabControl top(window, FWRect(0, 0, 400, 100), 3, titles);
    int32_t x = 10;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(top.GetTab(i).rect, FWRect(int16_t(x), 0, int16_t(x + w[i] + 12), 17)) << i;
        EXPECT_EQ(top.GetTab(i).titlePosition, FWPoint(int16_t(x + 6), 14)) << i;
        x += w[i] + 16;
    }
    EXPECT_EQ(top.GetPanelRect(), FWRect(0, 18, 400, 100));
    TabControl narrow(window, FWRect(0, 0, 20, 50), 3, titles);
    // The last tab's right edge is x - 4; ten more is the minimum width.
    EXPECT_EQ(narrow.GetBounds(), FWRect(0, 0, int16_t(x - 4 + 10), 80))
        << "raised to the minimum width and to 80 high";
    TabControl left;
    left.tabsOnTop = false;
    left.Init(window, FWRect(0, 0, 200, 100), 3, titles);
    const int32_t m = std::max({w[0], w[1], w[2]});
    EXPECT_EQ(left.GetTab(0).rect, FWRect(0, 5, int16_t(m + 9), 30));
    EXPECT_EQ(left.GetTab(1).rect, FWRect(0, 34, int16_t(m + 9), 59));
    EXPECT_EQ(left.GetTab(2).rect, FWRect(0, 63, int16_t(m + 9), 88));
    EXPECT_EQ(left.GetPanelRect(), FWRect(int16_t(m + 9), 0, 200, 100));
    for (TabControl* t : {&top, &narrow, &left}) FWView::DeleteChildren(t);
}

TEST_F(BasicControlsTest, TabClickShowsTheOtherPanel) {
    const FWStr<31> titles[] = {"First", "Second"};
    auto* tabs = Add(new TabControl(window, FWRect(10, 10, 300, 200), 2, titles));
    FWStr<31> a("On the first panel"), b("On the second panel");
    auto* first = new CheckBox(window, FWPoint(30, 50), &a);
    auto* second = new CheckBox(window, FWPoint(30, 50), &b);
    tabs->GetBranch(0)->AddLastChild(first);
    tabs->GetBranch(1)->AddLastChild(second);
    tabs->LayoutBranches();
    EXPECT_TRUE(first->IsShown());
    EXPECT_FALSE(second->IsShown());
    const FWRect tab1 = tabs->GetTab(1).rect;
    const FWPoint onTab1((tab1.left + tab1.right) / 2, int16_t(tab1.top + 8));
    Press({onTab1});
    EXPECT_EQ(tabs->GetCurrentIndex(), 1);
    EXPECT_FALSE(first->IsShown());
    EXPECT_TRUE(second->IsShown());
    EXPECT_EQ(window->hits, std::vector<FWView*>{tabs});
    EXPECT_EQ(Ctl_GetTabControl(window, tabs->GetID()), 1);
    window->hits.clear();
    Press({onTab1});
    EXPECT_TRUE(window->hits.empty()) << "a click on the current tab does nothing";
    EXPECT_EQ(tabs->HitTab(FWPoint(onTab1.h, int16_t(tab1.top - 1))), 1) << "the current tab reaches 2 higher";
    const FWRect tab0 = tabs->GetTab(0).rect;
    EXPECT_EQ(tabs->HitTab(FWPoint(int16_t(tab0.left + 5), int16_t(tab0.top + 1))), 0);
    EXPECT_EQ(tabs->HitTab(FWPoint(int16_t(tab0.left + 5), int16_t(tab0.top - 1))), -1) << "other tabs do not";
    EXPECT_EQ(tabs->HitTab(FWPoint(50, 120)), -1) << "the panel is no tab";
    PushButton button(window, FWRect(0, 0, 40, 20), nullptr, 0);
    EXPECT_EQ(Ctl_GetTabControl(window, 0, &button), 0);

    // A drag hovering over the first tab opens its panel without a hit.
    const FWPoint onTab0(int16_t(tab0.left + 5), int16_t(tab0.top + 8));
    FWDragReceiver* receiver = FW_FindDropTarget(window->GetHandle(), onTab0);
    ASSERT_EQ(receiver, static_cast<FWDragReceiver*>(tabs));
    EXPECT_EQ(FW_FindDropTarget(window->GetHandle(), FWPoint(50, 120)), nullptr) << "only the tab row";
    window->hits.clear();
    receiver->DragWithin(onTab0, nullptr);
    EXPECT_EQ(tabs->GetCurrentIndex(), 0);
    EXPECT_TRUE(first->IsShown());
    EXPECT_TRUE(window->hits.empty());
    tabs->SetVisible(false);
    EXPECT_EQ(FW_FindDropTarget(window->GetHandle(), onTab0), nullptr);
}

// ---- scroller ----------------------------------------------------------------------------------------

TEST_F(BasicControlsTest, ScrollerRangeAndThumb) {
    Scroller s(window, nullptr);
    EXPECT_EQ(s.visible, 20);
    EXPECT_EQ(s.total, 50);
    EXPECT_EQ(s.maximum, 30);
    EXPECT_EQ(s.position, 0);
    FWRect tall(0, 0, 16, 200);
    s.SetBounds(tall);
    EXPECT_EQ(s.thumbLength, 80);
    EXPECT_EQ(s.trackLength, 120);
    s.SetRange(1, 1000);
    EXPECT_EQ(s.thumbLength, 10);
    s.position = 900;
    s.SetRange(1, 500);
    EXPECT_EQ(s.position, 499) << "a lower total brings the position down";
    s.SetRange(100, 60);
    EXPECT_EQ(s.maximum, 0);
    s.SetTotal(15);
    EXPECT_EQ(s.visible, 1);
    s.SetTotal(300);
    EXPECT_EQ(s.visible, 30);
}

TEST_F(BasicControlsTest, ScrollerTrackClickJumpsTheThumbCentre) {
    auto* s = Add(new Scroller(window, nullptr));
    s->SetBounds(FWRect(100, 20, 116, 220));   // 200 long: thumb 80, track 120
    s->position = 30;
    FWRect thumb;
    s->GetThumbRect(thumb);
    EXPECT_EQ(thumb, FWRect(100, 140, 116, 220));
    Press({FWPoint(108, 40)});
    // Centre 180; 30 + (40 - 180) x 30 / 120 clamps at 0.
    EXPECT_EQ(s->position, 0);
    EXPECT_EQ(s->lastChange, -30);
    EXPECT_EQ(window->log, "track0 track2 hit ");

    window->log.clear();
    s->position = 0;
    Press({FWPoint(108, 30), FWPoint(108, 70)});   // on the thumb, 40 down: 40 x 30 / 120 = 10
    EXPECT_EQ(s->position, 10);
    EXPECT_EQ(window->log, "track0 track1 track2 hit ");
}

TEST_F(BasicControlsTest, ScrollerDragFromOutsideMovesAgainstTheMouse) {
    auto* s = Add(new Scroller(window, nullptr));
    s->SetBounds(FWRect(100, 20, 116, 220));
    s->position = 20;
    struct Seen {
        std::vector<int32_t> changes;
    } seen;
    std::vector<Win32Test::InputStep> steps = {At(*window, 50, 50, true, 40), At(*window, 50, 55, true, 40),
                                               At(*window, 50, 55, false)};
    Win32Test::ScriptInput(steps);
    s->Track(FWPoint(50, 50),
             [](int32_t change, void* data, Scroller*) { static_cast<Seen*>(data)->changes.push_back(change); }, &seen);
    EXPECT_EQ(s->position, 15);
    EXPECT_EQ(seen.changes, std::vector<int32_t>{-5});
    EXPECT_TRUE(window->log.empty()) << "with a callback no codes and no hit";
}

TEST_F(BasicControlsTest, ScrollerWithoutTrackLengthTakesNoDrag) {
    auto* s = Add(new Scroller(window, nullptr));
    s->SetBounds(FWRect(100, 20, 108, 28));   // long side 8: thumb 10, track -2
    ASSERT_GT(s->maximum, 0);
    ASSERT_LE(s->trackLength, 0);
    Press({FWPoint(103, 23), FWPoint(103, 27)});
    EXPECT_EQ(s->position, 0);
    EXPECT_TRUE(window->log.empty());
}

TEST_F(BasicControlsTest, ScrollerThumbGetsItsGripAboveTwentyPixels) {
    auto* s = Add(new Scroller(window, nullptr));
    // 100 long: a visible share of 20 % gives a 20-pixel thumb, 21 % a 21-pixel one.
    s->SetBounds(FWRect(100, 20, 116, 120));
    auto gripRow = [&] {
        FWRect t;
        s->GetThumbRect(t);
        FWRect g = t;
        g.Grow(-2);
        g.right = int16_t(g.right - 1);
        const int32_t m = (g.top + g.bottom) / 2;
        return std::pair{Pixel(FWPoint(int16_t(g.left + 2), int16_t(m))), Pixel(FWPoint(int16_t(g.left + 2), int16_t(m + 1)))};
    };
    s->SetRange(20, 100);
    ASSERT_EQ(s->thumbLength, 20);
    FW_DrawViewNow(*s);
    auto plain = gripRow();
    EXPECT_EQ(plain.first, plain.second) << "no grip on a 20-pixel thumb";
    s->SetRange(21, 100);
    ASSERT_EQ(s->thumbLength, 21);
    FW_DrawViewNow(*s);
    auto grip = gripRow();
    EXPECT_EQ(grip.first, Argb(FW_GetStandardColor(2)));
    EXPECT_EQ(grip.second, Argb(FW_GetStandardColor(1)));
}

TEST_F(BasicControlsTest, ControlsShowTheirPaletteIcons) {
    FWStr<31> text("x");
    CheckBox box(window, FWPoint(0, 0), &text);
    Divider divider(window, FWRect(0, 0, 20, 2));
    Scroller scroller(window, nullptr);
    EXPECT_STREQ(box.GetName().GetText(), "CheckBox");
    EXPECT_NE(box.GetIcon(), nullptr);
    EXPECT_NE(box.GetIcon(), divider.GetIcon());
    EXPECT_STREQ(divider.GetName().GetText(), "Divider");
    EXPECT_EQ(scroller.GetIcon(), nullptr) << "a scroller shows no icon";
}

// ---- user control ------------------------------------------------------------------------------------

TEST_F(BasicControlsTest, UserControlClicksAndMouseReports) {
    auto* control = Add(new FWUserControl);
    control->SetWindow(window);
    control->SetBounds(FWRect(10, 10, 110, 60));
    Press({FWPoint(20, 20)});
    EXPECT_EQ(window->hits, std::vector<FWView*>{control}) << "no click callback: a hit";
    static int32_t answer, modifiersSeen;
    static std::vector<int32_t> phases;
    answer = 0;
    modifiersSeen = -1;
    phases.clear();
    control->SetClickCallback([](FWView*, FWDrawContext*, int32_t modifiers, int32_t, int32_t) {
        modifiersSeen = modifiers;
        return answer;
    });
    window->hits.clear();
    Press({FWPoint(20, 20)});
    EXPECT_TRUE(window->hits.empty()) << "the callback answered 0";
    answer = 1;
    Press({FWPoint(20, 20)});
    EXPECT_EQ(window->hits.size(), 1u);
    EXPECT_EQ(modifiersSeen, 0);

    control->SetMouseMovedCallback([](FWView*, FWDrawContext*, int32_t, int32_t, int32_t, int32_t phase) { phases.push_back(phase); });
    Win32Test::ScriptInput({At(*window, 30, 30, false, 1000)});
    control->MouseEnter();
    control->MouseOver();   // same point: not reported again
    control->MouseLeave();
    control->MouseLeave();
    EXPECT_EQ(phases, (std::vector<int32_t>{1, 4, 4}));
    phases.clear();
    Press({FWPoint(30, 30)});
    Win32Test::ScriptInput({At(*window, 30, 30, false, 1000)});
    control->MouseOver();
    EXPECT_EQ(phases, std::vector<int32_t>{2}) << "after a click the next over-event is reported";
}

TEST_F(BasicControlsTest, ModifierBitsOfThePlugInInterface) {
    struct Case {
        int32_t framework, plugIn;
    };
    const Case cases[] = {{0x0200, 0x01}, {0x1000, 0x12}, {0x0100, 0x04}, {0x0800, 0x08},
                          {0x0002, 0x00}, {0x0400, 0x00}, {0x1F02, 0x1F}};
    for (const Case& c : cases) EXPECT_EQ(Api_ConvertModifiers(c.framework), c.plugIn) << std::hex << c.framework;
}

// ---- printed source ----------------------------------------------------------------------------------

TEST_F(BasicControlsTest, PrintedSourceEscapesTexts) {
    FWStr<31> quoted("say \"hi\" \\ now");
    const char* escaped = "say \\\"hi\\\" \\\\ now";
    CheckBox box(window, FWPoint(3, 4), &quoted);
    EXPECT_EQ(Printed(box, 7), std::string("\t\tpoint.Set(3, 4);\n\t\tstring.Set(\"") + escaped +
                                   "\");\n\t\tviewArray[7] = new CheckBox(window, point, &string);\n");
    Group group(window, FWRect(0, 0, 100, 50), &quoted, Group::kTopRight, Group::kEngraved);
    EXPECT_EQ(Printed(group, 2), std::string("\t\trect.Set(0, 0, 100, 50);\n\t\tstring.Set(\"") + escaped +
                                     "\");\n\t\tviewArray[2] = new Group(window, rect, &string, (Group::LabelPosition) 2, "
                                     "(Group::Style) 2);\n");
    const FWStr<31> labels[] = {quoted};
    RadioButtonSet set(window, FWPoint(1, 2), 1, labels);
    EXPECT_EQ(Printed(set, 5), std::string("\t\tstrings[0].Set(\"") + escaped +
                                   "\");\n\t\tpoint.Set(1, 2);\n\t\tviewArray[5] = new RadioButtonSet(window, point, 1, strings);\n");
    TabControl tabs(window, FWRect(0, 0, 300, 100), 1, labels);
    EXPECT_EQ(Printed(tabs, 9), std::string("\t\tstrings[0].Set(\"") + escaped +
                                    "\");\n\t\trect.Set(0, 0, 300, 100);\n\t\tviewArray[9] = new TabControl(window, rect, 1, strings);\n");
    FWView::DeleteChildren(&tabs);
    Divider divider(window, FWRect(0, 0, 100, 2));
    EXPECT_EQ(Printed(divider, 1), "\t\trect.Set(0, 0, 100, 2);\n\t\tviewArray[1] = new Divider(window, rect);\n");
    PictureBox picture(window, FWRect(0, 0, 1, 1), 2008, FW_FourCC("argb"));
    EXPECT_EQ(Printed(picture, 4), "\t\trect.Set(0, 0, 18, 18);\n\t\tviewArray[4] = new PictureBox(window, rect, 2008);\n");
    Scroller scroller(window, nullptr);
    EXPECT_EQ(Printed(scroller, 6), "\t\trect.Set(0, 0, 0, 0);\n\t\tviewArray[6] = new Scroller(window, rect);\n");
}

}  // namespace
