// Render passes: the per-pass settings record, the four render option words, and the folders the
// control-file writer puts its output, temporary files and pre-rendered maps into.
#pragma once

#include <cstdint>
#include <string>

#include "animator/render/RenderSettings.h"

struct GlowLayer;

// The kind of pass a frame command renders.
enum PassKind : int16_t {
    kPassMain = 0,        // main frame (MAIN) and the base frame of a glow render (BTMP)
    kPassLightView = 1,   // view from a light or from a rendered map (TEMP)
    kPassMirror = 2,      // mirror reflection map
    kPassEnvironment = 3, // environment cube face
    kPassGlowLayer = 4,   // glow-layer frame (GTMP)
};

// What word C reads of the scene besides the settings: the project's field-rendering switch, the first
// world element's flags (none when the scene has no world) and whether the pass's camera shows planes.
struct OptionWordScene {
    bool fieldRendering = false;
    bool hasWorld = false;
    uint32_t worldFlags = 0;          // bit n = world flag n
    int16_t fogColourSource = 0;      // the world's fog colour source (1, 2: fog colour channel, 3: background)
    bool cameraShowsPlanes = false;   // image-plane switch on and at least one plane enabled
};

// Bits of the words that the passes force or read.
inline constexpr uint32_t kWordCWorldMaps = 1u << 6;
inline constexpr uint32_t kWordCGradient1 = 1u << 7;
inline constexpr uint32_t kWordCFogColour = 1u << 10;
inline constexpr uint32_t kWordCGradient2 = 1u << 13;
inline constexpr uint32_t kWordDTextures = 1u << 0, kWordDReflections = 1u << 1, kWordDShaders = 1u << 2;

uint32_t CtlWrite_OptionWordA(PassKind kind, const RenderSettings& settings);
uint32_t CtlWrite_OptionWordB(PassKind kind, const RenderSettings& settings);
// Word C of the pass. The settings given are the pass's own copy: for pass kinds 0 and 2 with a world,
// option bit 10 (ray-traced reflections) of that copy becomes world flag 1; kind 1 clears it. Word A of
// every pass is built from the user's unchanged settings, so one pass's word C never reaches another's
// word A (see CtlWrite_BuildPasses).
uint32_t CtlWrite_OptionWordC(PassKind kind, RenderSettings& passSettings, const OptionWordScene& scene,
                              bool withCamera);
uint32_t CtlWrite_OptionWordD(const RenderSettings& settings);

// Preferences that the passes and folders read. Process-wide, main thread only.
struct RenderWriterPreferences {
    int32_t workFolderChoice = 2;   // 1 output folder, 2 temporary folder, 3 project's folder, 4 custom
    std::string workFolder;         // custom folder of choice 4
    int32_t mapFolderChoice = 2;
    std::string mapFolder;
    uint16_t bandPassLimit = 255;
};
RenderWriterPreferences& CtlWrite_Preferences();

// One pass of the writer. The settings copy is the pass's own.
struct RenderPassSettings {
    RenderSettings settings;
    uint32_t optionWordA = 0;
    uint32_t optionWordB = 0;
    uint32_t optionWordC = 0;
    int32_t outputFrame = 0;
    double frameTime = 0.0;
    double frameDuration = 0.0;
    std::string mainOutput;          // pass 0 only
    std::string shadowMapPath;       // each of these six holds the map folder between uses
    std::string reflectionMapPath;
    std::string blurImagePath;
    std::string vrMoviePath;
    std::string glowLayerPath;
    std::string glowBasePath;
    GlowLayer* currentGlowLayer = nullptr;   // set and read by the frame writers
    uint32_t optionWordD = 0;
    int16_t shadowMapCount = 0;
    int16_t environmentMapCount = 0;
    int16_t mirrorMapCount = 0;
    uint8_t hasRegion = 0;
    int32_t regionWidth = 0;
    int32_t regionHeight = 0;
};

void CtlWrite_FillPass(RenderPassSettings& pass, const RenderSettings& settings, uint32_t wordA, uint32_t wordB,
                       uint32_t wordC, uint32_t wordD, int16_t shadowCount, int16_t environmentCount,
                       int16_t mirrorCount);
void CtlWrite_StorePassRegion(RenderPassSettings& pass, int32_t width, int32_t height);
// Copies each path that is given (null: left as it is).
void CtlWrite_SetPassPaths(RenderPassSettings& pass, const std::string* mainOutput, const std::string* mapFolder);
void CtlWrite_SetPassTiming(RenderPassSettings& pass, int32_t outputFrame, double frameTime, double frameDuration);

// Fills the four passes (main, light views, mirror, environment faces) from the user's settings: words A,
// B and D from the settings as they stand, word C and the settings copy of each pass as its pass kind
// leaves them (passes 2 and 3 are both built as mirror passes).
void CtlWrite_BuildPasses(RenderPassSettings passes[4], const RenderSettings& settings, const OptionWordScene& scene,
                          const std::string& mapFolder, int16_t shadowCount, int16_t environmentCount,
                          int16_t mirrorCount);

// The writer's folders: set for each write and kept until the next.
enum ExportKind : int16_t { kExportLocal = 0, kExportFarm = 1, kExportSnapshot = 4 };
void CtlWrite_SetExportKind(ExportKind kind);
ExportKind CtlWrite_ExportKind();
void CtlWrite_SetOutputFolder(const std::string& folder);
const std::string& CtlWrite_OutputFolder();
void CtlWrite_SetTempFolder(const std::string& folder);
const std::string& CtlWrite_TempFolder();
// The folder of the renderer's temporary files and the folder of pre-rendered maps, by the preferences;
// projectFolder is the open project's folder (empty for an untitled project). A custom folder that does
// not exist gives the temporary folder.
std::string CtlWrite_ChooseWorkFolder(const std::string& projectFolder);
std::string CtlWrite_ChooseMapFolder(const std::string& projectFolder);
