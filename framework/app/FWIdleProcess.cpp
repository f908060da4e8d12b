// The program's list of idle processes.
#include "framework/app/FWIdleProcess.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<FWIdleProcess*>& Registered() {
    static auto* list = new std::vector<FWIdleProcess*>;   // lives to the end of the program
    return *list;
}

}  // namespace

FWIdleProcess::~FWIdleProcess() { Stop(); }

void FWIdleProcess::Start() {
    if (active) return;
    active = true;
    Registered().push_back(this);
}

void FWIdleProcess::Stop() {
    if (!active) return;
    active = false;
    auto& list = Registered();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void FW_RunIdleProcesses() {
    // A copy: a process may start or stop others (or itself) while it runs.
    std::vector<FWIdleProcess*> running = Registered();
    for (FWIdleProcess* p : running) {
        auto& list = Registered();
        if (std::find(list.begin(), list.end(), p) != list.end()) p->Idle();
    }
}
