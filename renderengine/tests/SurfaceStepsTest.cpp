// The surface steps around lighting: opacity and transmission, fog, the glow-map colour and the angle-dependent
// attributes.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/control/World.h"

namespace {

class SurfaceStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Err_ResetJobErrors();
        savedWorld = gWorld;
        savedFogToAlpha = gFrame.fogToAlpha;
        savedGlowLayer = gCtrl.glowLayer;
        std::memset(&gLights, 0, sizeof gLights);
        sample = ShadeSample{};
        object = RenderGroup{};
        std::memset(static_cast<void*>(&surface), 0, sizeof surface);
        surface.alpha1 = 1.0f;
        surface.alpha4 = 1.0f;
        sample.surfaceValues = &surface;
        sample.object = &object;
        sample.normal[2] = -1.0f;
        sample.view[2] = -1.0f;
    }
    void TearDown() override {
        gWorld = savedWorld;
        gFrame.fogToAlpha = savedFogToAlpha;
        gCtrl.glowLayer = savedGlowLayer;
    }
    static void Set(float v[3], float a, float b, float c) {
        v[0] = a;
        v[1] = b;
        v[2] = c;
    }

    FrameWorld savedWorld{};
    bool savedFogToAlpha = false;
    int32_t savedGlowLayer = 0;
    RenderGroup object{};
    SurfaceValues surface{};
    ShadeSample sample{};
};

TEST_F(SurfaceStepsTest, FogAmountByType) {
    gWorld.fogStart = 10.0f;
    gWorld.fogEnd = 20.0f;
    gWorld.fogScale = 0.1f;
    gWorld.fogAmountStart = 0.2f;
    gWorld.fogAmountRange = 0.6f;  // 0.8 at the end
    struct Case { int32_t type; double distance; float amount; };
    const Case cases[] = {
        {1, 5.0, 0.2f},  {1, 10.0, 0.2f},  {1, 15.0, 0.5f}, {1, 30.0, 0.8f},
        {2, 10.0, 0.2f}, {2, 20.0, 0.2f + 0.6f * (1.0f - std::exp(-1.0f))},
        {2, 1000.0, 0.8f},  // only approaches the end amount; in floats it arrives
        {3, 15.0, 0.2f + 0.6f * std::pow(0.5f, 0.5f)}, {3, 25.0, 0.8f},
        {4, 15.0, 0.2f + 0.6f * std::sqrt(0.75f)},    {4, 25.0, 0.8f},
        {7, 30.0, 0.2f + 0.6f * 2.0f},  // any other type: unclamped
    };
    for (const Case& c : cases) {
        gWorld.fogType = c.type;
        EXPECT_FLOAT_EQ(Shade_FogAmount(c.distance), c.amount) << c.type << " at " << c.distance;
    }
    gWorld.fogType = 2;
    EXPECT_LT(Shade_FogAmount(40.0), 0.8f);
}

TEST_F(SurfaceStepsTest, FogBlendsTowardItsColourOrFadesTheAlpha) {
    gWorld.fogType = 1;
    gWorld.fogStart = 0.0f;
    gWorld.fogScale = 0.1f;
    gWorld.fogAmountStart = 0.0f;
    gWorld.fogAmountRange = 1.0f;
    Set(gWorld.fogColour, 1.0f, 1.0f, 0.0f);
    struct Case { bool toAlpha; float distance; float colour[3]; float alpha; };
    const Case cases[] = {
        {false, 0.0f, {0.2f, 0.4f, 0.6f}, 1.0f},   // at the start, amount 0: untouched
        {false, 5.0f, {0.6f, 0.7f, 0.3f}, 1.0f},
        {false, 12.0f, {1.0f, 1.0f, 0.0f}, 1.0f},  // the fog colour
        {true, 5.0f, {0.2f, 0.4f, 0.6f}, 0.5f},
        {true, 12.0f, {0.0f, 0.0f, 0.0f}, 0.0f},   // transparent black
    };
    for (const Case& c : cases) {
        gFrame.fogToAlpha = c.toAlpha;
        Set(sample.colour, 0.2f, 0.4f, 0.6f);
        sample.alpha = 1.0f;
        sample.fogDistance = c.distance;
        Shade_ApplyFog(&sample);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(sample.colour[i], c.colour[i]) << c.distance << " " << i;
        EXPECT_FLOAT_EQ(sample.alpha, c.alpha) << c.distance;
    }
}

TEST_F(SurfaceStepsTest, OpacityAppliesOnceAndTransmissionFollowsIt) {
    surface.alpha4 = 0.25f;
    Set(surface.rgb8, 1.0f, 1.0f, 1.0f);
    Set(surface.rgb6, 0.4f, 0.4f, 0.4f);
    Set(surface.rgb4, 0.8f, 0.4f, 1.0f);
    surface.alpha6 = 1.0f;
    Shade_ApplyOpacity(&sample);
    EXPECT_FLOAT_EQ(surface.alpha4, 1.0f);
    EXPECT_FLOAT_EQ(surface.rgb8[0], 0.25f);
    EXPECT_FLOAT_EQ(surface.rgb6[0], 0.1f);
    EXPECT_FLOAT_EQ(surface.alpha6, 0.25f);
    EXPECT_FLOAT_EQ(surface.rgb4[1], 0.3f);
    // Once more: the colours stay and the filter goes black.
    Shade_ApplyOpacity(&sample);
    EXPECT_FLOAT_EQ(surface.rgb8[0], 0.25f);
    EXPECT_FLOAT_EQ(surface.rgb6[0], 0.1f);
    EXPECT_FLOAT_EQ(surface.rgb4[0] + surface.rgb4[1] + surface.rgb4[2], 0.0f);

    // Additive transparency: the part let through adds the filter colour.
    SetUp();
    sample.shadingFlags = 0x100000;
    surface.alpha4 = 0.25f;
    Set(surface.rgb4, 0.8f, 0.4f, 1.0f);
    Shade_ApplyOpacity(&sample);
    EXPECT_FLOAT_EQ(surface.rgb6[0], 0.6f);
    EXPECT_FLOAT_EQ(surface.rgb4[2], 0.75f);

    // Transmission: nothing passes at 0; half passes toward white.
    SetUp();
    sample.transmission = 0.0f;
    EXPECT_FALSE(Shade_ComputeTransmission(&sample));
    EXPECT_FLOAT_EQ(sample.transmissionFilter[1], 1.0f);
    sample.transmission = 1.0f;
    sample.shadingFlags = 0x200000;
    surface.alpha1 = 0.0f;
    EXPECT_FALSE(Shade_ComputeTransmission(&sample));
    surface.alpha1 = 0.5f;
    sample.transmission = 1.0f;
    Set(surface.rgb4, 0.2f, 0.0f, 1.0f);
    Set(sample.transmissionFilter, 0.0f, 0.0f, 0.5f);
    EXPECT_TRUE(Shade_ComputeTransmission(&sample));
    EXPECT_FLOAT_EQ(sample.transmission, 0.5f);
    EXPECT_FLOAT_EQ(surface.alpha1, 1.0f);
    EXPECT_FLOAT_EQ(sample.transmissionFilter[0], 0.6f);
    EXPECT_FLOAT_EQ(sample.transmissionFilter[1], 0.5f);
    EXPECT_FLOAT_EQ(sample.transmissionFilter[2], 1.0f);
}

TEST_F(SurfaceStepsTest, GlowRenderKeepsOnlyTheGlowObject) {
    gCtrl.glowLayer = 3;
    object.layer = 3;
    surface.alpha10 = 0.5f;
    Set(surface.rgb10, 0.9f, 0.5f, 0.0f);
    Set(sample.colour, 0.2f, 0.2f, 0.2f);  // below the threshold: dropped
    Shade_SetGlowPassColor(&sample);
    EXPECT_FLOAT_EQ(sample.colour[0], 0.9f);
    EXPECT_FLOAT_EQ(sample.colour[1], 0.5f);
    EXPECT_FLOAT_EQ(sample.colour[2], 0.0f);
    Set(sample.colour, 0.6f, 0.6f, 0.6f);  // bright enough: kept and capped
    Shade_SetGlowPassColor(&sample);
    EXPECT_FLOAT_EQ(sample.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(sample.colour[1], 1.0f);
    EXPECT_FLOAT_EQ(sample.colour[2], 0.6f);
    object.layer = 2;
    Shade_SetGlowPassColor(&sample);
    EXPECT_FLOAT_EQ(sample.colour[0] + sample.colour[1] + sample.colour[2], 0.0f);
}

TEST_F(SurfaceStepsTest, AngleDependentAttributes) {
    object.shadeFlags = 0x800000;
    // Fresnel head-on with n = 1.5: R = 0.8. (Fully transparent, so that the opacity step keeps the filter.)
    surface.alpha4 = 0.0f;
    surface.word2 = 1;
    surface.value2 = 1.5f;
    Set(surface.rgb4, 1.0f, 1.0f, 1.0f);
    Set(surface.rgb5, 1.0f, 1.0f, 1.0f);
    Set(surface.rgb3, 1.0f, 0.5f, 1.0f);
    Shade_ApplyEdgeAttributes(&sample);
    EXPECT_NEAR(surface.rgb4[0], 0.64f, 1e-6f);
    EXPECT_NEAR(surface.rgb5[0], 0.36f, 1e-6f);
    EXPECT_NEAR(surface.rgb3[1], 0.18f, 1e-6f);

    // Edge curves: at c = 1 the attribute is scaled by 1 - amount, at a grazing view it is unchanged.
    struct Case { float c; float diffuse; };
    for (const Case& k : {Case{1.0f, 0.75f}, Case{0.0f, 1.0f}, Case{0.5f, 1.0f - 0.25f + 0.25f * 0.125f}}) {
        SetUp();
        object.shadeFlags = 0x800000;
        surface.value13 = 3.0f;  // diffuse-factor exponent
        surface.value7 = 0.25f;  // its amount
        Set(surface.rgb8, 1.0f, 1.0f, 1.0f);
        Set(sample.view, 0.0f, std::sqrt(1.0f - k.c * k.c), -k.c);
        Shade_ApplyEdgeAttributes(&sample);
        EXPECT_NEAR(surface.rgb8[0], k.diffuse, 1e-6f) << k.c;
    }

    // Transparency falloff of the first kind: a cosine of exactly 0 gives F = 0.
    SetUp();
    object.shadeFlags = 0x800000;
    sample.shadingFlags = 0x80000;
    surface.value4 = 2.0f;   // falloff exponent
    surface.value19 = 0.5f;  // amount
    surface.alpha4 = 0.5f;
    Set(surface.rgb8, 1.0f, 1.0f, 1.0f);
    Set(surface.rgb4, 0.2f, 0.2f, 0.2f);
    Set(sample.view, 1.0f, 0.0f, 0.0f);
    Shade_ApplyEdgeAttributes(&sample);
    EXPECT_FLOAT_EQ(surface.rgb8[0], 0.0f);
    EXPECT_FLOAT_EQ(surface.rgb4[0], 1.0f);
    EXPECT_FLOAT_EQ(surface.alpha4, 1.0f);

    // Without the object's angle bit only the opacity step runs.
    SetUp();
    sample.shadingFlags = 0x80000 | 0x40000;
    surface.alpha4 = 0.5f;
    Set(surface.rgb1, 0.4f, 0.2f, 0.0f);
    Shade_ApplyEdgeAttributes(&sample);
    EXPECT_FLOAT_EQ(surface.rgb4[0], 0.2f);  // the surface colour, then times 1 - opacity
    EXPECT_FLOAT_EQ(surface.alpha4, 1.0f);
}

TEST_F(SurfaceStepsTest, ShadowCatchingSurfaces) {
    // No shadow-casting light: the shadow amount is 0, so the catcher turns clear and the darkening does nothing.
    sample.shadingFlags = 0x1000 | 0x2000;
    surface.alpha4 = 1.0f;
    surface.alpha1 = 0.5f;
    Set(surface.rgb1, 1.0f, 1.0f, 1.0f);
    Shade_ApplyLightDependentOpacity(&sample);
    EXPECT_FLOAT_EQ(surface.alpha4, 0.0f);
    EXPECT_FLOAT_EQ(surface.rgb1[0], 1.0f);
    EXPECT_FLOAT_EQ(surface.alpha1, 1.0f);
    EXPECT_FALSE(Err_Aborted());
}

}  // namespace
