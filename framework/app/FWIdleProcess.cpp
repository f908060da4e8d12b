// The program's list of idle processes and its round-robin pass.
#include "framework/app/FWIdleProcess.h"

#include "framework/app/FWIdle.h"
#include "framework/app/FWPlatform.h"

#include <algorithm>
#include <vector>

namespace {

struct IdleList {
    std::vector<FWIdleProcess*> entries;
    // The entry whose process runs next in round-robin mode; entries.size() is the end position.
    size_t cursor = 0;
};

IdleList& List() {
    static auto* list = new IdleList;   // lives to the end of the program
    return *list;
}

}  // namespace

FWIdleProcess::~FWIdleProcess() { Stop(); }

void FWIdleProcess::Start() {
    if (active) return;
    active = true;
    IdleList& list = List();
    list.entries.push_back(this);
    if (list.entries.size() == 1) list.cursor = 0;
}

void FWIdleProcess::Stop() {
    if (!active) return;
    active = false;
    IdleList& list = List();
    if (list.cursor < list.entries.size() && list.entries[list.cursor] == this) ++list.cursor;
    // Entries before the cursor shift it down as they go, so it keeps standing on the same entry.
    size_t kept = 0;
    size_t cursor = list.cursor;
    for (size_t i = 0; i < list.entries.size(); ++i) {
        if (list.entries[i] == this) {
            if (i < list.cursor) --cursor;
            continue;
        }
        list.entries[kept++] = list.entries[i];
    }
    list.entries.resize(kept);
    list.cursor = cursor;
}

void FW_RunIdleProcesses() {
    IdleList& list = List();
    if (list.entries.empty()) return;

    if (FW_GetIdleTimeSlice() <= 0) {
        // A copy: a process may start or stop others (or itself) while it runs.
        std::vector<FWIdleProcess*> running = list.entries;
        for (FWIdleProcess* p : running)
            if (std::find(list.entries.begin(), list.entries.end(), p) != list.entries.end()) p->Idle();
        return;
    }

    // Round robin from the cursor until every process has run once or the slice is used up. A pass
    // ends at a process that already ran in it, not only at the one it began with: that one may have
    // stopped itself, and the others must not then run again and again until the slice ends.
    const int32_t deadline = FW_TickCount() + FW_GetIdleTimeSlice();
    std::vector<FWIdleProcess*> ran;
    for (;;) {
        if (list.cursor >= list.entries.size()) list.cursor = 0;
        FWIdleProcess* next = list.entries[list.cursor];
        ++list.cursor;   // before it runs: it may stop itself, which moves the cursor with the list
        ran.push_back(next);
        next->Idle();
        if (list.entries.empty()) return;
        const size_t following = list.cursor < list.entries.size() ? list.cursor : 0;
        if (std::find(ran.begin(), ran.end(), list.entries[following]) != ran.end()) return;
        if (FW_TickCount() - deadline >= 0) return;
    }
}
