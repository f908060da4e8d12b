// A frame with a volume light rendered band by band: the glow pass fills the pixels where no surface hides the
// volume, and a surface in front of the volume hides it.
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/output/Out.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/control/World.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using enginetest::KeptMessage;
using enginetest::Shell;

constexpr uint32_t kNoAntiAliasing = 1u << 2;

class VolumeFrameTest : public enginetest::EngineJobTest {
protected:
    uint64_t Budget() const override { return uint64_t(8) << 20; }
    void SetUp() override {
        EngineJobTest::SetUp();
        CMRA_InitEngine();
        gGeneratorState = 1;
        Out_Reset();
        GRPR_ResetGroups();
        gLights = FrameLights{};
        gWorld = FrameWorld{};
        gWorld.backgroundColour[0] = 255;
        gWorld.depthScale = 1e-9;
        gCamera.parallel = true;
        gCamera.generalProjection = false;
        gCamera.nearDistance = 1.0;
        gCamera.projectionScale = gCamera.projectionScaleInverse = 1.0;
        gCamera.pixelRatio = gCamera.pixelRatioInverse = 1.0;
        gCamera.farUnprojectX = gCamera.farUnprojectY = 1.0;
    }
    void TearDown() override {
        GRPR_FreeAllGroups();
        gGroupList = GroupList{};
        gFacetTable = FacetTable{};
        gLights = FrameLights{};
        Out_Reset();
        EngineJobTest::TearDown();
    }
    void Frame(int32_t width, int32_t height) {
        RFRM_SetRenderOptions(4, kNoAntiAliasing, 1, width, height, 0, 255, 1.0f);
        gFrame.layerMode = gFrame.glows = gFrame.layersSampledSeparately = false;
        gImageOutput.bits = 32;
        gImageOutput.floatDepth = false;
        gImageOutput.frame = gFrame.frameRect;
    }
    // An opaque square at depth `depth` over the samples -half..half.
    void Square(double half, double depth, std::array<uint8_t, 4> colour) {
        RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
        GRPR_SettleGroup(g, 0);
        g->renderFlags |= kGroupVisible | kObjectScanConverted;
        g->shadingLevel = 1;
        const double corners[4][3] = {
            {-half, -half, depth}, {half, -half, depth}, {half, half, depth}, {-half, half, depth}};
        FacetRecord f{};
        f.group = g;
        f.flags = 3;
        std::memcpy(f.colour, colour.data(), 4);
        for (int i = 0; i < 4; ++i) {
            std::memcpy(CLCS_AppendVertex(g), corners[i], sizeof corners[i]);
            f.vertices[i] = CLCS_VertexAt(g, uint32_t(i));
        }
        f.screenPlane[2] = depth;
        f.firstRow = int32_t(std::floor(-half)) + 1;
        f.lastRow = int32_t(std::floor(half));
        CLCS_AppendFacet(&f);
    }
    std::vector<uint32_t> Render() {
        const fs::path path = folder / "frame.ovd";
        std::error_code ignored;
        fs::remove(path, ignored);
        EngineFile* file = ANIO_OpenByName(path.c_str(), nullptr);
        RLOP_RenderFrame(file);
        ANIO_DisposeFile(file);
        std::vector<uint32_t> pixels;
        if (Err_Aborted()) return pixels;
        const std::string reader =
            std::string(std::getenv("SUITE_SOURCE_DIR")) + "/renderengine/tests/read_native_image.py";
        const std::string out = Shell("/usr/bin/python3 " + reader + " " + path.string() + " 2>&1");
        const size_t at = out.find("pixels ");
        EXPECT_NE(at, std::string::npos) << out;
        if (at == std::string::npos) return pixels;
        const std::string hex = out.substr(at + 7, out.find('\n', at) - at - 7);
        for (size_t i = 0; i + 8 <= hex.size(); i += 8)
            pixels.push_back(uint32_t(std::stoul(hex.substr(i, 8), nullptr, 16)));
        return pixels;
    }
    LightRecord light{};
    VolumeRecord volume{};
};

TEST_F(VolumeFrameTest, VolumeShowsWhereNoSurfaceHidesIt) {
    // A red volume of density 0.6 around a light at depth 30, wide enough that every line of sight of the
    // parallel camera passes within its inner radius.
    light.position[2] = 30.0;
    light.flags = kLightVolume;
    volume.innerRadius = 6.0f;
    volume.outerRadius = 7.0f;
    volume.density = 0.6f;
    volume.innerColour[0] = 1.0f;
    volume.flags = kVolumeRGBGradient;
    volume.gradientExponent = 1.0f;
    light.volume = &volume;
    gLights.first = &light;
    gLights.count = 1;
    gLights.lightVolumesOn = gLights.glowPassOn = true;
    Frame(8, 8);
    Square(0.5, 5, {255, 0, 200, 0});   // in front of the volume: hides it
    Square(3.5, 50, {255, 0, 0, 200});  // behind the volume: seen through it
    std::vector<uint32_t> px = Render();
    ASSERT_EQ(px.size(), 64u) << KeptMessage();
    EXPECT_TRUE(gShadeFrame.lightGlows);
    // Where nothing else is seen: red over 0.6 of the pixel (the layer's colour (round(0.6 x 4080) + 8) >> 4
    // over a filter of 0.4).
    EXPECT_EQ(px[0] >> 24, 0x99u) << std::hex << px[0];
    EXPECT_NEAR(double(px[0] >> 16 & 0xff), 255.0, 1.0) << std::hex << px[0];
    EXPECT_EQ(px[0] & 0xffff, 0u) << std::hex << px[0];
    // The near square hides the volume; the far one is seen through it, dimmed to 0.4 of its blue, with the
    // volume's red in front.
    EXPECT_EQ(px[4 * 8 + 4], 0xff00c800u);
    for (const int at : {1 * 8 + 1, 6 * 8 + 6}) {
        const uint32_t behind = px[size_t(at)];
        EXPECT_EQ(behind >> 16 & 0xff, 0x99u) << std::hex << behind;
        EXPECT_NEAR(double(behind & 0xff), 200 * 0.4, 2.0) << std::hex << behind;
    }

    // A volume off to one side is seen only by the lines of sight that pass it: the camera is parallel, so each
    // sub-sample looks straight along z from its own place on the eye plane.
    light.position[0] = 3.0;
    volume.innerRadius = 0.5f;
    volume.outerRadius = 0.75f;
    GRPR_FreeAllGroups();
    GRPR_ResetGroups();
    Frame(8, 8);
    px = Render();
    ASSERT_EQ(px.size(), 64u) << KeptMessage();
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) EXPECT_EQ(px[size_t(j * 8 + i)] != 0, i == 7 && j == 4) << i << " " << j;
}

}  // namespace
