// Shadow-map files and the cache of loaded maps.
//
// A map's depth keys are streamed from its file through one 64-row band buffer into tile-cache pages, so a
// map costs only the pages its lookups touch. Loaded maps stay in the tile cache's shadow-map list, found
// again by the identity of their file's path, for later frames and (through the page file) later runs.
//
// Every size a file gives is checked against the file's length before anything is read, so a cut-short or
// lying file is reported rather than read past its end.
#include "renderengine/shade/Shdo.h"

#include <algorithm>
#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"

namespace {

constexpr int64_t kHeaderBytesVersion2 = 210;
constexpr int64_t kHeaderBytesVersion1 = 338;  // one more matrix of 16 doubles
constexpr uint32_t kDefaultReadPiece = 1048576;
constexpr float kSmallestBias = 0.000005f;

void ReportShortFile(EngineFile* file, int64_t length, int64_t headerBytes) {
    Err_ReportInternal(kShdoCode, kShdoBadSize, std::max<int64_t>(length - headerBytes, 0), file);
}

// Forgets the pages of an entry whose reading an abort cut short, so that the map is read again whole.
void ForgetPartialPages(ShadowMapEntry* entry) {
    if (entry->extent != nullptr) {
        for (uint32_t i = 0; entry->entries != nullptr && i < entry->extent->pageCount; ++i)
            CACB_ReleasePageBuffer(entry->entries[i].buffer);
        CACB_ReleaseExtent(entry->extent);
    }
    Arena_FreeLasting(entry->entries);
    entry->extent = nullptr;
    entry->entries = nullptr;
}

// Whether a complete entry's pages cover its raster exactly (an entry restored from the page file is taken on
// trust otherwise, and the lookups index its pages by the raster).
bool PagesFitRaster(const ShadowMapEntry* entry) {
    const uint64_t across = (uint64_t(entry->width) * 4 + kPageRowBytes - 1) / kPageRowBytes;
    const uint64_t down = (uint64_t(entry->height) + kPageRows - 1) / kPageRows;
    return entry->width > 0 && entry->height > 0 && entry->entries != nullptr && entry->extent != nullptr &&
           entry->pagesPerRow == across && uint64_t(entry->extent->pageCount) == across * down;
}

void ReportProgress(MapProgressFn progress, MapProgressContext* context, double fraction) {
    if (gBlock == nullptr || gBlock->progressRequest.load() == 0) return;
    if (progress != nullptr) progress(fraction, context);
    gBlock->progressRequest.store(0);
}

// Reads the depth keys band by band (64 rows, one row of tiles) into the entry's pages.
void ReadDepthKeys(ShadowMapEntry* entry, EngineFile* file, int64_t rowBytes, int64_t total, MapProgressFn progress,
                   MapProgressContext* context) {
    const int64_t bandBytes = rowBytes * kPageRows;
    auto* band = static_cast<uint8_t*>(Arena_Allocate(uint64_t(bandBytes)));
    if (band == nullptr) {
        Err_ReportOutOfMemory(kShdoCode, kShdoBandMemory, bandBytes, file);
        return;
    }
    const int64_t piece = gSettings.readPieceSize != 0 ? gSettings.readPieceSize : kDefaultReadPiece;
    PageEntry* tileRow = entry->entries;
    int64_t done = 0, remaining = total;
    while (!Err_Aborted() && remaining > 0) {
        const int64_t n = std::min(bandBytes, remaining);
        done += n;
        int64_t filled = 0;
        while (filled < n && !Err_Aborted()) {
            ReportProgress(progress, context, double(done - (n - filled)) / double(total));
            CMRA_Poll();
            if (Err_Aborted()) break;
            const int64_t take = std::min(n - filled, piece);
            BFIO_ReadBytes(file, band + filled, take);
            filled += take;
        }
        if (Err_Aborted()) break;
        CACB_StoreRows(tileRow, int32_t(entry->pagesPerRow), band, int32_t(rowBytes), int32_t(n / rowBytes));
        tileRow += entry->pagesPerRow;
        remaining -= n;
    }
    Arena_Free(band);
}

}  // namespace

bool SHDO_FindOrAddCacheEntry(ShadowView* view) {
    if (view == nullptr || view->file == nullptr) return false;
    for (ShadowMapEntry* e = gCacheDirectory.shadowHead; e != nullptr; e = e->next) {
        if (!ANIO_SameIdentity(view->file, e->nameHash)) continue;
        view->cacheEntry = e;
        // The file was rewritten since its depths were read (in this run or one before): read it again.
        const uint32_t stamp = ANIO_FileStamp(view->file);
        if (e->fileStamp != stamp) {
            e->complete = 0;
            e->fileStamp = stamp;
        }
        e->frameStamp = uint32_t(gCamera.frameNumber);
        e->runStamp = gCacheDirectory.runStamp;
        return false;
    }
    auto* e = static_cast<ShadowMapEntry*>(Arena_AllocateLasting(sizeof(ShadowMapEntry)));
    if (e == nullptr) {
        Err_ReportOutOfMemory(kShdoCode, kShdoEntryMemory, int64_t(sizeof(ShadowMapEntry)), view->file);
        return false;
    }
    std::memset(e, 0, sizeof(ShadowMapEntry));
    CACB_LinkShadowRecordFirst(e);
    view->cacheEntry = e;
    ANIO_FileIdentity(view->file, e->nameHash);
    e->fileStamp = ANIO_FileStamp(view->file);
    e->frameStamp = uint32_t(gCamera.frameNumber);
    e->runStamp = gCacheDirectory.runStamp;
    return true;
}

void SHDO_ReadShadowMapFile(ShadowMapEntry* entry, EngineFile* file, MapProgressFn progress,
                            MapProgressContext* context) {
    if (!BFIO_Open(file)) return;
    const int64_t length = BFIO_Length(file);
    int64_t headerBytes = kHeaderBytesVersion2;
    if (length < 2) {
        ReportShortFile(file, length, headerBytes);
    } else {
        const auto version = int16_t(BFIO_ReadInt16(file));
        if (version != 1 && version != 2) Err_ReportInternal(kShdoCode, kShdoBadVersion, version, file);
        if (version == 1) headerBytes = kHeaderBytesVersion1;
        if (!Err_Aborted() && length < headerBytes) ReportShortFile(file, length, headerBytes);
        const auto kind = int32_t(BFIO_ReadInt32(file));
        if (!Err_Aborted() && kind != 1) Err_ReportInternal(kShdoCode, kShdoBadKind, kind, file);
    }
    const auto dataSize = int32_t(BFIO_ReadInt32(file));
    if (Err_Aborted()) {
        BFIO_Close(file);
        return;
    }
    const int32_t top = int16_t(BFIO_ReadInt16(file)), left = int16_t(BFIO_ReadInt16(file));
    const int32_t bottom = int16_t(BFIO_ReadInt16(file)), right = int16_t(BFIO_ReadInt16(file));
    double matrix[16];
    for (double& m : matrix) m = BFIO_ReadDouble(file);
    if (headerBytes == kHeaderBytesVersion1)
        for (int i = 0; i < 16; ++i) BFIO_ReadDouble(file);
    for (double& v : entry->values) v = BFIO_ReadDouble(file);
    for (float& k : entry->factors) k = BFIO_ReadFloat(file);
    std::memcpy(entry->view, matrix, sizeof matrix);
    const int32_t width = right - left, height = bottom - top;
    entry->x0 = left;
    entry->y0 = top;
    entry->x1 = right;
    entry->y1 = bottom;
    entry->width = uint32_t(std::max(width, 0));
    entry->height = uint32_t(std::max(height, 0));

    // Sizes in 64 bits: an empty or inverted rectangle never matches a data size, whatever their signs.
    const int64_t rowBytes = int64_t(width) * 4, total = rowBytes * int64_t(height);
    if (!Err_Aborted() && (width <= 0 || height <= 0 || int64_t(dataSize) != total))
        Err_ReportInternal(kShdoCode, kShdoBadSize, dataSize, file);
    else if (!Err_Aborted() && length - headerBytes < total)
        ReportShortFile(file, length, headerBytes);
    if (Err_Aborted()) {
        BFIO_Close(file);
        return;
    }

    const int64_t tilesAcross = (rowBytes + kPageRowBytes - 1) / kPageRowBytes;
    const int64_t tilesDown = (int64_t(height) + kPageRows - 1) / kPageRows;
    const int64_t tileCount = tilesAcross * tilesDown;
    entry->pagesPerRow = uint32_t(tilesAcross);
    entry->extent = CACB_AcquireExtent(uint32_t(tileCount));
    if (!Err_Aborted()) {
        const int64_t entryBytes = tileCount * int64_t(sizeof(PageEntry));
        entry->entries = static_cast<PageEntry*>(Arena_AllocateLasting(uint64_t(entryBytes)));
        if (entry->entries == nullptr) Err_ReportOutOfMemory(kShdoCode, kShdoPageEntryMemory, entryBytes, file);
    }
    if (!Err_Aborted()) CACB_InitPageEntries(entry->entries, entry->extent->offset, int32_t(tileCount));
    if (!Err_Aborted()) ReadDepthKeys(entry, file, rowBytes, total, progress, context);
    if (!Err_Aborted()) entry->complete = 1;
    BFIO_Close(file);
}

bool SHDO_LoadShadowMap(ShadowView* view, MapProgressFn progress, MapProgressContext* context) {
    if (view == nullptr || Err_Aborted()) return false;
    if (view->cacheEntry == nullptr) SHDO_FindOrAddCacheEntry(view);
    ShadowMapEntry* entry = view->cacheEntry;
    if (entry == nullptr) return false;
    bool read = false;
    if (entry->complete == 0 || !PagesFitRaster(entry)) {
        entry->complete = 0;
        ForgetPartialPages(entry);
        SHDO_ReadShadowMapFile(entry, view->file, progress, context);
        read = true;
    }
    ANIO_DisposeFile(view->file);
    view->file = nullptr;
    if (Err_Aborted() || entry->complete == 0) return read;

    const auto width = int32_t(entry->width), height = int32_t(entry->height);
    const int32_t rect[6] = {0, 0, height, width, width, height};
    std::memcpy(view->rasterRect, rect, sizeof rect);
    view->rasterBounds[0] = 0.0f;
    view->rasterBounds[1] = float(width) - 0.001f;
    view->rasterBounds[2] = 0.0f;
    view->rasterBounds[3] = float(height) - 0.001f;
    view->rasterSize[0] = float(width);
    view->rasterSize[1] = float(height);

    const double* values = entry->values;
    view->nearDistance = float(values[kShadowNear]);
    view->perspective = values[kShadowPerspective] > 0.0 ? 1 : 0;
    view->centre[0] = float(values[kShadowCentreX]) - float(entry->x0);
    view->centre[1] = float(values[kShadowCentreY]) - float(entry->y0);
    view->depthKeys[0] = entry->factors[0];
    view->depthKeys[1] = entry->factors[1];

    // Camera space straight into the map's raster: the camera's inverse takes points back to the world.
    std::memcpy(view->projection, entry->view, sizeof view->projection);
    Mat4_PreMultiply(view->projection, gCamera.viewInverse);
    const double scale = values[kShadowScale];
    Mat4_Scale(view->projection, scale * values[kShadowScaleX], scale * values[kShadowScaleY], 1.0);
    if (view->perspective == 0) Mat4_Translate(view->projection, view->centre[0], view->centre[1], 0.0);

    // The softness is relative to the clamped bias, before the bias takes the map's scale.
    if (view->bias < kSmallestBias) view->bias = kSmallestBias;
    view->softness = view->softness / view->bias;
    view->bias = float(double(view->bias) * (3.0 / scale));
    view->planeBias = 0.5f * view->bias;

    view->rowBytes = width * 4;
    view->totalBytes = view->rowBytes * height;
    view->pageEntries = entry->entries;
    view->tilesAcross = int32_t(entry->pagesPerRow);
    return read;
}

void SHDO_CloseShadowFile(ShadowView* view) {
    if (view == nullptr) return;
    ANIO_DisposeFile(view->file);
    view->file = nullptr;
}

void SHDO_FreeCacheEntry(ShadowMapEntry* entry) { CACB_DiscardShadowMap(entry); }

void SHDO_ForgetMapsOfFile(const EngineFile* file) {
    if (file == nullptr) return;
    for (ShadowMapEntry* e = gCacheDirectory.shadowHead; e != nullptr && !Err_Aborted();) {
        ShadowMapEntry* next = e->next;
        if (ANIO_SameIdentity(file, e->nameHash)) SHDO_FreeCacheEntry(e);
        e = next;
    }
}

void SHDO_DropUnusedMaps() {
    for (ShadowMapEntry* e = gCacheDirectory.shadowHead; e != nullptr && !Err_Aborted();) {
        ShadowMapEntry* next = e->next;
        if (e->runStamp != gCacheDirectory.runStamp) SHDO_FreeCacheEntry(e);
        e = next;
    }
}

// The frame's callers hand the light.
bool SHDO_FindOrAddCacheEntry(LightRecord* light) {
    return light != nullptr && SHDO_FindOrAddCacheEntry(light->shadowView);
}
bool SHDO_LoadShadowMap(LightRecord* light, MapProgressFn progress, MapProgressContext* context) {
    return light != nullptr && SHDO_LoadShadowMap(light->shadowView, progress, context);
}
void SHDO_CloseShadowFile(LightRecord* light) {
    if (light != nullptr) SHDO_CloseShadowFile(light->shadowView);
}
