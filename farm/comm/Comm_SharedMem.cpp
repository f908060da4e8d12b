#include "farm/comm/Comm_SharedMem.h"

#include <cstdlib>
#include <cstring>

#include "platform/ipc/NamedSharedMemory.h"

struct Comm_SharedMem::Private {
    ipc::NamedMutex mutex;
    ipc::SharedMemory mapping;
};

Comm_SharedMem::Comm_SharedMem(int32_t size, int32_t id) {
    try {
        SetUp(size, id);
    } catch (const Comm_SharedMemX&) {
        private_.reset();
    }
}

Comm_SharedMem::~Comm_SharedMem() = default;

void Comm_SharedMem::SetUp(int32_t size, int32_t id) {
    if (size < 0) throw Comm_SharedMemX();
    auto p = std::make_unique<Private>();
    std::string error;
    if (!p->mutex.OpenOrCreate("Mutex" + std::to_string(id), &error)) throw Comm_SharedMemX();
    if (!p->mutex.Lock()) throw Comm_SharedMemX();
    bool created = false;
    bool ok = p->mapping.OpenOrCreate("Mem" + std::to_string(id), std::size_t(size) + 4, &created, &error);
    if (ok) {
        auto* bytes = static_cast<uint8_t*>(p->mapping.Data());
        if (created) {
            std::memcpy(bytes, &size, 4);
            std::memset(bytes + 4, 0, std::size_t(size));
        } else {
            int32_t stored = 0;
            std::memcpy(&stored, bytes, 4);
            // The size word must cover the request, and the object must really hold that much.
            ok = p->mapping.Size() >= 4 && stored >= size && p->mapping.Size() - 4 >= std::size_t(size);
        }
    }
    p->mutex.Unlock();
    if (!ok) throw Comm_SharedMemX();
    private_ = std::move(p);
}

void Comm_SharedMem::Lock() {
    if (!private_) return;
    if (owner_.load() == std::this_thread::get_id()) {
        ++depth_;
        return;
    }
    private_->mutex.Lock();
    owner_.store(std::this_thread::get_id());
    depth_ = 1;
}

void Comm_SharedMem::Unlock() {
    if (!private_ || owner_.load() != std::this_thread::get_id()) return;
    if (--depth_ > 0) return;
    owner_.store(std::thread::id());
    private_->mutex.Unlock();
}

uint8_t* Comm_SharedMem::GetData() const {
    return private_ ? static_cast<uint8_t*>(private_->mapping.Data()) + 4 : nullptr;
}

int32_t Comm_SharedMem::GetSize() const {
    if (!private_) return 0;
    int32_t size = 0;
    std::memcpy(&size, private_->mapping.Data(), 4);
    return size;
}

// --- Status block -----------------------------------------------------------------------------------------------

void Ss_StatusBlock::SetByte(int32_t offset, bool on) {
    Comm_SharedMemLock lock(&memory_);
    if (uint8_t* d = memory_.GetData()) d[offset] = on ? 1 : 0;
}

uint8_t Ss_StatusBlock::GetByte(int32_t offset) {
    Comm_SharedMemLock lock(&memory_);
    const uint8_t* d = memory_.GetData();
    return d != nullptr ? d[offset] : 0;
}

void Ss_StatusBlock::AttachNode() {
    Comm_SharedMemLock lock(&memory_);
    uint8_t* d = memory_.GetData();
    if (d == nullptr) return;
    d[kNodeFormat] = kFormat;
    d[kNodeAttached] = 1;
    d[kAbortRequest] = 0;
    d[kRenderRequest] = 0;
    d[kRenderFinished] = 0;
    if (d[kCameraAttached] == 1 && d[kCameraFormat] != kFormat) throw Ss_ExceptionX();
}

int32_t Ss_GetBlockId() {
    const char* text = std::getenv(kSs_BlockIdVariable);
    if (text == nullptr || *text == 0) return Ss_StatusBlock::kId;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != 0 || value < 1 || value > 2147483647L) return Ss_StatusBlock::kId;
    return int32_t(value);
}

void Ss_StatusBlock::RequestRender() {
    Comm_SharedMemLock lock(&memory_);
    uint8_t* d = memory_.GetData();
    if (d == nullptr) return;
    d[kAbortRequest] = 0;
    d[kStatusText] = 0;
    d[kCameraQuit] = 0;
    const int32_t zero = 0;
    std::memcpy(d + kErrorNumber, &zero, 4);
    std::memcpy(d + kErrorLibrary, &zero, 4);
    std::memcpy(d + kErrorKind, &zero, 4);
    d[kErrorMessage] = 0;
    d[kRenderFinished] = 0;
    d[kRenderRequest] = 1;
}

void Ss_StatusBlock::AttachCamera() {
    Comm_SharedMemLock lock(&memory_);
    uint8_t* d = memory_.GetData();
    if (d == nullptr) return;
    d[kCameraFormat] = kFormat;
    d[kCameraAttached] = 1;
    d[kCameraQuit] = 0;
    const int32_t zero = 0;
    std::memcpy(d + kErrorNumber, &zero, 4);
    std::memcpy(d + kErrorLibrary, &zero, 4);
    std::memcpy(d + kErrorKind, &zero, 4);
    d[kErrorMessage] = 0;
    d[kRenderFinished] = 0;
    if (d[kNodeAttached] == 1 && d[kNodeFormat] != kFormat) throw Ss_ExceptionX();
}

void Ss_StatusBlock::SetStatusText(const unsigned char* counted) {
    Comm_SharedMemLock lock(&memory_);
    if (uint8_t* d = memory_.GetData()) std::memcpy(d + kStatusText, counted, std::size_t(counted[0]) + 1);
}

std::string Ss_StatusBlock::GetStatusText() {
    Comm_SharedMemLock lock(&memory_);
    const uint8_t* d = memory_.GetData();
    return d != nullptr ? std::string(reinterpret_cast<const char*>(d + kStatusText + 1), d[kStatusText]) : std::string();
}

void Ss_StatusBlock::SetError(int32_t number, int32_t library, int32_t kind, const unsigned char* counted) {
    Comm_SharedMemLock lock(&memory_);
    uint8_t* d = memory_.GetData();
    if (d == nullptr) return;
    std::memcpy(d + kErrorNumber, &number, 4);
    std::memcpy(d + kErrorLibrary, &library, 4);
    std::memcpy(d + kErrorKind, &kind, 4);
    std::memcpy(d + kErrorMessage, counted, std::size_t(counted[0]) + 1);
}

void Ss_StatusBlock::GetError(int32_t* number, int32_t* library, int32_t* kind, std::string* message) {
    Comm_SharedMemLock lock(&memory_);
    const uint8_t* d = memory_.GetData();
    *number = *library = *kind = 0;
    message->clear();
    if (d == nullptr) return;
    std::memcpy(number, d + kErrorNumber, 4);
    std::memcpy(library, d + kErrorLibrary, 4);
    std::memcpy(kind, d + kErrorKind, 4);
    message->assign(reinterpret_cast<const char*>(d + kErrorMessage + 1), d[kErrorMessage]);
}
