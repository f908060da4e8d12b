// The text field: layout around its label, drawing, focus and caret blinking, keys and clicks handed to
// the engine with the field's acceptance test, the edit commands, the stored record and access by ID.
//
// Sections: construction and layout; text; entry control; focus and visibility; keys and clicks; edit
// commands; drawing; stored form; access by view ID.
#include "framework/controls/EditText.h"

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWClipboard.h"
#include "framework/app/FWColor.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"
#include "framework/util/FWDefaultDecimals.h"
#include "framework/util/FWValueScanners.h"

#include <algorithm>
#include <string>
#include <typeinfo>

namespace {
SubClassFactory<FWView, EditText> gEditTextFactory("EditText");

bool IsNavigationCharacter(uint8_t c) {
    return c == kFWCharHome || c == kFWCharEnd || c == kFWCharPageUp || c == kFWCharPageDown ||
           (c >= kFWCharLeft && c <= kFWCharDown);
}

FWClipboardText* ClipboardText() {
    FWClipboard* clipboard = FW_GetClipboard();
    return clipboard ? dynamic_cast<FWClipboardText*>(clipboard->GetData(typeid(FWClipboardText))) : nullptr;
}
}  // namespace

// ---- construction and layout -----------------------------------------------------------------------

EditText::EditText(FWViewWindow* window, const FWRect& bounds, const FWString* newLabel) {
    EditText::Init(window, bounds, newLabel);
}

EditText::~EditText() {
    Stop();
    delete filter;
    delete engine;
}

void EditText::Init(FWViewWindow* window, const FWRect& bounds, const FWString* newLabel) {
    SetWindow(window);
    AddToKeyViewList();
    if (newLabel) label.AssignString(*newLabel);
    EnsureEngine();
    SetBounds(bounds);
}

void EditText::EnsureEngine() {
    if (!engine) engine = new EditTextEngine(this);
}

const FWString& EditText::GetName() const {
    static FWStr<31> name("EditText");
    return name;
}

ImageBuffer* EditText::GetIcon() const { return FW_ControlIcon(2006); }

FWFontSpec EditText::LabelFont() const {
    FWWindow* window = FW_NativeWindowOf(*this);
    return window ? window->textFont : FWFontSpec();
}

int32_t EditText::LabelWidth() const {
    if (label.GetLength() == 0) return 0;
    return FWFontSpec::TextWidth(LabelFont(), label.GetText(), int32_t(label.GetLength()));
}

void EditText::PlaceText() {
    textRect = frame;
    textRect.Grow(-3);
    EnsureEngine();
    engine->SetTextRect(textRect);
}

void EditText::SetBounds(const FWRect& rect) {
    const FWFontMetrics m = FWFontSpec::GetMetrics(LabelFont());
    const int32_t w = LabelWidth();
    FWRect b = rect;
    b.bottom = int16_t(b.top + m.ascent + m.descent + 6);
    labelPosition = FWPoint(b.left, int16_t(b.top + m.ascent + 3));
    frame = b;
    if (w > 0) frame.left = int16_t(b.left + w + 2);
    if (frame.right < frame.left + 13) frame.right = b.right = int16_t(frame.left + 13);
    FWView::SetBounds(b);
    PlaceText();
}

void EditText::SetFrame(const FWRect& f) {
    const FWFontMetrics m = FWFontSpec::GetMetrics(LabelFont());
    const int32_t w = LabelWidth();
    frame = f;
    frame.bottom = int16_t(frame.top + m.ascent + m.descent + 6);
    if (frame.right < frame.left + 13) frame.right = int16_t(frame.left + 13);
    FWRect b = frame;
    if (w > 0) b.left = int16_t(frame.left - (w + 2));
    labelPosition = FWPoint(b.left, int16_t(b.top + m.ascent + 3));
    FWView::SetBounds(b);
    PlaceText();
}

void EditText::SetLabel(const FWString& text) {
    label.AssignString(text);
    SetFrame(frame);
}

int32_t EditText::AdjustMode(int32_t mode) const { return FW_WidthOnlyMode(mode); }

// ---- text ------------------------------------------------------------------------------------------

void EditText::SetText(const FWString& text) { SetText(text.GetText(), int32_t(text.GetLength())); }
void EditText::SetText(const char* text) { SetText(text, text ? int32_t(std::char_traits<char>::length(text)) : 0); }

void EditText::SetText(const char* characters, int32_t length) {
    EnsureEngine();
    engine->SetText(characters, length);
}

void EditText::GetText(FWString* out) const {
    if (!out) return;
    if (engine) engine->CopyText(*out);
    else out->Set("");
}

int32_t EditText::GetLength() const { return engine ? engine->GetLength() : 0; }

void EditText::SetInteger(int32_t value) {
    FWDynamicString text;
    text.SetInteger(value);
    SetText(text);
}

void EditText::SetReal(float value) {
    FWDynamicString text;
    text.SetReal(value, 0, FW_DefaultDecimals);
    SetText(text);
}

int32_t EditText::GetInteger() const {
    FWDynamicString text;
    GetText(&text);
    return text.ToLong();
}

double EditText::GetReal() const {
    FWDynamicString text;
    GetText(&text);
    return text.ToDouble();
}

void EditText::GetSelection(int32_t& start, int32_t& end) const {
    start = GetSelectionStart();
    end = GetSelectionEnd();
}
int32_t EditText::GetSelectionStart() const { return engine ? engine->GetSelectionStart() : 0; }
int32_t EditText::GetSelectionEnd() const { return engine ? engine->GetSelectionEnd() : 0; }

void EditText::SetSelection(int32_t start, int32_t end) {
    if (engine) engine->SetSelection(start, end);
}

bool EditText::IsActive() const { return engine && engine->IsActive(); }

bool EditText::GetSelectedText(FWString* out) const {
    if (GetSelectionStart() == GetSelectionEnd()) return false;
    CopySelection(out);
    return true;
}

void EditText::CopySelection(FWString* out) const {
    if (!out || !engine) return;
    const int32_t s = engine->GetSelectionStart(), e = engine->GetSelectionEnd();
    if (s == e) return;
    out->Set("");
    out->Append(engine->GetText().data() + s, uint32_t(e - s));
}

void EditText::DrawText(FWDrawContext& context) {
    if (!engine) return;
    EnterLocalCoordinates(context);
    engine->Draw(context, false);
    LeaveLocalCoordinates(context);
}

// ---- entry control ---------------------------------------------------------------------------------

void EditText::SetValueFilter(bool on, int32_t kind, bool relative) {
    numericEntry = on;
    valueKind = kind;
    relativeAllowed = relative;
    scanner = on ? FWU_GetValueScanner(int16_t(kind), relative) : nullptr;
    scanMode = false;
    SetBounds(GetBounds());
}

void EditText::SetScanner(REScanner* newScanner, bool newScanMode) {
    scanner = newScanner;
    scanMode = newScanMode;
}

void EditText::SetFilter(EditTextFilter* newFilter) {
    if (newFilter == filter) return;
    delete filter;
    filter = newFilter;
}

// ---- focus and visibility --------------------------------------------------------------------------

bool EditText::SetKeyFocus(bool on) {
    if (!engine) return false;
    if (!on && notifyOnFocusLoss) NotifyHit();
    if (IsDisabled()) {
        FW_DrawViewNow(*this);
        Stop();
        return true;
    }
    const bool shown = IsShown() && IsVisible();
    if (on && shown) SetSelection(0, GetLength());
    if (engine->IsActive() == on) return true;
    engine->SetActive(on);
    if (shown && FW_NativeWindowOf(*this)) {
        const bool empty = engine->GetSelectionStart() == engine->GetSelectionEnd();
        FWDrawContext context(static_cast<FWView*>(this));
        FWClipSaver clip(context);
        context.SetClipRect(&textRect);
        if (!on) {
            if (!empty) engine->Draw(context, false);
            else if (engine->IsCaretShown()) engine->DrawCaret(context);
            engine->SetCaretShown(false);
        } else if (empty) {
            // The caret shows at once and blinks from here.
            engine->DrawCaret(context);
            engine->SetCaretShown(true);
            engine->SetLastToggle(FW_TickCount());
        } else {
            engine->HighlightRange(context, engine->GetSelectionStart(), engine->GetSelectionEnd());
        }
    }
    if (on) Start();
    else Stop();
    return true;
}

void EditText::ClearKeyViewIfThis() {
    FWViewWindow* window = GetWindow();
    if (window && window->GetKeyView() == this) window->SetKeyView(nullptr);
}

void EditText::SetVisible(bool value) {
    FWView::SetVisible(value);
    if (!(IsVisible() && IsShown())) {
        if (engine) engine->SetCaretShown(false);
        ClearKeyViewIfThis();
    }
}

void EditText::VisibilityChanged() {
    FWView::VisibilityChanged();
    if (!(IsVisible() && IsShown())) {
        if (engine) engine->SetCaretShown(false);
        ClearKeyViewIfThis();
    }
}

void EditText::SetDisabled(bool value) {
    FWView::SetDisabled(value);
    if (value) ClearKeyViewIfThis();
}

void EditText::ResetValue() { SetText(""); }

void EditText::Idle() {
    if (engine && IsVisible() && IsShown()) engine->Blink();
}

bool EditText::MouseOver() {
    FWAppWindow* window = dynamic_cast<FWAppWindow*>(GetWindow());
    bool beam = false;
    if (window && window->IsActiveWindow()) {
        FWPoint mouse;
        FW_GetMouse(mouse);
        window->GlobalToLocal(mouse);
        beam = textRect.Contains(WindowToView(mouse));
    }
    FW_SetStandardCursor(beam ? 2 : 0);
    return true;
}

// ---- keys and clicks -------------------------------------------------------------------------------

void EditText::GiveDeferredHit() {
    if (auto* window = dynamic_cast<FWAppWindow*>(GetWindow())) window->SetPendingControl(this);
}

bool EditText::KeyDown(const FWEvent& event) {
    if (!editable || !engine) return false;
    const uint8_t c = event.GetCharCode();
    if (event.IsControlDown() && !(undoKey && (c == 'z' || c == 'Z'))) return false;
    const bool handled = engine->HandleKey(event, scanner, scanMode, filter);
    if (handled) {
        if (!notifyOnReturnOnly || c == kFWCharReturn) NotifyHit();
        else if (GetAction()) GetAction()->ViewHit(this);
        if (!IsNavigationCharacter(c) && notifyAfterTyping) GiveDeferredHit();
    }
    // The window sees every key too (Return, Tab and the like), whatever the field made of it.
    if (FWViewWindow* window = GetWindow())
        if (FWEventHandler* handler = window->GetEventHandlerPart()) handler->KeyDown(event);
    return handled;
}

bool EditText::AutoKey(const FWEvent& event) {
    if (!editable || !engine) return false;
    const uint8_t c = event.GetCharCode();
    if (event.IsControlDown() && !(undoKey && (c == 'z' || c == 'Z'))) return false;
    const bool handled = engine->HandleKey(event, scanner, scanMode, filter);
    if (handled) {
        if (!notifyOnReturnOnly) NotifyHit();
        else if (GetAction()) GetAction()->ViewHit(this);
    }
    return handled;
}

bool EditText::MouseDown(const FWEvent& event) {
    if (editable && engine) engine->HandleClick(WindowToView(event.localPoint), event.IsShiftDown());
    return true;
}

// ---- edit commands ---------------------------------------------------------------------------------

void EditText::RedrawAfterEdit() {
    if (!FW_NativeWindowOf(*this) || !(IsShown() && IsVisible())) return;
    FWDrawContext context(static_cast<FWView*>(this));
    engine->Draw(context, true);
}

bool EditText::Paste() {
    FWClipboardText* item = ClipboardText();
    if (!item || item->GetText().GetLength() == 0 || !engine) return false;
    const int32_t s = engine->GetSelectionStart(), e = engine->GetSelectionEnd();
    std::string t = engine->GetText();
    const std::string pasted(item->GetText().GetText(), item->GetText().GetLength());
    t.replace(size_t(s), size_t(e - s), pasted);
    FWDynamicString candidate;
    candidate.Append(t.data(), uint32_t(t.size()));
    if (!FW_AcceptEditedText(candidate, scanner, scanMode, filter)) return false;
    engine->Replace(t, s + int32_t(pasted.size()));
    RedrawAfterEdit();
    if (notifyAfterTyping) GiveDeferredHit();
    return true;
}

void EditText::Clear() {
    if (!engine) return;
    const int32_t s = engine->GetSelectionStart(), e = engine->GetSelectionEnd();
    if (s == e) return;
    // Clearing takes no acceptance test: a numeric field may be left with a text it would not take typed.
    std::string t = engine->GetText();
    t.erase(size_t(s), size_t(e - s));
    engine->Replace(t, s);
    RedrawAfterEdit();
    if (notifyAfterTyping) GiveDeferredHit();
}

bool EditText::DoEditCommand(int32_t command, const FWEvent&) {
    switch (command) {
    case kFWEditCutEvent:
    case kFWEditCopyEvent: {
        FWDynamicString selected;
        if (GetSelectedText(&selected)) {
            if (FWClipboard* clipboard = FW_GetClipboard()) {
                clipboard->Clear();
                clipboard->PutData(new FWClipboardText(selected.GetText(), selected.GetLength()));
            }
        }
        if (command == kFWEditCutEvent) Clear();
        return true;
    }
    case kFWEditPasteEvent: Paste(); return true;
    case kFWEditClearEvent: Clear(); return true;
    case kFWEditSelectAllEvent: SetSelection(0, GetLength()); return true;
    case kFWEditSelectNoneEvent: SetSelection(GetLength(), GetLength()); return true;
    default: return true;
    }
}

bool EditText::CanEditCommand(int32_t command) {
    const bool selection = GetSelectionStart() != GetSelectionEnd();
    switch (command) {
    case kFWEditCutEvent:
    case kFWEditCopyEvent:
    case kFWEditClearEvent: return selection;
    case kFWEditPasteEvent: {
        FWClipboardText* item = ClipboardText();
        if (!item || !engine) return false;
        std::string t = engine->GetText();
        t.replace(size_t(GetSelectionStart()), size_t(GetSelectionEnd() - GetSelectionStart()),
                  std::string(item->GetText().GetText(), item->GetText().GetLength()));
        FWDynamicString candidate;
        candidate.Append(t.data(), uint32_t(t.size()));
        return FW_AcceptEditedText(candidate, scanner, scanMode, filter);
    }
    case kFWEditSelectAllEvent:
    case kFWEditSelectNoneEvent: return GetLength() > 0;
    default: return false;
    }
}

// ---- drawing ---------------------------------------------------------------------------------------

void EditText::Draw(FWDrawContext& c) {
    FWColorSaver colours(c, FWColorSaver::Keep::kForegroundOnly);
    if (label.GetLength() > 0) c.DrawEngravedText(labelPosition.h, labelPosition.v, label, IsDisabled(), 0, false);
    c.DrawSunkenFrame(frame, false);
    FWRect r = frame;
    r.Grow(-1);
    c.SetForeColor(IsDisabled() ? FW_GetStandardColor(10) : FW_Black);
    c.FrameRect(r);
    r.Grow(-2);
    c.SetForeColor(FW_GetStandardColor(0));
    c.MoveTo(r.left, r.bottom - 1);
    c.LineTo(r.left, r.top);
    c.LineTo(r.right - 1, r.top);
    c.SetForeColor(FW_GetStandardColor(1));
    c.LineTo(r.right - 1, r.bottom - 1);
    c.LineTo(r.left, r.bottom - 1);
    FWRect inside = r;
    inside.Grow(-1);
    c.FillRectWithColor(&inside, FW_White);
    c.SetForeColor(IsDisabled() ? FW_GetStandardColor(10) : FW_Black);
    if (engine) engine->Draw(c, false);
}

// ---- stored form -----------------------------------------------------------------------------------

namespace {
FWRect ReadRect(SerialStream& s) {
    FWRect r;
    r.top = s.ReadSInt16();
    r.left = s.ReadSInt16();
    r.bottom = s.ReadSInt16();
    r.right = s.ReadSInt16();
    return r;
}
void WriteRect(SerialStream& s, const FWRect& r) {
    s.WriteSInt16(r.top);
    s.WriteSInt16(r.left);
    s.WriteSInt16(r.bottom);
    s.WriteSInt16(r.right);
}
}  // namespace

void EditText::WriteTo(SerialStream& s) {
    s.WriteClassVersion("EditText", 2);
    FWView::WriteTo(s);
    WriteRect(s, frame);
    s.WriteString(label);
    s.WriteUInt8(scanMode ? 1 : 0);
    s.WriteUInt8(numericEntry ? 1 : 0);
    s.WriteUInt8(relativeAllowed ? 1 : 0);
    s.WriteUInt8(uint8_t(valueKind));
    s.WriteSInt32(storedNumber);
}

void EditText::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion("EditText");
    FWView::ReadFrom(s, readingWindow);
    if (version != 1 && version != 2) return;
    FWRect storedFrame = ReadRect(s);
    if (version == 1) {
        ReadRect(s);          // text rectangle, laid out anew
        s.ReadSInt16();       // label position (v, h), laid out anew
        s.ReadSInt16();
    }
    s.ReadString(label);
    const bool storedScanMode = s.ReadUInt8() != 0;
    numericEntry = s.ReadUInt8() != 0;
    relativeAllowed = s.ReadUInt8() != 0;
    valueKind = int8_t(s.ReadUInt8());
    if (version == 1) {
        s.ReadUInt8();
        ReadRect(s);
        ReadRect(s);
        uint8_t ignored[8];
        s.ReadBytes(ignored, sizeof ignored);
    }
    storedNumber = s.ReadSInt32();
    scanner = numericEntry && valueKind >= 0 && valueKind <= 5
                  ? FWU_GetValueScanner(int16_t(valueKind), relativeAllowed)
                  : nullptr;
    scanMode = storedScanMode;
    delete engine;
    engine = nullptr;
    notifyAfterTyping = true;
    if (version == 2) {
        SetFrame(storedFrame);
    } else {
        EnsureEngine();
        SetBounds(GetBounds());
    }
}

FWView* EditText::Duplicate(FWPoint offset) {
    FWRect moved = GetBounds();
    moved.Offset(offset.h, offset.v);
    auto* copy = new EditText(GetWindow(), moved, &label);
    copy->SetValueFilter(numericEntry, valueKind, relativeAllowed);
    return copy;
}

void EditText::PrintSource(int32_t index, int32_t, std::FILE* out) {
    const FWRect r = GetBounds();
    std::fprintf(out, "\t\trect.Set(%d, %d, %d, %d);\n", r.left, r.top, r.right, r.bottom);
    std::fputs("\t\tstring.Set(\"", out);
    FW_PrintEscaped(out, label);
    std::fputs("\");\n", out);
    std::fprintf(out, "\t\tviewArray[%d] = new EditText(window, rect, &string);\n", index);
}

// ---- access by view ID -----------------------------------------------------------------------------

namespace {
EditText* FieldOf(FWViewWindow* window, int32_t id, FWView* view = nullptr) {
    return dynamic_cast<EditText*>(view ? view : FW_FindViewByID(window, id));
}

void ShowNewText(EditText* field, FWDrawContext* context) {
    if (!context || !field->IsShown() || !field->IsVisible() || !FW_NativeWindowOf(*field)) return;
    FWDrawContext local(static_cast<FWView*>(field));
    if (field->GetEngine()) field->GetEngine()->Draw(local, false);
}

EditText* KeyField(FWViewWindow* window) { return window ? dynamic_cast<EditText*>(window->GetKeyView()) : nullptr; }

void ExportClipboard() {
    if (FWClipboard* clipboard = FW_GetClipboard()) clipboard->ExportToSystem();
}
}  // namespace

void Ctl_SetEditText(FWViewWindow* window, int32_t id, const FWString* text, FWDrawContext* context) {
    EditText* field = FieldOf(window, id);
    if (!field || !text) return;
    field->SetText(*text);
    ShowNewText(field, context);
}

void Ctl_SetEditTextInteger(FWViewWindow* window, int32_t id, int32_t value, FWDrawContext* context) {
    EditText* field = FieldOf(window, id);
    if (!field) return;
    field->SetInteger(value);
    ShowNewText(field, context);
}

void Ctl_SetEditTextReal(FWViewWindow* window, int32_t id, float value, FWDrawContext* context) {
    EditText* field = FieldOf(window, id);
    if (!field) return;
    field->SetReal(value);
    ShowNewText(field, context);
}

void Ctl_GetEditText(FWViewWindow* window, int32_t id, FWString* out, FWView* view) {
    if (EditText* field = FieldOf(window, id, view)) field->GetText(out);
}

int32_t Ctl_GetEditTextInteger(FWViewWindow* window, int32_t id, FWView* view) {
    EditText* field = FieldOf(window, id, view);
    return field ? field->GetInteger() : 0;
}

double Ctl_GetEditTextReal(FWViewWindow* window, int32_t id, FWView* view) {
    EditText* field = FieldOf(window, id, view);
    return field ? field->GetReal() : 0.0;
}

bool Ctl_KeyEditTextCanCut(FWViewWindow* window) {
    EditText* field = KeyField(window);
    return field && field->CanEditCommand(kFWEditCutEvent);
}

bool Ctl_KeyEditTextCanCopy(FWViewWindow* window) {
    EditText* field = KeyField(window);
    return field && field->CanEditCommand(kFWEditCopyEvent);
}

bool Ctl_KeyEditTextCanPaste(FWViewWindow* window) {
    EditText* field = KeyField(window);
    if (!field) return false;
    if (FWClipboard* clipboard = FW_GetClipboard()) clipboard->ImportFromSystem();
    return field->CanEditCommand(kFWEditPasteEvent);
}

bool Ctl_KeyEditTextCanClear(FWViewWindow* window) {
    EditText* field = KeyField(window);
    return field && field->CanEditCommand(kFWEditClearEvent);
}

void Ctl_KeyEditTextCut(FWViewWindow* window) {
    if (EditText* field = KeyField(window)) {
        field->DoEditCommand(kFWEditCutEvent, FWEvent());
        ExportClipboard();
    }
}

void Ctl_KeyEditTextCopy(FWViewWindow* window) {
    if (EditText* field = KeyField(window)) {
        field->DoEditCommand(kFWEditCopyEvent, FWEvent());
        ExportClipboard();
    }
}

void Ctl_KeyEditTextPaste(FWViewWindow* window) {
    if (EditText* field = KeyField(window)) {
        if (FWClipboard* clipboard = FW_GetClipboard()) clipboard->ImportFromSystem();
        field->DoEditCommand(kFWEditPasteEvent, FWEvent());
    }
}

void Ctl_KeyEditTextClear(FWViewWindow* window) {
    if (EditText* field = KeyField(window)) {
        field->DoEditCommand(kFWEditClearEvent, FWEvent());
        ExportClipboard();
    }
}
