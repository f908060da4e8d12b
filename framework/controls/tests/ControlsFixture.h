// A framework test program for the controls: the headless window layer, a running application with
// the controls' resource file beside it, helpers that turn window points into scripted mouse input,
// and a round trip of views through a stored layout file.
#pragma once

#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWIdle.h"
#include "framework/app/FWWin32App.h"
#include "framework/util/SerialStream.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

// Runs its function each time it fires, inside whatever event loop is running.
class CallbackTimer : public FWIdleTimer {
public:
    explicit CallbackTimer(std::function<void()> f) : function(std::move(f)) {}
    void Fire() override {
        ++fired;
        if (function) function();
    }
    std::function<void()> function;
    int fired = 0;
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32Test::SetScreenSize(800, 600);
        folder = std::filesystem::temp_directory_path() /
                 ("fwcontrols-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string program = (folder / "prog").string();
        std::filesystem::copy_file(FW_CONTROLS_TEST_RSRC, folder / "prog.rsrc");
        const char* argv[] = {program.c_str()};
        FW_SetProgramArguments(1, argv);
        FW_StartFramework();
        app = new FWApp;
    }

    void TearDown() override {
        FW_DeleteApplication();
        Win32Test::Reset();
        std::filesystem::remove_all(folder);
    }

    // The screen position of a point in the window's content.
    static POINT ScreenOf(FWWindow& window, FWPoint local) {
        window.LocalToGlobal(local);
        POINT p{local.h, local.v};
        ClientToScreen(FW_GetFrameWindow(), &p);
        return p;
    }

    static Win32Test::InputStep At(FWWindow& window, int h, int v, bool left, int polls = 1) {
        POINT p = ScreenOf(window, FWPoint(int16_t(h), int16_t(v)));
        Win32Test::InputStep step;
        step.x = p.x;
        step.y = p.y;
        step.left = left;
        step.polls = polls;
        return step;
    }

    // Translates and dispatches every queued message, as the main loop would.
    static void Deliver() {
        FWEventDispatcher* dispatcher = FW_GetEventDispatcher();
        FWEvent event;
        while (dispatcher->PollEvent(event)) dispatcher->Dispatch(event);
    }

    // A click (press and release) at a point of the window's content.
    static void Click(FWWindow& window, int h, int v) {
        POINT p = ScreenOf(window, FWPoint(int16_t(h), int16_t(v)));
        Win32Test::ClickAt(p.x, p.y);
    }

    static void Type(int vk) {
        Win32Test::KeyDown(vk);
        Win32Test::KeyUp(vk);
    }

    static FWEvent KeyEvent(uint8_t character, uint16_t modifiers = 0) {
        FWEvent event(kFWKeyDownEvent, nullptr, modifiers);
        event.message = character;
        return event;
    }

    std::string Path(const char* name) const { return (folder / name).string(); }

    static std::vector<unsigned char> ReadBytes(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    std::filesystem::path folder;
    FWApp* app = nullptr;
};
