// Counted start-up and shut-down of the farm's library modules.
#include "farm/comm/Comm_Modules.h"

#include "farm/comm/Net_Connection.h"
#include "framework/tarvik/Env_Init.h"

namespace {

Env_InitCounter gThds, gComm, gNet, gSKT, gSKC;
int32_t gSocketStartups = 0;
bool gFailNextStartup = false;

// Runs start under the counter: only the first use does the work. A start-up that throws gives its count
// back, so that a later start-up tries again instead of finding a module that never started.
template <typename Work>
void CountedStart(Env_InitCounter& counter, Work start) {
    if (!counter.Acquire()) return;
    try {
        start();
    } catch (...) {
        counter.Release();
        throw;
    }
}

}  // namespace

void Core_Initialize() {}
void Core_Terminate() {}

void Thds_Initialize() {
    CountedStart(gThds, [] {
        Env_Initializer env;
        Core_Initializer core;
        core.Initializer_Disarm();
        env.Initializer_Disarm();
    });
}

void Thds_Terminate() {
    if (!gThds.Release()) return;
    Core_Terminate();
    Env_TerminateCore();
}

void Comm_Initialize() {
    CountedStart(gComm, [] {
        Env_Initializer env;
        Core_Initializer core;
        Thds_Initializer threads;
        threads.Initializer_Disarm();
        core.Initializer_Disarm();
        env.Initializer_Disarm();
    });
}

void Comm_Terminate() {
    if (!gComm.Release()) return;
    Thds_Terminate();
    Core_Terminate();
    Env_TerminateCore();
}

void Net_StartupSockets() {
    if (gFailNextStartup) {
        gFailNextStartup = false;
        throw Net_InitX();
    }
    ++gSocketStartups;
}

void Net_CleanupSockets() {}

void Net_Initialize() {
    CountedStart(gNet, [] {
        Env_Initializer env;
        Core_Initializer core;
        Net_StartupSockets();
        core.Initializer_Disarm();
        env.Initializer_Disarm();
    });
}

void Net_Terminate() {
    if (!gNet.Release()) return;
    Net_CleanupSockets();
    Core_Terminate();
    Env_TerminateCore();
}

void SKT_Initialize() {
    CountedStart(gSKT, [] {
        Env_Initializer env;
        Core_Initializer core;
        Net_Initializer net;
        Thds_Initializer threads;
        threads.Initializer_Disarm();
        net.Initializer_Disarm();
        core.Initializer_Disarm();
        env.Initializer_Disarm();
    });
}

void SKT_Terminate() {
    if (!gSKT.Release()) return;
    Thds_Terminate();
    Net_Terminate();
    Core_Terminate();
    Env_TerminateCore();
}

void SKC_Initialize() {
    CountedStart(gSKC, [] {
        Env_Initializer env;
        Core_Initializer core;
        SKT_Initializer transport;
        transport.Initializer_Disarm();
        core.Initializer_Disarm();
        env.Initializer_Disarm();
    });
}

void SKC_Terminate() {
    if (!gSKC.Release()) return;
    SKT_Terminate();
    Core_Terminate();
    Env_TerminateCore();
}

int32_t Thds_GetInitCount() { return gThds.GetCount(); }
int32_t Comm_GetInitCount() { return gComm.GetCount(); }
int32_t Net_GetInitCount() { return gNet.GetCount(); }
int32_t SKT_GetInitCount() { return gSKT.GetCount(); }
int32_t SKC_GetInitCount() { return gSKC.GetCount(); }
int32_t Net_GetSocketStartups() { return gSocketStartups; }
void Net_FailNextStartupForTesting() { gFailNextStartup = true; }
