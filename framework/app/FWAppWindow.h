// The framework window: the native part plus an event handler, the window's view manager and view
// tree, deferred control notices, its own frame (title strip, border, title-bar icons, grow box) and
// the interactive operations on that frame (drag, resize, zoom).
#pragma once

#include "framework/app/Dependable.h"
#include "framework/app/FWEvent.h"
#include "framework/app/FWIdleProcess.h"
#include "framework/app/FWView.h"
#include "framework/app/FWViewMngr.h"
#include "framework/app/FWWindow.h"
#include "platform/win32/Win32.h"

#include <cstdint>

class DiskImage;
class FWDocument;

class FWAppWindow;

// Window kinds that the event core tells apart.
enum FWWindowKind : int32_t {
    kFWDocumentWindowKind = 0,
    kFWModalDialogKind = 1,
    kFWPaletteKind = 3,
    kFWPopupWindowKind = 4,
};

// Ids of the standard title-bar icons.
inline constexpr int32_t kFWCloseIcon = -1, kFWZoomIcon = -2, kFWOwnerIcon = -3;
inline constexpr int32_t kFWMaxTitleIcons = 8;
inline constexpr int32_t kFWDefaultTitleHeight = 22;

struct FWTitleIcon {
    DiskImage* normal = nullptr;
    DiskImage* pressed = nullptr;
    int16_t gap = 0;          // extra space after the icon
    bool visible = false;
    bool rightAligned = false;
    int32_t id = 0;
};

// What an owner object of a window does when the window's owner icon is clicked.
class FWWindowOwner {
public:
    virtual ~FWWindowOwner() = default;
    virtual void OwnerIconClicked(FWAppWindow* window) = 0;
};

class FWAppWindow : public FWWindow,
                    public FWEventHandler,
                    public FWViewWindow,
                    public FWIdleProcess,
                    public Dependable {
public:
    // A window without a native part yet: Open, OpenAt or OpenWithLayout makes it. Kind 6 is taken
    // as a palette (kind 3) without the standard title-bar icons.
    explicit FWAppWindow(int32_t kind);
    // Makes the native child of the frame window (hidden) at once, with an empty view tree, and adds
    // the window to its document (or the application).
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

    // ---- opening ---------------------------------------------------------------------------------
    // Left 50, top 50, right 100, bottom 100, then sized by the layout.
    virtual bool Open(FWDocument* document, int32_t layoutId);
    virtual bool OpenAt(FWDocument* document, const FWRect& rect);
    // Makes the native window at the rectangle, joins the document (or the application), and builds
    // the view tree: empty for an id below 1, else from the stored layout (false when it is missing
    // or cannot be read; the window then stays open with an empty tree).
    virtual bool OpenWithLayout(FWDocument* document, const FWRect& rect, int32_t layoutId);
    virtual void SetDocument(FWDocument* document);

    FWViewMngr& ViewMngr() { return viewMngr; }

    // ---- operations of the event core --------------------------------------------------------
    virtual void Activate(bool on);
    bool IsActiveWindow() const { return activeWindow; }
    virtual void Moved() {}
    virtual void Resized() {}
    virtual void Zoom();
    // Paints the content: erases it when asked, draws the views, the grow box and the sunken frame.
    virtual void Draw(const FWEvent&, FWDrawContext& context);
    virtual void PaintFrame(HDC hdc);
    virtual void OtherWindowChanged() {}
    // The window's own help tip when no view lies under the resting mouse; none here.
    virtual bool ShowHelpTip() { return false; }
    virtual bool HideHelpTip() { return false; }
    virtual void MouseEnter() { MouseOver(); }
    virtual void MouseOver();
    virtual void MouseLeave();
    bool CanActivate() override { return GetKind() != kFWPopupWindowKind; }
    virtual bool CanClose() { return true; }
    // The document's question to its other windows: true when the window brought itself up to date.
    virtual bool UpdateSelf() { return false; }
    virtual bool IsSelectable() { return selectable && GetKind() != kFWPopupWindowKind; }
    virtual bool IsResizable() { return resizable; }
    virtual bool IsDraggable() { return draggable; }
    virtual bool TrackResize(const FWEvent& event);
    virtual bool TitleMouseDownHook(const FWEvent&) { return false; }
    // The id of the visible icon under a frame-window point, else 0.
    virtual int32_t HitTestIcons(FWPoint framePoint);
    // Follows the button until it is released; true when it was released inside the icon.
    virtual bool TrackIcon(int32_t id, FWPoint start);
    virtual void OwnerIconHit() { OwnerIconClicked(); }
    virtual void DragWindow(const FWEvent& event);
    // Edit commands by event type 14 (cut) to 19 (select none) go to the key view.
    virtual bool CanEditCommand(int32_t command) { return viewMngr.CanEditCommand(command); }
    virtual void DoEditCommand(int32_t command, const FWEvent& event) { viewMngr.DoEditCommand(command, event); }
    // Tells the window's own handler part that the control was hit.
    virtual void ControlHit(FWView* view) { HandleControlHit(view); }
    // Draws a user item for a control that leaves its look to its window (a group box of style 5);
    // nothing here.
    virtual void DrawUserItem(FWDrawContext& /*context*/, FWView* /*item*/) {}
    // True consumes a key event before the view manager routes it.
    virtual bool KeyHook(const FWEvent&) { return false; }
    virtual void KeyViewChanged(FWView*) {}
    // Called while an edge is dragged: may change the size.
    virtual void AdjustResize(FWPoint& /*size*/, bool /*widthFixed*/, bool /*heightFixed*/) {}

    // While the view manager routes events, the view that takes the event; else the window.
    FWEventHandler* GetTarget(const FWEvent& event) override;
    // The parent window, the document, the application's current document, or the application.
    FWEventHandler* GetNextHandlerFor(const FWEvent&) override;

    // ---- deferred control notices -------------------------------------------------------------
    // Delivers the control that waits, then lets the new one wait (null only delivers).
    void SetPendingControl(FWView* view);
    FWView* GetPendingControl() const { return pendingControl; }
    void ClearPendingControl() { pendingControl = nullptr; }
    void FlushDeferredHit();
    static void FlushAllDeferredHits();
    // The wait in ticks before a pending control is delivered at idle time (30 at start).
    static void SetDeferralDelay(int32_t ticks);
    static int32_t GetDeferralDelay();
    void Idle() override;

    // ---- settings ----------------------------------------------------------------------------
    void SetOwnerObject(Dependable* owner);
    void ClearOwnerObject();
    Dependable* GetOwnerObject() const { return ownerObject; }
    void OwnerIconClicked();
    void SetParentWindow(FWAppWindow* parent) { parentWindow = parent; }
    FWAppWindow* GetParentWindow() const { return parentWindow; }
    void SetDraggable(bool on) { draggable = on; }
    void SetZoomable(bool on);
    void SetClosable(bool on);
    // The limits only when given: left minimum width, top minimum height, right and bottom maxima.
    void SetResizable(bool on, const FWRect* limits, int32_t edgeBits);
    void SetSelectable(bool on) { selectable = on; }
    void SetTitleFont(const FWFontSpec& font) { titleFont = font; }
    void SetTextFont(const FWFontSpec& font) { textFont = font; }
    void SetKind(int32_t newKind) { FWWindow::SetKind(newKind); }
    void SetFrameColors(FWColor32 colour, FWColor32 active);
    // The active colour follows, 30 % toward black.
    void SetFrameColor(FWColor32 colour);
    void SetTitleTextColor(FWColor32 colour) { titleTextColor = colour; }
    FWColor32 GetFrameColor() const { return frameColor; }
    FWColor32 GetActiveFrameColor() const { return activeFrameColor; }
    const FWRect& GetSizeLimits() const { return sizeLimits; }
    int32_t GetResizeEdges() const { return resizeEdges; }
    void SetSunkenContentFrame(bool on);
    void SetEraseContent(bool on) { eraseContent = on; }
    bool ShouldSelectOnClick();

    // ---- frame, icons, grow box (the window's own frame drawing) ---------------------------------
    void DrawFrame() override;
    virtual void DrawFrame(FWDrawContext& context);
    void AddIcon(DiskImage* normal, DiskImage* pressed, int32_t id, int16_t gap, bool rightAligned);
    bool HasIcon(int32_t id) const;
    void SetIconVisible(int32_t id, bool visible);
    int32_t GetIconCount() const { return iconCount; }
    const FWTitleIcon& GetIcon(int32_t index) const { return icons[index]; }
    FWRect GetIconRect(int32_t index);
    void DrawIcons(FWDrawContext& context);
    // The rectangle the title may use; answers its width.
    int32_t GetTitleTextRect(FWRect& rect);
    void SetGrowBox(int32_t width, int32_t height);
    FWRect GetGrowBoxRect();
    void DrawGrowBox(FWDrawContext& context);
    void RedrawGrowBox();
    void DrawBevelBorder(FWDrawContext& context);

    // ---- geometry ------------------------------------------------------------------------------
    // The client rectangle at the window's position in frame-window coordinates.
    FWRect GetFrameRect();
    void SetSizeAndRemember(int16_t width, int16_t height);
    // The current frame becomes the unzoomed rectangle unless it is (within 4 pixels) the zoomed one.
    void RememberUnzoomedRect();
    const FWRect& GetUnzoomedRect() const { return unzoomedRect; }
    // Holds a frame rectangle so that the title strip stays on a screen; empties it when it cannot.
    virtual void MoveRectOnScreen(FWRect& rect, FWPoint point);
    virtual void ClipRectToScreen(FWRect& rect, FWPoint point);
    // Waits while the mouse stays on the point (frame-window coordinates): false when it moved, true
    // when the ticks are over.
    bool WaitWhileMouseStill(FWPoint point, int32_t ticks);
    // Waits while the button is down until the mouse leaves the tolerance; true while it is down.
    bool WaitForDrag(FWPoint point, FWPoint& where, bool checkOnce, int32_t tolerance);

    // ---- what the views ask of their window ------------------------------------------------------
    int32_t NextViewNumber() override { return viewMngr.TakeViewNumber(); }
    bool IsReadingLayout() const override { return viewMngr.IsReadingLayout(); }
    FWEventHandler* GetEventHandlerPart() override { return this; }
    FWView* GetRootView() override { return viewMngr.GetViewTree(); }
    bool IsWindowShown() const override { return IsShown(); }
    using FWWindow::GetClientRect;
    FWRect GetClientRect() const override;
    using FWWindow::InvalidateRect;
    void InvalidateRect(const FWRect& windowRect) override { FWWindow::InvalidateRect(&windowRect); }
    FWView* GetKeyView() const override { return viewMngr.GetKeyView(); }
    void SetKeyView(FWView* view) override { viewMngr.SetKeyView(view); }
    FWList<FWView>& GetKeyViewList() override { return viewMngr.GetKeyViewList(); }

    bool DependableChanged(Dependable* source, int32_t code) override;

protected:
    void ShowRootView(bool on) override;

private:
    void Initialise(int32_t kind);
    void CreateStandardIcons();
    void JoinDocumentOrApplication(FWDocument* newDocument);
    FWRect ZoomedRect(const FWRect& current);

    Dependable* ownerObject = nullptr;
    FWAppWindow* parentWindow = nullptr;
    FWDocument* document = nullptr;
    FWViewMngr viewMngr;
    FWRect unzoomedRect;
    FWView* pendingControl = nullptr;
    int32_t pendingSince = 0;
    bool draggable = true;
    bool closable = true;
    bool zoomable = false;
    bool resizable = false;
    bool selectable = true;
    int32_t resizeEdges = 0xFF;
    FWRect sizeLimits;
    FWFontSpec titleFont;
    FWColor32 frameColor;
    FWColor32 activeFrameColor;
    FWColor32 contentColor;
    FWColor32 titleTextColor;
    FWColor32 secondColor;
    uint8_t flagByte = 0;
    bool activeWindow = false;
    bool sunkenContentFrame = false;
    bool eraseContent = false;
    DiskImage* growBoxPicture = nullptr;
    int32_t growBoxWidth = 0;
    int32_t growBoxHeight = 0;
    int32_t iconCount = 0;
    FWTitleIcon icons[kFWMaxTitleIcons];
    bool wasKindSix = false;
    bool inApplicationList = false;
};

// The event core's window for a native handle, or null.
FWAppWindow* FW_AppWindowFromHandle(HWND hwnd);
// Set while a window's frame is dragged or resized.
bool FW_IsTrackingFrame();
