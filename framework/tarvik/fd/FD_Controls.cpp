// The chooser controls' platform side: values kept while no window exists, layout into the template,
// and the windows driven while the chooser is open (a picture procedure and a filtering text field).
#include "framework/tarvik/fd/FD_Controls.h"

#include "framework/app/ImageBuffer.h"
#include "framework/tarvik/fd/FD_DialogTemplate.h"
#include "platform/win32/Win32Controls.h"

#include <string>

namespace Tarvik {

namespace {

// The layer's edit procedure, kept by the first text field attached; every filtered field calls on it.
WNDPROC gSavedEditProc = nullptr;

std::string WindowText(HWND hwnd) {
    LRESULT length = SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0);
    std::string text(size_t(length < 0 ? 0 : length) + 1, '\0');
    SendMessageA(hwnd, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

void AddBoundsItem(FD_DialogTemplate& dialogTemplate, int32_t kind, const FWRect& b, const char* text, int32_t& itemId) {
    itemId = dialogTemplate.AddItem(kind, b.left, b.top, b.right - b.left, b.bottom - b.top, text, false, 0);
}

LRESULT PreviewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* pac = reinterpret_cast<FD_ImagePreviewPAC*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!pac) return DefWindowProcA(hwnd, message, wParam, lParam);
    ImageBufferNative* native = pac->GetImage().GetNativeBitmap();
    if (message == WM_PAINT && native && native->bitmap) {
        HBITMAP bitmap = native->bitmap;
        BITMAP info{};
        GetObjectA(bitmap, sizeof info, &info);
        HDC dc = GetDC(hwnd);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        RECT client;
        GetClientRect(hwnd, &client);
        int oldMode = SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        SetStretchBltMode(dc, oldMode);
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(hwnd, dc);
    }
    return CallWindowProcA(pac->GetReplacedProc(), hwnd, message, wParam, lParam);
}

// Judges the text the field would hold after the message; a refused change beeps and is dropped.
LRESULT FilterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    bool judge = false;
    std::string candidate;
    auto start = [&]() -> size_t {
        candidate = WindowText(hwnd);
        DWORD from = 0, to = 0;
        SendMessageA(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        from = std::min<DWORD>(from, DWORD(candidate.size()));
        to = std::min<DWORD>(std::max(to, from), DWORD(candidate.size()));
        candidate.erase(from, to - from);
        return from == to ? from | (size_t(1) << 63) : from;   // the top bit: nothing was selected
    };
    constexpr size_t kNothingSelected = size_t(1) << 63;
    switch (message) {
        case WM_KEYDOWN:
            if (wParam == WPARAM(VK_DELETE)) {
                size_t at = start();
                bool empty = at & kNothingSelected;
                at &= ~kNothingSelected;
                if (empty && at < candidate.size()) candidate.erase(at, 1);
                judge = true;
            }
            break;
        case WM_CHAR: {
            if (GetAsyncKeyState(VK_CONTROL) < 0) break;
            size_t at = start();
            bool empty = at & kNothingSelected;
            at &= ~kNothingSelected;
            if (wParam == 8) {
                if (empty && at > 0) candidate.erase(at - 1, 1);
            } else {
                candidate.insert(at, 1, char(wParam));
            }
            judge = true;
            break;
        }
        case WM_CUT:
            start();
            judge = true;
            break;
        case WM_PASTE:
            if (IsClipboardFormatAvailable(CF_TEXT) == 1) {
                size_t at = start() & ~kNothingSelected;
                std::string pasted;
                if (OpenClipboard(hwnd)) {
                    if (HGLOBAL block = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
                        if (const char* text = static_cast<const char*>(GlobalLock(block))) pasted = text;
                        GlobalUnlock(block);
                    }
                    CloseClipboard();
                }
                candidate.insert(at, pasted);
                judge = true;
            }
            break;
        default: break;
    }
    if (judge) {
        auto* filter = reinterpret_cast<FD_TextFilter*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (filter && !filter->Accept(FWDynamicString(candidate.c_str()))) {
            MessageBeep(0x30);
            return 0;
        }
    }
    return CallWindowProcA(gSavedEditProc, hwnd, message, wParam, lParam);
}

}  // namespace

WNDPROC FD_SavedEditProc() { return gSavedEditProc; }

// ---- base ----

void FD_ControlPAC::AddToLayoutOrder(FD_LayoutOrder& order) { order.Add(-1, this); }
void FD_ControlPAC::Attach(void*) {}
bool FD_ControlPAC::ReadValue() { return false; }
void FD_ControlPAC::Detach() { window = nullptr; }

// ---- popup menu ----

FD_PopupMenuPAC::FD_PopupMenuPAC(int32_t itemNumber, const FWRect& bounds, const char* label)
    : FD_ControlPAC(itemNumber, bounds), label(label) {}

void FD_PopupMenuPAC::Layout(FD_DialogTemplate& dialogTemplate, bool) {
    AddBoundsItem(dialogTemplate, kFD_Popup, bounds, label.GetText(), itemId);
}

void FD_PopupMenuPAC::Attach(void*) {
    for (const FWStr<255>& item : items) SendMessageA(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.GetText()));
    SendMessageA(window, CB_SETCURSEL, WPARAM(LONG(selection)), 0);
}

bool FD_PopupMenuPAC::ReadValue() {
    int32_t now = int32_t(SendMessageA(window, CB_GETCURSEL, 0, 0));
    if (now == selection) return false;
    selection = now;
    return true;
}

void FD_PopupMenuPAC::AddItem(const char* text) {
    items.emplace_back(text ? text : "");   // an item keeps at most 255 characters
    ++itemCount;
    if (window) SendMessageA(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items.back().GetText()));
}

void FD_PopupMenuPAC::SetSelection(int32_t index) {
    selection = index;
    if (window) SendMessageA(window, CB_SETCURSEL, WPARAM(LONG(index)), 0);
}

// ---- check box ----

FD_CheckBoxPAC::FD_CheckBoxPAC(int32_t itemNumber, const FWRect& bounds, const char* label)
    : FD_ControlPAC(itemNumber, bounds), label(label) {}

void FD_CheckBoxPAC::Layout(FD_DialogTemplate& dialogTemplate, bool) {
    AddBoundsItem(dialogTemplate, kFD_CheckBox, bounds, label.GetText(), itemId);
}

void FD_CheckBoxPAC::Attach(void*) { SendMessageA(window, BM_SETCHECK, value ? 1 : 0, 0); }

bool FD_CheckBoxPAC::ReadValue() {
    value = (SendMessageA(window, BM_GETCHECK, 0, 0) & 1) != 0;
    return true;
}

void FD_CheckBoxPAC::SetValue(bool on) {
    value = on;
    if (window) SendMessageA(window, BM_SETCHECK, on ? 1 : 0, 0);
}

// ---- picture ----

FD_ImagePreviewPAC::FD_ImagePreviewPAC(int32_t itemNumber, const FWRect& bounds)
    : FD_ControlPAC(itemNumber, bounds),
      image(std::make_unique<ImageBuffer>(FWRect(0, 0, int16_t(bounds.right - bounds.left), int16_t(bounds.bottom - bounds.top)), 32, 0)) {}

FD_ImagePreviewPAC::~FD_ImagePreviewPAC() = default;

void FD_ImagePreviewPAC::Layout(FD_DialogTemplate& dialogTemplate, bool) {
    AddBoundsItem(dialogTemplate, kFD_Picture, bounds, nullptr, itemId);
    dialogTemplate.SetPictureControl(this);
}

void FD_ImagePreviewPAC::Attach(void*) {
    replacedProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PreviewProc)));
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void FD_ImagePreviewPAC::Refresh() {
    if (window) InvalidateRect(window, nullptr, FALSE);
}

// ---- text field ----

FD_EditTextPAC::FD_EditTextPAC(int32_t itemNumber, const FWRect& bounds, const char* label)
    : FD_ControlPAC(itemNumber, bounds), label(label) {}

void FD_EditTextPAC::Layout(FD_DialogTemplate& dialogTemplate, bool) {
    AddBoundsItem(dialogTemplate, kFD_TextField, bounds, label.GetText(), itemId);
}

void FD_EditTextPAC::Attach(void*) {
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(filter));
    if (!gSavedEditProc) gSavedEditProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FilterProc));
    SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetText()));
}

void FD_EditTextPAC::ReadWindowText() { text = FWDynamicString(WindowText(window).c_str()); }

void FD_EditTextPAC::Detach() {
    if (window) ReadWindowText();
    window = nullptr;
}

void FD_EditTextPAC::GetText(FWString& out) {
    if (window) ReadWindowText();
    out.AssignString(text);
}

void FD_EditTextPAC::SetText(const char* value) {
    text = FWDynamicString(value);
    if (window) SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetText()));
}

}  // namespace Tarvik
