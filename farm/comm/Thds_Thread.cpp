// A thread object ended by a stop request.
#include "farm/comm/Thds_Thread.h"

#include <chrono>

Thds_Thread::~Thds_Thread() {
    RequestStop();
    Join();
}

void Thds_Thread::Start() {
    if (thread_.joinable()) return;
    thread_ = std::thread([this] {
        try {
            Run();
        } catch (...) {
            // The stop request's exception, or anything else Run let out: the thread ends.
        }
    });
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
