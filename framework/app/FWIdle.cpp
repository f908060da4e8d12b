// Message-queue timers and the idle timer.
#include "framework/app/FWIdle.h"

#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWAppWindow.h"
#include "platform/win32/Win32.h"

#include <map>
#include <set>

namespace {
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

void SetTimerFor(FWIdleTimer* timer, uint32_t milliseconds, bool oneShot) {
    FW_KillTimer(timer);
    UINT_PTR systemId = SetTimer(nullptr, 0, milliseconds, nullptr);
    if (systemId) Running()[systemId] = RunningTimer{timer, timer->GetId(), oneShot};
}

FWPoint gLastMouse(-16000, -16000);
}  // namespace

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

bool FW_WaitMouseMove(FWAppWindow* window, int16_t& h, int16_t& v) {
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
