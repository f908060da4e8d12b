// The band renderer: the band record and its cell rows, the frame and band loops, hidden-surface scan
// conversion, layer compositing, the QFX channel buffers, pixel sampling (anti-aliasing, depth and
// black-and-white) and the background behind and the glows over a band.
//
// Sections: band record and rows | frame and band loops | hidden surfaces | layers | QFX channels |
// sampling | background.
#pragma once

#include <cstdint>

#include "renderengine/services/EngineCommon.h"
#include "renderengine/services/Helpers.h"
#include "renderengine/services/Rle.h"

struct EngineFile;
struct FacetRecord;
struct RenderGroup;
struct ShadeContext;

inline constexpr uint32_t kRlopCode = FourCC("RLOP");

enum RlopError : int32_t {
    kRlopQfxLineMemory = 1, kRlopQfxRowsMemory = 2, kRlopFacetRowsMemory = 3, kRlopPreviousRowsMemory = 4,
    kRlopColourRowsMemory = 5, kRlopFilterRowsMemory = 6, kRlopNoBand = 7, kRlopCoverageMaskMemory = 8,
    kRlopFacetTableMemory = 9, kRlopShadeContextMemory = 10,
};

// --- Band record and rows ------------------------------------------------------------------------------------------

// A cell row is (sample width) 32-bit cells followed by the touched range: two int32, first cell written and
// one past the last, relative to the sample rectangle's left. Untouched: (kUntouchedFirst, 0).
inline constexpr int32_t kUntouchedFirst = 0x7fffffff;
inline int32_t* Row_Range(uint32_t* row, uint32_t cellBytes) {
    return reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(row) + cellBytes);
}
inline void Row_ResetRange(uint32_t* row, uint32_t cellBytes) {
    int32_t* range = Row_Range(row, cellBytes);
    range[0] = kUntouchedFirst;
    range[1] = 0;
}
inline void Row_WidenRange(uint32_t* row, uint32_t cellBytes, int32_t first, int32_t end) {
    int32_t* range = Row_Range(row, cellBytes);
    if (first < range[0]) range[0] = first;
    if (end > range[1]) range[1] = end;
}

// A per-pixel buffer that is cleared with every band: element size and one row pointer per output row of the
// frame (only the rows of the band in hand are allocated).
struct OutputBuffer {
    uint32_t elementBytes;
    void** rows;
};
inline constexpr int kMaxOutputBuffers = 10;

// The band record of one frame render. Cells of the facet rows are FacetCells: 0 nothing, else the facet's
// index in the frame's facet table shifted left by two, bit 0 set once shaded (outside layer mode shading leaves
// the PixelWord with bit 0 forced to 1 there). PixelWord and FilterWord cells hold four bytes in memory order:
// coverage, red, green, blue; a FilterWord's colour bytes are the fractions of light from behind that pass.
struct BandRecord {
    // The head the shading stage works in: its context for the frame (arranged by the shading stage), the
    // coverage mask of F x F bits that the band loop gives it ((F x F + 7) / 8 bytes; first byte 1 with F = 1)
    // and the shading raster rectangle, a copy of the band sample rectangle.
    ShadeContext* context;
    uint8_t* coverageMask;
    EngineRect shadingRect;

    EngineRect sampleRect;        // sub-samples: all columns of the frame's sample rectangle, the band's rows
    EngineRect outputRect;        // output pixels: all columns, the band's output rows
    uint32_t rowsPerBand;         // R: sample rows that have cell rows, a multiple of F
    uint32_t cellBytes;           // 4 x sample width; where each row's touched range lies
    uint32_t** facetRows;         // one slot per sample row of the frame; 0 .. R - 1 filled
    uint32_t** previousRows;      // layer mode: the previous pass's facet rows; else the facet rows
    uint32_t** colourRows;        // layer mode: PixelWord rows; else the facet rows
    uint32_t** filterRows;        // layer mode: FilterWord rows; else the facet rows
    uint32_t outputBufferCount;
    OutputBuffer outputBuffers[kMaxOutputBuffers];
    uint8_t content;              // the band has something to show
    uint8_t clearFilterRows;
    uint8_t facetRowsNeedFullClear;
    uint8_t previousRowsNeedFullClear;
};

// The frame's facets in group-list order, numbered from 1 (0 is "no facet"); FacetCells and comparison
// words hold these numbers so that a cell stays 32 bits.
struct FacetTable {
    FacetRecord** facets;         // facets[n] for n = 1 .. count
    uint32_t count;
};
extern FacetTable gFacetTable;

inline uint32_t Scan_CellOfNumber(uint32_t number) { return number << 2; }
inline uint32_t Scan_NumberOfCell(uint32_t cell) { return cell >> 2; }
// The facet a cell or comparison word names (its two low bits ignored); null for 0 or an unknown number.
FacetRecord* Scan_FacetOfCell(uint32_t cell);
// Numbers every facet of the group list ("RLOP" out of memory 9 when the table cannot be had).
void Scan_BuildFacetTable();

// Row operations; each clear writes chunks of 65536 words with a host poll before each chunk and stops once
// the job has failed.
void Scan_ClearWordsPolling(uint32_t* words, uint64_t n);
void Scan_FillWordsPolling(uint32_t* words, uint64_t n, uint32_t value);
void Scan_ClearRows(void* const* rows, uint32_t n, uint64_t bytes);
// n new rows of bytes each from the job's memory, or null (all or nothing).
void** Scan_AllocateRows(uint32_t n, uint64_t bytes);
// Frees the non-null rows among the first n and the array; null is ignored.
void Scan_FreeRows(void** rows, uint32_t n);

// The host poll of the band stages: calls the host when it asked and the job has not failed; a cancel then
// sets the abort flag.
void RLOP_Poll();

// --- Frame and band loops --------------------------------------------------------------------------------------------
void RLOP_RenderFrame(EngineFile* output);
void RLOP_SetUpBands(BandRecord* band);
void RLOP_RenderBand(BandRecord* band);
void RLOP_ClearTouchedCells(BandRecord* band);
// One shading pass over the band: its context pointed at the band's rows, rectangles and buffers first.
void RLOP_ShadeBand(BandRecord* band, bool firstLayer);
// The sample rows a band advances by: R - 2F with anti-aliasing, R - 1 in black and white, else R.
uint32_t RLOP_BandAdvance(uint32_t rowsPerBand, uint32_t factor, bool antiAliased, bool blackWhite);

// --- Hidden surfaces -------------------------------------------------------------------------------------------------

// Verdict bits of a facet's comparison word: the other facet is nearer, this one is, they cross.
enum FacetVerdict : uint32_t { kVerdictNone = 0, kVerdictOtherNearer = 1, kVerdictThisNearer = 2, kVerdictCross = 3 };

inline constexpr uint32_t kFacetSeeThrough = 0x100;
inline constexpr uint32_t kFacetCulled = 0x400;
inline constexpr uint32_t kFacetNextLayer = 0x800;
inline constexpr uint32_t kObjectScanConverted = 0x8;
inline constexpr uint32_t kObjectLayered = 0x4000;
inline constexpr uint32_t kObjectGivesWay = 0x40000;

// True when a layered facet overlapped another so that one more pass is needed.
bool Scan_HideSurfaces(BandRecord* band, bool firstPass);
// The depth range (farthest = largest depth value, nearest = smallest) of a facet.
void Scan_FacetDepthRange(const FacetRecord* facet, double* farthest, double* nearest);

struct SpanWalk;
// The facet nearer at (x, y) between the walk's facet N and the old facet E; records N's verdict in E.
uint32_t Scan_ResolveFacetPair(SpanWalk* walk, uint32_t oldCell, int32_t x, int32_t y);

// --- Layers ----------------------------------------------------------------------------------------------------------
void RLOP_AddLayerBehind(uint32_t* colour, uint32_t* filter, uint32_t layerColour, uint32_t layerFilter);
// Copies an object's base surface words into a sample's block of 59 words by the object's attribute-group
// flags: words 0-2 from the facet colour (three words) and 30 from the per-facet value always, with the object's
// further value going to the context with the first group. Words 54-56 are never touched.
void RLOP_ResetSurfaceAttributes(void* sampleWords, const void* materialWords, uint32_t groupFlags,
                                 const void* facetColour, const void* facetValue, const void* objectValue,
                                 void* contextObjectValue);

// --- QFX channels ----------------------------------------------------------------------------------------------------
struct QfxWarpChannel {
    OutputBuffer* weight;         // float per pixel
    OutputBuffer* first;
    OutputBuffer* second;
    uint8_t* weightLine;          // byte per output pixel
    double* firstLine;            // double per output pixel
    double* secondLine;
    int32_t slot;                 // -1 off; 0, 1, 2 the line slot; above 2: choose one
};
struct QfxLineSlot {
    uint8_t* weightLine;
    double* firstLine;
    double* secondLine;
};
struct QfxChannelState {
    uint8_t* valueLine;           // byte per output pixel
    uint8_t* alphaLine;
    uint8_t* colourLine;          // blue, green, red per output pixel
    OutputBuffer* floatChannel;
    QfxWarpChannel warps[3];
    QfxLineSlot slots[3];
};
extern QfxChannelState gQfxChannelState;

void RLOP_SetUpQfxChannels(BandRecord* band);
void RLOP_AddWarpChannel(BandRecord* band, QfxWarpChannel* warp);
// Registers the next output buffer of 4-byte elements ("RLOP" out of memory 2 when its array cannot be had).
OutputBuffer* RLOP_RegisterOutputBuffer(BandRecord* band);

// --- Sampling --------------------------------------------------------------------------------------------------------
enum class FilterKind { kAverage, kOversample, kAdaptive };
enum class FilterForm { kPlain, kDithered, kLinear };

void Sample_BandPixels(BandRecord* band);
void Sample_ReduceToDoubleGrid(BandRecord* band);
void Sample_FilterBand(BandRecord* band);
void Sample_ReduceLayerToDoubleGrid(BandRecord* band);
void Sample_FilterLayerBand(BandRecord* band);
void Sample_ApplyLayer(BandRecord* band);
void Sample_BandDepth(BandRecord* band);
float Sample_DepthToDistance(double x, double y, double plane);
void Sample_BandBlackWhite(BandRecord* band);

// One filter window: the pixel word of a 2 x 2 box, a 4 x 4 box or a final filter, exposed for tests.
// rows[r][c] are the window's samples (2 or 4 rows, each reading from column 0).
PixelWord Sample_Box4(const uint32_t* const rows[4], FilterForm form);
PixelWord Sample_Box2(const uint32_t* const rows[2], FilterForm form);
PixelWord Sample_FilterPixel(const uint32_t* const rows[4], FilterKind kind, FilterForm form);

// --- Background ------------------------------------------------------------------------------------------------------

// The scene's sky and ground gradients.
struct SkySettings {
    float xOffset, yOffset, xScale, yScale;
    float horizontalStep, verticalStep;
    float skyExponent, groundExponent;
    float zenith[3], skyChange[3];
    float nadir[3], groundChange[3];
    uint8_t skyOn, groundOn;
};
// The frame's sky from its world records.
void Bkg_SkySettingsOfFrame(SkySettings* sky);

void Bkg_SkyColorAtScreen(const SkySettings* sky, float colour[4], float x, float y);
void Bkg_SkyColorForRay(float colour[4], float x, float y, float z);
void Bkg_ComposeBackgroundPixel(const SkySettings* sky, PixelWord* pixel, float x, float y);
void Bkg_ApplyForegroundGlows(BandRecord* band, PixelWord* pixel, float x, float y, int32_t rowInBand);
// A float colour (coverage, red, green, blue; 0..1) as a pixel: x 4080, nearest, plus one dither offset, / 16.
PixelWord Bkg_QuantizeColor(const float colour[4]);

void Bkg_FillBandBackground(BandRecord* band);
void Bkg_FillBandLayered(BandRecord* band);
void Bkg_FillBandBlackWhite(BandRecord* band, bool composeBackground);
void Bkg_FillBand(BandRecord* band, bool composeBackground);
void Bkg_AddFlareBehind(PixelWord* pixel, uint32_t* filter, uint32_t flare);
