// Facet checks before projection: lens-effect lights hidden by facets (points and discs), the candidate lights
// of a group, whole groups dropped off screen, and facets shaded once for flat groups.
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/scene/Clip.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/scene/Occlude.h"
#include "renderengine/control/Rec.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/scene/Surface.h"
#include "renderengine/control/World.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

using Point = std::array<double, 3>;

class FacetChecksTest : public enginetest::EngineJobTest {
protected:
    void SetUp() override {
        EngineJobTest::SetUp();
        savedCamera = gCamera;
        savedWindow = gRenderWindow;
        savedLights = gLights;
        savedFrame = gGroupFrame;
        savedFog = gWorld.fogType;
        savedDepthPass = gFrame.depthPass;
        gCamera.nearDistance = 1.0;
        gCamera.parallel = false;
        gCamera.projectionScale = 100.0;
        gCamera.generalProjection = false;
        gCamera.clipPlane = false;
        gRenderWindow = {0, 0, 100, 100};
        gGroupFrame.rayTracing = false;
        gFrame.depthPass = false;
        gWorld.fogType = 0;
        for (int i = 0; i < 256; ++i) ByteToUnit[i] = float(i) * 0.003921569f;   // as the engine tables have it
        gLights.lensEffects = nullptr;
        gLights.visibleLensEffects = 0;
        CLCS_ResetFrameClipping();
        CLCS_ResetSurfaceStatistics();
        Rec_BuildDefaultRecords();
        GRPR_ResetGroups();
    }
    void TearDown() override {
        GRPR_FreeAllGroups();
        gCamera = savedCamera;
        gRenderWindow = savedWindow;
        gLights = savedLights;
        gGroupFrame = savedFrame;
        gWorld.fogType = savedFog;
        gFrame.depthPass = savedDepthPass;
        EngineJobTest::TearDown();
    }

    // Lens-effect lights, all candidates, linked in order; lens records with a sample box over the screen.
    void Lights(std::vector<Point> positions, float radius = 0.0f) {
        lights.assign(positions.size(), LightRecord{});
        lenses.assign(positions.size(), LensEffectRecord{});
        for (size_t i = 0; i < positions.size(); ++i) {
            LightRecord& l = lights[i];
            l.index = int32_t(i);
            l.flags = 1u << 7;
            l.auxValue = radius;
            std::memcpy(l.position, positions[i].data(), sizeof l.position);
            l.lensEffect = &lenses[i];
            lenses[i].screenBounds[0] = lenses[i].screenBounds[1] = -1000.0f;
            lenses[i].screenBounds[2] = lenses[i].screenBounds[3] = 1000.0f;
            l.nextLensEffect = i + 1 < positions.size() ? &lights[i + 1] : nullptr;
        }
        gLights.lensEffects = lights.empty() ? nullptr : &lights[0];
        gLights.visibleLensEffects = uint32_t(lights.size());
    }
    bool Hidden(size_t i) const { return (lights[i].falloffFlags & 2) != 0 && (lights[i].flags & (1u << 7)) == 0; }

    // A group holding the given camera-space quads (and triangles), flat shading off.
    RenderGroup* Group(const std::vector<std::vector<Point>>& facets) {
        RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
        g->renderFlags |= kGroupVisible;
        GRPR_SettleGroup(g, 0);
        g->shadingLevel = 3;
        for (const auto& facet : facets) {
            uint32_t first = g->vertexCount;
            for (const Point& p : facet) std::memcpy(CLCS_AppendVertex(g), p.data(), sizeof(double) * 3);
            FacetRecord f{};
            f.group = g;
            f.flags = uint32_t(facet.size() - 1);
            for (size_t i = 0; i < facet.size(); ++i) f.vertices[i] = CLCS_VertexAt(g, first + uint32_t(i));
            CLCS_AppendFacet(&f);
        }
        return g;
    }
    static std::vector<Point> Square(double x0, double y0, double size, double z) {
        return {{x0, y0, z}, {x0 + size, y0, z}, {x0 + size, y0 + size, z}, {x0, y0 + size, z}};
    }

    std::vector<LightRecord> lights;
    std::vector<LensEffectRecord> lenses;
    FrameCamera savedCamera;
    RenderWindow savedWindow;
    FrameLights savedLights;
    GroupFrameValues savedFrame;
    int32_t savedFog;
    bool savedDepthPass;
};

TEST_F(FacetChecksTest, PointInFacetOverTheFan) {
    std::vector<Point> quad = {{0, 0, 5}, {4, 0, 5}, {4, 4, 5}, {0, 4, 5}};
    FacetRecord f{};
    f.flags = 3;
    for (int i = 0; i < 4; ++i) f.vertices[i] = quad[size_t(i)].data();
    struct Case {
        Point p;
        bool inside;
    } cases[] = {
        {{1, 3, 5}, true},     // in the second triangle of the fan
        {{3, 1, 5}, true},     // in the first
        {{4, 4, 5}, true},     // a corner counts
        {{0, 2, 5}, true},     // so does an edge
        {{4.01, 2, 5}, false},
        {{-1, -1, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p[0] << "," << c.p[1]);
        EXPECT_EQ(CLCS_PointInFacet(&f, 2, c.p.data()), c.inside);
    }
    // A facet seen along x keeps z and y.
    std::vector<Point> side = {{1, 0, 4}, {1, 4, 4}, {1, 4, 8}, {1, 0, 8}};
    for (int i = 0; i < 4; ++i) f.vertices[i] = side[size_t(i)].data();
    Point in = {1, 2, 6}, out = {1, 2, 9};
    EXPECT_TRUE(CLCS_PointInFacet(&f, 0, in.data()));
    EXPECT_FALSE(CLCS_PointInFacet(&f, 0, out.data()));
}

TEST_F(FacetChecksTest, PointLightsHiddenOnlyBehindTheFacet) {
    // Behind the square, in front of it, beside it, and on a sight line parallel to a side facet.
    Lights({{1, 1, 10}, {1, 1, 4}, {30, 30, 10}, {0, -5, 6}});
    RenderGroup* g = Group({Square(0, 0, 4, 5)});
    CLCS_CalcExtents(g);
    ASSERT_TRUE(CLCS_FindOcclusionCandidates(g));
    EXPECT_TRUE(CLCS_OccludeByFacet(CLCS_FacetAt(g, 0)));
    EXPECT_TRUE(Hidden(0));
    EXPECT_FALSE(Hidden(1));
    EXPECT_FALSE(Hidden(2));
    EXPECT_EQ(gLights.visibleLensEffects, 3u);

    // The sight line of the last light runs parallel to a facet in the plane x = 0.5 that it passes.
    std::vector<Point> edge = {{0.5, -8, 4}, {0.5, 0, 4}, {0.5, 0, 8}, {0.5, -8, 8}};
    FacetRecord f{};
    f.flags = 3;
    for (int i = 0; i < 4; ++i) f.vertices[i] = edge[size_t(i)].data();
    EXPECT_TRUE(CLCS_OccludeByFacet(&f));
    EXPECT_FALSE(Hidden(3));
}

TEST_F(FacetChecksTest, DiscSamplesAddUpAcrossFacets) {
    Lights({{2, 2, 10}}, 0.5f);
    // Four samples around the light; the left two lie behind one square, the right two behind the other.
    std::vector<float> samples = {1.8f, 2, 10, 1.9f, 2, 10, 2.1f, 2, 10, 2.2f, 2, 10};
    lenses[0].samples = samples.data();
    lenses[0].sampleCount = lenses[0].visibleCount = 4;
    RenderGroup* g = Group({Square(0, 0, 1, 5), Square(1, 0, 2, 5)});
    // Left half: x from 0 to 1 at z = 5 covers sight lines x/z up to 0.2.
    CLCS_CalcExtents(g);
    ASSERT_TRUE(CLCS_FindOcclusionCandidates(g));
    EXPECT_TRUE(CLCS_OccludeByFacet(CLCS_FacetAt(g, 0)));
    EXPECT_FALSE(Hidden(0));
    EXPECT_EQ(lenses[0].visibleCount, 2u);
    EXPECT_FALSE(CLCS_OccludeByFacet(CLCS_FacetAt(g, 1)));
    EXPECT_TRUE(Hidden(0));
    EXPECT_EQ(lenses[0].visibleCount, 0u);
    EXPECT_EQ(gLights.visibleLensEffects, 0u);
}

TEST_F(FacetChecksTest, CandidatesByBoxMaskAndAttribute) {
    // Straight behind the box, beside it (the sight line misses the box), and inside the box's shadow but masked.
    Lights({{4, 4, 10}, {40, 1, 10}, {5, 5, 12}});
    RenderGroup* g = Group({Square(1, 1, 3, 5)});
    uint32_t mask = 1u << (31 - 2);
    g->lightMask = &mask;
    CLCS_CalcExtents(g);
    EXPECT_EQ(g->bounds[0], 1.0f);
    EXPECT_EQ(g->bounds[4], 4.0f);
    EXPECT_NE(g->renderFlags & kGroupExtentsKnown, 0u);
    ASSERT_TRUE(CLCS_FindOcclusionCandidates(g));
    EXPECT_EQ(CLCS_OcclusionCandidates(), &lights[0]);
    EXPECT_EQ(lights[0].nextCandidate, nullptr);
    g->lightMask = nullptr;

    // A group whose attributes say it hides nothing keeps every light.
    g->attributes.word1 |= kAttributesNoOcclusion;
    CLCS_CheckFacets(g);
    EXPECT_FALSE(Hidden(0));
    EXPECT_EQ(g->facetCount, 1u);
    g->attributes.word1 = 0;
    CLCS_CheckFacets(g);
    EXPECT_TRUE(Hidden(0));
    EXPECT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
}

TEST_F(FacetChecksTest, GroupsOffScreenLoseTheirFacets) {
    Lights({{-50, -50, 10}});   // a light the group cannot hide keeps the group an occluder
    RenderGroup* off = Group({Square(-40, -40, 4, 5), Square(-30, -40, 4, 5)});
    CLCS_CheckFacets(off);
    EXPECT_EQ(off->facetCount, 0u);

    RenderGroup* on = Group({Square(0, 0, 4, 5), Square(-40, -40, 4, 5)});
    CLCS_CheckFacets(on);
    EXPECT_EQ(on->facetCount, 2u);   // single facets off screen are the surface pass's to drop

    // A facet wholly before the near plane goes; with ray tracing only degenerate ones do.
    RenderGroup* near = Group({Square(0, 0, 4, 0.5), {{0, 0, 5}, {1, 1, 5}, {2, 2, 5}}, Square(0, 0, 4, 5)});
    CLCS_CheckFacets(near);
    EXPECT_EQ(near->facetCount, 2u);
    gGroupFrame.rayTracing = true;
    RenderGroup* traced = Group({Square(0, 0, 4, 0.5), {{0, 0, 5}, {1, 1, 5}, {2, 2, 5}}, Square(0, 0, 4, 5)});
    CLCS_CheckFacets(traced);
    EXPECT_EQ(traced->facetCount, 2u);
    EXPECT_EQ(CLCS_FacetAt(traced, 0)->vertices[0], CLCS_VertexAt(traced, 0));
    EXPECT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
}

TEST_F(FacetChecksTest, ExtentsBoxOnScreen) {
    const float inView[6] = {0, 0, 5, 4, 4, 9};
    const float aside[6] = {-40, -40, 5, -30, -30, 9};
    const float behind[6] = {0, 0, -9, 4, 4, 0.5f};
    const float crossing[6] = {0, 0, -5, 4, 4, 5};   // cut at the near plane, still in view
    EXPECT_TRUE(CLCS_BoxOnScreen(inView, nullptr));
    EXPECT_FALSE(CLCS_BoxOnScreen(aside, nullptr));
    EXPECT_FALSE(CLCS_BoxOnScreen(behind, nullptr));
    EXPECT_TRUE(CLCS_BoxOnScreen(crossing, nullptr));
    double move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 40, 40, 0, 1};
    EXPECT_TRUE(CLCS_BoxOnScreen(aside, move));
}

// Group culling: a group whose extents (under its transform) show nowhere in the render window takes no part
// when culling is asked for and allowed; one in view, or with culling not allowed, stays.
TEST_F(FacetChecksTest, GroupCullingDropsAGroupWhollyOutsideTheView) {
    const bool savedAllowed = gSettings.cullGroupsAllowed, savedRayTracing = gFrame.rayTracing;
    gFrame.rayTracing = false;
    struct Case { float bounds[6]; double shiftX; bool allowed; int32_t request; bool visible; };
    const Case cases[] = {
        {{0, 0, 5, 4, 4, 9}, 0, true, 1, true},           // in view
        {{-40, -40, 5, -30, -30, 9}, 0, true, 1, false},  // aside: culled
        {{-40, -40, 5, -30, -30, 9}, 40, true, 1, true},  // its transform brings it into view
        {{-40, -40, 5, -30, -30, 9}, 0, false, 1, true},  // culling not allowed
        {{-40, -40, 5, -30, -30, 9}, 0, true, 0, true},   // not asked for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bounds[0]) + " shift " + std::to_string(c.shiftX));
        gSettings.cullGroupsAllowed = c.allowed;
        RenderGroup g{};
        std::memcpy(g.bounds, c.bounds, sizeof g.bounds);
        Rec_SetIdentity4d(g.transform);
        g.transform[12] = g.transform[13] = c.shiftX;
        g.renderFlags = kGroupVisible;
        GRPR_SettleFlags(&g, c.request);
        EXPECT_EQ((g.renderFlags & kGroupVisible) != 0, c.visible);
    }
    gSettings.cullGroupsAllowed = savedAllowed;
    gFrame.rayTracing = savedRayTracing;
    EXPECT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
}

class FlatShadeTest : public FacetChecksTest {};

TEST_F(FlatShadeTest, FacetsWithoutNormalKeepTheirColour) {
    RenderGroup g{};
    std::vector<Point> collinear = {{0, 0, 5}, {1, 1, 5}, {2, 2, 5}};
    FacetRecord f{};
    f.group = &g;
    f.flags = 2;
    for (int i = 0; i < 3; ++i) f.vertices[i] = collinear[size_t(i)].data();
    const uint8_t colour[4] = {200, 10, 20, 30};
    std::memcpy(f.colour, colour, 4);
    CLCS_FlatShadeFacet(&g, &f);
    EXPECT_EQ(std::memcmp(f.colour, colour, 4), 0);
    // Points are left alone unless the group shades them.
    FacetRecord p = f;
    p.flags = 0;
    CLCS_FlatShadeFacet(&g, &p);
    EXPECT_EQ(std::memcmp(p.colour, colour, 4), 0);
    EXPECT_FALSE(Err_Aborted());
}

TEST_F(FlatShadeTest, FogWithoutNormalStoresTheSampleAndSetsTheSurface) {
    gWorld.fogType = 1;
    RenderGroup g{};
    g.shadeFlags = 1u << 21;   // opaque; fog shading itself is not asked for
    std::vector<Point> collinear = {{0, 0, 5}, {1, 1, 5}, {2, 2, 5}};
    FacetRecord f{};
    f.flags = 2;
    for (int i = 0; i < 3; ++i) f.vertices[i] = collinear[size_t(i)].data();
    const uint8_t colour[4] = {0, 255, 51, 0};
    std::memcpy(f.colour, colour, 4);
    CLCS_FlatShadeFacet(&g, &f);
    EXPECT_FLOAT_EQ(g.attributes.alpha1, 1.0f);
    EXPECT_FLOAT_EQ(g.attributes.rgb1[0], 1.0f);
    EXPECT_FLOAT_EQ(g.attributes.rgb1[1], 0.2f);
    EXPECT_EQ(f.colour[0], 255);   // the sample starts opaque
    EXPECT_FALSE(Err_Aborted());
}

TEST_F(FlatShadeTest, LightingShadesTheFacetOnceAtItsCentre) {
    RenderGroup g{};
    std::vector<Point> square = Square(0, 0, 4, 5);
    FacetRecord f{};
    f.flags = 3;
    for (int i = 0; i < 4; ++i) f.vertices[i] = square[size_t(i)].data();
    const uint8_t colour[4] = {255, 200, 100, 50};
    std::memcpy(f.colour, colour, 4);
    // A distant light of half strength straight from the eye: the cosine is 1 and nothing else adds.
    LightRecord light{};
    light.flags = kLightDistant;
    light.backDirection[2] = -1.0;
    light.colour[0] = light.colour[1] = light.colour[2] = 0.5f;
    light.intensity = 0.5f;
    gLights.first = &light;
    CLCS_FlatShadeFacet(&g, &f);
    gLights.first = nullptr;
    EXPECT_FALSE(Err_Aborted());
    const uint8_t lit[4] = {255, 100, 50, 25};
    EXPECT_EQ(std::memcmp(f.colour, lit, 4), 0) << int(f.colour[1]) << " " << int(f.colour[2]) << " " << int(f.colour[3]);
}

}  // namespace
