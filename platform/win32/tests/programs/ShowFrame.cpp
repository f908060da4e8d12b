// Opens a frame window with two children and a drawing, through whichever back end the
// environment chooses, writes the layer's own composition to a PNG, then stays up until told.
// Usage: win32_show_frame <composition.png> <ready-file> <done-file> [width height]
// (the size is that of the headless screen; the Qt back end takes the real screen's)
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Test.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

LRESULT CALLBACK_Paint(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    int id = GetDlgCtrlID(hwnd);
    HBRUSH fill = CreateSolidBrush(id == 1 ? RGB(40, 90, 200) : id == 2 ? RGB(230, 200, 40) : RGB(204, 204, 204));
    FillRect(dc, &client, fill);
    DeleteObject(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 5, 5, nullptr);
    LineTo(dc, client.right - 5, client.bottom - 5);
    SelectObject(dc, old);
    DeleteObject(pen);
    HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
    RECT inner{10, 10, 60, 40};
    FrameRect(dc, &inner, frame);
    DeleteObject(frame);
    EndPaint(hwnd, &ps);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: win32_show_frame composition.png ready-file done-file\n");
        return 2;
    }
    if (argc >= 6 && Win32Test::CurrentBackend() == Win32Test::BackendKind::Headless)
        Win32Test::SetScreenSize(std::atoi(argv[4]), std::atoi(argv[5]));
    WNDCLASSA wc{};
    wc.lpfnWndProc = CALLBACK_Paint;
    wc.lpszClassName = "FrameWndClass";
    RegisterClassA(&wc);
    wc.lpszClassName = "PopupWndClass";
    RegisterClassA(&wc);
    HWND frame = CreateWindowExA(0, "FrameWndClass", "Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_MAXIMIZE,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    DWORD childStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | WS_VISIBLE;
    CreateWindowExA(0, "PopupWndClass", "", childStyle, 40, 30, 200, 150, frame, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    CreateWindowExA(0, "PopupWndClass", "", childStyle, 120, 100, 180, 120, frame, reinterpret_cast<HMENU>(2), nullptr, nullptr);
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    UpdateWindow(frame);

    MSG msg;
    bool written = false;
    uint32_t started = Win32Test::ClockMs();
    for (;;) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!written && Win32Test::ClockMs() - started > 500) {
            Win32Test::Screenshot(frame, argv[1]);
            std::ofstream(argv[2]) << "ready\n";
            written = true;
        }
        if (Exists(argv[3]) || Win32Test::ClockMs() - started > 30000) break;
        Sleep(10);
    }
    DestroyWindow(frame);
    return 0;
}
