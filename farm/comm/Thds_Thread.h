// A thread object: Run on a thread of its own, ended by a stop request that Run checks for.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "framework/tarvik/Env_Exception.h"

class Thds_TerminateThreadX : public Env_ExceptionX {
public:
    const char* name() const override { return "Thds_TerminateThreadX"; }
};

class Thds_Thread {
public:
    Thds_Thread() = default;
    virtual ~Thds_Thread();   // asks a running thread to stop and waits for it
    Thds_Thread(const Thds_Thread&) = delete;
    Thds_Thread& operator=(const Thds_Thread&) = delete;

    // Runs Run on a new thread; whatever Run throws ends the thread quietly.
    void Start();
    virtual void RequestStop();
    // Waits without time limit for the thread's end; returns at once when none was started.
    void Join();
    bool IsStopRequested() const { return stop_.load() != 0; }

protected:
    virtual void Run() = 0;
    // Throws Thds_TerminateThreadX when a stop was requested.
    void CheckStop();
    // Waits up to the given time, less when a stop is requested meanwhile.
    void Sleep(uint32_t milliseconds);

private:
    std::thread thread_;
    std::atomic<uint8_t> stop_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
};
