// Geometry plug-ins: a plug-in's run through INIT, SETM, GENM and FINI, the geometry it builds through the host
// callback becoming a render group, its refusals reported with its own texts, and the callback's answers.
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "renderengine/frame/Rfrm.h"

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/scene/Clip.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Host.h"
#include "renderengine/control/Rec.h"
#include "renderengine/control/Rplg.h"
#include "renderengine/scene/Surface.h"
#include "renderengine/tests/ControlFileBuilder.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Parameters {
    int32_t initAnswer;
    int32_t genmAnswer;
};

enum TableIndex : int32_t { kIndexSpikes = 1, kIndexNoEntry = 2, kIndexOutside = 3 };

class GeometryPlugInTest : public enginetest::EngineJobTest {
protected:
    void SetUp() override {
        EngineJobTest::SetUp();
        fs::path built = fs::path(std::getenv("SUITE_BINARY_DIR")) / "renderengine" / "testlibs";
        fs::path plugIns = folder / "Plugins";
        fs::create_directories(plugIns);
        fs::create_directories(folder / "job");
        fs::copy_file(built / "test_geometry_plugin.so", plugIns / "Spikes.plm");
        fs::copy_file(built / "test_plugin_noentry.so", plugIns / "NoEntry.plm");
        fs::copy_file(built / "test_geometry_plugin.so", folder / "job" / "Spikes.plm");
        RPLG_SetLibraryFolders(plugIns.c_str(), nullptr);
        // Held open here so that its answers can be read after the engine unloads it.
        keep = dlopen((plugIns / "Spikes.plm").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(keep, nullptr);
        answers = static_cast<int32_t*>(dlsym(keep, "TestGeometryAnswers"));
        std::memset(answers, 0, 8 * sizeof(int32_t));

        enginetest::ControlFileBuilder builder(folder);
        builder.Code(ctl::kDelt).Ref(folder / "job" / "unused");
        builder.Code(ctl::kDelt).Ref(plugIns / "Spikes.plm");
        builder.Code(ctl::kDelt).Ref(plugIns / "NoEntry.plm");
        builder.Code(ctl::kDelt).Ref(folder / "job" / "Spikes.plm");
        enginetest::WriteAllBytes(folder / "job" / "Zedivu.ccn", builder.Finish());
        bool exists = false;
        gCtrl.stream = ANIO_OpenByName((folder / "job" / "Zedivu.ccn").c_str(), &exists);
        ASSERT_TRUE(exists);
        ASSERT_TRUE(ANIO_LoadControlTable(gCtrl.stream));
        Rec_BuildDefaultRecords();
        GRPR_ResetGroups();
    }
    void TearDown() override {
        GRPR_FreeAllGroups();
        ANIO_DisposeFile(gCtrl.stream);
        gCtrl.stream = nullptr;
        RPLG_SetLibraryFolders(nullptr, nullptr);
        if (keep != nullptr) dlclose(keep);
        EngineJobTest::TearDown();
    }

    RenderGroup* Run(int32_t index, Parameters p) {
        RenderGroup* group = GRPR_NewGroup(-1, nullptr, true);
        EXPECT_NE(group, nullptr);
        group->shadingLevel = 2;   // smooth: the finished facets keep the plug-in's colours (no flat shading)
        group->sourceIndex = index;
        group->renderFlags |= kGroupVisible;
        group->pluginData = Arena_Allocate(sizeof p);
        group->pluginDataSize = sizeof p;
        std::memcpy(group->pluginData, &p, sizeof p);
        RPLG_RunGeometryPlugin(group);
        return group;
    }

    void* keep = nullptr;
    int32_t* answers = nullptr;
};

TEST_F(GeometryPlugInTest, TriangleBuiltThroughTheCallbackBecomesARenderGroup) {
    // A parallel camera whose 100 x 100 window sees the unit triangle the plug-in builds.
    const FrameCamera savedCamera = gCamera;
    const RenderWindow savedWindow = gRenderWindow;
    gCamera.nearDistance = -1e99;
    gCamera.parallel = true;
    gCamera.generalProjection = true;
    gCamera.projectionScale = 10.0;
    gCamera.projectionScaleInverse = 0.1;
    gCamera.centreX = gCamera.centreY = 50.0;
    gCamera.pixelRatio = gCamera.pixelRatioInverse = 1.0;
    gRenderWindow = {0, 0, 100, 100};
    Run(kIndexSpikes, {8, 0});   // INIT answering 8 (feature not supported) is accepted
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    ASSERT_EQ(gGroupList.count, 1u);
    RenderGroup* group = gGroupList.head;
    EXPECT_EQ(group->renderFlags & kGroupHeld, 0u);
    EXPECT_NE(group->renderFlags & kGroupVisible, 0u);
    EXPECT_EQ(group->sourceIndex, -1);
    ASSERT_EQ(group->vertexCount, 3u);
    ASSERT_EQ(group->facetCount, 1u);
    // The plug-in asks for vertex normals: position 24 bytes and a normal of 12, rounded up to 8.
    EXPECT_NE(group->renderFlags & kGroupNormalSlot, 0u);
    EXPECT_EQ(group->vertexSize, 40u);
    FacetRecord* facet = CLCS_FacetAt(group, 0);
    EXPECT_EQ(facet->flags & 3, 2u);
    EXPECT_EQ(facet->group, group);
    EXPECT_EQ(facet->colour[1], 200);
    // The finished group's vertices are in screen form: the frame projection of the camera-space corner.
    double position[3], expected[3] = {1.0, 0.0, 5.0};
    std::memcpy(position, facet->vertices[1], sizeof position);
    CLCS_Project(&expected[0], &expected[1], &expected[2]);
    EXPECT_DOUBLE_EQ(position[0], expected[0]);
    EXPECT_DOUBLE_EQ(position[1], expected[1]);
    EXPECT_DOUBLE_EQ(position[2], expected[2]);
    EXPECT_EQ(CLCS_VertexIndex(group, facet->vertices[2]), 2u);
    // The host's answers as the plug-in saw them: CHEK known and unknown, vertex numbers, ADDF, GETF.
    EXPECT_EQ(answers[0], 0);
    EXPECT_EQ(answers[1], 3);
    EXPECT_EQ(answers[2], 1);
    EXPECT_EQ(answers[4], 3);
    EXPECT_EQ(answers[5], 0);
    EXPECT_EQ(answers[6], 3);
    EXPECT_EQ(gGroupStatistics.facets, 1u);
    gCamera = savedCamera;
    gRenderWindow = savedWindow;
}

TEST_F(GeometryPlugInTest, RefusalsAndLoadFailuresAreReportedWithTheirTexts) {
    struct Case {
        int32_t index;
        Parameters parameters;
        int32_t kind, number;
        const char* text;
    };
    const Case cases[] = {
        {kIndexSpikes, {0, 10001}, kErrorPlugIn, kRplgGenm, "Error description: Too many spikes"},
        {kIndexSpikes, {0, 8}, kErrorPlugIn, kRplgGenm, "A requested plug-in feature or mode is not supported"},
        {kIndexSpikes, {6, 0}, kErrorPlugIn, kRplgInit, "Plug-in could not get a required resource"},
        {kIndexNoEntry, {0, 0}, kErrorSystem, kRplgLoad, "Library: RPLG  Error ID: 1  Error number: 1"},
        {kIndexOutside, {0, 0}, kErrorInternal, kRplgNotAllowed, "Library: RPLG  Error ID: 9"},
    };
    for (const Case& c : cases) {
        Err_ResetJobErrors();
        GRPR_FreeAllGroups();
        Run(c.index, c.parameters);
        EXPECT_EQ(gJobErrors.kind, c.kind) << c.text;
        EXPECT_EQ(gJobErrors.libraryCode, kRplgCode) << c.text;
        EXPECT_EQ(gJobErrors.number, c.number) << c.text;
        EXPECT_NE(enginetest::KeptMessage().find(c.text), std::string::npos) << enginetest::KeptMessage();
    }
}

// GETC answers the frame's projection as the frame set-up leaves it: here the values of a default 640 x 480
// frame (grid 4, perspective camera); a record without an instance or too short is refused.
TEST_F(GeometryPlugInTest, CameraRequestAnswersTheFramesProjection) {
    const FrameSettings savedFrame = gFrame;
    const FrameCamera savedCamera = gCamera;
    gFrame.sampleRect = {-964, -1284, 964, 1284, 2568, 1928};
    gFrame.grid = 4;
    gCamera.parallel = false;
    gCamera.projectionScale = 400.0;
    gCamera.pixelRatio = 1.0;
    gCamera.centreX = 8.0;
    gCamera.centreY = -4.0;
    ModelCallContext context{};
    HostCameraRecord camera{};
    camera.instance = &context;
    ASSERT_EQ(HOST_ModelCallback(FourCC("GETC"), sizeof camera, &camera), 0);
    EXPECT_EQ(camera.perspective, 1);
    const int32_t rect[6] = {-964, -1284, 964, 1284, 2568, 1928};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(camera.sampleRect[i], rect[i]) << i;
    EXPECT_EQ(camera.grid, 4.0f);
    EXPECT_EQ(camera.projectionScale, 400.0f);
    EXPECT_EQ(camera.pixelRatio, 1.0f);
    EXPECT_EQ(camera.centreX, 8.0f);
    EXPECT_EQ(camera.centreY, -4.0f);
    gCamera.parallel = true;
    ASSERT_EQ(HOST_ModelCallback(FourCC("GETC"), sizeof camera, &camera), 0);
    EXPECT_EQ(camera.perspective, 0);
    EXPECT_EQ(HOST_ModelCallback(FourCC("GETC"), sizeof camera - 1, &camera), 3);
    camera.instance = nullptr;
    EXPECT_EQ(HOST_ModelCallback(FourCC("GETC"), sizeof camera, &camera), 3);
    gFrame = savedFrame;
    gCamera = savedCamera;
}

TEST_F(GeometryPlugInTest, CallbackAnswersForMemoryBlocksAndAnAbortedJob) {
    ModelCallContext context{};
    RenderGroup* group = GRPR_NewGroup(-1, nullptr, true);
    context.pluginGroup = context.building = group;
    context.header.controlData = Arena_Allocate(8);
    context.header.theControlDataSize = 8;

    HostAllocateRecord allocate{&context, 0, nullptr};
    EXPECT_EQ(HOST_ModelCallback(FourCC("MMAL"), sizeof allocate, &allocate), 0);
    EXPECT_EQ(allocate.block, nullptr);
    EXPECT_EQ(HOST_ModelCallback(FourCC("MMAL"), sizeof allocate - 1, &allocate), 3);

    HostDataBlocksRecord blocks{&context, context.header.controlData, 5, nullptr, 16};
    EXPECT_EQ(HOST_ModelCallback(FourCC("ALOC"), sizeof blocks, &blocks), 0);
    EXPECT_EQ(blocks.blockA, context.header.controlData);   // 5 raised to 8: unchanged
    EXPECT_EQ(context.header.thePluginDataSize, 16u);
    EXPECT_NE(context.header.pluginData, nullptr);
    EXPECT_EQ(Arena_BlockSize(context.header.pluginData), 16u);
    HostDataBlocksRecord stale{&context, nullptr, 8, nullptr, 8};
    EXPECT_EQ(HOST_ModelCallback(FourCC("ALOC"), sizeof stale, &stale), 3);

    // A user word that addresses a block of job memory reports its size; any other word reports 0 and is never
    // read through (a plug-in may keep a count or its own pointer there).
    void* block = Arena_Allocate(40);
    int local = 0;
    for (uint64_t word : {uint64_t(reinterpret_cast<uintptr_t>(block)), uint64_t(reinterpret_cast<uintptr_t>(&local)),
                          uint64_t(0x1234), uint64_t(reinterpret_cast<uintptr_t>(block)) + 8}) {
        HostUserWordsRecord words{&context, group, word, 7, 99};
        ASSERT_EQ(HOST_ModelCallback(FourCC("SETD"), sizeof words, &words), 0);
        HostUserWordsRecord read{&context, group, 0, 0, 99};
        ASSERT_EQ(HOST_ModelCallback(FourCC("GETD"), sizeof read, &read), 0);
        EXPECT_EQ(read.word1, word);
        EXPECT_EQ(read.word2, 7u);
        EXPECT_EQ(read.blockSize, word == uint64_t(reinterpret_cast<uintptr_t>(block)) ? 40u : 0u);
    }
    Arena_Free(block);

    HostCodeRecord check{&context, FourCC("GETV")};
    EXPECT_EQ(HOST_ModelCallback(FourCC("CHEK"), sizeof check, &check), 0);
    EXPECT_EQ(HOST_FlareCallback(FourCC("CHEK"), sizeof check, &check), 3);
    EXPECT_EQ(HOST_ModelCallback(FourCC("WHAT"), sizeof check, &check), 2);

    HostAddFacetRecord facet{};
    facet.instance = &context;
    facet.vertexCount = 3;
    facet.vertices[0] = 5;   // no such vertex
    EXPECT_EQ(HOST_ModelCallback(FourCC("ADDF"), sizeof facet, &facet), 3);
    EXPECT_EQ(gJobErrors.libraryCode, kHostCode);
    EXPECT_EQ(gJobErrors.number, kHostVertexNumber);
    EXPECT_EQ(HOST_ModelCallback(FourCC("CREA"), sizeof check, &check), 4);   // every request after an abort
    Arena_Free(context.header.controlData);
    Arena_Free(context.header.pluginData);
}

TEST_F(GeometryPlugInTest, StoresGrowInBlocksOfSixtyFour) {
    RenderGroup* group = GRPR_NewGroup(-1, nullptr, false);
    GRPR_SettleGroup(group, 0);
    EXPECT_EQ(group->vertexSize, 24u);
    void* vertices[130];
    for (int i = 0; i < 130; ++i) {
        vertices[i] = CLCS_AppendVertex(group);
        ASSERT_NE(vertices[i], nullptr);
        std::memcpy(vertices[i], &i, sizeof i);
    }
    EXPECT_EQ(CLCS_VertexAt(group, 64), vertices[64]);
    EXPECT_EQ(group->vertexTableBlocks, 3u);
    EXPECT_EQ(CLCS_VertexIndex(group, vertices[129]), 129u);
    EXPECT_EQ(CLCS_VertexAt(group, 130), nullptr);
    FacetRecord facet{};
    facet.group = group;
    for (int i = 0; i < 65; ++i) ASSERT_NE(CLCS_AppendFacet(&facet), nullptr);
    group->facetCount = 0;
    CLCS_FreeSpareFacetBlocks(group);
    EXPECT_EQ(group->facetBlocks, nullptr);
    GRPR_FinishGroup(group);   // no facets: freed and counted
    EXPECT_EQ(gGroupList.count, 0u);
    EXPECT_EQ(gGroupStatistics.discarded, 1u);
    EXPECT_FALSE(Err_Aborted());
}

}  // namespace
