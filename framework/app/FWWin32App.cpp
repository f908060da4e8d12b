// The platform side of the application: resource file, classes, frame window and menu bar, window
// procedures, window queries and the standard file dialogs.
#include "framework/app/FWWin32App.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWIdle.h"
#include "framework/app/FWMenu.h"
#include "framework/app/FWShell.h"
#include "framework/app/FWWindow.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "framework/util/FWFileChooser.h"
#include "platform/win32/Win32Shell.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
struct AppGlobals {
    HWND frame = nullptr;
    int32_t resFile = -1;
    const char* title = "Framework Application";
    HBRUSH brushes[3] = {nullptr, nullptr, nullptr};
};
AppGlobals gGlobals;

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
        gGlobals.frame = hwnd;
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
    FWWindow* window = FW_WindowFromHandle(hwnd);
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
    const ClassSpec specs[] = {
        {"FrameWndClass", CS_HREDRAW | CS_VREDRAW, FrameProc, 0},
        {"PopupWndClass", CS_DBLCLKS, WindowProc, 1},
        {"GLWndClass", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ChildProc, -1},
        {"PopupMenuWndClass", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, WindowProc, 2},
    };
    for (const ClassSpec& spec : specs) {
        WNDCLASSA wc{};
        wc.style = spec.style;
        wc.lpfnWndProc = spec.proc;
        if (spec.brush >= 0) {
            gGlobals.brushes[spec.brush] = CreateSolidBrush(kWindowBackground);
            wc.hbrBackground = gGlobals.brushes[spec.brush];
        }
        wc.lpszClassName = spec.name;
        RegisterClassA(&wc);
    }
}

void LoadMenuBar() {
    int32_t previous = Rsrc_CurResFile();
    Rsrc_UseResFile(gGlobals.resFile);
    Rsrc_Handle handle = Rsrc_Get1Resource(kMenuType, 2);
    Rsrc_UseResFile(previous);
    if (!handle) return;
    FWOpMenu* root = FW_ReadMenuResource(static_cast<const uint8_t*>(handle->data), handle->size);
    Rsrc_ReleaseResource(handle);
    if (root) FW_GetMenuMgr()->SetRootMenu(root);
}

bool RunFileDialog(FWFileChooser& request, FWFileDialogKind kind) {
    FW_GetEventDispatcher()->WindowListChanged();
    const std::string filter = FW_BuildFileFilter(request);
    const std::string extension = FW_DefaultExtension(request);
    char file[260] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = 76;
    dialog.hwndOwner = gGlobals.frame;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    if (kind == FWFileDialogKind::Open && !request.GetTitle().IsEmpty()) dialog.lpstrTitle = request.GetTitle().GetText();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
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
    FW_SetFileDialogRunner(RunFileDialog);
    std::string path;
    if (!FW_FindResourceFile(path)) {
        const size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::string text = "Unable to locate application resource file \"" + name + "\".";
        MessageBoxA(nullptr, text.c_str(), "Application Error", MB_ICONERROR);
        FW_GetEventDispatcher()->Quit();
        return;
    }
    gGlobals.resFile = Rsrc_OpenResFile(FWDynamicString(path.c_str()), 1);
    if (gGlobals.resFile == 0) {
        gGlobals.resFile = -1;
        MessageBoxA(nullptr, "Unable to load application resource file.", "Application Error", MB_ICONERROR);
        FW_GetEventDispatcher()->Quit();
        return;
    }
    RegisterClasses();
    gGlobals.frame = CreateWindowExA(0, "FrameWndClass", gGlobals.title,
                                     WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_MAXIMIZE, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    LoadMenuBar();
    if (gGlobals.frame) {
        ShowWindow(gGlobals.frame, SW_SHOWMAXIMIZED);
        UpdateWindow(gGlobals.frame);
    }
}

void FW_Win32TearDown(FWApp*) {
    if (gGlobals.resFile > 0) Rsrc_CloseResFile(gGlobals.resFile);
    gGlobals.resFile = -1;
    if (gGlobals.frame) {
        if (HMENU bar = GetMenu(gGlobals.frame)) DestroyMenu(bar);
        DragAcceptFiles(gGlobals.frame, FALSE);
        DestroyWindow(gGlobals.frame);
    }
    gGlobals.frame = nullptr;
    for (HBRUSH& brush : gGlobals.brushes) {
        if (brush) DeleteObject(brush);
        brush = nullptr;
    }
    for (const char* name : {"FrameWndClass", "PopupWndClass", "GLWndClass", "PopupMenuWndClass"})
        UnregisterClassA(name, nullptr);
    FW_StopDDEServer();
    FW_SetFileDialogRunner(nullptr);
}

HWND FW_GetFrameWindow() { return gGlobals.frame; }
HMENU FW_GetMenuBar() { return gGlobals.frame ? GetMenu(gGlobals.frame) : nullptr; }
int32_t FW_GetAppResFile() { return gGlobals.resFile; }
void FW_SetAppTitle(const char* title) { gGlobals.title = title ? title : "Framework Application"; }

FWWindow* FW_FrontWindow() {
    if (!gGlobals.frame) return nullptr;
    for (HWND h = GetTopWindow(gGlobals.frame); h; h = GetWindow(h, GW_HWNDNEXT))
        if (FWWindow* w = FW_WindowFromHandle(h); w && w->IsShown()) return w;
    return nullptr;
}

FWWindow* FW_WindowAtPoint(FWPoint framePoint) {
    if (!gGlobals.frame) return nullptr;
    POINT p{framePoint.h, framePoint.v};
    ClientToScreen(gGlobals.frame, &p);
    HWND h = WindowFromPoint(p);
    if (h && GetDlgCtrlID(h) == kFWStandInControlId) h = GetParent(h);
    if (!h) return nullptr;
    if (GetParent(h) == gGlobals.frame) return FW_WindowFromHandle(h);
    if (GetParent(h) && GetParent(GetParent(h)) == gGlobals.frame) return FW_WindowFromHandle(GetParent(h));
    return nullptr;
}

void FW_GetScreenRect(FWRect& rect) {
    RECT r{0, 0, 0, 0};
    if (gGlobals.frame) GetClientRect(gGlobals.frame, &r);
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
