// Keyboard and mouse state that polling loops read, input turned into messages, and cursors.
#include "platform/win32/Win32.h"
#include "platform/win32/internal/Layer.h"

#include <cstdlib>

namespace {

// The character a key types: unshifted for the mapping query, shifted as the keyboard types it.
int CharacterOfKey(int vk, bool shifted, bool caps, bool control) {
    if (vk >= 'A' && vk <= 'Z') {
        if (control) return vk - 'A' + 1;
        bool upper = shifted != caps;
        return upper ? vk : vk + 32;
    }
    if (vk >= '0' && vk <= '9') {
        static const char shiftedDigits[] = ")!@#$%^&*(";
        return shifted ? shiftedDigits[vk - '0'] : vk;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_BACK: return '\b';
        case VK_TAB: return '\t';
        case VK_ESCAPE: return 0x1B;
        default: return 0;
    }
}

WPARAM MouseKeys(const Win32Layer& layer) {
    WPARAM keys = 0;
    if (layer.keyDown[VK_LBUTTON]) keys |= MK_LBUTTON;
    if (layer.keyDown[VK_RBUTTON]) keys |= MK_RBUTTON;
    if (layer.keyDown[VK_SHIFT]) keys |= MK_SHIFT;
    if (layer.keyDown[VK_CONTROL]) keys |= MK_CONTROL;
    return keys;
}

HWND MouseTarget(Win32Layer& layer, POINT screen, POINT* client) {
    HWND target = layer.capture ? layer.capture : WindowFromPoint(screen);
    if (!target) return nullptr;
    *client = screen;
    ScreenToClient(target, client);
    return target;
}

void PostMouse(UINT message) {
    Win32Layer& layer = Win32_Layer();
    POINT client;
    HWND target = MouseTarget(layer, layer.cursor, &client);
    if (!target) return;
    Win32_PostInput(target, message, MouseKeys(layer), MAKELPARAM(client.x, client.y));
}

void Press(int vk) {
    Win32Layer& layer = Win32_Layer();
    layer.keyDown[vk] = true;
    layer.keyLatch[vk] = true;
    UINT message = vk == VK_LBUTTON ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    POINT client;
    HWND target = MouseTarget(layer, layer.cursor, &client);
    if (!target) return;
    // A second press of the same button, soon and near enough, is a double click for classes
    // that ask for them.
    uint64_t now = Win32_NowMs();
    bool isDouble = (target->classStyle & CS_DBLCLKS) && layer.lastClickWindow == target && layer.lastClickButton == vk &&
                    now - layer.lastClickMs <= GetDoubleClickTime() && std::abs(layer.lastClickPoint.x - layer.cursor.x) <= 2 &&
                    std::abs(layer.lastClickPoint.y - layer.cursor.y) <= 2;
    if (isDouble) {
        message = vk == VK_LBUTTON ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
        layer.lastClickWindow = nullptr;
    } else {
        layer.lastClickWindow = target;
        layer.lastClickMs = now;
        layer.lastClickPoint = layer.cursor;
        layer.lastClickButton = vk;
    }
    Win32_PostInput(target, message, MouseKeys(layer), MAKELPARAM(client.x, client.y));
}

void Release(int vk) {
    Win32Layer& layer = Win32_Layer();
    if (!layer.keyDown[vk]) return;
    layer.keyDown[vk] = false;
    PostMouse(vk == VK_LBUTTON ? WM_LBUTTONUP : WM_RBUTTONUP);
}

void Move(int x, int y) {
    Win32Layer& layer = Win32_Layer();
    if (layer.cursor.x == x && layer.cursor.y == y) return;
    layer.cursor = POINT{x, y};
    PostMouse(WM_MOUSEMOVE);
}

void ApplyStep(const Win32Test::InputStep& step) {
    Win32Layer& layer = Win32_Layer();
    Move(step.x, step.y);
    if (step.left && !layer.keyDown[VK_LBUTTON]) Press(VK_LBUTTON);
    if (!step.left && layer.keyDown[VK_LBUTTON]) Release(VK_LBUTTON);
    if (step.right && !layer.keyDown[VK_RBUTTON]) Press(VK_RBUTTON);
    if (!step.right && layer.keyDown[VK_RBUTTON]) Release(VK_RBUTTON);
    layer.scriptPollsLeft = std::max(1, step.polls);
    layer.scriptMsPerPoll = std::max(0, step.msPerPoll);
}

Win32Cursor* StandardCursor(int id) {
    static auto* cursors = new std::map<int, Win32Cursor*>;   // kept for the program's life
    Win32Cursor*& c = (*cursors)[id];
    if (!c) {
        c = new Win32Cursor;   // kept for the program's life, as the system's are
        c->standard = id;
        c->shared = true;
    }
    return c;
}

}  // namespace

void Win32_ApplyScriptPoll() {
    Win32Layer& layer = Win32_Layer();
    if (layer.scriptPollsLeft > 0) {
        --layer.scriptPollsLeft;
        layer.clockOffsetMs += uint64_t(layer.scriptMsPerPoll);
    }
    if (layer.scriptPollsLeft > 0 || layer.script.empty()) return;
    Win32Test::InputStep step = layer.script.front();
    layer.script.pop_front();
    ApplyStep(step);
}

SHORT GetAsyncKeyState(int key) {
    if (key < 0 || key > 255) return 0;
    Win32_ApplyScriptPoll();
    Win32Layer& layer = Win32_Layer();
    SHORT state = layer.keyDown[key] ? SHORT(0x8000) : 0;
    if (layer.keyLatch[key]) state |= 1;
    layer.keyLatch[key] = false;
    return state;
}

SHORT GetKeyState(int key) {
    if (key < 0 || key > 255) return 0;
    Win32_ApplyScriptPoll();
    Win32Layer& layer = Win32_Layer();
    SHORT state = layer.syncDown[key] ? SHORT(0x8000) : 0;
    if (layer.syncToggled[key]) state |= 1;
    return state;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    Win32_ApplyScriptPoll();
    *point = Win32_Layer().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    Win32_Layer().cursor = POINT{x, y};
    return TRUE;
}

UINT MapVirtualKeyA(UINT code, UINT mapType) {
    if (mapType != MAPVK_VK_TO_CHAR) return 0;
    if (code >= 'A' && code <= 'Z') return code;   // letter keys map to their capitals
    return UINT(CharacterOfKey(int(code), false, false, false));
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    Win32Layer& layer = Win32_Layer();
    int c = CharacterOfKey(int(msg->wParam), layer.syncDown[VK_SHIFT], layer.syncToggled[VK_CAPITAL], layer.syncDown[VK_CONTROL]);
    if (c == 0) return FALSE;
    // The character comes next, before anything queued after the key.
    std::lock_guard<std::recursive_mutex> lock(layer.mutex);
    MSG ch = *msg;
    ch.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    ch.wParam = WPARAM(c);
    layer.queues[std::this_thread::get_id()].posted.push_front(ch);
    return TRUE;
}

// ---- cursors ----

HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
    if (instance) return nullptr;
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id < 32512 || id > 32650) return nullptr;
    return StandardCursor(int(id));
}

HCURSOR SetCursor(HCURSOR cursor) {
    Win32Layer& layer = Win32_Layer();
    HCURSOR previous = layer.shownCursor;
    if (!cursor) return previous ? nullptr : nullptr;
    layer.shownCursor = cursor;
    layer.display->CursorChanged(cursor, layer.cursorCount);
    return previous;
}

HCURSOR GetCursor() { return Win32_Layer().shownCursor; }

int ShowCursor(BOOL show) {
    Win32Layer& layer = Win32_Layer();
    layer.cursorCount += show ? 1 : -1;
    layer.display->CursorChanged(layer.shownCursor, layer.cursorCount);
    return layer.cursorCount;
}

HCURSOR CopyCursor(HCURSOR cursor) {
    if (!cursor) return nullptr;
    auto* copy = new Win32Cursor(*cursor);
    copy->shared = false;
    return copy;
}

HICON CopyIcon(HICON icon) { return CopyCursor(icon); }

BOOL DestroyCursor(HCURSOR cursor) {
    if (!cursor || cursor->shared) return FALSE;
    Win32Layer& layer = Win32_Layer();
    if (layer.shownCursor == cursor) layer.shownCursor = nullptr;
    delete cursor;
    return TRUE;
}

HICON CreateIconIndirect(const ICONINFO* info) {
    if (!info || !info->hbmMask) return nullptr;
    auto* c = new Win32Cursor;
    c->hotX = int(info->xHotspot);
    c->hotY = int(info->yHotspot);
    c->mask = info->hbmMask->View().copy();
    if (info->hbmColor) c->image = info->hbmColor->View().copy();
    return c;
}

// ---- test input ----

void Win32Test::MoveMouse(int x, int y) { Move(x, y); }
void Win32Test::PressButton(int vk) { if (vk == VK_LBUTTON || vk == VK_RBUTTON) Press(vk); }
void Win32Test::ReleaseButton(int vk) { if (vk == VK_LBUTTON || vk == VK_RBUTTON) Release(vk); }

void Win32Test::ClickAt(int x, int y) {
    Move(x, y);
    Press(VK_LBUTTON);
    Release(VK_LBUTTON);
}

void Win32Test::KeyDown(int vk) {
    if (vk <= 0 || vk > 255) return;
    Win32Layer& layer = Win32_Layer();
    bool repeat = layer.keyDown[vk];
    layer.keyDown[vk] = true;
    layer.keyLatch[vk] = true;
    // Bit 30 of lParam: the key was already down (auto-repeat).
    LPARAM lParam = 1 | (repeat ? LPARAM(1) << 30 : 0);
    UINT message = layer.keyDown[VK_MENU] && vk != VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN;
    Win32_PostInput(layer.focus, message, WPARAM(vk), lParam);
}

void Win32Test::KeyUp(int vk) {
    if (vk <= 0 || vk > 255) return;
    Win32Layer& layer = Win32_Layer();
    layer.keyDown[vk] = false;
    LPARAM lParam = 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31);
    Win32_PostInput(layer.focus, WM_KEYUP, WPARAM(vk), lParam);
}

void Win32Test::ScriptInput(const std::vector<InputStep>& steps) {
    Win32Layer& layer = Win32_Layer();
    layer.script.assign(steps.begin(), steps.end());
    layer.scriptPollsLeft = 0;
    layer.scriptMsPerPoll = 0;
}

size_t Win32Test::ScriptStepsLeft() { return Win32_Layer().script.size(); }
HCURSOR Win32Test::ShownCursor() { return Win32_Layer().shownCursor; }
int Win32Test::CursorDisplayCount() { return Win32_Layer().cursorCount; }
