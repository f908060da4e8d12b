// Idle processes, run in turn from the application's 10 ms timer, and message-queue timers whose
// messages are ignored once their timer object is gone.
#pragma once

#include <cstdint>

class FWWindow;

class FWIdleProcess {
public:
    FWIdleProcess() = default;
    virtual ~FWIdleProcess();
    FWIdleProcess(const FWIdleProcess&) = delete;
    FWIdleProcess& operator=(const FWIdleProcess&) = delete;

    virtual void Idle() = 0;
    void Start();       // once; a second call does nothing
    void Stop();        // nothing when not registered
    bool IsRegistered() const { return registered; }

private:
    bool registered = false;
};

// Runs the registered processes: with a slice of 0 or less each once in list order; otherwise round
// robin from where the previous call stopped until every one ran once or the slice is used up (at
// least one runs).
void FW_RunIdleProcesses();
void FW_SetIdleTimeSlice(int32_t ticks);
int32_t FW_GetIdleTimeSlice();

class FWIdleTimer {
public:
    FWIdleTimer();
    virtual ~FWIdleTimer();      // the id dies; a running system timer is not stopped
    FWIdleTimer(const FWIdleTimer&) = delete;
    FWIdleTimer& operator=(const FWIdleTimer&) = delete;

    virtual void Fire() = 0;
    uint32_t GetId() const { return id; }

private:
    uint32_t id;
};

// Sends the dispatcher its idle event.
class FWIdleHackTimer : public FWIdleTimer {
public:
    void Fire() override;
};

void FW_StartTimer(FWIdleTimer* timer, uint32_t milliseconds);          // periodic
void FW_StartOneShotTimer(FWIdleTimer* timer, uint32_t milliseconds);
void FW_StopTimer(FWIdleTimer* timer);
void FW_SetPeriodicTimer(FWIdleTimer* timer, uint32_t milliseconds);
void FW_SetOneShotTimer(FWIdleTimer* timer, uint32_t milliseconds);
bool FW_KillTimer(FWIdleTimer* timer);          // false when the timer was not running
bool FW_TimerIsAlive(uint32_t id);
bool FW_TimerIsRunning(const FWIdleTimer* timer);
void FW_HandleTimerMessage(uintptr_t systemTimerId);

void FW_ResetMouseMoveTracking();
// Waits until the mouse moves away from the remembered point or the button is released; h and v get
// the position in the window's content. True when a button is still down.
bool FW_WaitMouseMove(FWWindow* window, int16_t& h, int16_t& v);
