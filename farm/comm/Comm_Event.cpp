// Events between threads.
#include "farm/comm/Comm_Event.h"

#include <chrono>

Comm_EventQueue::~Comm_EventQueue() {
    for (Comm_Event* event : events_) delete event;
}

void Comm_EventQueue::Post(Comm_Event* event) {
    {
        Thds_MutexLock lock(mutex_);
        events_.push_back(event);
    }
    posted_.notify_all();
}

void Comm_EventQueue::Wait() {
    std::unique_lock<std::recursive_mutex> lock(mutex_.Native());
    posted_.wait(lock, [this] { return !events_.empty(); });
}

bool Comm_EventQueue::WaitFor(uint32_t milliseconds) {
    std::unique_lock<std::recursive_mutex> lock(mutex_.Native());
    return posted_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !events_.empty(); });
}

Comm_Event* Comm_EventQueue::Front() {
    Thds_MutexLock lock(mutex_);
    return events_.empty() ? nullptr : events_.front();
}

void Comm_EventQueue::PopFront() {
    Thds_MutexLock lock(mutex_);
    if (!events_.empty()) events_.pop_front();
}

bool Comm_EventQueue::IsEmpty() {
    Thds_MutexLock lock(mutex_);
    return events_.empty();
}

size_t Comm_EventQueue::Size() {
    Thds_MutexLock lock(mutex_);
    return events_.size();
}

size_t Comm_EventQueue::Drain(Comm_EventHandler& handler) {
    size_t ran = 0;
    while (!IsEmpty()) {
        Wait();
        Thds_MutexLock lock(mutex_);
        std::unique_ptr<Comm_Event> event(Front());
        PopFront();
        try {
            event->Dispatch(handler);
        } catch (...) {
            // One event's failure does not hold up the others.
        }
        ++ran;
    }
    return ran;
}

void Comm_QueueThread::RunLoop(Comm_EventHandler& handler) {
    for (;;) {
        CheckStop();
        WaitForEvent();
        CheckStop();   // a stop's wake-up event is not handled
        std::unique_ptr<Comm_Event> event(Front());
        PopFront();
        try {
            event->Dispatch(handler);
        } catch (const Thds_TerminateThreadX&) {
            throw;
        } catch (...) {
            // Handlers report their own failures; the worker goes on with the next event.
        }
    }
}
