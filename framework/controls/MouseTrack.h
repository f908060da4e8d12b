// The press-drag-release loop of the controls: a tracker made on the stack of a mouse-down handler
// follows the mouse until both buttons are up and calls its hooks when the mouse moves or rests.
// Points are in the tracked window's local coordinates.
#pragma once

#include "framework/app/FWWindow.h"
#include "framework/util/FWRect.h"

#include <cstdint>

class MouseTrack {
public:
    // Which coordinates may change: horizontal only, vertical only, or both.
    enum Axis : int32_t { kHorizontalOnly = 0, kVerticalOnly = 1, kFree = 2 };
    // What one pass of the step mode saw.
    enum Step : int32_t { kMoved = 0, kNotMoved = 1, kFinished = 2 };

    MouseTrack() = default;
    virtual ~MouseTrack() = default;

    // Called, when at all, before SetStart. With wrapping on the cursor is carried to the opposite
    // edge of the screen when it reaches one, so a drag can go on without end.
    virtual void SetConstraint(bool wrapCursor, int32_t axis);
    virtual void SetStart(FWWindow* window, const FWPoint& where);
    virtual void SetStillDelay(int32_t ticks);
    // Keeps control until both buttons are up; answers whether any move was reported. Without a
    // window it answers false and calls no hook.
    virtual bool Track();
    // One pass for a caller that runs its own loop: reads the mouse once, or ends the tracking when
    // the buttons are up. Calls neither MouseMoved nor MouseStill.
    virtual int32_t TrackStep();

    FWPoint GetStartPoint() const { return startPoint; }
    FWPoint GetCurrentPoint() const { return currentPoint; }
    FWPoint GetPreviousPoint() const { return previousPoint; }
    FWPoint GetRawPoint() const { return rawPoint; }
    FWWindow* GetWindow() const { return window; }
    bool IsAtStart() const { return atStart; }
    bool LastWasStill() const { return lastWasStill; }
    bool LastWasMove() const { return lastWasMove; }
    bool HasMoved() const { return moved; }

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
    FWRect screenBounds;     // right and bottom inclusive; filled when tracking begins with wrapping on
    FWWindow* window = nullptr;
    bool atStart = false;
    bool lastWasStill = false;
    bool lastWasMove = false;
    int32_t stillDelay = 0;
    bool startPending = false;
    int32_t previousStepResult = kNotMoved;
    bool moved = false;

private:
    // Reads the mouse into the current point (wrapped, then constrained); true when it moved.
    bool ReadMouse();
    void FillScreenBounds();
    void NoteMove();
    void NoteStill();
};

// The window's WaitWhileMouseStill with a point in the window's local coordinates: true when the mouse
// stayed on the point for the ticks (at once for 0 or less), false as soon as it left. The buttons are
// not looked at. Every tracker waits through it.
bool FW_WaitWhileStill(FWWindow* window, FWPoint local, int32_t ticks);
