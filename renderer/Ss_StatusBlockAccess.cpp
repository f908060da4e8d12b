// The renderer's side of the status block.
#include "renderer/Ss_StatusBlockAccess.h"

#include "farm/comm/Comm_SharedMem.h"

Ss_StatusBlockAccess::Ss_StatusBlockAccess(int32_t id) {
    try {
        auto block = std::make_unique<Ss_StatusBlock>(id);
        if (block->HasBlock()) block_ = std::move(block);
    } catch (const Env_ExceptionX&) {
        // No block: the access stays without one, and attaching reports it.
    }
}

Ss_StatusBlockAccess::~Ss_StatusBlockAccess() = default;

bool Ss_StatusBlockAccess::HasBlock() const { return block_ != nullptr; }

void Ss_StatusBlockAccess::Lock() {
    if (block_) block_->Memory().Lock();
}

void Ss_StatusBlockAccess::Unlock() {
    if (block_) block_->Memory().Unlock();
}

void Ss_StatusBlockAccess::Attach() {
    if (!block_) throw Comm_SharedMemX();
    Ss_StatusBlockLock lock(*this);
    block_->AttachCamera();
}

bool Ss_StatusBlockAccess::IsNodeAttached() {
    Ss_StatusBlockLock lock(*this);
    return block_ && block_->IsNodeAttached();
}

void Ss_StatusBlockAccess::SetCameraAttached(uint8_t on) {
    Ss_StatusBlockLock lock(*this);
    if (block_) block_->SetCameraAttached(on != 0);
}

bool Ss_StatusBlockAccess::IsRenderRequested() {
    Ss_StatusBlockLock lock(*this);
    return block_ && block_->IsRenderRequested();
}

void Ss_StatusBlockAccess::SetRenderRequest(uint8_t on) {
    Ss_StatusBlockLock lock(*this);
    if (block_) block_->SetRenderRequest(on != 0);
}

void Ss_StatusBlockAccess::SetFinished(uint8_t on) {
    Ss_StatusBlockLock lock(*this);
    if (block_) block_->SetRenderFinished(on != 0);
}

bool Ss_StatusBlockAccess::IsAbortRequested() {
    Ss_StatusBlockLock lock(*this);
    return block_ && block_->IsAbortRequested();
}

void Ss_StatusBlockAccess::SetQuitByUser(uint8_t on) {
    Ss_StatusBlockLock lock(*this);
    if (block_) block_->SetCameraQuit(on != 0);
}

void Ss_StatusBlockAccess::SetError(int32_t number, int32_t library, int32_t kind, const unsigned char* message) {
    Ss_StatusBlockLock lock(*this);
    if (block_) block_->SetError(number, library, kind, message);
}

void Ss_StatusBlockAccess::SetStatusText(const unsigned char* text) {
    Ss_StatusBlockLock lock(*this);
    if (block_) block_->SetStatusText(text);
}
