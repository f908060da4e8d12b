// A framework window as the event core sees it: the native window part plus an event handler with
// the operations the dispatcher calls. Views, stored layouts and the framework-drawn frame build on it.
#pragma once

#include "framework/app/FWEvent.h"
#include "framework/app/FWWindow.h"
#include "platform/win32/Win32.h"

#include <cstdint>

class FWDocument;

// Window kinds that the event core tells apart.
enum FWWindowKind : int32_t {
    kFWDocumentWindowKind = 0,
    kFWModalDialogKind = 1,
    kFWPaletteKind = 3,
    kFWPopupWindowKind = 4,
};

class FWAppWindow : public FWWindow, public FWEventHandler {
public:
    // Makes the native child of the frame window (hidden) and adds the window to the application.
    FWAppWindow(FWWindowKind kind, const FWRect& bounds, FWDocument* document = nullptr);
    ~FWAppWindow() override;

    HWND GetHandle() const { return GetNativeHandle(); }
    FWDocument* GetDocument() const { return document; }
    FWAppWindow* NextShown() const;               // the next shown framework window behind, or null

    // Offsets of the content inside the client area: title-strip height and border width; both 0 while
    // the window draws its frame.
    int16_t GetTitleHeight() const { return drawingFrame ? 0 : titleHeight; }
    int16_t GetBorderWidth() const { return drawingFrame ? 0 : borderWidth; }
    void SetContentOffsets(int16_t title, int16_t border) { titleHeight = title; borderWidth = border; }

    // ---- operations of the event core --------------------------------------------------------
    virtual void Activate(bool on) { activeWindow = on; }
    bool IsActiveWindow() const { return activeWindow; }
    virtual void Moved() {}
    virtual void Resized() {}
    virtual void Zoom() {}
    virtual void Draw(const FWEvent&, HDC) {}
    virtual void PaintFrame(HDC) {}
    virtual void OtherWindowChanged() {}
    virtual void MouseEnter() {}
    virtual void MouseOver() {}
    virtual void MouseLeave() {}
    bool CanActivate() override { return GetKind() != kFWPopupWindowKind; }
    virtual bool CanClose() { return true; }
    virtual bool IsSelectable() { return GetKind() != kFWPopupWindowKind; }
    virtual bool IsResizable() { return false; }
    virtual bool IsDraggable() { return true; }
    virtual bool TrackResize(const FWEvent&) { return false; }
    virtual bool TitleMouseDownHook(const FWEvent&) { return false; }
    // -1 close icon, -2 zoom icon, -3 the third icon; anything else the strip itself.
    virtual int32_t HitTestIcons(FWPoint) { return 0; }
    virtual bool TrackIcon(int32_t, FWPoint) { return false; }
    virtual void OwnerIconHit() {}
    virtual void DragWindow(const FWEvent&) {}
    // Edit commands by event type 14 (cut) to 19 (select none).
    virtual bool CanEditCommand(int32_t) { return false; }
    virtual void DoEditCommand(int32_t, const FWEvent&) {}

    // The chain goes on at the window's document, or at the application.
    FWEventHandler* GetNextHandlerFor(const FWEvent&) override;

private:
    FWDocument* document;
    bool activeWindow = false;
};

// The event core's window for a native handle, or null.
FWAppWindow* FW_AppWindowFromHandle(HWND hwnd);
