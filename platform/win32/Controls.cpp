// The standard controls: push buttons, check boxes and radio buttons, single-line edit fields, static
// texts and pictures, drop-down list combo boxes and list boxes. Each keeps its state with its window,
// draws itself with the layer's GDI and tells its parent of changes through WM_COMMAND.
#include "platform/win32/Win32Controls.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/internal/Dialogs.h"
#include "platform/win32/internal/Layer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr COLORREF kFace = RGB(204, 204, 204);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kHighlight = RGB(0, 0, 128);
constexpr COLORREF kGreyText = RGB(128, 128, 128);

HFONT UiFont() { return GetStockObject(DEFAULT_GUI_FONT); }

template <class T>
T* StateOf(HWND hwnd) {
    return static_cast<T*>(hwnd->control.get());
}

void Notify(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (parent) SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

int TextWidth(const std::string& text) {
    if (text.empty()) return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, UiFont());
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.data(), int(text.size()), &size);
    DeleteDC(dc);
    return size.cx;
}

int LineHeight() {
    static int height = 0;
    if (height == 0) {
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, UiFont());
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        DeleteDC(dc);
        height = std::max(1, int(tm.tmHeight)) + 2;
    }
    return height;
}

void Fill(HDC dc, RECT r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void Frame(HDC dc, RECT r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

void Text(HDC dc, const std::string& text, RECT r, UINT format, COLORREF colour) {
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), int(text.size()), &r, format | DT_NOPREFIX);
}

// Painting on the window's own surface, with the interface font selected.
struct Paint {
    HWND hwnd;
    PAINTSTRUCT ps{};
    HDC dc;
    RECT client{};
    explicit Paint(HWND h) : hwnd(h), dc(BeginPaint(h, &ps)) {
        SelectObject(dc, UiFont());
        GetClientRect(h, &client);
    }
    ~Paint() { EndPaint(hwnd, &ps); }
};

bool Disabled(HWND hwnd) { return (hwnd->style & WS_DISABLED) != 0; }
bool ShiftDown() { return GetKeyState(VK_SHIFT) < 0; }
bool ControlDown() { return GetKeyState(VK_CONTROL) < 0; }

LRESULT CopyOut(const std::string& text, LPARAM buffer) {
    if (!buffer) return LRESULT(text.size());
    std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return LRESULT(text.size());
}

// ---- buttons ----

struct ButtonState {
    bool pressed = false;
    WPARAM check = BST_UNCHECKED;
};

void ClickButton(HWND hwnd) {
    ButtonState* s = StateOf<ButtonState>(hwnd);
    DWORD type = hwnd->style & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX) s->check = s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON) {
        if (HWND parent = GetParent(hwnd))
            for (HWND sibling : parent->children)
                if (sibling != hwnd && sibling->className == WC_BUTTON && (sibling->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
                    StateOf<ButtonState>(sibling)->check = BST_UNCHECKED;
                    InvalidateRect(sibling, nullptr, TRUE);
                }
        s->check = BST_CHECKED;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, BN_CLICKED);
}

void PaintButton(HWND hwnd) {
    ButtonState* s = StateOf<ButtonState>(hwnd);
    Paint p(hwnd);
    DWORD type = hwnd->style & BS_TYPEMASK;
    COLORREF textColour = Disabled(hwnd) ? kGreyText : kBlack;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        Fill(p.dc, p.client, s->pressed ? RGB(160, 160, 160) : RGB(224, 224, 224));
        Frame(p.dc, p.client, kBlack);
        if (type == BS_DEFPUSHBUTTON || GetFocus() == hwnd) {
            RECT inner{p.client.left + 1, p.client.top + 1, p.client.right - 1, p.client.bottom - 1};
            Frame(p.dc, inner, kBlack);
        }
        Text(p.dc, hwnd->text, p.client, DT_CENTER | DT_VCENTER | DT_SINGLELINE, textColour);
        return;
    }
    Fill(p.dc, p.client, kFace);
    if (type == BS_GROUPBOX) {
        RECT box{p.client.left, p.client.top + LineHeight() / 2, p.client.right, p.client.bottom};
        Frame(p.dc, box, kGreyText);
        RECT label{8, 0, 8 + TextWidth(hwnd->text) + 4, LineHeight()};
        Fill(p.dc, label, kFace);
        Text(p.dc, hwnd->text, RECT{10, 0, p.client.right, LineHeight()}, DT_LEFT | DT_SINGLELINE, textColour);
        return;
    }
    int box = 13;
    int top = (p.client.bottom - box) / 2;
    RECT mark{0, top, box, top + box};
    Fill(p.dc, mark, kWhite);
    Frame(p.dc, mark, kBlack);
    if (s->check == BST_CHECKED) {
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            Fill(p.dc, RECT{4, top + 4, box - 4, top + box - 4}, kBlack);
        } else {
            HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
            HGDIOBJ old = SelectObject(p.dc, pen);
            MoveToEx(p.dc, 3, top + 3, nullptr);
            LineTo(p.dc, box - 3, top + box - 3);
            MoveToEx(p.dc, box - 4, top + 3, nullptr);
            LineTo(p.dc, 2, top + box - 3);
            SelectObject(p.dc, old);
            DeleteObject(pen);
        }
    }
    Text(p.dc, hwnd->text, RECT{box + 4, 0, p.client.right, p.client.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE, textColour);
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ButtonState* s = StateOf<ButtonState>(hwnd);
    switch (message) {
        case WM_CREATE: hwnd->control = std::make_shared<ButtonState>(); return 0;
        case BM_GETCHECK: return s ? LRESULT(s->check) : 0;
        case BM_SETCHECK:
            if (s) s->check = wParam;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case BM_CLICK: ClickButton(hwnd); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (Disabled(hwnd)) return 0;
            s->pressed = true;
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_LBUTTONUP: {
            if (!s->pressed) return 0;
            s->pressed = false;
            ReleaseCapture();
            InvalidateRect(hwnd, nullptr, TRUE);
            RECT r;
            GetClientRect(hwnd, &r);
            int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            if (x >= 0 && y >= 0 && x < r.right && y < r.bottom) ClickButton(hwnd);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == WPARAM(VK_SPACE) && !Disabled(hwnd)) ClickButton(hwnd);
            return 0;
        case WM_SETTEXT:
            DefWindowProcA(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: PaintButton(hwnd); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// ---- statics ----

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT:
            DefWindowProcA(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            Paint p(hwnd);
            DWORD type = hwnd->style & SS_TYPEMASK;
            if (type == SS_BITMAP) return 0;   // a picture area shows what its owner draws
            Fill(p.dc, p.client, kFace);
            UINT format = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
            Text(p.dc, hwnd->text, p.client, format | DT_WORDBREAK, Disabled(hwnd) ? kGreyText : kBlack);
            return 0;
        }
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// ---- edit fields ----

struct EditState {
    int anchor = 0, caret = 0;   // the selection runs between them
    int scroll = 0;              // the first character shown
    size_t limit = 30000;
};

int Low(const EditState& s) { return std::min(s.anchor, s.caret); }
int High(const EditState& s) { return std::max(s.anchor, s.caret); }

void KeepCaretShown(HWND hwnd, EditState& s) {
    RECT r;
    GetClientRect(hwnd, &r);
    int width = std::max(1, int(r.right) - 4);
    if (s.caret < s.scroll) s.scroll = s.caret;
    while (s.scroll < s.caret && TextWidth(hwnd->text.substr(size_t(s.scroll), size_t(s.caret - s.scroll))) > width) ++s.scroll;
}

void ReplaceSelection(HWND hwnd, const std::string& insert, bool notify) {
    EditState& s = *StateOf<EditState>(hwnd);
    int lo = Low(s), hi = High(s);
    std::string add = insert;
    size_t room = s.limit > hwnd->text.size() - size_t(hi - lo) ? s.limit - (hwnd->text.size() - size_t(hi - lo)) : 0;
    if (add.size() > room) add.resize(room);
    hwnd->text.replace(size_t(lo), size_t(hi - lo), add);
    s.anchor = s.caret = lo + int(add.size());
    KeepCaretShown(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (notify) Notify(hwnd, EN_CHANGE);
}

std::string ClipboardText(HWND hwnd) {
    std::string text;
    if (!OpenClipboard(hwnd)) return text;
    if (HGLOBAL block = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            text = p;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    return text;
}

void CopySelection(HWND hwnd) {
    EditState& s = *StateOf<EditState>(hwnd);
    if (Low(s) == High(s) || !OpenClipboard(hwnd)) return;
    std::string part = hwnd->text.substr(size_t(Low(s)), size_t(High(s) - Low(s)));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GHND, part.size() + 1);
    std::memcpy(GlobalLock(block), part.c_str(), part.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

int CharacterAt(HWND hwnd, const EditState& s, int x) {
    int best = s.scroll;
    for (int i = s.scroll; i <= int(hwnd->text.size()); ++i) {
        int w = 2 + TextWidth(hwnd->text.substr(size_t(s.scroll), size_t(i - s.scroll)));
        if (w > x) {
            int previous = i > s.scroll ? 2 + TextWidth(hwnd->text.substr(size_t(s.scroll), size_t(i - 1 - s.scroll))) : 2;
            return x - previous < w - x ? std::max(s.scroll, i - 1) : i;
        }
        best = i;
    }
    return best;
}

void MoveCaret(HWND hwnd, EditState& s, int to) {
    to = std::clamp(to, 0, int(hwnd->text.size()));
    s.caret = to;
    if (!ShiftDown()) s.anchor = to;
    KeepCaretShown(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void PaintEdit(HWND hwnd) {
    EditState& s = *StateOf<EditState>(hwnd);
    Paint p(hwnd);
    Fill(p.dc, p.client, Disabled(hwnd) ? kFace : kWhite);
    int height = LineHeight() - 2;
    int top = std::max(0, (int(p.client.bottom) - height) / 2);
    std::string shown = hwnd->text.substr(size_t(std::min(s.scroll, int(hwnd->text.size()))));
    auto xOf = [&](int index) { return 2 + TextWidth(hwnd->text.substr(size_t(s.scroll), size_t(std::max(0, index - s.scroll)))); };
    Text(p.dc, shown, RECT{2, top, p.client.right + 1000, top + height}, DT_LEFT | DT_SINGLELINE, kBlack);
    bool focused = GetFocus() == hwnd;
    if (focused && Low(s) != High(s)) {
        int a = xOf(std::max(Low(s), s.scroll)), b = xOf(High(s));
        Fill(p.dc, RECT{a, top, b, top + height}, kHighlight);
        std::string part = hwnd->text.substr(size_t(std::max(Low(s), s.scroll)), size_t(High(s) - std::max(Low(s), s.scroll)));
        Text(p.dc, part, RECT{a, top, b + 1000, top + height}, DT_LEFT | DT_SINGLELINE, kWhite);
    }
    if (focused) Fill(p.dc, RECT{xOf(s.caret), top, xOf(s.caret) + 1, top + height}, kBlack);
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState* s = StateOf<EditState>(hwnd);
    switch (message) {
        case WM_CREATE: hwnd->control = std::make_shared<EditState>(); return 0;
        case WM_CHAR: {
            int c = int(wParam & 0xFF);
            if (Disabled(hwnd)) return 0;
            if (c == 8) {
                if (Low(*s) == High(*s) && Low(*s) > 0) s->anchor = Low(*s) - 1, s->caret = s->anchor + 1;
                if (Low(*s) != High(*s)) ReplaceSelection(hwnd, "", true);
                return 0;
            }
            if (c == 0x18) return SendMessageA(hwnd, WM_CUT, 0, 0);
            if (c == 0x03) return SendMessageA(hwnd, WM_COPY, 0, 0);
            if (c == 0x16) return SendMessageA(hwnd, WM_PASTE, 0, 0);
            if (c == 0x01) {
                s->anchor = 0;
                s->caret = int(hwnd->text.size());
                InvalidateRect(hwnd, nullptr, TRUE);
                return 0;
            }
            if (c < 0x20 || c == 0x7F) return 0;
            ReplaceSelection(hwnd, std::string(1, char(c)), true);
            return 0;
        }
        case WM_KEYDOWN:
            switch (int(wParam)) {
                case VK_DELETE:
                    if (Low(*s) == High(*s) && Low(*s) < int(hwnd->text.size())) s->anchor = Low(*s), s->caret = s->anchor + 1;
                    if (Low(*s) != High(*s)) ReplaceSelection(hwnd, "", true);
                    return 0;
                case VK_LEFT: MoveCaret(hwnd, *s, s->caret - 1); return 0;
                case VK_RIGHT: MoveCaret(hwnd, *s, s->caret + 1); return 0;
                case VK_HOME: MoveCaret(hwnd, *s, 0); return 0;
                case VK_END: MoveCaret(hwnd, *s, int(hwnd->text.size())); return 0;
                default: return 0;
            }
        case WM_CUT:
            CopySelection(hwnd);
            if (Low(*s) != High(*s)) ReplaceSelection(hwnd, "", true);
            return 0;
        case WM_COPY: CopySelection(hwnd); return 0;
        case WM_CLEAR:
            if (Low(*s) != High(*s)) ReplaceSelection(hwnd, "", true);
            return 0;
        case WM_PASTE: {
            std::string text = ClipboardText(hwnd);
            if (!text.empty() || Low(*s) != High(*s)) ReplaceSelection(hwnd, text, true);
            return 0;
        }
        case EM_GETSEL: {
            DWORD lo = DWORD(Low(*s)), hi = DWORD(High(*s));
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = lo;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = hi;
            return LRESULT(DWORD(std::min<DWORD>(lo, 0xFFFF) | (std::min<DWORD>(hi, 0xFFFF) << 16)));
        }
        case EM_SETSEL: {
            int size = int(hwnd->text.size());
            int start = int(LONG(wParam)), end = int(LONG(lParam));
            if (start == -1) {
                s->anchor = s->caret;
            } else {
                if (end < 0 || end > size) end = size;
                s->anchor = std::clamp(start, 0, size);
                s->caret = end;
            }
            KeepCaretShown(hwnd, *s);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case EM_REPLACESEL:
            ReplaceSelection(hwnd, lParam ? reinterpret_cast<const char*>(lParam) : "", true);
            return 0;
        case EM_LIMITTEXT:
            s->limit = wParam ? size_t(wParam) : 30000;
            return 0;
        case WM_SETTEXT: {
            std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            if (text.size() > s->limit) text.resize(s->limit);
            hwnd->text = text;
            s->anchor = s->caret = s->scroll = 0;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (Disabled(hwnd)) return 0;
            SetFocus(hwnd);
            MoveCaret(hwnd, *s, CharacterAt(hwnd, *s, GET_X_LPARAM(lParam)));
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: PaintEdit(hwnd); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// ---- item lists shared by the combo box and the list box ----

struct Items {
    std::vector<std::string> texts;
    std::vector<LPARAM> data;
    int Count() const { return int(texts.size()); }
    bool Valid(WPARAM index) const { return LONG(index) >= 0 && LONG(index) < Count(); }
    int Insert(int at, const char* text) {
        if (at < 0 || at > Count()) at = Count();
        texts.insert(texts.begin() + at, text ? text : "");
        data.insert(data.begin() + at, 0);
        return at;
    }
    void Erase(int at) {
        texts.erase(texts.begin() + at);
        data.erase(data.begin() + at);
    }
    void Clear() {
        texts.clear();
        data.clear();
    }
};

// ---- combo boxes (drop-down lists) ----

struct ComboState {
    Items items;
    int selection = -1;
    bool dropped = false;
    int closedHeight = 20;
    int droppedHeight = 200;
};

void Drop(HWND hwnd, bool open) {
    ComboState& s = *StateOf<ComboState>(hwnd);
    if (s.dropped == open) return;
    s.dropped = open;
    int rows = std::max(1, s.items.Count());
    int listHeight = std::min(std::max(LineHeight(), s.droppedHeight - s.closedHeight), rows * LineHeight() + 2);
    int width = hwnd->rect.width();
    if (open) {
        SetWindowPos(hwnd, HWND_TOP, 0, 0, width, s.closedHeight + listHeight, SWP_NOMOVE | SWP_NOACTIVATE);
        SetCapture(hwnd);
    } else {
        if (GetCapture() == hwnd) ReleaseCapture();
        SetWindowPos(hwnd, nullptr, 0, 0, width, s.closedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

void PickComboItem(HWND hwnd, int index) {
    ComboState& s = *StateOf<ComboState>(hwnd);
    if (index < 0 || index >= s.items.Count()) return;
    s.selection = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, CBN_SELCHANGE);
}

void PaintCombo(HWND hwnd) {
    ComboState& s = *StateOf<ComboState>(hwnd);
    Paint p(hwnd);
    RECT box{0, 0, p.client.right, s.closedHeight};
    Fill(p.dc, box, Disabled(hwnd) ? kFace : kWhite);
    Frame(p.dc, box, kBlack);
    int arrow = s.closedHeight;
    RECT button{p.client.right - arrow, 0, p.client.right, s.closedHeight};
    Fill(p.dc, RECT{button.left + 1, 1, button.right - 1, s.closedHeight - 1}, RGB(224, 224, 224));
    Frame(p.dc, button, kBlack);
    int cx = (button.left + button.right) / 2, cy = s.closedHeight / 2;
    for (int i = 0; i < 4; ++i) Fill(p.dc, RECT{cx - 3 + i, cy - 2 + i, cx + 4 - i, cy - 1 + i}, kBlack);
    bool focused = GetFocus() == hwnd;
    if (s.selection >= 0 && s.selection < s.items.Count()) {
        RECT textBox{3, 2, button.left - 2, s.closedHeight - 2};
        if (focused) Fill(p.dc, textBox, kHighlight);
        Text(p.dc, s.items.texts[size_t(s.selection)], textBox, DT_LEFT | DT_VCENTER | DT_SINGLELINE, focused ? kWhite : kBlack);
    }
    if (!s.dropped) return;
    RECT list{0, s.closedHeight, p.client.right, p.client.bottom};
    Fill(p.dc, list, kWhite);
    Frame(p.dc, list, kBlack);
    for (int i = 0; i < s.items.Count(); ++i) {
        int top = s.closedHeight + 1 + i * LineHeight();
        if (top >= p.client.bottom - 1) break;
        RECT row{1, top, p.client.right - 1, std::min<int>(top + LineHeight(), p.client.bottom - 1)};
        if (i == s.selection) Fill(p.dc, row, kHighlight);
        Text(p.dc, s.items.texts[size_t(i)], RECT{row.left + 2, row.top, row.right, row.bottom},
             DT_LEFT | DT_VCENTER | DT_SINGLELINE, i == s.selection ? kWhite : kBlack);
    }
}

LRESULT ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboState* s = StateOf<ComboState>(hwnd);
    switch (message) {
        case WM_CREATE: {
            auto state = std::make_shared<ComboState>();
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            state->closedHeight = LineHeight() + 6;
            state->droppedHeight = std::max(cs ? cs->cy : 0, state->closedHeight + LineHeight());
            hwnd->control = state;
            // The height given at creation is that of the open list; closed, the box shows one line.
            SetWindowPos(hwnd, nullptr, 0, 0, cs ? cs->cx : hwnd->rect.width(), state->closedHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case CB_ADDSTRING: return s->items.Insert(-1, reinterpret_cast<const char*>(lParam));
        case CB_INSERTSTRING: return s->items.Insert(int(LONG(wParam)), reinterpret_cast<const char*>(lParam));
        case CB_DELETESTRING:
            if (!s->items.Valid(wParam)) return CB_ERR;
            s->items.Erase(int(wParam));
            if (s->selection >= s->items.Count()) s->selection = -1;
            InvalidateRect(hwnd, nullptr, TRUE);
            return s->items.Count();
        case CB_GETCOUNT: return s->items.Count();
        case CB_GETCURSEL: return s->selection;
        case CB_SETCURSEL:
            InvalidateRect(hwnd, nullptr, TRUE);
            if (!s->items.Valid(wParam)) {
                s->selection = -1;
                return CB_ERR;
            }
            s->selection = int(wParam);
            return s->selection;
        case CB_GETLBTEXT: return s->items.Valid(wParam) ? CopyOut(s->items.texts[wParam], lParam) : CB_ERR;
        case CB_GETLBTEXTLEN: return s->items.Valid(wParam) ? LRESULT(s->items.texts[wParam].size()) : CB_ERR;
        case CB_RESETCONTENT:
            s->items.Clear();
            s->selection = -1;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case CB_SETITEMDATA:
            if (!s->items.Valid(wParam)) return CB_ERR;
            s->items.data[wParam] = lParam;
            return 0;
        case CB_GETITEMDATA: return s->items.Valid(wParam) ? s->items.data[wParam] : CB_ERR;
        case CB_SHOWDROPDOWN: Drop(hwnd, wParam != 0); return TRUE;
        case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (Disabled(hwnd)) return 0;
            SetFocus(hwnd);
            if (!s->dropped) {
                Drop(hwnd, true);
                return 0;
            }
            int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            RECT r;
            GetClientRect(hwnd, &r);
            Drop(hwnd, false);
            if (x >= 0 && x < r.right && y >= s->closedHeight && y < r.bottom)
                PickComboItem(hwnd, (y - s->closedHeight - 1) / LineHeight());
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == WPARAM(VK_DOWN)) PickComboItem(hwnd, std::min(s->items.Count() - 1, s->selection + 1));
            if (wParam == WPARAM(VK_UP)) PickComboItem(hwnd, std::max(0, s->selection - 1));
            return 0;
        case WM_KILLFOCUS:
            Drop(hwnd, false);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: PaintCombo(hwnd); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// ---- list boxes ----

struct ListState {
    Items items;
    std::vector<bool> selected;
    int caret = -1, anchor = -1;
    int top = 0;
};

bool Multiple(HWND hwnd) { return (hwnd->style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0; }

int VisibleRows(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, int(r.bottom) / LineHeight());
}

void ShowRow(HWND hwnd, ListState& s, int row) {
    if (row < 0) return;
    if (row < s.top) s.top = row;
    if (row >= s.top + VisibleRows(hwnd)) s.top = row - VisibleRows(hwnd) + 1;
}

void SelectOnly(ListState& s, int row) {
    std::fill(s.selected.begin(), s.selected.end(), false);
    if (row >= 0 && row < s.items.Count()) s.selected[size_t(row)] = true;
}

int FirstSelected(const ListState& s) {
    for (int i = 0; i < s.items.Count(); ++i)
        if (s.selected[size_t(i)]) return i;
    return -1;
}

void ClickRow(HWND hwnd, ListState& s, int row, bool notifyDouble) {
    if (row < 0 || row >= s.items.Count()) return;
    if (Multiple(hwnd) && ControlDown()) {
        s.selected[size_t(row)] = !s.selected[size_t(row)];
        s.anchor = row;
    } else if (Multiple(hwnd) && ShiftDown() && s.anchor >= 0) {
        SelectOnly(s, -1);
        for (int i = std::min(s.anchor, row); i <= std::max(s.anchor, row); ++i) s.selected[size_t(i)] = true;
    } else {
        SelectOnly(s, row);
        s.anchor = row;
    }
    s.caret = row;
    ShowRow(hwnd, s, row);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (hwnd->style & LBS_NOTIFY) {
        Notify(hwnd, LBN_SELCHANGE);
        if (notifyDouble && Win32_IsLive(hwnd)) Notify(hwnd, LBN_DBLCLK);
    }
}

void PaintList(HWND hwnd) {
    ListState& s = *StateOf<ListState>(hwnd);
    Paint p(hwnd);
    Fill(p.dc, p.client, kWhite);
    int rows = VisibleRows(hwnd);
    bool scrolls = s.items.Count() > rows;
    int right = scrolls ? p.client.right - 12 : p.client.right;
    for (int i = s.top; i < s.items.Count() && i < s.top + rows + 1; ++i) {
        int top = (i - s.top) * LineHeight();
        RECT row{0, top, right, top + LineHeight()};
        bool on = s.selected[size_t(i)];
        if (on) Fill(p.dc, row, kHighlight);
        Text(p.dc, s.items.texts[size_t(i)], RECT{row.left + 3, row.top, row.right, row.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
             on ? kWhite : kBlack);
    }
    if (scrolls) {
        RECT bar{right, 0, p.client.right, p.client.bottom};
        Fill(p.dc, bar, RGB(224, 224, 224));
        int height = std::max(8, int(p.client.bottom) * rows / s.items.Count());
        int top = (int(p.client.bottom) - height) * s.top / std::max(1, s.items.Count() - rows);
        Fill(p.dc, RECT{right + 2, top, p.client.right - 2, top + height}, kGreyText);
    }
}

LRESULT ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListState* s = StateOf<ListState>(hwnd);
    auto changed = [&] {
        s->selected.resize(size_t(s->items.Count()), false);
        s->top = std::clamp(s->top, 0, std::max(0, s->items.Count() - 1));
        InvalidateRect(hwnd, nullptr, TRUE);
    };
    switch (message) {
        case WM_CREATE: hwnd->control = std::make_shared<ListState>(); return 0;
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            int at = s->items.Insert(message == LB_ADDSTRING ? -1 : int(LONG(wParam)), reinterpret_cast<const char*>(lParam));
            s->selected.insert(s->selected.begin() + at, false);
            changed();
            return at;
        }
        case LB_DELETESTRING:
            if (!s->items.Valid(wParam)) return LB_ERR;
            s->items.Erase(int(wParam));
            s->selected.erase(s->selected.begin() + LONG(wParam));
            changed();
            return s->items.Count();
        case LB_RESETCONTENT:
            s->items.Clear();
            s->selected.clear();
            s->caret = s->anchor = -1;
            s->top = 0;
            changed();
            return 0;
        case LB_GETCOUNT: return s->items.Count();
        case LB_GETTEXT: return s->items.Valid(wParam) ? CopyOut(s->items.texts[wParam], lParam) : LB_ERR;
        case LB_GETTEXTLEN: return s->items.Valid(wParam) ? LRESULT(s->items.texts[wParam].size()) : LB_ERR;
        case LB_SETITEMDATA:
            if (!s->items.Valid(wParam)) return LB_ERR;
            s->items.data[wParam] = lParam;
            return 0;
        case LB_GETITEMDATA: return s->items.Valid(wParam) ? s->items.data[wParam] : LB_ERR;
        case LB_GETCURSEL: return Multiple(hwnd) ? s->caret : FirstSelected(*s);
        case LB_SETCURSEL:
            if (Multiple(hwnd)) return LB_ERR;
            SelectOnly(*s, s->items.Valid(wParam) ? int(wParam) : -1);
            s->caret = s->items.Valid(wParam) ? int(wParam) : -1;
            ShowRow(hwnd, *s, s->caret);
            changed();
            return s->items.Valid(wParam) ? LRESULT(wParam) : LB_ERR;
        case LB_GETSEL: return s->items.Valid(wParam) ? (s->selected[wParam] ? 1 : 0) : LB_ERR;
        case LB_SETSEL:
            if (!Multiple(hwnd)) return LB_ERR;
            if (LONG(lParam) == -1) std::fill(s->selected.begin(), s->selected.end(), wParam != 0);
            else if (s->items.Valid(WPARAM(lParam))) s->selected[size_t(lParam)] = wParam != 0;
            else return LB_ERR;
            changed();
            return 0;
        case LB_GETSELCOUNT:
            if (!Multiple(hwnd)) return LB_ERR;
            return LRESULT(std::count(s->selected.begin(), s->selected.end(), true));
        case LB_GETSELITEMS: {
            if (!Multiple(hwnd)) return LB_ERR;
            int* out = reinterpret_cast<int*>(lParam);
            int n = 0;
            for (int i = 0; i < s->items.Count() && n < int(wParam); ++i)
                if (s->selected[size_t(i)]) out[n++] = i;
            return n;
        }
        case LB_GETTOPINDEX: return s->top;
        case LB_SETTOPINDEX:
            if (!s->items.Valid(wParam)) return LB_ERR;
            s->top = int(wParam);
            changed();
            return 0;
        case LB_FINDSTRINGEXACT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            for (int i = 0; text && i < s->items.Count(); ++i)
                if (strcasecmp(s->items.texts[size_t(i)].c_str(), text) == 0) return i;
            return LB_ERR;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (Disabled(hwnd)) return 0;
            SetFocus(hwnd);
            RECT r;
            GetClientRect(hwnd, &r);
            int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            int rows = VisibleRows(hwnd);
            if (s->items.Count() > rows && x >= r.right - 12) {   // the scroll bar pages
                int maxTop = s->items.Count() - rows;
                s->top = std::clamp(y < r.bottom / 2 ? s->top - rows : s->top + rows, 0, maxTop);
                InvalidateRect(hwnd, nullptr, TRUE);
                return 0;
            }
            ClickRow(hwnd, *s, s->top + y / LineHeight(), message == WM_LBUTTONDBLCLK);
            return 0;
        }
        case WM_KEYDOWN: {
            int row = s->caret;
            switch (int(wParam)) {
                case VK_UP: row = std::max(0, row - 1); break;
                case VK_DOWN: row = std::min(s->items.Count() - 1, row + 1); break;
                case VK_HOME: row = 0; break;
                case VK_END: row = s->items.Count() - 1; break;
                case VK_PRIOR: row = std::max(0, row - VisibleRows(hwnd)); break;
                case VK_NEXT: row = std::min(s->items.Count() - 1, row + VisibleRows(hwnd)); break;
                default: return 0;
            }
            if (row >= 0 && row < s->items.Count()) ClickRow(hwnd, *s, row, false);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: PaintList(hwnd); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

const char* Win32_StandardClass(const char* name) {
    struct Standard {
        const char* name;
        WNDPROC proc;
        UINT style;
    };
    static const Standard standards[] = {
        {WC_BUTTON, ButtonProc, CS_DBLCLKS},   {WC_EDIT, EditProc, CS_DBLCLKS},
        {WC_STATIC, StaticProc, 0},            {WC_COMBOBOX, ComboProc, CS_DBLCLKS},
        {WC_LISTBOX, ListProc, CS_DBLCLKS},    {WC_DIALOG, Win32_DialogProcOfLayer, CS_DBLCLKS},
    };
    if (!name) return nullptr;
    for (const Standard& entry : standards) {
        if (strcasecmp(entry.name, name) != 0) continue;
        auto& classes = Win32_Layer().classes;
        if (!classes.count(entry.name)) {
            WNDCLASSA wc{};
            wc.style = entry.style;
            wc.lpfnWndProc = entry.proc;
            wc.lpszClassName = entry.name;
            RegisterClassA(&wc);
        }
        return entry.name;
    }
    return nullptr;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    if (!Win32_IsLive(hwnd)) return FALSE;
    BOOL wasDisabled = (hwnd->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable) hwnd->style &= ~WS_DISABLED;
    else hwnd->style |= WS_DISABLED;
    InvalidateRect(hwnd, nullptr, TRUE);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) { return Win32_IsLive(hwnd) && !(hwnd->style & WS_DISABLED) ? TRUE : FALSE; }
