// Procedural shaders met by traced rays: a shader on the surface a ray hits colours the ray, and a shader on a
// transparent surface that a shadow ray crosses runs on its own copy without disturbing the shadow search.
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Light.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/control/Rplg.h"
#include "renderengine/control/Scal.h"
#include "renderengine/tests/ControlFileBuilder.h"
#include "renderengine/tests/RayTestScene.h"

namespace {

namespace fs = std::filesystem;
using raytest::Point;

// The test library's parameter block (see tests/libraries/TestShader.cpp).
struct Parameters {
    uint32_t attributeWord;
    uint32_t optionWord;
    float colour[3];
    float value;
    float gradient[3];
};

class RayShaderTest : public raytest::RaySceneTest {
protected:
    void SetUp() override {
        RaySceneTest::SetUp();
        savedLights = gLights;
        gLights = FrameLights{};
        for (int i = 0; i < 256; ++i) ByteToUnit[i] = float(i) * 0.003921569f;
        fs::path built = fs::path(std::getenv("SUITE_BINARY_DIR")) / "renderengine" / "testlibs";
        shaders = folder / "Shaders";
        fs::create_directories(shaders);
        fs::create_directories(folder / "job");
        fs::copy_file(built / "test_shader.so", shaders / "Marble.shd");
        RPLG_SetLibraryFolders(nullptr, shaders.c_str());
        enginetest::ControlFileBuilder builder(folder);
        builder.Code(ctl::kDelt).Ref(folder / "job" / "unused");
        builder.Code(ctl::kDelt).Ref(shaders / "Marble.shd");
        enginetest::WriteAllBytes(folder / "job" / "Zedivu.ccn", builder.Finish());
        bool exists = false;
        control = ANIO_OpenByName((folder / "job" / "Zedivu.ccn").c_str(), &exists);
        ASSERT_TRUE(exists);
        ASSERT_TRUE(ANIO_LoadControlTable(control));
        SCAL_ResetLibraries();
        savedSwitches = gShaderSwitches;
        gShaderSwitches = {0, true, true, true, false, 0};
        Rec_SetIdentity4d(transform);
    }
    void TearDown() override {
        for (ShaderInstance* instance : instances) SCAL_FinishInstance(instance);
        SCAL_UnloadLibraries();
        if (logHandle != nullptr) dlclose(logHandle);
        ANIO_DisposeFile(control);
        RPLG_SetLibraryFolders(nullptr, nullptr);
        gShaderSwitches = savedSwitches;
        gLights = savedLights;
        RaySceneTest::TearDown();
    }

    // A shader of the test library on the group's map list, ready for the frame.
    ShaderInstance* AttachShader(RenderGroup* g, const Parameters& p, float amount) {
        ShaderOwner owner = {nullptr, transform, nullptr, 0, 7};
        ShaderRecord record;
        Rec_DefaultShader(&record);
        record.amount = amount;
        record.libraryIndex = 1;
        record.parameterSize = sizeof p;
        record.parameterData = static_cast<uint8_t*>(Arena_Allocate(sizeof p));
        std::memcpy(record.parameterData, &p, sizeof p);
        SCAL_CreateInstance(control, &owner, &record, nullptr);
        auto* instance = reinterpret_cast<ShaderInstance*>(owner.mapList);
        EXPECT_NE(instance, nullptr);
        if (instance == nullptr) return nullptr;
        SCAL_InitializeInstance(&owner, instance);
        g->attachments = owner.mapList;
        instances.push_back(instance);
        return instance;
    }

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
    std::vector<ShaderInstance*> instances;
    void* logHandle = nullptr;
    char* log = nullptr;
    ShaderFrameSwitches savedSwitches{};
    FrameLights savedLights{};
};

std::vector<Point> Square(double half, double z) {
    return {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
}

TEST_F(RayShaderTest, AShaderOnTheSurfaceARayHitsGivesTheRayItsColour) {
    RenderGroup* g = Group({Square(2, 5)});
    g->attributes.alpha2 = g->attributes.alpha4 = 1.0f;
    Parameters p{0x1, 0x2000, {1.0f, 0.5f, 0.25f}, 0.0f, {0, 0, 0}};   // gives a colour
    ASSERT_NE(AttachShader(g, p, 0.5f), nullptr);
    ASSERT_FALSE(Err_Aborted());
    Log();
    RAYT_BeginFrame(2, 10);
    RayRecord ray = raytest::Ray({0, 0, 0}, {0, 0, 1}, gRayt.sceneSize);
    ASSERT_TRUE(RAYT_FindNearestHit(&ray));
    RAYT_ShadeHit(&ray);
    ASSERT_FALSE(Err_Aborted());
    EXPECT_FLOAT_EQ(ray.sample.colour[0], 0.5f);
    EXPECT_FLOAT_EQ(ray.sample.colour[1], 0.25f);
    EXPECT_FLOAT_EQ(ray.sample.colour[2], 0.125f);
    EXPECT_NE(Log().find("Shade"), std::string::npos);
    // The instance's slots are the band's again afterwards.
    EXPECT_EQ(instances[0]->call.sample, nullptr);
}

TEST_F(RayShaderTest, AShaderOnATransparentBlockerRunsWithoutDisturbingTheShadowRay) {
    RenderGroup* blocker = Group({Square(2, 5)});
    blocker->renderFlags |= 0x8000;   // transparent through its filter colour
    blocker->shadeFlags = 0x200;      // casts shadows
    blocker->attributes.alpha4 = 0.5f;
    for (float& c : blocker->attributes.rgb4) c = 1.0f;
    Parameters p{0x1, 0x0, {0.2f, 0.2f, 0.2f}, 0.0f, {0, 0, 0}};
    ASSERT_NE(AttachShader(blocker, p, 1.0f), nullptr);
    RAYT_BeginFrame(2, 10);
    Log();
    LightRecord light{};
    light.colourAtPoint[0] = light.colourAtPoint[1] = light.colourAtPoint[2] = 1.0f;
    ShadeSample s{};
    s.position[2] = 10.0;
    double target[3] = {0, 0, 0};
    float colour[3] = {1, 1, 1};
    RayRecord* shadow = RAYT_ShadowRay();
    EXPECT_TRUE(RAYT_CastShadowRay(&s, &light, s.position, target, colour));
    EXPECT_FLOAT_EQ(colour[0], 1.0f);   // half opaque with a white filter: all of the light passes
    EXPECT_NE(Log().find("Shade"), std::string::npos);
    EXPECT_EQ(shadow->direction[2], -10.0);
    EXPECT_EQ(instances[0]->call.sample, nullptr);
}

}  // namespace
