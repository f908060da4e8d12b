// The entry of the particle plug-in "SpindrelBasic.plm". The library exports "MAIN" and nothing else; the
// commands are answered as "unsupported" until the plug-in object that handles them is in place.
#include "framework/plugin_api/PlugInABI.h"

#include <cstdint>

namespace {
constexpr int32_t kUnsupportedCommand = 2;
}

extern "C" __attribute__((visibility("default"))) int32_t MAIN(uint32_t selector, int32_t size, void* record) {
    (void)selector;
    (void)size;
    (void)record;
    return kUnsupportedCommand;
}
