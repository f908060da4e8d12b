// Modal dialogs with their nested event loop, and modeless dialogs that apply and close.
#include "framework/app/FWModalDialog.h"

#include "framework/app/Dependable.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWDialogButton.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWView.h"
#include "framework/app/FWWin32App.h"
#include "framework/app/FWPopupInfo.h"
#include "framework/app/IdleDeleter.h"

namespace {
const FWDialogButton* RoleOf(const FWView* view) { return dynamic_cast<const FWDialogButton*>(view); }

bool IsOperable(const FWView* view) { return FWView::IsActive(view); }

bool IsReturn(const FWEvent& event) { return event.GetCharCode() == kFWCharReturn; }
bool IsEscape(const FWEvent& event) {
    return event.GetCharCode() == kFWCharEscape || (event.GetCharCode() == '.' && event.IsControlDown());
}
}  // namespace

bool FW_IsConfirmButton(const FWView* view) {
    const FWDialogButton* role = RoleOf(view);
    return role && role->GetDialogRole() == FWDialogButton::Role::kConfirm;
}

bool FW_IsCancelButton(const FWView* view) {
    const FWDialogButton* role = RoleOf(view);
    return role && role->GetDialogRole() == FWDialogButton::Role::kCancel;
}

// ---- modal dialogs ---------------------------------------------------------------------------------

FWModalDialog::FWModalDialog(const FWRect& bounds) : FWAppWindow(kFWModalDialogKind, bounds) {}

FWModalDialog::~FWModalDialog() {
    if (IsShown()) FW_LeaveModal(FW_GetCurrentModalDialog() == this ? previousModal : FW_GetCurrentModalDialog());
}

void FWModalDialog::Show() {
    if (!IsShown()) previousModal = FW_EnterModal(this);
    FWAppWindow::Show();
}

void FWModalDialog::Hide() {
    if (IsShown()) FW_LeaveModal(previousModal);
    FWAppWindow::Hide();
}

FWView* FWModalDialog::GetDefaultButton() { return ViewMngr().GetDefaultButton(); }
FWView* FWModalDialog::GetCancelButton() { return ViewMngr().GetCancelButton(); }

FWRect FWModalDialog::GetStandardRect(int16_t width, int16_t height) {
    FWRect screen;
    FW_GetScreenRect(screen);
    FWRect rect(0, 0, width, height);
    rect.CenterIn(screen);
    rect.Offset(0, int16_t(-(screen.Height() / 6)));
    return rect;
}

bool FWModalDialog::RunModal() {
    done = false;
    FW_HideInfoPopup();
    PrepareToRun();
    Show();
    Select();
    FWEventDispatcher* dispatcher = FW_GetEventDispatcher();
    FWEventHandler* previousTarget = dispatcher->SetTargetHandler(this);
    FWAppWindow* previousActive = dispatcher->ActivateWindow(this);
    // A quit that gets through while the dialog is up ends it as a cancel would, rather than
    // leaving the loop waiting for events that no longer come.
    while (!done && !FW_GetEventManager()->IsQuitRequested()) {
        // A fresh event each time, so nothing of the last one survives into the next.
        FWEvent event;
        try {
            dispatcher->GetNextEvent(event);
            if (event.window == this || event.type == kFWPaintEvent) dispatcher->Dispatch(event);
        } catch (...) {
            // Reported as the main loop would, and the dialog goes on.
            FW_ReportEscapedException(std::current_exception());
        }
    }
    dispatcher->ActivateWindow(previousActive);
    dispatcher->RestoreTargetHandler(previousTarget);
    Hide();
    const bool answer = result;
    done = result = false;
    return answer;
}

bool FWModalDialog::HandleControlHit(FWView* view) {
    if (!IsOperable(view)) return false;
    if (FW_IsConfirmButton(view)) {
        done = result = Validate(view);
        return true;
    }
    if (FW_IsCancelButton(view)) {
        done = true;
        return true;
    }
    return false;
}

bool FWModalDialog::KeyDown(const FWEvent& event) {
    if (IsReturn(event)) {
        FWView* button = GetDefaultButton();
        if (!IsOperable(button)) return false;
        done = result = Validate(button);
        button->Flash();
        return true;
    }
    if (IsEscape(event)) {
        FWView* button = GetCancelButton();
        if (IsOperable(button)) {
            done = true;
            button->Flash();
        }
        return true;
    }
    return false;
}

// ---- modeless dialogs ------------------------------------------------------------------------------

FWModelessDialog::FWModelessDialog(const FWRect& bounds, FWDocument* document)
    : FWAppWindow(kFWDocumentWindowKind, bounds, document) {}

FWView* FWModelessDialog::GetDefaultButton() { return ViewMngr().GetDefaultButton(); }
FWView* FWModelessDialog::GetCancelButton() { return ViewMngr().GetCancelButton(); }

void FWModelessDialog::Close() {
    if (closing) return;
    closing = true;
    Dependable::NotifyDependents(this, 1);
    new DeletePtr<FWModelessDialog>(this);
}

bool FWModelessDialog::HandleControlHit(FWView* view) {
    // A dialog that is already closing takes no second confirmation (it would be deleted twice).
    if (closing) return FW_IsConfirmButton(view) || FW_IsCancelButton(view);
    if (FW_IsConfirmButton(view)) {
        applied = Apply(view);
        // Refused values keep the dialog open, so the user can correct them.
        if (applied) Close();
        return true;
    }
    if (FW_IsCancelButton(view)) {
        Close();
        return true;
    }
    return false;
}

bool FWModelessDialog::KeyDown(const FWEvent& event) {
    auto press = [](FWView* button) {
        if (FWEventHandler* next = button->GetNextHandler()) next->HandleControlHit(button);
    };
    if (closing && (IsReturn(event) || IsEscape(event))) return true;
    if (IsReturn(event)) {
        FWView* button = GetDefaultButton();
        if (!button) return false;
        button->Flash();
        // An OK button applies when it is pressed; any other default button is pressed after one
        // Apply, so Return applies exactly once either way.
        if (!FW_IsConfirmButton(button)) applied = Apply(button);
        press(button);
        return true;
    }
    if (IsEscape(event)) {
        if (FWView* button = GetCancelButton()) {
            button->Flash();
            press(button);
        }
        return true;
    }
    return false;
}
