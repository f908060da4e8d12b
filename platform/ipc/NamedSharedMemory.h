// Named shared memory and named mutexes shared by the programs of one user on one machine.
//
// Names are those the programs use ("Mem13159", "Mutex13159"); the objects live in the POSIX shared-memory
// namespace under a per-user name, are created readable and writable by their owner only (0600), and an
// object of that name owned by someone else, or open to others, is refused rather than used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ipc {

// The object name in the POSIX namespace for a program's name: per user, so users never share one.
std::string PosixName(const std::string& name);

// A mapping of a named shared-memory object.
class SharedMemory {
public:
    SharedMemory() = default;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    ~SharedMemory();

    // Opens the object when it exists (created = false, its whole length mapped), else creates it with
    // bytes zero bytes (created = true). False with a reason in error when neither works.
    bool OpenOrCreate(const std::string& name, std::size_t bytes, bool* created, std::string* error);
    void Close();
    void* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

// A named mutex over a process-shared robust mutex kept in its own shared-memory object. A holder that dies
// leaves the mutex to the next waiter, which takes it over.
class NamedMutex {
public:
    NamedMutex() = default;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    ~NamedMutex();

    bool OpenOrCreate(const std::string& name, std::string* error);
    void Close();
    bool IsOpen() const { return mutex_ != nullptr; }
    // Waits without time limit; true when the mutex is held (also after its last holder died).
    bool Lock();
    void Unlock();

private:
    struct Shared;
    Shared* mutex_ = nullptr;
};

}  // namespace ipc
