// The simpler press-drag-release tracker: made on the stack of a mouse-down handler with the window and
// the press point, it loops until the buttons are up and calls its hooks when the mouse moves or rests.
// It has no step mode; with wrapping on it hides the cursor during the drag and puts it back at the
// start point afterwards. Points are in the window's local coordinates.
#pragma once

#include "framework/app/FWWindow.h"
#include "framework/util/FWRect.h"

#include <cstdint>

class TrackingObject {
public:
    enum Axis : int32_t { kHorizontalOnly = 0, kVerticalOnly = 1, kFree = 2 };

    TrackingObject() = default;
    virtual ~TrackingObject() = default;

    virtual void SetConstraint(bool wrap, int32_t newAxis) {
        wrapCursor = wrap;
        axis = newAxis;
    }
    virtual void SetStart(FWWindow* w, FWPoint start) {
        window = w;
        startPoint = start;
    }
    virtual void SetStillDelay(int32_t ticks) { stillDelay = ticks; }
    // False without a window (no hook runs); otherwise runs the loop at least once and answers true.
    virtual bool Track();

    FWPoint GetStartPoint() const { return startPoint; }
    FWPoint GetCurrentPoint() const { return currentPoint; }
    FWPoint GetPreviousPoint() const { return previousPoint; }
    FWPoint GetRawPoint() const { return rawPoint; }
    bool IsAtStart() const { return atStart; }
    bool LastWasStill() const { return lastWasStill; }
    bool LastWasMove() const { return lastWasMove; }

protected:
    virtual void BeginTracking() {}
    virtual void MouseMoved() {}
    virtual void MouseStill() {}
    virtual void EndTracking() {}

    FWPoint startPoint;
    FWPoint currentPoint;
    FWPoint previousPoint;
    FWPoint rawPoint;
    int32_t axis = kFree;
    bool wrapCursor = false;
    FWRect screenBounds;   // the frame window's client area, right and bottom less 1
    FWWindow* window = nullptr;
    bool atStart = false;
    bool lastWasStill = false;
    bool lastWasMove = false;
    int32_t stillDelay = 0;

private:
    // Reads the mouse into the current point (wrapped on the exact edges, then constrained); true
    // when it moved.
    bool ReadMouse();
};
