// The event dispatcher: operation by type, handler chains, activation, closing and mouse tracking.
#include "framework/app/FWEventDispatcher.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWDocument.h"
#include "framework/app/FWIdle.h"
#include "framework/app/FWMenu.h"
#include "framework/app/FWPopupInfo.h"
#include "framework/app/IdleDeleter.h"
#include "framework/app/FWWin32App.h"
#include "framework/app/FWAppWindow.h"

#include <algorithm>
#include <vector>

namespace {
FWEventDispatcher* gDispatcher = nullptr;
int32_t gModalCount = 0;
FWAppWindow* gCurrentModal = nullptr;

// A window closed inside an event, waiting on the idle deleter for the next idle time. A window that
// goes some other way first (the application's end) is forgotten by its entry, so it is deleted once.
class WindowDeleteEntry;
std::vector<WindowDeleteEntry*>& QueuedWindows() {
    static auto* entries = new std::vector<WindowDeleteEntry*>;   // lives to program exit
    return *entries;
}

class WindowDeleteEntry final : public DeleteEntry {
public:
    explicit WindowDeleteEntry(FWAppWindow* window) : window(window) { QueuedWindows().push_back(this); }
    ~WindowDeleteEntry() override {
        auto& queued = QueuedWindows();
        queued.erase(std::remove(queued.begin(), queued.end(), this), queued.end());
    }
    void Perform() override {
        FWAppWindow* going = window;
        window = nullptr;
        delete going;
    }
    FWAppWindow* window;
};

void ForgetQueuedWindow(FWAppWindow* window) {
    for (WindowDeleteEntry* entry : QueuedWindows())
        if (entry->window == window) entry->window = nullptr;
}

void DeletePendingWindows() {
    if (!QueuedWindows().empty()) FW_FlushDeletes();
}

bool IsShownWindow(FWAppWindow* window) {
    for (FWAppWindow* w = FW_FrontWindow(); w; w = w->NextShown())
        if (w == window) return true;
    return false;
}
}  // namespace

FWEventDispatcher* FW_GetEventDispatcher() {
    if (!gDispatcher) gDispatcher = new FWEventDispatcher;
    return gDispatcher;
}

FWEventDispatcher* FW_FindEventDispatcher() { return gDispatcher; }

void FW_DeleteEventDispatcher() {
    delete gDispatcher;
    gDispatcher = nullptr;
    DeletePendingWindows();
}

void FW_InstallEventDispatcher(FWEventDispatcher* dispatcher) {
    if (gDispatcher != dispatcher) delete gDispatcher;
    gDispatcher = dispatcher;
}

int32_t FW_GetModalCount() { return gModalCount; }
FWAppWindow* FW_GetCurrentModalDialog() { return gCurrentModal; }

FWAppWindow* FW_EnterModal(FWAppWindow* dialog) {
    FWAppWindow* previous = gCurrentModal;
    ++gModalCount;
    gCurrentModal = dialog;
    return previous;
}

void FW_LeaveModal(FWAppWindow* previous) {
    if (gModalCount > 0) --gModalCount;
    gCurrentModal = gModalCount > 0 ? previous : nullptr;
}

void FWEventDispatcher::Dispatch(FWEvent& event) {
    switch (event.type) {
    case kFWTitleClickEvent: DoTitleClick(event); break;
    case kFWResizedEvent: DoResized(event); break;
    case kFWMovedEvent: DoMoved(event); break;
    case kFWCloseEvent: DoClose(event); break;
    case kFWZoomEvent: DoZoom(event); break;
    case kFWPaintEvent: DoPaint(event); break;
    case kFWActivateEvent: DoActivate(event); break;
    case kFWMouseDownEvent: DoMouseDown(event); break;
    case kFWMouseUpEvent: DoMouseUp(event); break;
    case kFWKeyDownEvent: DoKeyDown(event); break;
    case kFWKeyUpEvent: DoKeyUp(event); break;
    case kFWAutoKeyEvent: DoAutoKey(event); break;
    case kFWEditCutEvent:
    case kFWEditCopyEvent:
    case kFWEditPasteEvent:
    case kFWEditClearEvent:
    case kFWEditSelectAllEvent:
    case kFWEditSelectNoneEvent:
        if (event.window) event.window->DoEditCommand(event.type, event);
        break;
    default: break;   // the null event, mouse moves and unknown types are not delivered
    }
}

void FWEventDispatcher::Quit() {
    FW_GetEventManager()->RequestQuit();
    PostQuitMessage(0);
}

FWEventHandler* FWEventDispatcher::SetTargetHandler(FWEventHandler* handler) {
    FWEventHandler* previous = targetHandler;
    targetHandler = handler;
    return previous;
}

FWAppWindow* FWEventDispatcher::ActivateWindow(FWAppWindow* window) {
    FWAppWindow* previous = activeWindow;
    if (window == activeWindow) return previous;
    if (activeWindow) activeWindow->Activate(false);
    activeWindow = window;
    if (window) window->Activate(true);
    return previous;
}

FWEventHandler* FWEventDispatcher::FirstHandler(const FWEvent& event) {
    if (targetHandler) return targetHandler->GetTarget(event);
    if (captureHandler) return captureHandler->GetTarget(event);
    if (event.window) return event.window->GetTarget(event);
    FWApp* app = FW_FindApp();
    if (!app) return nullptr;
    if (FWDocument* document = app->GetCurrentDocument()) return document;
    return app;
}

void FWEventDispatcher::MakeDocumentCurrent(const FWEvent& event) {
    FWApp* app = FW_FindApp();
    if (!app || !event.window) return;
    FWDocument* document = event.window->GetDocument();
    if (document && document != app->GetCurrentDocument()) app->SetCurrentDocument(document);
}

bool FWEventDispatcher::WalkChain(const FWEvent& event, bool (FWEventHandler::*operation)(const FWEvent&)) {
    for (FWEventHandler* handler = FirstHandler(event); handler; handler = handler->GetNextHandlerFor(event))
        if ((handler->*operation)(event)) return true;
    return false;
}

void FWEventDispatcher::NoteUserAction() { restStart = FW_TickNow(); }

bool FWEventDispatcher::DoMouseDown(FWEvent& event) {
    if (FW_GetModalCount() > 0 && event.window != FW_GetCurrentModalDialog()) {
        MessageBeep(0);
        return false;
    }
    MakeDocumentCurrent(event);
    if (event.window && event.window->CanActivate()) ActivateWindow(event.window);
    bool taken = WalkChain(event, event.IsContextClick() ? &FWEventHandler::ContextMouseDown
                                                         : &FWEventHandler::MouseDown);
    NoteUserAction();
    return taken;
}

bool FWEventDispatcher::DoMouseUp(FWEvent& event) {
    bool taken = WalkChain(event, &FWEventHandler::MouseUp);
    NoteUserAction();
    return taken;
}

bool FWEventDispatcher::DoKeyDown(FWEvent& event) {
    TrackMouse();
    bool taken = WalkChain(event, &FWEventHandler::KeyDown);
    NoteUserAction();
    return taken;
}

bool FWEventDispatcher::DoKeyUp(FWEvent& event) {
    TrackMouse();
    bool taken = WalkChain(event, &FWEventHandler::KeyUp);
    NoteUserAction();
    return taken;
}

bool FWEventDispatcher::DoAutoKey(FWEvent& event) { return WalkChain(event, &FWEventHandler::AutoKey); }

void FWEventDispatcher::DoIdle(FWEvent&) {
    TrackMouse();
    DeletePendingWindows();
    FW_RunIdleProcesses();
}

void FWEventDispatcher::DoResized(FWEvent& event) {
    if (!event.window) return;
    MakeDocumentCurrent(event);
    event.window->Resized();
    FW_NotifyOtherWindows(event.window);
}

void FWEventDispatcher::DoMoved(FWEvent& event) {
    if (!event.window) return;
    event.window->Moved();
    FW_NotifyOtherWindows(event.window);
}

void FWEventDispatcher::DoZoom(FWEvent& event) {
    if (!event.window) return;
    event.window->Zoom();
    FW_NotifyOtherWindows(event.window);
}

void FWEventDispatcher::DoPaint(FWEvent& event) {
    if (!event.window) return;
    FWDrawContext* context = FW_BeginPaint(event.window);
    event.window->Draw(event, *context);
    FW_EndPaint(event.window, context);
}

void FWEventDispatcher::DoActivate(FWEvent& event) {
    if (!event.window) return;
    event.window->Activate(event.message != 0);
    if (event.message != 0) FW_NotifyOtherWindows(nullptr);
}

void FWEventDispatcher::DoClose(FWEvent& event) {
    FWAppWindow* window = event.window;
    if (!window) return;
    const bool wasActive = window == activeWindow;
    FWAppWindow* next = wasActive ? window->NextShown() : nullptr;
    if (window->CanClose()) {
        if (FWApp* app = FW_FindApp()) app->WindowClosing(window);
        FW_DeleteWindowLater(window);
    }
    if (wasActive) ActivateWindow(next ? next : FW_FrontWindow() != window ? FW_FrontWindow() : nullptr);
}

void FWEventDispatcher::DoTitleClick(FWEvent& event) {
    FWAppWindow* window = event.window;
    if (!window) return;
    MakeDocumentCurrent(event);
    event.message = window->HitTestIcons(event.framePoint);
    switch (event.message) {
    case -3: window->OwnerIconHit(); return;
    case -2:
        if (window->TrackIcon(-2, event.localPoint)) {
            window->Select();
            DoZoom(event);
            if (window->CanActivate()) ActivateWindow(window);
        }
        return;
    case -1:
        if (window->TrackIcon(-1, event.localPoint)) DoClose(event);
        return;
    default:
        if (window->TitleMouseDownHook(event) || !window->IsDraggable()) return;
        window->Select();
        window->DragWindow(event);
        if (window->CanActivate()) ActivateWindow(window);
        DoMoved(event);
        return;
    }
}

void FWEventDispatcher::WindowListChanged() {
    windowUnderMouse = nullptr;
    viewUnderMouse = nullptr;
    if (activeWindow && !IsShownWindow(activeWindow)) activeWindow = nullptr;
}

void FWEventDispatcher::TrackMouse() {
    POINT screen{0, 0};
    GetCursorPos(&screen);
    HWND frame = FW_GetFrameWindow();
    if (frame) ScreenToClient(frame, &screen);
    FWPoint point(int16_t(screen.x), int16_t(screen.y));
    FWAppWindow* window = frame ? FW_WindowAtPoint(point) : nullptr;
    FWView* view = nullptr;
    if (window) {
        FWPoint local = point;
        window->GlobalToLocal(local);
        view = window->ViewMngr().FindViewAt(local, true);
    }
    const bool moving = !(point == lastMousePoint);
    const bool buttonDown = (GetAsyncKeyState(VK_LBUTTON) | GetAsyncKeyState(VK_RBUTTON)) & 0x8000;
    if (moving != wasMoving && !buttonDown) {
        restStart = FW_TickNow();
        tipArmed = true;
        wasMoving = moving;
    }
    if (tipArmed && moving != tipState) {
        const int32_t wait = moving ? 0 : (window && window == tipWindow ? 10 : 60);
        if (FW_TickNow() - restStart >= wait && !buttonDown) {
            bool shown;
            if (view) shown = moving ? view->HideHelpTip() : view->ShowHelpTip();
            else if (window) shown = moving ? window->HideHelpTip() : window->ShowHelpTip();
            else shown = false;
            if (shown) {
                tipWindow = window;
            } else if (moving) {
                FW_HidePopupInfo();
            }
            // The tip's own window never counts as the window under the mouse.
            if (window && window == FW_GetPopupInfoWindow()) {
                window = nullptr;
                view = nullptr;
            }
            tipArmed = false;
            tipState = moving;
        }
    }
    if (moving) lastMousePoint = point;
    if (!window) return;
    if (view != viewUnderMouse) {
        if (viewUnderMouse) viewUnderMouse->MouseLeave();
        viewUnderMouse = view;
        if (view) view->MouseEnter();
    } else if (view) {
        view->MouseOver();
    }
    if (view) return;
    if (window != windowUnderMouse) {
        if (windowUnderMouse) windowUnderMouse->MouseLeave();
        windowUnderMouse = window;
        window->MouseEnter();
    } else {
        window->MouseOver();
    }
}

FWEventHandler* FWEventDispatcher::SetCaptureHandler(FWEventHandler* handler) {
    FWEventHandler* previous = captureHandler;
    captureHandler = handler;
    return previous;
}

void FWEventDispatcher::ForgetViews() {
    viewUnderMouse = nullptr;
    windowUnderMouse = nullptr;
}

void FWEventDispatcher::ViewGoing(FWView* view) {
    if (viewUnderMouse == view) viewUnderMouse = nullptr;
}

void FWEventDispatcher::WindowGoing(FWAppWindow* window) {
    ForgetQueuedWindow(window);
    if (windowUnderMouse == window) windowUnderMouse = nullptr;
    if (tipWindow == window) tipWindow = nullptr;
    if (activeWindow == window) activeWindow = nullptr;
    if (captureHandler == window) captureHandler = nullptr;
    if (targetHandler == window) targetHandler = nullptr;
}

void FW_NotifyOtherWindows(FWAppWindow* except) {
    FW_GetEventDispatcher()->TrackMouse();
    FWApp* app = FW_FindApp();
    if (!app) return;
    std::vector<FWAppWindow*> windows = app->GetWindows();
    for (FWAppWindow* window : windows)
        if (window != except) window->OtherWindowChanged();
}

void FW_PaintWindowNow(FWAppWindow* window) {
    FWEvent event(kFWPaintEvent, window, 0);
    FW_GetEventDispatcher()->DoPaint(event);
}

void FW_DeleteWindowLater(FWAppWindow* window) {
    if (!window) return;
    for (WindowDeleteEntry* entry : QueuedWindows())
        if (entry->window == window) return;
    new WindowDeleteEntry(window);   // the idle deleter owns it
}

void FW_DisableCommand(FWUserOp* item) {
    if (item) item->SetDisabled(true);
}

void FW_UpdateEditCommand(FWUserOp* item, int32_t type) {
    if (!item) return;
    FWAppWindow* active = FW_GetEventDispatcher()->GetActiveWindow();
    item->SetDisabled(!(active && active->CanEditCommand(type)));
}

void FW_DoEditCommand(int32_t type) {
    FWEvent event(type, FW_GetEventDispatcher()->GetActiveWindow(), 0);
    FW_GetEventDispatcher()->Dispatch(event);
}

void FW_UpdateEditCommand14(FWUserOp* item) { FW_UpdateEditCommand(item, 14); }
void FW_UpdateEditCommand15(FWUserOp* item) { FW_UpdateEditCommand(item, 15); }
void FW_UpdateEditCommand16(FWUserOp* item) { FW_UpdateEditCommand(item, 16); }
void FW_UpdateEditCommand17(FWUserOp* item) { FW_UpdateEditCommand(item, 17); }
void FW_UpdateEditCommand18(FWUserOp* item) { FW_UpdateEditCommand(item, 18); }
void FW_UpdateEditCommand19(FWUserOp* item) { FW_UpdateEditCommand(item, 19); }
void FW_DoEditCommand14(FWUserOp*) { FW_DoEditCommand(14); }
void FW_DoEditCommand15(FWUserOp*) { FW_DoEditCommand(15); }
void FW_DoEditCommand16(FWUserOp*) { FW_DoEditCommand(16); }
void FW_DoEditCommand17(FWUserOp*) { FW_DoEditCommand(17); }
void FW_DoEditCommand18(FWUserOp*) { FW_DoEditCommand(18); }
void FW_DoEditCommand19(FWUserOp*) { FW_DoEditCommand(19); }
