// Counted start-up and shut-down of the farm's library modules: the first start-up of a module starts the
// modules it depends on in a fixed order, the last shut-down stops them in reverse; one guard object per
// dependency undoes what was started when a later step throws.
#pragma once

#include <cstdint>

#include "framework/tarvik/Env_Init.h"

// The base module: nothing to do, not counted.
void Core_Initialize();
void Core_Terminate();
// Thread module: environment core, base module.
void Thds_Initialize();
void Thds_Terminate();
// Communication base: environment core, base module, thread module.
void Comm_Initialize();
void Comm_Terminate();
// Socket layer: environment core, base module, then the platform's socket start-up (Net_StartupSockets).
void Net_Initialize();
void Net_Terminate();
// Transport: environment core, base module, socket layer, thread module.
void SKT_Initialize();
void SKT_Terminate();
// Render-control commands: environment core, base module, transport.
void SKC_Initialize();
void SKC_Terminate();

// The platform's socket start-up and clean-up (counted by the socket layer's own count).
void Net_StartupSockets();
void Net_CleanupSockets();

// Use counts, and how often the platform's sockets were started, for checks.
int32_t Thds_GetInitCount();
int32_t Comm_GetInitCount();
int32_t Net_GetInitCount();
int32_t SKT_GetInitCount();
int32_t SKC_GetInitCount();
int32_t Net_GetSocketStartups();
// Makes the next platform socket start-up fail with Net_InitX (a start-up test's fault).
void Net_FailNextStartupForTesting();

// A guard: starts its module when constructed, stops it when destroyed unless disarmed.
template <void (*Start)(), void (*Stop)()>
class Comm_ModuleGuard {
public:
    Comm_ModuleGuard() { Start(); }
    ~Comm_ModuleGuard() {
        if (armed_) Stop();
    }
    Comm_ModuleGuard(const Comm_ModuleGuard&) = delete;
    Comm_ModuleGuard& operator=(const Comm_ModuleGuard&) = delete;
    void Initializer_Disarm() { armed_ = false; }

private:
    bool armed_ = true;
};

using Env_Initializer = Comm_ModuleGuard<Env_InitializeCore, Env_TerminateCore>;
using Core_Initializer = Comm_ModuleGuard<Core_Initialize, Core_Terminate>;
using Thds_Initializer = Comm_ModuleGuard<Thds_Initialize, Thds_Terminate>;
using Comm_Initializer = Comm_ModuleGuard<Comm_Initialize, Comm_Terminate>;
using Net_Initializer = Comm_ModuleGuard<Net_Initialize, Net_Terminate>;
using SKT_Initializer = Comm_ModuleGuard<SKT_Initialize, SKT_Terminate>;
using SKC_Initializer = Comm_ModuleGuard<SKC_Initialize, SKC_Terminate>;
