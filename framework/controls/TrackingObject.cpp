// The simpler tracker's loop: reading and wrapping the mouse, the axis constraint, moves and rests.
#include "framework/controls/TrackingObject.h"

#include "framework/app/FWDrawContext.h"
#include "framework/app/FWPlatform.h"
#include "framework/controls/MouseTrack.h"

bool TrackingObject::ReadMouse() {
    window->GetMouse(currentPoint);
    if (wrapCursor) {
        // Only a cursor exactly on the left, right or bottom edge wraps (the top at or above it):
        // the previous point goes just beyond the edge it reappears at.
        FWPoint current = currentPoint, previous = previousPoint;
        window->LocalToGlobal(current);
        window->LocalToGlobal(previous);
        const FWRect& s = screenBounds;
        bool wrapped = true;
        if (current.h == s.left) {
            current.h = int16_t(s.right - 1);
            previous = current;
            previous.h = s.right;
        } else if (current.h == s.right) {
            current.h = int16_t(s.left + 1);
            previous = current;
            previous.h = s.left;
        } else if (current.v <= s.top) {
            current.v = int16_t(s.bottom - 1);
            previous = current;
            previous.v = s.bottom;
        } else if (current.v == s.bottom) {
            current.v = int16_t(s.top + 1);
            previous = current;
            previous.v = s.top;
        } else {
            wrapped = false;
        }
        if (wrapped) FW_SetMousePosition(current);
        window->GlobalToLocal(current);
        window->GlobalToLocal(previous);
        currentPoint = current;
        previousPoint = previous;
    }
    rawPoint = currentPoint;
    switch (axis) {
    case kVerticalOnly:
        currentPoint.h = previousPoint.h = startPoint.h;
        return currentPoint.v != previousPoint.v;
    case kHorizontalOnly:
        currentPoint.v = previousPoint.v = startPoint.v;
        return currentPoint.h != previousPoint.h;
    default:
        return !(currentPoint == previousPoint);
    }
}

bool TrackingObject::Track() {
    if (!window) return false;
    FWDrawContext context(window);   // held for the whole drag, as derived trackers draw through the window
    atStart = lastWasStill = lastWasMove = true;
    currentPoint = previousPoint = startPoint;
    BeginTracking();
    if (wrapCursor) {
        FW_GetFrameClientRect(screenBounds);
        screenBounds.right = int16_t(screenBounds.right - 1);
        screenBounds.bottom = int16_t(screenBounds.bottom - 1);
        FW_HideCursor();
    }
    do {
        if (ReadMouse()) {
            MouseMoved();
            lastWasStill = false;
            lastWasMove = true;
            currentPoint = previousPoint = rawPoint;
            atStart = false;
        } else if (FW_WaitWhileStill(window, currentPoint, stillDelay)) {
            MouseStill();
            lastWasMove = false;
            lastWasStill = true;
        }
    } while (FW_IsButtonDown());
    EndTracking();
    if (wrapCursor) {
        FWPoint start = startPoint;
        window->LocalToGlobal(start);
        FW_SetMousePosition(start);
        FW_ShowCursor();
    }
    return true;
}
