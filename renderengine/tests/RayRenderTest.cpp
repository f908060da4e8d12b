// A ray-traced frame rendered band by band into a native image file and read back by the independent reader:
// a mirror in front of a wall, lit by ambient light only.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/internal/Anio.h"
#include "renderengine/internal/Cmra.h"
#include "renderengine/internal/Light.h"
#include "renderengine/internal/Out.h"
#include "renderengine/internal/Rayt.h"
#include "renderengine/internal/Rlop.h"
#include "renderengine/internal/World.h"
#include "renderengine/tests/RayTestScene.h"

namespace {

namespace fs = std::filesystem;
using raytest::Point;

std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

class RayRenderTest : public raytest::RaySceneTest {
protected:
    uint64_t Budget() const override { return uint64_t(16) << 20; }

    void SetUp() override {
        RaySceneTest::SetUp();
        CMRA_InitEngine();
        gGeneratorState = 1;
        Out_Reset();
        savedLights = gLights;
        savedWorld = gWorld;
        savedCamera = gCamera;
        savedSettings = gSettings;
        gLights = FrameLights{};
        gWorld = FrameWorld{};
        gWorld.backgroundColour[0] = 255;
        gWorld.worldValue = 1.0f;
        gWorld.depthScale = 1e-9;
        gCamera.parallel = true;
        gCamera.generalProjection = false;
        gCamera.nearDistance = 1.0;
        gCamera.projectionScale = gCamera.projectionScaleInverse = 1.0;
        gCamera.pixelRatio = gCamera.pixelRatioInverse = 1.0;
        gSettings.rtReflectionAllowed = gSettings.rtRefractionAllowed = gSettings.rtShadowAllowed = true;
        // The attribute table the frame set-up sizes for the frame's most demanding facet.
        savedSetUp = gFrameSetUp;
        table.resize(64);
        gFrameSetUp.layerTable = reinterpret_cast<uint8_t*>(table.data());
        gFrameSetUp.layerWords = int32_t(table.size());
    }
    void TearDown() override {
        GRPR_FreeAllGroups();
        gGroupList = GroupList{};
        gFacetTable = FacetTable{};
        Out_Reset();
        gLights = savedLights;
        gWorld = savedWorld;
        gCamera = savedCamera;
        gSettings = savedSettings;
        gFrameSetUp = savedSetUp;
        gFacetAttributeTable = nullptr;
        gFacetAttributeCapacity = 0;
        RaySceneTest::TearDown();
    }

    // The facets' screen planes and covered rows for the parallel camera of scale 1 (screen = camera x, y; the
    // depth value is z), as the frame set-up leaves them.
    void ScreenPlanes(RenderGroup* g) {
        g->renderFlags |= kObjectScanConverted;
        for (uint32_t i = 0; i < g->facetCount; ++i) {
            FacetRecord* f = CLCS_FacetAt(g, i);
            const double* n = f->cameraPlane;
            f->screenPlane[0] = -n[0] / n[2], f->screenPlane[1] = -n[1] / n[2], f->screenPlane[2] = -n[3] / n[2];
            double lo = 1e9, hi = -1e9;
            for (int k = 0; k < RAYT_FacetCorners(f); ++k) {
                double y = static_cast<const double*>(f->vertices[k])[1];
                lo = std::min(lo, y), hi = std::max(hi, y);
            }
            f->firstRow = int32_t(std::floor(lo)) + 1;
            f->lastRow = int32_t(std::floor(hi));
        }
    }

    // Renders the frame and answers its pixels (0xAARRGGBB) as the independent reader decodes them.
    std::vector<uint32_t> Render(uint32_t recursion) {
        // Ray traced (render level 4), colour, no anti-aliasing, 32 x 32 pixels.
        RFRM_SetRenderOptions(4, 1u << 2, 3, 32, 32, 0, 255, 1.0f);
        gFrame.layerMode = gFrame.glows = gFrame.layersSampledSeparately = false;
        EXPECT_TRUE(gFrame.rayTracing);
        gImageOutput.bits = 32;
        gImageOutput.frame = gFrame.frameRect;
        RAYT_BeginFrame(recursion, 10);
        const fs::path path = folder / "ball.ovd";
        std::error_code ignored;
        fs::remove(path, ignored);
        EngineFile* file = ANIO_OpenByName(path.c_str(), nullptr);
        RLOP_RenderFrame(file);
        ANIO_DisposeFile(file);
        RAYT_ResetFrameState();
        std::vector<uint32_t> pixels;
        EXPECT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
        if (Err_Aborted()) return pixels;
        const std::string reader =
            std::string(std::getenv("SUITE_SOURCE_DIR")) + "/renderengine/tests/read_native_image.py";
        const std::string out = Shell("/usr/bin/python3 " + reader + " " + path.string() + " 2>&1");
        const size_t at = out.find("pixels ");
        EXPECT_NE(at, std::string::npos) << out;
        if (at == std::string::npos) return pixels;
        const std::string hex = out.substr(at + 7, out.find('\n', at) - at - 7);
        for (size_t i = 0; i + 8 <= hex.size(); i += 8) pixels.push_back(uint32_t(std::stoul(hex.substr(i, 8), nullptr, 16)));
        return pixels;
    }

    FrameLights savedLights{};
    FrameWorld savedWorld{};
    FrameCamera savedCamera{};
    EngineSettings savedSettings{};
    std::vector<FacetAttribute> table;
    FrameSetUp savedSetUp{};
};

TEST_F(RayRenderTest, AMirrorShowsTheSkyOnlyWhenRaysCanBeTraced) {
    for (int i = 0; i < 256; ++i) ByteToUnit[i] = float(i) * 0.003921569f;
    const uint8_t background[4] = {255, 51, 102, 204};
    // A red wall behind a black mirror that faces the camera and fills the middle of the frame.
    RenderGroup* wall = Group({{{-16, -16, 20}, {16, -16, 20}, {16, 16, 20}, {-16, 16, 20}}});
    wall->shadingLevel = 2;
    wall->renderFlags |= 0x200;   // lit after its secondary rays
    wall->attributes = AttributeBlock{};
    wall->attributes.alpha1 = wall->attributes.alpha2 = wall->attributes.alpha4 = 1.0f;
    const uint8_t red[4] = {255, 230, 40, 40}, black[4] = {255, 0, 0, 0};
    std::memcpy(CLCS_FacetAt(wall, 0)->colour, red, 4);
    RenderGroup* mirror = Group({{{-8, -8, 10}, {8, -8, 10}, {8, 8, 10}, {-8, 8, 10}}});
    mirror->shadingLevel = 2;
    mirror->renderFlags |= 0x200;
    mirror->attributes = AttributeBlock{};
    mirror->attributes.alpha1 = mirror->attributes.alpha2 = mirror->attributes.alpha4 = 1.0f;
    for (float& c : mirror->attributes.rgb5) c = 1.0f;
    std::memcpy(CLCS_FacetAt(mirror, 0)->colour, black, 4);
    ScreenPlanes(wall);
    ScreenPlanes(mirror);
    gLights.ambientSum[0] = gLights.ambientSum[1] = gLights.ambientSum[2] = 1.0f;

    auto render = [&](uint32_t recursion, bool reflects) {
        mirror->shadeFlags = reflects ? kSampleReflects : 0;
        std::memcpy(gWorld.backgroundColour, background, 4);
        return Render(recursion);
    };
    std::vector<uint32_t> plain = render(3, false);
    std::vector<uint32_t> noRecords = render(0, true);
    std::vector<uint32_t> traced = render(3, true);
    ASSERT_EQ(plain.size(), 32u * 32u);
    EXPECT_EQ(noRecords, plain);
    auto at = [](const std::vector<uint32_t>& image, int32_t x, int32_t y) { return image[size_t(y * 32 + x)]; };
    EXPECT_EQ(at(plain, 16, 16), 0xFF000000u);               // the black mirror
    EXPECT_EQ(at(traced, 16, 16), 0xFF3366CCu);              // the sky it looks back into
    EXPECT_EQ(at(traced, 3, 3), at(plain, 3, 3));            // the wall beside it is the same
    EXPECT_EQ((at(traced, 3, 3) >> 16) & 0xFF, 230u);
}

}  // namespace
