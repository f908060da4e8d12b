// The platform side of the application: resource file, classes, frame window and menu bar, window
// procedures, window queries and the standard file dialogs.
#include "framework/app/FWWin32App.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWIdle.h"
#include "framework/app/FWMenu.h"
#include "framework/app/FWShell.h"
#include "framework/app/FWWin32Globals.h"
#include "framework/app/FWAppWindow.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "framework/util/FWFileChooser.h"
#include "platform/win32/Win32Shell.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// What the native window part reads (frame window, class names, instance) lives in the platform
// record; the brushes are kept here until teardown.
HBRUSH gBrushes[3] = {nullptr, nullptr, nullptr};

constexpr COLORREF kWindowBackground = RGB(204, 204, 204);
constexpr uint32_t kMenuType = 0x4D454E55;   // 'MENU'

std::string ProgramPath() {
    const auto& arguments = FW_GetProgramArguments();
    if (!arguments.empty() && !arguments[0].empty()) return arguments[0];
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG record{hwnd, message, wParam, lParam, 0, {0, 0}};
    LRESULT result = 0;
    if (FW_GetMenuMgr()->HandleMenuMessage(record, result)) return result;
    switch (message) {
    case WM_CREATE:
        FW_GetWin32Globals().SetFrameWindow(hwnd);
        FW_StartDDEServer();
        DragAcceptFiles(hwnd, TRUE);
        return 0;
    case WM_CLOSE:
        FW_QuitCommand(nullptr);
        return 0;
    case WM_TIMER:
        FW_HandleTimerMessage(wParam);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    FWAppWindow* window = FW_AppWindowFromHandle(hwnd);
    switch (message) {
    case WM_SIZE:
        if (window) {
            FWEvent event(kFWResizedEvent, window, 0);
            FW_GetEventDispatcher()->Dispatch(event);
        }
        return 0;
    case WM_PAINT:
        if (window) {
            FWEvent event(kFWPaintEvent, window, 0);
            FW_GetEventDispatcher()->Dispatch(event);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND:
        if (window) {
            RECT r;
            GetClientRect(hwnd, &r);
            HBRUSH brush = CreateSolidBrush(kWindowBackground);
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
            DeleteObject(brush);
            return 1;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_SETFOCUS: return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        RECT r = paint.rcPaint;
        HWND parent = GetParent(hwnd);
        MapWindowPoints(hwnd, parent, reinterpret_cast<POINT*>(&r), 2);
        InvalidateRect(parent, &r, TRUE);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void RegisterClasses() {
    struct ClassSpec {
        const char* name;
        UINT style;
        WNDPROC proc;
        int brush;   // index into the globals' brushes, -1 none
    };
    const ClassSpec windowClasses[] = {
        {"FrameWndClass", CS_HREDRAW | CS_VREDRAW, FrameProc, 0},
        {"PopupWndClass", CS_DBLCLKS, WindowProc, 1},
        {"GLWndClass", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ChildProc, -1},
        {"PopupMenuWndClass", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, WindowProc, 2},
    };
    for (const ClassSpec& entry : windowClasses) {
        WNDCLASSA wc{};
        wc.style = entry.style;
        wc.lpfnWndProc = entry.proc;
        if (entry.brush >= 0) {
            gBrushes[entry.brush] = CreateSolidBrush(kWindowBackground);
            wc.hbrBackground = gBrushes[entry.brush];
        }
        wc.lpszClassName = entry.name;
        RegisterClassA(&wc);
    }
}

// False when the program has a menu resource that cannot be read.
bool LoadMenuBar() {
    int32_t previous = Rsrc_CurResFile();
    Rsrc_UseResFile(FW_GetAppResFile());
    Rsrc_Handle handle = Rsrc_Get1Resource(kMenuType, 2);
    Rsrc_UseResFile(previous);
    if (!handle) return true;
    FWOpMenu* root = FW_ReadMenuResource(static_cast<const uint8_t*>(handle->data), handle->size);
    Rsrc_ReleaseResource(handle);
    if (!root) return false;
    FW_GetMenuMgr()->SetRootMenu(root);
    return true;
}

// Centres the chooser over the desktop once its hook dialog exists (the chooser is the hook
// dialog's parent; here it lives inside the frame window, so the screen place becomes the frame's).
UINT_PTR CentringHook(HWND hook, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return 0;
    HWND chooser = GetParent(hook);
    RECT desktop, frame;
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(chooser, &frame);
    POINT at{(desktop.right + frame.left - desktop.left - frame.right) / 2, (desktop.bottom + frame.top - desktop.top - frame.bottom) / 2};
    if (HWND parent = GetParent(chooser)) ScreenToClient(parent, &at);
    SetWindowPos(chooser, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}

bool RunFileDialog(FWFileChooser& request, FWFileDialogKind kind) {
    FW_GetEventDispatcher()->WindowListChanged();
    const std::string filter = FW_BuildFileFilter(request);
    const std::string extension = FW_DefaultExtension(request);
    char file[260] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = 76;
    dialog.hwndOwner = FW_GetFrameWindow();
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    if (kind == FWFileDialogKind::Open && !request.GetTitle().IsEmpty()) dialog.lpstrTitle = request.GetTitle().GetText();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    dialog.hInstance = FW_GetWin32Globals().GetInstance();
    dialog.lpfnHook = CentringHook;
    const bool save = kind == FWFileDialogKind::Save;
    dialog.Flags = save ? OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT
                        : OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
    if (!(save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog))) return false;
    request.SetChosenPath(FWDynamicString(file));
    return true;
}
}  // namespace

bool FW_FindResourceFile(std::string& path) {
    path = ProgramPath();
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    path += ".rsrc";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    std::fclose(file);
    return true;
}

void FW_Win32StartUp(FWApp*) {
    FWWin32Globals& globals = FW_GetWin32Globals();
    FW_SetFileDialogRunner(RunFileDialog);
    std::string path;
    if (!FW_FindResourceFile(path)) {
        const size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::string text = "Unable to locate application resource file \"" + name + "\".";
        MessageBoxA(nullptr, text.c_str(), "Application Error", MB_ICONERROR);
        FW_SetExitStatus(1);
        FW_GetEventDispatcher()->Quit();
        return;
    }
    const int32_t file = Rsrc_OpenResFile(FWDynamicString(path.c_str()), 1);
    if (file == 0) {
        MessageBoxA(nullptr, "Unable to load application resource file.", "Application Error", MB_ICONERROR);
        FW_SetExitStatus(1);
        FW_GetEventDispatcher()->Quit();
        return;
    }
    globals.SetResFile(file);
    if (!globals.GetSkipClassRegistration()) RegisterClasses();
    globals.SetFrameBrush(gBrushes[0]);
    globals.SetChildBrush(gBrushes[1]);
    globals.SetPopupBrush(gBrushes[2]);
    HWND frame = CreateWindowExA(0, globals.GetFrameClassName(), globals.GetAppName(),
                                 WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_MAXIMIZE, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, globals.GetInstance(), nullptr);
    globals.SetFrameWindow(frame);
    if (!LoadMenuBar()) {
        MessageBoxA(nullptr, "The application's menu resource is damaged.", "Application Error", MB_ICONERROR);
        FW_SetExitStatus(1);
        FW_GetEventDispatcher()->Quit();
        return;
    }
    globals.SetMainMenu(FW_GetMenuBar());
    if (frame) {
        ShowWindow(frame, SW_SHOWMAXIMIZED);
        UpdateWindow(frame);
    }
}

void FW_Win32TearDown(FWApp*) {
    FWWin32Globals& globals = FW_GetWin32Globals();
    if (globals.GetResFile() > 0) Rsrc_CloseResFile(globals.GetResFile());
    globals.SetResFile(-1);
    if (HWND frame = globals.GetFrameWindow()) {
        if (HMENU bar = GetMenu(frame)) DestroyMenu(bar);
        DragAcceptFiles(frame, FALSE);
        DestroyWindow(frame);
    }
    globals.SetFrameWindow(nullptr);
    globals.SetMainMenu(nullptr);
    for (HBRUSH& brush : gBrushes) {
        if (brush) DeleteObject(brush);
        brush = nullptr;
    }
    globals.SetFrameBrush(nullptr);
    globals.SetChildBrush(nullptr);
    globals.SetPopupBrush(nullptr);
    for (const char* name : {"FrameWndClass", "PopupWndClass", "GLWndClass", "PopupMenuWndClass"})
        UnregisterClassA(name, nullptr);
    FW_StopDDEServer();
    FW_SetFileDialogRunner(nullptr);
}

HWND FW_GetFrameWindow() { return FW_GetWin32Globals().GetFrameWindow(); }
HMENU FW_GetMenuBar() { return FW_GetFrameWindow() ? GetMenu(FW_GetFrameWindow()) : nullptr; }
int32_t FW_GetAppResFile() { return FW_GetWin32Globals().GetResFile() > 0 ? FW_GetWin32Globals().GetResFile() : -1; }
void FW_SetAppTitle(const char* title) { FW_GetWin32Globals().SetAppName(title ? title : "Framework Application"); }

FWAppWindow* FW_FrontWindow() {
    if (!FW_GetFrameWindow()) return nullptr;
    for (HWND h = GetTopWindow(FW_GetFrameWindow()); h; h = GetWindow(h, GW_HWNDNEXT))
        if (FWAppWindow* w = FW_AppWindowFromHandle(h); w && w->IsShown()) return w;
    return nullptr;
}

FWAppWindow* FW_WindowAtPoint(FWPoint framePoint) {
    if (!FW_GetFrameWindow()) return nullptr;
    POINT p{framePoint.h, framePoint.v};
    ClientToScreen(FW_GetFrameWindow(), &p);
    HWND h = WindowFromPoint(p);
    if (h && GetDlgCtrlID(h) == kFWStandInControlId) h = GetParent(h);
    if (!h) return nullptr;
    if (GetParent(h) == FW_GetFrameWindow()) return FW_AppWindowFromHandle(h);
    if (GetParent(h) && GetParent(GetParent(h)) == FW_GetFrameWindow()) return FW_AppWindowFromHandle(GetParent(h));
    return nullptr;
}

void FW_GetScreenRect(FWRect& rect) {
    RECT r{0, 0, 0, 0};
    if (FW_GetFrameWindow()) GetClientRect(FW_GetFrameWindow(), &r);
    rect = FWRect(int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom));
}

std::string FW_BuildFileFilter(const FWFileChooser& request) {
    std::string filter;
    for (const FWFileType& type : request.GetFileTypes()) {
        const std::string extension(type.extension, strnlen(type.extension, sizeof type.extension));
        const std::string description(type.description, strnlen(type.description, sizeof type.description));
        filter += description + " (*." + extension + ")|*." + extension + "|";
    }
    if (request.OffersAnyFile() || request.GetFileTypes().empty()) filter += "All Files (*.*)|*.*|";
    filter += "|";
    for (char& c : filter)
        if (c == '|') c = '\0';
    return filter;
}

std::string FW_DefaultExtension(const FWFileChooser& request) {
    if (request.GetFileTypes().size() != 1) return "";
    const FWFileType& type = request.GetFileTypes().front();
    return std::string(type.extension, strnlen(type.extension, 3));
}

FWFilePath& FW_GetProgramPath(FWFilePath& path) {
    char buffer[261] = {};
    GetModuleFileNameA(nullptr, buffer, 260);
    path = FWFilePath(buffer);   // a host path: its separator is the host's
    return path;
}

void FW_ShowLastError() {
    char text[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text, sizeof text,
                   nullptr);
    MessageBoxA(nullptr, text, "Error", MB_ICONINFORMATION);
}

void FW_SetFileType(const FWFilePath&, const FWFileType&) {}
