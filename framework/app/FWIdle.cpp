// Idle processes and message-queue timers.
#include "framework/app/FWIdle.h"

#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWWindow.h"
#include "platform/win32/Win32.h"

#include <iterator>
#include <list>
#include <map>
#include <set>

namespace {
struct IdleList {
    std::list<FWIdleProcess*> entries;
    std::list<FWIdleProcess*>::iterator cursor = entries.end();
};

IdleList& TheIdleList() {
    static auto* list = new IdleList;   // the program's whole life
    return *list;
}

int32_t gTimeSlice = 30;

struct RunningTimer {
    FWIdleTimer* timer;
    uint32_t id;
    bool oneShot;
};

uint32_t gNextTimerId = 1;
std::set<uint32_t>& LiveIds() {
    static auto* ids = new std::set<uint32_t>;
    return *ids;
}
std::map<uintptr_t, RunningTimer>& Running() {
    static auto* running = new std::map<uintptr_t, RunningTimer>;
    return *running;
}

int32_t Ticks() { return int32_t(uint64_t(GetTickCount()) * 60 / 1000); }

void SetTimerFor(FWIdleTimer* timer, uint32_t milliseconds, bool oneShot) {
    FW_KillTimer(timer);
    UINT_PTR systemId = SetTimer(nullptr, 0, milliseconds, nullptr);
    if (systemId) Running()[systemId] = RunningTimer{timer, timer->GetId(), oneShot};
}

FWPoint gLastMouse(-16000, -16000);
}  // namespace

FWIdleProcess::~FWIdleProcess() {
    if (registered) Stop();
}

void FWIdleProcess::Start() {
    if (registered) return;
    IdleList& list = TheIdleList();
    registered = true;
    list.entries.push_back(this);
    if (list.entries.size() == 1) list.cursor = list.entries.begin();
}

void FWIdleProcess::Stop() {
    if (!registered) return;
    IdleList& list = TheIdleList();
    for (auto it = list.entries.begin(); it != list.entries.end();) {
        if (*it != this) {
            ++it;
            continue;
        }
        if (list.cursor == it) ++list.cursor;
        it = list.entries.erase(it);
    }
    registered = false;
}

void FW_RunIdleProcesses() {
    IdleList& list = TheIdleList();
    if (list.entries.empty()) return;
    if (gTimeSlice <= 0) {
        // A process may stop others while it runs: walk a copy and skip the ones that left.
        std::list<FWIdleProcess*> snapshot = list.entries;
        for (FWIdleProcess* process : snapshot) {
            bool present = false;
            for (FWIdleProcess* p : list.entries) present = present || p == process;
            if (present) process->Idle();
        }
        return;
    }
    const int32_t deadline = Ticks() + gTimeSlice;
    auto next = [&list] { return list.cursor == list.entries.end() ? list.entries.begin() : list.cursor; };
    // The pass ends when the next process already ran in it: a process that stops itself (the one
    // the pass began with, say) cannot make the pass go round for the whole slice.
    std::set<FWIdleProcess*> ran;
    for (;;) {
        auto entry = next();
        FWIdleProcess* process = *entry;
        list.cursor = std::next(entry);
        ran.insert(process);
        process->Idle();   // may stop itself: the cursor already stands after its entry
        if (list.entries.empty()) return;
        if (ran.count(*next())) return;
        if (Ticks() - deadline >= 0) return;
    }
}

void FW_SetIdleTimeSlice(int32_t ticks) { gTimeSlice = ticks; }
int32_t FW_GetIdleTimeSlice() { return gTimeSlice; }

FWIdleTimer::FWIdleTimer() : id(gNextTimerId++) { LiveIds().insert(id); }
FWIdleTimer::~FWIdleTimer() { LiveIds().erase(id); }

void FWIdleHackTimer::Fire() {
    FWEvent event;
    FW_GetEventDispatcher()->DoIdle(event);
}

void FW_StartTimer(FWIdleTimer* timer, uint32_t milliseconds) { FW_SetPeriodicTimer(timer, milliseconds); }
void FW_StartOneShotTimer(FWIdleTimer* timer, uint32_t milliseconds) { FW_SetOneShotTimer(timer, milliseconds); }
void FW_StopTimer(FWIdleTimer* timer) { FW_KillTimer(timer); }
void FW_SetPeriodicTimer(FWIdleTimer* timer, uint32_t milliseconds) { SetTimerFor(timer, milliseconds, false); }
void FW_SetOneShotTimer(FWIdleTimer* timer, uint32_t milliseconds) { SetTimerFor(timer, milliseconds, true); }

bool FW_KillTimer(FWIdleTimer* timer) {
    auto& running = Running();
    for (auto it = running.begin(); it != running.end(); ++it) {
        if (it->second.timer != timer) continue;
        KillTimer(nullptr, it->first);
        running.erase(it);
        return true;
    }
    return false;
}

bool FW_TimerIsAlive(uint32_t id) { return LiveIds().count(id) != 0; }

bool FW_TimerIsRunning(const FWIdleTimer* timer) {
    for (const auto& [systemId, entry] : Running())
        if (entry.timer == timer) return true;
    return false;
}

void FW_HandleTimerMessage(uintptr_t systemTimerId) {
    auto found = Running().find(systemTimerId);
    if (found == Running().end()) return;
    const RunningTimer entry = found->second;
    if (!FW_TimerIsAlive(entry.id)) return;
    entry.timer->Fire();
    // Fire may have deleted the timer: only its id is known to be safe to test.
    if (entry.oneShot && FW_TimerIsAlive(entry.id)) FW_KillTimer(entry.timer);
    else if (entry.oneShot) {
        KillTimer(nullptr, systemTimerId);
        Running().erase(systemTimerId);
    }
}

void FW_ResetMouseMoveTracking() { gLastMouse = FWPoint(-16000, -16000); }

bool FW_WaitMouseMove(FWWindow* window, int16_t& h, int16_t& v) {
    auto mouse = [window] {
        POINT p{0, 0};
        GetCursorPos(&p);
        if (window) ScreenToClient(window->GetHandle(), &p);
        return FWPoint(int16_t(p.x - (window ? window->GetBorderWidth() : 0)),
                       int16_t(p.y - (window ? window->GetTitleHeight() : 0)));
    };
    auto buttonDown = [] { return (GetAsyncKeyState(VK_LBUTTON) | GetAsyncKeyState(VK_RBUTTON)) & 0x8000; };
    for (;;) {
        FWPoint p = mouse();
        if (!(p == gLastMouse)) {
            h = p.h;
            v = p.v;
            gLastMouse = p;
            return buttonDown();
        }
        FW_RunIdleProcesses();
        if (!buttonDown()) break;
    }
    FWPoint p = mouse();
    h = p.h;
    v = p.v;
    return false;
}
