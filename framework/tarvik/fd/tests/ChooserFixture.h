// A clean headless window layer with a frame window, interactive dialogs driven step by step, and a
// temporary folder per test.
#pragma once

#include "framework/app/FWWin32Globals.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Controls.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

class ChooserTest : public ::testing::Test {
protected:
    using Step = std::function<void(HWND dialog)>;

    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32ShellTest::ResetShell();
        Win32Test::SetScreenSize(1024, 768);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hbrBackground = GetStockObject(LTGRAY_BRUSH);
        wc.lpszClassName = "TestFrame";
        RegisterClassA(&wc);
        frame = CreateWindowExA(0, "TestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MAXIMIZE, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        FW_GetWin32Globals().SetFrameWindow(frame);
        folder = std::filesystem::temp_directory_path() /
                 ("fd-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Win32Test::UseInteractiveDialogs(true);
    }

    void TearDown() override {
        Win32Test::SetDialogDriver(nullptr);
        FW_GetWin32Globals().SetFrameWindow(nullptr);
        Win32Test::Reset();
        std::filesystem::remove_all(folder);
    }

    // Each time the dialog waits for the user, the next step acts; with none left, it is cancelled.
    void Drive(std::vector<Step> steps) {
        auto queue = std::make_shared<std::deque<Step>>(steps.begin(), steps.end());
        Win32Test::SetDialogDriver([queue](HWND dialog) {
            if (queue->empty()) return false;
            Step step = queue->front();
            queue->pop_front();
            step(dialog);
            return true;
        });
    }

    static void Type(HWND field, const std::string& text) {
        SetFocus(field);
        Win32Test::TypeText(text);
    }

    static void Click(HWND control) {
        RECT r;
        GetWindowRect(control, &r);
        Win32Test::ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    static std::string Text(HWND hwnd) {
        char buffer[1024] = {};
        GetWindowTextA(hwnd, buffer, sizeof buffer);
        return buffer;
    }

    void Touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

    HWND frame = nullptr;
    std::filesystem::path folder;
};
