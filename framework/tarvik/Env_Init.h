// Counted start-up and shut-down of the portability environment and its file-system part.
#pragma once

#include <cstdint>

// A use count: the first Acquire does the start-up work, the Release back to zero the shut-down work.
class Env_InitCounter {
public:
    bool Acquire() { return count++ == 0; }   // true: the caller must start the part now
    bool Release() { return count-- == 1; }   // true: the caller must stop the part now
    int32_t GetCount() const { return count; }

private:
    int32_t count = 0;
};

// The whole environment (core and file-system part). The program's entry point calls Env_Initialize
// first and Env_Terminate last.
void Env_Initialize();
void Env_Terminate();
// The file-system part alone: the folder registry with the standard folders and the file-type registry.
// A start-up that throws undoes its steps and gives its count back, so a later start-up tries again.
void FS_Initialize();
void FS_Terminate();
// A use of the file-system part counted apart from the others.
void FS_InitializeClient();
void FS_TerminateClient();
void Env_InitializeCore();
void Env_TerminateCore();
// Calls FS_Terminate when the flag is non-zero: the clean-up of a start-up sequence that failed later.
void FS_TerminateIfSet(const uint8_t& flag);

// The counts, for checks by callers and tests.
int32_t Env_GetEnvironmentCount();
int32_t FS_GetFileSystemCount();
int32_t FS_GetClientCount();
int32_t Env_GetCoreCount();
