// Message-queue timers whose messages are ignored once their timer object is gone, the application's
// 10 ms idle timer, and waiting for the mouse to move.
#pragma once

#include "framework/app/FWIdleProcess.h"

#include <cstdint>

class FWAppWindow;

// The idle time slice in ticks, 30 at program start; the program's dispatcher sets 1.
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
bool FW_WaitMouseMove(FWAppWindow* window, int16_t& h, int16_t& v);
