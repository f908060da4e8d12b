// The user's settings: one record of every setting the preferences file stores, the few it does not store
// but resets, and the operations that load and save the file.
//
// Settings of modules that exist go to those modules through their accessors whenever the record is applied
// (load, reset, the dialog's OK); modules built later read theirs from the record.
#pragma once

#include "framework/plugin_api/ApiStreams.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_Stream.h"

#include <array>
#include <cstdint>

// Colour record of the file: alpha, red, green, blue.
struct PrefColor {
    uint8_t alpha = 0, red = 0, green = 0, blue = 0;
    bool operator==(const PrefColor&) const = default;
};

struct PrefVector {
    double x = 0, y = 0, z = 0;
    bool operator==(const PrefVector&) const = default;
};

// Four values of one gizmo or icon: scale, handle size, axis length, line width.
using PrefIconGroup = std::array<float, 4>;

struct AppPreferences {
    // 'keyf'
    double pathStepFactor = 0.0;
    double pathTolerance = 0.0001;
    bool autoKey = true;
    int32_t frameNumberOffset = -1;
    int32_t noKeying = 0;
    int32_t keyNewElements = 0;
    int32_t newCurveFlag = 1;
    int32_t newChannelInterpolation = 0;
    bool pathWindowSwitch = true;
    int32_t newRotationLayout = 0;
    int32_t newPositionLayout = 1;
    int32_t newCameraLightRotationLayout = 1;
    // 'hier'
    int32_t hierarchyLinkMode = 1;
    // 'grid'
    bool gridVisible = true;
    bool snapGridOn = false;
    PrefVector gridOffset{0, 0, 0};
    PrefVector gridSpacing{100, 100, 100};
    PrefVector gridMajorSpacing{500, 500, 500};
    PrefVector snapGridOffset{0, 0, 0};
    PrefVector snapGridSpacing{100, 100, 100};
    double gridScale = 1000;
    int32_t gridResolution = 3;
    std::array<PrefColor, 3> gridColors{PrefColor{0, 119, 51, 58}, PrefColor{0, 140, 160, 204},
                                        PrefColor{0, 175, 188, 198}};
    // 'rulr'
    bool rulerFlag = false;
    int32_t rulerKind = 2;
    int32_t rulerMajor = 10;
    int32_t rulerMinor = 5;
    // 'dtad'
    double nearClip = 0.0;
    int32_t viewQuality = 8;
    int32_t viewEngineType = 2;
    bool viewFlag0 = false;
    bool viewFlag1 = true;
    bool viewFlag2 = false;
    bool shadeFlag = false;
    bool shadeLightsFlag = true;
    // 'mthd'
    int32_t decimalPlaces = 4;
    int16_t unitKind = 1;
    double unitScale = 1.0;
    // 'uind'
    int16_t windowActivation = 0;
    bool openDisplayFlag = false;
    bool uindReserved = false;
    bool mapDisplayFlag = true;
    // 'colr': 'bgcl', 'fgcl', 'cpcl', 'vtcl', 'kkcl', 'khcl', 'kpcl', 'krcl', 'fpcl', 'excl', 'brcl', 'frcl',
    // 'rfcl', then two colours kept in the file only.
    std::array<PrefColor, 15> displayColors{};
    // 'fcht': the option flag word and its colours (index order 0..4; the file holds 0, 1, 4, 2, 3).
    int16_t chartValue = 0;
    uint32_t chartFlags = 0;
    std::array<PrefColor, 5> chartColors{};
    // 'prvw'
    int32_t previewDepth = 8;
    int32_t previewOutput = 1;
    int32_t previewBackground = 1;
    bool previewFlagA = true;
    int32_t previewVisibility = -1;
    bool previewFlagB = true;
    int32_t previewEngine = 2;
    int32_t previewBlur = -1;
    int32_t previewFrameLimit = 20;
    // 'rend'
    int32_t renderOptionByte = 255;
    bool renderDialogFlag = false;
    double renderValueDefault = 1.0;
    int32_t renderControlBits = 0;   // initial
    // 'proj'
    bool writeTargetData = false;
    bool saveExtraData = false;
    bool keepPrefColors = false;
    bool validateFileRefs = true;
    // 'disp' (initial values)
    int32_t imageZoomMode = 1;
    int16_t imageMonitor = 0;
    bool imageFlagA = true;
    bool imageFlagB = false;
    uint32_t imageBackColor = 0;
    // 'invk'
    double ikWeightA = 1.0, ikWeightB = 1.0, ikToleranceA = 0.1, ikToleranceB = 0.1;
    int32_t ikOptionBits = 4;
    int32_t ikHandleDefault = 0;
    // 'entr' (seconds)
    double redrawDelay = 0.0, interactionDelay = 2.0, ikTimerDelay = 0.03, drawInterruptDelay = 0.2;
    // 'objt' (initial values)
    double objectDefaultReal = 1.0;
    PrefColor objectDefaultColor{255, 255, 255, 255};
    int32_t mapKindA = 3, mapKindB = 3;
    int32_t groupDisplayMode = 1;
    int32_t groupDefaultValue = 9;
    std::array<bool, 2> groupFlags{false, false};
    double effectorIconSize = 1.0;   // stored in 'icon' group 7
    double effectorIconValue = 1.0;
    // 'lwav' (initial values)
    int32_t lwImportValueA = 1;
    int32_t lwImportValueB = 4;
    bool lwImportFlag = false;
    FS_Path lwContentFolder;
    // 'icon': the manipulator palette's values, the move, rotate and scale gizmos, the light and camera icons.
    PrefIconGroup manipulatorSettings{8, 3, 6, 1};
    PrefIconGroup moveGizmo{8, 3, 6, 1};
    PrefIconGroup rotateGizmo{8, 3, 6, 1};
    PrefIconGroup scaleGizmo{8, 3, 6, 1};
    PrefIconGroup lightIcon{8, 3, 6, 1};
    PrefIconGroup cameraIcon{8, 3, 6, 1};

    // Not in the file, reset by Pref_SetDefaults.
    int32_t idleDelayTicks = 120;
    int16_t viewDisplayValue = 0;
};

// The program's one record.
AppPreferences& Pref_Get();

// The preferences file's errors; all carry error number -2.
class OV_PrefsX : public OV_Exception {
public:
    OV_PrefsX() : OV_Exception(-2) {}
};
class OV_PrefsSignatureX final : public OV_PrefsX {};
class OV_PrefsVersionX final : public OV_PrefsX {};
class OV_PrefsBadBlockX final : public OV_PrefsX {};

inline constexpr uint32_t kPrefFileVersion = 0x01000000;
inline constexpr int32_t kPrefGeneration = 3;
inline constexpr int16_t kPrefNameList = 30003;

// Every setting with a default back to it (initial values stay), then handed to the modules that hold them.
void Pref_SetDefaults();
// Pref_SetDefaults, the project window's switch on, idleDelayTicks recomputed.
void Pref_ResetAll();
// Hands the record's values to the modules that keep their own copies (channels, views, number texts,
// the scene's keying switches). Run after every load, reset and change by the dialog.
void Pref_Apply();
// floor(interactionDelay x 60 + 0.5).
int32_t Pref_DelayTicks(double seconds);

// Resets, reads the newest file, and writes the current generation when the file was missing, older or
// damaged. A file written by a newer version of the program is read as far as it is understood and never
// written over. Only a failure to resolve or create the file reaches the caller.
void Pref_Load();
// Writes the record to the current-generation file through a safe save. A failure of the writing is shown
// to the user (alert) and answered false; the old file stays as it was. A failure to resolve the folder or
// create the missing file reaches the caller.
bool Pref_Save();

// The whole file content; stream errors propagate.
void Pref_WriteFile(Strm_Stream& stream);

struct PrefReadResult {
    bool newer = false;     // a file version or a section version above the current ones
    bool damaged = false;   // a section missing, cut short, of an unknown version, or the chunks damaged
};
// Reads a whole file into the record. The header's faults throw the exceptions above. Inside the 'pref'
// chunk each section is read within its own chunk size: a damaged section, or one of an unknown newer
// version, keeps its defaults and the next section is still read (sections are found by their tags).
PrefReadResult Pref_ReadFile(Strm_Stream& stream);

// The newest existing file and its generation (3, 2, 1, or 0 for the unnumbered name); -1 for none.
int32_t Pref_FindFile(FS_Path& path);
// The current-generation file, created empty when missing; answers 3.
int32_t Pref_MakeFilePath(FS_Path& path);

// Tests and the dialog: whether the last load found a newer-version file (then Pref_Save leaves it alone).
bool Pref_FileIsNewer();
