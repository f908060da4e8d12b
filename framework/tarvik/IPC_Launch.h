// Starting another program from its file reference, the exceptions of a failed start, and a
// millisecond clock.
#pragma once

#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWException.h"

#include <cstdint>

class IPC_Exception : public FWException {
public:
    explicit IPC_Exception(const char* message) : FWException(message) {}
};

class IPC_OutOfMemoryX : public IPC_Exception {
public:
    IPC_OutOfMemoryX() : IPC_Exception("there was not enough memory") {}
};

class IPC_ApplicationNotFoundX : public IPC_Exception {
public:
    IPC_ApplicationNotFoundX() : IPC_Exception("the application was not found") {}
};

// IPC error codes.
enum : int32_t {
    kIPC_NoError = 0,
    kIPC_IOError = 1,
    kIPC_OutOfMemory = 2,
    kIPC_ApplicationNotFound = 3,
};

// Starts the program as a new process with no arguments, the caller's environment and current folder,
// and returns once it is created; nothing goes through a shell. A missing file throws
// IPC_ApplicationNotFoundX; any other failure (not a program, no permission) IPC_Exception
// "an I/O error occurred". Finished programs are reaped at the next start.
void IPC_LaunchApplication(const FS_Path& program);

// 1: IPC_Exception "an I/O error occurred"; 2: IPC_OutOfMemoryX; 3: IPC_ApplicationNotFoundX;
// any other code returns.
void IPC_ThrowError(int32_t code);

// Milliseconds of the monotonic clock since the program started, in 32 bits.
uint32_t Env_Milliseconds();
