// Shadow-map files read into the tile cache, the cache of loaded maps, and what loading gives a light's view.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/internal/Anio.h"
#include "renderengine/internal/Arena.h"
#include "renderengine/internal/Cacb.h"
#include "renderengine/internal/Cmra.h"
#include "renderengine/internal/Ctrl.h"
#include "renderengine/internal/EngineMath.h"
#include "renderengine/internal/Err.h"
#include "renderengine/internal/Shdo.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using enginetest::ReadAllBytes;
using enginetest::WriteAllBytes;

// The key the writer script puts at texel (i, j).
float ExpectedKey(int i, int j) {
    if ((i + 3 * j) % 7 == 0) return 0.0f;
    return float(-1.0 / (10.0 + 0.25 * i + 0.5 * j));
}

class ShadowMapFileTest : public enginetest::EngineJobTest {
protected:
    uint64_t Budget() const override { return uint64_t(16) << 20; }
    void SetUp() override {
        EngineJobTest::SetUp();
        gSettings.cacheMemory = -32768;
        gSettings.pageFileStamp = 0;
        gSettings.readPieceSize = 1000;  // several pieces per band
        gPageFile = ANIO_OpenPageFile(nullptr, nullptr);
        CACB_Init();
        Arena_SetPurgeCallback(CACB_Purge);
        CACB_OpenPageFile();
        CACB_AddBuffers(3);  // fewer buffers than pages: reading back goes through the page file
        Mat4_SetIdentity(gCamera.viewInverse);
        gCamera.frameNumber = 7;
    }
    void TearDown() override {
        CACB_FlushPages();
        CACB_ClosePageFile();
        ANIO_DisposeFile(gPageFile);
        gPageFile = nullptr;
        EngineJobTest::TearDown();
    }

    fs::path Write(const std::string& name, int version, int left, int top, int width, int height, int trim = 0) {
        fs::path path = folder / name;
        std::string command = "/usr/bin/python3 " + std::string(std::getenv("SUITE_SOURCE_DIR")) +
                              "/renderengine/tests/write_shadow_map.py " + path.string();
        for (int v : {version, left, top, width, height, trim}) command += " " + std::to_string(v);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    ShadowView* NewView(const fs::path& path) {
        views.emplace_back();
        ShadowView* view = &views.back();
        std::memset(view, 0, sizeof *view);
        view->file = ANIO_OpenByName(path.c_str(), nullptr);
        view->cacheKey[0] = view->cacheKey[1] = kNoShadowCacheKey;
        return view;
    }

    static float KeyAt(const ShadowView* view, int i, int j) {
        PageEntry* page = view->pageEntries + (j / 64) * view->tilesAcross + i / 64;
        const uint8_t* data = CACB_ReadablePage(page);
        if (data == nullptr) return NAN;
        const uint8_t* p = data + (j % 64) * 256 + (i % 64) * 4;
        uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        float key;
        std::memcpy(&key, &bits, 4);
        return key;
    }

    std::list<ShadowView> views;
};

TEST_F(ShadowMapFileTest, VersionOneAndTwoReadToIdenticalEntriesAndKeys) {
    struct Size { int width, height; uint32_t tilesAcross, tiles; };
    const Size sizes[] = {{65, 64, 2, 2}, {64, 65, 1, 2}, {1, 1, 1, 1}, {70, 130, 2, 6}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        const std::string tag = std::to_string(s.width) + "x" + std::to_string(s.height);
        ShadowView* v1 = NewView(Write("v1-" + tag, 1, 10, 20, s.width, s.height));
        ShadowView* v2 = NewView(Write("v2-" + tag, 2, 10, 20, s.width, s.height));
        for (ShadowView* v : {v1, v2}) {
            ASSERT_TRUE(SHDO_FindOrAddCacheEntry(v));
            ASSERT_TRUE(SHDO_LoadShadowMap(v, nullptr, nullptr));
            ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
            EXPECT_EQ(v->file, nullptr);
        }
        const ShadowMapEntry* a = v1->cacheEntry;
        const ShadowMapEntry* b = v2->cacheEntry;
        ASSERT_NE(a, b);
        EXPECT_EQ(std::memcmp(a->view, b->view, sizeof a->view), 0);
        EXPECT_EQ(std::memcmp(a->values, b->values, sizeof a->values), 0);
        EXPECT_EQ(std::memcmp(a->factors, b->factors, sizeof a->factors), 0);
        for (const ShadowMapEntry* e : {a, b}) {
            EXPECT_EQ(e->x0, 10);
            EXPECT_EQ(e->y0, 20);
            EXPECT_EQ(e->x1, 10 + s.width);
            EXPECT_EQ(e->y1, 20 + s.height);
            EXPECT_EQ(e->pagesPerRow, s.tilesAcross);
            EXPECT_EQ(e->extent->pageCount, s.tiles);
            EXPECT_EQ(e->complete, 1);
        }
        EXPECT_EQ(std::memcmp(v1->projection, v2->projection, sizeof v1->projection), 0);
        for (int j = 0; j < s.height; ++j)
            for (int i = 0; i < s.width; ++i) {
                ASSERT_EQ(KeyAt(v1, i, j), ExpectedKey(i, j)) << i << "," << j;
                ASSERT_EQ(KeyAt(v2, i, j), ExpectedKey(i, j)) << i << "," << j;
            }
    }
}

TEST_F(ShadowMapFileTest, LoadingSetsTheRasterAndTheScaledBias) {
    ShadowView* view = NewView(Write("map", 2, 4, 6, 20, 10));
    view->bias = 0.0f;     // a bias of 0 behaves as the smallest bias
    view->softness = 0.5f;
    ASSERT_TRUE(SHDO_LoadShadowMap(view, nullptr, nullptr));
    EXPECT_FLOAT_EQ(view->nearDistance, 0.75f);
    EXPECT_EQ(view->perspective, 1);
    EXPECT_FLOAT_EQ(view->centre[0], 10.0f);  // centre 14 less the left edge 4
    EXPECT_FLOAT_EQ(view->centre[1], 5.0f);   // centre 11 less the top edge 6
    EXPECT_FLOAT_EQ(view->softness, 0.5f / 0.000005f);
    EXPECT_FLOAT_EQ(view->bias, float(double(0.000005f) * (3.0 / 2.0)));
    EXPECT_FLOAT_EQ(view->planeBias, 0.5f * view->bias);
    const int32_t rect[6] = {0, 0, 10, 20, 20, 10};
    EXPECT_EQ(std::memcmp(view->rasterRect, rect, sizeof rect), 0);
    EXPECT_FLOAT_EQ(view->rasterBounds[1], 19.999f);
    EXPECT_FLOAT_EQ(view->rasterBounds[3], 9.999f);
    EXPECT_EQ(view->rowBytes, 80);
    EXPECT_EQ(view->totalBytes, 800);
    EXPECT_FLOAT_EQ(view->depthKeys[0], -0.1f);
    // Scale 2 times x scale 1.5 and y scale 1.25 on the file's matrix (the camera is the world here).
    const double expected[16] = {3.0, 0, 0, 0, 0, 2.5, 0, 0, 0, 0, 1, 0, 1.5, -5.0, 3.0, 1.0};
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(view->projection[i], expected[i]) << i;
}

TEST_F(ShadowMapFileTest, BadFilesReportTheirErrorAndNothingIsReadPastTheData) {
    struct Case {
        const char* name;
        int version, width, height, trim;
        void (*patch)(std::vector<uint8_t>&);
        int32_t number;
    };
    const Case cases[] = {
        {"version 3", 3, 4, 4, 0, nullptr, kShdoBadVersion},
        {"one byte short", 2, 4, 4, 1, nullptr, kShdoBadSize},
        {"one byte short, version 1", 1, 4, 4, 1, nullptr, kShdoBadSize},
        {"header cut", 2, 4, 4, 100, nullptr, kShdoBadSize},
        {"empty file", 2, 1, 1, 214, nullptr, kShdoBadSize},
        {"kind 2", 2, 4, 4, 0, [](std::vector<uint8_t>& f) { f[5] = 2; }, kShdoBadKind},
        {"data size one short", 2, 4, 4, 0, [](std::vector<uint8_t>& f) { f[9] = 63; }, kShdoBadSize},
        // right < left and bottom < top: -4 x 4 x -4 equals the data size, yet the rectangle is empty
        {"inverted rectangle", 2, 4, 4, 0,
         [](std::vector<uint8_t>& f) {
             const uint8_t rect[8] = {0, 4, 0, 4, 0, 0, 0, 0};
             std::memcpy(f.data() + 10, rect, 8);
         },
         kShdoBadSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Err_ResetJobErrors();
        fs::path path = Write(std::string("bad-") + std::to_string(&c - cases), c.version, 0, 0, c.width, c.height,
                              c.trim);
        if (c.patch != nullptr) {
            std::vector<uint8_t> bytes = ReadAllBytes(path);
            c.patch(bytes);
            WriteAllBytes(path, bytes);
        }
        ShadowView* view = NewView(path);
        ASSERT_TRUE(SHDO_FindOrAddCacheEntry(view));
        SHDO_LoadShadowMap(view, nullptr, nullptr);
        EXPECT_TRUE(Err_Aborted());
        EXPECT_EQ(gJobErrors.libraryCode, kShdoCode);
        EXPECT_EQ(gJobErrors.number, c.number);
        EXPECT_EQ(view->cacheEntry->complete, 0);
        EXPECT_EQ(view->pageEntries, nullptr);
    }
}

TEST_F(ShadowMapFileTest, OnePathSharesOneEntryUntilItsFileIsRewrittenOrAJobLeavesItUnused) {
    fs::path path = Write("shared", 2, 0, 0, 8, 8);
    ShadowView* first = NewView(path);
    ShadowView* second = NewView(path);
    EXPECT_TRUE(SHDO_FindOrAddCacheEntry(first));
    EXPECT_FALSE(SHDO_FindOrAddCacheEntry(second));
    ASSERT_EQ(first->cacheEntry, second->cacheEntry);
    EXPECT_TRUE(SHDO_LoadShadowMap(first, nullptr, nullptr));
    EXPECT_FALSE(SHDO_LoadShadowMap(second, nullptr, nullptr));  // already read
    EXPECT_EQ(second->pageEntries, first->pageEntries);
    EXPECT_EQ(gCacheDirectory.shadowCount, 1);

    // A command rewrites the file: the next frame reads it again.
    ShadowView* other = NewView(Write("other", 2, 0, 0, 8, 8));
    ASSERT_TRUE(SHDO_FindOrAddCacheEntry(other));
    ASSERT_TRUE(SHDO_LoadShadowMap(other, nullptr, nullptr));
    EngineFile* rewritten = ANIO_OpenByName(path.c_str(), nullptr);
    SHDO_ForgetMapsOfFile(rewritten);
    ANIO_DisposeFile(rewritten);
    EXPECT_EQ(gCacheDirectory.shadowCount, 1);
    ShadowView* again = NewView(path);
    EXPECT_TRUE(SHDO_FindOrAddCacheEntry(again));
    EXPECT_TRUE(SHDO_LoadShadowMap(again, nullptr, nullptr));
    EXPECT_EQ(KeyAt(again, 3, 2), ExpectedKey(3, 2));

    // The end of a job drops the entries it did not find or add.
    other->cacheEntry->runStamp = gCacheDirectory.runStamp - 1;
    SHDO_DropUnusedMaps();
    EXPECT_EQ(gCacheDirectory.shadowCount, 1);
    EXPECT_EQ(gCacheDirectory.shadowHead, again->cacheEntry);
    EXPECT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
}

TEST_F(ShadowMapFileTest, AMapWhoseReadingWasCutShortIsReadAgainWhole) {
    fs::path path = Write("cut", 2, 0, 0, 70, 70);
    ShadowView* view = NewView(path);
    ASSERT_TRUE(SHDO_FindOrAddCacheEntry(view));
    // The host cancels at the first poll, while the first band is read.
    static CameraParamBlock block;
    std::memset(static_cast<void*>(&block), 0, sizeof block);
    block.pollRequest.store(1);
    block.cancel.store(1);
    block.pollCallback = [] {};
    gBlock = &block;
    EXPECT_TRUE(SHDO_LoadShadowMap(view, nullptr, nullptr));
    gBlock = nullptr;
    ASSERT_TRUE(Err_Aborted());
    EXPECT_EQ(view->cacheEntry->complete, 0);

    Err_ResetJobErrors();
    ShadowView* next = NewView(path);
    EXPECT_FALSE(SHDO_FindOrAddCacheEntry(next));
    EXPECT_TRUE(SHDO_LoadShadowMap(next, nullptr, nullptr));
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(KeyAt(next, 69, 69), ExpectedKey(69, 69));
    EXPECT_EQ(KeyAt(next, 1, 0), ExpectedKey(1, 0));
}

}  // namespace
