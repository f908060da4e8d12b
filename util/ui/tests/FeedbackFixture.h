// A test program with windows for the feedback services: the headless window layer, a running
// application with the services' resource file beside it, the window half installed, and helpers
// that drive the clock in ticks and act inside a box's modal loop.
#pragma once

#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWView.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWIdle.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWWin32App.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Test.h"
#include "util/ui/WindowFeedback.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

class FeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32Test::SetScreenSize(800, 600);
        folder = std::filesystem::temp_directory_path() /
                 ("feedback-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string program = (folder / "prog").string();
        std::filesystem::copy_file(SUITE_UTIL_UI_TEST_RSRC, folder / "prog.rsrc");
        const char* argv[] = {program.c_str()};
        FW_SetProgramArguments(1, argv);
        FW_StartFramework();
        app = new FWApp;
        User_InstallWindowFeedback();
    }

    void TearDown() override {
        User_RemoveWindowFeedback();
        FW_DeleteApplication();
        Win32Test::Reset();
        std::filesystem::remove_all(folder);
    }

    // Stops the clock, then moves it to the next tick boundary, so tick arithmetic is exact.
    static void FreezeOnTick() {
        Win32Test::FreezeClock(true);
        const int32_t start = FW_TickCount();
        while (FW_TickCount() == start) Win32Test::AdvanceClock(1);
    }

    // Moves the frozen clock forward by whole ticks.
    static void AdvanceTicks(int32_t ticks) {
        const int32_t target = FW_TickCount() + ticks;
        while (FW_TickCount() < target) Win32Test::AdvanceClock(1);
    }

    // Runs the body (which shows a modal box); each time the timer fires inside the box's loop the next
    // action runs against the box that is up.
    template <class Box, class Body>
    static auto WhileBoxIsUp(std::vector<std::function<void(Box&)>> actions, Body&& body) {
        size_t next = 0;
        CallbackTimer step([&] {
            auto* box = dynamic_cast<Box*>(FW_GetCurrentModalDialog());
            if (box && next < actions.size()) actions[next++](*box);
        });
        FW_StartTimer(&step, 15);
        auto answer = body();
        FW_StopTimer(&step);
        EXPECT_EQ(next, actions.size()) << "every action ran while the box was up";
        return answer;
    }

    // A click on the centre of a view of the window.
    static void ClickView(FWAppWindow& window, int32_t id) {
        FWView* view = window.ViewMngr().FindView(id);
        ASSERT_NE(view, nullptr) << "view " << id;
        const FWRect r = view->GetBoundsInWindow();
        FWPoint local(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
        window.LocalToGlobal(local);
        POINT p{local.h, local.v};
        ClientToScreen(FW_GetFrameWindow(), &p);
        Win32Test::ClickAt(p.x, p.y);
    }

    class CallbackTimer : public FWIdleTimer {
    public:
        explicit CallbackTimer(std::function<void()> f) : function(std::move(f)) {}
        void Fire() override { function(); }
        std::function<void()> function;
    };

    std::filesystem::path folder;
    FWApp* app = nullptr;
};
