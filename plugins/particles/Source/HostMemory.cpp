#include "plugins/particles/Source/HostMemory.h"

#include "plugins/particles/Source/Debugger.h"

#include <cstdint>

namespace spindrel {

namespace {
PlugHostCallback gCallback = nullptr;
void* gInstance = nullptr;
}  // namespace

HostCommandScope::HostCommandScope(const PluginInfoRec& header) : savedCallback_(gCallback), savedInstance_(gInstance) {
    gCallback = header.callback;
    gInstance = header.instance;
}

HostCommandScope::~HostCommandScope() {
    gCallback = savedCallback_;
    gInstance = savedInstance_;
}

bool CommandInProgress() { return gCallback != nullptr; }

void* HostAllocate(std::size_t size) {
    if (gCallback == nullptr || size > std::size_t(INT32_MAX)) {
        Debugger_c::Trace("Memory allocation failed");
        return nullptr;
    }
    HostAllocateRecord record{gInstance, int32_t(size), nullptr};
    if (gCallback(PlugCode("MMAL"), int32_t(sizeof record), &record) != 0 || record.block == nullptr) {
        Debugger_c::Trace("Memory allocation failed");
        return nullptr;
    }
    return record.block;
}

void HostFree(void* block) {
    if (block == nullptr) {
        Debugger_c::Trace("Tried to free a null pointer -- HostDelete not called");
        return;
    }
    if (gCallback == nullptr) {
        // Freed outside a command: the host still owns the block and releases it with the instance.
        Debugger_c::Trace("Memory free failed");
        return;
    }
    HostFreeRecord record{gInstance, block};
    if (gCallback(PlugCode("MFRE"), int32_t(sizeof record), &record) != 0) Debugger_c::Trace("Memory free failed");
}

}  // namespace spindrel
