// Lights at a shading point: which lights reach a sample and how strongly, the lit colour made from them, and
// the blocked fraction of the shadow-casting lights' light.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/shade/Shdo.h"

namespace {

constexpr float kPi = 3.14159265f;

class LightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Err_ResetJobErrors();
        std::memset(&gLights, 0, sizeof gLights);
        sample = ShadeSample{};
        object = RenderGroup{};
        std::memset(static_cast<void*>(&surface), 0, sizeof surface);
        for (float& c : surface.rgb1) c = 1.0f;
        surface.alpha1 = 1.0f;
        sample.surfaceValues = &surface;
        sample.object = &object;
        sample.objectIdentity = &object;
        // A sample 10 in front of the eye, facing it.
        sample.position[2] = 10.0;
        sample.normal[2] = -1.0f;
        sample.view[2] = -1.0f;
    }
    void TearDown() override { std::memset(&gLights, 0, sizeof gLights); }

    // A light at the eye, aimed along +z (its back direction toward the eye), white.
    static LightRecord PointLight() {
        LightRecord l{};
        l.backDirection[2] = -1.0;
        l.colour[0] = l.colour[1] = l.colour[2] = 1.0f;
        l.intensity = 1.0f;
        l.cachedObjectIdentity = reinterpret_cast<const void*>(1);  // never a sample's
        return l;
    }
    void Light(LightRecord* l) {
        l->next = gLights.first;
        gLights.first = l;
    }

public:
    RenderGroup object{};
    SurfaceValues surface{};
    ShadeSample sample{};
};

TEST_F(LightsTest, LightCasesGiveTheirReachAndFactor) {
    const float tenDegrees = std::cos(10.0f * kPi / 180.0f);
    struct Case {
        const char* name;
        std::function<void(LightRecord&)> set;
        double x;  // sample position across the axis, at depth 10
        bool lit;
        float factor;
    };
    const Case cases[] = {
        {"plain point light", [](LightRecord&) {}, 0.0, true, 1.0f},
        {"hard-edged spot inside",
         [&](LightRecord& l) { l.flags = kLightSpot; l.outerCosine = l.innerCosine = tenDegrees; l.edgeExponent = 1; },
         10.0 * std::tan(9.9 * kPi / 180.0), true, 1.0f},
        {"hard-edged spot outside",
         [&](LightRecord& l) { l.flags = kLightSpot; l.outerCosine = l.innerCosine = tenDegrees; l.edgeExponent = 1; },
         10.0 * std::tan(10.1 * kPi / 180.0), false, 0.0f},
        // A soft edge between the cosines 0.9 and 1.0, met at 0.95: half way.
        {"soft edge, straight", [](LightRecord& l) { l.flags = kLightSpot; l.outerCosine = 0.9f; l.innerCosine = 1.0f; },
         10.0 * std::tan(std::acos(0.95)), true, 0.5f},
        {"soft edge, power curve",
         [](LightRecord& l) {
             l.flags = kLightSpot; l.outerCosine = 0.9f; l.innerCosine = 1.0f; l.edgeExponent = 2; l.falloffFlags = 8 | 16;
         },
         10.0 * std::tan(std::acos(0.95)), true, 0.25f},
        {"soft edge, inverted power curve",
         [](LightRecord& l) {
             l.flags = kLightSpot; l.outerCosine = 0.9f; l.innerCosine = 1.0f; l.edgeExponent = 2; l.falloffFlags = 8;
         },
         10.0 * std::tan(std::acos(0.95)), true, 0.75f},
        {"range-limited at its range", [](LightRecord& l) { l.flags = kLightRange; l.range = 10; l.falloffConstant = 0.1f; },
         0.0, false, 0.0f},
        {"range-limited inside", [](LightRecord& l) { l.flags = kLightRange; l.range = 20; l.falloffConstant = 0.05f; },
         0.0, true, 0.5f},
        {"inverse square", [](LightRecord& l) { l.flags = kLightRange; l.falloffFlags = 4; l.falloffConstant = 25; },
         0.0, true, 0.25f},
        {"no diffuse and no specular", [](LightRecord& l) { l.flags = kLightNoDiffuse | kLightNoSpecular; }, 0.0, false,
         0.0f},
        {"distant, head-on", [](LightRecord& l) { l.flags = kLightDistant; }, 3.0, true, 1.0f},
        {"distant, from behind", [](LightRecord& l) { l.flags = kLightDistant; l.backDirection[2] = 1.0; }, 0.0, false,
         0.0f},
        // A tube along x from (-2, 0, 0) to (2, 0, 0): the nearest point of the axis stands straight in front.
        {"line light", [](LightRecord& l) {
             l.flags = kLightLine; l.position[0] = -2; l.lineAxis[0] = 1; l.lineLength = 4;
             l.flags |= kLightRange; l.range = 20; l.falloffConstant = 0.05f;
         },
         1.5, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightRecord light = PointLight();
        c.set(light);
        sample.position[0] = c.x;
        EXPECT_EQ(Shade_EvaluateLight(&sample, &light, 0.0f, 0.0f, -1.0f, 0.0f), c.lit);
        if (c.lit) {
            EXPECT_NEAR(light.intensityFactor, c.factor, 2e-4f);
            EXPECT_EQ(light.lit, 1);
        }
    }
}

TEST_F(LightsTest, ExcludedLightsAndTheOneEntryCache) {
    LightRecord light = PointLight();
    light.index = 33;
    uint32_t exclusion[2] = {0, 1u << 30};  // bit 31 - (33 mod 32) of word 1
    object.lightMask = exclusion;
    EXPECT_FALSE(Shade_EvaluateLight(&sample, &light, 0.0f, 0.0f, -1.0f, 0.0f));
    object.lightMask = nullptr;

    // Lit from behind: reached with the looser minimum cosine, and the cached answer serves the stricter one.
    LightRecord behind = PointLight();
    behind.position[2] = 20.0;
    sample.sampleId[0] = 5;
    ASSERT_TRUE(Shade_EvaluateLight(&sample, &behind, 0.0f, 0.0f, -1.0f, -1.0f));
    EXPECT_FLOAT_EQ(behind.cosine, -1.0f);
    behind.colour[0] = 0.25f;  // not read again while the cache holds
    EXPECT_FALSE(Shade_EvaluateLight(&sample, &behind, 0.0f, 0.0f, -1.0f, 0.0f));
    EXPECT_EQ(behind.lit, 1);
    EXPECT_FLOAT_EQ(behind.colourAtPoint[0], 1.0f);
    // Another sample evaluates afresh.
    sample.sampleId[0] = 6;
    EXPECT_FALSE(Shade_EvaluateLight(&sample, &behind, 0.0f, 0.0f, -1.0f, 0.0f));
    EXPECT_EQ(behind.lit, 0);
}

struct Rgb {
    float r, g, b;
};

TEST_F(LightsTest, AccumulatedColourFollowsTheSampleFlags) {
    struct Case {
        const char* name;
        std::function<void(LightsTest*, LightRecord&)> set;
        Rgb colour;
    };
    const Case cases[] = {
        {"head-on light, unscaled colour", [](LightsTest*, LightRecord& l) { l.colour[1] = 0.5f; }, {1.0f, 0.5f, 1.0f}},
        {"brightness threshold",
         [](LightsTest* t, LightRecord& l) {
             for (float& c : l.colour) c = 1.5f;
             t->sample.shadingFlags = 0x4;
             t->surface.alpha3 = 0.5f;
             t->surface.rgb1[1] = t->surface.rgb1[2] = 0.0f;
         },
         {1.5f, 1.0f, 1.0f}},
        // Lit only from behind: the colour comes through the translucency colour; ambient light and floor stay.
        {"translucent from behind",
         [](LightsTest* t, LightRecord& l) {
             l.position[2] = 20.0;
             for (float& c : l.colour) c = 0.5f;
             t->sample.shadingFlags = 0x80;
             t->surface.rgb9[1] = 1.0f;
             for (float& a : t->sample.ambientLight) a = 0.1f;
             t->sample.diffuseFloor[2] = 0.3f;
         },
         {0.1f, 0.6f, 0.3f}},
        // A specular-only light in line mode still gives the line's diffuse light: the line runs along y and
        // the light stands to the side, so |N.L| = 0 and V.L = 0.7071.
        {"specular-only light on a line",
         [](LightsTest* t, LightRecord& l) {
             l.flags = kLightNoDiffuse;
             l.position[0] = 10.0;  // to the side: L = (0.7071, 0, -0.7071)
             t->sample.shadingFlags = 0x20000000;
             t->sample.normal[0] = 0.0f, t->sample.normal[1] = 1.0f, t->sample.normal[2] = 0.0f;
         },
         {0.8535534f, 0.8535534f, 0.8535534f}},
        {"highlight", [](LightsTest* t, LightRecord&) {
             t->sample.shadingFlags = 0x2;
             t->surface.value6 = 1.0f;   // level
             t->surface.value1 = 10.0f;  // exponent
             t->surface.rgb3[0] = 0.5f;  // specular colour
         },
         {1.5f, 1.0f, 1.0f}},
        {"added colour below zero",
         [](LightsTest* t, LightRecord&) {
             t->sample.shadingFlags = 0x8;
             t->surface.rgb6[0] = -2.0f;
             t->surface.rgb6[1] = 0.25f;
         },
         {0.0f, 1.25f, 1.0f}},
        {"luminosity", [](LightsTest* t, LightRecord& l) {
             for (float& c : l.colour) c = 0.5f;
             t->surface.alpha6 = 0.5f;
         },
         {0.75f, 0.75f, 0.75f}},
        // At a silhouette (V.N < 0) the anisotropic highlight is left out rather than make the channel NaN.
        {"anisotropic at a silhouette",
         [](LightsTest* t, LightRecord&) {
             t->sample.shadingFlags = 0x2 | 0x10000000;
             t->sample.view[0] = 0.6f, t->sample.view[1] = 0.0f, t->sample.view[2] = 0.8f;
             t->sample.roughness[0] = t->sample.roughness[1] = 0.5f;
             t->sample.tangents[0][0] = 1.0f;
             t->sample.tangents[1][1] = 1.0f;
             t->surface.rgb3[0] = t->surface.rgb3[1] = t->surface.rgb3[2] = 1.0f;
         },
         {1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        LightRecord light = PointLight();
        c.set(this, light);
        Light(&light);
        Shade_AccumulateLights(&sample);
        EXPECT_NEAR(sample.colour[0], c.colour.r, 1e-5f);
        EXPECT_NEAR(sample.colour[1], c.colour.g, 1e-5f);
        EXPECT_NEAR(sample.colour[2], c.colour.b, 1e-5f);
        EXPECT_FLOAT_EQ(sample.alpha, 1.0f);
        EXPECT_FALSE(Err_Aborted());
        TearDown();
    }
}

TEST_F(LightsTest, ShadowAmountWeighsTheShadowCastingLightsByIntensity) {
    EXPECT_EQ(Shade_ShadowAmount(&sample), 0.0f);  // no shadow-casting light

    // A shadow-mapped light whose map the sample lies nearer than: outside counts as lit here.
    ShadowView view{};
    view.perspective = 1;
    view.nearDistance = 1e9f;
    view.outsideLit = 0;
    view.projection[0] = view.projection[5] = view.projection[10] = view.projection[15] = 1.0;
    view.minimumFootprint = 1.01f;
    LightRecord mapped = PointLight();
    mapped.flags = kLightShadowMap;
    mapped.shadowView = &view;
    mapped.intensity = 2.0f;
    sample.parentSample = &sample;  // one projected point rather than a footprint
    Light(&mapped);
    EXPECT_EQ(Shade_ShadowAmount(&sample), 0.0f);
    EXPECT_EQ(view.outsideLit, 0);
    EXPECT_EQ(SHDO_ShadowFactor(&sample, &view), 0.0f);  // the light itself keeps its own setting

    // The same light behind the sample reaches nothing, and a spot that misses it neither, yet both count.
    mapped.position[2] = 20.0;
    LightRecord spot = PointLight();
    spot.flags = kLightShadowMap | kLightSpot;
    spot.shadowView = &view;
    spot.outerCosine = spot.innerCosine = 0.99f;
    sample.position[0] = 5.0;
    Light(&spot);
    EXPECT_EQ(Shade_ShadowAmount(&sample), 0.0f);

    EXPECT_FALSE(Err_Aborted());
}

}  // namespace
