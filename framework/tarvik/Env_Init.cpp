// Counted start-up and shut-down of the portability environment and its file-system part.
#include "framework/tarvik/Env_Init.h"

#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/internal/TarvikInternal.h"

namespace {

Env_InitCounter gEnvironment;
Env_InitCounter gFileSystem;
Env_InitCounter gClient;
Env_InitCounter gCore;

}  // namespace

void (*tarvik_internal::gStartupCheck)() = nullptr;

void Env_Initialize() {
    if (!gEnvironment.Acquire()) return;
    try {
        Env_InitializeCore();
        try {
            FS_Initialize();
        } catch (...) {
            Env_TerminateCore();
            throw;
        }
    } catch (...) {
        gEnvironment.Release();
        throw;
    }
}

void Env_Terminate() {
    if (!gEnvironment.Release()) return;
    FS_Terminate();
    Env_TerminateCore();
}

void FS_Initialize() {
    if (!gFileSystem.Acquire()) return;
    int stepsDone = 0;
    try {
        Env_InitializeCore();
        stepsDone = 1;
        tarvik_internal::CreateFolderRegistry();
        stepsDone = 2;
        tarvik_internal::CreateFileTypeRegistry();
        stepsDone = 3;
        if (tarvik_internal::gStartupCheck) tarvik_internal::gStartupCheck();
        FS_InitStandardFolders();
    } catch (...) {
        if (stepsDone >= 3) tarvik_internal::DestroyFileTypeRegistry();
        if (stepsDone >= 2) {
            tarvik_internal::DestroyFolderRegistry();
            tarvik_internal::RemovePrivateTempFolder();
        }
        if (stepsDone >= 1) Env_TerminateCore();
        gFileSystem.Release();
        throw;
    }
}

void FS_Terminate() {
    if (!gFileSystem.Release()) return;
    tarvik_internal::DestroyFileTypeRegistry();
    tarvik_internal::DestroyFolderRegistry();
    tarvik_internal::RemovePrivateTempFolder();
    Env_TerminateCore();
}

void FS_InitializeClient() {
    if (!gClient.Acquire()) return;
    try {
        FS_Initialize();
    } catch (...) {
        gClient.Release();
        throw;
    }
}

void FS_TerminateClient() {
    if (gClient.Release()) FS_Terminate();
}

// The platform core has no start-up or shut-down work on this platform; only the count is kept.
void Env_InitializeCore() { gCore.Acquire(); }
void Env_TerminateCore() { gCore.Release(); }

void FS_TerminateIfSet(const uint8_t& flag) {
    if (flag != 0) FS_Terminate();
}

int32_t Env_GetEnvironmentCount() { return gEnvironment.GetCount(); }
int32_t FS_GetFileSystemCount() { return gFileSystem.GetCount(); }
int32_t FS_GetClientCount() { return gClient.GetCount(); }
int32_t Env_GetCoreCount() { return gCore.GetCount(); }
