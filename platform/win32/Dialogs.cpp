// The dialog manager: dialog windows with dialog procedures, dialogs read from in-memory templates,
// modal runs, and the message box as a modal dialog of the layer.
#include "platform/win32/Win32Controls.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/MacRoman.h"
#include "platform/win32/internal/Dialogs.h"
#include "platform/win32/internal/Layer.h"

#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr COLORREF kFace = RGB(204, 204, 204);

struct DialogState {
    Win32DialogProc proc;
    bool ended = false;
    INT_PTR result = IDCANCEL;
    HFONT font = nullptr;
    bool ownsFont = false;
    int baseX = 6, baseY = 13;
    int captionHeight = 0;
    ~DialogState() {
        if (ownsFont && font) DeleteObject(font);
    }
};

DialogState* StateOf(HWND hwnd) {
    if (!Win32_IsLive(hwnd) || hwnd->className != WC_DIALOG) return nullptr;
    return static_cast<DialogState*>(hwnd->control.get());
}

int Scale(int value, int base, int divisor) {
    // Rounded to the nearest pixel, as the dialog manager does.
    long long product = (long long)value * base;
    return int(product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor));
}

bool Inside(HWND hwnd, HWND dialog) {
    for (HWND w = hwnd; w; w = w->parent)
        if (w == dialog) return true;
    return false;
}

bool IsInput(UINT message) {
    return (message >= WM_KEYDOWN && message <= WM_SYSCHAR) || (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK) ||
           message == WM_DROPFILES;
}

void Press(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Tab stops of the dialog, depth first (a child dialog's controls count as the dialog's own).
void CollectTabStops(HWND hwnd, std::vector<HWND>& out) {
    for (auto it = hwnd->children.rbegin(); it != hwnd->children.rend(); ++it) {
        HWND child = *it;
        if (!child->shown || (child->style & WS_DISABLED)) continue;
        if (child->className == WC_DIALOG) CollectTabStops(child, out);
        else if (child->style & WS_TABSTOP) out.push_back(child);
    }
}

void NextTabStop(HWND dialog, bool backwards) {
    std::vector<HWND> stops;
    CollectTabStops(dialog, stops);
    if (stops.empty()) return;
    auto at = std::find(stops.begin(), stops.end(), GetFocus());
    size_t index = at == stops.end() ? 0 : size_t(at - stops.begin());
    index = at == stops.end() ? 0 : (backwards ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size());
    SetFocus(stops[index]);
}

struct Reader {
    const uint8_t* start;
    const uint8_t* p;
    WORD Word() {
        WORD v = WORD(p[0] | (p[1] << 8));
        p += 2;
        return v;
    }
    DWORD Dword() {
        DWORD lo = Word();
        return lo | (DWORD(Word()) << 16);
    }
    void Align() {
        while ((p - start) % 4) ++p;
    }
    std::string Text() {
        std::u16string wide;
        for (WORD c = Word(); c; c = Word()) wide.push_back(char16_t(c));
        return MacRoman_FromUtf8(QString::fromUtf16(wide.data(), qsizetype(wide.size())).toStdString());
    }
    // A class or menu field: none (0), an ordinal (0xFFFF, number) or a text.
    std::string NameOrOrdinal(WORD* ordinal) {
        *ordinal = 0;
        WORD first = WORD(p[0] | (p[1] << 8));
        if (first == 0) {
            p += 2;
            return "";
        }
        if (first == 0xFFFF) {
            p += 2;
            *ordinal = Word();
            return "";
        }
        return Text();
    }
};

const char* ClassOfAtom(WORD atom) {
    switch (atom) {
        case 0x80: return WC_BUTTON;
        case 0x81: return WC_EDIT;
        case 0x82: return WC_STATIC;
        case 0x83: return WC_LISTBOX;
        case 0x85: return WC_COMBOBOX;
        default: return nullptr;
    }
}

HWND TopLevelOwner(HWND owner) { return owner && Win32_IsLive(owner) ? Win32_TopLevelOf(owner) : nullptr; }

}  // namespace

void Win32_FontBaseUnits(HFONT font, int* averageWidth, int* height) {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, alphabet, 52, &size);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    DeleteDC(dc);
    if (averageWidth) *averageWidth = std::max(1, int((size.cx / 26 + 1) / 2));
    if (height) *height = std::max(1, int(tm.tmHeight));
}

LRESULT Win32_DialogProcOfLayer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* d = StateOf(hwnd);
    if (d && d->proc) {
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 0);
        Win32DialogProc proc = d->proc;   // the procedure may end and destroy the dialog
        INT_PTR answer = proc(hwnd, message, wParam, lParam);
        if (!Win32_IsLive(hwnd)) return answer;
        if (answer) return message == WM_INITDIALOG ? answer : GetWindowLongPtrA(hwnd, DWLP_MSGRESULT);
    }
    switch (message) {
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(hwnd, &r);
            HDC dc = reinterpret_cast<HDC>(wParam);
            HBRUSH face = CreateSolidBrush(kFace);
            FillRect(dc, &r, face);
            DeleteObject(face);
            if (d && d->captionHeight > 0) {
                RECT strip{0, 0, r.right, d->captionHeight};
                HBRUSH blue = CreateSolidBrush(RGB(0, 0, 128));
                FillRect(dc, &strip, blue);
                DeleteObject(blue);
                HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
                SetTextColor(dc, RGB(255, 255, 255));
                SetBkMode(dc, TRANSPARENT);
                RECT text{6, 0, r.right - 6, d->captionHeight};
                DrawTextA(dc, hwnd->text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
                SelectObject(dc, old);
            }
            RECT edge{0, 0, r.right, r.bottom};
            if (!(hwnd->style & DS_CONTROL)) {
                HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
                FrameRect(dc, &edge, black);
                DeleteObject(black);
            }
            return 1;
        }
        case WM_SETTEXT:
            DefWindowProcA(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case WM_CLOSE: Press(hwnd, IDCANCEL); return 0;
        case WM_GETFONT: return d ? reinterpret_cast<LRESULT>(d->font) : 0;
        case WM_LBUTTONDOWN: return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

namespace {

HWND MakeDialogWindow(HWND parent, DWORD style, const std::string& caption, QRect rect, Win32DialogProc proc,
                      std::shared_ptr<DialogState> state) {
    Win32_StandardClass(WC_DIALOG);
    DWORD windowStyle = style & ~WS_VISIBLE;
    HWND container = parent;
    if (!(style & WS_CHILD) && parent) {
        // Every window of a program lives inside its top-level window.
        container = TopLevelOwner(parent);
        windowStyle |= WS_CHILD;
    }
    if (!(windowStyle & WS_CHILD)) container = nullptr;
    HWND dialog = CreateWindowExA(0, WC_DIALOG, caption.c_str(), windowStyle, rect.x(), rect.y(), rect.width(), rect.height(),
                                  container, nullptr, nullptr, nullptr);
    if (!dialog) return nullptr;
    state->proc = std::move(proc);
    dialog->control = state;
    return dialog;
}

}  // namespace

HWND Win32_CreateDialog(const void* dialogTemplate, HWND parent, Win32DialogProc proc, LPARAM initParam) {
    if (!dialogTemplate) return nullptr;
    Reader r{static_cast<const uint8_t*>(dialogTemplate), static_cast<const uint8_t*>(dialogTemplate)};
    DWORD style = r.Dword();
    r.Dword();   // extended style
    int count = r.Word();
    int x = SHORT(r.Word()), y = SHORT(r.Word()), cx = SHORT(r.Word()), cy = SHORT(r.Word());
    WORD ordinal;
    r.NameOrOrdinal(&ordinal);   // menu: dialogs of the layer have none
    r.NameOrOrdinal(&ordinal);   // class: the standard dialog class
    std::string title = r.Text();
    auto state = std::make_shared<DialogState>();
    if (style & DS_SETFONT) {
        SHORT points = SHORT(r.Word());
        std::string face = r.Text();
        LOGFONTA lf{};
        lf.lfHeight = points < 0 ? points : -LONG((points * 96 + 36) / 72);
        lf.lfWeight = FW_NORMAL;
        std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
        state->font = CreateFontIndirectA(&lf);
        state->ownsFont = true;
    } else {
        state->font = GetStockObject(DEFAULT_GUI_FONT);
    }
    Win32_FontBaseUnits(state->font, &state->baseX, &state->baseY);
    state->captionHeight = (style & WS_CAPTION) == WS_CAPTION && !(style & WS_CHILD) ? kWin32CaptionHeight : 0;
    QRect rect(Scale(x, state->baseX, 4), Scale(y, state->baseY, 8), Scale(cx, state->baseX, 4),
               Scale(cy, state->baseY, 8) + state->captionHeight);
    HWND dialog = MakeDialogWindow(parent, style, title, rect, std::move(proc), state);
    if (!dialog) return nullptr;
    HWND firstStop = nullptr;
    for (int i = 0; i < count; ++i) {
        r.Align();
        DWORD itemStyle = r.Dword();
        DWORD itemExStyle = r.Dword();
        int ix = SHORT(r.Word()), iy = SHORT(r.Word()), icx = SHORT(r.Word()), icy = SHORT(r.Word());
        int id = r.Word();
        WORD atom;
        std::string className = r.NameOrOrdinal(&atom);
        if (atom) className = ClassOfAtom(atom) ? ClassOfAtom(atom) : "";
        WORD textOrdinal;
        std::string text = r.NameOrOrdinal(&textOrdinal);
        WORD extra = r.Word();
        r.p += extra;
        // Edges are converted, so that neighbouring items meet as they do in dialog units.
        int left = Scale(ix, state->baseX, 4), top = Scale(iy, state->baseY, 8);
        int right = Scale(ix + icx, state->baseX, 4), bottom = Scale(iy + icy, state->baseY, 8);
        HWND item = CreateWindowExA(itemExStyle, className.c_str(), text.c_str(), (itemStyle | WS_CHILD) & ~WS_VISIBLE, left,
                                    top + state->captionHeight, right - left, bottom - top, dialog,
                                    reinterpret_cast<HMENU>(uintptr_t(WORD(id))), nullptr, nullptr);
        if (!item) continue;
        if (itemStyle & WS_VISIBLE) ShowWindow(item, SW_SHOWNA);
        if (!firstStop && (itemStyle & WS_TABSTOP)) firstStop = item;
    }
    LRESULT focus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstStop), initParam);
    if (!Win32_IsLive(dialog)) return nullptr;
    if (focus && firstStop && !(style & DS_CONTROL)) SetFocus(firstStop);
    if (style & WS_VISIBLE) ShowWindow(dialog, SW_SHOWNA);
    return dialog;
}

HWND CreateDialogIndirectParamA(HINSTANCE, const void* dialogTemplate, HWND parent, DLGPROC proc, LPARAM initParam) {
    Win32DialogProc wrapped;
    if (proc) wrapped = proc;
    return Win32_CreateDialog(dialogTemplate, parent, wrapped, initParam);
}

HWND Win32_CreatePlainDialog(HWND owner, const std::string& caption, int width, int height, Win32DialogProc proc) {
    auto state = std::make_shared<DialogState>();
    state->font = GetStockObject(DEFAULT_GUI_FONT);
    Win32_FontBaseUnits(state->font, &state->baseX, &state->baseY);
    state->captionHeight = kWin32CaptionHeight;
    return MakeDialogWindow(owner, owner ? WS_CHILD | WS_CLIPSIBLINGS : WS_POPUP, caption, QRect(0, 0, width, height),
                            std::move(proc), state);
}

HWND Win32_AddControl(HWND dialog, const char* className, const char* text, DWORD style, int x, int y, int width, int height,
                      int id) {
    HWND control = CreateWindowExA(0, className, text, style | WS_CHILD | WS_VISIBLE, x, y, width, height, dialog,
                                   reinterpret_cast<HMENU>(uintptr_t(WORD(id))), nullptr, nullptr);
    return control;
}

void Win32_CentreDialog(HWND dialog) {
    if (!Win32_IsLive(dialog)) return;
    QSize area = dialog->parent ? dialog->parent->ClientSize() : Win32_Layer().display->ScreenRect().size();
    QPoint origin = dialog->parent ? QPoint(0, 0) : Win32_Layer().display->ScreenRect().topLeft();
    int x = origin.x() + std::max(0, (area.width() - dialog->rect.width()) / 2);
    int y = origin.y() + std::max(0, (area.height() - dialog->rect.height()) / 2);
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Win32_DialogsInteractive() {
    Win32Layer& layer = Win32_Layer();
    if (layer.interactiveDialogs) return true;
    // Qt's offscreen platform has nobody to answer a dialog: tests that run on it keep the queues.
    return layer.backend == Win32Test::BackendKind::Qt && QGuiApplication::platformName() != QStringLiteral("offscreen");
}

void Win32_RunModalLoop(HWND dialog, const bool* done) {
    Win32Layer& layer = Win32_Layer();
    while (!*done && Win32_IsLive(dialog)) {
        MSG m;
        if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage(int(m.wParam));   // for the program's own loop, after the dialog
                Press(dialog, IDCANCEL);
                break;
            }
            if (IsInput(m.message) && !Inside(m.hwnd, dialog)) continue;
            if (m.message == WM_KEYDOWN && m.wParam == WPARAM(VK_RETURN)) {
                Press(dialog, IDOK);
                continue;
            }
            if (m.message == WM_KEYDOWN && m.wParam == WPARAM(VK_ESCAPE)) {
                Press(dialog, IDCANCEL);
                continue;
            }
            if (m.message == WM_KEYDOWN && m.wParam == WPARAM(VK_TAB)) {
                NextTabStop(dialog, GetKeyState(VK_SHIFT) < 0);
                continue;
            }
            TranslateMessage(&m);
            DispatchMessageA(&m);
            continue;
        }
        if (layer.dialogDriver) {
            auto driver = layer.dialogDriver;   // the driver may replace itself
            if (driver(dialog)) continue;
        } else if (Win32_DialogsInteractive() && layer.backend == Win32Test::BackendKind::Qt) {
            layer.display->Pump(10);
            continue;
        }
        // Nobody is left to answer: the dialog is cancelled rather than waiting for ever.
        Press(dialog, IDCANCEL);
        if (!*done) break;
    }
}

INT_PTR Win32_RunDialog(HWND dialog) {
    DialogState* d = StateOf(dialog);
    if (!d) return IDCANCEL;
    ShowWindow(dialog, SW_SHOW);
    SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND previousFocus = GetFocus();
    if (!GetFocus() || !Inside(GetFocus(), dialog)) NextTabStop(dialog, false);
    auto keep = std::static_pointer_cast<DialogState>(dialog->control);
    Win32_RunModalLoop(dialog, &keep->ended);
    INT_PTR result = keep->result;
    if (Win32_IsLive(dialog)) DestroyWindow(dialog);
    if (Win32_IsLive(previousFocus)) SetFocus(previousFocus);
    return result;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE, const void* dialogTemplate, HWND owner, DLGPROC proc, LPARAM initParam) {
    Win32DialogProc wrapped;
    if (proc) wrapped = proc;
    HWND dialog = Win32_CreateDialog(dialogTemplate, owner, wrapped, initParam);
    if (!dialog) return -1;
    Win32_CentreDialog(dialog);
    return Win32_RunDialog(dialog);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* d = StateOf(dialog);
    if (!d) return FALSE;
    d->ended = true;
    d->result = result;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
    if (!Win32_IsLive(dialog)) return nullptr;
    for (HWND child : dialog->children)
        if (int(child->id) == id) return child;
    return nullptr;
}

UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return UINT(GetWindowTextA(item, buffer, size));
}

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
    DialogState* d = StateOf(dialog);
    if (!d || !rect) return FALSE;
    rect->left = Scale(rect->left, d->baseX, 4);
    rect->right = Scale(rect->right, d->baseX, 4);
    rect->top = Scale(rect->top, d->baseY, 8);
    rect->bottom = Scale(rect->bottom, d->baseY, 8);
    return TRUE;
}

// ---- message boxes ----

int Win32_RunMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    std::string message = text ? text : "";
    struct Button {
        const char* label;
        int id;
    };
    std::vector<Button> buttons;
    switch (type & 0xF) {
        case MB_OKCANCEL: buttons = {{"OK", IDOK}, {"Cancel", IDCANCEL}}; break;
        case MB_YESNO: buttons = {{"Yes", IDYES}, {"No", IDNO}}; break;
        case MB_YESNOCANCEL: buttons = {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}}; break;
        default: buttons = {{"OK", IDOK}}; break;
    }
    // Escape answers with the box's way out: Cancel, else No, else OK.
    int escape = buttons.back().id == IDCANCEL ? IDCANCEL : buttons.back().id;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT measure{0, 0, 360, 0};
    int textHeight = DrawTextA(dc, message.c_str(), -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    DeleteDC(dc);
    int buttonWidth = 75, buttonHeight = 23, gap = 8;
    int buttonsWidth = int(buttons.size()) * buttonWidth + int(buttons.size() - 1) * gap;
    int width = std::max(int(measure.right) + 40, buttonsWidth + 24);
    int height = kWin32CaptionHeight + 16 + textHeight + 16 + buttonHeight + 12;
    HWND dialog = Win32_CreatePlainDialog(owner, caption ? caption : "", width, height,
                                          [escape](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
                                              if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
                                              int id = LOWORD(wParam);
                                              EndDialog(hwnd, id == IDCANCEL ? escape : id);
                                              return TRUE;
                                          });
    if (!dialog) return 0;
    Win32_AddControl(dialog, WC_STATIC, message.c_str(), SS_LEFT, 20, kWin32CaptionHeight + 16, width - 40, textHeight, -1);
    int x = (width - buttonsWidth) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        DWORD style = (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP;
        Win32_AddControl(dialog, WC_BUTTON, buttons[i].label, style, x, height - 12 - buttonHeight, buttonWidth, buttonHeight,
                         buttons[i].id);
        x += buttonWidth + gap;
    }
    Win32_CentreDialog(dialog);
    // The Return key answers with the first button.
    HWND first = GetDlgItem(dialog, buttons.front().id);
    if (buttons.front().id != IDOK) SetWindowLongPtrA(first, GWLP_ID, IDOK);
    INT_PTR result = Win32_RunDialog(dialog);
    if (result == IDOK && buttons.front().id != IDOK) result = buttons.front().id;
    return int(result);
}

void Win32Test::UseInteractiveDialogs(bool on) { Win32_Layer().interactiveDialogs = on; }
bool Win32Test::InteractiveDialogs() { return Win32_DialogsInteractive(); }
void Win32Test::SetDialogDriver(std::function<bool(HWND dialog)> driver) { Win32_Layer().dialogDriver = std::move(driver); }
void Win32Test::TypeText(const std::string& macRoman) {
    for (char c : macRoman) Win32_PostInput(Win32_Layer().focus, WM_CHAR, WPARAM(uint8_t(c)), 1);
}
