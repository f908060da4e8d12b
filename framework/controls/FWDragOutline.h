// The dotted rectangle drawn over every window while the user drags or resizes one: drawn in
// exclusive-or fashion, so drawing it again at the same place takes it away. One screen context
// serves all outlines, so only one outline can exist at a time.
#pragma once

#include "framework/util/FWException.h"
#include "framework/util/FWRect.h"

class FWWindow;

// The native part: the rectangle (frame-window client coordinates) and whether it is drawn.
class CWin32OutlineStuff {
public:
    explicit CWin32OutlineStuff(const FWRect& rect) : rect(rect) {}
    FWRect rect;
    bool shown = false;
};

// Thrown when an outline is made while another one exists; the existing one stays valid.
class FWOutlineBusyException : public FWException {
public:
    FWOutlineBusyException() : FWException("another drag outline is already shown") {}
};

class FWDragOutline {
public:
    FWDragOutline();
    explicit FWDragOutline(FWWindow* window);   // the window plays no part in the drawing
    explicit FWDragOutline(const FWRect& rect);
    FWDragOutline(FWWindow* window, const FWRect& rect);
    // Erases the outline when it is shown and ends the screen drawing.
    ~FWDragOutline();
    FWDragOutline(const FWDragOutline&) = delete;
    FWDragOutline& operator=(const FWDragOutline&) = delete;

    // Nothing for the stored rectangle; while shown the old one is erased and the new one drawn.
    void SetRect(const FWRect& rect);
    void Show();
    void Hide();
    bool IsShown() const { return native->shown; }
    CWin32OutlineStuff* GetNativePart() const { return native; }

private:
    CWin32OutlineStuff* native;
};

// The screen context behind the outlines. Begin throws FWOutlineBusyException when one exists.
void FW_BeginOutlineDrawing();
void FW_DrawOutlineRect(const FWRect& rect);   // frame-window client coordinates
void FW_EndOutlineDrawing();
