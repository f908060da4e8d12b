// Per-thread message queues: posting, sending, retrieval in the Win32 order, paint and timer
// messages made when nothing else is queued, and message boxes.
#include "platform/win32/Win32.h"
#include "platform/win32/internal/Layer.h"
#include "platform/win32/MacRoman.h"
#include "platform/win32/Win32Test.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

Win32Queue& QueueOf(std::thread::id thread) { return Win32_Layer().queues[thread]; }

bool InFilter(const MSG& m, HWND hwnd, UINT low, UINT high) {
    if (hwnd) {
        HWND w = m.hwnd;
        while (w && w != hwnd) w = w->parent;
        if (!w) return false;
    }
    if (low == 0 && high == 0) return true;
    return m.message >= low && m.message <= high;
}

MSG Stamp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{hwnd, message, wParam, lParam, DWORD(Win32_NowMs()), POINT{Win32_Layer().cursor.x, Win32_Layer().cursor.y}};
    return m;
}

// The first window of this thread, in tree order, that is shown and has something to paint.
HWND FindPaint(HWND under, HWND filter) {
    for (HWND w : under->children) {
        if (!w->shown) continue;
        if (!w->invalid.isEmpty() && (!filter || InFilter(MSG{w, WM_PAINT, 0, 0, 0, {}}, filter, 0, 0))) return w;
        if (HWND inner = FindPaint(w, filter)) return inner;
    }
    return nullptr;
}

HWND FindPaintTop(HWND filter) {
    auto me = std::this_thread::get_id();
    for (HWND top : Win32_Layer().topLevels) {
        if (top->thread != me || !top->shown) continue;
        if (!top->invalid.isEmpty() && (!filter || InFilter(MSG{top, WM_PAINT, 0, 0, 0, {}}, filter, 0, 0))) return top;
        if (HWND inner = FindPaint(top, filter)) return inner;
    }
    return nullptr;
}

void TakeKeyState(Win32Layer& layer, const MSG& m) {
    if (m.wParam > 255) return;
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        bool repeat = layer.syncDown[m.wParam];
        layer.syncDown[m.wParam] = true;
        if (!repeat && m.wParam == WPARAM(VK_CAPITAL)) layer.syncToggled[m.wParam] = !layer.syncToggled[m.wParam];
    } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
        layer.syncDown[m.wParam] = false;
    }
}

// Tries to take one message; false when there is none to give now.
bool Retrieve(MSG* msg, HWND hwnd, UINT low, UINT high, bool remove) {
    Win32Layer& layer = Win32_Layer();
    std::lock_guard<std::recursive_mutex> lock(layer.mutex);
    Win32Queue& queue = QueueOf(std::this_thread::get_id());
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!InFilter(*it, hwnd, low, high)) continue;
        *msg = *it;
        if (remove) {
            queue.posted.erase(it);
            TakeKeyState(layer, *msg);
        }
        return true;
    }
    if (queue.quitWanted) {
        *msg = Stamp(nullptr, WM_QUIT, WPARAM(queue.quitCode), 0);
        if (remove) queue.quitWanted = false;
        return true;
    }
    if ((low == 0 && high == 0) || (WM_PAINT >= low && WM_PAINT <= high)) {
        if (HWND w = FindPaintTop(hwnd)) {
            *msg = Stamp(w, WM_PAINT, 0, 0);
            return true;
        }
    }
    if ((low == 0 && high == 0) || (WM_TIMER >= low && WM_TIMER <= high)) {
        uint64_t now = Win32_NowMs();
        auto me = std::this_thread::get_id();
        for (Win32Timer& t : layer.timers) {
            if (t.thread != me || t.due > now) continue;
            if (hwnd && !InFilter(MSG{t.hwnd, WM_TIMER, 0, 0, 0, {}}, hwnd, 0, 0)) continue;
            *msg = Stamp(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc));
            if (remove) t.due = now + t.interval;
            return true;
        }
    }
    return false;
}

// Milliseconds until this thread's next timer is due; -1 when it has none.
int UntilNextTimer() {
    Win32Layer& layer = Win32_Layer();
    std::lock_guard<std::recursive_mutex> lock(layer.mutex);
    uint64_t now = Win32_NowMs();
    auto me = std::this_thread::get_id();
    int64_t best = -1;
    for (const Win32Timer& t : layer.timers) {
        if (t.thread != me) continue;
        int64_t wait = t.due > now ? int64_t(t.due - now) : 0;
        if (best < 0 || wait < best) best = wait;
    }
    return int(best);
}

bool OnMainThread() {
    static const std::thread::id first = std::this_thread::get_id();
    return std::this_thread::get_id() == first;
}

}  // namespace

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT low, UINT high, UINT removeFlags) {
    if (!msg) return FALSE;
    Win32Layer& layer = Win32_Layer();
    if (OnMainThread()) layer.display->Pump(0);
    return Retrieve(msg, hwnd, low, high, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT low, UINT high) {
    if (!msg) return FALSE;
    Win32Layer& layer = Win32_Layer();
    for (;;) {
        if (OnMainThread()) layer.display->Pump(0);
        if (Retrieve(msg, hwnd, low, high, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
        int wait = UntilNextTimer();
        wait = wait < 0 ? 10 : std::min(wait, 10);
        if (OnMainThread()) layer.display->Pump(wait);
        else std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Layer& layer = Win32_Layer();
    std::lock_guard<std::recursive_mutex> lock(layer.mutex);
    if (hwnd && !Win32_IsLive(hwnd)) return FALSE;
    std::thread::id thread = hwnd ? hwnd->thread : std::this_thread::get_id();
    QueueOf(thread).posted.push_back(Stamp(hwnd, message, wParam, lParam));
    return TRUE;
}

namespace {
std::map<DWORD, std::thread::id>& ThreadIds() {
    static auto* ids = new std::map<DWORD, std::thread::id>;   // kept for the program's life
    return *ids;
}
}  // namespace

DWORD GetCurrentThreadId() {
    Win32Layer& layer = Win32_Layer();
    std::lock_guard<std::recursive_mutex> lock(layer.mutex);
    DWORD id = DWORD(std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0x7FFFFFFF) | 1;
    ThreadIds()[id] = std::this_thread::get_id();
    return id;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Layer& layer = Win32_Layer();
    std::lock_guard<std::recursive_mutex> lock(layer.mutex);
    auto found = ThreadIds().find(threadId);
    if (found == ThreadIds().end()) return FALSE;
    QueueOf(found->second).posted.push_back(Stamp(nullptr, message, wParam, lParam));
    return TRUE;
}

void Win32_PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessageA(hwnd, message, wParam, lParam);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Win32_IsLive(hwnd) || !hwnd->proc) return 0;
    return hwnd->proc(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    Win32Layer& layer = Win32_Layer();
    std::lock_guard<std::recursive_mutex> lock(layer.mutex);
    Win32Queue& queue = QueueOf(std::this_thread::get_id());
    queue.quitWanted = true;
    queue.quitCode = exitCode;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, DWORD(Win32_NowMs()));
        return 0;
    }
    if (!msg->hwnd) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// ---- timers ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    Win32Layer& layer = Win32_Layer();
    std::lock_guard<std::recursive_mutex> lock(layer.mutex);
    if (hwnd && !Win32_IsLive(hwnd)) return 0;
    elapseMs = std::max<UINT>(elapseMs, 10);
    if (hwnd) {
        for (Win32Timer& t : layer.timers) {
            if (t.hwnd == hwnd && t.id == id) {
                t.interval = elapseMs;
                t.due = Win32_NowMs() + elapseMs;
                t.proc = proc;
                return id;
            }
        }
    } else {
        // A thread timer gets an id of the layer's choosing, unless it replaces one of the thread's.
        bool replaces = false;
        for (Win32Timer& t : layer.timers)
            if (!t.hwnd && t.id == id && id != 0) replaces = true;
        if (!replaces) id = ++layer.nextTimerId;
        layer.timers.erase(std::remove_if(layer.timers.begin(), layer.timers.end(),
                                          [&](const Win32Timer& t) { return !t.hwnd && t.id == id; }),
                           layer.timers.end());
    }
    layer.timers.push_back(Win32Timer{hwnd, id, elapseMs, Win32_NowMs() + elapseMs, proc, std::this_thread::get_id()});
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    Win32Layer& layer = Win32_Layer();
    std::lock_guard<std::recursive_mutex> lock(layer.mutex);
    auto& timers = layer.timers;
    size_t before = timers.size();
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Win32Timer& t) { return t.hwnd == hwnd && t.id == id; }),
                 timers.end());
    // A WM_TIMER of the killed timer that is already queued is dropped too.
    for (auto& [thread, queue] : layer.queues) {
        auto& posted = queue.posted;
        posted.erase(std::remove_if(posted.begin(), posted.end(),
                                    [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; }),
                     posted.end());
    }
    return timers.size() != before ? TRUE : FALSE;
}

DWORD GetTickCount() { return DWORD(Win32_NowMs()); }

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

UINT GetDoubleClickTime() { return 500; }
UINT GetCaretBlinkTime() { return 530; }

int Win32_RunMessageBox(HWND owner, const char* text, const char* caption, UINT type);

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    Win32Layer& layer = Win32_Layer();
    layer.messageBoxTexts.push_back(text ? text : "");
    if (layer.messageBoxAnswers.empty() && Win32_DialogsInteractive()) return Win32_RunMessageBox(owner, text, caption, type);
    if (layer.messageBoxAnswers.empty()) {
        // Nobody sees a box without a display: the words go to standard error, so that a program run from a
        // shell or a script still says what went wrong.
        if (Win32Test::CurrentBackend() == Win32Test::BackendKind::Headless) {
            const std::string heading = caption != nullptr && caption[0] != 0 ? MacRoman_ToUtf8(caption) + ": " : "";
            std::fprintf(stderr, "%s%s\n", heading.c_str(), MacRoman_ToUtf8(text != nullptr ? text : "").c_str());
            std::fflush(stderr);
        }
        return 1;   // IDOK
    }
    int answer = layer.messageBoxAnswers.front();
    layer.messageBoxAnswers.pop_front();
    return answer;
}

BOOL MessageBeep(UINT) {
    ++Win32_Layer().beeps;
    return TRUE;
}

void Win32Test::QueueMessageBoxAnswer(int answer) { Win32_Layer().messageBoxAnswers.push_back(answer); }
std::vector<std::string> Win32Test::MessageBoxTexts() { return Win32_Layer().messageBoxTexts; }
int Win32Test::BeepCount() { return Win32_Layer().beeps; }

void Win32Test::AdvanceClock(uint32_t ms) { Win32_Layer().clockOffsetMs += ms; }

void Win32Test::FreezeClock(bool frozen) {
    Win32Layer& layer = Win32_Layer();
    if (frozen == layer.clockFrozen) return;
    if (frozen) {
        layer.frozenMs = Win32_NowMs() - layer.clockOffsetMs;
        layer.clockFrozen = true;
    } else {
        // Time that passed while frozen is not made up: the clock goes on from where it stood.
        const uint64_t stood = Win32_NowMs();
        layer.clockFrozen = false;
        layer.clockOffsetMs = stood - (Win32_NowMs() - layer.clockOffsetMs);
    }
}
uint32_t Win32Test::ClockMs() { return uint32_t(Win32_NowMs()); }

int Win32Test::PumpUntilIdle() {
    int count = 0;
    MSG msg;
    // A window procedure that never validates would repaint forever; stop after many rounds.
    while (count < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++count;
    }
    return count;
}
