// The band renderer's loops: row operations, the frame's facet table, band set-up, the frame loop and the
// band step.
#include "renderengine/raster/Rlop.h"

#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/post/Lens.h"
#include "renderengine/control/Light.h"
#include "renderengine/output/Out.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/scene/Rfac.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/services/Stat.h"
#include "renderengine/scene/Surface.h"

FacetTable gFacetTable = {nullptr, 0};

namespace {

constexpr uint64_t kClearChunkWords = 65536;

bool Failed() { return Err_Aborted(); }

uint32_t Factor() { return gFrame.grid == 0 ? 1 : gFrame.grid; }
bool AntiAliased() { return gFrame.subSampling && Factor() >= 2; }

// Allocates and clears one row-pointer array of a slot per sample row.
uint32_t** NewRowArray(uint32_t rows, int32_t error) {
    const uint64_t bytes = uint64_t(rows) * sizeof(uint32_t*);
    auto** array = static_cast<uint32_t**>(Arena_Allocate(bytes));
    if (array == nullptr) {
        Err_ReportOutOfMemory(kRlopCode, error, int64_t(4) * rows, nullptr);
        return nullptr;
    }
    std::memset(array, 0, bytes);
    return array;
}

// The frame's conditions for the band loop, from its groups and lights.
void SettleFrameConditions() {
    bool layered = false;
    for (const RenderGroup* g = gGroupList.head; g != nullptr; g = g->next)
        if ((g->renderFlags & kObjectLayered) != 0 && (g->renderFlags & kObjectScanConverted) != 0) layered = true;
    gFrame.glows = gLights.lightVolumesOn;
    gFrame.layerMode = layered || gFrame.glows || gLights.glowLensEffects != 0;
    // The shading stage reads the same conditions from its own frame record.
    gShadeFrame.layeredMode = gFrame.layerMode;
    gShadeFrame.zBufferMode = gFrame.depthPass;
    gShadeFrame.edgesMode = gFrame.bwImage;
    gShadeFrame.lightGlows = gFrame.glows && !gFrame.depthPass;
    gShadeFrame.dither = gFrame.word3Bit18;
}

void FreeCellRows(uint32_t** rows, uint32_t n) { Scan_FreeRows(reinterpret_cast<void**>(rows), n); }

}  // namespace

// --- Rows -----------------------------------------------------------------------------------------------------------

void RLOP_Poll() { CMRA_Poll(); }

void Scan_FillWordsPolling(uint32_t* words, uint64_t n, uint32_t value) {
    while (n > 0) {
        if (Failed()) return;
        RLOP_Poll();
        const uint64_t chunk = n > kClearChunkWords ? kClearChunkWords : n;
        for (uint64_t i = 0; i < chunk; ++i) words[i] = value;
        words += chunk;
        n -= chunk;
    }
}

void Scan_ClearWordsPolling(uint32_t* words, uint64_t n) { Scan_FillWordsPolling(words, n, 0); }

void Scan_ClearRows(void* const* rows, uint32_t n, uint64_t bytes) {
    for (uint32_t i = 0; i < n && !Failed(); ++i)
        if (rows[i] != nullptr) Scan_ClearWordsPolling(static_cast<uint32_t*>(rows[i]), bytes / 4);
}

void** Scan_AllocateRows(uint32_t n, uint64_t bytes) {
    auto** rows = static_cast<void**>(Arena_Allocate(uint64_t(n) * sizeof(void*)));
    if (rows == nullptr) return nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        rows[i] = Arena_Allocate(bytes);
        if (rows[i] == nullptr) {
            Scan_FreeRows(rows, i);
            return nullptr;
        }
    }
    return rows;
}

void Scan_FreeRows(void** rows, uint32_t n) {
    if (rows == nullptr) return;
    for (uint32_t i = 0; i < n; ++i) Arena_Free(rows[i]);
    Arena_Free(rows);
}

// --- Facet table -----------------------------------------------------------------------------------------------------

FacetRecord* Scan_FacetOfCell(uint32_t cell) {
    const uint32_t n = Scan_NumberOfCell(cell);
    if (n == 0 || n > gFacetTable.count || gFacetTable.facets == nullptr) return nullptr;
    return gFacetTable.facets[n];
}

void Scan_BuildFacetTable() {
    gFacetTable = {nullptr, 0};
    Shade_ResetFacetTable();
    uint64_t total = 0;
    for (RenderGroup* g = gGroupList.head; g != nullptr; g = g->next) total += g->facetCount;
    gFrame.facetTotal = uint32_t(total);
    if (total == 0 || Failed()) return;
    // Two bits of a cell are flags, so 2^30 - 1 facets is the most a frame can number.
    const uint64_t bytes = (total + 1) * sizeof(FacetRecord*);
    auto** facets = total < (uint64_t(1) << 30) ? static_cast<FacetRecord**>(Arena_Allocate(bytes)) : nullptr;
    if (facets == nullptr) {
        Err_ReportOutOfMemory(kRlopCode, kRlopFacetTableMemory, int64_t(bytes), nullptr);
        return;
    }
    facets[0] = nullptr;
    uint32_t n = 1;
    for (RenderGroup* g = gGroupList.head; g != nullptr; g = g->next)
        for (uint32_t i = 0; i < g->facetCount; ++i) facets[n++] = CLCS_FacetAt(g, i);
    gFacetTable = {facets, uint32_t(total)};
}

// --- Band set-up ----------------------------------------------------------------------------------------------------

uint32_t RLOP_BandAdvance(uint32_t rowsPerBand, uint32_t factor, bool antiAliased, bool blackWhite) {
    if (antiAliased) return rowsPerBand - 2 * factor;
    if (blackWhite) return rowsPerBand - 1;
    return rowsPerBand;
}

void RLOP_SetUpBands(BandRecord* band) {
    const FrameSettings& f = gFrame;
    const uint32_t F = Factor();
    const uint32_t s = gFrame.gridShift;
    const uint32_t sampleHeight = uint32_t(f.sampleRect.height);
    band->cellBytes = 4 * uint32_t(f.sampleRect.width);
    band->rowsPerBand = 0;
    band->outputBufferCount = 0;

    const uint32_t maskBytes = (F * F + 7) / 8;
    band->coverageMask = static_cast<uint8_t*>(Arena_Allocate(maskBytes));
    if (band->coverageMask == nullptr) {
        Err_ReportOutOfMemory(kRlopCode, kRlopCoverageMaskMemory, maskBytes, nullptr);
        return;
    }
    std::memset(band->coverageMask, 0, maskBytes);
    if (F == 1) band->coverageMask[0] = 1;

    // The shading stage's context for the frame, before the band takes the memory that is left.
    band->context = static_cast<ShadeContext*>(Arena_Allocate(sizeof(ShadeContext)));
    if (band->context == nullptr) {
        Err_ReportOutOfMemory(kRlopCode, kRlopShadeContextMemory, int64_t(sizeof(ShadeContext)), nullptr);
        return;
    }
    std::memset(static_cast<void*>(band->context), 0, sizeof(ShadeContext));
    Shade_PrepareFrameValues(band->coverageMask);

    band->facetRows = NewRowArray(sampleHeight, kRlopFacetRowsMemory);
    if (f.layerMode) {
        if (!Failed()) band->previousRows = NewRowArray(sampleHeight, kRlopPreviousRowsMemory);
        if (!Failed()) band->colourRows = NewRowArray(sampleHeight, kRlopColourRowsMemory);
        if (!Failed()) band->filterRows = NewRowArray(sampleHeight, kRlopFilterRowsMemory);
    } else {
        band->previousRows = band->colourRows = band->filterRows = band->facetRows;
    }
    if (Failed()) return;
    RLOP_SetUpQfxChannels(band);
    if (Failed()) return;

    // Grow the band into the memory that is left, F rows at a time; the tile cache gives way only until the
    // minimum band is there.
    const uint32_t minimum = AntiAliased() ? 3 * F : (f.bwImage ? 2 : 1);
    uint32_t** arrays[4] = {band->facetRows, band->previousRows, band->colourRows, band->filterRows};
    const int arrayCount = f.layerMode ? 4 : 1;
    const uint64_t rowBytes = uint64_t(band->cellBytes) + 8;
    for (uint32_t row = 0; row < sampleHeight; row += F) {
        bool grown = true;
        const uint32_t end = row + F < sampleHeight ? row + F : sampleHeight;
        for (int a = 0; a < arrayCount && grown; ++a)
            for (uint32_t r = row; r < end && grown; ++r) {
                arrays[a][r] = static_cast<uint32_t*>(Arena_Allocate(rowBytes));
                grown = arrays[a][r] != nullptr;
            }
        if (grown) grown = RRTN_AllocateBandRows(band, row >> s);
        if (!grown) {
            for (int a = 0; a < arrayCount; ++a)
                for (uint32_t r = row; r < end; ++r) {
                    Arena_Free(arrays[a][r]);
                    arrays[a][r] = nullptr;
                }
            break;
        }
        band->rowsPerBand += F;
        if (band->rowsPerBand >= minimum && band->rowsPerBand - F < minimum) CACB_SetPurgeLock(true);
    }
    if (band->rowsPerBand < minimum) {
        CACB_SetPurgeLock(false);
        Err_ReportOutOfMemory(kRlopCode, kRlopNoBand, 0, nullptr);
        return;
    }
    band->facetRowsNeedFullClear = 1;
    band->previousRowsNeedFullClear = f.layerMode ? 1 : 0;
    band->clearFilterRows = f.layerMode ? 1 : 0;
    CACB_SetPurgeLock(false);
    RRTN_InitShadingContext(band);
}

// --- Band step ------------------------------------------------------------------------------------------------------

void RLOP_ClearTouchedCells(BandRecord* band) {
    const uint32_t rows = uint32_t(band->sampleRect.height);
    for (uint32_t i = 0; i < rows && !Failed(); ++i) {
        uint32_t* row = band->facetRows[i];
        int32_t* range = Row_Range(row, band->cellBytes);
        if (range[1] != 0) {
            if (range[0] < range[1]) std::memset(row + range[0], 0, size_t(range[1] - range[0]) * 4);
            Row_ResetRange(row, band->cellBytes);
        }
        RLOP_Poll();
    }
}

namespace {

void ClearFacetRowsInFull(BandRecord* band) {
    const uint32_t rows = uint32_t(band->sampleRect.height);
    const uint64_t cells = band->cellBytes / 4;
    for (uint32_t i = 0; i < rows && !Failed(); ++i) {
        Row_ResetRange(band->facetRows[i], band->cellBytes);
        Scan_ClearWordsPolling(band->facetRows[i], cells);
    }
}

void ClearOutputBuffers(BandRecord* band) {
    const uint32_t s = gFrame.gridShift;
    const uint32_t rows = uint32_t(band->sampleRect.height) >> s;
    const uint64_t pixels = uint64_t(uint32_t(band->sampleRect.width) >> s);
    for (uint32_t k = 0; k < band->outputBufferCount && !Failed(); ++k) {
        const OutputBuffer& b = band->outputBuffers[k];
        if (b.rows != nullptr) Scan_ClearRows(b.rows, rows, pixels * b.elementBytes);
    }
}

// The range each filter row gets after a band's first pass: the whole band with glows, else its facet row's.
void SetFilterRanges(BandRecord* band) {
    const uint32_t rows = uint32_t(band->sampleRect.height);
    for (uint32_t i = 0; i < rows; ++i) {
        int32_t* range = Row_Range(band->filterRows[i], band->cellBytes);
        if (gFrame.glows) {
            range[0] = 0;
            range[1] = band->sampleRect.width;
        } else {
            const int32_t* facets = Row_Range(band->facetRows[i], band->cellBytes);
            range[0] = facets[0];
            range[1] = facets[1];
        }
    }
}

}  // namespace

// The shading stage works in a context of its own, pointed at this band's rows and rectangles before each pass;
// what it found (surfaces to show) comes back into the band.
void RLOP_ShadeBand(BandRecord* band, bool firstLayer) {
    ShadeContext* c = band->context;
    if (c == nullptr) return;
    const EngineRect& r = band->sampleRect;
    const EngineRect& o = band->outputRect;
    const int32_t sample[6] = {r.top, r.left, r.bottom, r.right, r.right - r.left, r.bottom - r.top};
    const int32_t pixel[6] = {o.top, o.left, o.bottom, o.right, o.right - o.left, o.bottom - o.top};
    std::memcpy(c->bandRect, sample, sizeof c->bandRect);
    std::memcpy(c->pixelRect, pixel, sizeof c->pixelRect);
    c->rowRangeOffset = band->cellBytes;
    c->itemRows = band->facetRows;
    c->nextItemRows = band->previousRows;
    c->colourRows = band->colourRows;
    c->filterRows = band->filterRows;
    c->extraBufferCount = int32_t(band->outputBufferCount);
    for (uint32_t i = 0; i < band->outputBufferCount && i < kMaxOutputBuffers; ++i)
        c->extraBuffers[i] = {int32_t(band->outputBuffers[i].elementBytes),
                              reinterpret_cast<uint8_t**>(band->outputBuffers[i].rows)};
    c->hasSurfaces = band->content;
    c->resetFilters = band->clearFilterRows;
    // The per-pixel float buffers hold the band's rows only, from its first sample row and the frame's first
    // sample column (with anti-aliasing, the one-pixel border).
    c->sample.auxiliaryOrigin[0] = r.top;
    c->sample.auxiliaryOrigin[1] = r.left;
    Shade_ShadeBand(c, firstLayer);
    band->content = c->hasSurfaces;
}

void RLOP_RenderBand(BandRecord* band) {
    band->content = 0;
    const uint32_t rows = uint32_t(band->sampleRect.height);
    if (!gFrame.layerMode) {
        for (uint32_t i = 0; i < rows && !Failed(); ++i) {
            Row_ResetRange(band->facetRows[i], band->cellBytes);
            Scan_ClearWordsPolling(band->facetRows[i], band->cellBytes / 4);
        }
        band->facetRowsNeedFullClear = 0;
        ClearOutputBuffers(band);
        if (!Failed()) Scan_HideSurfaces(band, true);
        if (!Failed()) RLOP_ShadeBand(band, true);
    } else {
        Scan_ClearRows(reinterpret_cast<void* const*>(band->colourRows), rows, band->cellBytes);
        if (band->clearFilterRows) {
            Scan_ClearRows(reinterpret_cast<void* const*>(band->filterRows), rows, band->cellBytes);
            band->clearFilterRows = gFrame.layersSampledSeparately ? 1 : 0;
        }
        ClearOutputBuffers(band);
        bool more = true;
        const uint32_t limit = gFrame.bandPassLimit == 0 ? 0x7fffffffu : gFrame.bandPassLimit;
        for (uint32_t pass = 0; more && pass < limit && !Failed(); ++pass) {
            if (band->facetRowsNeedFullClear) {
                ClearFacetRowsInFull(band);
                band->facetRowsNeedFullClear = 0;
            } else {
                RLOP_ClearTouchedCells(band);
            }
            more = Scan_HideSurfaces(band, pass == 0);
            if (pass == 0) SetFilterRanges(band);
            if (!Failed()) RLOP_ShadeBand(band, pass == 0);
            uint32_t** swap = band->facetRows;
            band->facetRows = band->previousRows;
            band->previousRows = swap;
            const uint8_t flag = band->facetRowsNeedFullClear;
            band->facetRowsNeedFullClear = band->previousRowsNeedFullClear;
            band->previousRowsNeedFullClear = flag;
        }
    }
    if (!Failed()) Sample_BandPixels(band);
}

// --- Frame loop -----------------------------------------------------------------------------------------------------

void RLOP_RenderFrame(EngineFile* output) {
    const FrameSettings& f = gFrame;
    if (!Failed()) {
        SettleFrameConditions();
        Scan_BuildFacetTable();
        gShadeFrame.facetTotal = gFrame.facetTotal;
        gImageOutput.facetCount = int32_t(gFrame.facetTotal);
    }
    const uint32_t layeredFlares = gLights.glowLensEffects;
    const uint32_t otherFlares = gLights.lensEffectCount > layeredFlares ? gLights.lensEffectCount - layeredFlares : 0;
    if (!Failed() && layeredFlares != 0) LENS_RenderFlares(1);
    if (!Failed() && otherFlares != 0) LENS_RenderFlares(0);
    if (Failed()) return;
    Out_BeginFrame(output);

    BandRecord band{};
    if (!Failed()) RLOP_SetUpBands(&band);
    if (!Failed() && f.infoTextsDue) Stat_UpdateInfo(6);

    const uint32_t F = Factor();
    const uint32_t s = gFrame.gridShift;
    const bool motionBlur = f.motionBlur;
    int32_t y = f.sampleRect.top, o = f.frameRect.top;
    while (!Failed()) {
        const uint32_t R = band.rowsPerBand;
        const uint32_t b = RLOP_BandAdvance(R, F, AntiAliased(), f.bwImage);
        const int32_t d = int32_t(b >> s);
        const bool last = y + int32_t(R) >= f.sampleRect.bottom;
        Rec_SetRect(&band.sampleRect, f.sampleRect.left, y, f.sampleRect.right,
                    last ? f.sampleRect.bottom : y + int32_t(R));
        Rec_SetRect(&band.outputRect, f.frameRect.left, o, f.frameRect.right, last ? f.frameRect.bottom : o + d);
        band.shadingRect = band.sampleRect;
        gRenderWindow = {band.sampleRect.top, band.sampleRect.left, band.sampleRect.bottom, band.sampleRect.right};
        y += int32_t(b);
        o += d;

        RLOP_RenderBand(&band);
        Bkg_FillBandBackground(&band);
        if (Failed()) break;
        if (motionBlur) {
            MBLR_StoreBand(reinterpret_cast<void* const*>(band.colourRows), &band.outputRect, band.content != 0);
        } else {
            if (otherFlares != 0) {
                LENS_CompositeFlares(reinterpret_cast<uint8_t**>(band.colourRows), band.outputRect);
                band.content = 1;
            }
            Out_WriteBand(output, reinterpret_cast<BandRows>(band.colourRows), &band.outputRect, band.content != 0,
                          true);
        }
        if (last) break;
        RLOP_Poll();
    }

    if (motionBlur && !Failed()) {
        FreeCellRows(band.facetRows, band.rowsPerBand);
        if (f.layerMode) {
            FreeCellRows(band.previousRows, band.rowsPerBand);
            FreeCellRows(band.colourRows, band.rowsPerBand);
            FreeCellRows(band.filterRows, band.rowsPerBand);
        }
        band.facetRows = band.previousRows = band.colourRows = band.filterRows = nullptr;
        MBLR_RunMotionBlur();
        if (!Failed() && otherFlares != 0)
            LENS_CompositeFlares(reinterpret_cast<uint8_t**>(gMotionStore.rows), f.frameRect);
        if (!Failed()) Out_WriteBand(output, reinterpret_cast<BandRows>(gMotionStore.rows), &f.frameRect, true, true);
    }
    Arena_Free(band.context);
    Out_EndFrame(output);
    gRenderWindow = {f.sampleRect.top, f.sampleRect.left, f.sampleRect.bottom, f.sampleRect.right};
}
