// Plug-ins for the host tests. The entry names the library exports are chosen when it is built:
// PROBE_ENTRY_UPPER exports only "MAIN", PROBE_ENTRY_LOWER_AND_MIXED exports "main" and "Main", and without either
// the library has no entry. The entry records every selector and answers as the test set it up.
#include "animator/app/tests/plugins/ProbeState.h"
#include "framework/plugin_api/PlugInABI.h"

namespace {

ProbeState gState;

int32_t Answer(uint32_t selector, int32_t size, void* record, int32_t reachedBy) {
    gState.reachedBy = reachedBy;
    if (gState.receivedCount < 64) gState.received[gState.receivedCount++] = selector;
    if (record == nullptr || size < int32_t(sizeof(PluginInfoRec))) return 3;
    if (selector == PlugCode("CHEK")) {
        const uint32_t asked = static_cast<PluginCheckRec*>(record)->selector;
        for (int32_t i = 0; i < gState.checkCount; ++i)
            if (gState.checkCodes[i] == asked) return gState.checkAnswers[i];
        return 0;
    }
    if (selector == PlugCode("INIT")) return gState.initAnswer;
    if (selector == PlugCode("INFO") && size == int32_t(sizeof(PluginInformationRec))) {
        auto* info = static_cast<PluginInformationRec*>(record);
        info->flags = gState.infoFlags;
        info->version = 3;
        info->name[0] = 5;
        for (int i = 0; i < 5; ++i) info->name[1 + i] = uint8_t("Probe"[i]);
        return 0;
    }
    return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ProbeState* ProbeStateOf() { return &gState; }

#if defined(PROBE_ENTRY_UPPER)
extern "C" __attribute__((visibility("default"))) int32_t MAIN(uint32_t s, int32_t n, void* r) { return Answer(s, n, r, 3); }
#elif defined(PROBE_ENTRY_LOWER_AND_MIXED)
extern "C" __attribute__((visibility("default"))) int32_t ProbeLower(uint32_t s, int32_t n, void* r) __asm__("main");
extern "C" int32_t ProbeLower(uint32_t s, int32_t n, void* r) { return Answer(s, n, r, 1); }
extern "C" __attribute__((visibility("default"))) int32_t Main(uint32_t s, int32_t n, void* r) { return Answer(s, n, r, 2); }
#else
extern "C" __attribute__((visibility("default"))) int32_t NotAnEntry(uint32_t s, int32_t n, void* r) { return Answer(s, n, r, 0); }
#endif
