// The render engine's one entry point and the parameter block through which its host drives it.
//
// The host fills the block, calls ZizeruVadi on its own thread and reads the output fields inside its poll
// callback and after the call. Field order and number widths are fixed; addresses are native, so the block's
// byte size on a 64-bit machine is whatever that layout gives. The three words that a host's timer thread
// may write while the engine runs (cancel, poll and progress requests) are atomics.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

inline constexpr int kCameraInfoItems = 57;

struct CameraParamBlock {
    int32_t version;                       // must be 1
    uint32_t statusFlags;                  // 1 progress picture, 2 statusText, 4 countLabel, 8/0x10/0x20 counts
    unsigned char statusText[256];         // counted string
    unsigned char countLabel[256];         // counted string
    int32_t countFirst;
    int32_t countLast;
    int32_t countCurrent;
    float bandTop;                         // fractions of the frame height, 0..1
    float bandBottom;
    float stageProgress;
    float bandProgress;
    int16_t progressColors[4][3];          // red, green, blue; a byte value v stored as v x 256
    uint32_t frameFlags;                   // 1 frameCurrent, 2 frameFirst, 4 frameLast, 8 frameStep
    int32_t frameCurrent;
    int32_t frameFirst;
    int32_t frameLast;                     // INT32_MIN while not known
    int32_t frameStep;
    int32_t infoFlags[kCameraInfoItems + 1];   // [0] any item changed; [t] item t changed
    unsigned char infoText[kCameraInfoItems][256];  // item t at index t - 1
    int32_t previewRect[4];                // left, top, right, bottom (right and bottom exclusive)
    int32_t previewDirty[4];
    unsigned char* previewPixels;          // 4 bytes a pixel; null: no preview
    int32_t previewRowBytes;
    int32_t headerOption30;
    int32_t headerOption31;
    int32_t previewAllRenders;
    std::atomic<int32_t> cancel;           // host (inside its callback) or engine (at the end)
    std::atomic<int32_t> pollRequest;      // host timer sets, host callback clears
    std::atomic<int32_t> progressRequest;  // host timer sets, engine clears
    const char* controlFilePath;           // null or empty: "Zedivu.ccn" in the application folder
    const char* applicationPath;
    void (*pollCallback)();
    int32_t (*spareCallback)();            // kept, never called
    int32_t errorNumber;
    int32_t errorLibrary;                  // four characters, first in the most significant byte
    int32_t errorKind;                     // -1 internal, -2 system, -3 out of memory, -4 plug-in
    unsigned char errorMessage[256];       // counted string
    uint64_t memoryBudget;                 // bytes for the engine's arena; 0: the engine's default
    // The folder the host allows the job to write into and delete from, besides the control file's own folder
    // and the engine's per-user folder; null or empty: none.
    const char* outputFolder;
    // The folders whose libraries a job may load: plug-ins and procedural shader libraries named by the
    // control file load only when they lie inside the folder of their kind; null or empty: none load.
    const char* plugInFolder;
    const char* shaderFolder;
};

// Runs one render job. Answers 1 when the control file was opened (then a nonzero errorNumber or cancel
// tells that the job failed or stopped), 0 when nothing was rendered: wrong block version, a control file
// that could not be opened (its error is in the error fields), or a failure before the control file.
extern "C" uint8_t ZizeruVadi(CameraParamBlock* block);

// A host that wants to see each frame's scene as the engine read it sets an observer; it is called once per
// frame render, after the frame's records are read, with a text of one "name value" line per item.
extern "C" void Rastrel_SetFrameObserver(void (*observer)(const char* text));
