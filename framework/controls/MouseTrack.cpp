// The controls' tracking loop: polling the mouse, wrapping it at the screen edges, holding it to an
// axis, and the hooks for moves and rests.
#include "framework/controls/MouseTrack.h"

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWPlatform.h"

// The window's own wait, with the point in its local coordinates: true when the mouse stayed there for
// the ticks. A window without the event core's part has no wait and the mouse counts as still.
bool FW_WaitWhileStill(FWWindow* window, FWPoint local, int32_t ticks) {
    auto* appWindow = dynamic_cast<FWAppWindow*>(window);
    if (!appWindow) return true;
    window->LocalToGlobal(local);
    return appWindow->WaitWhileMouseStill(local, ticks);
}

void MouseTrack::SetConstraint(bool wrap, int32_t newAxis) {
    wrapCursor = wrap;
    axis = newAxis;
}

void MouseTrack::SetStart(FWWindow* w, const FWPoint& where) {
    window = w;
    startPoint = currentPoint = previousPoint = rawPoint = where;
    atStart = lastWasStill = lastWasMove = startPending = true;
}

void MouseTrack::SetStillDelay(int32_t ticks) { stillDelay = ticks; }

void MouseTrack::FillScreenBounds() {
    if (!wrapCursor) return;
    FWU_GetDesktopBounds(screenBounds);
    screenBounds.right = int16_t(screenBounds.right - 1);
    screenBounds.bottom = int16_t(screenBounds.bottom - 1);
}

bool MouseTrack::ReadMouse() {
    window->GetMouse(currentPoint);
    if (wrapCursor) {
        // A crossing shows as a one-pixel move in the direction of travel: the previous point is put
        // just beyond the edge the cursor reappears at.
        FWPoint current = currentPoint, previous = previousPoint;
        window->LocalToGlobal(current);
        window->LocalToGlobal(previous);
        const FWRect& s = screenBounds;
        bool wrapped = true;
        if (current.h <= s.left) {
            current.h = int16_t(s.right - 1);
            previous = current;
            previous.h = s.right;
        } else if (current.h >= s.right) {
            current.h = int16_t(s.left + 1);
            previous = current;
            previous.h = s.left;
        } else if (current.v <= s.top) {
            current.v = int16_t(s.bottom - 1);
            previous = current;
            previous.v = s.bottom;
        } else if (current.v >= s.bottom) {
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

void MouseTrack::NoteMove() {
    lastWasStill = false;
    lastWasMove = true;
    currentPoint = rawPoint;
    previousPoint = currentPoint;
    atStart = false;
}

void MouseTrack::NoteStill() {
    lastWasMove = false;
    lastWasStill = true;
}

bool MouseTrack::Track() {
    if (!window) return false;
    startPending = false;
    BeginTracking();
    FillScreenBounds();
    while (FW_IsButtonDown()) {
        if (ReadMouse()) {
            MouseMoved();
            moved = true;
            NoteMove();
        } else if (FW_WaitWhileStill(window, currentPoint, stillDelay)) {
            MouseStill();
            NoteStill();
        }
    }
    EndTracking();
    return moved;
}

int32_t MouseTrack::TrackStep() {
    if (!window) return kFinished;
    if (startPending) {
        BeginTracking();
        FillScreenBounds();
        startPending = false;
    } else if (previousStepResult == kMoved) {
        NoteMove();
    } else if (previousStepResult == kNotMoved) {
        NoteStill();
    }
    if (FW_IsButtonDown()) {
        previousStepResult = ReadMouse() ? kMoved : kNotMoved;
        return previousStepResult;
    }
    EndTracking();
    return kFinished;
}
