// Fuzz target: the text save file reader.
#include "platform/kernel/fuzz/SaveFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRestore(data, size, true);
    return 0;
}
extern "C" const bool kFuzzTextFormat = true;
