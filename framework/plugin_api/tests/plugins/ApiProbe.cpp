// A plug-in that works the exported interface from inside a plug-in library: it binds the OV_ functions from
// the program that loaded it. On 'INIT' it writes "probe.bin" into its home directory (a 16-bit -2 and a 32-bit
// 1.0) and leaves the interface version and the home directory's last name in its control data.
#include "framework/plugin_api/OVInterface.h"
#include "framework/plugin_api/PlugInABI.h"

#include <cstring>

namespace {

// The control data the test hands in and reads back.
struct ProbeAnswers {
    int32_t apiVersion;
    int32_t streamResult;
    char homeName[64];
};

int32_t Init(PluginInfoRec* header) {
    if (header->controlData == nullptr || header->theControlDataSize < int32_t(sizeof(ProbeAnswers))) return 3;
    auto* answers = static_cast<ProbeAnswers*>(header->controlData);
    answers->apiVersion = OV_GetAPIVersion();
    answers->streamResult = -9;
    OV_DirectoryRef home = OV_GetHomeDirectory();
    if (home == nullptr) return 6;
    int size = int(sizeof answers->homeName);
    OV_GetDirectoryName(home, OV_GetNumDirectoryNames(home) - 1, answers->homeName, &size);
    OV_FileRef file = OV_MakeFileRef(home, "probe", 0, "bin");
    OV_DestroyDirectoryRef(home);
    OV_Stream stream = OV_OpenFileStream(file, 1);
    OV_DestroyFileRef(file);
    if (stream == nullptr) return 6;
    answers->streamResult = OV_WriteSInt16(stream, -2) | OV_WriteFloat32(stream, 1.0f);
    OV_CloseStream(stream);
    return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t MAIN(uint32_t selector, int32_t size, void* record) {
    if (record == nullptr || size < int32_t(sizeof(PluginInfoRec))) return 3;
    if (selector == PlugCode("INIT")) return Init(static_cast<PluginInfoRec*>(record));
    return 2;
}
