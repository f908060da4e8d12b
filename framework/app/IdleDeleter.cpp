// The program's one idle deleter.
#include "framework/app/IdleDeleter.h"

DeleteEntry::DeleteEntry() { FW_GetIdleDeleter().Add(this); }

IdleDeleter::~IdleDeleter() {
    for (DeleteEntry* entry : queue) delete entry;
    queue.clear();
}

void IdleDeleter::Add(DeleteEntry* entry) {
    if (!IsActive()) Start();
    queue.push_back(entry);
}

void IdleDeleter::Idle() {
    // The end is read anew after each entry, so entries queued by an action run in this pass.
    while (!queue.empty()) {
        DeleteEntry* entry = queue.front();
        queue.pop_front();
        entry->Perform();
        delete entry;
    }
    Stop();
}

IdleDeleter& FW_GetIdleDeleter() {
    static IdleDeleter deleter;
    return deleter;
}

void FW_FlushDeletes() { FW_GetIdleDeleter().Flush(); }
