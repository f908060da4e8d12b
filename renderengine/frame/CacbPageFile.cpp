// The tile cache's page file: its header and directory, extents, and the records of the cached images.
//
// The file lives in the per-user folder and outlives a render run: the directory written at the end of a run
// lets the next run of a job with the same cache stamp find its maps without reading the textures again.
// Words are in the machine's own byte order: the file never leaves the machine that wrote it.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/services/Err.h"

CacheDirectory gCacheDirectory;

namespace {

constexpr uint32_t kPageFileTag = 0x43414348;  // 'CACH'
constexpr uint32_t kPageFileVersion = 6;
constexpr uint32_t kPageFileType = FourCC("OVCH");
constexpr uint32_t kPageFileCreator = FourCC("OVAR");
constexpr uint32_t kColourTableBytes = 4096;
constexpr int kMapRecordBytes = 96;
constexpr int kShadowRecordBytes = 240;
constexpr uint32_t kLargestPageAreaEnd = 0xFFFFFFFFu & kPageOffsetMask;

enum CacbError : int32_t { kCacbExtentMemory = 1, kCacbPageFileFull = 3 };

uint32_t RunClockMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

bool ExistsAtOwnPath(const EngineFile* file) {
    struct stat info {};
    return file != nullptr && file->fullPath != nullptr && lstat(file->fullPath, &info) == 0 && S_ISREG(info.st_mode);
}

// A new page file: made only where nothing is (no symbolic link followed), readable by its user alone.
bool CreateExclusive(EngineFile* file) {
    if (file == nullptr || file->fullPath == nullptr) {
        Err_ReportSystem(kAnioCode, kAnioCreate, ENOENT, file);
        return false;
    }
    int fd = open(file->fullPath, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    std::FILE* stream = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (stream == nullptr) {
        int error = errno;
        if (fd >= 0) close(fd);
        Err_ReportSystem(kAnioCode, kAnioCreate, error, file);
        return false;
    }
    file->stream = stream;
    file->open = 1;
    file->exists = 1;
    file->readFallback = 0;
    return true;
}

void DeletePageFile() {
    ANIO_Delete(gPageFile);
    gCacheDirectory.pageAreaEnd = 0;
    gCacheDirectory.filePosition = 0;
}

// --- Directory fields: native 32-bit words ----------------------------------------------------------------

uint32_t WordAt(const uint8_t* bytes, int at) {
    uint32_t v;
    std::memcpy(&v, bytes + at, 4);
    return v;
}

void PutWord(uint8_t* bytes, int at, uint32_t v) { std::memcpy(bytes + at, &v, 4); }

bool ExtentFieldsValid(uint32_t pageCount, uint32_t offset) {
    return pageCount != 0 && offset != 0 && offset < gCacheDirectory.pageAreaEnd && offset % kPageBytes == 0 &&
           uint64_t(offset) + uint64_t(pageCount) * kPageBytes <= gCacheDirectory.pageAreaEnd;
}

CacheExtent* NewExtent(uint32_t pageCount, uint32_t offset) {
    auto* extent = static_cast<CacheExtent*>(Arena_AllocateLasting(sizeof(CacheExtent)));
    if (extent == nullptr) return nullptr;
    *extent = CacheExtent{nullptr, nullptr, pageCount, offset};
    return extent;
}

void LinkMap(CachedMap* map) {
    map->previous = gCacheDirectory.mapTail;
    map->next = nullptr;
    if (gCacheDirectory.mapTail != nullptr) gCacheDirectory.mapTail->next = map;
    else gCacheDirectory.mapHead = map;
    gCacheDirectory.mapTail = map;
    ++gCacheDirectory.mapCount;
}

void LinkShadow(CachedShadowMap* shadow) {
    shadow->previous = gCacheDirectory.shadowTail;
    shadow->next = nullptr;
    if (gCacheDirectory.shadowTail != nullptr) gCacheDirectory.shadowTail->next = shadow;
    else gCacheDirectory.shadowHead = shadow;
    gCacheDirectory.shadowTail = shadow;
    ++gCacheDirectory.shadowCount;
}

void UnlinkMap(CachedMap* map) {
    if (map->previous != nullptr) map->previous->next = map->next;
    else gCacheDirectory.mapHead = map->next;
    if (map->next != nullptr) map->next->previous = map->previous;
    else gCacheDirectory.mapTail = map->previous;
    --gCacheDirectory.mapCount;
}

void UnlinkShadow(CachedShadowMap* shadow) {
    if (shadow->previous != nullptr) shadow->previous->next = shadow->next;
    else gCacheDirectory.shadowHead = shadow->next;
    if (shadow->next != nullptr) shadow->next->previous = shadow->previous;
    else gCacheDirectory.shadowTail = shadow->previous;
    --gCacheDirectory.shadowCount;
}

void FreeMapMemory(CachedMap* map) {
    for (int face = 0; face < 6; ++face) {
        Arena_FreeLasting(map->faces[face]);
        Arena_FreeLasting(map->colourTables[face]);
    }
    Arena_FreeLasting(map->extent);
    Arena_FreeLasting(map);
}

void FreeShadowMemory(CachedShadowMap* shadow) {
    Arena_FreeLasting(shadow->entries);
    Arena_FreeLasting(shadow->extent);
    Arena_FreeLasting(shadow);
}

// Page entries of a restored image: no buffer, no state bits, offsets running on from first.
PageEntry* RestoredEntries(uint32_t first, uint32_t n) {
    auto* entries = static_cast<PageEntry*>(Arena_AllocateLasting(uint64_t(n) * sizeof(PageEntry)));
    if (entries == nullptr) return nullptr;
    for (uint32_t i = 0; i < n; ++i) entries[i] = PageEntry{nullptr, first + i * kPageBytes, 0};
    return entries;
}

// --- Restore ---------------------------------------------------------------------------------------------------
// Each step answers false at the first check that fails; a failed read or allocation has set the abort flag.

bool ReadBytes(void* target, uint64_t n) {
    ANIO_Read(gPageFile, target, n);
    return !Err_Aborted();
}

bool RestoreMap() {
    uint8_t r[kMapRecordBytes];
    if (!ReadBytes(r, sizeof r)) return false;
    uint32_t pageCount = WordAt(r, 0), offset = WordAt(r, 4);
    if (!ExtentFieldsValid(pageCount, offset)) return false;
    CacheExtent* extent = NewExtent(pageCount, offset);
    auto* map = static_cast<CachedMap*>(Arena_AllocateLasting(sizeof(CachedMap)));
    if (extent == nullptr || map == nullptr) {
        Arena_FreeLasting(extent);
        Arena_FreeLasting(map);
        return false;
    }
    std::memset(map, 0, sizeof(CachedMap));
    map->extent = extent;
    LinkMap(map);
    for (int i = 0; i < 2; ++i) map->nameHash[i] = WordAt(r, 8 + 4 * i);
    for (int i = 0; i < 2; ++i) map->alphaNameHash[i] = WordAt(r, 16 + 4 * i);
    for (int i = 0; i < 3; ++i) map->identity[i] = WordAt(r, 24 + 4 * i);
    map->x0 = int32_t(WordAt(r, 36));
    map->y0 = int32_t(WordAt(r, 40));
    map->x1 = int32_t(WordAt(r, 44));
    map->y1 = int32_t(WordAt(r, 48));
    map->width = WordAt(r, 52);
    map->height = WordAt(r, 56);
    std::memcpy(map->colour, r + 60, 16);
    map->content = WordAt(r, 76);
    map->faceCount = WordAt(r, 80);
    map->bitsPerPixel = WordAt(r, 84);
    map->pagesPerRow = WordAt(r, 88);
    map->noAlphaFile = r[92];
    map->complete = 1;
    if (map->x0 >= map->x1 || map->y0 >= map->y1) return false;
    if (map->faceCount != 1 && map->faceCount != 6) return false;
    if (map->bitsPerPixel != 8 && map->bitsPerPixel != 32) return false;
    if (map->pagesPerRow == 0 || pageCount % map->pagesPerRow != 0 || pageCount % map->faceCount != 0) return false;
    uint32_t perFace = pageCount / map->faceCount;
    for (uint32_t face = 0; face < map->faceCount; ++face) {
        map->faces[face] = RestoredEntries(offset + face * perFace * kPageBytes, perFace);
        if (map->faces[face] == nullptr) return false;
        if (map->bitsPerPixel == 8) {
            map->colourTables[face] = static_cast<float*>(Arena_AllocateLasting(kColourTableBytes));
            if (map->colourTables[face] == nullptr || !ReadBytes(map->colourTables[face], kColourTableBytes))
                return false;
        }
    }
    return true;
}

bool RestoreShadowMap() {
    uint8_t r[kShadowRecordBytes];
    if (!ReadBytes(r, sizeof r)) return false;
    uint32_t pageCount = WordAt(r, 0), offset = WordAt(r, 4);
    if (!ExtentFieldsValid(pageCount, offset)) return false;
    CacheExtent* extent = NewExtent(pageCount, offset);
    auto* shadow = static_cast<CachedShadowMap*>(Arena_AllocateLasting(sizeof(CachedShadowMap)));
    PageEntry* entries = RestoredEntries(offset, pageCount);
    if (extent == nullptr || shadow == nullptr || entries == nullptr) {
        Arena_FreeLasting(extent);
        Arena_FreeLasting(shadow);
        Arena_FreeLasting(entries);
        return false;
    }
    std::memset(shadow, 0, sizeof(CachedShadowMap));
    shadow->extent = extent;
    shadow->entries = entries;
    LinkShadow(shadow);
    std::memcpy(shadow->view, r + 8, 128);
    std::memcpy(shadow->values, r + 136, 56);
    std::memcpy(shadow->factors, r + 192, 8);
    for (int i = 0; i < 2; ++i) shadow->nameHash[i] = WordAt(r, 200 + 4 * i);
    shadow->x0 = int32_t(WordAt(r, 208));
    shadow->y0 = int32_t(WordAt(r, 212));
    shadow->x1 = int32_t(WordAt(r, 216));
    shadow->y1 = int32_t(WordAt(r, 220));
    shadow->width = WordAt(r, 224);
    shadow->height = WordAt(r, 228);
    shadow->pagesPerRow = WordAt(r, 232);
    shadow->fileStamp = WordAt(r, 236);
    shadow->complete = 1;
    if (shadow->x0 >= shadow->x1 || shadow->y0 >= shadow->y1) return false;
    return shadow->pagesPerRow != 0 && pageCount % shadow->pagesPerRow == 0;
}

bool RestoreDirectory(uint32_t cacheStamp) {
    if (!ANIO_OpenRead(gPageFile)) return false;
    uint8_t header[28];
    if (!ReadBytes(header, sizeof header)) return false;
    uint32_t end = WordAt(header, 12);
    if (WordAt(header, 0) != kPageFileTag || WordAt(header, 4) != kPageFileVersion || WordAt(header, 8) != cacheStamp ||
        end == 0 || end % kPageBytes != 0)
        return false;
    gCacheDirectory.pageAreaEnd = end;
    ANIO_Seek(gPageFile, end);
    if (Err_Aborted()) return false;
    uint32_t released = WordAt(header, 16), maps = WordAt(header, 20), shadows = WordAt(header, 24);
    CacheExtent* releasedTail = nullptr;
    for (uint32_t i = 0; i < released; ++i) {
        uint8_t r[8];
        if (!ReadBytes(r, sizeof r) || !ExtentFieldsValid(WordAt(r, 0), WordAt(r, 4))) return false;
        CacheExtent* extent = NewExtent(WordAt(r, 0), WordAt(r, 4));
        if (extent == nullptr) return false;
        extent->previous = releasedTail;
        if (releasedTail != nullptr) releasedTail->next = extent;
        else gCacheDirectory.releasedHead = extent;
        releasedTail = extent;
        ++gCacheDirectory.releasedCount;
    }
    for (uint32_t i = 0; i < maps; ++i)
        if (!RestoreMap()) return false;
    for (uint32_t i = 0; i < shadows; ++i)
        if (!RestoreShadowMap()) return false;
    return true;
}

// --- Saving the directory ------------------------------------------------------------------------------------

void WriteMap(const CachedMap* map) {
    uint8_t r[kMapRecordBytes] = {};
    PutWord(r, 0, map->extent->pageCount);
    PutWord(r, 4, map->extent->offset);
    for (int i = 0; i < 2; ++i) PutWord(r, 8 + 4 * i, map->nameHash[i]);
    for (int i = 0; i < 2; ++i) PutWord(r, 16 + 4 * i, map->alphaNameHash[i]);
    for (int i = 0; i < 3; ++i) PutWord(r, 24 + 4 * i, map->identity[i]);
    PutWord(r, 36, uint32_t(map->x0));
    PutWord(r, 40, uint32_t(map->y0));
    PutWord(r, 44, uint32_t(map->x1));
    PutWord(r, 48, uint32_t(map->y1));
    PutWord(r, 52, map->width);
    PutWord(r, 56, map->height);
    std::memcpy(r + 60, map->colour, 16);
    PutWord(r, 76, map->content);
    PutWord(r, 80, map->faceCount);
    PutWord(r, 84, map->bitsPerPixel);
    PutWord(r, 88, map->pagesPerRow);
    r[92] = map->noAlphaFile;
    ANIO_Write(gPageFile, r, sizeof r);
    if (map->bitsPerPixel != 8) return;
    static const float kNoColours[kColourTableBytes / sizeof(float)] = {};
    for (uint32_t face = 0; face < map->faceCount && face < 6; ++face)
        ANIO_Write(gPageFile, map->colourTables[face] != nullptr ? map->colourTables[face] : kNoColours,
                   kColourTableBytes);
}

void WriteShadowMap(const CachedShadowMap* shadow) {
    uint8_t r[kShadowRecordBytes] = {};
    PutWord(r, 0, shadow->extent->pageCount);
    PutWord(r, 4, shadow->extent->offset);
    std::memcpy(r + 8, shadow->view, 128);
    std::memcpy(r + 136, shadow->values, 56);
    std::memcpy(r + 192, shadow->factors, 8);
    for (int i = 0; i < 2; ++i) PutWord(r, 200 + 4 * i, shadow->nameHash[i]);
    PutWord(r, 208, uint32_t(shadow->x0));
    PutWord(r, 212, uint32_t(shadow->y0));
    PutWord(r, 216, uint32_t(shadow->x1));
    PutWord(r, 220, uint32_t(shadow->y1));
    PutWord(r, 224, shadow->width);
    PutWord(r, 228, shadow->height);
    PutWord(r, 232, shadow->pagesPerRow);
    PutWord(r, 236, shadow->fileStamp);
    ANIO_Write(gPageFile, r, sizeof r);
}

void WriteDirectory(uint32_t cacheStamp) {
    if (ANIO_OpenUpdate(gPageFile) == nullptr) return;
    ANIO_Seek(gPageFile, gCacheDirectory.pageAreaEnd);
    for (CacheExtent* e = gCacheDirectory.releasedHead; e != nullptr && !Err_Aborted(); e = e->next) {
        uint8_t r[8];
        PutWord(r, 0, e->pageCount);
        PutWord(r, 4, e->offset);
        ANIO_Write(gPageFile, r, sizeof r);
    }
    for (CachedMap* m = gCacheDirectory.mapHead; m != nullptr && !Err_Aborted(); m = m->next) WriteMap(m);
    for (CachedShadowMap* s = gCacheDirectory.shadowHead; s != nullptr && !Err_Aborted(); s = s->next)
        WriteShadowMap(s);
    uint8_t header[28];
    PutWord(header, 0, kPageFileTag);
    PutWord(header, 4, kPageFileVersion);
    PutWord(header, 8, cacheStamp & 0x7FFFFFFFu);
    PutWord(header, 12, gCacheDirectory.pageAreaEnd);
    PutWord(header, 16, uint32_t(gCacheDirectory.releasedCount));
    PutWord(header, 20, uint32_t(gCacheDirectory.mapCount));
    PutWord(header, 24, uint32_t(gCacheDirectory.shadowCount));
    ANIO_Seek(gPageFile, 0);
    ANIO_Write(gPageFile, header, sizeof header);
    ANIO_Close(gPageFile);
}

// Records that a cancel or an error left half stored hold pages nobody wrote: they are never saved.
void DropIncompleteRecords() {
    for (CachedMap* m = gCacheDirectory.mapHead; m != nullptr;) {
        CachedMap* next = m->next;
        if (m->complete == 0) CACB_DiscardMap(m);
        m = next;
    }
    for (CachedShadowMap* s = gCacheDirectory.shadowHead; s != nullptr;) {
        CachedShadowMap* next = s->next;
        if (s->complete == 0) CACB_DiscardShadowMap(s);
        s = next;
    }
}

}  // namespace

void CACB_MarkPageFileModified() {
    if (gCacheDirectory.modified) return;
    ANIO_Seek(gPageFile, 0);
    const uint8_t zeros[4] = {};
    ANIO_Write(gPageFile, zeros, sizeof zeros);
    ANIO_Seek(gPageFile, gCacheDirectory.filePosition);
    gCacheDirectory.modified = true;
}

CacheExtent* CACB_AcquireExtent(uint32_t n) {
    for (CacheExtent* e = gCacheDirectory.releasedHead; e != nullptr; e = e->next) {
        if (e->pageCount != n) continue;
        if (e->previous != nullptr) e->previous->next = e->next;
        else gCacheDirectory.releasedHead = e->next;
        if (e->next != nullptr) e->next->previous = e->previous;
        e->previous = e->next = nullptr;
        --gCacheDirectory.releasedCount;
        return e;
    }
    // The page file's offsets are 32-bit words: an image that would reach past them cannot be cached.
    if (n == 0 || uint64_t(gCacheDirectory.pageAreaEnd) + uint64_t(n) * kPageBytes > kLargestPageAreaEnd) {
        Err_ReportInternal(kCacbCode, kCacbPageFileFull, int64_t(n), gPageFile);
        return nullptr;
    }
    CacheExtent* extent = NewExtent(n, gCacheDirectory.pageAreaEnd);
    if (extent == nullptr) {
        Err_ReportOutOfMemory(kCacbCode, kCacbExtentMemory, 16, nullptr);
        return nullptr;
    }
    gCacheDirectory.pageAreaEnd += n * kPageBytes;
    ANIO_SetLength(gPageFile, gCacheDirectory.pageAreaEnd);
    CACB_MarkPageFileModified();
    return extent;
}

void CACB_ReleaseExtent(CacheExtent* extent) {
    if (extent == nullptr) return;
    extent->previous = nullptr;
    extent->next = gCacheDirectory.releasedHead;
    if (extent->next != nullptr) extent->next->previous = extent;
    gCacheDirectory.releasedHead = extent;
    ++gCacheDirectory.releasedCount;
}

CachedMap* CACB_NewMapRecord() {
    auto* map = static_cast<CachedMap*>(Arena_AllocateLasting(sizeof(CachedMap)));
    if (map == nullptr) {
        Err_ReportOutOfMemory(kCacbCode, kCacbExtentMemory, int64_t(sizeof(CachedMap)), nullptr);
        return nullptr;
    }
    std::memset(map, 0, sizeof(CachedMap));
    LinkMap(map);
    return map;
}

CachedShadowMap* CACB_NewShadowRecord() {
    auto* shadow = static_cast<CachedShadowMap*>(Arena_AllocateLasting(sizeof(CachedShadowMap)));
    if (shadow == nullptr) {
        Err_ReportOutOfMemory(kCacbCode, kCacbExtentMemory, int64_t(sizeof(CachedShadowMap)), nullptr);
        return nullptr;
    }
    std::memset(shadow, 0, sizeof(CachedShadowMap));
    LinkShadow(shadow);
    return shadow;
}

void CACB_LinkShadowRecordFirst(CachedShadowMap* shadow) {
    shadow->previous = nullptr;
    shadow->next = gCacheDirectory.shadowHead;
    if (gCacheDirectory.shadowHead != nullptr) gCacheDirectory.shadowHead->previous = shadow;
    else gCacheDirectory.shadowTail = shadow;
    gCacheDirectory.shadowHead = shadow;
    ++gCacheDirectory.shadowCount;
}

void CACB_DiscardMap(CachedMap* map) {
    if (map == nullptr) return;
    uint32_t perFace = map->extent != nullptr && map->faceCount != 0 ? map->extent->pageCount / map->faceCount : 0;
    for (int face = 0; face < 6; ++face)
        for (uint32_t i = 0; map->faces[face] != nullptr && i < perFace; ++i)
            CACB_ReleasePageBuffer(map->faces[face][i].buffer);
    UnlinkMap(map);
    CACB_ReleaseExtent(map->extent);
    map->extent = nullptr;
    FreeMapMemory(map);
}

void CACB_DiscardShadowMap(CachedShadowMap* shadow) {
    if (shadow == nullptr) return;
    for (uint32_t i = 0; shadow->entries != nullptr && shadow->extent != nullptr && i < shadow->extent->pageCount; ++i)
        CACB_ReleasePageBuffer(shadow->entries[i].buffer);
    UnlinkShadow(shadow);
    CACB_ReleaseExtent(shadow->extent);
    shadow->extent = nullptr;
    FreeShadowMemory(shadow);
}

void CACB_FreeRecords() {
    for (CacheExtent* e = gCacheDirectory.releasedHead; e != nullptr;) {
        CacheExtent* next = e->next;
        Arena_FreeLasting(e);
        e = next;
    }
    for (CachedMap* m = gCacheDirectory.mapHead; m != nullptr;) {
        CachedMap* next = m->next;
        FreeMapMemory(m);
        m = next;
    }
    for (CachedShadowMap* s = gCacheDirectory.shadowHead; s != nullptr;) {
        CachedShadowMap* next = s->next;
        FreeShadowMemory(s);
        s = next;
    }
    gCacheDirectory.releasedHead = nullptr;
    gCacheDirectory.releasedCount = 0;
    gCacheDirectory.mapHead = gCacheDirectory.mapTail = nullptr;
    gCacheDirectory.mapCount = 0;
    gCacheDirectory.shadowHead = gCacheDirectory.shadowTail = nullptr;
    gCacheDirectory.shadowCount = 0;
}

void CACB_OpenPageFile() {
    gCacheDirectory.runStamp = RunClockMilliseconds();
    gCacheDirectory.open = false;
    gCacheDirectory.modified = false;
    gCacheDirectory.pageAreaEnd = 0;
    gCacheDirectory.filePosition = 0;
    CACB_FreeRecords();

    uint8_t savedAbort = gJobErrors.abortFlag, savedQuiet = gJobErrors.quietFlag;
    gJobErrors.quietFlag = 1;
    uint32_t cacheStamp = uint32_t(gSettings.pageFileStamp);
    bool restored = false;
    if (savedAbort == 0 && (cacheStamp & 0x80000000u) == 0 && ExistsAtOwnPath(gPageFile)) {
        restored = RestoreDirectory(cacheStamp) && !Err_Aborted();
        ANIO_Close(gPageFile);
        restored = restored && !Err_Aborted();
        if (!restored) {
            CACB_FreeRecords();
            gJobErrors.abortFlag = 0;  // the delete below must run
            DeletePageFile();
        }
    }
    gJobErrors.abortFlag = savedAbort;
    gJobErrors.quietFlag = savedQuiet;
    if (savedAbort != 0) return;

    if (restored) {
        ANIO_OpenUpdate(gPageFile);
    } else {
        // Whatever stands at the path (an unreadable file, a leftover of another stamp) is replaced.
        if (ExistsAtOwnPath(gPageFile)) DeletePageFile();
        if (CreateExclusive(gPageFile)) {
            CACB_MarkPageFileModified();
            ANIO_SetLength(gPageFile, kPageBytes);
            gCacheDirectory.pageAreaEnd = kPageBytes;
        }
    }
    if (!Err_Aborted()) {
        gCacheDirectory.open = true;
    } else {
        ANIO_Close(gPageFile);
        DeletePageFile();
    }
}

void CACB_ClosePageFile() {
    if (gCacheDirectory.open) {
        ANIO_Close(gPageFile);
        gCacheDirectory.open = false;
        if (!Err_Aborted()) DropIncompleteRecords();
        if (gCacheDirectory.releasedCount > gCacheDirectory.mapCount + gCacheDirectory.shadowCount) {
            DeletePageFile();  // more holes than images
        } else if (gCacheDirectory.modified) {
            uint32_t cacheStamp = uint32_t(gSettings.pageFileStamp);
            if (!Err_Aborted()) WriteDirectory(cacheStamp);
            if (Err_Aborted()) {
                ANIO_Close(gPageFile);
                DeletePageFile();
            }
        }
    }
    CACB_FreeRecords();
}
