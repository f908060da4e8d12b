// A framework test program in a per-test folder: the program path beside a copy of its resource
// file, a private runtime folder, the headless window layer, and an application that records what
// it is asked to open.
#pragma once

#include "framework/app/FWApp.h"
#include "framework/app/FWDocument.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWIdle.h"
#include "framework/app/FWShell.h"
#include "framework/app/FWWin32App.h"
#include "framework/app/FWAppWindow.h"
#include "framework/util/FWException.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Runs its function once when it fires, after the given delay, inside the event loop.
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

// A document whose writes fail on request.
class TestDocument : public FWDocument {
public:
    void WriteTo(const FWString& path) override {
        if (failWrites) throw FWException("the disk is full");
        FWDocument::WriteTo(path);
        ++writes;
    }
    bool failWrites = false;
    int writes = 0;
};

class TestApp : public FWApp {
public:
    FWDocument* MakeDocument() override { return new TestDocument; }
    void OpenFiles(const std::vector<std::string>& paths) override {
        batches.push_back(paths);
        FWApp::OpenFiles(paths);
    }
    std::vector<std::vector<std::string>> batches;
};

class TestWindow : public FWAppWindow {
public:
    TestWindow(FWWindowKind kind, const FWRect& bounds, FWDocument* document = nullptr)
        : FWAppWindow(kind, bounds, document) {}
    bool KeyDown(const FWEvent& event) override {
        keys.push_back(event.message);
        if (throwOnKey) {
            std::function<void()> once = std::move(throwOnKey);
            throwOnKey = nullptr;
            once();
        }
        return true;
    }
    bool MouseDown(const FWEvent& event) override {
        clicks.push_back(event);
        return true;
    }
    std::vector<int32_t> keys;
    std::vector<FWEvent> clicks;
    std::function<void()> throwOnKey;
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32ShellTest::ResetShell();
        Win32Test::SetScreenSize(800, 600);
        folder = std::filesystem::temp_directory_path() /
                 ("fwapp-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "run");
        chmod((folder / "run").c_str(), 0700);
        savedRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
        program = (folder / "prog").string();
        std::filesystem::copy_file(FW_APP_TEST_RSRC, folder / "prog.rsrc");
    }

    void TearDown() override {
        FW_DeleteApplication();
        Win32Test::Reset();
        Win32ShellTest::ResetShell();
        if (savedRuntime.empty()) unsetenv("XDG_RUNTIME_DIR");
        else setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        std::filesystem::remove_all(folder);
    }

    TestApp* Start(std::vector<std::string> documents = {}) {
        std::vector<std::string> arguments{program};
        arguments.insert(arguments.end(), documents.begin(), documents.end());
        std::vector<const char*> argv;
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        FW_SetProgramArguments(int(argv.size()), argv.data());
        FW_StartFramework();
        return new TestApp;
    }

    // Writes an empty file and returns its path.
    std::string Touch(const std::string& name) {
        std::string path = (folder / name).string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f) std::fclose(f);
        return path;
    }

    std::filesystem::path folder;
    std::string program;
    std::string savedRuntime;
};
