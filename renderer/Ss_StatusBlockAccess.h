// The renderer's side of the status block it shares with a render node: attach with the format check, the
// render request, the abort request, and the answers (status text, error, finished, quit by the user).
#pragma once

#include <cstdint>
#include <memory>

class Ss_StatusBlock;

class Ss_StatusBlockAccess {
public:
    // Opens (or creates, zeroed) the block; a block that cannot be had leaves the access without one.
    explicit Ss_StatusBlockAccess(int32_t id = 13159);
    ~Ss_StatusBlockAccess();
    Ss_StatusBlockAccess(const Ss_StatusBlockAccess&) = delete;
    Ss_StatusBlockAccess& operator=(const Ss_StatusBlockAccess&) = delete;

    bool HasBlock() const;
    void Lock();
    void Unlock();
    // Clears the answers of an earlier run and marks the renderer attached (format 4). Throws Ss_ExceptionX
    // when an attached node speaks another format, Comm_SharedMemX when there is no block.
    void Attach();
    bool IsNodeAttached();
    void SetCameraAttached(uint8_t on);
    bool IsRenderRequested();
    void SetRenderRequest(uint8_t on);
    void SetFinished(uint8_t on);
    bool IsAbortRequested();
    void SetQuitByUser(uint8_t on);
    // Counted texts: the length byte and that many characters, never beyond the 256-byte field.
    void SetError(int32_t number, int32_t library, int32_t kind, const unsigned char* message);
    void SetStatusText(const unsigned char* text);

    Ss_StatusBlock* Block() { return block_.get(); }

private:
    std::unique_ptr<Ss_StatusBlock> block_;
};

// Locks the block for a scope; unlocks on every exit, exceptions included.
class Ss_StatusBlockLock {
public:
    explicit Ss_StatusBlockLock(Ss_StatusBlockAccess& access) : access_(access) { access_.Lock(); }
    ~Ss_StatusBlockLock() { access_.Unlock(); }
    Ss_StatusBlockLock(const Ss_StatusBlockLock&) = delete;
    Ss_StatusBlockLock& operator=(const Ss_StatusBlockLock&) = delete;

private:
    Ss_StatusBlockAccess& access_;
};
