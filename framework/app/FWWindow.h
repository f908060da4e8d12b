// The least of a framework window that the event core needs: a child window of the frame window
// registered under its native handle, with the operations the dispatcher calls. Views, stored
// layouts and the framework-drawn frame build on it.
#pragma once

#include "framework/app/FWEvent.h"
#include "platform/win32/Win32.h"

#include <cstdint>

class FWDocument;

// Window kinds that the event core tells apart.
enum FWWindowKind : int32_t {
    kFWDocumentWindowKind = 0,
    kFWModalDialogKind = 1,
    kFWModelessDialogKind = 2,
    kFWPaletteKind = 3,
    kFWPopupWindowKind = 4,
};

class FWWindow : public FWEventHandler {
public:
    // Makes the native child of the frame window (hidden) and adds the window to the application.
    FWWindow(FWWindowKind kind, const FWRect& bounds, FWDocument* document = nullptr);
    ~FWWindow() override;
    FWWindow(const FWWindow&) = delete;
    FWWindow& operator=(const FWWindow&) = delete;

    HWND GetHandle() const { return handle; }
    FWWindowKind GetKind() const { return kind; }
    FWDocument* GetDocument() const { return document; }

    void Show();
    void Hide();
    bool IsShown() const;
    void Select();                                  // brings the window to the front
    FWWindow* NextShown() const;                    // the next shown framework window behind, or null
    void GetClientRect(FWRect& rect) const;         // the native client area, from (0, 0)

    // Offsets of the content inside the client area: title-strip height and border width; both 0 while
    // the window draws its frame.
    int16_t GetTitleHeight() const { return frameMode ? 0 : titleHeight; }
    int16_t GetBorderWidth() const { return frameMode ? 0 : borderWidth; }
    void SetContentOffsets(int16_t title, int16_t border) { titleHeight = title; borderWidth = border; }
    void SetFrameMode(bool on) { frameMode = on; }

    // ---- operations of the event core --------------------------------------------------------
    virtual void Activate(bool active) { isActive = active; }
    bool IsActive() const { return isActive; }
    virtual void Moved() {}
    virtual void Resized() {}
    virtual void Zoom() {}
    virtual void Draw(const FWEvent&, HDC) {}
    virtual void DrawFrame(HDC) {}
    virtual void OtherWindowChanged() {}
    virtual void MouseEnter() {}
    virtual void MouseOver() {}
    virtual void MouseLeave() {}
    virtual bool CanActivate() { return kind != kFWPopupWindowKind; }
    virtual bool CanClose() { return true; }
    virtual bool IsSelectable() { return kind != kFWPopupWindowKind; }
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
    HWND handle = nullptr;
    FWWindowKind kind;
    FWDocument* document;
    int16_t titleHeight = 0;
    int16_t borderWidth = 0;
    bool frameMode = false;
    bool isActive = false;
};

// The framework window registered for a native handle, or null.
FWWindow* FW_WindowFromHandle(HWND hwnd);
