// A block of named shared memory with its cross-process mutex, and the status block that a render node and
// the renderer share through it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "framework/tarvik/Env_Exception.h"

class Comm_ExceptionX : public Env_ExceptionX {
public:
    const char* name() const override { return "Comm_ExceptionX"; }
};
class Comm_SharedMemX : public Comm_ExceptionX {
public:
    const char* name() const override { return "Comm_SharedMemX"; }
};
class Ss_ExceptionX : public Env_ExceptionX {
public:
    const char* name() const override { return "Ss_ExceptionX"; }
};

// The mapping "Mem<id>": a 32-bit size word in the machine's byte order, then the data; the mutex
// "Mutex<id>" guards it. A block that cannot be set up leaves the object without one: its operations then
// touch no memory (GetData answers null).
class Comm_SharedMem {
public:
    Comm_SharedMem(int32_t size, int32_t id);
    ~Comm_SharedMem();
    Comm_SharedMem(const Comm_SharedMem&) = delete;
    Comm_SharedMem& operator=(const Comm_SharedMem&) = delete;

    bool HasBlock() const { return private_ != nullptr; }
    // Nest per thread: only the outermost Lock of a thread waits, only its matching Unlock releases.
    void Lock();
    void Unlock();
    uint8_t* GetData() const;
    int32_t GetSize() const;

private:
    struct Private;
    void SetUp(int32_t size, int32_t id);
    std::unique_ptr<Private> private_;
    std::atomic<std::thread::id> owner_{};
    int32_t depth_ = 0;
};

class Comm_SharedMemLock {
public:
    explicit Comm_SharedMemLock(Comm_SharedMem* memory) : memory_(memory) { memory_->Lock(); }
    ~Comm_SharedMemLock() { memory_->Unlock(); }
    Comm_SharedMemLock(const Comm_SharedMemLock&) = delete;
    Comm_SharedMemLock& operator=(const Comm_SharedMemLock&) = delete;

private:
    Comm_SharedMem* memory_;
};

// The status block's id: the one the environment variable "SKELDAR_BLOCK_ID" gives (a decimal number from
// 1 to 2147483647), else 13159. A node started with another id passes it to the renderer it starts.
int32_t Ss_GetBlockId();
inline constexpr const char* kSs_BlockIdVariable = "SKELDAR_BLOCK_ID";

// The status block: 536 bytes of id 13159. Texts are counted (a length byte and at most 255 bytes).
class Ss_StatusBlock {
public:
    static constexpr int32_t kSize = 536;
    static constexpr int32_t kId = 13159;
    static constexpr uint8_t kFormat = 4;
    enum Offset : int32_t {
        kNodeFormat = 0, kNodeAttached = 1, kAbortRequest = 2, kCameraFormat = 3, kCameraAttached = 4,
        kStatusText = 5, kCameraQuit = 261, kErrorNumber = 264, kErrorLibrary = 268, kErrorKind = 272,
        kErrorMessage = 276, kRenderRequest = 532, kRenderFinished = 533,
    };

    explicit Ss_StatusBlock(int32_t id = kId) : memory_(kSize, id) {}
    bool HasBlock() const { return memory_.HasBlock(); }
    Comm_SharedMem& Memory() { return memory_; }

    void AttachNode();
    // A new render for the renderer: the answers of an earlier one (error, status text, quit, finished) and
    // the abort request are cleared and the request set, in one locked step.
    void RequestRender();
    void AttachCamera();
    void SetNodeAttached(bool on) { SetByte(kNodeAttached, on); }
    bool IsNodeAttached() { return GetByte(kNodeAttached) != 0; }
    void SetCameraAttached(bool on) { SetByte(kCameraAttached, on); }
    bool IsCameraAttached() { return GetByte(kCameraAttached) != 0; }
    void SetAbortRequest(bool on) { SetByte(kAbortRequest, on); }
    bool IsAbortRequested() { return GetByte(kAbortRequest) != 0; }
    void SetCameraQuit(bool on) { SetByte(kCameraQuit, on); }
    bool HasCameraQuit() { return GetByte(kCameraQuit) != 0; }
    void SetRenderRequest(bool on) { SetByte(kRenderRequest, on); }
    bool IsRenderRequested() { return GetByte(kRenderRequest) != 0; }
    void SetRenderFinished(bool on) { SetByte(kRenderFinished, on); }
    bool IsRenderFinished() { return GetByte(kRenderFinished) != 0; }

    // Counted texts: length byte and that many bytes (never beyond the 256-byte field).
    void SetStatusText(const unsigned char* counted);
    std::string GetStatusText();
    void SetError(int32_t number, int32_t library, int32_t kind, const unsigned char* counted);
    void GetError(int32_t* number, int32_t* library, int32_t* kind, std::string* message);

private:
    void SetByte(int32_t offset, bool on);
    uint8_t GetByte(int32_t offset);
    Comm_SharedMem memory_;
};
