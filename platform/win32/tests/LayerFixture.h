// Shared by the layer's tests: a clean headless layer per test, a recording window procedure, a
// per-test folder, and PNG files read through ImageMagick.
#pragma once

#include "platform/win32/Win32.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Logged>& MessageLog() {
    static std::vector<Logged> log;
    return log;
}

// Records every message except the ones of window creation, and paints as DefWindowProcA does.
inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_CREATE && message != WM_SIZE && message != WM_MOVE && message != WM_SHOWWINDOW &&
        message != WM_ERASEBKGND && message != WM_NCDESTROY && message != WM_DESTROY)
        MessageLog().push_back(Logged{hwnd, message, wParam, lParam});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32Test::SetScreenSize(800, 600);
        MessageLog().clear();
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "Recording";
        RegisterClassA(&wc);
        folder = std::filesystem::temp_directory_path() /
                 ("win32-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        Win32Test::Reset();
        std::filesystem::remove_all(folder);
    }

    HWND Frame(int width = 400, int height = 300) {
        return CreateWindowExA(0, "Recording", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height, nullptr,
                               nullptr, nullptr, nullptr);
    }
    HWND Child(HWND parent, int id, int x, int y, int w, int h, DWORD extra = WS_BORDER) {
        return CreateWindowExA(0, "Recording", "", WS_CHILD | WS_VISIBLE | extra, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    }
    std::vector<UINT> Messages() const {
        std::vector<UINT> out;
        for (const Logged& m : MessageLog()) out.push_back(m.message);
        return out;
    }

    std::filesystem::path folder;
};

struct RgbImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    unsigned Pixel(int x, int y) const {
        const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
        return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
    }
};

// Any image file ImageMagick reads, as 8-bit RGB; empty when it cannot be read.
inline RgbImage ReadImage(const std::string& path, const std::string& options = "") {
    RgbImage image;
    std::string sizeCommand = "identify -format '%w %h' '" + path + "' 2>/dev/null";
    if (FILE* p = popen(sizeCommand.c_str(), "r")) {
        if (std::fscanf(p, "%d %d", &image.width, &image.height) != 2) image.width = image.height = 0;
        pclose(p);
    }
    if (image.width <= 0) return RgbImage{};
    std::string command = "convert '" + path + "' " + options + " -depth 8 rgb:- 2>/dev/null";
    if (FILE* p = popen(command.c_str(), "r")) {
        image.rgb.resize(size_t(image.width) * image.height * 3);
        size_t got = std::fread(image.rgb.data(), 1, image.rgb.size(), p);
        pclose(p);
        if (got != image.rgb.size()) return RgbImage{};
    }
    return image;
}
