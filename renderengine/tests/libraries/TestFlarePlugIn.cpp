// A lens-effect plug-in for the engine tests: it keeps the selectors it is called with, in order, where the
// tests can read them, and answers each with 0.
#include <cstdint>

#include "renderengine/RastrelPlugIn.h"

extern "C" {

__attribute__((visibility("default"))) uint32_t TestFlareCalls[8];
__attribute__((visibility("default"))) int32_t TestFlareCallCount;

__attribute__((visibility("default"))) int32_t MAIN(uint32_t selector, uint32_t size, void*) {
    if (size < sizeof(PlugCallHeader)) return 3;
    if (TestFlareCallCount < 8) TestFlareCalls[TestFlareCallCount++] = selector;
    return 0;
}

}  // extern "C"
