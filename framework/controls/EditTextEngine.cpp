// The field's editing core: selection drawing by exclusive highlighting, the exclusive-or caret, keys
// with their undo runs, clicks and word selection by the word-break tables.
//
// Sections: acceptance; text and selection; drawing; keys; clicks; words.
#include "framework/controls/EditTextEngine.h"

#include "framework/app/FWColor.h"
#include "framework/app/FWEvent.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWView.h"
#include "framework/app/FWWindow.h"
#include "framework/controls/ControlSupport.h"
#include "framework/util/REScanner.h"

#include <algorithm>
#include <cstdlib>

// ---- acceptance ------------------------------------------------------------------------------------

bool EditTextFilter::Accept(const FWString&) { return true; }

bool FW_AcceptEditedText(const FWString& text, REScanner* scanner, bool scanMode, EditTextFilter* filter) {
    if (scanner) return scanMode ? scanner->IsTokenList(text) : scanner->IsOneToken(text);
    if (filter) return filter->Accept(text);
    return true;
}

namespace {
bool Accepts(const std::string& text, REScanner* scanner, bool scanMode, EditTextFilter* filter) {
    FWDynamicString candidate;
    candidate.Append(text.data(), uint32_t(text.size()));
    return FW_AcceptEditedText(candidate, scanner, scanMode, filter);
}
}  // namespace

// ---- text and selection ------------------------------------------------------------------------------

EditTextEngine::EditTextEngine(FWView* owner) : owner(owner), textRect(0, 0, 10, 10) {
    const FWFontMetrics metrics = FWFontSpec::GetMetrics(font);
    ascent = metrics.ascent;
    lineHeight = metrics.ascent + metrics.descent;
}

void EditTextEngine::SetText(const char* characters, int32_t length) {
    text.assign(characters ? characters : "", characters && length > 0 ? size_t(length) : 0);
    const int32_t n = GetLength();
    if (n < selStart) selStart = selEnd = n;
    else if (n < selEnd) selEnd = n;
    anchor = std::min(anchor, n);
}

void EditTextEngine::Replace(const std::string& newText, int32_t caret) {
    text = newText;
    selStart = selEnd = anchor = std::clamp(caret, 0, GetLength());
}

template <typename Body> void EditTextEngine::WithContext(Body body) {
    if (!owner || !FW_NativeWindowOf(*owner)) return;
    FWDrawContext context(owner);
    FWClipSaver clip(context);
    context.SetClipRect(&textRect);
    body(context);
}

FWRect EditTextEngine::SelectionRect(int32_t a, int32_t b) const {
    FWRect r;
    r.top = textRect.top;
    r.bottom = int16_t(textRect.top + lineHeight);
    r.left = int16_t(textRect.left + PrefixWidth(a));
    r.right = b >= GetLength() ? textRect.right : int16_t(textRect.left + PrefixWidth(b));
    return r;
}

void EditTextEngine::SetSelection(int32_t a, int32_t b) {
    if (a == selStart && b == selEnd) return;
    if (!active) {
        selStart = a;
        selEnd = b;
        anchor = a;
        return;
    }
    WithContext([&](FWDrawContext& c) {
        const bool wasCaret = selStart == selEnd;
        const bool toCaret = a == b;
        if (wasCaret && caretShown) DrawCaret(c);
        if (!wasCaret && toCaret) HighlightRange(c, selStart, selEnd);
        if (!wasCaret && !toCaret) {
            // Only the strips between the old and the new edges change.
            const FWRect oldR = SelectionRect(selStart, selEnd), newR = SelectionRect(a, b);
            for (auto [x1, x2] : {std::pair{oldR.left, newR.left}, std::pair{oldR.right, newR.right}}) {
                if (x1 == x2) continue;
                FWRect strip(std::min(x1, x2), oldR.top, std::max(x1, x2), oldR.bottom);
                c.HiliteRect(strip, [] { FWColor32 t; FW_GetSystemTextColor(t); return t; }(), FW_White);
            }
        }
        if (wasCaret && !toCaret) HighlightRange(c, a, b);
        selStart = a;
        selEnd = b;
        if (toCaret) {
            anchor = a;
            DrawCaret(c);
            lastToggle = FW_TickCount();
        }
    });
    if (!owner || !FW_NativeWindowOf(*owner)) {
        selStart = a;
        selEnd = b;
        if (a == b) anchor = a;
    }
    caretShown = true;
}

// ---- drawing ---------------------------------------------------------------------------------------

int32_t EditTextEngine::PrefixWidth(int32_t n) const {
    n = std::clamp(n, 0, GetLength());
    return n == 0 ? 0 : FWFontSpec::TextWidth(font, text.data(), n);
}

void EditTextEngine::HighlightRange(FWDrawContext& c, int32_t a, int32_t b) {
    if (a == b) return;
    FWColor32 textColour;
    FW_GetSystemTextColor(textColour);
    c.HiliteRect(SelectionRect(a, b), textColour, FW_White);
}

void EditTextEngine::DrawCaret(FWDrawContext& c) {
    FWPenModeSaver pen(c);
    FWColorSaver colours(c, FWColorSaver::Keep::kForegroundOnly);
    c.SetForeColor(FW_Black);
    c.SetPenMode(1);
    const int32_t h = textRect.left + PrefixWidth(selStart);
    c.MoveTo(h, textRect.top);
    c.LineTo(h, textRect.top + lineHeight - 1);
}

void EditTextEngine::Draw(FWDrawContext& c, bool drawCaret) {
    FWFontSaver fontSaver(c);
    FWClipSaver clip(c);
    FWColorSaver colours(c);
    FWPenModeSaver pen(c);
    c.SetClipRect(&textRect);
    c.SetBackColor(FW_White);
    c.SetPenMode(0);
    c.EraseRect(&textRect);
    c.SetFont(font);
    FWDynamicString shown;
    CopyText(shown);
    c.MoveTo(textRect.left + 1, textRect.top + ascent);
    c.DrawString(shown);
    if (active && selStart != selEnd) {
        HighlightRange(c, selStart, selEnd);
    } else if (active && drawCaret) {
        DrawCaret(c);
        lastToggle = FW_TickCount();
        caretShown = true;
    } else {
        caretShown = false;
    }
}

void EditTextEngine::Blink() {
    if (!active || selStart != selEnd) return;
    const int32_t now = FW_TickCount();
    if (!(FW_GetCaretBlinkTicks() + lastToggle < now)) return;
    WithContext([&](FWDrawContext& c) { DrawCaret(c); });
    caretShown = !caretShown;
    lastToggle = now;
}

// ---- keys ------------------------------------------------------------------------------------------

bool EditTextEngine::HandleKey(const FWEvent& event, REScanner* scanner, bool scanMode, EditTextFilter* filter) {
    const uint8_t c = event.GetCharCode();
    const bool undoKey = c == 'z' || c == 'Z';
    if (event.IsControlDown() && !undoKey) return false;
    int32_t s = selStart, e = selEnd;
    const int32_t length = GetLength();
    const bool shift = event.IsShiftDown();

    // Navigation: the selection moves, the text stays.
    const bool home = c == kFWCharHome || c == kFWCharPageUp || c == kFWCharUp;
    const bool end = c == kFWCharEnd || c == kFWCharPageDown || c == kFWCharDown;
    if (home || end || c == kFWCharLeft || c == kFWCharRight) {
        int32_t newAnchor = -1;
        if (home && !(s == 0 && e == 0)) s = e = 0;
        if (end && !(s == length && e == length)) s = e = length;
        if (c == kFWCharLeft) {
            if (s == e) {
                if (s > 0) {
                    if (shift) newAnchor = s;
                    --s;
                    if (!shift) --e;
                }
            } else if (!shift) {
                e = s;
            } else if (s == anchor) {
                --e;
            } else if (s > 0) {
                --s;
            }
        }
        if (c == kFWCharRight) {
            if (s == e) {
                if (e < length) {
                    if (shift) newAnchor = e;
                    ++e;
                    if (!shift) ++s;
                }
            } else if (!shift) {
                s = e;
            } else if (e == anchor) {
                ++s;
            } else if (e < length) {
                ++e;
            }
        }
        const int32_t keptAnchor = anchor;
        SetSelection(s, e);
        if (newAnchor >= 0) anchor = newAnchor;
        else if (shift && s != e) anchor = keptAnchor;
        return true;
    }

    std::string t = text;
    bool changed = false;
    bool undoing = false;
    auto startRun = [&](bool deleting) {
        if (deleting ? !inDeleteRun : !inTypingRun) {
            undoText = text;
            inDeleteRun = deleting;
            inTypingRun = !deleting;
        }
    };
    if (event.IsControlDown() && undoKey) {
        t = undoText;
        s = e = int32_t(t.size());
        changed = undoing = true;
    } else if (c == kFWCharTab || c == 10 || c == kFWCharReturn) {
        return true;
    } else if (c == 8 || c == kFWCharDelete) {
        startRun(true);
        if (s != e) {
            t.erase(size_t(s), size_t(e - s));
            e = s;
            changed = true;
        } else if (c == 8 && s > 0) {
            t.erase(size_t(s - 1), 1);
            --s;
            --e;
            changed = true;
        } else if (c == kFWCharDelete && s < length) {
            t.erase(size_t(s), 1);
            changed = true;
        }
    } else if (c >= 32 && c <= 126) {
        startRun(false);
        t.replace(size_t(s), size_t(e - s), 1, char(c));
        s = e = s + 1;
        changed = true;
    } else {
        return true;   // bytes 128-255 and other controls are taken without effect
    }
    if (!changed) return true;
    // The candidate is tested before anything changes, undo included: a refused exchange keeps both
    // texts where they were, so the stored text always matches the screen.
    if (!Accepts(t, scanner, scanMode, filter)) return true;
    if (undoing) undoText = text;
    text = t;
    selStart = s;
    selEnd = e;
    anchor = s;
    WithContext([&](FWDrawContext& ctx) { Draw(ctx, true); });
    return true;
}

// ---- clicks ----------------------------------------------------------------------------------------

int32_t EditTextEngine::IndexAt(int32_t x) const {
    int32_t best = 0, bestDistance = std::abs(x);
    for (int32_t i = 1; i <= GetLength(); ++i) {
        const int32_t d = std::abs(PrefixWidth(i) - x);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void EditTextEngine::HandleClick(FWPoint point, bool shiftDown) {
    if (!active) return;
    FWWindow* window = owner ? FW_NativeWindowOf(*owner) : nullptr;
    auto indexOf = [&](FWPoint p) { return IndexAt(p.h - textRect.left); };
    auto mouseIndex = [&]() {
        FWPoint m;
        window->GetMouse(m);
        return indexOf(owner->WindowToView(m));
    };
    const int32_t index = indexOf(point);
    int32_t wordStart = 0, wordEnd = 0;
    WordRange(index, wordStart, wordEnd);
    const int32_t now = FW_TickCount();
    if (now < lastClickTime + FW_GetDoubleClickTicks() && wordStart == lastClickWordStart &&
        wordEnd == lastClickWordEnd) {
        SetSelection(wordStart, wordEnd);
        lastClickTime = 0;
        anchor = index;
        int32_t last = index;
        while (window && FW_IsButtonDown()) {
            const int32_t at = mouseIndex();
            if (at == last) continue;
            last = at;
            int32_t s = 0, e = 0;
            WordRange(at, s, e);
            if (s < wordEnd) SetSelection(s, wordEnd);
            else SetSelection(wordStart, e);
            anchor = index;
        }
        return;
    }
    lastClickTime = now;
    lastClickWordStart = wordStart;
    lastClickWordEnd = wordEnd;
    if (!shiftDown) {
        SetSelection(index, index);
        anchor = index;
    } else if (index < selStart) {
        const int32_t end = selEnd;
        SetSelection(index, end);
        anchor = end;
    } else if (index > selEnd || selEnd - index < index - selStart) {
        const int32_t start = selStart;
        SetSelection(start, index);
        anchor = start;
    } else {
        const int32_t end = selEnd;
        SetSelection(index, end);
        anchor = end;
    }
    int32_t last = index;
    while (window && FW_IsButtonDown()) {
        const int32_t at = mouseIndex();
        if (at == last) continue;
        last = at;
        const int32_t fixed = anchor;
        SetSelection(std::min(at, fixed), std::max(at, fixed));
        anchor = fixed;
    }
}

// ---- words -----------------------------------------------------------------------------------------

namespace {

// Class of a Mac Roman byte in the word-break tables; the end of the text counts as a blank.
int32_t WordClass(uint8_t c) {
    if ((c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) || (c >= 0x80 && c <= 0x9F) || c == 0xA7 ||
        (c >= 0xAE && c <= 0xAF) || (c >= 0xBE && c <= 0xBF) || (c >= 0xCB && c <= 0xCF) ||
        (c >= 0xD8 && c <= 0xD9) || (c >= 0xDE && c <= 0xDF) || (c >= 0xE5 && c <= 0xEF) || c >= 0xF1)
        return 2;
    if (c >= 0x30 && c <= 0x39) return 3;
    switch (c) {
    case 0xCA: return 1;
    case 0x2D: return 4;
    case 0x27: case 0xD5: return 5;
    case 0x24: case 0xA3: case 0xB4: case 0xDB: return 6;
    case 0x25: case 0xA2: case 0xE4: return 7;
    case 0x2C: case 0xDA: return 8;
    case 0x2E: return 9;
    case 0x00: case 0x09: case 0x20: return 10;
    case 0x0D: return 11;
    default: return 0;
    }
}

// Entries: bit 7 marks a boundary at the current position, the low seven bits are the next state,
// 0x7F stops.
constexpr uint8_t kBackward[10][12] = {
    {0x85, 0x88, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x86, 0x84, 0x87, 0x87},
    {0x7F, 0x89, 0x81, 0x82, 0x03, 0x03, 0x7F, 0x7F, 0x7F, 0x03, 0x7F, 0x7F},
    {0x7F, 0x89, 0x81, 0x82, 0x7F, 0x06, 0x85, 0x7F, 0x06, 0x86, 0x7F, 0x7F},
    {0x7F, 0x89, 0x81, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F},
    {0x7F, 0x89, 0x81, 0x82, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F},
    {0x7F, 0x89, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F},
    {0x7F, 0x89, 0x7F, 0x82, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F},
    {0x7F, 0x07, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x87, 0xFF},
    {0x85, 0x88, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x86, 0x84, 0x87, 0x7F},
    {0x85, 0x89, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x86, 0x84, 0x7F, 0x7F},
};
constexpr uint8_t kForward[11][12] = {
    {0x83, 0x80, 0x81, 0x82, 0x83, 0x83, 0x84, 0x83, 0x83, 0x84, 0x85, 0x89},
    {0xFF, 0x87, 0x81, 0x82, 0x86, 0x86, 0xFF, 0xFF, 0xFF, 0x86, 0xFF, 0xFF},
    {0xFF, 0x87, 0x81, 0x82, 0xFF, 0x88, 0xFF, 0x83, 0x88, 0x88, 0xFF, 0xFF},
    {0xFF, 0x87, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0x87, 0xFF, 0x82, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0x8A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x85, 0x89},
    {0x7F, 0x7F, 0x81, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F},
    {0x83, 0x87, 0x81, 0x82, 0x83, 0x83, 0x84, 0x83, 0x83, 0x84, 0xFF, 0xFF},
    {0x7F, 0x7F, 0x7F, 0x82, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0x7F, 0x0A, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x85, 0x89},
};

}  // namespace

void EditTextEngine::WordRange(int32_t p, int32_t& start, int32_t& end) const {
    const int32_t length = GetLength();
    p = std::clamp(p, 0, length);
    auto classAt = [&](int32_t i) { return i >= length ? 10 : WordClass(uint8_t(text[size_t(i)])); };
    start = p;
    if (p < 6) {
        start = 0;
    } else {
        int32_t state = 0;
        for (int32_t i = p; i >= 0; --i) {
            const uint8_t entry = kBackward[state][classAt(i)];
            if (entry & 0x80) start = i;
            if ((entry & 0x7F) == 0x7F) break;
            state = entry & 0x7F;
        }
    }
    for (;;) {
        end = start;
        int32_t state = 0;
        for (int32_t i = start; i <= length; ++i) {
            const uint8_t entry = kForward[state][classAt(i)];
            if (entry & 0x80) end = i;
            if ((entry & 0x7F) == 0x7F) break;
            state = entry & 0x7F;
        }
        // A scan that marks nothing past its start would never move on.
        if (end <= start && start < length) end = start + 1;
        if (end >= p || end >= length) break;
        start = end;
    }
}
