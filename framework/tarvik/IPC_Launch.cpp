// Starting other programs with posix_spawn, never through a shell.
#include "framework/tarvik/IPC_Launch.h"

#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/internal/TarvikInternal.h"

#include <cerrno>
#include <chrono>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

std::vector<pid_t> gStarted;   // programs not yet reaped

void ReapFinished() {
    std::vector<pid_t> running;
    for (pid_t pid : gStarted) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == 0) running.push_back(pid);
    }
    gStarted.swap(running);
}

int32_t PlatformLaunch(const FS_Path& program) {
    if (!FS_FileExists(program)) return kIPC_ApplicationNotFound;
    std::string native = tarvik_internal::ResolveCase(tarvik_internal::NativeFilePath(program));
    char* argv[] = {native.data(), nullptr};
    pid_t pid;
    int error = posix_spawn(&pid, native.c_str(), nullptr, nullptr, argv, environ);
    if (error == ENOMEM) return kIPC_OutOfMemory;
    if (error != 0) return kIPC_IOError;
    gStarted.push_back(pid);
    return kIPC_NoError;
}

const auto gProgramStart = std::chrono::steady_clock::now();

}  // namespace

void IPC_LaunchApplication(const FS_Path& program) {
    ReapFinished();
    IPC_ThrowError(PlatformLaunch(program));
}

void IPC_ThrowError(int32_t code) {
    switch (code) {
    case kIPC_IOError: throw IPC_Exception("an I/O error occurred");
    case kIPC_OutOfMemory: throw IPC_OutOfMemoryX();
    case kIPC_ApplicationNotFound: throw IPC_ApplicationNotFoundX();
    default: return;
    }
}

uint32_t Env_Milliseconds() {
    auto elapsed = std::chrono::steady_clock::now() - gProgramStart;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
