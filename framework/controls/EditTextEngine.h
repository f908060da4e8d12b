// The editing core of the one-line text field: the text and its one-step undo snapshot, the selection
// and its anchor, drawing of text, highlight and the exclusive-or caret, keys, clicks with word
// selection, and the acceptance test every edited text must pass. Text is Mac Roman bytes.
#pragma once

#include "framework/app/FWDrawContext.h"
#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"

#include <cstdint>
#include <string>

class FWView;
class REScanner;
struct FWEvent;

// A test a field puts on every edit: the text as it would be after the edit, accepted or not. The base
// accepts everything.
class EditTextFilter {
public:
    virtual ~EditTextFilter() = default;
    virtual bool Accept(const FWString& text);
};

// The acceptance test of the field: with a scanner, its whole-token test (scan mode false) or its
// token-list test (scan mode true); otherwise the filter's answer; otherwise accepted.
bool FW_AcceptEditedText(const FWString& text, REScanner* scanner, bool scanMode, EditTextFilter* filter);

class EditTextEngine {
public:
    // The owner is the field: its window is where the engine draws and reads the mouse, and its
    // coordinates are the engine's. The text rectangle starts as (0, 0, 10, 10).
    explicit EditTextEngine(FWView* owner);

    // Replaces the text; a selection beyond the new end is pulled back to it. Undo is untouched.
    void SetText(const char* characters, int32_t length);
    const std::string& GetText() const { return text; }
    const std::string& GetUndoText() const { return undoText; }
    void CopyText(FWString& out) const { out.Set(""); out.Append(text.data(), uint32_t(text.size())); }
    int32_t GetLength() const { return int32_t(text.size()); }

    // Nothing when unchanged; an inactive engine only stores it, an active one redraws only what changed.
    void SetSelection(int32_t start, int32_t end);
    int32_t GetSelectionStart() const { return selStart; }
    int32_t GetSelectionEnd() const { return selEnd; }
    int32_t GetAnchor() const { return anchor; }

    // Erases the text rectangle and draws the text; an active engine highlights a selection or, when
    // asked, draws the caret.
    void Draw(FWDrawContext& context, bool drawCaret);
    // A key: true when handled (everything but Ctrl with another character than z). Edits pass the
    // acceptance test before they are taken; a refused edit changes nothing and draws nothing.
    bool HandleKey(const FWEvent& event, REScanner* scanner, bool scanMode, EditTextFilter* filter);
    // A click at a point of the owner's coordinates: caret, Shift extension, double-click word
    // selection, then follows the mouse while a button is down. Only an active engine acts.
    void HandleClick(FWPoint point, bool shiftDown);
    // One blink step of the caret of an active engine with an empty selection.
    void Blink();
    // The word holding a position, by the word-break tables.
    void WordRange(int32_t position, int32_t& start, int32_t& end) const;

    // The character index whose prefix width is nearest to x (pixels from the text's left edge).
    int32_t IndexAt(int32_t x) const;
    // Width of the first n characters; the whole text when n is beyond it.
    int32_t PrefixWidth(int32_t n) const;

    void SetTextRect(const FWRect& rect) { textRect = rect; }
    const FWRect& GetTextRect() const { return textRect; }
    void SetActive(bool on) { active = on; }
    bool IsActive() const { return active; }
    void SetCaretShown(bool on) { caretShown = on; }
    bool IsCaretShown() const { return caretShown; }
    void SetLastToggle(int32_t ticks) { lastToggle = ticks; }
    int32_t GetLineHeight() const { return lineHeight; }

    // Drawing pieces the field uses around its own edits (paste, clear, focus changes).
    void DrawCaret(FWDrawContext& context);
    void HighlightRange(FWDrawContext& context, int32_t a, int32_t b);
    // Puts the text, the selection and the anchor in one step (the field's paste and clear).
    void Replace(const std::string& newText, int32_t caret);

private:
    FWRect SelectionRect(int32_t a, int32_t b) const;
    // Runs the body with a context on the owner's window clipped to the text rectangle; nothing
    // without a window.
    template <typename Body> void WithContext(Body body);

    FWView* owner;
    bool inDeleteRun = false;
    bool inTypingRun = false;
    std::string undoText;
    std::string text;
    int32_t selStart = 0;
    int32_t selEnd = 0;
    int32_t anchor = 0;
    bool active = false;
    bool caretShown = false;
    int32_t lastToggle = 0;
    FWFontSpec font;
    int32_t lineHeight = 0;
    int32_t ascent = 0;
    FWRect textRect;
    int32_t lastClickTime = 0;
    int32_t lastClickWordStart = -1;
    int32_t lastClickWordEnd = -1;
};
