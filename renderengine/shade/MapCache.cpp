// The map cache: one cache entry per loaded image, shared by every map that names the same image with the same
// settings; and the readers that decode an image file into the tile cache's pages.
//
// Sizes read from image files are checked before anything is allocated: rectangles must be proper, byte counts
// are worked out in 64 bits, and a palette never takes more than its 256 entries. An alpha image must have the
// size of its colour image. An entry is marked complete only when every page of it was stored, so a read that
// failed halfway is never served or kept for a later job.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Helpers.h"
#include "renderengine/control/Light.h"
#include "renderengine/shade/MapFile.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/output/Qtio.h"
#include "renderengine/output/Qtut.h"
#include "renderengine/control/Rec.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/services/Rle.h"
#include "renderengine/control/World.h"

namespace {

constexpr uint64_t kPaletteBytes = 4096;
// Pages of one image are addressed with 32-bit offsets; rows of one image with 32-bit byte counts.
constexpr int64_t kLargestRowBytes = int64_t(1) << 30;

uint32_t FramesFinished() { return gCtrl.framesDone; }
uint32_t JobStamp() { return gCacheDirectory.runStamp; }

void LinkFirst(MapCacheEntry* entry) {
    entry->previous = nullptr;
    entry->next = gCacheDirectory.mapHead;
    if (gCacheDirectory.mapHead != nullptr) gCacheDirectory.mapHead->previous = entry;
    else gCacheDirectory.mapTail = entry;
    gCacheDirectory.mapHead = entry;
    ++gCacheDirectory.mapCount;
}

void KeyOf(const EngineFile* file, uint32_t key[2]) {
    if (file == nullptr) key[0] = key[1] = 0;
    else ANIO_FileIdentity(file, key);
}

// Image rectangles as top, left, bottom, right, width, height.
void RectFrom(int32_t rect[6], int32_t top, int32_t left, int32_t bottom, int32_t right) {
    rect[kRectTop] = top;
    rect[kRectLeft] = left;
    rect[kRectBottom] = bottom;
    rect[kRectRight] = right;
    rect[kRectWidth] = right - left;
    rect[kRectHeight] = bottom - top;
}
void EntryRect(const MapCacheEntry* e, int32_t rect[6]) {
    RectFrom(rect, e->y0, e->x0, e->y1, e->x1);
}
void SetEntryRect(MapCacheEntry* e, int32_t top, int32_t left, int32_t bottom, int32_t right) {
    e->y0 = top;
    e->x0 = left;
    e->y1 = bottom;
    e->x1 = right;
    e->width = uint32_t(right - left);
    e->height = uint32_t(bottom - top);
}

// The image key of an entry is its name hash; image stamp, alpha stamp and effect code sit in its identity words;
// the frame number is its content word.
bool Matches(const MapCacheEntry* e, const uint32_t imageKey[2], const uint32_t alphaKey[2], const MapImage* image) {
    return e->nameHash[0] == imageKey[0] && e->nameHash[1] == imageKey[1] && e->alphaNameHash[0] == alphaKey[0] &&
           e->alphaNameHash[1] == alphaKey[1] && e->identity[0] == image->imageStamp &&
           e->identity[1] == image->alphaStamp && e->faceCount == image->faceCount &&
           e->identity[2] == image->effectCode;
}

void SetAlphaToMaxChannel(uint8_t* pixels, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        uint8_t* p = pixels + i * 4;
        p[0] = std::max(p[1], std::max(p[2], p[3]));
    }
}

}  // namespace

bool TRTN_FindOrAddMap(MapImage* image) {
    image->cacheEntry = nullptr;
    if (image->imageFile == nullptr) return false;
    uint32_t imageKey[2], alphaKey[2];
    KeyOf(image->imageFile, imageKey);
    KeyOf(image->alphaFile, alphaKey);
    for (MapCacheEntry* e = gCacheDirectory.mapHead; e != nullptr;) {
        MapCacheEntry* next = e->next;
        if (Matches(e, imageKey, alphaKey, image)) {
            if (e->content == image->frameNumber) {
                image->cacheEntry = e;
                e->frameStamp = FramesFinished();
                e->runStamp = JobStamp();
                return false;
            }
            // Another frame of the same map: replaced unless some map used it earlier in this frame.
            if (e->frameStamp != FramesFinished()) TRTN_DropCacheEntry(e);
        }
        e = next;
    }
    auto* entry = static_cast<MapCacheEntry*>(Arena_AllocateLasting(sizeof(MapCacheEntry)));
    if (entry == nullptr) {
        Err_ReportOutOfMemory(kTrtnCode, kTrtnEntryMemory, int64_t(kMapCacheEntryBytes), nullptr);
        return false;
    }
    std::memset(entry, 0, sizeof *entry);
    LinkFirst(entry);
    image->cacheEntry = entry;
    entry->noAlphaFile = image->alphaFile == nullptr ? 1 : 0;
    entry->nameHash[0] = imageKey[0];
    entry->nameHash[1] = imageKey[1];
    entry->alphaNameHash[0] = alphaKey[0];
    entry->alphaNameHash[1] = alphaKey[1];
    entry->identity[0] = image->imageStamp;
    entry->identity[1] = image->alphaStamp;
    entry->identity[2] = image->effectCode;
    entry->content = image->frameNumber;
    entry->faceCount = image->faceCount;
    entry->frameStamp = FramesFinished();
    entry->runStamp = JobStamp();
    return true;
}

// Gives the entry's pages, extent, page tables and palettes back and unlinks it.
void TRTN_DropCacheEntry(MapCacheEntry* entry) { CACB_DiscardMap(entry); }

void TRTN_ForgetMapsOfFile(const EngineFile* file) {
    if (file == nullptr) return;
    uint32_t key[2];
    KeyOf(file, key);
    for (MapCacheEntry* e = gCacheDirectory.mapHead; e != nullptr && !Err_Aborted();) {
        MapCacheEntry* next = e->next;
        bool image = e->nameHash[0] == key[0] && e->nameHash[1] == key[1];
        bool alpha = e->alphaNameHash[0] == key[0] && e->alphaNameHash[1] == key[1];
        if (image || alpha) TRTN_DropCacheEntry(e);
        e = next;
    }
}

void TRTN_DropUnusedMaps() {
    for (MapCacheEntry* e = gCacheDirectory.mapHead; e != nullptr && !Err_Aborted();) {
        MapCacheEntry* next = e->next;
        if (e->runStamp != JobStamp()) TRTN_DropCacheEntry(e);
        e = next;
    }
}

void TRTN_ReleaseUnusedMaps() { TRTN_DropUnusedMaps(); }

void TRTN_CloseMapFiles(MapImage* image) {
    if (image->imageFile != nullptr) ANIO_DisposeFile(image->imageFile);
    if (image->alphaFile != nullptr) ANIO_DisposeFile(image->alphaFile);
    image->imageFile = nullptr;
    image->alphaFile = nullptr;
}

void TRTN_CloseObjectMapFiles(MapListEntry* map) {
    TRTN_CloseMapFiles(&map->image);
    Arena_Free(map->image.effectData);
    map->image.effectData = nullptr;
}

bool TRTN_LoadMapImage(MapImage* image, MapProgressFn progress, MapProgressContext* context) {
    MapCacheEntry* entry = image->cacheEntry;
    if (entry == nullptr) return false;
    bool read = false;
    if (entry->extent == nullptr && entry->complete == 0) {
        uint32_t type = ANIO_TypeFromName(image->imageFile);
        auto readOne = [&](EngineFile* file, bool colour, void* effect) {
            if (type == FourCC("OVDI") || type == FourCC(".IMG"))
                TRTN_ReadNativeFile(entry, file, colour, progress, context);
            else
                TRTN_ReadOtherFile(entry, effect, file, colour, type, progress, context);
        };
        readOne(image->imageFile, true, image->effectData);
        if (image->alphaFile != nullptr && !Err_Aborted()) {
            type = ANIO_TypeFromName(image->alphaFile);
            readOne(image->alphaFile, false, nullptr);
        }
        if (!Err_Aborted()) entry->complete = 1;
        read = true;
    }
    TRTN_CloseMapFiles(image);
    if (entry->complete == 0) {
        // A failed read leaves nothing a lookup could use: the map reads as absent.
        image->pixelSize = 0;
        return read;
    }
    EntryRect(entry, image->imageRect);
    for (uint32_t f = 0; f < image->faceCount && f < 6; ++f) {
        image->pageTables[f] = entry->faces[f];
        image->palettes[f] = entry->colourTables[f];
    }
    std::memcpy(image->background, entry->colour, sizeof image->background);
    image->pixelSize = entry->bitsPerPixel;
    image->pagesAcross = entry->pagesPerRow;
    image->ignoreAlpha = (image->ignoreAlpha != 0 || entry->noAlphaFile != 0) ? 1 : 0;
    int32_t* crop = image->cropRect;
    const int32_t* whole = image->imageRect;
    if (crop[kRectWidth] == 0 || crop[kRectHeight] == 0) std::memcpy(crop, whole, 6 * sizeof(int32_t));
    if (uint32_t(crop[kRectWidth]) > uint32_t(whole[kRectWidth])) {
        crop[kRectLeft] = whole[kRectLeft];
        crop[kRectRight] = whole[kRectRight];
        crop[kRectWidth] = whole[kRectWidth];
    }
    if (uint32_t(crop[kRectHeight]) > uint32_t(whole[kRectHeight])) {
        crop[kRectTop] = whole[kRectTop];
        crop[kRectBottom] = whole[kRectBottom];
        crop[kRectHeight] = whole[kRectHeight];
    }
    image->cropWidth = float(crop[kRectWidth]);
    image->cropHeight = float(crop[kRectHeight]);
    return read;
}

bool TRTN_LoadObjectMap(MapListEntry* map, MapProgressFn progress, MapProgressContext* context) {
    if ((map->flags & kMapDropped) != 0) return false;
    bool read = TRTN_LoadMapImage(&map->image, progress, context);
    map->uScale *= map->image.cropWidth;
    map->uOffset *= map->image.cropWidth;
    map->vScale *= map->image.cropHeight;
    map->vOffset *= map->image.cropHeight;
    map->halfTurnScale = float(std::fabs(double(map->uScale)) * 3.141592653589793);
    map->fullTurnScale = float(std::fabs(double(map->uScale)) * (2.0 * 3.141592653589793));
    return read;
}

bool TRTN_LoadStandaloneMap(MapImage* image, MapProgressFn progress, MapProgressContext* context) {
    return TRTN_LoadMapImage(image, progress, context);
}

// --- Native image files ------------------------------------------------------------------------------------------

namespace {

struct NativeImage {
    ImageHeader header;
    int64_t start;
    int32_t colourCount;     // as read (unsigned)
};

bool ReadNativeHeader(EngineFile* file, NativeImage* image) {
    image->start = BFIO_Position(file);
    Rec_ReadImageHeader(Rec_BufferedSource(file), &image->header);
    image->colourCount = int32_t(uint16_t(image->header.colourCount));
    return !Err_Aborted();
}

int64_t NativeImageBytes(const NativeImage& image) {
    return 32 + 3 * int64_t(image.colourCount) + int64_t(uint32_t(image.header.dataLength));
}

// Page tables and palettes of each face, out of long-lived memory.
bool AllocateFaces(MapCacheEntry* entry, uint32_t perFace, uint32_t faces, int32_t tableError) {
    entry->extent = CACB_AcquireExtent(perFace * faces);
    if (entry->extent == nullptr) return false;
    for (uint32_t f = 0; f < faces; ++f) {
        uint64_t bytes = uint64_t(perFace) * sizeof(PageEntry);
        entry->faces[f] = static_cast<PageEntry*>(Arena_AllocateLasting(bytes));
        if (entry->faces[f] == nullptr) {
            Err_ReportOutOfMemory(kTrtnCode, tableError, int64_t(bytes), nullptr);
            return false;
        }
        CACB_InitPageEntries(entry->faces[f], entry->extent->offset + f * perFace * kPageBytes, int32_t(perFace));
    }
    return true;
}

}  // namespace

void TRTN_ReadNativeFile(MapCacheEntry* entry, EngineFile* file, bool colour, MapProgressFn progress,
                         MapProgressContext* context) {
    if (!BFIO_Open(file)) return;
    int32_t version = int16_t(BFIO_ReadInt16(file));
    int32_t count = int32_t(BFIO_ReadInt32(file));
    int64_t firstImage = BFIO_Position(file);
    if (version != 5) Err_ReportInternal(kTrtnCode, kTrtnNativeVersion, version, file);
    else if (count < 1) Err_ReportInternal(kTrtnCode, kTrtnNativeCount, count, file);
    uint32_t faces = entry->faceCount == 6 ? 6 : 1;
    int64_t imageIndex = 0;
    if (!Err_Aborted()) {
        int64_t skip = int64_t((uint64_t(entry->content) * faces) % uint64_t(count));
        imageIndex = skip;
        for (int64_t i = 0; i < skip && !Err_Aborted(); ++i) {
            NativeImage image;
            if (!ReadNativeHeader(file, &image)) break;
            BFIO_Seek(file, image.start + NativeImageBytes(image));
        }
    }
    static uint32_t paletteList[256];
    for (uint32_t f = 0; f < faces && !Err_Aborted(); ++f) {
        NativeImage image;
        if (!ReadNativeHeader(file, &image)) break;
        const ImageHeader& h = image.header;
        int32_t top = h.secondRect[0], left = h.secondRect[1], bottom = h.secondRect[2], right = h.secondRect[3];
        int32_t depth = h.depth, alphaDepth = h.alphaBits;
        int32_t totalBits = depth + alphaDepth;
        if (bottom <= top || right <= left) {
            Err_ReportInternal(kTrtnCode, kTrtnImageSize, int64_t(right - left) * int64_t(bottom - top), file);
            break;
        }
        if (colour && f == 0) SetEntryRect(entry, top, left, bottom, right);
        else if (int64_t(entry->width) != int64_t(right - left) || int64_t(entry->height) != int64_t(bottom - top)) {
            // An alpha image or a further face of another size would be read past the pages the first one made.
            Err_ReportInternal(kTrtnCode, kTrtnImageSize, int64_t(right - left), file);
            break;
        }
        if (h.compression > 1) {
            Err_ReportInternal(kTrtnCode, kTrtnCompression, h.compression, file);
            break;
        }
        if (depth == 1 || depth == 2 || depth == 4 || depth == 8) {
            if (alphaDepth != 0) Err_ReportInternal(kTrtnCode, kTrtnPaletteAlpha, alphaDepth, file);
            else if (h.kind != 1) Err_ReportInternal(kTrtnCode, kTrtnPaletteKind, h.kind, file);
            else if (image.colourCount != (1 << depth)) Err_ReportInternal(kTrtnCode, kTrtnColourCount, image.colourCount, file);
        } else if (depth == 16 || depth == 24) {
            if (!(alphaDepth == 0 || (alphaDepth == 8 && depth == 24)))
                Err_ReportInternal(kTrtnCode, kTrtnDirectAlpha, alphaDepth, file);
            else if (h.kind != 0) Err_ReportInternal(kTrtnCode, kTrtnDirectKind, h.kind, file);
            else if (image.colourCount > 256) Err_ReportInternal(kTrtnCode, kTrtnColourCount, image.colourCount, file);
        } else {
            Err_ReportInternal(kTrtnCode, kTrtnDepth, depth, file);
        }
        if (Err_Aborted()) break;
        if (colour && f == 0) {
            if (entry->noAlphaFile != 0) {
                entry->bitsPerPixel = depth <= 8 ? 8 : 32;
                entry->noAlphaFile = totalBits <= 24 ? 1 : 0;
            } else {
                entry->bitsPerPixel = 32;
            }
        }
        int64_t rowBytes = int64_t(entry->bitsPerPixel / 8) * int64_t(entry->width);
        if (rowBytes > kLargestRowBytes) {
            Err_ReportInternal(kTrtnCode, kTrtnImageSize, rowBytes, file);
            break;
        }
        uint32_t across = uint32_t((rowBytes + 255) / 256);
        if (colour && f == 0) entry->pagesPerRow = across;
        uint32_t pageRows = (entry->height + 63) / 64;
        uint64_t perFace = uint64_t(across) * pageRows;
        if (perFace * faces * kPageBytes > 0xFFFFFFFFull) {
            Err_ReportInternal(kTrtnCode, kTrtnImageSize, int64_t(perFace), file);
            break;
        }
        for (int32_t i = 0; i < image.colourCount; ++i) {
            uint8_t r = BFIO_ReadByte(file), g = BFIO_ReadByte(file), b = BFIO_ReadByte(file);
            paletteList[i] = Pixel_Make(std::max(r, std::max(g, b)), r, g, b);
        }
        for (int32_t i = image.colourCount; i < 256; ++i) paletteList[i] = 0;
        if (colour && f == 0) {
            int32_t index = uint16_t(h.backgroundIndex);
            if (index < image.colourCount)
                for (int k = 0; k < 4; ++k) entry->colour[k] = ByteToUnit[Pixel_Byte(paletteList[index], k)];
            else
                for (float& c : entry->colour) c = 0.0f;
        }
        if (colour) {
            if (f == 0 && !AllocateFaces(entry, uint32_t(perFace), faces, kTrtnPageTableMemory)) break;
            if (entry->bitsPerPixel == 8) {
                auto* table = static_cast<float*>(Arena_AllocateLasting(kPaletteBytes));
                if (table == nullptr) {
                    Err_ReportOutOfMemory(kTrtnCode, kTrtnPaletteMemory, int64_t(kPaletteBytes), file);
                    break;
                }
                entry->colourTables[f] = table;
                for (int i = 0; i < 256; ++i)
                    for (int k = 0; k < 4; ++k) table[i * 4 + k] = ByteToUnit[Pixel_Byte(paletteList[i], k)];
            }
        }
        if (entry->faces[f] == nullptr) break;
        int64_t blockBytes = rowBytes * 64;
        auto* block = static_cast<uint8_t*>(Arena_Allocate(uint64_t(blockBytes)));
        if (block == nullptr) {
            Err_ReportOutOfMemory(kTrtnCode, kTrtnRowBlockMemory, blockBytes, file);
            break;
        }
        MapRowReader reader{};
        reader.bitsPerPixel = totalBits;
        reader.firstRow = top;
        reader.firstColumn = left;
        reader.endRow = bottom;
        reader.endColumn = right;
        reader.width = right - left;
        reader.rowCount = uint32_t(bottom - top);
        std::memcpy(reader.palette, paletteList, sizeof paletteList);
        reader.stream = file;
        ReadBuffer* rb = BFIO_ReadBufferOf(file);
        if (rb != nullptr) {
            rb->rle.count = h.compression == 1 ? 0 : 0x7FFFFFFF;
            rb->rle.value = 0;
        }
        MapRowDecoder decode;
        if (entry->bitsPerPixel == 8) decode = totalBits == 8 ? Map_DecodeRows8ToBytes : Map_DecodeRowsPackedToBytes;
        else if (totalBits == 8) decode = Map_DecodeRowsIndexed8;
        else if (totalBits == 16) decode = Map_DecodeRows16;
        else if (totalBits == 24) decode = Map_DecodeRows24;
        else if (totalBits == 32) decode = Map_DecodeRows32;
        else decode = Map_DecodeRowsPacked;
        int32_t current = top;
        PageEntry* pageRow = entry->faces[f];
        for (int32_t bandTop = entry->y0; bandTop < entry->y1 && !Err_Aborted(); bandTop += 64) {
            std::memset(block, 0, size_t(blockBytes));
            int32_t bandBottom = std::min(bandTop + 64, entry->y1);
            const int32_t rect[4] = {bandTop, entry->x0, bandBottom, entry->x1};
            decode(&reader, rect, block, int32_t(rowBytes), &current, progress, context);
            if (colour) CACB_StoreRows(pageRow, int32_t(across), block, int32_t(rowBytes), bandBottom - bandTop);
            else CACB_StoreFirstBytes(pageRow, int32_t(across), block, int32_t(rowBytes), bandBottom - bandTop);
            pageRow += across;
        }
        Arena_Free(block);
        // After the file's last image the next face starts again at the first.
        if (++imageIndex == int64_t(count)) {
            imageIndex = 0;
            BFIO_Seek(file, firstImage);
        } else {
            BFIO_Seek(file, image.start + NativeImageBytes(image));
        }
    }
    BFIO_Close(file);
}

// --- Other image files -------------------------------------------------------------------------------------------

void TRTN_ReadOtherFile(MapCacheEntry* entry, void* effectData, EngineFile* file, bool colour, uint32_t typeCode,
                        MapProgressFn progress, MapProgressContext* context) {
    (void)effectData;
    enum class Reader { Image, Movie, Importer, Picture } reader;
    EngineRect found{};
    int32_t depth = 0, imageCount = 1;
    if (MapFile_ReadInfo(file, &found, &depth, &imageCount)) {
        reader = Reader::Image;
    } else if (Err_Aborted()) {
        return;
    } else if (typeCode == FourCC("MooV") || typeCode == FourCC(".MOV")) {
        reader = Reader::Movie;
        QTUT_GetMovieFileSize(file, &found);
        imageCount = 0x7FFFFFFF;
    } else if (typeCode == FourCC("PICT") || typeCode == FourCC(".PIC") || typeCode == FourCC(".PCT") ||
               QTUT_IsPictFile(file)) {
        // Pictures go to the engine's own reader even when the job asks for the media layer's importers: the
        // importers cannot draw the packed rows of narrow pictures, which the engine itself writes.
        reader = Reader::Picture;
        QTUT_GetPictFileSize(file, &found);
    } else if (gCtrl.quickTimeMapImport && QTUT_GetImageFileSize(file, &found)) {
        reader = Reader::Importer;
    } else {
        TRTN_ReadNativeFile(entry, file, colour, progress, context);
        return;
    }
    if (Err_Aborted()) return;
    int64_t width = found.right - found.left, height = found.bottom - found.top;
    if (width <= 0 || height <= 0 || width * 4 > kLargestRowBytes) {
        Err_ReportInternal(kTrtnCode, kTrtnImageSize, width * height, file);
        return;
    }
    if (!colour && (width != int64_t(entry->width) || height != int64_t(entry->height))) {
        // The alpha image is stored into the colour image's pages: another size is refused.
        Err_ReportInternal(kTrtnCode, kTrtnImageSize, width, file);
        return;
    }
    int64_t rowBytes = 4 * width;
    uint32_t pageRows = uint32_t((height + 63) / 64);
    uint32_t across = uint32_t((rowBytes + 255) / 256);
    if (uint64_t(across) * pageRows * kPageBytes > 0xFFFFFFFFull) {
        Err_ReportInternal(kTrtnCode, kTrtnImageSize, width * height, file);
        return;
    }
    int64_t index = imageCount > 0 ? int64_t((uint64_t(entry->content) * (entry->faceCount == 6 ? 6 : 1)) %
                                             uint64_t(imageCount))
                                   : 0;
    if (colour) {
        SetEntryRect(entry, found.top, found.left, found.bottom, found.right);
        entry->pagesPerRow = across;
        entry->bitsPerPixel = 32;
        // Only face 0 is filled; the other faces of a cubic use keep empty pages.
        uint32_t faces = entry->faceCount == 6 ? 6 : 1;
        if (!AllocateFaces(entry, across * pageRows, faces, kTrtnOtherTableMemory)) return;
    }
    if (entry->faces[0] == nullptr) return;
    int64_t blockBytes = rowBytes * height;
    auto* block = static_cast<uint8_t*>(Arena_Allocate(uint64_t(blockBytes)));
    if (block == nullptr) {
        Err_ReportOutOfMemory(kTrtnCode, kTrtnImageMemory, blockBytes, file);
        return;
    }
    std::memset(block, 0, size_t(blockBytes));
    EngineRect rect{};
    Rec_SetRect(&rect, 0, 0, int32_t(width), int32_t(height));
    bool ok = false;
    int32_t readDepth = 24;
    switch (reader) {
    case Reader::Image: ok = MapFile_ReadPixels(file, &rect, &readDepth, &imageCount, block, int32_t(rowBytes)); break;
    case Reader::Importer: ok = QTUT_LoadImageFile(file, &rect, block, int32_t(rowBytes), &readDepth); break;
    case Reader::Picture:
        ok = QTUT_LoadPictFile(file, &rect, block, int32_t(rowBytes), &readDepth, progress, context);
        break;
    case Reader::Movie:
        ok = QTUT_LoadMovieFrame(file, &rect, block, int32_t(rowBytes), &readDepth,
                                 double(index) * gFrame.jobFrameDuration);
        break;
    }
    if (!ok && !Err_Aborted()) Err_ReportInternal(kTrtnCode, kTrtnReaderFailed, int64_t(typeCode), file);
    if (!Err_Aborted()) {
        if (colour) entry->noAlphaFile = (entry->noAlphaFile != 0 && readDepth <= 24) ? 1 : 0;
        if (readDepth <= 24) SetAlphaToMaxChannel(block, width * height);
        if (colour) CACB_StoreRows(entry->faces[0], int32_t(across), block, int32_t(rowBytes), int32_t(height));
        else CACB_StoreFirstBytes(entry->faces[0], int32_t(across), block, int32_t(rowBytes), int32_t(height));
    }
    Arena_Free(block);
}

// --- The frame's map loading hands over object map entries by their list header ----------------------------------

bool TRTN_LoadMapRecord(MapListHeader* entry, MapProgressFn progress, MapProgressContext* context) {
    if (entry == nullptr || (entry->kind != 0 && entry->kind != 1)) return false;
    return TRTN_LoadObjectMap(reinterpret_cast<MapListEntry*>(entry), progress, context);
}

void TRTN_ReleaseMapRecord(MapListHeader* entry) {
    if (entry == nullptr || (entry->kind != 0 && entry->kind != 1)) return;
    TRTN_CloseMapFiles(&reinterpret_cast<MapListEntry*>(entry)->image);
}

// --- The camera's image planes --------------------------------------------------------------------------------------

bool TRTN_FindOrAddMap(ImagePlane* plane) {
    MapImage* image = &plane->image;
    if (image->imageFile == nullptr && plane->file != nullptr) {
        // The plane's file moves to its image, which closes it once the picture is read.
        std::memset(image, 0, sizeof *image);
        image->imageFile = plane->file;
        plane->file = nullptr;
        image->imageStamp = ANIO_FileStamp(image->imageFile);
        image->frameNumber = uint32_t(plane->imageIndex);
        image->faceCount = 1;
        const int32_t top = plane->rect[0], left = plane->rect[1], bottom = plane->rect[2], right = plane->rect[3];
        RectFrom(image->cropRect, top, left, bottom, right);
        std::memcpy(image->imageRect, image->cropRect, sizeof image->imageRect);
        image->cropWidth = float(image->cropRect[kRectWidth]);
        image->cropHeight = float(image->cropRect[kRectHeight]);
        image->sampleCount = plane->samples == 0 ? 5 : plane->samples;
        image->sampleStep = plane->inverseSamples;
        image->sampleWeight = plane->inverseSamplesSquared;
        image->sampleSpread = plane->sampleSpread;
    }
    return TRTN_FindOrAddMap(image);
}

bool TRTN_LoadWorldMap(ImagePlane* plane, MapProgressFn progress, MapProgressContext* context) {
    return TRTN_LoadStandaloneMap(&plane->image, progress, context);
}

void TRTN_ReleaseWorldMap(ImagePlane* plane) { TRTN_CloseMapFiles(&plane->image); }

// --- Maps that lights project ----------------------------------------------------------------------------------------

namespace {

LightRecord* OwnerOf(const LightProjector* projector) {
    for (LightRecord* light = gLights.first; light != nullptr; light = light->next)
        if (light->projector == projector) return light;
    return nullptr;
}

// The projector record as a map entry of the light: camera space into the projector's space by its transform,
// seen in perspective (x / z, y / z) around the offsets, the image without tiling, the kind word from the mode.
MapListEntry* NewProjectedMap(LightProjector* p) {
    auto* map = static_cast<MapListEntry*>(Arena_Allocate(sizeof(MapListEntry)));
    if (map == nullptr) {
        Err_ReportOutOfMemory(kTrtnCode, kTrtnRecordMemory, kMapRecordBytes, nullptr);
        return nullptr;
    }
    std::memset(map, 0, sizeof *map);
    map->header.kind = 0;
    map->header.size = kMapRecordBytes;
    std::memcpy(map->placement, p->transform, sizeof map->placement);
    double r[9] = {p->transform[0], p->transform[1], p->transform[2], p->transform[4], p->transform[5],
                   p->transform[6], p->transform[8], p->transform[9], p->transform[10]};
    double inverse[9];
    Mat3_Invert(inverse, r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) map->normalMatrix[i * 3 + j] = float(inverse[j * 3 + i]);
    map->projection = 6;
    map->uOffset = p->offset[0];
    map->vOffset = p->offset[1];
    map->uScale = p->scale[0];
    map->vScale = p->scale[1];
    map->wScale = 1.0f;
    map->kindWord = p->blendMode & 0xBFu;   // the mode's bit 7 and its low six bits
    map->opacity = map->strength = p->projectionValue;
    map->placementFactor = map->minimumFootprint = p->scaleValue;
    map->footprint[0] = map->footprint[1] = p->scaleValue;
    map->alphaCode = map->colourCode = 1;
    map->flags = kMapApplies;
    MapImage* image = &map->image;
    image->imageFile = p->file;
    p->file = nullptr;
    image->imageStamp = image->imageFile != nullptr ? ANIO_FileStamp(image->imageFile) : 0;
    image->frameNumber = uint32_t(p->imageIndex);
    image->faceCount = 1;
    RectFrom(image->cropRect, p->rect[0], p->rect[1], p->rect[2], p->rect[3]);
    std::memcpy(image->imageRect, image->cropRect, sizeof image->imageRect);
    image->cropWidth = float(image->cropRect[kRectWidth]);
    image->cropHeight = float(image->cropRect[kRectHeight]);
    image->sampleCount = p->samples == 0 ? 5 : p->samples;
    image->sampleStep = p->inverseSamples;
    image->sampleWeight = p->inverseSamplesSquared;
    image->sampleSpread = p->sampleSpread;
    return map;
}

}  // namespace

bool TRTN_FindOrAddMap(LightProjector* projector) {
    LightRecord* light = OwnerOf(projector);
    if (light == nullptr) return false;
    if (light->projectedMap == nullptr) {
        light->projectedMap = NewProjectedMap(projector);
        if (light->projectedMap == nullptr) return false;
        light->projectedMapSlot = projector->index;
        LightRecord** tail = &gLights.projecting;
        while (*tail != nullptr) tail = &(*tail)->nextProjecting;
        light->nextProjecting = nullptr;
        *tail = light;
    }
    return TRTN_FindOrAddMap(&light->projectedMap->image);
}

bool TRTN_LoadMapRecord(LightProjector* projector, MapProgressFn progress, MapProgressContext* context) {
    LightRecord* light = OwnerOf(projector);
    if (light == nullptr || light->projectedMap == nullptr) return false;
    return TRTN_LoadObjectMap(light->projectedMap, progress, context);
}

void TRTN_ReleaseMapRecord(LightProjector* projector) {
    LightRecord* light = OwnerOf(projector);
    if (light != nullptr && light->projectedMap != nullptr) TRTN_CloseMapFiles(&light->projectedMap->image);
}
