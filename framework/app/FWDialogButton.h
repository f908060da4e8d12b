// What a dialog makes of a button's hit. The OK and Cancel button classes answer it; dialogs test
// a hit view against it instead of knowing the control classes, which are built above them.
#pragma once

class FWDialogButton {
public:
    enum class Role { kConfirm, kCancel };
    virtual ~FWDialogButton() = default;
    virtual Role GetDialogRole() const = 0;
};
