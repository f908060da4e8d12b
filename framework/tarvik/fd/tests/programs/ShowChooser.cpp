// Opens a maximised frame window and an open-file chooser with one control of the program's own,
// through whichever back end the environment chooses. Once the chooser waits for the user, its
// screen rectangle and the frame's are written to the rectangle file ("left top right bottom" twice)
// and the ready file is made; the chooser is cancelled when the done file appears.
// Usage: fd_show_chooser <rectangle-file> <ready-file> <done-file>
#include "framework/app/FWWin32Globals.h"
#include "framework/tarvik/fd/FD_Choosers.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Test.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH brush = CreateSolidBrush(RGB(40, 90, 200));
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        DeleteObject(brush);
        return 1;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: fd_show_chooser rectangle-file ready-file done-file\n");
        return 2;
    }
    std::string rectangles = argv[1], ready = argv[2], done = argv[3];
    WNDCLASSA wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "FrameWndClass";
    RegisterClassA(&wc);
    HWND frame = CreateWindowExA(0, "FrameWndClass", "Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_MAXIMIZE, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    UpdateWindow(frame);
    FW_GetWin32Globals().SetFrameWindow(frame);

    bool told = false;
    auto shownSince = std::chrono::steady_clock::now();
    Win32Test::SetDialogDriver([&](HWND dialog) {
        if (!told) {
            told = true;
            shownSince = std::chrono::steady_clock::now();
            return true;   // one more round, so that everything is drawn and shown
        }
        if (!Exists(ready)) {
            if (std::chrono::steady_clock::now() - shownSince < std::chrono::milliseconds(500)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return true;
            }
            RECT c, f;
            GetWindowRect(dialog, &c);
            GetWindowRect(frame, &f);
            std::ofstream(rectangles) << c.left << ' ' << c.top << ' ' << c.right << ' ' << c.bottom << ' ' << f.left << ' '
                                      << f.top << ' ' << f.right << ' ' << f.bottom << '\n';
            std::ofstream(ready) << "ready\n";
        }
        if (Exists(done)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
    });
    Tarvik::FD_ControlHandler handler;
    Tarvik::FD_CheckBox box(1000, FWRect(10, 0, 220, 20), "Compute Preview Image");
    handler.AddControl(&box);
    Tarvik::FD_PickFileDialog chooser;
    chooser.SetControlHandler(&handler);
    FS_Path result;
    bool chosen = chooser.Run("Open Project", result);
    Win32Test::SetDialogDriver(nullptr);
    DestroyWindow(frame);
    return chosen ? 1 : 0;
}
