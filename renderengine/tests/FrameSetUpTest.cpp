// A frame's scene between its records and its bands: the reset, the groups sorted and pruned, the maps counted
// and the group attachments reordered, the buffers the bands read, and the displacement of held-back groups.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/internal/Arena.h"
#include "renderengine/internal/Cacb.h"
#include "renderengine/internal/Clip.h"
#include "renderengine/internal/Cmra.h"
#include "renderengine/internal/Ctrl.h"
#include "renderengine/internal/Err.h"
#include "renderengine/internal/Grpr.h"
#include "renderengine/internal/Light.h"
#include "renderengine/internal/Maps.h"
#include "renderengine/internal/PostPasses.h"
#include "renderengine/internal/Rec.h"
#include "renderengine/internal/Rfrm.h"
#include "renderengine/internal/Scal.h"
#include "renderengine/internal/World.h"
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

// Displaces along x by the x of the shader point it is given.
void DisplaceByPointX(ShaderCallRecord* call) {
    EXPECT_EQ(call->optionWord, kShaderOptionDisplacement);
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

    CLCS_Displace(g);
    ASSERT_FALSE(Err_Aborted());

    // First pass: point x = 2 x 1 (3), amount 0.5: z grows by 1 (3). Second pass, from the moved vertices
    // (object z now 1 and 3, x unchanged): z grows by 2 (6).
    const double expectedZ[2] = {5.0 + 1.0 + 2.0, 5.0 + 3.0 + 6.0};
    for (uint32_t j = 0; j < 2; ++j) {
        const auto* p = static_cast<const double*>(CLCS_VertexAt(g, j));
        EXPECT_EQ(p[0], j == 0 ? 1.0 : 3.0);
        EXPECT_EQ(p[2], expectedZ[j]) << j;
    }
}

}  // namespace
