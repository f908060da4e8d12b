// The shared value scanners: one table of eleven scanners, built once and kept for the process.
#include "framework/util/FWValueScanners.h"

const char* const kFWUnsignedIntegerPattern = "((\\+?)([0-9]+))%";
const char* const kFWSignedIntegerPattern = "(([\\+ \\-]?)([0-9]+))%";
const char* const kFWUnsignedRealPattern =
    "((\\+?)(([0-9]+)|(((((([0-9]+).)(([0-9]+)?)) |((([0-9]+)?)(.([0-9]+))))(((e|E)([\\+ \\-]?)([0-9]+))?)) "
    "|(([0-9]+)((e|E)([\\+ \\-]?)([0-9]+))))))%";
const char* const kFWSignedRealPattern =
    "(([\\+ \\-]?)(([0-9]+)|(((((([0-9]+).)(([0-9]+)?)) |((([0-9]+)?)(.([0-9]+))))(((e|E)([\\+ \\-]?)([0-9]+))?)) "
    "|(([0-9]+)((e|E)([\\+ \\-]?)([0-9]+))))))%";
const char* const kFWOnOffPattern = "(on | off)%";
const char* const kFWRelativePattern =
    "(\\@((([\\+ \\- \\* \\/ \\^]?(([0-9]+)|(((((([0-9]+).)(([0-9]+)?)) |((([0-9]+)?)(.([0-9]+))))"
    "(((e|E)([\\+ \\-]?)([0-9]+))?)) |(([0-9]+)((e|E)([\\+ \\-]?)([0-9]+)))))\\%?)| [\\# \\! \\$] )?)"
    "(\\; \\@((([\\+ \\- \\* \\/ \\^]?(([0-9]+)|(((((([0-9]+).)(([0-9]+)?)) |((([0-9]+)?)(.([0-9]+))))"
    "(((e|E)([\\+ \\-]?)([0-9]+))?)) |(([0-9]+)((e|E)([\\+ \\-]?)([0-9]+)))))\\%?)| [\\# \\! \\$] )?))*)%";

namespace {

constexpr int kScannerCount = 11;
bool gBuilt = false;
REScanner* gScanners = nullptr;

}  // namespace

bool FWU_BuildValueScanners() {
    if (gBuilt) return true;
    static const char* const kRules[kScannerCount][2] = {
        {kFWUnsignedIntegerPattern, nullptr},
        {kFWSignedIntegerPattern, nullptr},
        {kFWUnsignedRealPattern, nullptr},
        {kFWSignedRealPattern, nullptr},
        {kFWOnOffPattern, nullptr},
        {kFWRelativePattern, nullptr},
        {kFWUnsignedIntegerPattern, kFWRelativePattern},
        {kFWSignedIntegerPattern, kFWRelativePattern},
        {kFWUnsignedRealPattern, kFWRelativePattern},
        {kFWSignedRealPattern, kFWRelativePattern},
        {kFWOnOffPattern, kFWRelativePattern},
    };
    gScanners = new REScanner[kScannerCount];
    // Each scanner is filled and compiled before the next is reset: the position table is shared.
    for (int i = 0; i < kScannerCount; ++i) {
        REScanner& scanner = gScanners[i];
        scanner.Reset(false, false);
        for (const char* pattern : kRules[i])
            if (pattern) scanner.AddRule(pattern, 1);
        scanner.Compile();
    }
    gBuilt = true;
    return true;
}

REScanner* FWU_GetValueScanner(int16_t kind, bool relativeAllowed) {
    if (kind < 0 || kind > 5) return nullptr;
    FWU_BuildValueScanners();
    if (relativeAllowed && kind != kFWRelativeOnly) return &gScanners[kind + 6];
    return &gScanners[kind];
}

void FWU_FreeValueScanners() {
    if (!gBuilt) return;
    delete[] gScanners;
    gScanners = nullptr;
    gBuilt = false;
}
