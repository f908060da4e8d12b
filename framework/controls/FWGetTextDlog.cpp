// The text prompt: layout, the key view on first showing, and acceptance through the validator.
#include "framework/controls/FWGetTextDlog.h"

#include "framework/controls/EditText.h"
#include "framework/controls/PushButton.h"
#include "framework/controls/StaticText.h"

FWGetTextDlog::FWGetTextDlog(const char* prompt, FWString* text, Validator* validator)
    : FWModalDialog(FWRect(0, 0, 100, 100)), prompt(prompt), text(text), validator(validator) {}

void FWGetTextDlog::Show() {
    const bool wasVisible = IsShown();
    FWModalDialog::Show();
    if (editField && !wasVisible) SetKeyView(editField);
}

void FWGetTextDlog::PrepareToRun() {
    FWFontSpec font;
    font.fontNumber = 1;
    font.size = 9;
    font.style.Set(0, true);
    const FWFontMetrics metrics = FWFontSpec::GetMetrics(font);
    const int32_t lineHeight = metrics.ascent + 2 * metrics.descent;

    int32_t height = 58;
    if (GetTitleHeight() != 0 || GetBorderWidth() != 0) height = 58 + GetTitleHeight() - GetBorderWidth();
    if (prompt) height += lineHeight + 10;
    FWRect placed;
    PlaceOnScreen(placed, 320, int16_t(height));
    MoveTo(placed.left, placed.top);
    SetSize(placed.Width(), placed.Height());

    FWView* root = GetRootView();
    if (!root) return;
    StaticText* promptView = nullptr;
    FWRect field(10, 10, 310, 0);
    if (prompt) {
        const FWRect promptRect(12, 10, 310, int16_t(10 + lineHeight));
        FWDynamicString promptText(prompt);
        promptView = new StaticText(this, promptRect, &promptText, StaticText::kWrappedBold);
        field.top = promptRect.bottom;
    }
    field.bottom = int16_t(field.top + 17);
    editField = new EditText(this, field, nullptr);
    if (text) editField->SetText(*text);
    editField->SetSelection(0, editField->GetLength());

    FWRect ok(int16_t(field.right - 3 - 65), int16_t(field.bottom + 10), int16_t(field.right - 3),
              int16_t(field.bottom + 30));
    ok.Grow(3);
    auto* okButton = new OKButton(this, ok, nullptr);
    FWRect cancel = ok;
    cancel.Offset(int16_t(-(ok.Width() + 10)), 0);
    cancel.Grow(-3);
    auto* cancelButton = new CancelButton(this, cancel, nullptr);

    if (promptView) root->AddLastChild(promptView);
    root->AddLastChild(editField);
    root->AddLastChild(okButton);
    root->AddLastChild(cancelButton);
    okButton->MakeDefaultButton();
    cancelButton->MakeCancelButton();
}

bool FWGetTextDlog::Validate(FWView*) {
    if (!editField) return true;
    if (!validator) {
        if (text) editField->GetText(text);
        return true;
    }
    FWStr<255> typed;
    editField->GetText(&typed);
    if (validator->Validate(typed)) {
        if (text) text->AssignString(typed);
        return true;
    }
    editField->SetSelection(0, editField->GetLength());
    return false;
}

bool FW_GetText(const char* prompt, FWString* text, FWGetTextDlog::Validator* validator) {
    FWGetTextDlog dialog(prompt, text, validator);
    return dialog.RunModal();
}
