// Events between threads: an event posted to a queue, taken by one consumer and handled by double dispatch,
// and a worker thread that owns a queue.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>

#include "farm/comm/Thds_Thread.h"

class Comm_EventHandler {
public:
    virtual ~Comm_EventHandler() = default;
};

class Comm_Event {
public:
    virtual ~Comm_Event() = default;
    // Calls the handler's operation for this kind of event; a handler of the wrong family is ignored.
    virtual void Dispatch(Comm_EventHandler& handler) = 0;
};

// First in, first out. Every operation takes the queue's mutex for its own moment; Lock and Unlock let a
// consumer take several steps as one (the mutex is re-entrant for its owner). A waiter waits on the queue
// itself, so it never sleeps while events are queued, however many there are. Events left at destruction
// are deleted without running.
class Comm_EventQueue {
public:
    Comm_EventQueue() = default;
    ~Comm_EventQueue();
    Comm_EventQueue(const Comm_EventQueue&) = delete;
    Comm_EventQueue& operator=(const Comm_EventQueue&) = delete;

    void Post(Comm_Event* event);   // takes ownership
    void Wait();                    // returns once the queue holds an event
    bool WaitFor(uint32_t milliseconds);
    Comm_Event* Front();            // only when not empty; the queue keeps the event
    void PopFront();                // removes the front pointer without deleting the event
    bool IsEmpty();
    size_t Size();
    void Lock() { mutex_.Lock(); }
    void Unlock() { mutex_.Unlock(); }

    // Takes and runs every queued event with the handler in one locked pass; a failure inside one event is
    // ignored and the next runs. Answers how many ran.
    size_t Drain(Comm_EventHandler& handler);

private:
    Thds_Mutex mutex_;
    std::condition_variable_any posted_;
    std::deque<Comm_Event*> events_;
};

// A worker with its own queue: the derived worker's Run loops on WaitForEvent, Front, PopFront, Dispatch.
class Comm_QueueThread : public Thds_Thread {
public:
    void Post(Comm_Event* event) { queue_.Post(event); }
    void WaitForEvent() { queue_.Wait(); }
    Comm_Event* Front() { return queue_.Front(); }
    void PopFront() { queue_.PopFront(); }
    Comm_EventQueue& Queue() { return queue_; }

protected:
    // One pass of the run loop: stop check, wait, take the front event, dispatch it with the handler and
    // delete it. A stop request ends the loop (Thds_TerminateThreadX); anything else one event throws is
    // swallowed.
    void RunLoop(Comm_EventHandler& handler);

private:
    Comm_EventQueue queue_;
};
