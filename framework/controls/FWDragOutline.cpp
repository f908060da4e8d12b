// The drag outline on a context for the whole display, offset by the frame window's client origin.
#include "framework/controls/FWDragOutline.h"

#include "framework/app/FWWin32App.h"
#include "platform/win32/Win32.h"

namespace {
HDC gScreen = nullptr;
POINT gClientOrigin{0, 0};

// Only a rectangle with left < right and top < bottom is drawn.
bool IsDrawable(const FWRect& r) { return r.left < r.right && r.top < r.bottom; }
}  // namespace

void FW_BeginOutlineDrawing() {
    if (gScreen) throw FWOutlineBusyException();
    gScreen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    gClientOrigin = POINT{0, 0};
    if (HWND frame = FW_GetFrameWindow()) ClientToScreen(frame, &gClientOrigin);
}

void FW_DrawOutlineRect(const FWRect& r) {
    if (!gScreen) return;
    RECT device{r.left + gClientOrigin.x, r.top + gClientOrigin.y, r.right + gClientOrigin.x,
                r.bottom + gClientOrigin.y};
    DrawFocusRect(gScreen, &device);
}

void FW_EndOutlineDrawing() {
    if (gScreen) DeleteDC(gScreen);
    gScreen = nullptr;
}

FWDragOutline::FWDragOutline() : FWDragOutline(nullptr, FWRect()) {}
FWDragOutline::FWDragOutline(FWWindow* window) : FWDragOutline(window, FWRect()) {}
FWDragOutline::FWDragOutline(const FWRect& rect) : FWDragOutline(nullptr, rect) {}

FWDragOutline::FWDragOutline(FWWindow*, const FWRect& rect) : native(nullptr) {
    // Begin first: when another outline exists nothing has been allocated yet.
    FW_BeginOutlineDrawing();
    native = new CWin32OutlineStuff(rect);
}

FWDragOutline::~FWDragOutline() {
    if (native->shown && IsDrawable(native->rect)) FW_DrawOutlineRect(native->rect);
    FW_EndOutlineDrawing();
    delete native;
}

void FWDragOutline::SetRect(const FWRect& rect) {
    if (rect == native->rect) return;
    if (native->shown && IsDrawable(native->rect)) FW_DrawOutlineRect(native->rect);
    native->rect = rect;
    if (native->shown && IsDrawable(rect)) FW_DrawOutlineRect(rect);
}

void FWDragOutline::Show() {
    if (native->shown) return;
    if (IsDrawable(native->rect)) FW_DrawOutlineRect(native->rect);
    native->shown = true;
}

void FWDragOutline::Hide() {
    if (!native->shown) return;
    if (IsDrawable(native->rect)) FW_DrawOutlineRect(native->rect);
    native->shown = false;
}
