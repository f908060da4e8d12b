// The native half of framework windows on the window layer.
#include "framework/app/FWWindow.h"

#include "framework/app/FWWin32Globals.h"

#include <map>

namespace {

std::map<HWND, FWWindow*>& HandleMap() {
    static auto* map = new std::map<HWND, FWWindow*>;   // lives to the end of the program
    return *map;
}

POINT FrameToScreen(int32_t h, int32_t v) {
    POINT p{h, v};
    if (HWND frame = FW_GetWin32Globals().GetFrameWindow()) ClientToScreen(frame, &p);
    return p;
}

}  // namespace

CWin32WDStuff::CWin32WDStuff() {
    FWColor32 face = FW_GetStandardColor(0);
    contentColor = RGB(face.red, face.green, face.blue);
}

FWWindow* FW_WindowFromHandle(HWND handle) {
    auto found = HandleMap().find(handle);
    return found == HandleMap().end() ? nullptr : found->second;
}

RECT FW_RectToNative(const FWRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
FWRect FW_RectFromNative(const RECT& r) { return FWRect(int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)); }

void FW_BringToFront(HWND handle) {
    if (!handle) return;
    FWWindow* window = FW_WindowFromHandle(handle);
    HWND below = HWND_TOP;
    if (window && window->GetKind() == 0) {
        // An ordinary window stays behind the shown dialogs and pop-ups above it.
        for (HWND above = GetWindow(handle, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
            FWWindow* other = FW_WindowFromHandle(above);
            if (other && other->GetKind() != 0 && other->IsShown()) {
                below = above;
                break;
            }
        }
    }
    SetWindowPos(handle, below, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

FWWindow::FWWindow(int32_t k) : kind(k) { CreateNativePart(); }

FWWindow::~FWWindow() { DestroyNativePart(); }

void FWWindow::CreateNativePart() {
    if (!native) native = new CWin32WDStuff;
}

void FWWindow::CreateNativeWindow(const FWRect& bounds) {
    if (!native) return;
    FWWin32Globals& globals = FW_GetWin32Globals();
    const char* className = nullptr;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER;
    switch (kind) {
        case 0: className = globals.GetChildClassName(); style |= WS_CLIPCHILDREN; break;
        case 1:
        case 4: className = globals.GetPopupClassName(); break;
        case 3: className = globals.GetChildClassName(); break;
        default: return;
    }
    RECT r = FW_RectToNative(bounds);
    AdjustWindowRectEx(&r, style, FALSE, 0);
    // A failed creation leaves a null handle; later calls then act on no native window.
    native->nativeHandle = CreateWindowExA(0, className, "", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                           globals.GetFrameWindow(), nullptr, globals.GetInstance(), nullptr);
    HandleMap()[native->nativeHandle] = this;
}

void FWWindow::AttachNativeWindow(HWND hostHandle) {
    if (!native || kind != 0) return;
    native->nativeHandle = hostHandle;
    HandleMap()[hostHandle] = this;
}

void FWWindow::DestroyNativePart() {
    if (!native) return;
    Hide();
    HWND handle = native->nativeHandle;
    if (handle) {
        auto found = HandleMap().find(handle);
        if (found != HandleMap().end() && found->second == this) HandleMap().erase(found);
        if (!host) DestroyWindow(handle);
    }
    delete native;
    native = nullptr;
}

void FWWindow::Show() {
    if (shown) return;
    shown = true;
    ShowWindow(GetNativeHandle(), SW_SHOW);
    FW_BringToFront(GetNativeHandle());
    if (CanActivate()) WindowShown();
    ShowRootView(true);
}

void FWWindow::Hide() {
    if (!shown) return;
    ShowRootView(false);
    active = false;
    shown = false;
    WindowHidden();
    ShowWindow(GetNativeHandle(), SW_HIDE);
}

void FWWindow::Select() {
    FW_BringToFront(GetNativeHandle());
    Show();
    SetFocus(GetNativeHandle());
}

FWWindow* FWWindow::NextVisibleWindow() const {
    for (HWND w = GetWindow(GetNativeHandle(), GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!IsWindowVisible(w)) continue;
        if (FWWindow* window = FW_WindowFromHandle(w)) return window;
    }
    return nullptr;
}

void FWWindow::SetTitle(const FWString& newTitle, bool lock) {
    if (titleLocked && !lock) return;
    titleLocked = lock;
    title.AssignString(newTitle);
    if (GetNativeHandle()) DrawFrame();
}

void FWWindow::SetContentColor(FWColor32 colour) {
    if (!native) return;
    native->contentColor = RGB(colour.red, colour.green, colour.blue);
    ::InvalidateRect(GetNativeHandle(), nullptr, FALSE);
}

void FWWindow::InvalidateRect(const FWRect* local) {
    if (!local) {
        ::InvalidateRect(GetNativeHandle(), nullptr, FALSE);
        return;
    }
    RECT r = FW_RectToNative(*local);
    if (!drawingFrame) {
        r.left += borderWidth; r.right += borderWidth;
        r.top += titleHeight; r.bottom += titleHeight;
    }
    ::InvalidateRect(GetNativeHandle(), &r, FALSE);
}

void FWWindow::SetSize(int16_t width, int16_t height) {
    FWPoint size(width, height);
    AdjustSize(size);
    SetWindowPos(GetNativeHandle(), nullptr, 0, 0, size.h + 2, size.v + 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FWWindow::MoveTo(int32_t h, int32_t v) {
    SetWindowPos(GetNativeHandle(), nullptr, h - 1, v - 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FWWindow::GetPosition(int32_t& h, int32_t& v) const {
    RECT r{0, 0, 0, 0};
    GetWindowRect(GetNativeHandle(), &r);
    POINT p{r.left, r.top};
    if (HWND frame = FW_GetWin32Globals().GetFrameWindow()) ScreenToClient(frame, &p);
    h = p.x + 1;
    v = p.y + 1;
}

const FWRect& FWWindow::GetClientRect() {
    RECT r{0, 0, 0, 0};
    ::GetClientRect(GetNativeHandle(), &r);
    clientRect = FW_RectFromNative(r);
    return clientRect;
}

void FWWindow::GetContentRect(FWRect& rect) {
    rect = GetClientRect();
    if (!drawingFrame) {
        rect.left = int16_t(rect.left + borderWidth);
        rect.right = int16_t(rect.right - borderWidth);
        rect.top = int16_t(rect.top + titleHeight);
        rect.bottom = int16_t(rect.bottom - borderWidth);
    }
    rect = FWRect(0, 0, rect.Width(), rect.Height());
}

void FWWindow::GetMouse(FWPoint& point) const {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(GetNativeHandle(), &p);
    int32_t dh = drawingFrame ? 0 : borderWidth, dv = drawingFrame ? 0 : titleHeight;
    point = FWPoint(int16_t(p.x - dh), int16_t(p.y - dv));
}

void FWWindow::GlobalToLocal(FWPoint& point) const {
    POINT p = FrameToScreen(point.h, point.v);
    ScreenToClient(GetNativeHandle(), &p);
    int32_t dh = drawingFrame ? 0 : borderWidth, dv = drawingFrame ? 0 : titleHeight;
    point = FWPoint(int16_t(p.x - dh), int16_t(p.y - dv));
}

void FWWindow::LocalToGlobal(FWPoint& point) const {
    int32_t dh = drawingFrame ? 0 : borderWidth, dv = drawingFrame ? 0 : titleHeight;
    POINT p{point.h + dh, point.v + dv};
    ClientToScreen(GetNativeHandle(), &p);
    if (HWND frame = FW_GetWin32Globals().GetFrameWindow()) ScreenToClient(frame, &p);
    point = FWPoint(int16_t(p.x), int16_t(p.y));
}
