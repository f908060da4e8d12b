// Lens-effect plug-ins: the flare pixel rule, the flare strength of a frame, and one plug-in run in its
// calling order, driven as the frame drives it.
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/post/Lens.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/control/Rplg.h"
#include "renderengine/control/World.h"
#include "renderengine/tests/ControlFileBuilder.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(LensFlarePixel, AddsOntoCoveredEmptyAndPartlyCoveredPixels) {
    struct Case {
        uint8_t pixel[4];
        uint32_t flare;
        uint8_t expected[4];
    };
    const Case cases[] = {
        {{0, 10, 20, 30}, 0x000000, {0, 10, 20, 30}},           // no flare: untouched
        {{0, 0, 0, 0}, 0xC80000, {200, 255, 0, 0}},             // onto nothing: coverage from the flare
        {{255, 200, 200, 200}, 0x646464, {255, 255, 255, 255}}, // full pixel: channels add and saturate
        {{128, 100, 0, 0}, 0x000010, {128, 100, 0, 31}},        // the sums stay under the coverage
        {{100, 100, 0, 0}, 0xFF0000, {255, 255, 0, 0}},         // a brighter flare raises the coverage
    };
    for (const Case& c : cases) {
        uint8_t pixel[4];
        std::memcpy(pixel, c.pixel, 4);
        LENS_AddFlarePixel(pixel, c.flare);
        EXPECT_EQ(std::memcmp(pixel, c.expected, 4), 0)
            << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]) << " " << int(pixel[3]);
    }
}

class LensEffectTest : public enginetest::EngineJobTest {
protected:
    void SetUp() override {
        EngineJobTest::SetUp();
        savedLights = gLights;
        savedFogType = gWorld.fogType;
        gLights = FrameLights{};
        gWorld.fogType = 0;
        std::memset(&light, 0, sizeof light);
        std::memset(&lens, 0, sizeof lens);
        light.lensEffect = &lens;
        lens.header.instance = &light;
        gLights.lensEffects = &light;
    }
    void TearDown() override {
        gLights = savedLights;
        gWorld.fogType = savedFogType;
        EngineJobTest::TearDown();
    }
    FrameLights savedLights;
    int32_t savedFogType = 0;
    LightRecord light;
    LensEffectRecord lens;
};

TEST_F(LensEffectTest, FlareStrengthFollowsIntensityAndFalloffOnlyWhenAsked) {
    struct Case {
        uint32_t flags;
        double distance;
        float intensity;
        bool off;
    };
    const Case cases[] = {
        {(1u << 6) | (1u << 12) | 1u, 10.0, 0.0f, true},   // beyond the falloff: no flare
        {(1u << 6) | (1u << 12) | 1u, 2.5, 1.0f, false},   // 2 x (1 - 2.5 x 0.2)
        {(1u << 6) | 1u, 10.0, 1.0f, false},               // the light's strength does not scale this flare
    };
    for (const Case& c : cases) {
        light.flags = c.flags;
        light.falloffFlags = 0;
        light.position[2] = c.distance;
        light.intensity = 2.0f;
        light.range = 5.0f;
        light.falloffConstant = 0.2f;
        LENS_PrepareFlares();
        ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
        EXPECT_EQ(lens.flareIntensity, c.intensity) << c.distance;
        EXPECT_EQ((light.falloffFlags & 2) != 0, c.off) << c.distance;
    }
}

TEST_F(LensEffectTest, PluginRunSendsInitThenFiniAroundTheFlareSetUp) {
    fs::path built = fs::path(std::getenv("SUITE_BINARY_DIR")) / "renderengine" / "testlibs";
    fs::path plugIns = folder / "Plugins";
    fs::create_directories(plugIns);
    fs::copy_file(built / "test_flare_plugin.so", plugIns / "Flare.plf");
    fs::copy_file(built / "test_plugin_noentry.so", plugIns / "NoEntry.plf");
    RPLG_SetLibraryFolders(plugIns.c_str(), nullptr);
    void* keep = dlopen((plugIns / "Flare.plf").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(keep, nullptr);
    auto* calls = static_cast<uint32_t*>(dlsym(keep, "TestFlareCalls"));
    auto* count = static_cast<int32_t*>(dlsym(keep, "TestFlareCallCount"));

    enginetest::ControlFileBuilder builder(folder);
    builder.Code(ctl::kDelt).Ref(folder / "unused");
    builder.Code(ctl::kDelt).Ref(plugIns / "Flare.plf");
    builder.Code(ctl::kDelt).Ref(plugIns / "NoEntry.plf");
    enginetest::WriteAllBytes(folder / "flares.ccn", builder.Finish());
    bool exists = false;
    gCtrl.stream = ANIO_OpenByName((folder / "flares.ccn").c_str(), &exists);
    ASSERT_TRUE(exists && ANIO_LoadControlTable(gCtrl.stream));

    uint32_t image[4] = {};
    EngineRect rect{0, 0, 2, 2, 2, 2};
    light.flags = 1u << 6;
    light.position[2] = 10.0;
    lens.pluginIndex = 1;
    // The flare's set-up needs the light projected onto the frame, which this build cannot do yet: the run
    // stops with that error, and the plug-in still gets FINI after INIT.
    EXPECT_FALSE(LENS_RunFlarePlugin(&light, image, rect));
    ASSERT_EQ(*count, 2);
    EXPECT_EQ(calls[0], FourCC("INIT"));
    EXPECT_EQ(calls[1], FourCC("FINI"));
    EXPECT_TRUE(Err_Aborted());
    EXPECT_EQ(gJobErrors.libraryCode, FourCC("CLCS"));
    EXPECT_EQ(lens.pluginFile, nullptr);

    Err_ResetJobErrors();
    lens.pluginIndex = 2;   // a library without an entry point
    EXPECT_FALSE(LENS_RunFlarePlugin(&light, image, rect));
    EXPECT_EQ(gJobErrors.libraryCode, kLensCode);
    EXPECT_EQ(gJobErrors.number, kLensLoad);
    EXPECT_EQ(gJobErrors.kind, kErrorSystem);

    ANIO_DisposeFile(gCtrl.stream);
    gCtrl.stream = nullptr;
    RPLG_SetLibraryFolders(nullptr, nullptr);
    dlclose(keep);
}

TEST_F(LensEffectTest, FlareImageOfAPassWithoutFlaresIsEmptyAndLeavesBandsAlone) {
    FrameSettings saved = gFrame;
    gFrame.width = 3;
    gFrame.height = 2;
    gFrame.frameRect = EngineRect{0, 0, 2, 3, 3, 2};
    gFrame.gammaBOn = false;
    light.flags = (1u << 6) | (1u << 13);   // a glow-pass flare: not drawn in the overlay pass
    LENS_RenderFlares(0);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    ASSERT_NE(LENS_FlareFile(0), nullptr);
    EXPECT_EQ(fs::file_size(ANIO_FullPath(LENS_FlareFile(0))), 24u);   // 3 x 2 values of 4 bytes
    uint8_t row0[12] = {255, 1, 2, 3}, row1[12] = {};
    uint8_t* rows[2] = {row0, row1};
    LENS_CompositeFlares(rows, EngineRect{0, 0, 2, 3, 3, 2});
    EXPECT_EQ(row0[1], 1);
    EXPECT_EQ(row1[0], 0);
    LENS_CloseFlareFile(0);
    EXPECT_EQ(LENS_FlareFile(0), nullptr);
    gFrame = saved;
}

}  // namespace
