// The farm's threading module.
#include "farm/comm/Thds_Thread.h"

#include <chrono>
#include <system_error>

#include "platform/ipc/Processes.h"

Thds_Thread::~Thds_Thread() {
    RequestStop();
    Join();
}

bool Thds_Thread::Start() {
    if (thread_.joinable()) return false;
    ended_.store(false);
    try {
        thread_ = std::thread([this] {
            try {
                Run();
            } catch (...) {
                // The stop request's exception, or anything else Run let out: the thread ends.
            }
            ended_.store(true);
        });
    } catch (const std::system_error&) {
        ended_.store(true);
        return false;
    }
    return true;
}

void Thds_Thread::RequestStop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_.store(1);
    }
    wake_.notify_all();
}

void Thds_Thread::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void Thds_Thread::CheckStop() {
    if (stop_.load() != 0) throw Thds_TerminateThreadX();
}

void Thds_Thread::Sleep(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stop_.load() != 0; });
}

void Thds_Sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void Thds_Semaphore::Release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
    }
    posted_.notify_one();
}

void Thds_Semaphore::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    posted_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

bool Thds_Semaphore::WaitFor(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!posted_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return count_ > 0; })) return false;
    --count_;
    return true;
}

uint64_t Thds_Semaphore::GetCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

bool IPC_IsApplicationRunning(const std::string& name) { return ipc::IsProgramRunning(name); }
bool IPC_IsProgramFileRunning(const std::string& absolutePath) { return ipc::IsProgramFileRunning(absolutePath); }
