// The native half of a framework window: its native child window of the frame window, the map from
// native handles to framework windows, stacking, showing, size, position, coordinates and
// invalidation. The rest of the window (views, events, frame drawing) hooks in through the
// protected virtual operations, which do nothing here.
#pragma once

#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"
#include "platform/win32/Win32.h"

#include <cstdint>

class FWWindow;

// One per framework window.
class CWin32WDStuff {
public:
    CWin32WDStuff();
    virtual ~CWin32WDStuff() = default;
    COLORREF contentColor;        // standard colour 0 until set
    HWND nativeHandle = nullptr;
};

// Window kinds: 0 ordinary windows and modeless dialogs, 1 modal dialogs, 3, 4 pop-up windows;
// any other kind has no native window.
class FWWindow {
public:
    explicit FWWindow(int32_t kind);
    virtual ~FWWindow();
    FWWindow(const FWWindow&) = delete;
    FWWindow& operator=(const FWWindow&) = delete;

    void CreateNativePart();
    HWND GetNativeHandle() const { return native ? native->nativeHandle : nullptr; }
    // Bounds in frame-window client coordinates; they become the client area.
    void CreateNativeWindow(const FWRect& bounds);
    void AttachNativeWindow(HWND host);
    void DestroyNativePart();

    // Dialogs keep the program's modal state in step with showing and hiding.
    virtual void Show();
    virtual void Hide();
    void Select();
    FWWindow* NextVisibleWindow() const;

    void SetTitle(const FWString& title, bool lock);
    void SetContentColor(FWColor32 colour);
    void InvalidateRect(const FWRect* local);   // null: the whole client area

    void SetSize(int16_t width, int16_t height);
    void MoveTo(int32_t h, int32_t v);
    void GetPosition(int32_t& h, int32_t& v) const;
    const FWRect& GetClientRect();
    void GetContentRect(FWRect& rect);
    void GetMouse(FWPoint& point) const;
    void GlobalToLocal(FWPoint& point) const;
    void LocalToGlobal(FWPoint& point) const;

    int32_t GetKind() const { return kind; }
    void SetKind(int32_t newKind) { kind = newKind; }
    bool IsShown() const { return shown; }
    bool IsActive() const { return active; }
    const FWString& GetTitle() const { return title; }
    CWin32WDStuff* GetNative() const { return native; }

    // Where local coordinate (0, 0) lies in the native window: normally the border width and the
    // title strip height; a view's drawing context moves it by the view's origin for its life.
    void SetOriginH(int32_t h) { originH = h; }
    void SetOriginV(int32_t v) { originV = v; }
    int32_t GetOriginH() const { return originH; }
    int32_t GetOriginV() const { return originV; }

    FWFontSpec textFont;
    int32_t originH = 0;
    int32_t originV = 0;
    int16_t titleHeight = 0;
    int16_t borderWidth = 0;
    bool drawingFrame = false;

protected:
    // Hooks of the rest of the window; empty here.
    virtual bool CanActivate() { return true; }
    virtual void DrawFrame() {}
    virtual void AdjustSize(FWPoint&) {}
    virtual void ShowRootView(bool) {}
    virtual void WindowShown() {}    // the dispatcher may make it the active window
    virtual void WindowHidden() {}   // the dispatcher re-checks its active window

private:
    int32_t kind;
    CWin32WDStuff* native = nullptr;
    bool shown = false;
    bool active = false;
    FWStr<255> title;
    bool titleLocked = false;
    FWRect clientRect;
    FWWindow* host = nullptr;
};

FWWindow* FW_WindowFromHandle(HWND handle);
void FW_BringToFront(HWND handle);
RECT FW_RectToNative(const FWRect& rect);
FWRect FW_RectFromNative(const RECT& rect);
