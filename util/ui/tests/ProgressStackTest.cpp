// The progress window as the user sees it: not for quick work, then at most one redraw per interval,
// the outer section back after an inner one, gone with the last section; and the status window.
#include "util/ui/ProgressStack.h"

#include "FeedbackFixture.h"
#include "framework/controls/FWStatusDialog.h"
#include "framework/controls/StatusBar.h"
#include "util/UserFeedback.h"

namespace {

class ProgressStackTest : public FeedbackTest {
protected:
    void SetUp() override {
        FeedbackTest::SetUp();
        FreezeOnTick();
    }
};

TEST_F(ProgressStackTest, QuickWorkNeverShowsAWindow) {
    {
        User_Progress section(FWStr<255>("Reading"), 60);
        User_ProgressStep step(FWStr<255>("scene.prj"), FWStr<255>("chunks"), 0, 100, 10);
        for (int32_t t = 0; t < 30; ++t) {
            AdvanceTicks(1);
            User_SetProgress(uint64_t(t));
            EXPECT_EQ(Progress_Window(), nullptr) << "tick " << t;
        }
    }
    EXPECT_EQ(Progress_Depth(), 0);
    EXPECT_EQ(Progress_Window(), nullptr);
}

TEST_F(ProgressStackTest, ShowsAfterTheDelayAndRedrawsOncePerInterval) {
    const int32_t start = FW_TickCount();
    User_Progress section(FWStr<255>("Reading"), 60);
    User_ProgressStep step(FWStr<255>("scene.prj"), FWStr<255>("chunks"), 0, 100, 10);
    int32_t shownAt = -1;
    std::vector<int32_t> redraws;
    int32_t lastValue = 0;   // the bar starts empty
    for (int32_t t = 1; t <= 120; ++t) {
        AdvanceTicks(1);
        User_SetProgress(uint64_t(t));
        if (shownAt < 0 && Progress_Window()) shownAt = FW_TickCount() - start;
        if (Process* entry = Progress_Entry(); entry && entry->GetValue() != lastValue) {
            lastValue = entry->GetValue();
            redraws.push_back(FW_TickCount() - start);
        }
    }
    EXPECT_GT(shownAt, 60);
    EXPECT_LE(shownAt, 62);
    ASSERT_GE(redraws.size(), 5u);
    EXPECT_LE(redraws[0] - shownAt, 10) << "the bar's schedule runs from the step, not from the window";
    for (size_t i = 1; i < redraws.size(); ++i) {
        EXPECT_GE(redraws[i] - redraws[i - 1], 10) << "redraw " << i;
        EXPECT_LE(redraws[i] - redraws[i - 1], 11) << "redraw " << i;
    }
    ASSERT_NE(Progress_Window(), nullptr);
    EXPECT_TRUE(Progress_Window()->IsShown());
    EXPECT_EQ(std::string(Progress_Entry()->GetTitle().GetText()), "scene.prj");
    EXPECT_EQ(std::string(Progress_Entry()->GetMessage().GetText()), "chunks");
    EXPECT_EQ(Progress_Entry()->GetMaximum(), 100);
}

TEST_F(ProgressStackTest, InnerSectionGivesWayToTheOuterOneAndTheLastTakesTheWindow) {
    {
        User_Progress outer(FWStr<255>("Saving"), 0);
        User_ProgressStep outerStep(FWStr<255>("project"), FWStr<255>("records"), 0, 40);
        AdvanceTicks(1);
        User_SetProgress(25);
        ASSERT_NE(Progress_Window(), nullptr);
        {
            User_Progress inner(FWStr<255>("Writing models"), 0);
            User_ProgressStep innerStep(FWStr<255>("model.viru"), FWStr<255>("points"), 0, 500);
            AdvanceTicks(1);
            User_SetProgress(300);
            EXPECT_EQ(std::string(Progress_Window()->GetTitle().GetText()), "Writing models");
            EXPECT_EQ(Progress_Entry()->GetValue(), 300);
        }
        EXPECT_EQ(std::string(Progress_Window()->GetTitle().GetText()), "Saving");
        EXPECT_EQ(std::string(Progress_Entry()->GetTitle().GetText()), "project");
        EXPECT_EQ(Progress_Entry()->GetMaximum(), 40);
        EXPECT_EQ(Progress_Entry()->GetValue(), 25);
    }
    EXPECT_EQ(Progress_Window(), nullptr);
}

TEST_F(ProgressStackTest, StepWithoutSectionIsDropped) {
    User_AddProgressStep(FWStr<255>("a"), FWStr<255>("b"), 0, 10, 0);
    User_SetProgress(5);
    User_StepProgress();
    EXPECT_EQ(Progress_Depth(), 0);
    EXPECT_EQ(Progress_Window(), nullptr);
}

// True when some pixel of the rectangle differs from its top-left corner (text was drawn there).
bool HasInk(HWND window, const FWRect& r) {
    const uint32_t background = Win32Test::BackingPixel(window, r.left, r.top);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (Win32Test::BackingPixel(window, x, y) != background) return true;
    return false;
}

TEST_F(ProgressStackTest, StatusWindowHoldsTitleAndStatusInOneWindow) {
    User_ShowStatusTitle(FWStr<255>("Starting the model formats"));
    EXPECT_EQ(Status_Window(), nullptr) << "the window opens at the first status line";
    User_ShowStatusText(FWStr<255>("loading the model readers"));
    FWAppWindow* window = Status_Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    const FWRect frame = window->GetFrameRect();
    EXPECT_EQ(frame.Width(), 300);
    EXPECT_EQ(frame.Height(), 65);
    Win32Test::PumpUntilIdle();
    const HWND hwnd = window->GetHandle();
    EXPECT_TRUE(HasInk(hwnd, FWRect(5, 5, 390, 20))) << "title line";
    EXPECT_TRUE(HasInk(hwnd, FWRect(5, 21, 300, 36))) << "status line";

    User_ShowStatusTitle(FWStr<255>("Second title"));
    EXPECT_EQ(Status_Window(), window) << "the same window";
    User_CloseStatus();
    EXPECT_EQ(Status_Window(), nullptr);
    User_ShowStatusText(FWStr<255>("after closing"));
    EXPECT_EQ(Status_Window(), nullptr) << "no record: nothing shows";
}

}  // namespace
