// Window classes, the handle tree with Win32 child order, geometry, invalidation and composition.
#include "platform/win32/Win32.h"
#include "platform/win32/internal/Layer.h"
#include "platform/win32/MacRoman.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

Win32Test::BackendKind gChosenBackend = Win32Test::BackendKind::Headless;
bool gBackendChosen = false;
Win32Layer* gLayer = nullptr;
const auto gStart = std::chrono::steady_clock::now();

Win32Test::BackendKind BackendFromEnvironment() {
    const char* choice = std::getenv("SUITE_WINDOWS");
    if (choice && std::strcmp(choice, "qt") == 0) return Win32Test::BackendKind::Qt;
    if (choice && std::strcmp(choice, "headless") == 0) return Win32Test::BackendKind::Headless;
    const char* display = std::getenv("DISPLAY");
    return display && *display ? Win32Test::BackendKind::Qt : Win32Test::BackendKind::Headless;
}

void StartQt(Win32Test::BackendKind kind) {
    if (QGuiApplication::instance()) return;
    static int argc = 3;
    static char arg0[] = "suite";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    if (kind == Win32Test::BackendKind::Qt) argc = 1;
    new QGuiApplication(argc, argv);   // lives to the end of the program
    // Qt sets the locale from the environment; numbers are always read and written in "C".
    std::setlocale(LC_NUMERIC, "C");
}

HWND& Front(std::vector<HWND>& list) { return list.front(); }

std::vector<HWND>& SiblingsOf(HWND hwnd) {
    return hwnd->parent ? hwnd->parent->children : Win32_Layer().topLevels;
}

void Unlink(HWND hwnd) {
    auto& list = SiblingsOf(hwnd);
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}

void SendSizeAndMove(HWND hwnd) {
    QSize client = hwnd->ClientSize();
    SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(client.width(), client.height()));
    QPoint origin = hwnd->rect.topLeft() + QPoint(hwnd->Border(), hwnd->Border());
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x(), origin.y()));
}

void ComposeInto(QPainter& painter, HWND hwnd, QPoint clientOrigin) {
    QImage backing = hwnd->backing->View();
    painter.drawImage(clientOrigin, backing);
    for (auto it = hwnd->children.rbegin(); it != hwnd->children.rend(); ++it) {
        HWND child = *it;
        if (!child->shown) continue;
        QRect outer = child->rect.translated(clientOrigin);
        painter.save();
        painter.setClipRect(QRect(clientOrigin, hwnd->ClientSize()), Qt::IntersectClip);
        if (child->Border()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawRect(outer);
        }
        ComposeInto(painter, child, outer.topLeft() + QPoint(child->Border(), child->Border()));
        painter.restore();
    }
}

void InvalidateTree(HWND hwnd, bool erase) {
    hwnd->invalid = QRegion(QRect(QPoint(0, 0), hwnd->ClientSize()));
    hwnd->eraseWanted = hwnd->eraseWanted || erase;
    for (HWND child : hwnd->children) InvalidateTree(child, erase);
}

}  // namespace

QImage Win32GdiObject::View() const {
    if (!pixels) return QImage();
    QImage::Format format = depth == 32 ? QImage::Format_RGB32 : depth == 8 ? QImage::Format_Indexed8 : QImage::Format_Mono;
    QImage image(pixels, width, height, rowBytes, format);
    if (depth != 32) image.setColorTable(palette);
    return image;
}

void Win32Test::UseBackend(BackendKind kind) {
    gChosenBackend = kind;
    gBackendChosen = true;
}

Win32Test::BackendKind Win32Test::CurrentBackend() { return Win32_Layer().backend; }

Win32Layer& Win32_Layer() {
    if (!gLayer) {
        Win32Test::BackendKind kind = gBackendChosen ? gChosenBackend : BackendFromEnvironment();
        StartQt(kind);
        gLayer = new Win32Layer;   // lives to the end of the program
        gLayer->backend = kind;
        gLayer->display = kind == Win32Test::BackendKind::Qt ? Win32_MakeQtDisplay() : Win32_MakeHeadlessDisplay();
    }
    return *gLayer;
}

uint64_t Win32_NowMs() {
    auto elapsed = std::chrono::steady_clock::now() - gStart;
    uint64_t ms = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    if (gLayer && gLayer->clockFrozen) ms = gLayer->frozenMs;
    return ms + (gLayer ? gLayer->clockOffsetMs : 0);
}

bool Win32_IsLive(HWND hwnd) {
    if (!hwnd) return false;
    auto& all = Win32_Layer().all;
    return std::find(all.begin(), all.end(), hwnd) != all.end();
}

HWND Win32_TopLevelOf(HWND hwnd) {
    while (hwnd && hwnd->parent) hwnd = hwnd->parent;
    return hwnd;
}

QPoint Win32_ClientOrigin(HWND hwnd) {
    QPoint p(hwnd->Border(), hwnd->Border());
    for (HWND w = hwnd; w; w = w->parent) {
        p += w->rect.topLeft();
        if (w->parent) p += QPoint(w->parent->Border(), w->parent->Border());
    }
    return p;
}

QImage Win32_Compose(HWND topLevel) {
    QImage out(topLevel->ClientSize(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    ComposeInto(painter, topLevel, QPoint(0, 0));
    return out;
}

void Win32_NotifyContent(HWND hwnd) {
    HWND top = Win32_TopLevelOf(hwnd);
    if (top && top->shown) Win32_Layer().display->ContentChanged(top);
}

void Win32_ResizeBacking(HWND hwnd) {
    QSize size = hwnd->ClientSize();
    HGDIOBJ old = hwnd->backing;
    if (old && old->width == size.width() && old->height == size.height()) return;
    auto* bitmap = new Win32GdiObject(Win32GdiObject::Kind::Bitmap);
    bitmap->width = size.width();
    bitmap->height = size.height();
    bitmap->depth = 32;
    bitmap->rowBytes = std::max(1, size.width()) * 4;
    bitmap->storage.assign(size_t(bitmap->rowBytes) * std::max(1, size.height()), 0);
    bitmap->pixels = bitmap->storage.data();
    QImage view = bitmap->View();
    view.fill(QColor(204, 204, 204));
    if (old) {
        QPainter painter(&view);
        painter.drawImage(0, 0, old->View());
        painter.end();
        delete old;
    }
    hwnd->backing = bitmap;
}

// ---- classes ----

BOOL RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return FALSE;
    auto& classes = Win32_Layer().classes;
    std::string name = wc->lpszClassName;
    if (classes.count(name)) return FALSE;
    Win32Class entry;
    entry.wc = *wc;
    entry.name = name;
    entry.wc.lpszClassName = nullptr;
    classes[name] = entry;
    return TRUE;
}

BOOL UnregisterClassA(const char* className, HINSTANCE) {
    if (!className) return FALSE;
    return Win32_Layer().classes.erase(className) ? TRUE : FALSE;
}

// ---- creation and destruction ----

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
    Win32Layer& layer = Win32_Layer();
    if (!className) return nullptr;
    auto found = layer.classes.find(className);
    if (found == layer.classes.end()) {
        const char* standard = Win32_StandardClass(className);
        if (standard) found = layer.classes.find(standard);
        if (found == layer.classes.end()) return nullptr;
        className = standard;
    }
    if ((style & WS_CHILD) && !Win32_IsLive(parent)) return nullptr;
    if (parent && !Win32_IsLive(parent)) return nullptr;

    auto* w = new Win32Window;
    w->className = className;
    w->proc = found->second.wc.lpfnWndProc;
    w->classStyle = found->second.wc.style;
    w->classBrush = found->second.wc.hbrBackground;
    w->instance = instance;
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->parent = (style & WS_CHILD) ? parent : nullptr;
    w->id = (style & WS_CHILD) ? LONG_PTR(reinterpret_cast<uintptr_t>(menuOrId)) : 0;
    w->text = title ? title : "";
    w->thread = std::this_thread::get_id();
    QRect screen = layer.display->ScreenRect();
    if (x == CW_USEDEFAULT) { x = 0; y = 0; }
    if (width == CW_USEDEFAULT) { width = screen.width(); height = screen.height(); }
    if (!w->parent && (style & WS_MAXIMIZE)) { x = screen.x(); y = screen.y(); width = screen.width(); height = screen.height(); }
    w->rect = QRect(x, y, std::max(0, width), std::max(0, height));
    Win32_ResizeBacking(w);
    layer.all.push_back(w);
    auto& siblings = w->parent ? w->parent->children : layer.topLevels;
    siblings.insert(siblings.begin(), w);   // a new window goes to the top of its siblings

    CREATESTRUCTA cs{param, instance, menuOrId, parent, height, width, y, x, LONG(style), title, className, exStyle};
    if (SendMessageA(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    if (!Win32_IsLive(w)) return nullptr;
    SendSizeAndMove(w);
    if (!w->parent) layer.display->TopLevelChanged(w);
    if (style & WS_VISIBLE) ShowWindow(w, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return w;
}

BOOL DestroyWindow(HWND hwnd) {
    Win32Layer& layer = Win32_Layer();
    if (!Win32_IsLive(hwnd) || hwnd->destroying) return FALSE;
    hwnd->destroying = true;
    bool wasShown = hwnd->shown;
    hwnd->shown = false;
    if (wasShown && hwnd->parent) Win32_NotifyContent(hwnd->parent);
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    while (!hwnd->children.empty()) {
        HWND child = hwnd->children.front();
        if (!DestroyWindow(child)) Unlink(child);
    }
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    {
        std::lock_guard<std::recursive_mutex> lock(layer.mutex);
        for (auto& [thread, queue] : layer.queues) {
            auto& posted = queue.posted;
            posted.erase(std::remove_if(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }), posted.end());
        }
        auto& timers = layer.timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Win32Timer& t) { return t.hwnd == hwnd; }), timers.end());
    }
    if (layer.focus == hwnd) layer.focus = nullptr;
    if (layer.capture == hwnd) layer.capture = nullptr;
    if (layer.lastClickWindow == hwnd) layer.lastClickWindow = nullptr;
    Unlink(hwnd);
    layer.all.erase(std::remove(layer.all.begin(), layer.all.end(), hwnd), layer.all.end());
    if (!hwnd->parent) layer.display->TopLevelDestroyed(hwnd);
    delete hwnd->backing;
    delete hwnd;
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Win32_IsLive(hwnd) ? TRUE : FALSE; }

// ---- showing and stacking ----

BOOL ShowWindow(HWND hwnd, int command) {
    if (!Win32_IsLive(hwnd)) return FALSE;
    BOOL was = hwnd->shown ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    if (command == SW_SHOWMAXIMIZED && !hwnd->parent) {
        QRect screen = Win32_Layer().display->ScreenRect();
        SetWindowPos(hwnd, nullptr, screen.x(), screen.y(), screen.width(), screen.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (show == hwnd->shown) return was;
    SendMessageA(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
    hwnd->shown = show;
    if (show) InvalidateTree(hwnd, true);
    if (hwnd->parent) {
        if (!show) InvalidateRect(hwnd->parent, nullptr, TRUE);
        Win32_NotifyContent(hwnd->parent);
    } else {
        Win32_Layer().display->TopLevelChanged(hwnd);
    }
    return was;
}

BOOL IsWindowVisible(HWND hwnd) {
    if (!Win32_IsLive(hwnd)) return FALSE;
    for (HWND w = hwnd; w; w = w->parent)
        if (!w->shown) return FALSE;
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!Win32_IsLive(hwnd)) return FALSE;
    QRect old = hwnd->rect;
    QRect next = old;
    if (!(flags & SWP_NOMOVE)) next.moveTo(x, y);
    if (!(flags & SWP_NOSIZE)) next.setSize(QSize(std::max(0, cx), std::max(0, cy)));
    if (!(flags & SWP_NOZORDER)) {
        auto& list = SiblingsOf(hwnd);
        if (insertAfter != hwnd) {
            Unlink(hwnd);
            if (insertAfter == HWND_TOP) {
                list.insert(list.begin(), hwnd);
            } else if (insertAfter == HWND_BOTTOM) {
                list.push_back(hwnd);
            } else {
                auto at = std::find(list.begin(), list.end(), insertAfter);
                list.insert(at == list.end() ? list.begin() : at + 1, hwnd);
            }
        }
    }
    hwnd->rect = next;
    bool resized = next.size() != old.size();
    bool moved = next.topLeft() != old.topLeft();
    if (resized) {
        Win32_ResizeBacking(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    if (hwnd->parent && hwnd->shown && (resized || moved)) InvalidateRect(hwnd->parent, nullptr, TRUE);
    if (resized) {
        QSize client = hwnd->ClientSize();
        SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(client.width(), client.height()));
    }
    if (moved) {
        QPoint origin = next.topLeft() + QPoint(hwnd->Border(), hwnd->Border());
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x(), origin.y()));
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (!Win32_IsLive(hwnd)) return TRUE;
    if (!hwnd->parent) Win32_Layer().display->TopLevelChanged(hwnd);
    else Win32_NotifyContent(hwnd);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD) {
    if (!rect) return FALSE;
    if ((style & WS_CHILD) && (style & WS_BORDER)) {
        rect->left -= 1; rect->top -= 1; rect->right += 1; rect->bottom += 1;
    }
    return TRUE;
}

// ---- geometry ----

namespace {
// The desktop stands for the screen in the geometry queries.
bool ScreenRectOf(HWND hwnd, RECT* rect) {
    if (!rect || hwnd != GetDesktopWindow()) return false;
    QRect screen = Win32_Layer().display->ScreenRect();
    *rect = RECT{screen.left(), screen.top(), screen.left() + screen.width(), screen.top() + screen.height()};
    return true;
}
}  // namespace

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    if (ScreenRectOf(hwnd, rect)) {
        rect->right -= rect->left; rect->bottom -= rect->top; rect->left = rect->top = 0;
        return TRUE;
    }
    if (!Win32_IsLive(hwnd) || !rect) return FALSE;
    QSize size = hwnd->ClientSize();
    *rect = RECT{0, 0, size.width(), size.height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    if (ScreenRectOf(hwnd, rect)) return TRUE;
    if (!Win32_IsLive(hwnd) || !rect) return FALSE;
    QPoint origin = Win32_ClientOrigin(hwnd) - QPoint(hwnd->Border(), hwnd->Border());
    *rect = RECT{origin.x(), origin.y(), origin.x() + hwnd->rect.width(), origin.y() + hwnd->rect.height()};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    if (!Win32_IsLive(hwnd) || !point) return FALSE;
    QPoint o = Win32_ClientOrigin(hwnd);
    point->x += o.x();
    point->y += o.y();
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    if (!Win32_IsLive(hwnd) || !point) return FALSE;
    QPoint o = Win32_ClientOrigin(hwnd);
    point->x -= o.x();
    point->y -= o.y();
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    QPoint a = from && Win32_IsLive(from) ? Win32_ClientOrigin(from) : QPoint(0, 0);
    QPoint b = to && Win32_IsLive(to) ? Win32_ClientOrigin(to) : QPoint(0, 0);
    QPoint d = a - b;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += d.x();
        points[i].y += d.y();
    }
    return int(WORD(d.x())) | (int(WORD(d.y())) << 16);
}

HWND GetParent(HWND hwnd) { return Win32_IsLive(hwnd) ? hwnd->parent : nullptr; }

HWND GetWindow(HWND hwnd, UINT command) {
    if (!Win32_IsLive(hwnd)) return nullptr;
    if (command == GW_CHILD) return hwnd->children.empty() ? nullptr : Front(hwnd->children);
    if (command == GW_OWNER) return nullptr;
    auto& list = SiblingsOf(hwnd);
    auto at = std::find(list.begin(), list.end(), hwnd);
    switch (command) {
        case GW_HWNDFIRST: return list.front();
        case GW_HWNDLAST: return list.back();
        case GW_HWNDNEXT: return at + 1 < list.end() ? *(at + 1) : nullptr;
        case GW_HWNDPREV: return at > list.begin() ? *(at - 1) : nullptr;
        default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd) {
        auto& tops = Win32_Layer().topLevels;
        return tops.empty() ? nullptr : tops.front();
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetDesktopWindow() {
    // The desktop is not a window of the tree; a fixed handle that geometry calls treat as the screen.
    static Win32Window desktop;
    QRect screen = Win32_Layer().display->ScreenRect();
    desktop.rect = screen;
    desktop.shown = true;
    return &desktop;
}

namespace {

HWND DeepestAt(HWND hwnd, QPoint screenPoint) {
    for (HWND child : hwnd->children) {
        if (!child->shown) continue;
        QPoint origin = Win32_ClientOrigin(child) - QPoint(child->Border(), child->Border());
        if (QRect(origin, child->rect.size()).contains(screenPoint)) return DeepestAt(child, screenPoint);
    }
    return hwnd;
}

}  // namespace

HWND WindowFromPoint(POINT p) {
    QPoint point(p.x, p.y);
    for (HWND top : Win32_Layer().topLevels) {
        if (!top->shown || !top->rect.contains(point)) continue;
        return DeepestAt(top, point);
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) { return Win32_IsLive(hwnd) ? int(hwnd->id) : 0; }

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    if (!Win32_IsLive(hwnd)) return 0;
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(hwnd->proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(hwnd->instance);
        case GWLP_ID: return hwnd->id;
        case GWL_STYLE: return LONG_PTR(hwnd->style | (hwnd->shown ? WS_VISIBLE : 0));
        case GWL_EXSTYLE: return hwnd->exStyle;
        case GWLP_USERDATA: return hwnd->userData;
        default: {
            if (index < 0) return 0;
            auto found = hwnd->windowWords.find(index);
            return found == hwnd->windowWords.end() ? 0 : found->second;
        }
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    if (!Win32_IsLive(hwnd)) return 0;
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    switch (index) {
        case GWLP_WNDPROC: hwnd->proc = reinterpret_cast<WNDPROC>(value); break;
        case GWLP_ID: hwnd->id = value; break;
        case GWL_STYLE: hwnd->style = DWORD(value) & ~WS_VISIBLE; break;
        case GWL_EXSTYLE: hwnd->exStyle = DWORD(value); break;
        case GWLP_USERDATA: hwnd->userData = value; break;
        default:
            if (index < 0) return 0;
            hwnd->windowWords[index] = value;
            break;
    }
    return old;
}

LONG GetWindowLongA(HWND hwnd, int index) { return LONG(GetWindowLongPtrA(hwnd, index)); }
LONG SetWindowLongA(HWND hwnd, int index, LONG value) { return LONG(SetWindowLongPtrA(hwnd, index, value)); }

BOOL SetWindowTextA(HWND hwnd, const char* text) {
    if (!Win32_IsLive(hwnd)) return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, char* buffer, int size) {
    if (!Win32_IsLive(hwnd)) return 0;
    return int(SendMessageA(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

HWND SetFocus(HWND hwnd) {
    Win32Layer& layer = Win32_Layer();
    HWND previous = layer.focus;
    if (hwnd && !Win32_IsLive(hwnd)) return nullptr;
    if (previous == hwnd) return previous;
    layer.focus = hwnd;
    if (previous && Win32_IsLive(previous)) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() { return Win32_Layer().focus; }

HWND SetCapture(HWND hwnd) {
    HWND previous = Win32_Layer().capture;
    Win32_Layer().capture = Win32_IsLive(hwnd) ? hwnd : nullptr;
    return previous;
}

BOOL ReleaseCapture() {
    Win32_Layer().capture = nullptr;
    return TRUE;
}

HWND GetCapture() { return Win32_Layer().capture; }

// ---- invalidation ----

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!Win32_IsLive(hwnd)) return FALSE;
    QRect client(QPoint(0, 0), hwnd->ClientSize());
    QRect area = rect ? QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)) : client;
    area &= client;
    if (area.isEmpty()) return TRUE;
    hwnd->invalid += area;
    if (erase) hwnd->eraseWanted = true;
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    if (!Win32_IsLive(hwnd)) return FALSE;
    if (!rect) hwnd->invalid = QRegion();
    else hwnd->invalid -= QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    if (hwnd->invalid.isEmpty()) hwnd->eraseWanted = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    if (!Win32_IsLive(hwnd)) return FALSE;
    QRect box = hwnd->invalid.boundingRect();
    if (rect) *rect = box.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    return hwnd->invalid.isEmpty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!Win32_IsLive(hwnd)) return FALSE;
    if (!hwnd->invalid.isEmpty() && IsWindowVisible(hwnd)) SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect, UINT flags) {
    if (!Win32_IsLive(hwnd)) return FALSE;
    HDC hdc = GetDC(hwnd);
    RECT area{0, 0, hwnd->ClientSize().width(), hwnd->ClientSize().height()};
    if (scroll) area = *scroll;
    RECT exposed{};
    ScrollDC(hdc, dx, dy, &area, clip, update, &exposed);
    ReleaseDC(hwnd, hdc);
    if (updateRect) *updateRect = exposed;
    if (flags & SW_INVALIDATE) InvalidateRect(hwnd, &exposed, (flags & SW_ERASE) ? TRUE : FALSE);
    return TRUE;
}

int GetSystemMetrics(int index) {
    QRect screen = Win32_Layer().display->ScreenRect();
    if (index == SM_CXSCREEN) return screen.width();
    if (index == SM_CYSCREEN) return screen.height();
    return 0;
}

// ---- default procedure ----

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Win32_IsLive(hwnd)) return 0;
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            if (!hwnd->classBrush) return 0;
            RECT client;
            GetClientRect(hwnd, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, hwnd->classBrush);
            return 1;
        }
        case WM_SETTEXT:
            hwnd->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            return TRUE;
        case WM_GETTEXT: {
            char* out = reinterpret_cast<char*>(lParam);
            if (!out || wParam == 0) return 0;
            size_t n = std::min(hwnd->text.size(), size_t(wParam) - 1);
            std::memcpy(out, hwnd->text.data(), n);
            out[n] = 0;
            return LRESULT(n);
        }
        case WM_GETTEXTLENGTH:
            return LRESULT(hwnd->text.size());
        default:
            return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// ---- test support ----

void Win32Test::SetScreenSize(int width, int height) { Win32_Layer().display->SetScreenSize(width, height); }

uint32_t Win32Test::BackingPixel(HWND hwnd, int x, int y) {
    if (!Win32_IsLive(hwnd)) return 0;
    HGDIOBJ b = hwnd->backing;
    if (x < 0 || y < 0 || x >= b->width || y >= b->height) return 0;
    uint32_t v;
    std::memcpy(&v, b->pixels + size_t(y) * b->rowBytes + size_t(x) * 4, 4);
    return v;
}

bool Win32Test::Screenshot(HWND topLevel, const std::string& pngPath) {
    if (!Win32_IsLive(topLevel)) return false;
    return Win32_Compose(Win32_TopLevelOf(topLevel)).save(QString::fromStdString(pngPath), "PNG");
}

void Win32Test::Reset() {
    Win32Layer& layer = Win32_Layer();
    while (!layer.topLevels.empty()) {
        HWND top = layer.topLevels.front();
        if (!DestroyWindow(top)) Unlink(top);
    }
    layer.classes.clear();
    {
        std::lock_guard<std::recursive_mutex> lock(layer.mutex);
        layer.queues.clear();
        layer.timers.clear();
    }
    std::fill(std::begin(layer.keyDown), std::end(layer.keyDown), false);
    std::fill(std::begin(layer.keyLatch), std::end(layer.keyLatch), false);
    std::fill(std::begin(layer.syncDown), std::end(layer.syncDown), false);
    std::fill(std::begin(layer.syncToggled), std::end(layer.syncToggled), false);
    layer.cursor = POINT{0, 0};
    layer.script.clear();
    layer.scriptPollsLeft = 0;
    layer.scriptMsPerPoll = 0;
    layer.lastClickWindow = nullptr;
    layer.lastClickMs = 0;
    layer.focus = layer.capture = nullptr;
    layer.clockOffsetMs = 0;
    layer.clockFrozen = false;
    layer.messageBoxAnswers.clear();
    layer.messageBoxTexts.clear();
    layer.beeps = 0;
    layer.interactiveDialogs = false;
    layer.dialogDriver = nullptr;
    layer.shownCursor = nullptr;
    layer.cursorCount = 0;
}

// Fontconfig keeps some of its caches unreachable until exit; that is not a leak of ours, and
// every program and test that draws text through the layer would otherwise report it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
