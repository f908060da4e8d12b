// The entry of the grain plug-in "Grizzet": selector dispatch and the answers given directly ('INFO', 'CHEK',
// 'DESC'), 'INIT', 'FINI' and 'INTF'. The library exports "MAIN" and nothing else.
#include "plugins/grains/GrainBlocks.h"
#include "plugins/grains/GrainFrames.h"
#include "plugins/grains/GrainMesh.h"

#include <cstring>

namespace grain {

namespace {

void Counted(uint8_t out[256], const char* text) {
    size_t n = std::strlen(text);
    if (n > 255) n = 255;
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text, n);
}

const char* ErrorText(int32_t code) {
    switch (code) {
        case 0: return "No plug-in error";
        case 1: return "Plug-in could not allocate needed memory";
        case 2: return "Unsupported plug-in command was received";
        case 3: return "Incompatible plug-in parameter record was received";
        case 4: return "The user canceled the plug-in operation";
        case 5: return "A plug-in command was received out of sequence";
        case 6: return "Plug-in could not get a required resource";
        case 8: return "A requested plug-in feature or mode is not supported";
        case kImageFileError:
            return "Image File could not be opened, check to see if it is present in the  folder containing Orvane "
                   "and Zedivu";
        default: return "";
    }
}

int32_t Info(int32_t size, void* record) {
    if (size < int32_t(sizeof(PluginInformationRec))) return kPlugBadParameters;
    auto* r = static_cast<PluginInformationRec*>(record);
    r->typeCode = kSignature;
    r->version = kVersion;
    Counted(r->name, "Grizzet");
    Counted(r->secondText, "");
    Counted(r->author, "Grain field from native images and movies");
    Counted(r->description, "This model plugin  creates 3D height grains from Image movies.");
    r->flags = 3;
    return kPlugNoError;
}

int32_t Check(int32_t size, void* record) {
    if (size < int32_t(sizeof(PluginCheckRec))) return kPlugBadParameters;
    switch (static_cast<PluginCheckRec*>(record)->selector) {
        case PlugCode("INFO"):
        case PlugCode("FINI"):
        case PlugCode("CHEK"):
        case PlugCode("DESC"):
        case PlugCode("GENM"):
        case PlugCode("INIT"):
        case PlugCode("INTF"):
        case PlugCode("SETM"): return kPlugNoError;
        default: return kPlugBadParameters;
    }
}

int32_t Describe(int32_t size, void* record) {
    if (size < int32_t(sizeof(PlugDescRecord))) return kPlugBadParameters;
    auto* r = static_cast<PlugDescRecord*>(record);
    Counted(r->text, ErrorText(r->code));
    return kPlugNoError;
}

PluginInfoRec* HeaderWithCallback(int32_t size, void* record) {
    if (size < int32_t(sizeof(PluginInfoRec))) return nullptr;
    auto* header = static_cast<PluginInfoRec*>(record);
    return header->callback != nullptr ? header : nullptr;
}

int32_t Init(int32_t size, void* record) {
    PluginInfoRec* header = HeaderWithCallback(size, record);
    if (header == nullptr) return kPlugBadParameters;
    return EnsureBlocks(header, false, true);
}

int32_t Finish(int32_t size, void* record) {
    return HeaderWithCallback(size, record) != nullptr ? kPlugNoError : kPlugBadParameters;
}

// The settings dialog is not built yet: the blocks are checked and the request is declined honestly.
int32_t Interface(int32_t size, void* record) {
    PluginInfoRec* header = HeaderWithCallback(size, record);
    if (header == nullptr || header->controlData == nullptr || header->theControlDataSize < kParameterBytes)
        return kPlugBadParameters;
    if (int32_t result = EnsureBlocks(header, false, false); result != 0) return result;
    return kPlugUnsupportedFeature;
}

}  // namespace

}  // namespace grain

extern "C" __attribute__((visibility("default"))) int32_t MAIN(uint32_t selector, int32_t size, void* record) {
    using namespace grain;
    if (record == nullptr) return kPlugBadParameters;
    switch (selector) {
        case PlugCode("CHEK"): return Check(size, record);
        case PlugCode("DESC"): return Describe(size, record);
        case PlugCode("FINI"): return Finish(size, record);
        case PlugCode("GENM"): return GenerateMesh(size, record);
        case PlugCode("INFO"): return Info(size, record);
        case PlugCode("INIT"): return Init(size, record);
        case PlugCode("INTF"): return Interface(size, record);
        case PlugCode("SETM"): return SetupFrame(size, record);
        default: return kPlugNoError;   // hosts ask 'CHEK' first
    }
}
