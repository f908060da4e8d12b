// Rays that shading asks for: shadow rays through transparent and range-limited blockers, area-light probes, the
// media a sample starts in, a shader's own ray, the shading of ray hits, and refraction through a glass slab.
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/control/Light.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/control/World.h"
#include "renderengine/tests/RayTestScene.h"

namespace {

using raytest::Point;
using raytest::Ball;

constexpr uint32_t kTransparent = 0x8000;      // render flag: transparency through a filter colour
constexpr uint32_t kCastsShadows = 0x200;      // shading flag

std::vector<Point> Square(double half, double z, double x0 = 0.0) {
    return {{x0 - half, -half, z}, {x0 + half, -half, z}, {x0 + half, half, z}, {x0 - half, half, z}};
}

class RayShadingTest : public raytest::RaySceneTest {
protected:
    void SetUp() override {
        RaySceneTest::SetUp();
        savedLights = gLights;
        savedWorld = gWorld;
        savedGenerator = gGeneratorState;
        for (int i = 0; i < 256; ++i) ByteToUnit[i] = float(i) * 0.003921569f;
        gLights = FrameLights{};
        gFrame.grid = 1;
        gFrame.rayTracing = true;
        gWorld.worldValue = 1.0f;
        const uint8_t background[4] = {255, 51, 102, 204};
        std::memcpy(gWorld.backgroundColour, background, 4);
        owner = Group({});
        owner->aaGrid = 1;
    }
    void TearDown() override {
        gLights = savedLights;
        gWorld = savedWorld;
        gGeneratorState = savedGenerator;
        RaySceneTest::TearDown();
    }

    void BeginFrame(uint32_t recursion) {
        RAYT_BeginFrame(recursion, 10);
        ASSERT_FALSE(Err_Aborted());
    }

    // A primary sample at a point of `owner`, looking from the viewer at the origin.
    ShadeSample Primary(const Point& at, const float normal[3]) {
        ShadeSample s{};
        s.hitObject = owner;
        surface = owner->attributes;
        s.surfaceValues = &surface;
        for (int k = 0; k < 3; ++k) s.position[k] = at[size_t(k)];
        double length = std::sqrt(at[0] * at[0] + at[1] * at[1] + at[2] * at[2]);
        for (int k = 0; k < 3; ++k) s.view[k] = float(-at[size_t(k)] / length), s.normal[k] = normal[k];
        s.viewDistance = float(length);
        s.subSampleFactor = 1.0f;
        return s;
    }

    LightRecord Light(const Point& position, uint32_t flags) {
        LightRecord l{};
        for (int k = 0; k < 3; ++k) l.position[k] = position[size_t(k)];
        l.flags = flags;
        l.colourAtPoint[0] = l.colourAtPoint[1] = l.colourAtPoint[2] = 1.0f;
        return l;
    }

    RenderGroup* owner = nullptr;
    AttributeBlock surface{};
    FrameLights savedLights{};
    FrameWorld savedWorld{};
    uint32_t savedGenerator = 1;
};

// --- Shadow rays ------------------------------------------------------------------------------------------------

TEST_F(RayShadingTest, BlockersDimTheLightByWhatTheyLetThrough) {
    RenderGroup* blocker = Group({Square(2, 5)});
    BeginFrame(2);
    uint32_t excluded = 1u << 31;   // light index 0
    struct Case {
        bool casts, transparent, exclude;
        float opacity;
        float filter[3];
        bool arrives;
        float colour[3];
        const char* what;
    };
    const Case cases[] = {
        {true, false, false, 1, {0, 0, 0}, false, {0, 0, 0}, "opaque"},
        {false, false, false, 1, {0, 0, 0}, true, {1, 1, 1}, "casts no shadows"},
        {true, false, true, 1, {0, 0, 0}, true, {1, 1, 1}, "excludes the light"},
        {true, true, false, 0.5f, {1, 1, 1}, true, {1, 1, 1}, "half opaque, white filter: all passes"},
        {true, true, false, 1, {0.25f, 0, 0}, true, {0.5f, 0, 0}, "a dark filter is brightened by 1/sqrt(0.25)"},
        {true, true, false, 0, {0, 0, 0}, true, {1, 1, 1}, "fully clear"},
    };
    for (const Case& c : cases) {
        blocker->renderFlags = (blocker->renderFlags & ~kTransparent) | (c.transparent ? kTransparent : 0);
        blocker->shadeFlags = c.casts ? kCastsShadows : 0;
        blocker->lightMask = c.exclude ? &excluded : nullptr;
        blocker->attributes.alpha4 = c.opacity;
        std::memcpy(blocker->attributes.rgb4, c.filter, sizeof c.filter);
        LightRecord light = Light({0, 0, 0}, 0);
        float normal[3] = {0, 0, -1};
        ShadeSample s = Primary({0, 0, 10}, normal);
        double target[3] = {0, 0, 0};
        float colour[3] = {1, 1, 1};
        EXPECT_EQ(RAYT_CastShadowRay(&s, &light, s.position, target, colour), c.arrives) << c.what;
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(colour[k], c.colour[k]) << c.what;
    }
    blocker->lightMask = nullptr;
}

TEST_F(RayShadingTest, ALightWithAShadowReachCutsItsRayAndWeakensNearBlockersWithDistance) {
    RenderGroup* blocker = Group({Square(2, 5)});
    blocker->shadeFlags = kCastsShadows;
    BeginFrame(2);
    struct Case {
        float reach, falloff;
        bool arrives;
        float kept;
    };
    const Case cases[] = {
        {4.0f, 0.25f, true, 1.0f},          // the blocker lies 5 away: beyond the reach
        {8.0f, 0.125f, true, 0.625f},       // opacity 1 - 5/8
        {100.0f, 0.0001f, false, 0.0f},     // 0.0005 of the light is left: below the cut-off
    };
    for (const Case& c : cases) {
        LightRecord light = Light({0, 0, 0}, kLightShadowReach);
        light.shadowValue = c.reach;
        light.shadowValueFactor = c.falloff;
        float normal[3] = {0, 0, -1};
        ShadeSample s = Primary({0, 0, 10}, normal);
        double target[3] = {0, 0, 0};
        float colour[3] = {1, 1, 1};
        EXPECT_EQ(RAYT_CastShadowRay(&s, &light, s.position, target, colour), c.arrives) << c.reach;
        EXPECT_FLOAT_EQ(colour[0], c.kept) << c.reach;
    }
    // Without the reach every surface up to the light counts, and a light dimmed below 0.001 is blocked.
    LightRecord light = Light({0, 0, 0}, 0);
    float normal[3] = {0, 0, -1};
    ShadeSample s = Primary({0, 0, 10}, normal);
    double target[3] = {0, 0, 0};
    float colour[3] = {1, 1, 1};
    EXPECT_FALSE(RAYT_CastShadowRay(&s, &light, s.position, target, colour));
}

TEST_F(RayShadingTest, ParallelLightsAreTracedFromOneSceneSizeAway) {
    RenderGroup* blocker = Group({Square(2, 5)});
    blocker->shadeFlags = kCastsShadows;
    Group({Square(1, 9)});
    BeginFrame(2);
    LightRecord light = Light({0, 0, 0}, kLightParallel);
    light.backDirection[2] = -1.0;   // towards the light
    float normal[3] = {0, 0, -1};
    ShadeSample s = Primary({0, 0, 10}, normal);
    EXPECT_FALSE(RAYT_TraceShadowRay(&s, &light));
    light.backDirection[2] = 1.0;
    light.colourAtPoint[0] = light.colourAtPoint[1] = light.colourAtPoint[2] = 1.0f;
    EXPECT_TRUE(RAYT_TraceShadowRay(&s, &light));
    EXPECT_FLOAT_EQ(light.colourAtPoint[1], 1.0f);
}

TEST_F(RayShadingTest, AreaLightsProbeThirteenTimesAndSampleDenselyOnlyInThePenumbra) {
    RenderGroup* half = Group({{{-50, -50, 5}, {0, -50, 5}, {0, 50, 5}, {-50, 50, 5}}});   // covers x <= 0
    half->shadeFlags = kCastsShadows;
    BeginFrame(2);
    const float radius = 0.5f, spacing = 0.5f;
    const int32_t grid = 4;
    struct Result {
        bool arrived;
        float kept;
        uint64_t rays;
        uint32_t seedBefore;
    };
    auto shade = [&](const Point& at, bool probes) {
        LightRecord light = Light({at[0], at[1], 0}, kLightArea);
        light.softShadowValue = radius;
        light.softShadowSamples = grid;
        light.softShadowFactor = spacing;
        light.softShadowMode = probes ? 1 : 0;
        float normal[3] = {0, 0, -1};
        ShadeSample s = Primary(at, normal);
        Result r{false, 0.0f, gRayt.shadowRays, gGeneratorState};
        r.arrived = RAYT_TraceShadowRay(&s, &light);
        r.kept = light.colourAtPoint[0];
        r.rays = gRayt.shadowRays - r.rays;
        return r;
    };
    // The jittered positions of the dense phase that fall inside the disk, drawn from the job's generator.
    auto inside = [&](uint32_t seed) {
        uint64_t count = 0;
        double b0 = -1.0;
        for (int32_t row = 0; row < grid; ++row, b0 += spacing) {
            double a0 = -1.0;
            for (int32_t column = 0; column < grid; ++column, a0 += spacing) {
                seed = seed * 1103515245u + 12345u;
                double u = seed / 4294967296.0;
                seed = seed * 1103515245u + 12345u;
                double v = seed / 4294967296.0;
                double a = (u * spacing + a0) * radius, b = (v * spacing + b0) * radius;
                count += a * a + b * b < double(radius) * radius ? 1 : 0;
            }
        }
        return count;
    };
    Result lit = shade({20, 0, 10}, true);
    EXPECT_TRUE(lit.arrived);
    EXPECT_FLOAT_EQ(lit.kept, 1.0f);
    EXPECT_EQ(lit.rays, 13u);
    Result hidden = shade({-20, 0, 10}, true);
    EXPECT_FALSE(hidden.arrived);
    EXPECT_FLOAT_EQ(hidden.kept, 0.0f);
    EXPECT_EQ(hidden.rays, 13u);
    // On the blocker's edge the centre and the first rim probe (straight up) are blocked, the second is not.
    Result penumbra = shade({0, 0, 10}, true);
    EXPECT_TRUE(penumbra.arrived);
    EXPECT_EQ(penumbra.rays, 3u + inside(penumbra.seedBefore));
    EXPECT_GT(penumbra.kept, 0.0f);
    EXPECT_LT(penumbra.kept, 1.0f);
    Result dense = shade({20, 0, 10}, false);   // without probes always dense
    EXPECT_EQ(dense.rays, inside(dense.seedBefore));
    EXPECT_FLOAT_EQ(dense.kept, 1.0f);
}

TEST_F(RayShadingTest, TheShadowRecordIsKeptApartFromTheRayStack) {
    RenderGroup* blocker = Group({Square(2, 5)});
    blocker->shadeFlags = kCastsShadows;
    BeginFrame(0);   // no reflection or refraction ray at all
    EXPECT_EQ(RAYT_TakeRay(), nullptr);
    LightRecord light = Light({0, 0, 0}, 0);
    float normal[3] = {0, 0, -1};
    ShadeSample s = Primary({0, 0, 10}, normal);
    EXPECT_FALSE(RAYT_TraceShadowRay(&s, &light));
    EXPECT_FLOAT_EQ(light.colourAtPoint[2], 0.0f);
}

// --- Media and a shader's ray -----------------------------------------------------------------------------------

std::vector<std::vector<Point>> Box(const Point& lo, const Point& hi) {
    auto p = [&](int x, int y, int z) { return Point{x ? hi[0] : lo[0], y ? hi[1] : lo[1], z ? hi[2] : lo[2]}; };
    return {{p(0, 0, 0), p(1, 0, 0), p(1, 1, 0), p(0, 1, 0)}, {p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1)},
            {p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1)}, {p(0, 1, 0), p(1, 1, 0), p(1, 1, 1), p(0, 1, 1)},
            {p(0, 0, 0), p(0, 1, 0), p(0, 1, 1), p(0, 0, 1)}, {p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1)}};
}

TEST_F(RayShadingTest, ASampleStartsInsideEveryObjectThatEnclosesTheViewer) {
    RenderGroup* glass = Group(Box({-1, -1, -1}, {1, 1, 1}));
    glass->attributes.value2 = 1.5f;
    RenderGroup* behind = Group(Box({-1, -1, -4}, {1, 1, -2}));   // behind the viewer, crossed twice
    behind->attributes.value2 = 1.2f;
    BeginFrame(2);
    float normal[3] = {0, 0, -1};
    ShadeSample s = Primary({0, 0, 1}, normal);
    RAYT_InitMediaStack(&s);
    const RaySampleFields& f = gRayt.primary;
    ASSERT_EQ(f.current.count, 1u);
    EXPECT_EQ(f.current.entries[1].object, glass);
    EXPECT_FLOAT_EQ(f.mediumIndex, 1.0f);   // the sample's own index starts as the world's
    EXPECT_EQ(f.working.count, 0u);
    EXPECT_EQ(gRayt.depth, 0u);
    // The surface about to be crossed is left behind: the working list no longer holds the glass.
    s.hitObject = glass;
    RAYT_PrepareRefractedStack(&s);
    EXPECT_EQ(f.working.count, 0u);
}

TEST_F(RayShadingTest, ASceneInFrontOfTheViewerLeavesTheSampleInTheWorldMedium) {
    Group(Box({-1, -1, 2}, {1, 1, 4}));
    gWorld.worldValue = 1.1f;
    BeginFrame(2);
    float normal[3] = {0, 0, -1};
    ShadeSample s = Primary({0, 0, 2}, normal);
    RAYT_InitMediaStack(&s);
    EXPECT_EQ(gRayt.primary.current.count, 0u);
    EXPECT_FLOAT_EQ(RAYT_TopIndex(&gRayt.primary.current), 1.1f);
    EXPECT_FLOAT_EQ(gRayt.primary.weight, 1.0f);
}

TEST_F(RayShadingTest, AShadersRayReportsItsDistanceInLengthsOfItsDirection) {
    Group({Square(2, 5)});
    BeginFrame(1);
    float normal[3] = {0, 0, -1};
    ShadeSample s = Primary({0, 0, 1}, normal);
    RAYT_InitMediaStack(&s);
    float colour[3];
    double distance = -1.0;
    const double origin[3] = {0, 0, 0};
    const double twice[3] = {0, 0, 2};
    RAYT_TraceForShader(&s, colour, &distance, twice, origin);
    EXPECT_DOUBLE_EQ(distance, 2.5);
    const double away[3] = {0, 0, -1};
    RAYT_TraceForShader(&s, colour, &distance, away, origin);
    EXPECT_DOUBLE_EQ(distance, 0.0);
    EXPECT_FLOAT_EQ(colour[0], 51 * 0.003921569f);   // the background
    EXPECT_FLOAT_EQ(colour[2], 204 * 0.003921569f);
    // Every record in use: black at distance 0.
    ASSERT_NE(RAYT_TakeRay(), nullptr);
    RAYT_TraceForShader(&s, colour, &distance, twice, origin);
    EXPECT_EQ(distance, 0.0);
    EXPECT_EQ(colour[2], 0.0f);
    RAYT_GiveBackRay();
}

// --- Shading hits -----------------------------------------------------------------------------------------------

TEST_F(RayShadingTest, AHitOnAFacetsBackFacesTheRayAndSmoothNormalsAgainstTheFacetAreReversed) {
    RenderGroup* g = Group({{{-3, -3, 5}, {3, -3, 5}, {0, 3, 5}}}, true);
    g->renderFlags &= ~kGroupNormalSlot;   // first without vertex normals
    BeginFrame(1);
    RayRecord ray = raytest::Ray({0, -1, 10}, {0, 0, -1}, 100);
    ASSERT_TRUE(RAYT_FindNearestHit(&ray));
    RAYT_ShadeHit(&ray);
    EXPECT_FLOAT_EQ(ray.sample.normal[2], 1.0f);   // the facet's normal faces the viewer at the origin
    EXPECT_FLOAT_EQ(ray.sample.view[2], 1.0f);
    EXPECT_FLOAT_EQ(ray.sample.viewDistance, 5.0f);
    EXPECT_EQ(ray.sample.rayTraced, 1);

    // Vertex normals: the second points against the facet's normal and is turned before the sum.
    g->renderFlags |= kGroupNormalSlot;
    const float normals[3][3] = {{0.6f, 0, -0.8f}, {-0.6f, 0, 0.8f}, {0, 0, -1}};
    FacetRecord* f = CLCS_FacetAt(g, 0);
    for (int i = 0; i < 3; ++i)
        std::memcpy(static_cast<uint8_t*>(f->vertices[i]) + g->normalOffset, normals[i], sizeof normals[i]);
    ray = raytest::Ray({0, -1, 0}, {0, 0, 1}, 100);   // the centroid
    ASSERT_TRUE(RAYT_FindNearestHit(&ray));
    RAYT_ShadeHit(&ray);
    float expected[3] = {0.4f, 0.0f, -2.6f / 3.0f};
    float length = std::sqrt(expected[0] * expected[0] + expected[2] * expected[2]);
    EXPECT_NEAR(ray.sample.normal[0], expected[0] / length, 1e-5);
    EXPECT_NEAR(ray.sample.normal[2], expected[2] / length, 1e-5);
}

TEST_F(RayShadingTest, FogCoversHitsByTheirEyeDistanceAndGlowMapsSeeBlackWhereRaysMiss) {
    BeginFrame(1);
    gWorld.fogStart = 1000.0f;   // every distance lies before the start: the amount is the start amount
    gWorld.fogColour[0] = 0.5f, gWorld.fogColour[1] = 0.25f, gWorld.fogColour[2] = 0.0f;
    struct Case {
        float amount;
        bool glowMap;
        float colour0;
    };
    const Case cases[] = {
        {1.0f, false, 0.5f},                       // exactly 1 replaces the colour
        {0.999f, false, 0.2f + 0.999f * 0.3f},     // a trace of it is left
        {1.0f, true, 0.0f},                        // glow maps fog to black
        {0.5f, true, 0.1f},
        {0.0f, false, 0.2f},
    };
    int32_t savedGlow = gCtrl.glowLayer;
    for (const Case& c : cases) {
        gWorld.fogAmountStart = c.amount;
        gCtrl.glowLayer = c.glowMap ? 1 : 0;
        ShadeSample s{};
        s.viewDistance = 10.0f;
        s.colour[0] = 0.2f;
        RAYT_ApplyFogToHit(&s);
        EXPECT_FLOAT_EQ(s.colour[0], c.colour0) << c.amount << " " << c.glowMap;
    }
    // A miss during a glow-map render is black with full coverage, whatever the sky.
    gCtrl.glowLayer = 1;
    RayRecord ray = raytest::Ray({0, 0, 0}, {0, 0, 1}, 10);
    ray.sample.alpha = 0.0f;
    ray.sample.colour[1] = 0.7f;
    RAYT_ShadeMiss(&ray);
    EXPECT_EQ(ray.sample.alpha, 1.0f);
    EXPECT_EQ(ray.sample.colour[1], 0.0f);
    gCtrl.glowLayer = savedGlow;
}

// --- Refraction through a glass slab ----------------------------------------------------------------------------

class GlassSlabTest : public RayShadingTest {
protected:
    // A clear slab from z = 5 to z = 6 of index 1.5 whose transparency passes through a (white) filter.
    void Slab() {
        glass = Group({Square(50, 5), Square(50, 6)});
        glass->renderFlags |= kTransparent;
        glass->shadeFlags |= kSampleRefracts;
        glass->attributes.value2 = 1.5f;
        glass->attributes.alpha4 = 0.0f;
        glass->attributes.alpha2 = 1.0f;
        owner = glass;
    }
    ShadeSample FrontSample(const Point& at) {
        float normal[3] = {0, 0, -1};
        ShadeSample s = Primary(at, normal);
        s.hitFacet = CLCS_FacetAt(glass, 0);
        s.shadingFlags = glass->shadeFlags;
        s.transmission = 1.0f;
        RAYT_InitMediaStack(&s);
        RAYT_PrepareRefractedStack(&s);
        return s;
    }
    RenderGroup* glass = nullptr;
};

TEST_F(GlassSlabTest, ARayBendsInTheSlabLeavesItParallelAndSeesTheBackground) {
    Slab();
    BeginFrame(4);
    ShadeSample s = FrontSample({2, 0, 5});
    EXPECT_FALSE(RAYT_ShadeSecondaryRays(&s));
    EXPECT_FLOAT_EQ(s.behindLight[0], 51 * 0.003921569f);
    EXPECT_FLOAT_EQ(s.behindLight[1], 102 * 0.003921569f);
    EXPECT_FLOAT_EQ(s.behindLight[2], 204 * 0.003921569f);
    EXPECT_EQ(gRayt.depth, 0u);
    // Inside: Snell's law with 1 / 1.5; behind the slab: the direction of the view again.
    const double* inside = gRayt.pool[0].direction;
    double sinIn = 2.0 / std::sqrt(29.0);
    double sinInside = inside[0] / std::sqrt(inside[0] * inside[0] + inside[2] * inside[2]);
    EXPECT_NEAR(sinInside, sinIn / 1.5, 1e-6);
    const double* out = gRayt.pool[1].direction;
    EXPECT_NEAR(out[0] / out[2], 2.0 / 5.0, 1e-6);
    EXPECT_EQ(gRayt.pool[1].trace.current.count, 0u);
    EXPECT_FLOAT_EQ(gRayt.pool[1].trace.mediumIndex, 1.0f);
}

TEST_F(GlassSlabTest, WithoutRayRecordsNothingIsTraced) {
    Slab();
    BeginFrame(0);
    ShadeSample s = FrontSample({2, 0, 5});
    EXPECT_FALSE(RAYT_ShadeSecondaryRays(&s));
    EXPECT_EQ(s.behindLight[2], 0.0f);
}

TEST_F(GlassSlabTest, TotalInternalReflectionMirrorsWithTheFullWeightAndDropsTheSurfacesReflection) {
    Slab();
    BeginFrame(4);
    // A sample on the slab's back face, reached from inside at 60 degrees.
    float normal[3] = {0, 0, -1};
    ShadeSample s = Primary({0, 0, 6}, normal);
    s.hitFacet = CLCS_FacetAt(glass, 1);
    s.view[0] = -std::sqrt(3.0f) / 2, s.view[1] = 0, s.view[2] = -0.5f;
    surface.rgb5[0] = surface.rgb5[1] = surface.rgb5[2] = 0.5f;
    RaySampleFields& f = gRayt.primary;
    f = RaySampleFields{};
    f.current.entries[0].index = f.working.entries[0].index = 1.0f;
    RAYT_ToggleMedium(&f.current, glass);
    f.mediumIndex = 1.5f;
    f.weight = 0.8f;
    RayRecord ray{};
    float colour[3] = {0, 0, 0};
    RAYT_TraceRefraction(&ray, &s, colour);
    EXPECT_NEAR(ray.direction[0], std::sqrt(3.0) / 2, 1e-6);
    EXPECT_NEAR(ray.direction[2], -0.5, 1e-6);
    EXPECT_FLOAT_EQ(ray.trace.weight, 0.8f);
    EXPECT_EQ(ray.trace.current.count, 1u);
    EXPECT_FLOAT_EQ(ray.trace.mediumIndex, 1.5f);
    EXPECT_EQ(surface.rgb5[0], 0.0f);
    // Between equal indices the direction is kept exactly.
    f.mediumIndex = 1.0f;
    surface.rgb5[0] = 0.5f;
    s.view[0] = -0.6f, s.view[2] = -0.8f;
    RAYT_TraceRefraction(&ray, &s, colour);
    EXPECT_EQ(ray.direction[0], double(0.6f));
    EXPECT_EQ(ray.direction[2], double(0.8f));
}

}  // namespace

// --- Per sub-sample ---------------------------------------------------------------------------------------------

// A pixel of 4 x 4 sub-samples at the top-left of the frame's sample rectangle, on a floor at z = 10 seen through
// a parallel camera of scale 1 (sub-sample (q, r) lies at (q, r, 10)).
class SubsampleTest : public RayShadingTest {
protected:
    void SetUp() override {
        RayShadingTest::SetUp();
        savedCamera = gCamera;
        gCamera.parallel = true;
        gCamera.generalProjection = false;
        gCamera.projectionScaleInverse = 1.0;
        gFrame.grid = 4;
        gFrame.gridShift = 2;
        gFrame.sampleRect = EngineRect{0, 0, 16, 16, 16, 16};
        gLights.rayShadowIds = 1;
    }
    void TearDown() override {
        gCamera = savedCamera;
        RayShadingTest::TearDown();
    }
    void Floor() {
        floor = Group({Square(50, 10)});
        floor->aaGrid = 4;
        floor->reciprocalGrid = 0.25f;
        owner = floor;
        CLCS_FacetAt(floor, 0)->screenPlane[2] = 10.0;
    }
    ShadeSample PixelSample(const uint8_t mask[2]) {
        float normal[3] = {0, 0, -1};
        ShadeSample s = Primary({1.5, 1.5, 10}, normal);
        s.hitFacet = CLCS_FacetAt(floor, 0);
        std::memcpy(coverage, mask, 2);
        s.coverageMask = coverage;
        s.subSampleFactor = 4.0f;
        s.x = s.y = 1.5f;
        s.sampleId[0] = s.sampleId[1] = 3;   // where the kernel shades the block; the block starts at (0, 0)
        std::memcpy(s.leftNormal, normal, sizeof s.leftNormal);   // a flat floor
        std::memcpy(s.upNormal, normal, sizeof s.upNormal);
        return s;
    }
    FrameCamera savedCamera{};
    RenderGroup* floor = nullptr;
    uint8_t coverage[2] = {0, 0};
};

TEST_F(SubsampleTest, ShadowsAreAveragedOverTheCoveredSubsamples) {
    Floor();
    RenderGroup* half = Group({{{-50, -50, 5}, {1.5, -50, 5}, {1.5, 50, 5}, {-50, 50, 5}}});   // x < 1.5
    half->shadeFlags = kCastsShadows;
    BeginFrame(2);
    LightRecord light = Light({0, 0, 0}, kLightParallel);
    light.backDirection[2] = -1.0;
    const uint8_t all[2] = {0xFF, 0xFF};
    ShadeSample s = PixelSample(all);
    EXPECT_TRUE(RAYT_TraceShadowRay(&s, &light));
    EXPECT_FLOAT_EQ(light.colourAtPoint[0], 0.5f);   // columns 0 and 1 in shadow, 2 and 3 lit
}

TEST_F(SubsampleTest, ABlockThatAgreesWithItsNeighboursIsFilledFromItsCorner) {
    Floor();
    // A small blocker over sub-sample (0, 2) only: the block of rows 2-3, columns 0-1 has its corner (1, 3) lit.
    RenderGroup* speck = Group({{{-0.4, 1.6, 5}, {0.4, 1.6, 5}, {0.4, 2.4, 5}, {-0.4, 2.4, 5}}});
    speck->shadeFlags = kCastsShadows;
    BeginFrame(2);
    auto shade = [&](const uint8_t mask[2]) {
        LightRecord light = Light({0, 0, 0}, kLightParallel);
        light.backDirection[2] = -1.0;
        ShadeSample s = PixelSample(mask);
        bool arrived = RAYT_TraceShadowRay(&s, &light);
        EXPECT_TRUE(arrived);
        return light.colourAtPoint[0];
    };
    const uint8_t all[2] = {0xFF, 0xFF};
    EXPECT_FLOAT_EQ(shade(all), 1.0f);               // accepted: (0, 2) takes the corner's light
    const uint8_t noCorner[2] = {0xFF, 0xFF & ~0x20};  // bit 1 + 3 x 4 = 13 is the corner (1, 3)
    EXPECT_FLOAT_EQ(shade(noCorner), 14.0f / 15.0f); // sampled one by one: (0, 2) is dark
}

TEST_F(SubsampleTest, ReflectionsAreAveragedPerSubsampleAndAnUncoveredPixelKeepsItsColours) {
    Floor();
    floor->shadeFlags = kSampleReflects;
    floor->attributes.alpha4 = 1.0f;
    for (float& c : floor->attributes.rgb5) c = 1.0f;
    BeginFrame(2);
    const uint8_t all[2] = {0xFF, 0xFF};
    ShadeSample s = PixelSample(all);
    s.shadingFlags = floor->shadeFlags;
    s.transmission = 1.0f;
    RAYT_ShadeSecondaryRays(&s);
    EXPECT_FLOAT_EQ(s.reflectedLight[0], 51 * 0.003921569f);   // the sky every reflection sees
    EXPECT_FLOAT_EQ(s.reflectedLight[2], 204 * 0.003921569f);
    EXPECT_EQ(gRayt.depth, 0u);

    const uint8_t none[2] = {0, 0};
    ShadeSample t = PixelSample(none);
    t.shadingFlags = floor->shadeFlags;
    t.transmission = 1.0f;
    t.reflectedLight[0] = 0.3f;
    RAYT_ShadeSecondaryRays(&t);
    EXPECT_FLOAT_EQ(t.reflectedLight[0], 0.3f);
    EXPECT_EQ(t.behindLight[0], 0.0f);
}

// --- Frame set-up -----------------------------------------------------------------------------------------------

TEST_F(RayShadingTest, AFrameWithoutSubsamplesOrLightsNeedsNoCachesAndNoScratch) {
    Group({Square(2, 5)});
    gFrame.grid = 1;
    BeginFrame(3);
    EXPECT_EQ(gRayt.cacheRows, 0u);
    EXPECT_EQ(gRayt.secondaryRows, nullptr);
    EXPECT_EQ(gRayt.pool[3].sample.lightMapResults, nullptr);
    EXPECT_NE(gRayt.traversal, nullptr);
    gFrame.grid = 8;
    gLights.count = 2;
    gLights.rayShadowIds = 1;
    BeginFrame(3);
    EXPECT_EQ(gRayt.cacheRows, 8u);
    ASSERT_NE(gRayt.shadowRows, nullptr);
    EXPECT_NE(gRayt.pool[0].sample.lightMapResults, nullptr);
}

// --- The band's shading kernel with the ray tracer --------------------------------------------------------------

// Samples shaded by the band's kernel through a parallel camera of scale 1 (sub-sample (x, y) looks along z from
// (x, y, 0)); there are no lights. The mirror is a lit square at z = 5 whose colour is what its reflection brings.
class KernelTest : public RayShadingTest {
protected:
    void SetUp() override {
        RayShadingTest::SetUp();
        savedCamera = gCamera;
        savedShade = gShadeFrame;
        gCamera.parallel = true;
        gCamera.generalProjection = false;
        gCamera.projectionScale = gCamera.projectionScaleInverse = 1.0;
        gCamera.pixelRatio = gCamera.pixelRatioInverse = 1.0;
        gCamera.nearDistance = 0.1;
        gFrame.grid = 1;
        gFrame.gridShift = 0;
        gFrame.gridMask = 0;
        gFrame.sampleWeight = 1.0f;
        gFrame.sampleRect = EngineRect{-8, -8, 8, 8, 16, 16};
        gShadeFrame = ShadeFrame{};
        gShadeFrame.perSampleShading = true;
        gShadeFrame.coverageMask = mask;
        gShadeFrame.facetTotal = 1;
        table.resize(64);
        gFacetAttributeTable = table.data();
        gFacetAttributeCapacity = uint32_t(table.size());
        context = std::make_unique<ShadeContext>();
    }
    void TearDown() override {
        gCamera = savedCamera;
        gShadeFrame = savedShade;
        gFacetAttributeTable = nullptr;
        gFacetAttributeCapacity = 0;
        RayShadingTest::TearDown();
    }
    void MakeMirror() {
        mirror = Group({Square(8, 5)});
        mirror->shadingLevel = 2;
        mirror->renderFlags |= 0x200;   // lit after its secondary rays
        SurfaceValues& v = mirror->attributes;
        v = SurfaceValues{};
        v.rgb5[0] = v.rgb5[1] = v.rgb5[2] = 1.0f;
        v.alpha1 = v.alpha2 = v.alpha4 = 1.0f;
        v.value2 = 1.0f;
        FacetRecord* f = CLCS_FacetAt(mirror, 0);
        f->screenPlane[2] = 5.0;
        f->colour[0] = 255;   // opaque and black: its own colour adds nothing
    }
    uint32_t Shade(uint32_t recursion, bool reflects) {
        mirror->shadeFlags = reflects ? kSampleReflects : 0;
        RAYT_BeginFrame(recursion, 10);
        EXPECT_FALSE(Err_Aborted());
        context = std::make_unique<ShadeContext>();   // a fresh frame: the object's flags are read again
        context->facet = CLCS_FacetAt(mirror, 0);
        Shade_PrepareFacet(context.get());
        EXPECT_EQ(context->lit, 1);
        Shade_ShadeSample(context.get(), 1, 1, 1, 1);
        EXPECT_FALSE(Err_Aborted());
        EXPECT_EQ(gRayt.depth, 0u);
        return context->resultColour;
    }
    static uint8_t Channel(uint32_t word, int k) { return uint8_t(word >> (8 * k)); }

    FrameCamera savedCamera{};
    ShadeFrame savedShade{};
    uint8_t mask[64] = {};
    std::vector<FacetAttribute> table;
    RenderGroup* mirror = nullptr;
    std::unique_ptr<ShadeContext> context;
};

TEST_F(KernelTest, WithoutRayRecordsAReflectingSurfaceShadesAsOneThatDoesNotReflect) {
    MakeMirror();
    uint32_t plain = Shade(0, false);
    EXPECT_EQ(Shade(0, true), plain);
    uint32_t traced = Shade(2, true);
    EXPECT_NE(traced, plain);
    // The mirror faces the camera: its reflection looks back into the sky, the background colour.
    EXPECT_NEAR(Channel(traced, 1), 51, 1);
    EXPECT_NEAR(Channel(traced, 2), 102, 1);
    EXPECT_NEAR(Channel(traced, 3), 204, 1);
}

// --- A glass ball in front of a red and blue wall -----------------------------------------------------------------


TEST_F(KernelTest, AGlassBallShowsTheWallBehindItUpsideDown) {
    // The wall: red on the left, blue on the right, seen in ambient light only.
    RenderGroup* wall = Group({{{-16, -16, 20}, {0, -16, 20}, {0, 16, 20}, {-16, 16, 20}},
                               {{0, -16, 20}, {16, -16, 20}, {16, 16, 20}, {0, 16, 20}}});
    wall->shadingLevel = 2;
    wall->renderFlags |= 0x200;
    wall->attributes = SurfaceValues{};
    wall->attributes.alpha1 = wall->attributes.alpha2 = wall->attributes.alpha4 = 1.0f;
    const uint8_t red[4] = {255, 230, 40, 40}, blue[4] = {255, 40, 40, 230};
    std::memcpy(CLCS_FacetAt(wall, 0)->colour, red, 4);
    std::memcpy(CLCS_FacetAt(wall, 1)->colour, blue, 4);
    // The ball: clear glass of index 1.5, smooth.
    const Point centre = {0, 0, 10};
    RenderGroup* glass = Group(Ball(centre, 6, 3), true);
    glass->shadingLevel = 2;
    glass->renderFlags |= kTransparent;
    glass->shadeFlags = kSampleRefracts;
    glass->attributes = SurfaceValues{};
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
    // Every facet's depth plane for the parallel camera: z = a x + b y + c.
    for (RenderGroup* g : {wall, glass})
        for (uint32_t i = 0; i < g->facetCount; ++i) {
            FacetRecord* f = CLCS_FacetAt(g, i);
            const double* n = f->cameraPlane;
            f->screenPlane[0] = -n[0] / n[2], f->screenPlane[1] = -n[1] / n[2], f->screenPlane[2] = -n[3] / n[2];
        }
    gLights.ambientSum[0] = gLights.ambientSum[1] = gLights.ambientSum[2] = 1.0f;
    gFrame.sampleRect = EngineRect{-16, -16, 16, 16, 32, 32};
    RAYT_BeginFrame(6, 10);
    ASSERT_FALSE(Err_Aborted());

    // Each pixel shades the facet a ray from the camera meets first, as the hidden-surface pass would find it.
    std::string image = "P6\n32 32\n255\n";
    for (int32_t y = -16; y < 16; ++y)
        for (int32_t x = -16; x < 16; ++x) {
            RayRecord ray = raytest::Ray({double(x), double(y), 0}, {0, 0, 1}, gRayt.sceneSize);
            ASSERT_TRUE(RAYT_FindNearestHit(&ray)) << x << "," << y;
            context = std::make_unique<ShadeContext>();
            context->facet = ray.trace.hitFacet;
            Shade_PrepareFacet(context.get());
            Shade_ShadeSample(context.get(), x, y, x, y);
            ASSERT_FALSE(Err_Aborted());
            for (int k = 1; k <= 3; ++k) image.push_back(char(Channel(context->resultColour, k)));
        }
    EXPECT_EQ(gRayt.depth, 0u);
    enginetest::WriteAllBytes(folder / "glass_ball.ppm", std::vector<uint8_t>(image.begin(), image.end()));
    auto golden = enginetest::ReadAllBytes(std::filesystem::path(std::getenv("SUITE_SOURCE_DIR")) /
                                           "renderengine/tests/golden/glass_ball.ppm");
    EXPECT_TRUE(std::vector<uint8_t>(image.begin(), image.end()) == golden) << "differs from the reviewed image";
    if (std::getenv("RAYT_KEEP_RENDER") != nullptr)
        enginetest::WriteAllBytes(std::getenv("RAYT_KEEP_RENDER"), std::vector<uint8_t>(image.begin(), image.end()));
    // Through the ball's middle the wall's halves swap sides.
    auto at = [&](int32_t x, int32_t y, int k) { return uint8_t(image[size_t(13 + ((y + 16) * 32 + x + 16) * 3 + k)]); };
    EXPECT_GT(at(-2, 0, 2), at(-2, 0, 0));   // left of centre: blue
    EXPECT_GT(at(2, 0, 0), at(2, 0, 2));     // right of centre: red
    EXPECT_GT(at(-12, 0, 0), at(-12, 0, 2)); // beside the ball: the wall as it is
}
