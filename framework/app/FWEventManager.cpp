// The main loop and the translation of queued messages into framework events.
#include "framework/app/FWEventDispatcher.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWIdle.h"
#include "framework/app/FWPopupInfo.h"
#include "framework/app/FWShell.h"
#include "framework/app/FWWin32App.h"
#include "framework/app/FWAppWindow.h"

namespace {
FWEventManager* gManager = nullptr;
PAINTSTRUCT gPaint;

bool IsMouseMessage(UINT m) { return m >= WM_MOUSEMOVE && m <= 0x209; }
bool IsKeyMessage(UINT m) { return m >= WM_KEYDOWN && m <= 0x108; }

// The fixed character codes of the navigation keys; -1 for the other keys.
int FixedCharCode(UINT vk) {
    switch (vk) {
    case VK_HOME: return kFWCharHome;
    case VK_END: return kFWCharEnd;
    case VK_TAB: return kFWCharTab;
    case VK_PRIOR: return kFWCharPageUp;
    case VK_NEXT: return kFWCharPageDown;
    case VK_RETURN: return kFWCharReturn;
    case VK_ESCAPE: case 0x0C /* clear */: case 0x90 /* num lock */: return kFWCharEscape;
    case VK_LEFT: return kFWCharLeft;
    case VK_RIGHT: return kFWCharRight;
    case VK_UP: return kFWCharUp;
    case VK_DOWN: return kFWCharDown;
    case VK_DELETE: return kFWCharDelete;
    case 0x03 /* cancel */: return kFWCharCancel;
    default: return -1;
    }
}

int CharCodeFor(const MSG& message, uint16_t modifiers) {
    const UINT vk = UINT(message.wParam);
    if (int fixed = FixedCharCode(vk); fixed >= 0) return fixed;
    UINT mapped = MapVirtualKeyA(vk, MAPVK_VK_TO_CHAR) & 0xFF;
    if (mapped == 0) return 0;
    MSG waiting;
    if (PeekMessageA(&waiting, message.hwnd, WM_CHAR, WM_CHAR, PM_NOREMOVE)) {
        int c = int(waiting.wParam & 0xFF);
        if ((modifiers & kFWModControl) && c >= 1 && c <= 26) c += 64;
        return c;
    }
    if (mapped >= 'A' && mapped <= 'Z') {
        bool shifted = (modifiers & kFWModShift) != 0;
        if (GetKeyState(VK_CAPITAL) & 1) shifted = !shifted;
        if (!shifted) mapped += 32;
    }
    return int(mapped);
}
}  // namespace

FWEventManager* FW_GetEventManager() {
    if (!gManager) gManager = new FWEventManager;
    return gManager;
}

void FW_DeleteEventManager() {
    delete gManager;
    gManager = nullptr;
}

void FWEventManager::Run() {
    while (!quitRequested) {
        try {
            // A fresh record for every message: no field of the previous event can leak into this one.
            FWEvent event;
            FWEventDispatcher* dispatcher = FW_GetEventDispatcher();
            dispatcher->GetNextEvent(event);
            if (quitRequested) break;
            dispatcher->Dispatch(event);
        } catch (...) {
            FW_ReportEscapedException(std::current_exception());
        }
    }
}

void FWEventManager::Wake() { FW_GetEventDispatcher()->PostWake(); }

void FWEventDispatcher::GetNextEvent(FWEvent& event) {
    bool keepWaiting = true;
    do {
        event = FWEvent();
        FW_OpenPendingFiles();
        MSG message{};
        GetMessageA(&message, nullptr, 0, 0);
        TranslateMessage(&message);
        FW_TranslateMessage(message, event, keepWaiting);
    } while (event.type == kFWNullEvent && keepWaiting);
}

bool FWEventDispatcher::PollEvent(FWEvent& event) {
    event = FWEvent();
    FW_OpenPendingFiles();
    MSG message{};
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    TranslateMessage(&message);
    bool keepWaiting = true;
    FW_TranslateMessage(message, event, keepWaiting);
    return true;
}

void FWEventDispatcher::PostWake() { PostMessageA(nullptr, WM_USER, 0, 0); }

uint16_t FW_GetModifierState() {
    auto down = [](int vk) { return (GetAsyncKeyState(vk) & 0x8001) != 0; };
    uint16_t modifiers = 0;
    if (down(VK_SPACE)) modifiers |= kFWModSpace;
    if (down(VK_CONTROL)) modifiers |= kFWModControl;
    if (down(VK_SHIFT)) modifiers |= kFWModShift;
    if (down(VK_CAPITAL)) modifiers |= kFWModCapsLock;
    if (down(VK_MENU)) modifiers |= kFWModAlt;
    if (down(VK_F1)) modifiers |= kFWModContext;
    return modifiers;
}

int32_t FW_TickNow() { return int32_t(uint64_t(GetTickCount()) * 60 / 1000); }

void FW_TranslateMessage(MSG& message, FWEvent& event, bool& keepWaiting) {
    event = FWEvent();
    // A stand-in child passes its input to its parent.
    if (message.hwnd && GetDlgCtrlID(message.hwnd) == kFWStandInControlId && GetParent(message.hwnd)) {
        HWND parent = GetParent(message.hwnd);
        if (IsMouseMessage(message.message)) {
            POINT p{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
            MapWindowPoints(message.hwnd, parent, &p, 1);
            message.lParam = MAKELPARAM(p.x, p.y);
            message.hwnd = parent;
        } else if (IsKeyMessage(message.message)) {
            message.hwnd = parent;
        }
    }
    // A click or a key (other than a modifier) puts the help tip away first.
    switch (message.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: FW_HideInfoPopup(); break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (message.wParam != VK_CONTROL && message.wParam != VK_SHIFT && message.wParam != VK_CAPITAL &&
            message.wParam != VK_MENU)
            FW_HideInfoPopup();
        break;
    default: break;
    }
    HWND frame = FW_GetFrameWindow();
    if (IsKeyMessage(message.message) && frame && message.hwnd == frame && GetTopWindow(frame))
        message.hwnd = GetTopWindow(frame);

    FWAppWindow* window = FW_AppWindowFromHandle(message.hwnd);
    POINT offset{0, 0};
    HWND target = message.hwnd;
    if (!window && message.hwnd && FW_AppWindowFromHandle(GetParent(message.hwnd))) {
        if (message.message == WM_PAINT) DispatchMessageA(&message);
        HWND parent = GetParent(message.hwnd);
        MapWindowPoints(message.hwnd, parent, &offset, 1);
        window = FW_AppWindowFromHandle(parent);
        target = parent;
    }
    FWAppWindow* front = FW_FrontWindow();
    const bool blocking = front && (front->GetKind() == kFWModalDialogKind || front->GetKind() == kFWPopupWindowKind);
    event.time = FW_TickNow();
    event.modifiers = FW_GetModifierState();
    const int x = GET_X_LPARAM(message.lParam) + offset.x;
    const int y = GET_Y_LPARAM(message.lParam) + offset.y;
    if (window) {
        event.localPoint = FWPoint(int16_t(x - window->GetBorderWidth()), int16_t(y - window->GetTitleHeight()));
        POINT p{x, y};
        if (frame) MapWindowPoints(target, frame, &p, 1);
        event.framePoint = FWPoint(int16_t(p.x), int16_t(p.y));
    }
    auto windowEvent = [&](int32_t type) {
        if (window) {
            event.type = type;
            event.window = window;
        } else if (!blocking) {
            DispatchMessageA(&message);
        }
    };

    switch (message.message) {
    case WM_MOVE: windowEvent(kFWMovedEvent); return;
    case WM_SIZE: windowEvent(kFWResizedEvent); return;
    case WM_CLOSE: windowEvent(kFWCloseEvent); return;
    case WM_SETFOCUS:
        if (window) {
            event.type = kFWActivateEvent;
            event.window = window;
            event.message = 1;   // focus means the window becomes active
        } else {
            DispatchMessageA(&message);
        }
        return;
    case WM_PAINT:
        if (window) {
            event.type = kFWPaintEvent;
            event.window = window;
        } else {
            DispatchMessageA(&message);
        }
        return;
    case WM_QUIT:
    case WM_USER: keepWaiting = false; return;
    case WM_TIMER:
        FW_HandleTimerMessage(message.wParam);
        if (!blocking && !window && message.hwnd) DispatchMessageA(&message);
        return;
    case WM_MOUSEMOVE:
        if (window) {
            event.type = kFWMouseMovedEvent;
            event.window = window;
        } else {
            DispatchMessageA(&message);
        }
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (!window) {
            DispatchMessageA(&message);
            if (blocking) event.type = kFWMouseUpEvent;
            return;
        }
        event.type = kFWMouseUpEvent;
        event.window = window;
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
        if (!window) {
            DispatchMessageA(&message);
            return;
        }
        event.window = window;
        event.message = message.message == WM_LBUTTONDBLCLK || message.message == WM_RBUTTONDBLCLK ? 1 : 0;
        if (message.message == WM_RBUTTONDOWN || message.message == WM_RBUTTONDBLCLK) event.modifiers |= kFWModContext;
        // While a modal dialog is up, a click elsewhere must not take the keyboard from it.
        if (FW_GetModalCount() == 0 || window == FW_GetCurrentModalDialog()) SetFocus(message.hwnd);
        if (window->IsSelectable() && FW_GetModalCount() == 0) window->Select();
        if (event.localPoint.v < 0) {
            FWRect strip = window->GetClientRect();
            strip.Grow(-3);
            strip.Offset(int16_t(-window->GetBorderWidth()), int16_t(-window->GetTitleHeight()));
            if (strip.Contains(event.localPoint)) {
                event.type = kFWTitleClickEvent;
                return;
            }
        }
        if (window->IsResizable() && window->TrackResize(event)) event.type = kFWResizedEvent;
        else event.type = kFWMouseDownEvent;
        return;
    }
    case WM_KEYDOWN:
    case WM_KEYUP: {
        const UINT vk = UINT(message.wParam);
        if (vk == VK_CONTROL || vk == VK_SHIFT || vk == VK_CAPITAL || vk == VK_MENU) {
            DispatchMessageA(&message);
            return;
        }
        if (!blocking && !window) DispatchMessageA(&message);
        event.window = window;
        if (message.message == WM_KEYUP) event.type = kFWKeyUpEvent;
        else event.type = (message.lParam & (LPARAM(1) << 30)) ? kFWAutoKeyEvent : kFWKeyDownEvent;
        event.message = int32_t(CharCodeFor(message, event.modifiers) | ((vk & 0xFF) << 8));
        return;
    }
    case WM_DROPFILES: FW_HandleDroppedFiles(message); return;
    default:
        if (!blocking) DispatchMessageA(&message);
        return;
    }
}

FWDrawContext* FW_BeginPaint(FWAppWindow* window) {
    HDC hdc = BeginPaint(window->GetHandle(), &gPaint);
    auto* context = new FWDrawContext(window, hdc);
    window->DrawFrame(*context);
    return context;
}

void FW_EndPaint(FWAppWindow* window, FWDrawContext* context) {
    delete context;
    EndPaint(window->GetHandle(), &gPaint);
}

bool FW_IsPunctuationKey(uint32_t vk) {
    return vk == 0x2A || (vk >= 0xBA && vk <= 0xC0) || (vk >= 0xDB && vk <= 0xE4) || vk == 0xE6 ||
           (vk >= 0xE9 && vk <= 0xF5);
}
bool FW_IsDigitKey(uint32_t vk) { return vk >= '0' && vk <= '9'; }
bool FW_IsFunctionKey(uint32_t vk) { return vk >= 0x70 && vk <= 0x7B; }
bool FW_IsModifierKey(uint32_t vk) { return vk == 0x10 || vk == 0x11 || vk == 0x12 || vk == 0x14 || vk == 0x20; }
