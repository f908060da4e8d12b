// The one-line text field: an optional label on the left, a sunken box with the text, a blinking
// caret, keyboard and mouse selection, the edit commands through the framework clipboard, one-step
// undo on Ctrl+Z, and an acceptance test on every edit (a numeric value scanner or a filter). It
// reports changes to its window at once or after a pause in typing.
#pragma once

#include "framework/app/FWIdleProcess.h"
#include "framework/app/FWView.h"
#include "framework/controls/EditTextEngine.h"
#include "framework/util/FWString.h"

#include <cstdint>
#include <cstdio>

class FWDrawContext;
class REScanner;

class EditText : public FWIdleProcess, public FWView {
public:
    EditText() = default;
    EditText(FWViewWindow* window, const FWRect& bounds, const FWString* label);
    ~EditText() override;

    // Attaches the field to the window and its Tab order, takes the label, makes the engine and lays out.
    virtual void Init(FWViewWindow* window, const FWRect& bounds, const FWString* label);

    // ---- layout -----------------------------------------------------------------------------------
    // The whole control, label included: one line high, the box 2 pixels after the label, at least 13 wide.
    void SetBounds(const FWRect& rect) override;
    // The box only; the label goes to its left.
    void SetFrame(const FWRect& frame);
    const FWRect& GetFrame() const { return frame; }
    const FWRect& GetTextRect() const { return textRect; }
    FWPoint GetLabelPosition() const { return labelPosition; }
    void SetLabel(const FWString& text);
    const FWString& GetLabel() const { return label; }

    // ---- text and selection -------------------------------------------------------------------------
    // Replace the text without drawing it.
    void SetText(const FWString& text);
    void SetText(const char* text);
    void SetText(const char* characters, int32_t length);
    void GetText(FWString* out) const;
    int32_t GetLength() const;
    void SetInteger(int32_t value);
    // With the framework's current number of decimals.
    void SetReal(float value);
    int32_t GetInteger() const;
    double GetReal() const;
    void GetSelection(int32_t& start, int32_t& end) const;
    int32_t GetSelectionStart() const;
    int32_t GetSelectionEnd() const;
    void SetSelection(int32_t start, int32_t end);
    bool IsActive() const;
    // False for an empty selection; otherwise copies it when a string is given.
    bool GetSelectedText(FWString* out) const;
    void CopySelection(FWString* out) const;
    // Redraws the text area only, without caret.
    void DrawText(FWDrawContext& context);

    // ---- entry control ------------------------------------------------------------------------------
    // Numeric entry of a value kind (0-5), relative expressions ("@...") allowed or not; the scan mode
    // becomes the whole-token test.
    void SetValueFilter(bool on, int32_t kind, bool relative);
    // Any scanner with its test: false the whole-token test, true the token-list test.
    void SetScanner(REScanner* newScanner, bool newScanMode);
    REScanner* GetScanner() const { return scanner; }
    bool GetScanMode() const { return scanMode; }
    bool IsNumericEntry() const { return numericEntry; }
    int32_t GetValueKind() const { return valueKind; }
    bool IsRelativeAllowed() const { return relativeAllowed; }
    // Owned; the previous filter is deleted. A scanner, when attached, takes precedence.
    void SetFilter(EditTextFilter* newFilter);
    void SetEditable(bool on) { editable = on; }
    bool IsEditable() const { return editable; }

    bool notifyAfterTyping = true;
    bool notifyOnReturnOnly = false;
    bool notifyOnFocusLoss = false;
    bool undoKey = false;
    int32_t GetStoredNumber() const { return storedNumber; }
    EditTextEngine* GetEngine() const { return engine; }

    // ---- view protocol ------------------------------------------------------------------------------
    bool MouseDown(const FWEvent& event) override;
    bool KeyDown(const FWEvent& event) override;
    bool AutoKey(const FWEvent& event) override;
    FWView* Duplicate(FWPoint offset) override;
    void SetVisible(bool value) override;
    void VisibilityChanged() override;
    void SetDisabled(bool value) override;
    void ResetValue() override;
    bool SetKeyFocus(bool on) override;
    bool MouseOver() override;
    bool DoEditCommand(int32_t command, const FWEvent& event) override;
    bool CanEditCommand(int32_t command) override;
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "EditText"; }
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;
    int32_t AdjustMode(int32_t mode) const override;
    void Idle() override;

private:
    void EnsureEngine();
    FWFontSpec LabelFont() const;
    int32_t LabelWidth() const;
    void PlaceText();
    // Redraws the text after a paste or clear and shows the caret again.
    void RedrawAfterEdit();
    void GiveDeferredHit();
    void ClearKeyViewIfThis();
    bool Paste();
    void Clear();

    EditTextEngine* engine = nullptr;
    FWRect frame;
    FWRect textRect;
    FWPoint labelPosition;
    FWDynamicString label;
    REScanner* scanner = nullptr;
    bool scanMode = false;
    bool numericEntry = false;
    bool relativeAllowed = false;
    int32_t valueKind = 0;
    EditTextFilter* filter = nullptr;
    int32_t storedNumber = 4;
    bool editable = true;
};

// Access by view ID. Setters redraw the text area at once when a context is given and the field is
// shown; getters answer an untouched string, 0 or 0.0 when the view is no edit text.
void Ctl_SetEditText(FWViewWindow* window, int32_t id, const FWString* text, FWDrawContext* context);
void Ctl_SetEditTextInteger(FWViewWindow* window, int32_t id, int32_t value, FWDrawContext* context);
void Ctl_SetEditTextReal(FWViewWindow* window, int32_t id, float value, FWDrawContext* context);
void Ctl_GetEditText(FWViewWindow* window, int32_t id, FWString* out, FWView* view = nullptr);
int32_t Ctl_GetEditTextInteger(FWViewWindow* window, int32_t id, FWView* view = nullptr);
double Ctl_GetEditTextReal(FWViewWindow* window, int32_t id, FWView* view = nullptr);

// The Edit menu's commands on the window's key view when it is an edit text (false otherwise). Cut,
// copy and clear put the framework clipboard on the system's afterwards; paste brings the system's in
// first.
bool Ctl_KeyEditTextCanCut(FWViewWindow* window);
bool Ctl_KeyEditTextCanCopy(FWViewWindow* window);
bool Ctl_KeyEditTextCanPaste(FWViewWindow* window);
bool Ctl_KeyEditTextCanClear(FWViewWindow* window);
void Ctl_KeyEditTextCut(FWViewWindow* window);
void Ctl_KeyEditTextCopy(FWViewWindow* window);
void Ctl_KeyEditTextPaste(FWViewWindow* window);
void Ctl_KeyEditTextClear(FWViewWindow* window);
