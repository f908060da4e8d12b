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

// Runs each registered process once, in registration order.
void FW_RunIdleProcesses();
