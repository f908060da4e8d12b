// Block check and allocation of the grain plug-in.
#include "plugins/grains/GrainBlocks.h"

#include <algorithm>
#include <initializer_list>

namespace grain {

namespace {

void Reverse(uint8_t* block, size_t offset, size_t bytes) { std::reverse(block + offset, block + offset + bytes); }

}  // namespace

void DefaultParameters(uint8_t block[kParameterBytes]) {
    using namespace param;
    std::memset(block, 0, kParameterBytes);
    SetField<uint32_t>(block, param::kSignature, grain::kSignature);
    SetField<int32_t>(block, param::kVersion, grain::kVersion);
    SetField<double>(block, kWidthFactor, 1.0);
    SetField<double>(block, kDepthFactor, 1.0);
    block[kFlag] = 1;
    SetField<double>(block, kSpacingX, 5.0);
    SetField<double>(block, kHeightScale, 0.01);
    SetField<double>(block, kSpacingZ, 5.0);
    std::memcpy(block + kFileName, "default filename", sizeof "default filename");
    SetField<int32_t>(block, kWidth, 4);
    SetField<int32_t>(block, kHeight, 4);
    SetField<int32_t>(block, kFirstFrame, 0);
    SetField<int32_t>(block, kLastFrame, 999999);
    SetField<int32_t>(block, kBlackLevel, 0);
}

void DefaultWorkHeader(uint8_t header[kHeaderBytes]) {
    using namespace work;
    std::memset(header, 0, kHeaderBytes);
    SetField<uint64_t>(header, kStep, 0x3FA11110F46EFD39ull);   // 1/30 as the single-precision value widened
    for (int m = 1; m <= 6; ++m)
        for (int i = 0; i < 4; ++i) SetField<double>(header, Matrix(m) + size_t(i * 5) * 8, 1.0);
    header[kCurrentSlot] = 0;
    header[kPreviousSlot] = 1;
    header[kNextSlot] = 2;
}

void FileName(const uint8_t* block, char out[kNameBytes]) {
    std::memcpy(out, block + param::kFileName, kNameBytes);
    out[kNameBytes - 1] = '\0';
}

int32_t EnsureBlocks(PluginInfoRec* header, bool resetParameters, bool resetWork) {
    using namespace param;
    if (header == nullptr || header->callback == nullptr) return kPlugBadParameters;
    const int32_t controlSize = header->controlData != nullptr ? header->theControlDataSize : 0;
    const int32_t workSize = header->pluginData != nullptr ? header->thePluginDataSize : 0;
    auto* control = static_cast<uint8_t*>(header->controlData);

    uint8_t local[kParameterBytes];
    bool newParameters = true;
    DefaultParameters(local);
    if (!resetParameters && controlSize == kVersion1Bytes && Field<uint32_t>(control, 0) == grain::kSignature &&
        Field<int32_t>(control, 4) == 1) {
        // The old block holds its 60 bytes only: spacing, height scale and shape come from it, the rest (the
        // file name included) keeps the defaults.
        SetField<double>(local, kSpacingX, Field<double>(control, 28));
        SetField<double>(local, kHeightScale, Field<double>(control, 36));
        SetField<double>(local, kSpacingZ, Field<double>(control, 44));
        SetField<int32_t>(local, kShape, Field<int32_t>(control, 52));
        SetField<int16_t>(local, kCarried16, Field<int16_t>(control, 56));
    } else if (!resetParameters && controlSize == kParameterBytes &&
               Field<uint32_t>(control, 0) == grain::kSignature &&
               (Field<int32_t>(control, 4) == grain::kVersion || Field<uint32_t>(control, 4) == 0x02000000u)) {
        if (Field<uint32_t>(control, 4) == 0x02000000u) {
            SetField<uint32_t>(control, param::kSignature, grain::kSignature);
            SetField<int32_t>(control, param::kVersion, grain::kVersion);
            for (size_t offset : {kWidthFactor, kDepthFactor, kSpacingX, kHeightScale, kSpacingZ})
                Reverse(control, offset, 8);
            for (size_t offset : {kShape, kFirstFrame, kLastFrame, kBlackLevel}) Reverse(control, offset, 4);
        }
        std::memcpy(local, control, kParameterBytes);
        newParameters = false;
    }
    local[kFileName + kNameBytes - 1] = '\0';

    uint8_t work[kHeaderBytes];
    bool newWork = true;
    if (!resetWork && workSize >= kHeaderBytes) {
        std::memcpy(work, header->pluginData, kHeaderBytes);
        newWork = false;
    } else {
        DefaultWorkHeader(work);
    }

    const bool resize = controlSize != kParameterBytes || workSize != kWorkBytes;
    if (resize) {
        HostDataBlocksRecord aloc{header->instance, header->controlData, kParameterBytes, header->pluginData,
                                  kWorkBytes};
        int32_t answer = header->callback(PlugCode("ALOC"), int32_t(sizeof aloc), &aloc);
        if (answer != 0) return answer;
        header->controlData = aloc.blockA;
        header->theControlDataSize = aloc.sizeA;
        header->pluginData = aloc.blockB;
        header->thePluginDataSize = aloc.sizeB;
        if (aloc.blockA == nullptr || aloc.sizeA < kParameterBytes || aloc.blockB == nullptr || aloc.sizeB < kWorkBytes)
            return kPlugOutOfMemory;
    }
    if (resize || newParameters) std::memcpy(header->controlData, local, kParameterBytes);
    else static_cast<uint8_t*>(header->controlData)[kFileName + kNameBytes - 1] = '\0';
    if (resize || newWork) std::memcpy(header->pluginData, work, kHeaderBytes);
    return kPlugNoError;
}

}  // namespace grain
