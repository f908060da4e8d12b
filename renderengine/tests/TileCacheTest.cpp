// The tile cache: the page pool's LRU order and write-backs, the page file's header and directory across
// render runs, and a job's page file as the host sees it after ZizeruVadi.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/Rastrel.h"
#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/services/Stat.h"
#include "renderengine/tests/ControlFileBuilder.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using enginetest::ReadAllBytes;
using enginetest::WriteAllBytes;

uint32_t NativeWord(const std::vector<uint8_t>& bytes, std::size_t at) {
    uint32_t v = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void PutNativeWord(std::vector<uint8_t>& bytes, std::size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

struct Header {
    uint32_t tag, version, stamp, end, released, maps, shadows;
};

Header HeaderOf(const std::vector<uint8_t>& bytes) {
    return Header{NativeWord(bytes, 0),  NativeWord(bytes, 4),  NativeWord(bytes, 8), NativeWord(bytes, 12),
                  NativeWord(bytes, 16), NativeWord(bytes, 20), NativeWord(bytes, 24)};
}

// A test image of 32-bit pixels whose every byte depends on its place.
std::vector<uint8_t> Pattern(int32_t rowBytes, int32_t rows, uint32_t seed) {
    std::vector<uint8_t> bytes(std::size_t(rowBytes) * std::size_t(rows));
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t((i * 2654435761u + seed) >> 13);
    return bytes;
}

// Reads the image back through the cache, page by page, as the samplers address it.
std::vector<uint8_t> ReadBack(PageEntry* entries, int32_t pagesPerRow, int32_t rowBytes, int32_t rows) {
    std::vector<uint8_t> bytes(std::size_t(rowBytes) * std::size_t(rows));
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < rowBytes; ++x) {
            PageEntry* entry = entries + (y / 64) * pagesPerRow + x / 256;
            const uint8_t* data = CACB_ReadablePage(entry);
            if (data == nullptr) return {};
            bytes[std::size_t(y) * std::size_t(rowBytes) + std::size_t(x)] = data[(y % 64) * 256 + x % 256];
        }
    return bytes;
}

class TileCacheTest : public enginetest::EngineJobTest {
protected:
    uint64_t Budget() const override { return uint64_t(8) << 20; }
    void SetUp() override {
        EngineJobTest::SetUp();
        gCtrl.sectionData = nullptr;
        gSettings.cacheMemory = -32768;
        gSettings.pageFileStamp = 0;
        gPageFile = ANIO_OpenPageFile(nullptr, nullptr);
        CACB_Init();
        Arena_SetPurgeCallback(CACB_Purge);
    }
    void TearDown() override {
        ANIO_DisposeFile(gPageFile);
        gPageFile = nullptr;
        EngineJobTest::TearDown();
    }
    fs::path PageFilePath() const { return folder / "cache" / "rastrel" / "CachePageFile"; }

    // Stores an image of 32-bit pixels as a new complete map record and answers it.
    CachedMap* StoreMap(int32_t width, int32_t height, const std::vector<uint8_t>& pixels) {
        int32_t rowBytes = width * 4;
        int32_t pagesPerRow = (rowBytes + 255) / 256;
        int32_t pages = pagesPerRow * ((height + 63) / 64);
        CachedMap* map = CACB_NewMapRecord();
        if (map == nullptr) return nullptr;
        map->extent = CACB_AcquireExtent(uint32_t(pages));
        map->faces[0] = static_cast<PageEntry*>(Arena_AllocateLasting(sizeof(PageEntry) * std::size_t(pages)));
        if (map->extent == nullptr || map->faces[0] == nullptr) return nullptr;
        CACB_InitPageEntries(map->faces[0], map->extent->offset, pages);
        CACB_StoreRows(map->faces[0], pagesPerRow, pixels.data(), rowBytes, height);
        map->x1 = width;
        map->y1 = height;
        map->width = uint32_t(width);
        map->height = uint32_t(height);
        map->faceCount = 1;
        map->bitsPerPixel = 32;
        map->pagesPerRow = uint32_t(pagesPerRow);
        map->nameHash[0] = 0xABCD;
        map->content = 77;
        map->complete = 1;
        return map;
    }
    void EndRun() {
        CACB_FlushPages();
        CACB_ClosePageFile();
    }
};

TEST_F(TileCacheTest, PoolTargetFollowsTheBudgetWordAndNeverFallsBelowOne) {
    const uint64_t b = CACB_BufferCost();
    EXPECT_EQ(b, Arena_GrossSize(kPageBufferBytes));
    struct Case { int32_t cacheMemory; uint64_t freeBytes; int32_t count; int32_t target; };
    const Case cases[] = {
        {1, 100 * b, 0, 1},                              // one byte still gives one buffer
        {int32_t(3 * b + 5), 100 * b, 0, 3},             // a byte budget
        {int32_t(10 * b), 4 * b, 0, 4},                  // never more than is free
        {-32768, 100 * b, 0, 50},                        // one half
        {0, 100 * b, 0, 50},                             // 0 is one half too
        {-32768, 60 * b, 40, 50},                        // buffers already held count as free
        {-65536, 1000 * b, 0, int32_t(double(0.95f) * 1000)},  // the whole of memory is capped at 0.95
        {-131072, 1000 * b, 0, int32_t(double(0.95f) * 1000)},
        {-32768, 0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CACB_PoolTarget(c.cacheMemory, c.freeBytes, c.count), c.target) << c.cacheMemory << " " << c.freeBytes;
}

TEST_F(TileCacheTest, ReadsKeepAPageInPlaceUntilItsStampIsDueAndEvictionWritesOnlyDirtyPages) {
    CACB_OpenPageFile();
    ASSERT_FALSE(Err_Aborted());
    CACB_AddBuffers(3);
    ASSERT_EQ(CACB_BufferCount(), 3);
    CacheExtent* extent = CACB_AcquireExtent(4);
    ASSERT_NE(extent, nullptr);
    PageEntry e[4];
    CACB_InitPageEntries(e, extent->offset, 4);
    for (int i = 0; i < 3; ++i) {
        CACB_MakePageWritable(&e[i]);  // fresh: nothing is read
        ASSERT_NE(e[i].buffer, nullptr);
        std::memset(CACB_PageData(e[i].buffer), 0x10 + i, kPageBytes);
        EXPECT_EQ(e[i].state & (kPageDirty | kPageFresh), kPageDirty);
    }
    // e[0] was stamped at counter 0: a read at counter 3 does not move it, so it is still the LRU tail.
    EXPECT_EQ(e[0].touchStamp, 16u);
    CACB_ReadablePage(&e[0]);
    EXPECT_EQ(e[0].touchStamp, 16u);
    CACB_MakePageWritable(&e[3]);
    EXPECT_EQ(e[0].buffer, nullptr);                    // evicted and written at its own offset
    EXPECT_EQ(e[0].state, extent->offset);
    EXPECT_NE(e[1].buffer, nullptr);
    // Once the counter reaches a page's stamp, a read moves it to the front again.
    while (CACB_TouchCounter() < e[1].touchStamp) CACB_TouchPage(&e[3]);
    CACB_ReadablePage(&e[1]);
    EXPECT_EQ(e[1].touchStamp, CACB_TouchCounter() + 15);
    const uint8_t* back = CACB_ReadablePage(&e[0]);    // evicts e[2], the tail now, not e[1]
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back[0], 0x10);
    EXPECT_EQ(back[kPageBytes - 1], 0x10);
    EXPECT_EQ(e[2].buffer, nullptr);
    EXPECT_NE(e[1].buffer, nullptr);
    // A clean page is not written when it is evicted, even when its buffer was scribbled on.
    std::memset(CACB_PageData(e[0].buffer), 0x77, kPageBytes);
    CACB_TouchPage(&e[1]);
    CACB_TouchPage(&e[3]);
    CACB_ReadablePage(&e[2]);
    EXPECT_EQ(e[0].buffer, nullptr);
    ANIO_Flush(gPageFile);
    std::vector<uint8_t> file = ReadAllBytes(PageFilePath());
    ASSERT_GE(file.size(), std::size_t(extent->offset + kPageBytes));
    EXPECT_EQ(file[extent->offset], 0x10);
    EXPECT_EQ(file[extent->offset + 2 * kPageBytes], 0x12);  // e[2], dirty, was written when it was evicted
    EXPECT_FALSE(Err_Aborted());
    CACB_ReleaseExtent(extent);
    EndRun();
}

TEST_F(TileCacheTest, PurgeGivesBackTheSectionFirstThenOneBufferButNeverTheLast) {
    CACB_AddBuffers(2);
    gCtrl.sectionData = static_cast<uint8_t*>(Arena_Allocate(1000));
    EXPECT_EQ(CACB_Purge(0), 1000);
    EXPECT_EQ(gCtrl.sectionData, nullptr);
    CACB_SetPurgeLock(true);
    EXPECT_EQ(CACB_Purge(0), 0);
    CACB_SetPurgeLock(false);
    EXPECT_EQ(CACB_Purge(0), int32_t(CACB_BufferCost()));
    EXPECT_EQ(CACB_BufferCount(), 1);
    EXPECT_EQ(CACB_Purge(0), 0);
    EXPECT_EQ(CACB_BufferCount(), 1);
    CACB_FlushPages();
}

TEST_F(TileCacheTest, StoreFirstBytesFillsOneChannelOfStoredPixels) {
    CACB_OpenPageFile();
    CACB_AddBuffers(4);
    const int32_t width = 70, height = 3, rowBytes = width * 4;
    std::vector<uint8_t> pixels = Pattern(rowBytes, height, 1);
    CachedMap* map = StoreMap(width, height, pixels);
    ASSERT_NE(map, nullptr);
    std::vector<uint8_t> alpha = Pattern(rowBytes, height, 99);
    CACB_StoreFirstBytes(map->faces[0], 2, alpha.data(), rowBytes, height);
    for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = alpha[i];
    EXPECT_EQ(ReadBack(map->faces[0], 2, rowBytes, height), pixels);
    EndRun();
}

TEST_F(TileCacheTest, AnExtentIsReusedOnlyAtItsOwnSize) {
    CACB_OpenPageFile();
    CacheExtent* four = CACB_AcquireExtent(4);
    CacheExtent* six = CACB_AcquireExtent(6);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(four->offset, kPageBytes);
    EXPECT_EQ(six->offset, 5 * kPageBytes);
    CACB_ReleaseExtent(four);
    CACB_ReleaseExtent(six);
    CacheExtent* five = CACB_AcquireExtent(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->offset, 11 * kPageBytes);
    EXPECT_EQ(fs::file_size(PageFilePath()), 16u * kPageBytes);
    EXPECT_EQ(CACB_AcquireExtent(6), six);
    CACB_ReleaseExtent(five);
    CACB_ReleaseExtent(six);
    EndRun();
    EXPECT_FALSE(fs::exists(PageFilePath()));  // three holes, no images: dropped rather than kept
}

TEST_F(TileCacheTest, MapsStoredInOneRunAreReadBackInTheNextFromTheDirectory) {
    gSettings.pageFileStamp = 1234;
    CACB_OpenPageFile();
    CACB_AddBuffers(2);
    const int32_t width = 150, height = 130, rowBytes = width * 4;  // 3 pages across, 3 bands
    const std::vector<uint8_t> pixels = Pattern(rowBytes, height, 7);
    ASSERT_NE(StoreMap(width, height, pixels), nullptr);
    EndRun();
    ASSERT_FALSE(Err_Aborted());
    std::vector<uint8_t> file = ReadAllBytes(PageFilePath());
    Header h = HeaderOf(file);
    EXPECT_EQ(h.tag, 0x43414348u);
    EXPECT_EQ(h.version, 6u);
    EXPECT_EQ(h.stamp, 1234u);
    EXPECT_EQ(h.end, 10 * kPageBytes);
    EXPECT_EQ(h.maps, 1u);
    ASSERT_EQ(file.size(), std::size_t(h.end) + 96);
    EXPECT_EQ(NativeWord(file, h.end), 9u);             // page count
    EXPECT_EQ(NativeWord(file, h.end + 4), kPageBytes); // first page
    EXPECT_EQ(NativeWord(file, h.end + 88), 3u);        // pages per row

    CACB_OpenPageFile();
    ASSERT_EQ(gCacheDirectory.mapCount, 1);
    CachedMap* map = gCacheDirectory.mapHead;
    EXPECT_EQ(map->width, uint32_t(width));
    EXPECT_EQ(map->content, 77u);
    EXPECT_EQ(map->nameHash[0], 0xABCDu);
    CACB_AddBuffers(1);
    EXPECT_EQ(ReadBack(map->faces[0], 3, rowBytes, height), pixels);
    map->complete = 1;
    EndRun();
    // A run that only read its maps leaves the file as it was.
    EXPECT_EQ(ReadAllBytes(PageFilePath()), file);
}

TEST_F(TileCacheTest, AnEntryLeftPartByAFailureIsNotSaved) {
    CACB_OpenPageFile();
    CACB_AddBuffers(2);
    const std::vector<uint8_t> pixels = Pattern(64 * 4, 64, 3);
    ASSERT_NE(StoreMap(64, 64, pixels), nullptr);
    CachedMap* partial = StoreMap(64, 64, pixels);
    ASSERT_NE(partial, nullptr);
    partial->complete = 0;
    EndRun();
    Header h = HeaderOf(ReadAllBytes(PageFilePath()));
    EXPECT_EQ(h.maps, 1u);
    EXPECT_EQ(h.released, 1u);

    // A run that fails before it wrote anything keeps the file and its directory as they were.
    const std::vector<uint8_t> kept = ReadAllBytes(PageFilePath());
    CACB_OpenPageFile();
    ASSERT_EQ(gCacheDirectory.mapCount, 1);
    CACB_AddBuffers(1);
    ASSERT_NE(StoreMap(64, 64, pixels), nullptr);  // reuses the released extent: nothing written yet
    Err_ReportInternal(kCacbCode, 99, 0, nullptr);
    EndRun();
    EXPECT_EQ(ReadAllBytes(PageFilePath()), kept);

    // A run that changes the file and then fails leaves no page file.
    Err_ResetJobErrors();
    CACB_OpenPageFile();
    ASSERT_EQ(gCacheDirectory.mapCount, 1);
    CACB_AddBuffers(1);
    ASSERT_NE(StoreMap(64, 64, pixels), nullptr);
    CACB_FlushPages();
    Err_ReportInternal(kCacbCode, 99, 0, nullptr);
    EndRun();
    EXPECT_FALSE(fs::exists(PageFilePath()));
}

TEST_F(TileCacheTest, AfterAnAbortFlushWritesNothingAndStillEmptiesThePool) {
    CACB_OpenPageFile();
    CACB_AddBuffers(1);
    CacheExtent* extent = CACB_AcquireExtent(1);
    PageEntry entry;
    CACB_InitPageEntries(&entry, extent->offset, 1);
    CACB_MakePageWritable(&entry);
    std::memset(CACB_PageData(entry.buffer), 0x5A, kPageBytes);
    std::vector<uint8_t> before = ReadAllBytes(PageFilePath());
    gJobErrors.abortFlag = 1;
    CACB_FlushPages();
    EXPECT_EQ(CACB_BufferCount(), 0);
    EXPECT_EQ(entry.buffer, nullptr);
    EXPECT_EQ(ReadAllBytes(PageFilePath()), before);
    CACB_ReleaseExtent(extent);
    CACB_ClosePageFile();
    EXPECT_FALSE(fs::exists(PageFilePath()));
}

// A stored file of one map, damaged one way, is replaced by an empty one without a report.
struct DamageCase {
    const char* name;
    std::size_t at;        // byte offset; from the directory's start when relative
    bool relative;
    uint32_t value;
};

TEST_F(TileCacheTest, ADamagedOrForeignPageFileIsReplacedSilently) {
    const DamageCase cases[] = {
        {"run that did not end", 0, false, 0},        {"version 5", 4, false, 5},
        {"version 7", 4, false, 7},                   {"other stamp", 8, false, 6},
        {"end of 0", 12, false, 0},                   {"end not a page multiple", 12, false, 16385},
        {"two faces", 80, true, 2},                   {"12 bits per pixel", 84, true, 12},
        {"x0 = x1", 44, true, 0},                     {"page count not by rows", 0, true, 5},
        {"extent past the page area", 4, true, 0x7FFFC000},
    };
    gSettings.pageFileStamp = 5;
    CACB_OpenPageFile();
    CACB_AddBuffers(2);
    ASSERT_NE(StoreMap(150, 70, Pattern(600, 70, 5)), nullptr);
    EndRun();
    const std::vector<uint8_t> good = ReadAllBytes(PageFilePath());
    const uint32_t end = HeaderOf(good).end;
    ASSERT_EQ(HeaderOf(good).maps, 1u);
    for (const DamageCase& c : cases) {
        std::vector<uint8_t> bytes = good;
        PutNativeWord(bytes, c.at + (c.relative ? end : 0), c.value);
        WriteAllBytes(PageFilePath(), bytes);
        CACB_OpenPageFile();
        EXPECT_FALSE(Err_Aborted()) << c.name;
        EXPECT_EQ(gCacheDirectory.mapCount, 0) << c.name;
        EXPECT_EQ(gCacheDirectory.pageAreaEnd, kPageBytes) << c.name;
        EndRun();
        Header h = HeaderOf(ReadAllBytes(PageFilePath()));
        EXPECT_EQ(h.tag, 0x43414348u) << c.name;
        EXPECT_EQ(h.end, kPageBytes) << c.name;
        EXPECT_EQ(h.maps, 0u) << c.name;
    }
    // A stamp with its top bit set never reuses the file, and still makes a new one.
    WriteAllBytes(PageFilePath(), good);
    gSettings.pageFileStamp = int32_t(0x80000005u);
    CACB_OpenPageFile();
    EXPECT_EQ(gCacheDirectory.mapCount, 0);
    EndRun();
    Header h = HeaderOf(ReadAllBytes(PageFilePath()));
    EXPECT_EQ(h.stamp, 5u);
    EXPECT_EQ(h.maps, 0u);
}

TEST_F(TileCacheTest, AFileStampChangesWhenTheFileIsRewritten) {
    const fs::path path = folder / "app" / "texture.pict";
    WriteAllBytes(path, {1, 2, 3});
    bool exists = false;
    EngineFile* file = ANIO_OpenByName(path.c_str(), &exists);
    ASSERT_TRUE(exists);
    uint32_t first = ANIO_FileStamp(file);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(ANIO_FileStamp(file), first);
    WriteAllBytes(path, {1, 2, 3, 4});
    EXPECT_NE(ANIO_FileStamp(file), first);
    ANIO_DisposeFile(file);
}

// The pool sized from the preferences file: one buffer, every page of the image evicted and read back.
TEST(TileCachePreferencesTest, OneBufferFromThePreferencesFileRoundTripsEveryRow) {
    fs::path folder = enginetest::MakeTempFolder("tilecache-prefs");
    ASSERT_FALSE(folder.empty());
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    fs::create_directories(folder / "app" / "OV Resources");
    const std::string prefs = "CACHEMEMORY 1\r\n";
    WriteAllBytes(folder / "app" / "OV Resources" / "CameraPreferences.txt",
                  std::vector<uint8_t>(prefs.begin(), prefs.end()));
    ANIO_ResetJobFiles();
    ANIO_SetApplicationFolder((folder / "app" / "Zedivu").c_str());
    CMRA_ReadPreferences(uint64_t(8) << 20);
    EXPECT_EQ(gSettings.cacheMemory, 1);
    gCtrl.sectionData = nullptr;
    CACB_Init();
    Arena_SetPurgeCallback(CACB_Purge);
    CACB_OpenPageFile();
    CACB_SizePool();
    EXPECT_EQ(CACB_BufferCount(), 1);

    const int32_t width = 100, height = 150, rowBytes = width * 4, pagesPerRow = 2, pages = 6;
    const std::vector<uint8_t> pixels = Pattern(rowBytes, height, 11);
    CacheExtent* extent = CACB_AcquireExtent(pages);
    ASSERT_NE(extent, nullptr);
    std::vector<PageEntry> entries(pages);
    CACB_InitPageEntries(entries.data(), extent->offset, pages);
    CACB_StoreRows(entries.data(), pagesPerRow, pixels.data(), rowBytes, height);
    int resident = 0;
    for (const PageEntry& e : entries) resident += e.buffer != nullptr ? 1 : 0;
    EXPECT_EQ(resident, 1);
    EXPECT_EQ(ReadBack(entries.data(), pagesPerRow, rowBytes, height), pixels);
    EXPECT_FALSE(Err_Aborted());
    CACB_ReleaseExtent(extent);
    CACB_FlushPages();
    CACB_ClosePageFile();
    ANIO_DisposeFile(gPageFile);
    gPageFile = nullptr;
    Arena_Shutdown();
    Err_ResetJobErrors();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The host's view: a job without maps leaves the page file with its header; a damaged header is
// replaced on the next job without an error.
class TileCacheJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = enginetest::MakeTempFolder("tilecache-job");
        ASSERT_FALSE(folder.empty());
        fs::create_directories(folder / "app");
        fs::create_directories(folder / "job");
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        applicationPath = (folder / "app" / "Zedivu").string();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    uint8_t RunJob(CameraParamBlock& block) {
        enginetest::ControlFileBuilder builder(folder);
        builder.Init(1, folder / "job", folder / "job" / "frame.ovd");
        builder.Code(ctl::kQuit);
        WriteAllBytes(folder / "job" / "scene.ccn", builder.Finish());
        controlPath = (folder / "job" / "scene.ccn").string();
        std::memset(static_cast<void*>(&block), 0, sizeof(CameraParamBlock));
        block.version = 1;
        block.applicationPath = applicationPath.c_str();
        block.controlFilePath = controlPath.c_str();
        block.memoryBudget = 16u << 20;
        return ZizeruVadi(&block);
    }
    fs::path folder;
    std::string applicationPath, controlPath;
};

TEST_F(TileCacheJobTest, AJobWithoutMapsLeavesAValidPageFileAndMendsADamagedOne) {
    const fs::path pageFile = folder / "cache" / "rastrel" / "CachePageFile";
    auto block = std::make_unique<CameraParamBlock>();
    EXPECT_EQ(RunJob(*block), 1);
    EXPECT_EQ(block->errorNumber, 0);
    std::vector<uint8_t> bytes = ReadAllBytes(pageFile);
    ASSERT_EQ(bytes.size(), std::size_t(kPageBytes));
    Header h = HeaderOf(bytes);
    EXPECT_EQ(h.tag, 0x43414348u);
    EXPECT_EQ(h.version, 6u);
    EXPECT_EQ(h.stamp, 0u);
    EXPECT_EQ(h.end, kPageBytes);
    EXPECT_EQ(h.released + h.maps + h.shadows, 0u);
    EXPECT_FALSE(fs::exists(folder / "app" / "CachePageFile"));
    EXPECT_EQ(fs::status(pageFile).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

    for (std::size_t at : {std::size_t(0), std::size_t(4), std::size_t(12)}) {
        std::vector<uint8_t> damaged = bytes;
        PutNativeWord(damaged, at, 0x12345);
        WriteAllBytes(pageFile, damaged);
        EXPECT_EQ(RunJob(*block), 1) << at;
        EXPECT_EQ(block->errorNumber, 0) << at;
        EXPECT_EQ(ReadAllBytes(pageFile), bytes) << at;
    }
}

}  // namespace

namespace {

class FrameMapsTest : public TileCacheTest {
protected:
    void SetUp() override {
        TileCacheTest::SetUp();
        block = std::make_unique<CameraParamBlock>();
        std::memset(static_cast<void*>(block.get()), 0, sizeof(CameraParamBlock));
        block->version = 1;
        gBlock = block.get();
        Stat_SetReporting(true);
    }
    void TearDown() override {
        Stat_SetReporting(false);
        gBlock = nullptr;
        TileCacheTest::TearDown();
    }
    std::unique_ptr<CameraParamBlock> block;
};

TEST_F(FrameMapsTest, ProgressInsideAMapCountsTheMapsBeforeIt) {
    MapProgressContext context{1, 4, 2, false};
    block->progressRequest.store(1);
    EXPECT_FALSE(RFRM_MapProgress(0.5, &context));
    EXPECT_TRUE(context.started);
    EXPECT_EQ(block->stageProgress, 24576.0f / 65536.0f);
    EXPECT_EQ(block->countCurrent, 2);
    EXPECT_EQ(block->countLast, 4);
    EXPECT_EQ(block->progressRequest.load(), 0);
    // Without a new request nothing moves.
    context.current = 3;
    RFRM_MapProgress(0.5, &context);
    EXPECT_EQ(block->countCurrent, 2);
}

TEST_F(FrameMapsTest, AFrameWithoutMapsSizesThePoolAndShowsNothing) {
    CACB_OpenPageFile();
    gSettings.cacheMemory = int32_t(3 * CACB_BufferCost());
    block->progressRequest.store(0);
    RFRM_ReadMaps(0);
    EXPECT_FALSE(Err_Aborted());
    EXPECT_EQ(CACB_BufferCount(), 3);
    EXPECT_EQ(block->stageProgress, 0.0f);   // the stage never started, so it is not completed either
    RFRM_ReleaseMaps();
    EndRun();
}

}  // namespace
