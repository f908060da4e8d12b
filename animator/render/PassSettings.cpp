// Render pass records, the render option words and the writer's folders.
#include "animator/render/PassSettings.h"

#include <filesystem>
#include <system_error>

namespace {

bool Bit(uint32_t word, int bit) { return (word & (1u << bit)) != 0; }

// Sets `bit` of the word when `condition` holds.
void SetIf(uint32_t& word, int bit, bool condition) {
    if (condition) word |= 1u << bit;
}

bool IsBlackAndWhite(const RenderSettings& s) { return s.outputDepth <= kOutputLastBlackAndWhite; }

struct WriterFolders {
    ExportKind kind = kExportLocal;
    std::string output;
    std::string temporary;
};

WriterFolders& Folders() {
    static WriterFolders folders;
    return folders;
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

// The folder for a choice; the map folder gives the output folder for choice 1 even in a farm job.
std::string ChooseFolder(int32_t choice, const std::string& custom, const std::string& projectFolder, bool mapFolder) {
    const WriterFolders& f = Folders();
    if (choice == 1 && (f.kind != kExportFarm || mapFolder)) return f.output;
    if (f.kind == kExportFarm) return f.temporary;
    if (choice == 3 && !projectFolder.empty()) return projectFolder;
    if (choice == 4 && IsFolder(custom)) return custom;
    return f.temporary;
}

}  // namespace

uint32_t CtlWrite_OptionWordA(PassKind kind, const RenderSettings& s) {
    uint32_t word = 0;
    if (kind == kPassMain || kind == kPassMirror) word = IsBlackAndWhite(s) ? 0 : 4;
    else if (kind == kPassLightView) word = 1;   // a depth image
    const uint32_t o = s.options;
    if (!Bit(o, 15)) word |= (1u << 31) | (1u << 30);
    SetIf(word, 29, !Bit(o, 8));
    SetIf(word, 28, !Bit(o, 22));
    SetIf(word, 27, !Bit(o, 21));
    SetIf(word, 26, !Bit(o, 18));
    SetIf(word, 25, !Bit(o, 16));
    SetIf(word, 24, !Bit(o, 9));
    SetIf(word, 23, !Bit(o, 10));
    SetIf(word, 22, !Bit(o, 11));
    return word;
}

uint32_t CtlWrite_OptionWordB(PassKind kind, const RenderSettings& s) {
    if (kind != kPassMain && kind != kPassMirror) return 0;
    static constexpr uint32_t kDepthBits[9] = {0, 1, 2, 3, 1, 0, 3, 3, 3};
    uint32_t word = 0;
    if (s.outputDepth >= 0 && s.outputDepth <= 8) word |= kDepthBits[s.outputDepth];
    SetIf(word, 2, s.antialiasMode == 1);
    if (s.antialiasMode == 2) word |= 3u << 3;
    else if (s.antialiasMode == 3) word |= 2u << 3;
    word |= (uint32_t(s.antialiasLevel) & 7u) << 8;
    word |= (uint32_t(s.subdivisionLevel) & 7u) << 11;
    uint32_t colour = 0;
    if (kind == kPassMain) {
        switch (s.outputDepth) {
            case 4: colour = 1; break;
            case 6: colour = 2; break;
            case 7: colour = 3; break;
            case 8: colour = 4; break;
            default: break;
        }
    } else {
        switch (s.outputDepth) {
            case 4: case 5: case 7: case 8: colour = 3; break;
            case 6: colour = 2; break;
            default: break;
        }
    }
    return word | (colour << 14);
}

namespace {

uint32_t CommonWordC(RenderSettings& s, const OptionWordScene& scene, bool withCamera) {
    uint32_t word = 0;
    if (!IsBlackAndWhite(s)) word |= s.shadingMode == 0 ? 15u : uint32_t(s.shadingMode - 1) & 15u;
    SetIf(word, 8, Bit(s.options, 14));
    SetIf(word, 9, scene.fieldRendering);
    if (IsBlackAndWhite(s)) {
        word |= (1u << 4) | (1u << 11) | (1u << 12);
    } else {
        SetIf(word, 4, !Bit(s.options, 0));
        SetIf(word, 11, !Bit(s.options, 5));
        SetIf(word, 12, !Bit(s.options, 6));
    }
    if (scene.hasWorld) {
        SetIf(word, 7, Bit(scene.worldFlags, 3));
        SetIf(word, 13, Bit(scene.worldFlags, 4));
        SetIf(word, 10, Bit(scene.worldFlags, 0) && scene.fogColourSource != 2);
        if (Bit(scene.worldFlags, 1)) s.options |= kRenderTracedReflections;
        else s.options &= ~kRenderTracedReflections;
    }
    SetIf(word, 6, withCamera && scene.cameraShowsPlanes);
    SetIf(word, 5, Bit(s.options, 17));
    SetIf(word, 18, Bit(s.options, 19));
    SetIf(word, 19, Bit(s.blurOptions, 0));
    SetIf(word, 20, Bit(s.blurOptions, 1));
    SetIf(word, 23, Bit(s.options, 25));
    word |= uint32_t(CtlWrite_Preferences().bandPassLimit & 0xFF) << 24;
    return word;
}

}  // namespace

uint32_t CtlWrite_OptionWordC(PassKind kind, RenderSettings& s, const OptionWordScene& scene, bool withCamera) {
    switch (kind) {
        case kPassMain: return CommonWordC(s, scene, withCamera);
        case kPassLightView: {
            uint32_t word = CommonWordC(s, scene, false) & ~(kWordCGradient1 | kWordCGradient2 | kWordCFogColour);
            s.options &= ~kRenderTracedReflections;
            return word;
        }
        case kPassMirror: return CommonWordC(s, scene, withCamera) & ~(kWordCWorldMaps | (1u << 8) | (1u << 9));
        case kPassEnvironment:
        case kPassGlowLayer: return 0;
    }
    return 0;
}

uint32_t CtlWrite_OptionWordD(const RenderSettings& s) {
    uint32_t word = kWordDTextures | kWordDReflections | kWordDShaders;
    const bool wireframe = s.shadingMode == 0;
    if (!Bit(s.options, 6) || wireframe) word &= ~kWordDTextures;
    if (!Bit(s.options, 5) || wireframe) word &= ~kWordDReflections;
    if (!Bit(s.options, 3) || wireframe) word &= ~kWordDShaders;
    return word;
}

RenderWriterPreferences& CtlWrite_Preferences() {
    static RenderWriterPreferences preferences;
    return preferences;
}

void CtlWrite_FillPass(RenderPassSettings& pass, const RenderSettings& settings, uint32_t wordA, uint32_t wordB,
                       uint32_t wordC, uint32_t wordD, int16_t shadowCount, int16_t environmentCount,
                       int16_t mirrorCount) {
    pass.settings = settings;
    pass.optionWordA = wordA;
    pass.optionWordB = wordB;
    pass.optionWordC = wordC;
    pass.optionWordD = wordD;
    pass.shadowMapCount = shadowCount;
    pass.environmentMapCount = environmentCount;
    pass.mirrorMapCount = mirrorCount;
    pass.hasRegion = 0;
    pass.regionWidth = pass.regionHeight = 0;
}

void CtlWrite_StorePassRegion(RenderPassSettings& pass, int32_t width, int32_t height) {
    pass.hasRegion = 1;
    pass.regionWidth = width;
    pass.regionHeight = height;
}

void CtlWrite_SetPassPaths(RenderPassSettings& pass, const std::string* mainOutput, const std::string* mapFolder) {
    if (mainOutput != nullptr) pass.mainOutput = *mainOutput;
    if (mapFolder == nullptr) return;
    for (std::string* path : {&pass.shadowMapPath, &pass.reflectionMapPath, &pass.blurImagePath, &pass.vrMoviePath,
                              &pass.glowLayerPath, &pass.glowBasePath})
        *path = *mapFolder;
}

void CtlWrite_SetPassTiming(RenderPassSettings& pass, int32_t outputFrame, double frameTime, double frameDuration) {
    pass.outputFrame = outputFrame;
    pass.frameTime = frameTime;
    pass.frameDuration = frameDuration;
}

void CtlWrite_BuildPasses(RenderPassSettings passes[4], const RenderSettings& settings, const OptionWordScene& scene,
                          const std::string& mapFolder, int16_t shadowCount, int16_t environmentCount,
                          int16_t mirrorCount) {
    const uint32_t wordD = CtlWrite_OptionWordD(settings);
    static constexpr PassKind kKinds[4] = {kPassMain, kPassLightView, kPassMirror, kPassMirror};
    static constexpr bool kWithCamera[4] = {true, false, true, true};
    for (int i = 0; i < 4; ++i) {
        RenderSettings copy = settings;
        const uint32_t wordA = CtlWrite_OptionWordA(kKinds[i], settings);
        const uint32_t wordB = CtlWrite_OptionWordB(kKinds[i], settings);
        const uint32_t wordC = CtlWrite_OptionWordC(kKinds[i], copy, scene, kWithCamera[i]);
        CtlWrite_FillPass(passes[i], copy, wordA, wordB, wordC, wordD, shadowCount, environmentCount, mirrorCount);
        CtlWrite_SetPassPaths(passes[i], nullptr, &mapFolder);
    }
}

void CtlWrite_SetExportKind(ExportKind kind) { Folders().kind = kind; }
ExportKind CtlWrite_ExportKind() { return Folders().kind; }
void CtlWrite_SetOutputFolder(const std::string& folder) { Folders().output = folder; }
const std::string& CtlWrite_OutputFolder() { return Folders().output; }
void CtlWrite_SetTempFolder(const std::string& folder) { Folders().temporary = folder; }
const std::string& CtlWrite_TempFolder() { return Folders().temporary; }

std::string CtlWrite_ChooseWorkFolder(const std::string& projectFolder) {
    const RenderWriterPreferences& p = CtlWrite_Preferences();
    return ChooseFolder(p.workFolderChoice, p.workFolder, projectFolder, false);
}

std::string CtlWrite_ChooseMapFolder(const std::string& projectFolder) {
    const RenderWriterPreferences& p = CtlWrite_Preferences();
    return ChooseFolder(p.mapFolderChoice, p.mapFolder, projectFolder, true);
}
