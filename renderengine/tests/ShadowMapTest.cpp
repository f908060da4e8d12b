// Shadow-map files read into the tile cache, the cache of loaded maps, and what loading gives a light's view.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/shade/Shdo.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    float r, g, b;
};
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

// Jobs one after another keep their maps in the page file; a map's file rewritten between two of them (same
// size, a later modification time) gives the next job its new depths, while an untouched file is not read again.
TEST_F(ShadowMapFileTest, AFileRewrittenBetweenTwoJobsGivesTheSecondItsNewDepths) {
    const int width = 8, height = 8;
    fs::path path = Write("between-jobs", 2, 0, 0, width, height);
    auto endJobAndStartNext = [] {
        CACB_FlushPages();
        CACB_ClosePageFile();
        CACB_OpenPageFile();
        CACB_AddBuffers(3);
    };

    ShadowView* first = NewView(path);
    ASSERT_TRUE(SHDO_FindOrAddCacheEntry(first));
    ASSERT_TRUE(SHDO_LoadShadowMap(first, nullptr, nullptr));
    EXPECT_EQ(KeyAt(first, 3, 2), ExpectedKey(3, 2));

    endJobAndStartNext();
    ASSERT_EQ(gCacheDirectory.shadowCount, 1);  // restored from the page file
    ShadowView* unchanged = NewView(path);
    EXPECT_FALSE(SHDO_FindOrAddCacheEntry(unchanged));
    EXPECT_FALSE(SHDO_LoadShadowMap(unchanged, nullptr, nullptr));  // served from the cache
    EXPECT_EQ(KeyAt(unchanged, 3, 2), ExpectedKey(3, 2));

    // Texel (3, 2) moves to -0.5; the file keeps its size.
    std::vector<uint8_t> bytes = ReadAllBytes(path);
    const float newKey = -0.5f;
    std::memcpy(bytes.data() + 210 + (2 * width + 3) * 4, &newKey, 4);
    const auto before = fs::last_write_time(path);
    WriteAllBytes(path, bytes);
    fs::last_write_time(path, before + std::chrono::seconds(2));  // a coarse clock might not tell them apart

    endJobAndStartNext();
    ASSERT_EQ(gCacheDirectory.shadowCount, 1);
    ShadowView* second = NewView(path);
    EXPECT_FALSE(SHDO_FindOrAddCacheEntry(second));
    EXPECT_TRUE(SHDO_LoadShadowMap(second, nullptr, nullptr));
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(KeyAt(second, 3, 2), newKey);
    EXPECT_EQ(KeyAt(second, 4, 2), ExpectedKey(4, 2));

    // Within one job too: the next frame's look finds the file changed again.
    bytes[210 + (2 * width + 3) * 4 + 3] ^= 0x01;  // another key, same size
    WriteAllBytes(path, bytes);
    fs::last_write_time(path, before + std::chrono::seconds(4));
    float changed;
    std::memcpy(&changed, bytes.data() + 210 + (2 * width + 3) * 4, 4);
    ShadowView* third = NewView(path);
    EXPECT_FALSE(SHDO_FindOrAddCacheEntry(third));
    EXPECT_TRUE(SHDO_LoadShadowMap(third, nullptr, nullptr));
    EXPECT_EQ(KeyAt(third, 3, 2), changed);
    EXPECT_EQ(gCacheDirectory.shadowCount, 1);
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

    // An entry whose pages do not cover its raster (a damaged page-file record) is read again too.
    next->cacheEntry->pagesPerRow = 1;
    ShadowView* again = NewView(path);
    EXPECT_FALSE(SHDO_FindOrAddCacheEntry(again));
    EXPECT_TRUE(SHDO_LoadShadowMap(again, nullptr, nullptr));
    EXPECT_EQ(again->tilesAcross, 2);
    EXPECT_EQ(KeyAt(again, 69, 69), ExpectedKey(69, 69));
}

// Lookups in a map made in memory: an orthographic view whose raster is camera x and y, so that a point's key
// is -1 and a stored key of -2 lies in front of it (shadows), -0.001 far behind it, 0 sees nothing.
class ShadowLookupTest : public ShadowMapFileTest {
protected:
    ShadowView* MemoryMap(int width, int height, const std::function<float(int, int)>& key) {
        const enginetest::FloatTiles tiles = enginetest::StoreFloatTiles(width, height, key);
        PageEntry* entries = tiles.entries;
        const int across = tiles.across;
        views.emplace_back();
        ShadowView* v = &views.back();
        std::memset(v, 0, sizeof *v);
        Mat4_SetIdentity(v->projection);
        v->rasterSize[0] = float(width);
        v->rasterSize[1] = float(height);
        v->rasterBounds[1] = float(width) - 0.001f;
        v->rasterBounds[3] = float(height) - 0.001f;
        const int32_t rect[6] = {0, 0, height, width, width, height};
        std::memcpy(v->rasterRect, rect, sizeof rect);
        v->pageEntries = entries;
        v->tilesAcross = across;
        v->bias = 0.001f;
        v->planeBias = 0.0005f;
        v->softness = 0.0f;
        v->footprintScale = 1.0f;
        v->minimumFootprint = 1.01f;
        v->sampleBudget = 64;
        v->minimumSamples = 1;
        v->cacheKey[0] = v->cacheKey[1] = kNoShadowCacheKey;
        return v;
    }
    // A sample whose shadow is looked up at one point (a ray hit's), with the given half-size.
    float FactorAt(ShadowView* v, double x, double y, float half, uint32_t flags = 0) {
        v->minimumFootprint = half;
        ShadeSample s{};
        s.parentSample = &s;
        s.position[0] = x;
        s.position[1] = y;
        s.position[2] = 5.0;
        s.shadingFlags = flags;
        return SHDO_ShadowFactor(&s, v);
    }
};

TEST_F(ShadowLookupTest, FactorsOfFootprintsOverKnownKeys) {
    auto nothing = [](int, int) { return 0.0f; };
    auto shadowing = [](int, int) { return -2.0f; };
    auto halfAndHalf = [](int i, int) { return i < 4 ? -2.0f : -0.001f; };
    auto soft = [](int, int) { return -1.2f; };
    auto spots = [](int i, int) { return i % 2 == 0 ? 0.0f : -2.0f; };
    struct Case {
        const char* name;
        std::function<float(int, int)> key;
        double x, y;
        float half;
        uint32_t flags;
        int32_t outsideLit;
        float factor;
        uint32_t budget = 64;
        double planeConstant = 0.0;
        float bias = 0.001f, softness = 0.0f;
    };
    const Case cases[] = {
        {"left of the map, outside lit", shadowing, -10, 4, 1.01f, 0, 1, 1.0f},
        {"left of the map, outside dark", shadowing, -10, 4, 1.01f, 0, 0, 0.0f},
        {"half outside over nothing, outside lit", nothing, 0, 4, 2.0f, 0, 1, 1.0f},
        {"half outside over nothing, outside dark", nothing, 0, 4, 2.0f, 0, 0, 0.5f},
        {"nothing to judge, counted", nothing, 4, 4, 2.0f, 0x200, 0, 1.0f},
        {"nothing to judge, area", nothing, 4, 4, 2.0f, 0, 0, 1.0f},
        // Columns 2 and 3 shadow; 4 and 5 lie far behind the receiver, which counted averaging leaves out.
        {"far surfaces, area", halfAndHalf, 4, 4, 2.0f, 0, 0, 0.5f},
        {"far surfaces, counted", halfAndHalf, 4, 4, 2.0f, 0x200, 0, 0.0f},
        {"one texel", shadowing, 3.5, 3.5, 0.3f, 0, 0, 0.0f},
        // t = -1 + 1.2 - 0.1 = 0.1, half the ramp of 0.1 x 2
        {"one texel on the soft ramp, area", soft, 3.5, 3.5, 0.3f, 0, 0, 0.5f, 64, 0.0, 0.1f, 2.0f},
        {"one texel on the soft ramp, counted", soft, 3.5, 3.5, 0.3f, 0x200, 0, 0.5f, 64, 0.0, 0.1f, 2.0f},
        {"edge-on plane shadows every surface", spots, 4, 4, 2.0f, 0x800, 0, 0.5f, 64, 1e20},
        {"near plane never shadows", shadowing, 4, 4, 2.0f, 0x800 | 0x200, 0, 1.0f, 64, -1e20},
        // Larger than the budget: a jittered grid, every sample in shadow or in nothing.
        {"grid over shadow, outside dark", shadowing, 4, 4, 6.0f, 0, 0, 0.0f, 4},
        {"grid over nothing, outside lit", nothing, 4, 4, 6.0f, 0x200, 1, 1.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShadowView* v = MemoryMap(8, 8, c.key);
        v->outsideLit = c.outsideLit;
        v->sampleBudget = c.budget;
        v->receiverPlane[2] = c.planeConstant;
        v->bias = c.bias;
        v->softness = c.softness;
        EXPECT_NEAR(FactorAt(v, c.x, c.y, c.half, c.flags), c.factor, 1e-6f);
    }
    // The grid's part outside the map: (2 x 12 + 10 x 2 + 10 x 2.001 + 7.999 x 2.001) / 144 of the area.
    ShadowView* v = MemoryMap(8, 8, shadowing);
    v->sampleBudget = 4;
    v->outsideLit = 1;
    EXPECT_NEAR(FactorAt(v, 4, 4, 6.0f), (24.0f + 20.0f + 20.01f + 7.999f * 2.001f) / 144.0f, 1e-4f);
    EXPECT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
}

TEST_F(ShadowLookupTest, GridShapeFollowsTheFootprintWithinTheBudget) {
    ShadowView* v = MemoryMap(64, 64, [](int, int) { return 0.0f; });
    v->sampleBudget = 16;
    v->minimumSamples = 2;
    struct Case { float halfWidth, halfHeight; uint32_t columns, rows; };
    const Case cases[] = {{8, 8, 4, 4}, {16, 8, 5, 3}, {30, 1.01f, 8, 2}};
    for (const Case& c : cases) {
        ShadowQuery q{};
        q.view = v;
        q.x = q.y = 32.0f;
        q.halfWidth = c.halfWidth;
        q.halfHeight = c.halfHeight;
        ASSERT_TRUE(SHDO_PlanFootprint(&q));
        EXPECT_EQ(q.columns, c.columns) << c.halfWidth;
        EXPECT_EQ(q.rows, c.rows) << c.halfWidth;
        EXPECT_FLOAT_EQ(q.stepX, 2.0f * c.halfWidth / float(c.columns));
    }
}

TEST_F(ShadowLookupTest, FootprintPointsAreReusedAlongARowOnly) {
    ShadowView* v = MemoryMap(64, 64, [](int, int) { return 0.0f; });
    v->minimumFootprint = 0.0f;
    RenderGroup object{};
    ShadeSample s{};
    s.object = &object;
    auto place = [&](double x, double diagonalX) {
        const double p[4][2] = {{x, 10}, {x, 12}, {diagonalX, 12}, {diagonalX, 10}};
        double* targets[4] = {s.blockPoint, s.blockUpPoint, s.blockDiagonalPoint, s.blockLeftPoint};
        for (int i = 0; i < 4; ++i) {
            targets[i][0] = p[i][0];
            targets[i][1] = p[i][1];
            targets[i][2] = 5.0;
        }
    };
    ShadowQuery q{};
    q.view = v;
    q.sample = &s;
    s.sampleId[0] = 7;
    s.sampleId[1] = 3;
    place(20, 19);
    ASSERT_TRUE(SHDO_ProjectFootprint(&q));
    EXPECT_FLOAT_EQ(q.halfWidth, 1.0f);
    EXPECT_EQ(v->cacheKey[0], 8);
    EXPECT_EQ(v->cacheKey[1], 3);
    // The next sample along the row takes its left points from the cache, not from the sample.
    s.sampleId[0] = 8;
    place(21, 0);
    ASSERT_TRUE(SHDO_ProjectFootprint(&q));
    EXPECT_FLOAT_EQ(q.halfWidth, 1.0f);  // from x 20 to 21
    // On the next row nothing is reused.
    s.sampleId[1] = 4;
    place(21, 0);
    ASSERT_TRUE(SHDO_ProjectFootprint(&q));
    EXPECT_FLOAT_EQ(q.halfWidth, 21.0f);
}

TEST_F(ShadowLookupTest, ShadowScalesTheLightOrItsColour) {
    ShadowView* dark = MemoryMap(8, 8, [](int, int) { return -2.0f; });
    ShadowView* half = MemoryMap(8, 8, [](int i, int) { return i < 4 ? -2.0f : 0.0f; });
    ShadowView* clear = MemoryMap(8, 8, [](int, int) { return 0.0f; });
    ShadeSample s{};
    s.parentSample = &s;
    s.position[0] = s.position[1] = 4.0;
    s.position[2] = 5.0;
    for (ShadowView* v : {dark, half, clear}) v->minimumFootprint = 2.0f;
    struct Case { ShadowView* view; int32_t partial; bool answer; float intensity; Rgb colour; };
    const Case cases[] = {
        {dark, 0, false, 1.0f, {1, 1, 1}},
        {half, 0, true, 0.5f, {1, 1, 1}},
        {dark, 1, true, 1.0f, {0.25f, 0.5f, 1.0f}},       // the lit base, the factor untouched
        {half, 1, true, 1.0f, {0.625f, 0.75f, 1.0f}},     // lit base + 0.5 x darkening
        {clear, 1, true, 1.0f, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        c.view->partial = c.partial;
        const float darkening[3] = {0.75f, 0.5f, 0.0f};
        for (int i = 0; i < 3; ++i) {
            c.view->darkening[i] = darkening[i];
            c.view->litBase[i] = 1.0f - darkening[i];
        }
        float intensity = 1.0f, rgb[3] = {1.0f, 1.0f, 1.0f};
        EXPECT_EQ(SHDO_ApplyShadowToLight(&s, c.view, &intensity, &rgb[0], &rgb[1], &rgb[2]), c.answer);
        EXPECT_FLOAT_EQ(intensity, c.intensity);
        EXPECT_FLOAT_EQ(rgb[0], c.colour.r);
        EXPECT_FLOAT_EQ(rgb[1], c.colour.g);
        EXPECT_FLOAT_EQ(rgb[2], c.colour.b);
    }

    // The shadow amount weighs the blocked lights by their intensity: 1 of 4 here.
    LightRecord blocked{}, open{};
    blocked.flags = open.flags = kLightShadowMap;
    blocked.shadowView = dark;
    open.shadowView = clear;
    blocked.intensity = 1.0f;
    open.intensity = 3.0f;
    blocked.position[0] = open.position[0] = 4.0;
    blocked.position[1] = open.position[1] = 4.0;
    blocked.next = &open;
    std::memset(&gLights, 0, sizeof gLights);
    gLights.first = &blocked;
    s.normal[2] = -1.0f;
    EXPECT_FLOAT_EQ(Shade_ShadowAmount(&s), 0.25f);
    gLights.first = nullptr;
}

TEST_F(ShadowLookupTest, ReceiverPlanesOfFacets) {
    ShadowView* v = MemoryMap(8, 8, [](int, int) { return 0.0f; });
    v->nearDistance = 1.0f;
    LightRecord light{};
    light.flags = kLightShadowMap;
    light.shadowView = v;
    std::memset(&gLights, 0, sizeof gLights);
    gLights.first = &light;
    struct Case {
        const char* name;
        int32_t count;
        double points[4][3];
        bool facingTest;
        double lightZ;
        double plane[3];
    };
    const Case cases[] = {
        {"nearer than the near distance", 3, {{0, 0, 0.5}, {1, 0, 0.5}, {0, 1, 0.9}}, false, 0, {0, 0, -1e20}},
        {"edge-on", 3, {{0, 0, 2}, {1, 0, 2}, {2, 0, 3}}, false, 0, {0, 0, 1e20}},
        // key = 2 + 0.5 x through the first vertex, lowered by |a| + |b|
        {"own plane", 3, {{0, 0, 2}, {1, 0, 2.5}, {0, 1, 2}}, false, 0, {0.5, 0, 1.5}},
        {"no facing test without the switch", 3, {{0, 0, 2}, {1, 0, 2.5}, {0, 1, 2}}, false, 10, {0.5, 0, 1.5}},
        // the third vertex is moved to the near distance half way along its edge: (0, 0.5, 1)
        {"clipped at the near distance", 3, {{0, 0, 2}, {1, 0, 2}, {0, 1, 0}}, false, 0, {0, -2, 0}},
        // lit from behind: mirrored slopes through the vertex nearest the light, (1, 1, 1)
        {"lit from behind", 4, {{0, 0, 2}, {1, 0, 2.5}, {0, 1, 2}, {1, 1, 1}}, true, 10, {-0.5, 0, 1.0}},
        {"lit from the front", 4, {{0, 0, 2}, {1, 0, 2.5}, {0, 1, 2}, {1, 1, 1}}, true, -10, {0.5, 0, 1.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        light.position[2] = c.lightZ;
        SHDO_SetReceiverPlanes(c.count, c.points, c.facingTest);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(v->receiverPlane[i], c.plane[i]) << i;
    }
    // Lights that give no diffuse light keep their plane.
    light.flags |= kLightNoDiffuse;
    const double points[4][3] = {{0, 0, 0.5}, {1, 0, 0.5}, {0, 1, 0.5}, {}};
    SHDO_SetReceiverPlanes(3, points, false);
    EXPECT_DOUBLE_EQ(v->receiverPlane[2], 1.5);
    gLights.first = nullptr;
}

}  // namespace
