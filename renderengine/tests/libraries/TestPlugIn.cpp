// Engine plug-ins for the tests. Which entry names the library exports is chosen when it is built:
// TEST_PLUGIN_MAIN_AND_UPPER exports "main" and "MAIN", TEST_PLUGIN_MIXED only "Main", and without either the
// library has no entry at all. The entry answers the selector 'WHO?' with the name it was reached by, and
// describes its own error codes through 'DESC'.
#include <cstring>

#include "renderengine/RastrelPlugIn.h"

namespace {

constexpr uint32_t Code(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

int32_t Answer(uint32_t selector, uint32_t size, void* record, int32_t reachedBy) {
    if (selector == Code("WHO?") && size >= sizeof(PlugCallHeader) + 4) {
        std::memcpy(static_cast<char*>(record) + sizeof(PlugCallHeader), &reachedBy, 4);
        return 0;
    }
    if (selector == Code("DESC") && size >= sizeof(PlugDescRecord)) {
        auto* desc = static_cast<PlugDescRecord*>(record);
        if (desc->code != 10001) return 2;
        const char text[] = "Grid too fine";
        desc->text[0] = sizeof text - 1;
        std::memcpy(desc->text + 1, text, sizeof text - 1);
        return 0;
    }
    return 2;
}

}  // namespace

#if defined(TEST_PLUGIN_MAIN_AND_UPPER)
extern "C" __attribute__((visibility("default"))) int32_t PlugLower(uint32_t s, uint32_t n, void* r) __asm__("main");
extern "C" int32_t PlugLower(uint32_t s, uint32_t n, void* r) { return Answer(s, n, r, 1); }
extern "C" __attribute__((visibility("default"))) int32_t MAIN(uint32_t s, uint32_t n, void* r) { return Answer(s, n, r, 3); }
#elif defined(TEST_PLUGIN_MIXED)
extern "C" __attribute__((visibility("default"))) int32_t Main(uint32_t s, uint32_t n, void* r) { return Answer(s, n, r, 2); }
#else
extern "C" __attribute__((visibility("default"))) int32_t NotAnEntry(uint32_t s, uint32_t n, void* r) { return Answer(s, n, r, 0); }
#endif
