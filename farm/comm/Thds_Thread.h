// The farm's threading module: a thread object ended by a stop request that Run checks for, a counting
// semaphore, a mutex that its owner may take again, a scoped lock, a sleep, and whether a program runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "framework/tarvik/Env_Exception.h"

class Thds_ExceptionX : public Env_ExceptionX {
public:
    const char* name() const override { return "Thds_ExceptionX"; }
};
class Thds_MutexX : public Thds_ExceptionX {
public:
    const char* name() const override { return "Thds_MutexX"; }
};
class Thds_TerminateThreadX : public Thds_ExceptionX {
public:
    const char* name() const override { return "Thds_TerminateThreadX"; }
};

class Thds_Thread {
public:
    Thds_Thread() = default;
    virtual ~Thds_Thread();   // asks a running thread to stop and waits for it
    Thds_Thread(const Thds_Thread&) = delete;
    Thds_Thread& operator=(const Thds_Thread&) = delete;

    // Runs Run on a new thread; whatever Run throws ends the thread quietly. False when no thread could be
    // made (or one was started already).
    bool Start();
    virtual void RequestStop();
    // Waits without time limit for the thread's end; returns at once when none was started.
    void Join();
    bool IsStopRequested() const { return stop_.load() != 0; }
    // Run has returned (or its thread could not start).
    bool HasEnded() const { return ended_.load(); }

protected:
    virtual void Run() = 0;
    // Throws Thds_TerminateThreadX when a stop was requested.
    void CheckStop();
    // Waits up to the given time, less when a stop is requested meanwhile.
    void Sleep(uint32_t milliseconds);

private:
    std::thread thread_;
    std::atomic<uint8_t> stop_{0};
    std::atomic<bool> ended_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
};

// Sleeps the calling thread.
void Thds_Sleep(uint32_t milliseconds);

// A counting semaphore, count 0 at creation. Its count has no ceiling: every post is counted, so a waiter
// never sleeps while posts are outstanding.
class Thds_Semaphore {
public:
    void Release();
    void Wait();
    // Waits at most the time given; true when a post was taken.
    bool WaitFor(uint32_t milliseconds);
    uint64_t GetCount();

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    uint64_t count_ = 0;
};

// A mutex that the thread holding it may lock again; it must unlock as often.
class Thds_Mutex {
public:
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }
    std::recursive_mutex& Native() { return mutex_; }

private:
    std::recursive_mutex mutex_;
};

class Thds_MutexLock {
public:
    explicit Thds_MutexLock(Thds_Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~Thds_MutexLock() { mutex_.Unlock(); }
    Thds_MutexLock(const Thds_MutexLock&) = delete;
    Thds_MutexLock& operator=(const Thds_MutexLock&) = delete;

private:
    Thds_Mutex& mutex_;
};

// A live process of the current user runs a program file whose name, without folder and extension, is
// exactly name. Processes that ended but were not reaped do not count.
bool IPC_IsApplicationRunning(const std::string& name);
// A live process of the current user runs exactly this program file.
bool IPC_IsProgramFileRunning(const std::string& absolutePath);
