// A ray-traced frame rendered band by band into a native image file and read back by the independent reader:
// a mirror in front of a wall, lit by ambient light only.
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Light.h"
#include "renderengine/output/Out.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/control/World.h"
#include "renderengine/tests/RayTestScene.h"

namespace {

namespace fs = std::filesystem;
using raytest::Point;
using raytest::Ball;

using enginetest::Shell;


class RayRenderTest : public raytest::RaySceneTest {
protected:
    uint64_t Budget() const override { return uint64_t(16) << 20; }

    void SetUp() override {
        RaySceneTest::SetUp();
        CMRA_InitEngine();
        gGroupFrame.rayTracing = true;   // the groups keep their camera-space corners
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


TEST_F(RayRenderTest, AGlassBallShowsTheWallBehindItUpsideDownAsInItsReviewedImage) {
    for (int i = 0; i < 256; ++i) ByteToUnit[i] = float(i) * 0.003921569f;
    // A wall, red on the left and blue on the right, in ambient light only.
    RenderGroup* wall = Group({{{-16, -16, 20}, {0, -16, 20}, {0, 16, 20}, {-16, 16, 20}},
                               {{0, -16, 20}, {16, -16, 20}, {16, 16, 20}, {0, 16, 20}}});
    wall->shadingLevel = 2;
    wall->renderFlags |= 0x200;   // lit after its secondary rays
    wall->attributes = AttributeBlock{};
    wall->attributes.alpha1 = wall->attributes.alpha2 = wall->attributes.alpha4 = 1.0f;
    const uint8_t red[4] = {255, 230, 40, 40}, blue[4] = {255, 40, 40, 230};
    std::memcpy(CLCS_FacetAt(wall, 0)->colour, red, 4);
    std::memcpy(CLCS_FacetAt(wall, 1)->colour, blue, 4);
    // A smooth ball of clear glass (index 1.5) whose transparency passes through a filter colour.
    const Point centre = {0, 0, 10};
    RenderGroup* glass = Group(Ball(centre, 6, 3), true);
    glass->shadingLevel = 2;
    glass->renderFlags |= 0x8000;
    glass->shadeFlags = kSampleRefracts;
    glass->attributes = AttributeBlock{};
    glass->attributes.alpha1 = glass->attributes.alpha2 = 1.0f;
    glass->attributes.value2 = 1.5f;
    for (uint32_t i = 0; i < glass->facetCount; ++i) {
        FacetRecord* f = CLCS_FacetAt(glass, i);
        f->colour[0] = 255;
        for (int k = 0; k < 3; ++k) {
            auto* v = static_cast<uint8_t*>(f->vertices[k]);
            const double* p = RAYT_VertexPosition(v);
            float n[3];
            for (int c = 0; c < 3; ++c) n[c] = float((p[c] - centre[size_t(c)]) / 6.0);
            std::memcpy(v + glass->normalOffset, n, sizeof n);
        }
    }
    ScreenPlanes(wall);
    ScreenPlanes(glass);
    gLights.ambientSum[0] = gLights.ambientSum[1] = gLights.ambientSum[2] = 1.0f;

    std::vector<uint32_t> traced = Render(6);
    ASSERT_EQ(traced.size(), 32u * 32u);
    std::string ppm = "P6\n32 32\n255\n";
    for (uint32_t p : traced) ppm += {char(p >> 16), char(p >> 8), char(p)};
    const std::vector<uint8_t> image(ppm.begin(), ppm.end());
    if (const char* keep = std::getenv("RAYT_KEEP_RENDER")) enginetest::WriteAllBytes(keep, image);
    EXPECT_TRUE(image == enginetest::ReadAllBytes(fs::path(std::getenv("SUITE_SOURCE_DIR")) /
                                                  "renderengine/tests/golden/glass_ball_frame.ppm"))
        << "differs from the reviewed image";
    auto at = [&](const std::vector<uint32_t>& pixels, int32_t x, int32_t y) { return pixels[size_t(y * 32 + x)]; };
    auto redOf = [](uint32_t p) { return (p >> 16) & 0xFF; };
    auto blueOf = [](uint32_t p) { return p & 0xFF; };
    EXPECT_GT(redOf(at(traced, 3, 16)), blueOf(at(traced, 3, 16)));     // beside the ball: the wall as it is
    EXPECT_GT(blueOf(at(traced, 13, 16)), redOf(at(traced, 13, 16)));   // through it: the halves swapped
    EXPECT_GT(redOf(at(traced, 19, 16)), blueOf(at(traced, 19, 16)));

    // Without ray records the clear ball shows nothing of what lies behind it.
    std::vector<uint32_t> flat = Render(0);
    ASSERT_EQ(flat.size(), 32u * 32u);
    EXPECT_EQ(at(flat, 3, 16), at(traced, 3, 16));
    EXPECT_EQ(redOf(at(flat, 13, 16)) + blueOf(at(flat, 13, 16)), 0u);
}

}  // namespace
