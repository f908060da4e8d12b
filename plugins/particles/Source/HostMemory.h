// Memory from the host: the plug-in's own objects and buffers are asked of the host ('MMAL', 'MFRE') through the
// callback of the command being answered. Outside a command there is no host to ask and allocation fails. The
// C++ run time keeps its own heap: the global operator new is left alone, since in a shared object a replacement
// would either take over the host's allocations or be bypassed.
#pragma once

#include "framework/plugin_api/PlugInABI.h"

#include <cstddef>

namespace spindrel {

// Marks the command in progress (its header's callback and instance) for the lifetime of the object.
class HostCommandScope {
public:
    explicit HostCommandScope(const PluginInfoRec& header);
    ~HostCommandScope();
    HostCommandScope(const HostCommandScope&) = delete;
    HostCommandScope& operator=(const HostCommandScope&) = delete;

private:
    PlugHostCallback savedCallback_;
    void* savedInstance_;
};

bool CommandInProgress();
// Null when no command is in progress, the size does not fit the request, or the host refuses.
void* HostAllocate(std::size_t size);
// A null pointer sends nothing.
void HostFree(void* block);

// Base of the plug-in's classes whose objects live in host memory. A refused allocation makes the new-expression
// answer null (the allocation function does not throw), so callers test the pointer.
class HostAllocated {
public:
    static void* operator new(std::size_t size) noexcept { return HostAllocate(size); }
    static void* operator new[](std::size_t size) noexcept { return HostAllocate(size); }
    static void operator delete(void* block) noexcept { HostFree(block); }
    static void operator delete[](void* block) noexcept { HostFree(block); }
};

}  // namespace spindrel
