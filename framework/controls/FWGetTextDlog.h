// The text prompt: an optional bold prompt, an edit field that starts with the caller's text fully
// selected, and OK and Cancel. An optional validator decides whether the typed text may be accepted;
// while it refuses, the dialog stays open with the text selected again.
#pragma once

#include "framework/app/FWModalDialog.h"
#include "framework/util/FWString.h"

class EditText;

class FWGetTextDlog : public FWModalDialog {
public:
    // Users build validators on the stack; the base accepts every text.
    class Validator {
    public:
        virtual ~Validator() = default;
        virtual bool Validate(FWString& /*text*/) { return true; }
    };

    // The caller's text is read when the dialog is laid out and written only when OK is accepted.
    FWGetTextDlog(const char* prompt, FWString* text, Validator* validator);

    void Show() override;
    void PrepareToRun() override;
    bool Validate(FWView* view) override;
    EditText* GetEditField() const { return editField; }

private:
    const char* prompt;
    FWString* text;
    Validator* validator;
    EditText* editField = nullptr;
};

// Runs the prompt; true when OK ended it (the text then holds what was accepted).
bool FW_GetText(const char* prompt, FWString* text, FWGetTextDlog::Validator* validator);
