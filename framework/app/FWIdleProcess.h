// Work run while the user does nothing. Only what the idle deleter needs is here so far: a process
// registers for idle time while it is active, and the event loop runs the registered ones.
#pragma once

class FWIdleProcess {
public:
    FWIdleProcess() = default;
    virtual ~FWIdleProcess();   // unregisters
    FWIdleProcess(const FWIdleProcess&) = delete;
    FWIdleProcess& operator=(const FWIdleProcess&) = delete;

    virtual void Idle() = 0;
    void Start();                // registers once; a second call does nothing
    void Stop();                 // nothing when not registered
    bool IsActive() const { return active; }

private:
    bool active = false;
};

// Runs the registered processes. With a time slice of 0 or less (FW_SetIdleTimeSlice), each runs once
// in list order; otherwise they run in turn from where the previous call stopped, until each has run
// once or the slice has passed (at least one runs).
void FW_RunIdleProcesses();
