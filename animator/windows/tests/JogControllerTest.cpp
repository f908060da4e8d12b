// The jog controller driven by scripted mouse input in a headless window: stages, arrow limits, number-box drags.
#include "animator/layout/JogController.h"
#include "animator/layout/ListScroll.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWEvent.h"
#include "framework/app/FWWin32App.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
class Recorder : public FWAppWindow {
public:
    Recorder() : FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300)) {}
    bool HandleControlTracking(FWView*, const FWEvent& event) override {
        stages.push_back(event.message);
        return true;
    }
    bool HandleControlHit(FWView*) override {
        ++hits;
        return true;
    }
    std::vector<int32_t> stages;
    int hits = 0;
};

class Jog : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32Test::SetScreenSize(800, 600);
        Win32Test::FreezeClock(true);
        folder = std::filesystem::temp_directory_path() / ("jog-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(WINDOWS_TEST_RSRC, folder / "prog.rsrc");
        const std::string program = (folder / "prog").string();
        const char* argv[] = {program.c_str()};
        FW_SetProgramArguments(1, argv);
        FW_StartFramework();
        app = new FWApp;
        window = new Recorder;
        window->Show();
        jog = new FWJogController(window, FWRect(10, 10, 170, 26), 1, 10, 5, true);
        window->GetRootView()->AddLastChild(jog);
    }
    void TearDown() override {
        delete window;
        FW_DeleteApplication();
        Win32Test::Reset();
        std::filesystem::remove_all(folder);
    }
    Win32Test::InputStep At(int h, int v, bool left, int polls = 1, int msPerPoll = 0) {
        FWPoint local{int16_t(h), int16_t(v)};
        window->LocalToGlobal(local);
        POINT p{local.h, local.v};
        ClientToScreen(FW_GetFrameWindow(), &p);
        Win32Test::InputStep step;
        step.x = p.x;
        step.y = p.y;
        step.left = left;
        step.polls = polls;
        step.msPerPoll = msPerPoll;
        return step;
    }
    bool PressAt(int h, int v) {
        FWEvent down(kFWMouseDownEvent, window, 0);
        down.localPoint = FWPoint(int16_t(h), int16_t(v));
        return jog->MouseDown(down);
    }
    std::filesystem::path folder;
    FWApp* app = nullptr;
    Recorder* window = nullptr;
    FWJogController* jog = nullptr;
};
}  // namespace

TEST_F(Jog, DownArrowAtTheMinimumReportsStartAndEndOnly) {
    jog->SetValue(1, nullptr);
    const int h = jog->DownArrow().left + 7, v = 18;
    Win32Test::ScriptInput({At(h, v, true, 20, 20), At(h, v, false)});
    EXPECT_TRUE(PressAt(h, v));
    EXPECT_EQ(window->stages, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(window->hits, 1);
    EXPECT_EQ(jog->GetValue(), 1);
}

TEST_F(Jog, UpArrowStepsOncePerTickUpToTheMaximum) {
    const int h = jog->UpArrow().left + 7, v = 18;
    Win32Test::ScriptInput({At(h, v, true, 3, 17), At(h, v, false)});
    EXPECT_TRUE(PressAt(h, v));
    EXPECT_GT(jog->GetValue(), 5);
    EXPECT_LE(jog->GetValue(), 10);
    EXPECT_EQ(window->stages.front(), 0);
    EXPECT_EQ(window->stages.back(), 2);
}

TEST_F(Jog, NumberBoxDragAddsAQuarterOfTheDistancePerMovement) {
    jog->SetMax(100, nullptr);
    const int h = 20, v = 18;
    // 3 pixels right: nothing; then 8 right, moving by one row each time so every reading is a movement.
    // Each pass of the drag reads the button, then the mouse: two readings a step.
    Win32Test::ScriptInput({At(h + 3, v, true, 2), At(h + 8, v, true, 2), At(h + 8, v + 1, true, 2),
                            At(h + 8, v + 2, true, 2), At(h + 8, v + 2, false)});
    EXPECT_TRUE(PressAt(h, v));
    EXPECT_EQ(jog->GetValue(), 11);
}

TEST_F(Jog, RangeSettersKeepTheValueInside) {
    jog->SetMin(12, nullptr);
    EXPECT_EQ(jog->GetMin(), 12);
    EXPECT_EQ(jog->GetMax(), 12);
    EXPECT_EQ(jog->GetValue(), 12);
    FWJogController other(window, FWRect(10, 40, 170, 56), 1, 10, 5, true);
    other.SetMax(0, nullptr);
    EXPECT_EQ(other.GetMin(), 0);
    EXPECT_EQ(other.GetMax(), 0);
    EXPECT_EQ(other.GetValue(), 0);
    const int32_t l = other.Track().left + 4, r = other.Track().right - 5;
    FWJogController thumb(window, FWRect(10, 60, 170, 76), 1, 10, 5, true);
    EXPECT_EQ(thumb.ValueToPixel(5), l + (4 * (r - l)) / 9);
    EXPECT_EQ(thumb.PixelToValue(l - 50), 1);
    EXPECT_EQ(thumb.PixelToValue(r + 50), 10);
    EXPECT_EQ(window->stages.size(), 0u);
}

// The program's scroll bar tracks the same way: arrows step once a tick, a click on the track jumps.
TEST_F(Jog, ScrollBarArrowAtTheMaximumAndTrackClick) {
    FWListScroll bar(window, FWRect(10, 40, 210, 56), 0, 10, 10);
    const int forwardH = bar.ForwardArrowRect().left + 7, v = 48;
    Win32Test::ScriptInput({At(forwardH, v, true, 10, 20), At(forwardH, v, false)});
    bar.Track(FWPoint(int16_t(forwardH), int16_t(v)), nullptr, nullptr);
    EXPECT_EQ(window->stages, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(bar.GetValue(), 10);

    window->stages.clear();
    const int lo = bar.TrackRect().left + 7;
    Win32Test::ScriptInput({At(lo, v, false)});   // released where it was pressed: a click
    int calls = 0;
    bar.Track(FWPoint(int16_t(lo), int16_t(v)), [](void* data, FWListScroll*) { ++*static_cast<int*>(data); }, &calls);
    EXPECT_EQ(bar.GetValue(), 0);
    EXPECT_EQ(window->stages, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(window->hits, 2);
}
