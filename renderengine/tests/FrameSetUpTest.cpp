// A frame's scene between its records and its bands: the reset, the groups sorted and pruned, the maps counted
// and the group attachments reordered, the buffers the bands read, and the displacement of held-back groups.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/scene/Clip.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/control/Rec.h"
#include "renderengine/scene/Rfac.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/control/Scal.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/control/World.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

class FrameSetUpTest : public enginetest::EngineJobTest {
protected:
    void SetUp() override {
        EngineJobTest::SetUp();
        gCtrl.sectionData = nullptr;
        gSettings.cacheMemory = 1;   // a pool of one buffer
        CACB_Init();
        RFRM_SetFrameDefaults();
        RFRM_ResetScene();
    }
    void TearDown() override {
        GRPR_ResetGroups();
        gMotionStore = MotionStore{};
        EngineJobTest::TearDown();
    }

    static RenderGroup* Group(uint32_t renderFlags, float alpha4, uint32_t vertices, uint32_t facets) {
        RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
        g->renderFlags = renderFlags;
        g->attributes.alpha4 = alpha4;
        g->vertexCount = vertices;
        g->facetCount = facets;
        gGroupStatistics.vertices += vertices;
        gGroupStatistics.facets += facets;
        return g;
    }

    static void Attach(RenderGroup* g, MapListHeader* entry) {
        entry->next = nullptr;
        if (g->attachmentsTail != nullptr) g->attachmentsTail->next = entry;
        else g->attachments = entry;
        g->attachmentsTail = entry;
    }
    static MapListEntry* Map(RenderGroup* g, int32_t kind, uint32_t flags) {
        auto* map = static_cast<MapListEntry*>(Arena_Allocate(sizeof(MapListEntry)));
        std::memset(map, 0, sizeof *map);
        map->header = MapListHeader{kind, uint32_t(sizeof *map), nullptr};
        map->flags = flags;
        for (int i = 0; i < 4; ++i) map->placement[5 * i] = 1.0f;
        Attach(g, &map->header);
        return map;
    }
    static ShaderInstance* Shader(RenderGroup* g, uint32_t attributeWord) {
        auto* shader = static_cast<ShaderInstance*>(Arena_Allocate(sizeof(ShaderInstance)));
        std::memset(shader, 0, sizeof *shader);
        shader->header = MapListHeader{kMapKindShader, uint32_t(sizeof *shader), nullptr};
        shader->call.attributeWord = attributeWord;
        Attach(g, &shader->header);
        return shader;
    }
    static MapListHeader* Entry(RenderGroup* g, int32_t kind) {
        auto* entry = static_cast<MapListHeader*>(Arena_Allocate(sizeof(MapListHeader)));
        *entry = MapListHeader{kind, uint32_t(sizeof *entry), nullptr};
        Attach(g, entry);
        return entry;
    }
};

std::vector<RenderGroup*> ListOrder() {
    std::vector<RenderGroup*> order;
    RenderGroup* previous = nullptr;
    for (RenderGroup* g = gGroupList.head; g != nullptr; g = g->next) {
        EXPECT_EQ(g->previous, previous);
        previous = g;
        order.push_back(g);
    }
    EXPECT_EQ(gGroupList.tail, previous);
    return order;
}

TEST_F(FrameSetUpTest, ClearGroupsAreDroppedAndSecondPassGroupsMoveLast) {
    constexpr uint32_t kMaybeClear = 1u << 15, kSecondPass = 1u << 14;
    RenderGroup* a = Group(kSecondPass, 1.0f, 4, 2);
    RenderGroup* clear = Group(kMaybeClear, 0.0f, 5, 3);
    RenderGroup* shadowed = Group(kMaybeClear, 0.0f, 6, 1);
    shadowed->shadeFlags = 1u << 19;                     // still needed although clear
    RenderGroup* faint = Group(kMaybeClear, 0.001f, 7, 1);
    RenderGroup* held = GRPR_NewGroup(-1, nullptr, false);   // waits for its displacement: not in the totals
    held->renderFlags = kMaybeClear;
    held->mapFlags = 1u << 29;
    held->attributes.alpha4 = 0.0f;
    held->vertexCount = 9;
    held->facetCount = 9;
    RenderGroup* b = Group(0, 0.0f, 8, 1);                // clear, but never marked so
    b->deformBlob = b->deformBlob2 = Arena_Allocate(64);
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(held, nullptr);

    RFRM_SortGroups();

    EXPECT_EQ(ListOrder(), (std::vector<RenderGroup*>{shadowed, faint, b, a}));
    EXPECT_EQ(gGroupList.count, 4u);
    EXPECT_TRUE(gLights.glowPassOn);
    EXPECT_EQ(gGroupStatistics.vertices, 4u + 6 + 7 + 8);
    EXPECT_EQ(gGroupStatistics.facets, 2u + 1 + 1 + 1);
    EXPECT_EQ(b->deformBlob, nullptr);
    EXPECT_EQ(b->deformBlob2, nullptr);
}

TEST_F(FrameSetUpTest, WithoutSecondPassGroupsTheOrderStaysAndNoGlowPassIsAsked) {
    RenderGroup* a = Group(0, 1.0f, 1, 1);
    RenderGroup* b = Group(0, 1.0f, 1, 1);
    RFRM_SortGroups();
    EXPECT_EQ(ListOrder(), (std::vector<RenderGroup*>{a, b}));
    EXPECT_FALSE(gLights.glowPassOn);
}

TEST_F(FrameSetUpTest, MapsAreCountedPerSampleAndAttachmentsReordered) {
    // Group 1: a shader that bends the normal and belongs at the end, then two texture maps, one a bump map.
    RenderGroup* g1 = Group(0, 1.0f, 1, 1);
    ShaderInstance* shader = Shader(g1, (1u << 16) | 1u);
    MapListEntry* t1 = Map(g1, 0, 0);
    MapListEntry* t2 = Map(g1, 0, kMapBump);
    // Group 2: a reflection map needing neighbours, a light-shader entry, a dropped texture map.
    RenderGroup* g2 = Group(0, 1.0f, 1, 1);
    g2->shadeFlags = 1u << 25;                            // reflects by ray tracing
    MapListEntry* r = Map(g2, 1, kMapNeighbours);
    MapListHeader* k2 = Entry(g2, 2);
    MapListEntry* dropped = Map(g2, 0, kMapDropped);

    // The map's placement turns a quarter about x and doubles; the group turns a quarter about z.
    const float placement[16] = {2, 0, 0, 0, 0, 0, 2, 0, 0, -2, 0, 0, 5, 6, 7, 1};
    std::memcpy(t1->placement, placement, sizeof placement);
    const double transform[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    std::memcpy(g1->transform, transform, sizeof transform);

    int32_t attachments = -1, layerWords = -1, maps = -1;
    RFRM_CountFrameMaps(&attachments, &layerWords, &maps);

    EXPECT_EQ(layerWords, 10 + 3 + 3 + 9 + 3 + 9);
    EXPECT_EQ(attachments, 3);                           // group 1's three; group 2 has one and its flag
    EXPECT_EQ(maps, 2);                                  // the shader and the light-shader entry
    EXPECT_EQ(gFrameSetUp.textureCount, 2u);
    EXPECT_EQ(gFrameSetUp.reflectionCount, 1u);
    EXPECT_EQ(gFrameSetUp.kind2Count, 1u);
    EXPECT_TRUE(gLights.rayShadows);

    auto order = [](RenderGroup* g) {
        std::vector<MapListHeader*> entries;
        for (MapListHeader* e = g->attachments; e != nullptr; e = e->next) entries.push_back(e);
        EXPECT_EQ(g->attachmentsTail, entries.empty() ? nullptr : entries.back());
        return entries;
    };
    EXPECT_EQ(order(g1), (std::vector<MapListHeader*>{&t1->header, &t2->header, &shader->header}));
    EXPECT_EQ(order(g2), (std::vector<MapListHeader*>{k2, &dropped->header, &r->header}));

    // Map axes into camera space: the inverse placement's turn followed by the group's, at unit length.
    const float expected[9] = {0, 1, 0, 0, 0, -1, -1, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(t1->frameMatrix[i], expected[i], 1e-6) << i;
}

TEST_F(FrameSetUpTest, SetUpSizesTheShadingBuffersAndTheMotionStoreOnlyWithMotionBlur) {
    struct Case {
        uint32_t word3;
        bool motion;
    };
    for (const Case& c : {Case{0, false}, Case{1u << 20, true}}) {
        SCOPED_TRACE(c.motion);
        RFRM_ResetScene();
        // 8 x 6 pixels on a 4 x 4 grid: a sample rectangle of 40 x 32 sub-samples.
        RFRM_SetRenderOptions(4, 3, c.word3, 8, 6, 0, 255, 1.0f);
        ASSERT_EQ(gFrame.motionBlur, c.motion);
        Group(0, 1.0f, 1, 1);
        RFRM_SetUpFrame();
        ASSERT_FALSE(Err_Aborted());

        EXPECT_EQ(gFrameSetUp.shadingRecordSize, 40u);   // no attachments: 4 + 4 + 8 + 2 x 12
        ASSERT_EQ(gFrameSetUp.shadingBufferBytes, (40u + 4) * 40);
        for (uint64_t i = 0; i < gFrameSetUp.shadingBufferBytes; ++i) ASSERT_EQ(gFrameSetUp.shadingBuffer[i], 0);
        EXPECT_EQ(Arena_BlockSize(gFrameSetUp.layerTable), 10u * 20);
        EXPECT_EQ(gShadeFrame.neighbourSlots, gFrameSetUp.shadingBuffer);
        EXPECT_EQ(gShadeFrame.neighbourSlotBytes, 40u);
        EXPECT_EQ(gShadeFrame.neighbourSlotCount, 44u);
        EXPECT_EQ(reinterpret_cast<void*>(gShadeFrame.motionRows), reinterpret_cast<void*>(gMotionStore.rows));

        if (!c.motion) {
            EXPECT_EQ(gMotionStore.rows, nullptr);
            continue;
        }
        ASSERT_NE(gMotionStore.rows, nullptr);
        EXPECT_EQ(gMotionStore.width, 8);
        EXPECT_EQ(gMotionStore.height, 6);
        EXPECT_EQ(gMotionStore.factor, 4);
        EXPECT_EQ(Arena_BlockSize(gMotionStore.rows), 8 * sizeof(uint8_t*));   // 32 >> 2 rows
        for (int32_t y = 0; y < 8; ++y) {
            ASSERT_EQ(Arena_BlockSize(gMotionStore.rows[y]), 10u * 12);         // 40 >> 2 pixels
            for (int i = 0; i < 120; ++i) ASSERT_EQ(gMotionStore.rows[y][i], 0);
        }
        RFRM_EndFrame();
        EXPECT_EQ(gMotionStore.rows, nullptr);
        EXPECT_EQ(gShadeFrame.motionRows, nullptr);
        EXPECT_EQ(gShadeFrame.neighbourSlots, nullptr);
    }
}

TEST_F(FrameSetUpTest, ABufferThatCannotBeHadStopsTheSetUpWithItsOwnReport) {
    struct Case {
        uint32_t word3;
        int32_t number;
    };
    // The largest frame on the finest grid: no 4 MB arena holds its rows or its shading buffer.
    for (const Case& c : {Case{1u << 20, kRfrmMotionRows}, Case{0, kRfrmShadingBuffer}}) {
        SCOPED_TRACE(c.number);
        gJobErrors = JobErrorState{};
        RFRM_ResetScene();
        RFRM_SetRenderOptions(4, 3 | (6u << 8), c.word3, 32767, 32767, 0, 255, 1.0f);
        Group(0, 1.0f, 1, 1);
        RFRM_SetUpFrame();
        ASSERT_TRUE(Err_Aborted());
        EXPECT_EQ(gJobErrors.kind, kErrorOutOfMemory);
        EXPECT_EQ(gJobErrors.libraryCode, kRfrmCode);
        EXPECT_EQ(gJobErrors.number, c.number);
        EXPECT_EQ(gMotionStore.rows, nullptr);
        EXPECT_EQ(CACB_BufferCount(), 0);   // the maps were not loaded
    }
}

TEST_F(FrameSetUpTest, ResetStartsTheFrameFromItsDefaults) {
    gCamera.nearDistance = 3.0;
    gCamera.motionScale = 0.9;
    gWorld.worldValue = 2.0f;
    gWorld.greatestDepth = 50.0;
    gLights.glowPassOn = gLights.rayShadows = true;
    gFrameSetUp.kind3Count = 2;
    RFRM_SetRenderOptions(4, 3, 0, 100, 100, 0, 255, 1.0f);

    RFRM_ResetScene();

    EXPECT_EQ(gFrame.width, 640);
    EXPECT_EQ(gFrame.grid, 4u);
    EXPECT_EQ(gCamera.nearDistance, double(0.1f));
    EXPECT_EQ(gCamera.motionScale, 0.5);
    EXPECT_EQ(gCamera.projectionScale, 2.0 * 640 * 4);   // from the default options, not the last frame's
    EXPECT_EQ(gCamera.blurProjectionScale, gCamera.projectionScale);
    EXPECT_DOUBLE_EQ(gCamera.farUnprojectX, 1e100 / 5120.0);
    EXPECT_EQ(gCamera.gammaA, 1.0f);
    EXPECT_EQ(gWorld.worldValue, 1.0003f);
    EXPECT_EQ(gWorld.greatestDepth, 0.0);
    EXPECT_FALSE(gLights.glowPassOn);
    EXPECT_FALSE(gLights.rayShadows);
    EXPECT_EQ(gFrameSetUp.kind3Count, 0u);
    EXPECT_EQ(gSceneExtents.minimum[2], std::numeric_limits<double>::infinity());
    EXPECT_EQ(gSceneExtents.maximum[0], -std::numeric_limits<double>::infinity());
}

// --- Displacement by a procedural shader ------------------------------------------------------------------------

// Displaces along x by the x of the shader point it is given; keeps the view direction of each call.
std::vector<std::array<float, 3>> gViews;
void DisplaceByPointX(ShaderCallRecord* call) {
    EXPECT_EQ(call->optionWord, kShaderOptionDisplacement);
    const float* view = static_cast<const ShadeSample*>(call->sample)->view;
    gViews.push_back({view[0], view[1], view[2]});
    call->displacement[0] = call->texturePoint[0];
    call->displacement[1] = call->displacement[2] = 0.0f;
}

TEST_F(FrameSetUpTest, ShadersDisplaceVerticesInTheirFrameOneAfterTheOther) {
    RenderGroup* g = Group(0, 1.0f, 0, 0);
    g->mapFlags = 1u << 29;
    GRPR_SettleGroup(g, 0);
    g->renderFlags = 0;                                   // no texture or normal slots are read
    // The group sits 5 in front of the camera: its inverse moves camera space back by 5 on z.
    Rec_SetIdentity4d(g->inverseTransform);
    g->inverseTransform[14] = -5.0;
    for (double x : {1.0, 3.0}) {
        auto* p = static_cast<double*>(CLCS_AppendVertex(g));
        ASSERT_NE(p, nullptr);
        p[0] = x, p[1] = 0.0, p[2] = 5.0;
    }
    ASSERT_EQ(g->vertexCount, 2u);

    ShaderLibrary library{};
    library.shade = DisplaceByPointX;
    auto displacing = [&](float amount) {
        ShaderInstance* s = Shader(g, 1u << 14);
        s->library = &library;
        s->call.amount = amount;
        // The shader space doubles object space; the shader's frame swaps x and z.
        for (int i = 0; i < 4; ++i) s->call.placement[5 * i] = i < 3 ? 2.0f : 1.0f;
        const float frame[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
        std::memcpy(s->call.frame, frame, sizeof frame);
        return s;
    };
    displacing(0.5f);
    ShaderInstance* off = Shader(g, 0);                   // not a displacing shader: never called
    off->library = nullptr;
    displacing(1.0f);

    gViews.clear();
    CLCS_Displace(g);
    ASSERT_FALSE(Err_Aborted());
    ASSERT_EQ(gViews.size(), 4u);
    const float r = float(std::sqrt(26.0));   // towards the camera from (1, 0, 5)
    EXPECT_FLOAT_EQ(gViews[0][0], -1.0f / r);
    EXPECT_FLOAT_EQ(gViews[0][2], -5.0f / r);

    // First pass: point x = 2 x 1 (3), amount 0.5: z grows by 1 (3). Second pass, from the moved vertices
    // (object z now 1 and 3, x unchanged): z grows by 2 (6).
    const double expectedZ[2] = {5.0 + 1.0 + 2.0, 5.0 + 3.0 + 6.0};
    for (uint32_t j = 0; j < 2; ++j) {
        const auto* p = static_cast<const double*>(CLCS_VertexAt(g, j));
        EXPECT_EQ(p[0], j == 0 ? 1.0 : 3.0);
        EXPECT_EQ(p[2], expectedZ[j]) << j;
    }
}

// --- Displacement by texture maps ------------------------------------------------------------------------------------

class TextureDisplacementTest : public FrameSetUpTest {
protected:
    uint64_t Budget() const override { return uint64_t(8) << 20; }
    void SetUp() override {
        FrameSetUpTest::SetUp();
        for (int i = 0; i < 256; ++i) ByteToUnit[i] = float(i) / 255.0f;
        gSettings.cacheMemory = -32768;
        gPageFile = ANIO_OpenPageFile(nullptr, nullptr);
        CACB_Init();
        CACB_OpenPageFile();
        CACB_AddBuffers(4);
    }
    void TearDown() override {
        CACB_FlushPages();
        CACB_ClosePageFile();
        ANIO_DisposeFile(gPageFile);
        gPageFile = nullptr;
        FrameSetUpTest::TearDown();
    }

    // A map over a 64 x 64 image whose every byte is the level, planar, unit scales, its frame the identity.
    MapListEntry* LevelMap(RenderGroup* g, uint8_t level, float displacement) {
        const std::vector<uint8_t> pixels(64 * 64 * 4, level);
        MapListEntry* m = Map(g, 0, kMapApplies | kMapDisplaces);
        CacheExtent* extent = CACB_AcquireExtent(1);
        auto* table = static_cast<PageEntry*>(Arena_AllocateLasting(sizeof(PageEntry)));
        CACB_InitPageEntries(table, extent->offset, 1);
        CACB_StoreRows(table, 1, pixels.data(), 64 * 4, 64);
        MapImage& image = m->image;
        image.pageTables[0] = table;
        image.faceCount = 1;
        const int32_t rect[6] = {0, 0, 64, 64, 64, 64};
        std::memcpy(image.imageRect, rect, sizeof rect);
        std::memcpy(image.cropRect, rect, sizeof rect);
        image.cropWidth = image.cropHeight = 64.0f;
        image.pixelSize = 32;
        image.pagesAcross = 1;
        image.sampleCount = 1;
        image.sampleStep = image.sampleWeight = 1.0f;
        image.sampleSpread = 1.5f;
        m->uScale = m->vScale = m->wScale = 1.0f;
        m->opacity = m->strength = 1.0f;
        m->placementFactor = m->minimumFootprint = 1.0f;
        m->footprint[0] = m->footprint[1] = 1.0f;
        for (int i = 0; i < 9; i += 4) m->frameMatrix[i] = m->normalMatrix[i] = 1.0f;
        m->displacement = displacement;
        return m;
    }
};

TEST_F(TextureDisplacementTest, MapsMoveVerticesAndTheirBlurPositionsAlongTheirDirection) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, float>> maps;   // level, displacement amount
        double shift;                                  // along the planar map's direction, -z here
    };
    const Case cases[] = {
        {"level 0 gives nothing", {{0, 0.5f}}, 0.0},
        {"full level by half", {{255, 0.5f}}, -0.5},
        {"two maps add up", {{255, 0.5f}, {255, 0.25f}}, -0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRPR_ResetGroups();
        RenderGroup* g = Group(1u << 23, 1.0f, 0, 0);     // the blur position follows the vertex
        GRPR_SettleGroup(g, 0);
        ASSERT_NE(g->renderFlags & kGroupBlurSlot, 0u);
        ASSERT_EQ(g->renderFlags & kGroupTextureSlot, 0u);
        Rec_SetIdentity4d(g->inverseTransform);
        const double points[2][3] = {{2.0, 3.0, 1.0}, {5.0, 7.0, 2.0}};
        for (const auto& point : points) {
            auto* p = static_cast<double*>(CLCS_AppendVertex(g));
            ASSERT_NE(p, nullptr);
            std::memcpy(p, point, sizeof point);
            float* blur = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(p) + g->blurOffset);
            for (int i = 0; i < 3; ++i) blur[i] = float(point[i]);
        }
        for (const auto& [level, amount] : c.maps) LevelMap(g, level, amount);

        CLCS_Displace(g);
        ASSERT_FALSE(Err_Aborted());

        for (uint32_t j = 0; j < 2; ++j) {
            auto* p = static_cast<double*>(CLCS_VertexAt(g, j));
            const float* blur = reinterpret_cast<const float*>(reinterpret_cast<uint8_t*>(p) + g->blurOffset);
            EXPECT_EQ(p[0], points[j][0]);
            EXPECT_EQ(p[1], points[j][1]);
            EXPECT_NEAR(p[2], points[j][2] + c.shift, 1e-6);
            EXPECT_NEAR(blur[2], float(points[j][2] + c.shift), 1e-6);
        }
    }
}

// --- The band's shading context and rows -----------------------------------------------------------------------------

TEST_F(FrameSetUpTest, BandRowsComeForEveryBufferOfABandIndexOrForNone) {
    gFrame.sampleRect.width = 2568;   // a 4 x 4 grid: 642 pixels
    gFrame.gridShift = 2;
    constexpr uint32_t kRows = 3;
    void** rows[4];
    BandRecord band{};
    band.outputBufferCount = 4;
    const uint32_t elementBytes[4] = {12, 4, 0x7FFFFFFF, 1};   // the third cannot be had
    for (int k = 0; k < 4; ++k) {
        rows[k] = static_cast<void**>(Arena_Allocate(kRows * sizeof(void*)));
        std::memset(rows[k], 0, kRows * sizeof(void*));
        band.outputBuffers[k] = {elementBytes[k], rows[k]};
    }
    band.outputBufferCount = 2;
    ASSERT_TRUE(RRTN_AllocateBandRows(&band, 1));
    EXPECT_EQ(Arena_BlockSize(rows[0][1]), 642u * 12);
    EXPECT_EQ(Arena_BlockSize(rows[1][1]), 642u * 4);
    EXPECT_EQ(rows[0][0], nullptr);

    band.outputBufferCount = 4;
    EXPECT_FALSE(RRTN_AllocateBandRows(&band, 2));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(rows[k][2], nullptr) << k;
    EXPECT_NE(rows[0][1], nullptr);                   // an earlier band index keeps its rows
    EXPECT_FALSE(Err_Aborted());                      // the band loop decides; nothing is reported
}

TEST_F(FrameSetUpTest, TheShadingContextStartsFromTheFrame) {
    RFRM_SetRenderOptions(4, 3, 2, 8, 6, 0, 255, 1.0f);
    gLights.sceneAmbient[0] = 0.25f;
    gLights.ambientSum[2] = 0.5f;
    uint8_t mask = 0;
    BandRecord band{};
    band.coverageMask = &mask;
    RRTN_InitShadingContext(&band);
    ASSERT_FALSE(Err_Aborted());
    ASSERT_NE(band.context, nullptr);
    const ShadeContext& c = *band.context;
    const ShadeSample& s = c.sample;
    EXPECT_EQ(s.surfaceValues, &c.surfaceValues);
    EXPECT_EQ(s.parentSample, nullptr);
    EXPECT_EQ(s.alpha, 1.0f);
    EXPECT_EQ(s.transmissionFilter[1], 1.0f);
    EXPECT_EQ(s.normal[2], 1.0f);
    EXPECT_EQ(s.upNormal[2], 1.0f);
    EXPECT_EQ(s.coverageMask, &mask);
    const int32_t sampleRect[6] = {-16, -20, 16, 20, 40, 32};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c.bandRect[i], sampleRect[i]) << i;
    EXPECT_EQ(c.ambient[0], 0.25f);
    EXPECT_EQ(c.lightTestFloats[2], 0.5f);
    EXPECT_NE(c.lightAccess, 0);
}

}  // namespace
