// Dialog windows. A modal dialog runs its own event loop until one of its buttons ends it and
// answers whether the user confirmed; a modeless dialog stays beside the other windows and applies
// its values when its OK button is pressed. Both take their buttons' hits and Return and Escape.
#pragma once

#include "framework/app/FWAppWindow.h"

#include <cstdint>

class FWView;

class FWModalDialog : public FWAppWindow {
public:
    explicit FWModalDialog(const FWRect& bounds);
    // A dialog destroyed while shown leaves the modal state as its Hide would.
    ~FWModalDialog() override;

    // Showing pushes the dialog onto the program's modal chain, hiding pops it.
    void Show() override;
    void Hide() override;

    // Lays the dialog out before it is shown; nothing here.
    virtual void PrepareToRun() {}
    // Shows the dialog and dispatches its own window's events (and every paint) until a button ends
    // it; other events are dropped. True when the user confirmed.
    virtual bool RunModal();
    // Asked when the OK button (or Return) would end the dialog; false keeps it open.
    virtual bool Validate(FWView*) { return true; }

    bool KeyDown(const FWEvent& event) override;
    bool HandleControlHit(FWView* view) override;

    // A rectangle of that size centred in the screen area, then raised by a sixth of its height.
    static FWRect GetStandardRect(int16_t width, int16_t height);
    static void PlaceOnScreen(FWRect& rect, int16_t width, int16_t height) { rect = GetStandardRect(width, height); }

    bool IsDone() const { return done; }
    bool GetResult() const { return result; }

protected:
    // Ends the loop with the answer; for subclasses that end the dialog by other means.
    void EndModal(bool answer) {
        done = true;
        result = answer;
    }

    FWView* GetDefaultButton();
    FWView* GetCancelButton();

    bool done = false;
    bool result = false;
    FWAppWindow* previousModal = nullptr;
};

class FWModelessDialog : public FWAppWindow {
public:
    explicit FWModelessDialog(const FWRect& bounds, FWDocument* document = nullptr);

    // Takes the dialog's values; false refuses them, and the dialog then stays open.
    virtual bool Apply(FWView*) { return true; }

    bool KeyDown(const FWEvent& event) override;
    bool HandleControlHit(FWView* view) override;

    bool GetApplied() const { return applied; }
    // True once OK or Cancel has closed the dialog; it is deleted at the next idle time.
    bool IsClosing() const { return closing; }

protected:
    FWView* GetDefaultButton();
    FWView* GetCancelButton();

private:
    // Announces the dialog's going away and queues its deletion; once only.
    void Close();

    bool applied = false;
    bool closing = false;
};

// Whether the view is an OK or a Cancel button, by its dialog role.
bool FW_IsConfirmButton(const FWView* view);
bool FW_IsCancelButton(const FWView* view);
