// Shader libraries: loading once per job from the shader folder, the call order and the filtered words the
// library sees, and how the shading calls blend its outputs into a sample.
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/control/Rec.h"
#include "renderengine/control/Rplg.h"
#include "renderengine/control/Scal.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/control/World.h"
#include "renderengine/tests/ControlFileBuilder.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The test library's parameter block (see tests/libraries/TestShader.cpp).
struct Parameters {
    uint32_t attributeWord;
    uint32_t optionWord;
    float colour[3];
    float value;
    float gradient[3];
};

enum TableIndex : int32_t { kIndexShader = 1, kIndexNoShade = 2, kIndexOutside = 3, kIndexMissing = 4 };

class ShaderHostTest : public enginetest::EngineJobTest {
protected:
    void SetUp() override {
        EngineJobTest::SetUp();
        fs::path built = fs::path(std::getenv("SUITE_BINARY_DIR")) / "renderengine" / "testlibs";
        shaders = folder / "Shaders";
        fs::create_directories(shaders);
        fs::create_directories(folder / "job");
        fs::copy_file(built / "test_shader.so", shaders / "Marble.shd");
        fs::copy_file(built / "test_shader_noshade.so", shaders / "Broken.shd");
        fs::copy_file(built / "test_shader.so", folder / "job" / "Marble.shd");
        RPLG_SetLibraryFolders(nullptr, shaders.c_str());

        enginetest::ControlFileBuilder builder(folder);
        builder.Code(ctl::kDelt).Ref(folder / "job" / "unused");
        builder.Code(ctl::kDelt).Ref(shaders / "Marble.shd");
        builder.Code(ctl::kDelt).Ref(shaders / "Broken.shd");
        builder.Code(ctl::kDelt).Ref(folder / "job" / "Marble.shd");
        builder.Code(ctl::kDelt).Ref(shaders / "Missing.shd");
        enginetest::WriteAllBytes(folder / "job" / "Zedivu.ccn", builder.Finish());
        bool exists = false;
        control = ANIO_OpenByName((folder / "job" / "Zedivu.ccn").c_str(), &exists);
        ASSERT_TRUE(exists);
        ASSERT_TRUE(ANIO_LoadControlTable(control));

        log = nullptr;
        SCAL_ResetLibraries();
        gShaderSwitches = {0, true, true, true, false, 0};
        Rec_SetIdentity4d(transform);
        owner = {nullptr, transform, nullptr, 0, 7};
    }
    void TearDown() override {
        SCAL_UnloadLibraries();
        if (logHandle != nullptr) dlclose(logHandle);
        ANIO_DisposeFile(control);
        RPLG_SetLibraryFolders(nullptr, nullptr);
        EngineJobTest::TearDown();
    }

    ShaderInstance* Create(int32_t index, const Parameters& p, float amount = 1.0f, const float* falloff = nullptr) {
        ShaderRecord record;
        Rec_DefaultShader(&record);
        record.amount = amount;
        record.libraryIndex = index;
        record.parameterSize = sizeof p;
        record.parameterData = static_cast<uint8_t*>(Arena_Allocate(sizeof p));
        std::memcpy(record.parameterData, &p, sizeof p);
        MapListHeader* before = owner.mapList;
        SCAL_CreateInstance(control, &owner, &record, falloff);
        EXPECT_EQ(record.parameterData, nullptr);
        MapListHeader* last = owner.mapList;
        while (last != nullptr && last->next != nullptr) last = last->next;
        return last == nullptr || (before != nullptr && last == before) ? nullptr : reinterpret_cast<ShaderInstance*>(last);
    }

    // The library's own log of its calls, reached through a handle on the loaded library.
    std::string Log() {
        if (log == nullptr) {
            logHandle = dlopen((shaders / "Marble.shd").c_str(), RTLD_NOW | RTLD_NOLOAD);
            if (logHandle == nullptr) return "";
            log = static_cast<char*>(dlsym(logHandle, "TestShaderLog"));
        }
        std::string text = log;
        log[0] = 0;
        return text;
    }

    fs::path shaders;
    EngineFile* control = nullptr;
    double transform[16];
    ShaderOwner owner;
    void* logHandle = nullptr;
    char* log = nullptr;
};

TEST_F(ShaderHostTest, LibraryIsCalledInOrderWithFilteredWordsAndItsColourBlendsIntoTheSample) {
    // Ray-traced shaders and the displacement and normal features are off for this frame (render flag 30).
    gShaderSwitches.renderFlags = 1u << 30;
    gShaderSwitches.rayTracedShaders = false;
    Parameters p{0x1, 0x2000 | 0x10000 | 0x40000 | 0x4000, {1.0f, 0.5f, 0.25f}, 0.0f, {0, 0, 0}};
    ShaderInstance* instance = Create(kIndexShader, p, 0.5f);
    ASSERT_NE(instance, nullptr);
    ASSERT_FALSE(Err_Aborted());
    EXPECT_EQ(instance->header.kind, kMapKindShader);
    EXPECT_EQ(instance->call.optionWord, 0x2000u);
    EXPECT_EQ(instance->call.attributeWord, 0x400009u);

    SCAL_InitializeInstance(&owner, instance);
    ShadeSample sample{};
    ShadeContext context{};
    instance->call.sample = &sample;
    SCAL_ShadeSurface(instance, &context);
    EXPECT_EQ(sample.colour[0], 0.5f);
    EXPECT_EQ(sample.colour[1], 0.25f);
    EXPECT_EQ(sample.colour[2], 0.125f);
    SCAL_FinishInstance(instance);
    EXPECT_EQ(Log(),
              "HostInfo host=4f564152 version=2\n"
              "Information size=36\n"
              "Initialize data=1\n"
              "Shade option=2000 attribute=400009\n"
              "Finish\n");
    EXPECT_EQ(instance->libraryFile, nullptr);
}

TEST_F(ShaderHostTest, AFrameStartsItsGroupsShadersWithItsMapsAndFinishesThemAtItsEnd) {
    Parameters p{0x1, 0x2000, {1.0f, 0.5f, 0.25f}, 0.0f, {0, 0, 0}};
    ShaderInstance* instance = Create(kIndexShader, p);
    ASSERT_NE(instance, nullptr);
    Log();
    GRPR_ResetGroups();
    CTRL_ResetLights();
    gWorld.otherPlanes = gWorld.kind2Planes = nullptr;
    RenderGroup* group = GRPR_NewGroup(-1, nullptr, false);
    ASSERT_NE(group, nullptr);
    group->attachments = group->attachmentsTail = &instance->header;
    CACB_Init();

    RFRM_ReadMaps(1);
    EXPECT_FALSE(Err_Aborted());
    EXPECT_EQ(Log(), "Initialize data=1\n");
    EXPECT_NE(instance->call.initialised, 0);
    RFRM_ReleaseMaps();
    EXPECT_EQ(Log(), "Finish\n");
    EXPECT_EQ(instance->call.initialised, 0);
    GRPR_ResetGroups();
}

TEST_F(ShaderHostTest, LibraryLoadsOncePerJobAndIsSharedByInstances) {
    Parameters p{0x1, 0x2000, {1, 1, 1}, 0, {0, 0, 0}};
    ASSERT_NE(Create(kIndexShader, p), nullptr);
    ASSERT_NE(Create(kIndexShader, p), nullptr);
    EXPECT_EQ(SCAL_LibraryCount(), 1);
    auto* first = reinterpret_cast<ShaderInstance*>(owner.mapList);
    auto* second = reinterpret_cast<ShaderInstance*>(owner.mapList->next);
    EXPECT_EQ(first->library, second->library);
    SCAL_FinishInstance(first);
    SCAL_FinishInstance(second);
    SCAL_UnloadLibraries();
    EXPECT_EQ(SCAL_LibraryCount(), 0);
    EXPECT_FALSE(Err_Aborted());
}

TEST_F(ShaderHostTest, BrokenOutsideAndMissingLibrariesAreReportedAndAttachNothing) {
    struct Case {
        int32_t index;
        int32_t kind;
        int32_t number;
    };
    const Case cases[] = {
        {kIndexNoShade, kErrorSystem, kScalLoad},
        {kIndexOutside, kErrorInternal, kScalNotAllowed},
        {kIndexMissing, kErrorInternal, kScalFileMissing},
    };
    for (const Case& c : cases) {
        Err_ResetJobErrors();
        owner.mapList = nullptr;
        Parameters p{0x1, 0x2000, {1, 1, 1}, 0, {0, 0, 0}};
        EXPECT_EQ(Create(c.index, p), nullptr);
        EXPECT_EQ(gJobErrors.libraryCode, kScalCode) << c.index;
        EXPECT_EQ(gJobErrors.kind, c.kind) << c.index;
        EXPECT_EQ(gJobErrors.number, c.number) << c.index;
        EXPECT_EQ(SCAL_LibraryCount(), 0);
    }
}

TEST_F(ShaderHostTest, SwitchesAndPassesDropInstancesOrKinds) {
    Parameters p{0x1, 0x0, {1, 1, 1}, 0, {0, 0, 0}};
    gShaderSwitches.renderFlags = 0x80000000u;   // shaders off for the frame
    EXPECT_EQ(Create(kIndexShader, p), nullptr);
    gShaderSwitches.renderFlags = 0;
    gShaderSwitches.reducedShading = true;         // attribute 0x1 goes, and without 0x1000 the instance goes
    EXPECT_EQ(Create(kIndexShader, p), nullptr);
    p.optionWord = 0x1000;
    ASSERT_NE(Create(kIndexShader, p), nullptr);
    gShaderSwitches.reducedShading = false;
    gShaderSwitches.singleGroupId = 9;             // another group renders alone: only 0x400000 stays
    p.attributeWord = 0x100000;
    p.optionWord = 0;
    EXPECT_EQ(Create(kIndexShader, p), nullptr);
    owner.groupId = 9;
    ASSERT_NE(Create(kIndexShader, p), nullptr);
    EXPECT_FALSE(Err_Aborted());
}

TEST_F(ShaderHostTest, MapKindOneLivesOnlyWhileRenderFlag30IsClear) {
    Parameters p{0x1, 0x0, {1, 1, 1}, 0, {0, 0, 0}};
    ShaderRecord record;
    for (uint32_t flags : {0u, 1u << 30}) {
        gShaderSwitches.renderFlags = flags;
        Rec_DefaultShader(&record);
        record.libraryIndex = kIndexShader;
        record.mapKindWord = 1;
        record.parameterSize = sizeof p;
        record.parameterData = static_cast<uint8_t*>(Arena_Allocate(sizeof p));
        std::memcpy(record.parameterData, &p, sizeof p);
        owner.mapList = nullptr;
        SCAL_CreateInstance(control, &owner, &record, nullptr);
        ASSERT_NE(owner.mapList, nullptr);
        EXPECT_EQ(reinterpret_cast<ShaderInstance*>(owner.mapList)->call.mapKindWord, flags == 0 ? 1 : 0);
    }
}

TEST_F(ShaderHostTest, FalloffScalesTheAmountAndEndsTheCallAtItsDistance) {
    const float falloff[3] = {2.0f, 0.0f, 0.0f};
    Parameters p{0x1, 0x2000, {1.0f, 1.0f, 1.0f}, 0, {0, 0, 0}};
    ShaderInstance* instance = Create(kIndexShader, p, 1.0f, falloff);
    ASSERT_NE(instance, nullptr);
    SCAL_InitializeInstance(&owner, instance);
    ShadeContext context{};
    ShadeSample sample{};
    sample.position[0] = 1.5;
    instance->call.sample = &sample;
    SCAL_ShadeSurface(instance, &context);
    EXPECT_EQ(sample.colour[0], 0.25f);
    Log();
    sample = ShadeSample{};
    sample.position[0] = -2.0;
    SCAL_ShadeSurface(instance, &context);
    EXPECT_EQ(sample.colour[0], 0.0f);
    EXPECT_EQ(Log(), "");   // not called
    SCAL_FinishInstance(instance);
}

TEST_F(ShaderHostTest, CoverageTestNormalAndQueriesOutsideACall) {
    Parameters p{0x1, 0x1000, {0, 0, 0}, 0.4f, {0, 0, 0}};
    ShaderInstance* instance = Create(kIndexShader, p, 1.0f);
    ASSERT_NE(instance, nullptr);
    SCAL_InitializeInstance(&owner, instance);
    ShadeContext context{};
    context.ambient[0] = 0.3f;
    ShadeSample sample{};
    instance->call.sample = &sample;
    EXPECT_FALSE(SCAL_TestCoverage(instance, &context));
    instance->call.amount = 0.5f;                  // 0.4 x 0.5 + 0.5 = 0.7
    EXPECT_TRUE(SCAL_TestCoverage(instance, &context));
    EXPECT_EQ(instance->call.optionWord, 0x1000u); // the words are put back
    EXPECT_EQ(instance->call.additive1[0], 0.3f);  // the shader's light query got the ambient step
    instance->call.amount = 0.0f;
    Log();
    EXPECT_TRUE(SCAL_TestCoverage(instance, &context));
    EXPECT_EQ(Log(), "");

    // A gradient of zero leaves the normal exactly as it was, not even renormalised.
    float n[3] = {0.0f, 0.0f, 2.0f};
    instance->call.amount = 1.0f;
    SCAL_ShadeNormal(instance, &context, &n[0], &n[1], &n[2]);
    EXPECT_EQ(n[2], 2.0f);
    SCAL_FinishInstance(instance);

    float colour[3] = {1, 1, 1};
    double distance = 5.0, direction[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    SCAL_TraceRay(colour, &distance, direction, origin);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(distance, 0.0);
}

// A light read with intensity 0.5 and colour 0.8 keeps 0.4 as its colour; the shader's query answers that
// colour and the falloff factor apart, without taking the intensity a second time.
TEST_F(ShaderHostTest, TheLightQueryAppliesTheLightsIntensityOnce) {
    Parameters p{0x1, 0x1000, {0, 0, 0}, -2.0f, {0, 0, 0}};
    ShaderInstance* instance = Create(kIndexShader, p, 1.0f);
    ASSERT_NE(instance, nullptr);
    SCAL_InitializeInstance(&owner, instance);

    LightRecord light{};
    light.backDirection[2] = -1.0;
    light.intensity = 0.5f;
    for (float& c : light.colour) c = 0.8f * light.intensity;
    light.falloffFlags = 0x4;          // inverse square
    light.falloffConstant = 25.0f;  // 25 / 10^2 at the sample
    light.cachedObjectIdentity = &light;
    FrameLights saved = gLights;
    gLights.first = &light;

    ShadeContext context{};
    context.lightAccess = 1;
    context.sample.position[2] = 10.0;  // 10 in front of the light at the eye, facing it
    context.sample.objectIdentity = &context;
    const float normal[3] = {0.0f, 0.0f, -1.0f};
    std::memcpy(context.lightTestFloats, normal, sizeof normal);
    ShadeSample sample{};
    instance->call.sample = &sample;
    SCAL_ShadeSurface(instance, &context);
    gLights = saved;
    EXPECT_FLOAT_EQ(instance->call.additive1[1], 0.4f);
    EXPECT_FLOAT_EQ(instance->call.additive1[2], 0.25f);
    SCAL_FinishInstance(instance);
}

TEST_F(ShaderHostTest, GradientPerturbsTheNormalThroughTheFrame) {
    Parameters p{0x1, 0x10000, {0, 0, 0}, 0, {1.0f, 0.0f, 0.0f}};
    ShaderInstance* instance = Create(kIndexShader, p, 1.0f);
    ASSERT_NE(instance, nullptr);
    SCAL_InitializeInstance(&owner, instance);
    ShadeContext context{};
    float n[3] = {0.0f, 0.0f, 1.0f};
    SCAL_ShadeNormal(instance, &context, &n[0], &n[1], &n[2]);
    // n - (1, 0, 0), normalised.
    EXPECT_FLOAT_EQ(n[0], -0.70710677f);
    EXPECT_FLOAT_EQ(n[2], 0.70710677f);
    SCAL_FinishInstance(instance);
}

// Shader records on an object's map list, run by the shading kernel: a shader that takes over the lighting runs
// once, and a second one that also wants it finds the lighting taken and does not run.
TEST_F(ShaderHostTest, KernelRunsShaderRecordsUntilOneTakesOverTheLighting) {
    const FrameCamera savedCamera = gCamera;
    const ShadeFrame savedFrame = gShadeFrame;
    gCamera.parallel = true;
    gCamera.generalProjection = false;
    gCamera.projectionScale = gCamera.projectionScaleInverse = 1.0;
    gCamera.unprojectX = gCamera.unprojectY = 1.0;
    for (int i = 0; i < 256; ++i) ByteToUnit[i] = float(i) * (1.0f / 255.0f);
    gShadeFrame = ShadeFrame{};
    std::vector<FacetAttribute> table(64);
    gFacetAttributeTable = table.data();
    gFacetAttributeCapacity = uint32_t(table.size());

    const Parameters takesLighting{0x1, 0x2000 | 0x1, {1.0f, 0.5f, 0.25f}, 0.0f, {0, 0, 0}};
    ShaderInstance* first = Create(kIndexShader, takesLighting);
    ShaderInstance* second = Create(kIndexShader, takesLighting);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    SCAL_InitializeInstance(&owner, first);
    SCAL_InitializeInstance(&owner, second);
    // A placement whose homogeneous row gives w = 0 sends the coordinates to the origin.
    first->call.projective = 1;
    std::memset(first->call.placement, 0, sizeof first->call.placement);
    first->call.placement[0] = first->call.placement[5] = first->call.placement[10] = 1.0f;
    first->call.texturePoint[0] = 9.0f;

    auto object = std::make_unique<RenderGroup>();
    object->shadingLevel = 2;          // lit
    object->aaGrid = 1;
    object->aaGridFloat = 1.0f;
    object->renderFlags = 0x200;       // lit after its secondary rays
    object->attributes.alpha4 = 1.0f;  // opaque
    Rec_SetIdentity4d(object->inverseTransform);
    object->attachments = owner.mapList;
    double v[3][3] = {{0.5, 0.5, 5.0}, {7.5, 0.5, 5.0}, {0.5, 7.5, 5.0}};
    FacetRecord facet{};
    facet.flags = 2;
    facet.group = object.get();
    facet.colour[0] = 255;
    for (int i = 0; i < 3; ++i) facet.vertices[i] = v[i];
    facet.screenPlane[2] = 5.0;
    auto context = std::make_unique<ShadeContext>();
    context->facet = &facet;
    Log();
    Shade_PrepareFacet(context.get());
    ASSERT_EQ(context->lit, 1);
    Shade_ShadeSample(context.get(), 3, 2, 3, 2);
    EXPECT_FALSE(Err_Aborted()) << enginetest::KeptMessage();

    EXPECT_EQ(Log(), "Shade option=2001 attribute=400009\n");
    for (float c : first->call.texturePoint) EXPECT_EQ(c, 0.0f);
    // The shader's colour stands: no lights are added after it.
    const uint8_t expected[4] = {255, 255, 128, 64};
    uint32_t word;
    std::memcpy(&word, expected, 4);
    EXPECT_EQ(context->resultColour, word);

    object->attachments = nullptr;
    SCAL_FinishInstance(first);
    SCAL_FinishInstance(second);
    gFacetAttributeTable = nullptr;
    gFacetAttributeCapacity = 0;
    gShadeFrame = savedFrame;
    gCamera = savedCamera;
}

}  // namespace
