// A flare plug-in for the light tests: it takes every selector; its settings interface answers what the
// environment variable TEST_FLARE_INTF holds (0 when unset), so a test can make the choice fail.
#include <cstdlib>

#include "framework/plugin_api/PlugInABI.h"

extern "C" __attribute__((visibility("default"))) int32_t MAIN(uint32_t selector, int32_t size, void* record) {
    if (!record || size < int32_t(sizeof(PluginInfoRec))) return kPlugBadParameters;
    if (selector == PlugCode("INTF")) {
        const char* answer = std::getenv("TEST_FLARE_INTF");
        return answer ? std::atoi(answer) : 0;
    }
    return 0;
}
