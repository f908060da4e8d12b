// Help tips: the dispatcher shows a view's tip after the mouse rests on it (60 ticks, 10 when the last
// tip was in the same window), hides it when the mouse moves, keeps it on the screen near a corner,
// and running a modal dialog hides it.
#include "framework/app/FWPopupInfo.h"

#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWModalDialog.h"
#include "framework/app/FWPlatform.h"
#include "ControlsFixture.h"

namespace {

class HelpTipTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
        window->Show();
        for (int i = 0; i < 2; ++i) {
            views[i] = new FWView;
            views[i]->SetWindow(window);
            views[i]->SetBounds(FWRect(int16_t(10 + 100 * i), 10, int16_t(90 + 100 * i), 60));
            FWStr<31> tip(i == 0 ? "Left view" : "Right view");
            views[i]->SetHelpText(&tip);
            window->GetRootView()->AddLastChild(views[i]);
        }
    }

    // Moves the mouse to a point of the window's content and lets the dispatcher look once.
    void MoveTo(int h, int v) {
        POINT p = ScreenOf(*window, FWPoint(int16_t(h), int16_t(v)));
        Win32Test::MoveMouse(p.x, p.y);
        FW_GetEventDispatcher()->TrackMouse();
    }

    // Lets the clock run for the ticks, looking once at the end.
    static void Rest(int ticks) {
        Win32Test::AdvanceClock(uint32_t(ticks * 1000 / 60 + 1));
        FW_GetEventDispatcher()->TrackMouse();
    }

    FWAppWindow* window = nullptr;
    FWView* views[2] = {};
};

TEST_F(HelpTipTest, TipAppearsAfterSixtyRestingTicksThenTenInTheSameWindow) {
    MoveTo(30, 30);
    FW_GetEventDispatcher()->TrackMouse();   // the mouse now rests
    Rest(50);
    EXPECT_FALSE(FW_IsPopupInfoShown());
    Rest(11);
    ASSERT_TRUE(FW_IsPopupInfoShown());
    FWPoint mouse;
    FW_GetMouse(mouse);
    const FWRect tip = FW_GetPopupInfoWindow()->GetFrameRect();
    EXPECT_EQ(tip.left, mouse.h);
    EXPECT_EQ(tip.top, mouse.v + 16);
    EXPECT_EQ(tip.Height(), 12);

    MoveTo(130, 30);   // onto the other view of the same window
    EXPECT_FALSE(FW_IsPopupInfoShown()) << "moving hides the tip at once";
    FW_GetEventDispatcher()->TrackMouse();
    Rest(11);
    EXPECT_TRUE(FW_IsPopupInfoShown()) << "the next tip in the same window comes after 10 ticks";
}

TEST_F(HelpTipTest, TipNearTheBottomRightCornerIsMovedWhollyOntoTheScreen) {
    FWStr<31> text("A rather long help text");
    const FWRect r = FWPopupInfo::ComputeRect(text, FWPoint(795, 595));
    FWRect screen;
    FW_GetFrameClientRect(screen);
    EXPECT_LE(r.right, screen.right);
    EXPECT_LE(r.bottom, screen.bottom);
    EXPECT_EQ(r.Height(), 12);
    EXPECT_EQ(r.Width(), FWFontSpec::TextWidth(FWFontSpec(), text.GetText(), int32_t(text.GetLength())) + 5);
    const FWRect atTopLeft = FWPopupInfo::ComputeRect(text, FWPoint(-20, -40));
    EXPECT_EQ(atTopLeft.left, screen.left);
    EXPECT_EQ(atTopLeft.top, screen.top);
}

TEST_F(HelpTipTest, SecondTipReplacesTheFirstAndHidingTwiceIsHarmless) {
    FWStr<31> one("one"), two("two");
    ASSERT_TRUE(FW_ShowPopupInfo(one));
    InfoWindow* first = FW_GetPopupInfoWindow();
    ASSERT_TRUE(FW_ShowPopupInfo(two));
    EXPECT_NE(FW_GetPopupInfoWindow(), nullptr);
    int shown = 0;
    for (FWAppWindow* w : app->GetWindows())
        if (dynamic_cast<InfoWindow*>(w)) ++shown;
    EXPECT_EQ(shown, 1) << "one tip window at a time";
    (void)first;
    // The tip's background is pale yellow.
    const uint32_t pixel = Win32Test::BackingPixel(FW_GetPopupInfoWindow()->GetHandle(), 1, 10);
    EXPECT_EQ(pixel & 0xFFFFFF, 0xFFFF77u);
    FW_HidePopupInfo();
    FW_HidePopupInfo();
    EXPECT_FALSE(FW_IsPopupInfoShown());
}

TEST_F(HelpTipTest, RunningAModalDialogHidesTheTip) {
    class EndsAtOnce : public FWModalDialog {
    public:
        EndsAtOnce() : FWModalDialog(FWRect(0, 0, 100, 100)) {}
        void PrepareToRun() override { EndModal(false); }
    };
    FWStr<31> text("tip");
    ASSERT_TRUE(FW_ShowPopupInfo(text));
    EndsAtOnce dialog;
    dialog.RunModal();
    EXPECT_FALSE(FW_IsPopupInfoShown());
}

TEST_F(HelpTipTest, ClickHidesTheTip) {
    FWStr<31> text("tip");
    ASSERT_TRUE(FW_ShowPopupInfo(text));
    Click(*window, 250, 150);
    Deliver();
    EXPECT_FALSE(FW_IsPopupInfoShown());
}

}  // namespace
