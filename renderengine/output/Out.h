// Image output: one dispatch for every stage that produces finished pixels (begin a frame, write bands,
// end the frame), the engine-wide output state, the native image files, and the band encoders of the
// native, PICT, hand-written movie and QFX outputs.
#pragma once

#include <cstdint>

#include "renderengine/services/EngineCommon.h"
#include "renderengine/services/Helpers.h"
#include "renderengine/output/Qtio.h"
#include "renderengine/services/Rle.h"

struct EngineFile;
struct CachedShadowMap;

inline constexpr uint32_t kWrtiCode = FourCC("WRTI");

enum WrtiError : int32_t { kWrtiDepthMapMemory = 1, kWrtiPageEntryMemory = 5 };

// One pointer per output row of a band, each to its PixelWords (or floats for depth renders).
using BandRows = void* const*;

enum OutputKind : int32_t { kOutDepthMap, kOutQfx, kOutMovie, kOutPict, kOutFloatDepth, kOutNative };

struct ImageOutput {
    // Selectors, set by the interpreter and the frame set-up.
    bool depthMap;            // the "Z Buffer" depth mode
    bool qfx;
    bool movie;               // movie output
    bool movieSettings;       // the control file carries a movie-settings record: native frames, compressed later
    bool pict;
    bool floatDepth;
    int32_t bits;             // 1, 8 (grey), 16, 24 or 32; 0 for depth renders
    uint8_t background[3];    // red, green, blue
    PixelWord backgroundWord; // coverage 255 and the background colour
    int32_t backgroundLuma;   // 0..255
    bool temporary;
    bool fields, oddFieldFirst, secondPass;
    bool rawCodec;
    bool preview;
    EngineFile* fieldFile;
    float timeValue;          // the frame command's time value
    double frameTime;         // seconds per frame, for movies
    uint32_t timeStamp;       // the job's start time, for movies
    EngineRect frame;
    int32_t facetCount;       // for the status line
    int32_t depthMode, colourOption;  // described with the written file

    // Kept by the output itself.
    int64_t frameStart;       // start of the frame record or sample; the cut-back point after a failure
    int64_t lengthField, dataStart, depthRangeAt, pictSizeWord;
    int32_t imageCount;
    float nearDepth, farDepth;
    uint32_t blackWhiteSum;   // the black-and-white summation accumulator, cleared when a frame begins
    CachedShadowMap* depthMapEntry;   // the shadow-map entry a "Z Buffer" frame fills
    MovieRecord movieRecord;
    uint8_t* movieAtomCopy;   // the movie atom the new frame overwrites, kept to restore it after a failure
    int64_t movieAtomBytes;
};

extern ImageOutput gImageOutput;

// Clears the state (start of a job); it frees nothing, as the job arena holds whatever was left.
void Out_Reset();
// Sets the background colour, its pixel word and its luminance.
void Out_SetBackground(uint8_t red, uint8_t green, uint8_t blue);
OutputKind Out_Kind();
// Sets the selectors of a frame render from the frame's decoded settings, the world's background and the
// job: output kind, bits, frame rectangle, fields, temporary and preview flags, and the frame's times.
// What the output keeps itself (file positions, counts, the field file, the movie record) is left alone.
void Out_SetUpFrame();

void Out_BeginFrame(EngineFile* file);
void Out_WriteBand(EngineFile* file, BandRows rows, const EngineRect* band, bool hasContent, bool report);
void Out_EndFrame(EngineFile* file);
// The job's compression of a final frame under movie settings: a movie frame rendered into the native file
// rendered is appended to the movie target; a PICT output (rendered) is recompressed in place.
void Out_CompressOutput(EngineFile* rendered, EngineFile* target);

// --- Frame files -------------------------------------------------------------------------------------------
void Img_OpenFile(EngineFile* file);
void Img_BeginFrame(EngineFile* file);
void Img_EndFile(EngineFile* file);
void DepthMap_Begin(EngineFile* file);
// Stores the frame's depth range in its depth-map entry, or discards the entry of a failed frame.
void DepthMap_EndFrame();
// Stores a band's float depths into the tiles of the frame's depth map; no file is written.
void DepthMap_WriteBand(EngineFile* file, BandRows rows, const EngineRect* band, bool hasContent, bool report);
void Pict_BeginFrame(EngineFile* file);
void Pict_EndFrame(EngineFile* file);
void Mov_BeginFrame(EngineFile* file);
void Mov_EndFrame(EngineFile* file);

// --- Row conversions -----------------------------------------------------------------------------------------
void Out_FlattenOnBackground(PixelWord* row, PixelWord background, int32_t count);
void Out_FlattenToGrey(PixelWord* row, PixelWord backgroundGrey, int32_t count);
// The preview's grey of each depth; out may be the depths' own row (converted in place).
void Out_DepthToGrey(const float* depths, PixelWord* out, float nearDepth, float farDepth, int32_t count);
// The 16-bit value of a flattened pixel with one step of the shared random state as noise.
uint32_t Out_Pixel16(PixelWord pixel);
void Out_UpdatePreview(BandRows rows, const EngineRect* band);

// --- QFX lines and the device ---------------------------------------------------------------------------------
struct QfxWarpLines {
    uint8_t* weight;
    double* first;
    double* second;
};

// The record the device receives with every line; unused lines are null.
struct QfxLineRecord {
    uint8_t* value;
    uint8_t* alpha;
    QfxWarpLines slot0;
    uint8_t zero;
    uint8_t padding[3];
    uint8_t* colour;          // blue, green, red per pixel
    QfxWarpLines slot1;
    QfxWarpLines slot2;
};

// The per-pixel float channels that shading writes for the QFX modes (rows of the frame's output width,
// with a one-pixel border when anti-aliasing is on).
struct QfxChannels {
    int32_t mode;             // 0..11
    float* z;                 // modes 0 and 2
    float* weight[3];
    float* first[3];
    float* second[3];
    int32_t rowFloats;        // floats per buffer row
    bool border;              // anti-aliasing: rows and columns start one element in
};

extern QfxLineRecord gQfxLines;
extern QfxChannels gQfxChannels;

void Qfx_WriteBand(EngineFile* file, BandRows rows, const EngineRect* band, bool hasContent, bool report);
// Fills the line record for one row from the pixels and the channel row (exposed for tests).
void Qfx_FillLine(const PixelWord* row, int32_t bufferRow, int32_t width);
bool Qfx_SendLine(const QfxLineRecord* lines);

// Describes a written file to the host (its text is attached to the file where the platform keeps such).
void Stat_DescribeWrittenFile(EngineFile* file, int32_t imageCount, int32_t depthMode, int32_t colourOption);
