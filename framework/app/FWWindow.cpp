// Framework windows as children of the frame window, registered under their native handles.
#include "framework/app/FWWindow.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWDocument.h"
#include "framework/app/FWWin32App.h"

#include <map>

namespace {
std::map<HWND, FWWindow*>& Registry() {
    static auto* windows = new std::map<HWND, FWWindow*>;
    return *windows;
}
}  // namespace

FWWindow* FW_WindowFromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto found = Registry().find(hwnd);
    return found == Registry().end() ? nullptr : found->second;
}

FWWindow::FWWindow(FWWindowKind kind, const FWRect& bounds, FWDocument* document) : kind(kind), document(document) {
    HWND frame = FW_GetFrameWindow();
    if (frame) {
        handle = CreateWindowExA(0, kind == kFWPopupWindowKind ? "PopupMenuWndClass" : "PopupWndClass", "",
                                 WS_CHILD | WS_CLIPSIBLINGS, bounds.left, bounds.top, bounds.Width(), bounds.Height(),
                                 frame, nullptr, nullptr, nullptr);
        if (handle) Registry()[handle] = this;
    }
    if (FWApp* app = FW_FindApp()) app->AddWindow(this);
}

FWWindow::~FWWindow() {
    if (handle) {
        Registry().erase(handle);
        DestroyWindow(handle);
    }
    if (FWApp* app = FW_FindApp()) app->RemoveWindow(this);
}

void FWWindow::Show() {
    if (handle) ShowWindow(handle, SW_SHOWNA);
}

void FWWindow::Hide() {
    if (handle) ShowWindow(handle, SW_HIDE);
}

bool FWWindow::IsShown() const { return handle && IsWindowVisible(handle); }

void FWWindow::Select() {
    if (handle) SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

FWWindow* FWWindow::NextShown() const {
    for (HWND h = handle ? GetWindow(handle, GW_HWNDNEXT) : nullptr; h; h = GetWindow(h, GW_HWNDNEXT))
        if (FWWindow* w = FW_WindowFromHandle(h); w && w->IsShown()) return w;
    return nullptr;
}

void FWWindow::GetClientRect(FWRect& rect) const {
    RECT r{0, 0, 0, 0};
    if (handle) ::GetClientRect(handle, &r);
    rect = FWRect(int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom));
}

FWEventHandler* FWWindow::GetNextHandlerFor(const FWEvent&) {
    if (document) return document;
    return FW_FindApp();
}
