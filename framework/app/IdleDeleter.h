// Deletion deferred to idle time, for objects that end themselves while their own code still runs.
#pragma once

#include "framework/app/FWIdleProcess.h"

#include <cstddef>
#include <list>

// One deletion; queued on the global deleter when it is made. The deleter owns it from then on.
class DeleteEntry {
public:
    DeleteEntry();
    virtual ~DeleteEntry() = default;
    DeleteEntry(const DeleteEntry&) = delete;
    DeleteEntry& operator=(const DeleteEntry&) = delete;
    virtual void Perform() = 0;
};

template <class T>
class DeletePtr final : public DeleteEntry {
public:
    explicit DeletePtr(T* object) : object(object) {}
    void Perform() override { delete object; }   // null: nothing
private:
    T* object;
};

class IdleDeleter final : public FWIdleProcess {
public:
    IdleDeleter() = default;
    ~IdleDeleter() override;   // frees waiting entries without performing them

    void Add(DeleteEntry* entry);
    // Performs every queued deletion in queuing order, those queued meanwhile included, then stops
    // taking idle time.
    void Idle() override;
    void Flush() { Idle(); }
    size_t GetCount() const { return queue.size(); }

private:
    std::list<DeleteEntry*> queue;
};

IdleDeleter& FW_GetIdleDeleter();
void FW_FlushDeletes();
