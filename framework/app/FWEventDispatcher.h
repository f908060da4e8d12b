// The one object that delivers every event: it picks the operation by event type, starts the handler
// chain, keeps the active window and an optional target handler, and follows the mouse at idle time.
#pragma once

#include "framework/app/FWEvent.h"
#include "platform/win32/Win32.h"

#include <cstdint>

class FWDrawContext;
class FWUserOp;
class FWView;

class FWEventDispatcher {
public:
    FWEventDispatcher() = default;
    virtual ~FWEventDispatcher() = default;
    FWEventDispatcher(const FWEventDispatcher&) = delete;
    FWEventDispatcher& operator=(const FWEventDispatcher&) = delete;

    virtual void Dispatch(FWEvent& event);
    // Asks the event manager to end the main loop and wakes it with the quit message.
    virtual void Quit();
    virtual bool DoMouseDown(FWEvent& event);
    virtual bool DoMouseUp(FWEvent& event);
    virtual bool DoKeyDown(FWEvent& event);
    virtual bool DoKeyUp(FWEvent& event);
    virtual bool DoAutoKey(FWEvent& event);
    virtual void DoIdle(FWEvent& event);
    virtual void DoResized(FWEvent& event);
    virtual void DoMoved(FWEvent& event);
    virtual void DoPaint(FWEvent& event);
    virtual void DoActivate(FWEvent& event);
    virtual void DoClose(FWEvent& event);
    virtual void DoZoom(FWEvent& event);
    virtual void DoTitleClick(FWEvent& event);
    virtual void WindowListChanged();

    // Platform operations: wait for (or poll) the next message and translate it. A fresh record is
    // made for every message, so no field of an earlier event survives.
    void GetNextEvent(FWEvent& event);
    bool PollEvent(FWEvent& event);
    void PostWake();

    FWEventHandler* SetTargetHandler(FWEventHandler* handler);
    void RestoreTargetHandler(FWEventHandler* handler) { targetHandler = handler; }
    FWEventHandler* GetTargetHandler() const { return targetHandler; }
    FWAppWindow* ActivateWindow(FWAppWindow* window);
    FWAppWindow* GetActiveWindow() const { return activeWindow; }
    FWEventHandler* FirstHandler(const FWEvent& event);
    void MakeDocumentCurrent(const FWEvent& event);
    // Follows the mouse at idle time: mouse-enter, -over and -leave notices to windows and views, and
    // the help tip of the view (or window) under a resting mouse, hidden again when it moves.
    void TrackMouse();

    // While set (the help tip's window), the handler that events go to when no target handler is set.
    FWEventHandler* SetCaptureHandler(FWEventHandler* handler);
    void RestoreCaptureHandler(FWEventHandler* handler) { captureHandler = handler; }
    FWEventHandler* GetCaptureHandler() const { return captureHandler; }
    // Forgets the view under the mouse and the window it lies in, so the next look starts afresh.
    void ForgetViews();
    FWView* GetViewUnderMouse() const { return viewUnderMouse; }
    // Called when a window or a view goes: the dispatcher drops every pointer to it.
    void WindowGoing(FWAppWindow* window);
    void ViewGoing(FWView* view);

protected:
    // Walks the chain from FirstHandler until a handler takes the event.
    bool WalkChain(const FWEvent& event, bool (FWEventHandler::*operation)(const FWEvent&));
    void NoteUserAction();

private:
    FWEventHandler* targetHandler = nullptr;
    FWEventHandler* captureHandler = nullptr;
    FWAppWindow* windowUnderMouse = nullptr;
    FWView* viewUnderMouse = nullptr;
    bool tipState = false;       // the moving state for which the last help-tip action ran
    bool tipArmed = false;       // a help-tip action is pending
    FWAppWindow* tipWindow = nullptr;
    FWAppWindow* activeWindow = nullptr;
    FWPoint lastMousePoint = FWPoint(-1, -1);
    bool wasMoving = false;
    int32_t restStart = 0;
};

FWEventDispatcher* FW_GetEventDispatcher();
// Null while none has been made.
FWEventDispatcher* FW_FindEventDispatcher();
void FW_DeleteEventDispatcher();
// A subclass installs itself after FW_DeleteEventDispatcher; the dispatcher takes the object over.
void FW_InstallEventDispatcher(FWEventDispatcher* dispatcher);

// The program's modal state: how many modal dialogs are shown and the one shown last.
int32_t FW_GetModalCount();
FWAppWindow* FW_GetCurrentModalDialog();
// A modal dialog is shown: the count goes up and it becomes the current one. Answers the dialog that
// was current before, which the dialog keeps to hand back when it is hidden.
FWAppWindow* FW_EnterModal(FWAppWindow* dialog);
// A modal dialog is hidden: the count goes down and `previous` becomes the current one again.
void FW_LeaveModal(FWAppWindow* previous = nullptr);

void FW_NotifyOtherWindows(FWAppWindow* except);
void FW_PaintWindowNow(FWAppWindow* window);
// The window is deleted at the next idle time, not inside the event that closed it.
void FW_DeleteWindowLater(FWAppWindow* window);

// Standard edit commands for menu items (types 14 cut to 19 select none).
void FW_DisableCommand(FWUserOp* item);
void FW_UpdateEditCommand(FWUserOp* item, int32_t type);
void FW_DoEditCommand(int32_t type);
void FW_UpdateEditCommand14(FWUserOp* item);
void FW_UpdateEditCommand15(FWUserOp* item);
void FW_UpdateEditCommand16(FWUserOp* item);
void FW_UpdateEditCommand17(FWUserOp* item);
void FW_UpdateEditCommand18(FWUserOp* item);
void FW_UpdateEditCommand19(FWUserOp* item);
void FW_DoEditCommand14(FWUserOp* item);
void FW_DoEditCommand15(FWUserOp* item);
void FW_DoEditCommand16(FWUserOp* item);
void FW_DoEditCommand17(FWUserOp* item);
void FW_DoEditCommand18(FWUserOp* item);
void FW_DoEditCommand19(FWUserOp* item);

// ---- the event manager and the message translation -----------------------------------------------
class FWEventManager {
public:
    virtual ~FWEventManager() = default;
    // The main loop: reads and dispatches events until a quit is requested. Every exception that
    // leaves a handler is reported ("Sorry, ...") and the loop goes on.
    void Run();
    void RequestQuit() { quitRequested = true; }
    bool IsQuitRequested() const { return quitRequested; }
    void Wake();

private:
    bool quitRequested = false;
};

FWEventManager* FW_GetEventManager();
void FW_DeleteEventManager();

// Translates one message into the event (cleared first); keepWaiting turns false for the quit and
// wake messages.
void FW_TranslateMessage(MSG& message, FWEvent& event, bool& keepWaiting);

// A paint of the window: the drawing context on the paint's device context, with the window's frame
// (title strip and border) already drawn. FW_EndPaint deletes the context and ends the paint.
FWDrawContext* FW_BeginPaint(FWAppWindow* window);
void FW_EndPaint(FWAppWindow* window, FWDrawContext* context);

bool FW_IsPunctuationKey(uint32_t vk);
bool FW_IsDigitKey(uint32_t vk);
bool FW_IsFunctionKey(uint32_t vk);
bool FW_IsModifierKey(uint32_t vk);
// The modifier word from the keyboard's state.
uint16_t FW_GetModifierState();
int32_t FW_TickNow();
