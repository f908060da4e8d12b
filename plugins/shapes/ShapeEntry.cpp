// The entry of the shape plug-in: selector dispatch, the answers given directly ('INFO', 'DESC', 'CHEK', the
// group information selectors), 'INIT', 'FINI' and 'SETM'. The library exports "MAIN" and nothing else.
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeChannels.h"
#include "plugins/shapes/ShapeDriver.h"
#include "plugins/shapes/ShapeHost.h"

#include <cstddef>
#include <cstring>

namespace shape {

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
        default: return "";
    }
}

int32_t Info(int32_t size, void* record) {
    if (size < int32_t(sizeof(PluginInformationRec))) return kPlugBadParameters;
    auto* r = static_cast<PluginInformationRec*>(record);
    r->typeCode = kSignature;
    r->version = kVersion;
    Counted(r->name, "Morvel Shape");
    Counted(r->secondText, "Parametric shapes as faces, sticks and balls");
    Counted(r->author, "Talvern plug-in group");
    Counted(r->description, "Plane, cube, cylinder, cone, sphere, torus, tube, capsule, teapot, rock, geodesic sphere");
    r->flags = 0;
    return kPlugNoError;
}

int32_t Describe(int32_t size, void* record) {
    if (size < int32_t(sizeof(PlugDescRecord))) return kPlugBadParameters;
    auto* r = static_cast<PlugDescRecord*>(record);
    Counted(r->text, ErrorText(r->code));
    return kPlugNoError;
}

constexpr uint32_t kTaken[] = {
    PlugCode("BMAP"), PlugCode("CHEK"), PlugCode("DESC"), PlugCode("FCHN"), PlugCode("FINI"), PlugCode("GATR"),
    PlugCode("GBLR"), PlugCode("GENM"), PlugCode("GINF"), PlugCode("ICHN"), PlugCode("INFO"), PlugCode("INIT"),
    PlugCode("INTF"), PlugCode("LCHN"), PlugCode("RMAP"), PlugCode("SETM"), PlugCode("TMAP"), PlugCode("UCHN"),
};

int32_t Check(int32_t size, void* record) {
    if (size < int32_t(sizeof(PluginCheckRec))) return kPlugBadParameters;
    uint32_t asked = static_cast<PluginCheckRec*>(record)->selector;
    for (uint32_t code : kTaken)
        if (code == asked) return kPlugNoError;
    return kPlugBadParameters;
}

// 'GINF', 'GATR', 'GBLR', 'TMAP', 'BMAP', 'RMAP': the plug-in supplies none of these; byte 28 of the 32-byte
// record (the first byte after the header and a host word) is cleared.
struct NothingSuppliedRecord {
    PluginInfoRec header;
    uint32_t hostWord;
    uint8_t supplied;
};

int32_t NothingSupplied(int32_t size, void* record) {
    if (size < int32_t(offsetof(NothingSuppliedRecord, supplied) + 1)) return kPlugBadParameters;
    static_cast<NothingSuppliedRecord*>(record)->supplied = 0;
    return kPlugNoError;
}

int32_t Init(int32_t size, void* record) {
    if (size < int32_t(sizeof(PluginInfoRec))) return kPlugBadParameters;
    auto* header = static_cast<PluginInfoRec*>(record);
    int32_t result = header->callback == nullptr ? kPlugBadParameters : CheckBlocks(header, true);
    gShape.params = static_cast<uint8_t*>(header->controlData);
    return result;
}

int32_t Finish(int32_t size, void* record) {
    if (size < int32_t(sizeof(PluginInfoRec))) return kPlugBadParameters;
    return static_cast<PluginInfoRec*>(record)->callback == nullptr ? kPlugBadParameters : kPlugNoError;
}

int32_t SetupModel(int32_t size, void* record) {
    if (size < int32_t(sizeof(PlugSetmRecord))) return kPlugBadParameters;
    auto* r = static_cast<PlugSetmRecord*>(record);
    if (r->header.callback == nullptr) return kPlugBadParameters;
    if (int32_t result = CheckBlocks(&r->header, false); result != 0) return result;
    TakeCurrent(&r->header);
    std::memcpy(gShape.work + work::kPointMatrix, r->transform, sizeof r->transform);
    std::memcpy(gShape.work + work::kNormalMatrix, r->normalMatrix, sizeof r->normalMatrix);
    std::memcpy(gShape.work + work::kReferenceMatrix, r->blurTransform, sizeof r->blurTransform);
    bool changed = Field<int32_t>(gShape.work, work::kFrame) != r->frameNumber ||
                   Field<double>(gShape.work, work::kTime) != r->frameTime;
    SetField<int32_t>(gShape.work, work::kFrame, r->frameNumber);
    SetField<double>(gShape.work, work::kTime, r->frameTime);
    if (changed) {
        ResetModel();
        ConfigureModel(Field<int32_t>(gShape.params, param::kVertexCapacity), 1, 1, 1);
    }
    return kPlugNoError;
}

// The settings dialog is not part of this library yet: the blocks are checked and the plug-in says that it has
// no dialog to show.
int32_t Interface(int32_t size, void* record) {
    if (size < int32_t(sizeof(PluginInfoRec))) return kPlugBadParameters;
    auto* header = static_cast<PluginInfoRec*>(record);
    if (header->controlData == nullptr || header->theControlDataSize < kParameterBytes || header->callback == nullptr)
        return kPlugBadParameters;
    if (int32_t result = CheckBlocks(header, false); result != 0) return result;
    return kPlugUnsupportedFeature;
}

}  // namespace

}  // namespace shape

extern "C" __attribute__((visibility("default"))) int32_t MAIN(uint32_t selector, int32_t size, void* record) {
    using namespace shape;
    if (record == nullptr) return kPlugBadParameters;
    switch (selector) {
        case PlugCode("BMAP"):
        case PlugCode("GATR"):
        case PlugCode("GBLR"):
        case PlugCode("GINF"):
        case PlugCode("RMAP"):
        case PlugCode("TMAP"): return NothingSupplied(size, record);
        case PlugCode("CHEK"): return Check(size, record);
        case PlugCode("DESC"): return Describe(size, record);
        case PlugCode("FINI"): return Finish(size, record);
        case PlugCode("GENM"): return GenerateModel(size, record);
        case PlugCode("ICHN"): return DeclareChannels(size, record);
        case PlugCode("LCHN"): return LoadChannels(size, record);
        case PlugCode("UCHN"): return StoreChannels(size, record);
        case PlugCode("INFO"): return Info(size, record);
        case PlugCode("INIT"): return Init(size, record);
        case PlugCode("INTF"): return Interface(size, record);
        case PlugCode("SETM"): return SetupModel(size, record);
        default: return kPlugUnsupportedCommand;
    }
}
