// The control-file reader: header, record section, file-table entries, and the command interpreter.
#pragma once

#include <cstdint>
#include <ctime>

#include "renderengine/services/EngineCommon.h"

struct EngineFile;

inline constexpr uint32_t kCtrlCode = FourCC("CTRL");

// "CTRL" report numbers.
enum CtrlError : int32_t {
    kCtrlQfxMemory = 14, kCtrlQfxRefused = 15, kCtrlQfxFormat = 16, kCtrlQfxFileRefused = 17,
    kCtrlBlockAOffset = 20, kCtrlBlockASize = 21, kCtrlTableOffset = 22, kCtrlTableSize = 23,
    kCtrlBlockCOffset = 24, kCtrlBlockCSize = 25, kCtrlSectionOffset = 26, kCtrlSectionSize = 27,
    kCtrlCommandsOffset = 28, kCtrlTag = 29,
    kCtrlMemoryReserve = 39, kCtrlSecondInit = 40, kCtrlTooManyFrames = 41,
    kCtrlMainMark = 42, kCtrlTempMark = 43, kCtrlBtmpMark = 44, kCtrlGtmpMark = 45, kCtrlUnknownCommand = 46,
    kCtrlPathNotAllowed = 47,   // a file the job would write or delete lies outside the allowed folders (value: index)
    kCtrlQfxBlockShort = 48,    // a QFX settings block too short for the fields read from it (value: its size)
};

inline constexpr uint32_t kQfxBlockMinimumBytes = 612;

struct MovieSettings {
    uint32_t words[10];   // codec, depth, spatial quality, 0, rate (16.16), 0, 0, 33, 256, 256
};

struct QfxClampRect {
    float xMin, xMax, yMin, yMax;
};

// The job state of one run of a control file.
struct CtrlState {
    EngineFile* stream;
    uint32_t headerWord0;
    uint32_t sectionSize, sectionOffset;
    uint8_t* sectionData;
    bool movieOutput, pictOutput, movieSettingsGiven, quickTimeMapImport, rawMovieCodec, qfxOutput;
    MovieSettings movieSettings;
    int32_t qfxFormat, qfxSelector1, qfxSelector2, qfxSelector3, qfxWidth, qfxHeight;
    QfxClampRect qfxClamp;

    std::time_t jobStartTime;
    bool quit;
    int32_t firstFrame;
    uint32_t frameCount;
    int32_t frameIncrement;
    uint32_t framesDone;
    EngineFile* tempFolderRef;
    EngineFile* outputFile;
    EngineFile* scratchFile;
    uint32_t memoryReserve;
    bool tempRender;
    bool previewThisRender;
    int32_t glowLayer;
};

extern CtrlState gCtrl;

void CTRL_ResetState();
void CTRL_ReadHeader();
void CTRL_LoadRecordSection();
void QTUT_InitMovieSettings(MovieSettings* settings, bool rawCodec);

void CTRL_RunCommands(EngineFile* controlFile, bool previewAll);
void CTRL_RenderFrame(EngineFile* target);
void CTRL_ReadFrameRecords();
void CTRL_ReadCamera();
// The frame's state as text (derived values, lights, groups), handed to the host's observer when it set one.
void CTRL_ReportFrameState();

// "CTRL" numbers of the camera record.
enum CtrlCameraError : int32_t {
    kCtrlPerspective = 31, kCtrlViewScale = 32, kCtrlAspectX = 33, kCtrlAspectY = 34,
    kCtrlBlurPerspective = 35, kCtrlBlurViewScale = 36, kCtrlBlurAspectX = 37, kCtrlBlurAspectY = 38,
};

// The frame's camera as read from its record, with the projection values derived from it.
struct FrameCamera {
    int32_t frameNumber;
    double frameTime, frameDuration;
    double perspective, viewScale, unscaledViewScale, nearDistance;
    bool clipPlane;                       // a clip plane was given
    double clipPlaneX, clipPlaneY, clipPlaneOffset;
    int32_t clipPlaneSide;
    double aspectX, aspectY, centreX, centreY, angleScale;
    double blurPerspective, blurViewScale, blurAspectX, blurAspectY, blurCentreX, blurCentreY;
    double motionScale;
    uint32_t blurStepLimit;
    double viewMatrix[16], blurViewMatrix[16], viewInverse[16];
    float gammaA, gammaB;
    // derived
    bool parallel;
    double eyeDistanceInverse, pixelRatio, projectionScale, projectionScaleInverse, pixelRatioInverse;
    bool generalProjection;
    double unprojectX, unprojectY, farUnprojectX, farUnprojectY;
    double blurPixelRatio, blurProjectionScale;
    bool blurGeneralProjection, blurPerspectiveOn;
};
extern FrameCamera gCamera;
void CTRL_ResetCamera();   // the values before a frame's first camera record (gamma 1, duration 1/30)

// --- File-table entries -----------------------------------------------------------------------------------
struct EntryPaths {
    char* mainPath;        // job memory, or null when the entry gives none
    char* alternatePath;   // the list-1 path when list 2 gave the main path
    bool mainOutput;       // flag bit 0
    bool temporary;        // flag bit 2: looked for in the control file's folder
};
// Paths are built with '/' between names (and after the last one for a folder entry).
void CTRL_GetEntryPaths(const uint8_t* table, uint32_t tableBytes, uint32_t index, EntryPaths* out, bool wantAlternate);
uint32_t CTRL_EntryPathSize(const uint8_t* table, uint32_t tableBytes, uint32_t count, uint32_t flags, uint32_t position);
void CTRL_BuildEntryPath(const uint8_t* table, uint32_t count, uint32_t flags, uint32_t* position, char* buffer);

// A record for entry index of the control file's table; "ANIO" internal error 26 and null when it gives no path.
EngineFile* CTRL_OpenFileEntry(EngineFile* controlFile, uint32_t index);
// The same without a report (DELT); null when the entry gives no path.
EngineFile* ANIO_ResolveFileEntry(EngineFile* controlFile, uint32_t index);

// Whether the job may write or delete the file: its folder must lie, after resolving links, inside the
// control file's folder, the host's allowed output folder or the engine's per-user folder, and its path
// may hold no ".." name. Otherwise "CTRL" internal error 47 with the index, and false.
bool CTRL_CheckWritable(const EngineFile* file, uint32_t index);

// The file layer's names for opening and deleting table entries. Deleting is confined like DELT.
inline EngineFile* ANIO_OpenTableEntry(EngineFile* controlFile, uint32_t index) { return CTRL_OpenFileEntry(controlFile, index); }
bool ANIO_DeleteTableEntry(EngineFile* controlFile, uint32_t index);
