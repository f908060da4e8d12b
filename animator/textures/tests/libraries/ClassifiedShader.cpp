// Shared objects that the shader-library test classifies without loading: built once with every
// required entry, once without OVShaderShade. The constructor leaves a mark file, so a test can tell
// whether any code of the library ran.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct LeavesMark {
    LeavesMark() {
        if (const char* mark = std::getenv("TEXMAPS_CONSTRUCTOR_MARK"))
            if (FILE* f = std::fopen(mark, "w")) std::fclose(f);
    }
};
LeavesMark gMark;

}  // namespace

extern "C" {
__attribute__((visibility("default"))) int32_t OVShaderInformation(void*) { return 0; }
__attribute__((visibility("default"))) int32_t OVShaderInitialize(void*) { return 0; }
__attribute__((visibility("default"))) int32_t OVShaderFinish(void*) { return 0; }
#ifndef WITHOUT_SHADE
__attribute__((visibility("default"))) int32_t OVShaderShade(void*) { return 0; }
#endif
__attribute__((visibility("default"))) int32_t OVShaderSerial(void*) { return 0; }
}
