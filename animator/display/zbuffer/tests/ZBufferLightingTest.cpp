// Lighting and fog of the z-buffer core.
#include "animator/display/zbuffer/tests/ZBufferTestSupport.h"

#include <gtest/gtest.h>

namespace {

ZBufferLight WhiteLight(int32_t flags, float x, float y, float z) {
    ZBufferLight l{};
    l.flags = flags;
    l.colorBytes[1] = l.colorBytes[2] = l.colorBytes[3] = 255;
    l.intensity = 1.0f;
    l.position[0] = x;
    l.position[1] = y;
    l.position[2] = z;
    l.coneExponent = 1.0f;
    return l;
}

// The current point at the origin, its normal towards -z (facing the viewer).
void PointAtOrigin(ZBufferContext* zb) {
    zb->eyePos[0] = zb->eyePos[1] = zb->eyePos[2] = 0.0f;
    zb->eyeNormal[0] = zb->eyeNormal[1] = 0.0f;
    zb->eyeNormal[2] = -1.0f;
}

TEST(ZBufferLighting, PointLightAttenuation) {
    struct Case {
        float falloff, distance, factor;
    } cases[] = {{10, 5, 0.5f}, {10, 10, 0.0f}, {10, 12, 0.0f}, {-10, 5, 4.0f}, {-10, 20, 0.25f}, {0, 7, 1.0f}};
    TestCanvas canvas(2, 2);
    for (const Case& c : cases) {
        ZBufferLight light = WhiteLight(kLightAttenuated, 0, 0, -c.distance);
        light.falloffDistance = c.falloff;
        ZB_SetLights(canvas.zb, 1, &light);
        PointAtOrigin(canvas.zb);
        EXPECT_NEAR(ZB_LightIntensity(canvas.zb, &light), c.factor, 1e-6) << c.falloff << " at " << c.distance;
    }
}

TEST(ZBufferLighting, DirectionalLightAtRightAnglesNeedsTranslucency) {
    TestCanvas canvas(2, 2);
    ZBufferLight light = WhiteLight(kLightDirectional, 1, 0, 0);   // target at the origin: axis +x
    ZB_SetLights(canvas.zb, 1, &light);
    PointAtOrigin(canvas.zb);
    EXPECT_EQ(ZB_LightIntensity(canvas.zb, &light), 0.0f);
    float c[3] = {1, 1, 1};
    canvas.zb->hasSpecular = 0;
    ZB_ShadePoint(canvas.zb, c);
    EXPECT_EQ(c[0], 0.0f);

    // Translucency: light from behind adds translucency * base * light * |cosine| and no front light.
    SurfaceAttributes s;
    Lib_InitSurface(&s);
    s.specularColour[1] = s.specularColour[2] = s.specularColour[3] = 0;
    s.colour24[1] = 255;   // red translucency
    ZB_SetSurface(canvas.zb, &s);
    ZBufferLight behind = WhiteLight(kLightDirectional, 0, 0, 1);
    ZB_SetLights(canvas.zb, 1, &behind);
    float base[3] = {0.5f, 0.5f, 0.5f};
    ZB_ShadePoint(canvas.zb, base);
    EXPECT_FLOAT_EQ(base[0], 0.5f);
    EXPECT_FLOAT_EQ(base[1], 0.0f);
}

TEST(ZBufferLighting, SpotWithEqualConesIsHardEdged) {
    TestCanvas canvas(2, 2);
    ZBufferLight light = WhiteLight(kLightSpot, 0, 0, -10);   // aimed at the origin
    light.innerCone = 40.0f;                                   // larger than outer: reduced to it
    light.outerCone = 20.0f;
    ZB_SetLights(canvas.zb, 1, &light);
    EXPECT_EQ(light.innerCone, light.outerCone);
    PointAtOrigin(canvas.zb);
    EXPECT_EQ(ZB_LightIntensity(canvas.zb, &light), 1.0f);
    canvas.zb->eyePos[0] = 10.0f * std::tan(12.0f * 3.14159265f / 180.0f);   // 12 degrees off axis
    EXPECT_EQ(ZB_LightIntensity(canvas.zb, &light), 0.0f);
    canvas.zb->eyePos[0] = 10.0f * std::tan(8.0f * 3.14159265f / 180.0f);
    EXPECT_EQ(ZB_LightIntensity(canvas.zb, &light), 1.0f);
}

TEST(ZBufferLighting, SpecularCutoffAndClamp) {
    TestCanvas canvas(2, 2);
    canvas.zb->perspective = 0;   // view direction (0, 0, -1)
    // Head-on white light of intensity 2 on a white base clamps to 1.
    ZBufferLight light = WhiteLight(kLightDirectional, 0, 0, -1);
    light.intensity = 2.0f;
    ZB_SetLights(canvas.zb, 1, &light);
    PointAtOrigin(canvas.zb);
    float c[3] = {1, 1, 1};
    ZB_ShadePoint(canvas.zb, c);
    EXPECT_EQ(c[0], 1.0f);

    // Specular only (black base): a reflection just below the cut-off adds nothing, above it does.
    auto specularAt = [&](float r) {
        // Normal tilted so that the reflected light makes the cosine r with the view direction.
        const float angle = std::acos(r) / 2.0f;
        canvas.zb->eyeNormal[0] = std::sin(angle);
        canvas.zb->eyeNormal[1] = 0.0f;
        canvas.zb->eyeNormal[2] = -std::cos(angle);
        ZBufferLight l = WhiteLight(kLightDirectional, 0, 0, -1);
        ZB_SetLights(canvas.zb, 1, &l);
        float black[3] = {0, 0, 0};
        ZB_ShadePoint(canvas.zb, black);
        return black[0];
    };
    EXPECT_EQ(specularAt(0.9520f), 0.0f);
    EXPECT_GT(specularAt(0.9535f), 0.0f);
}

TEST(ZBufferLighting, ShadingWithoutLightsUsesSelfIlluminationAndAmbient) {
    TestCanvas canvas(2, 2);
    PointAtOrigin(canvas.zb);
    ZB_SetShading(canvas.zb, 0, 0, 1, 1);   // unlit: self illumination 1
    float c[3] = {0.25f, 0.5f, 0.75f};
    ZB_ShadePoint(canvas.zb, c);
    EXPECT_FLOAT_EQ(c[0], 0.25f);
    EXPECT_FLOAT_EQ(c[2], 0.75f);
    ZB_SetShading(canvas.zb, 0, 1, 0, 0);
    ZB_SetAmbient(canvas.zb, ZB_ColorWord(0, 51, 102, 255));
    float d[3] = {1, 1, 1};
    ZB_ShadePoint(canvas.zb, d);
    EXPECT_FLOAT_EQ(d[0], 0.2f);
    EXPECT_FLOAT_EQ(d[1], 0.4f);
}

TEST(ZBufferFog, LinearAndExponential) {
    TestCanvas canvas(2, 2);
    ZBufferContext* zb = canvas.zb;
    ZB_SetFog(zb, ZB_ColorWord(255, 255, 255, 255), 0, 0, 0, 10, 10);
    EXPECT_EQ(zb->fogOn, 1u);
    EXPECT_EQ(zb->fogLinear, 1u);
    struct Case {
        float distance, expected;
    } linear[] = {{5, 0.0f}, {15, 0.5f}, {25, 1.0f}};
    for (const Case& c : linear) {
        zb->eyePos[0] = zb->eyePos[1] = 0;
        zb->eyePos[2] = c.distance;
        float color[3] = {0, 0, 0};
        ZB_ApplyFog(zb, color);
        EXPECT_FLOAT_EQ(color[0], c.expected) << c.distance;
    }

    // end 5 < start 10: exponential, full fog beyond 10 - 5 ln 0.5 = 13.47.
    ZB_SetFog(zb, ZB_ColorWord(255, 255, 255, 255), 0, 0, 0, 10, -5);
    EXPECT_EQ(zb->fogLinear, 0u);
    EXPECT_NEAR(zb->fogStart + zb->fogRange, 13.47f, 0.01f);
    float color[3] = {0, 0, 0};
    zb->eyePos[2] = 13.48f;
    ZB_ApplyFog(zb, color);
    EXPECT_EQ(color[0], 1.0f);
    color[0] = 0;
    zb->eyePos[2] = 13.0f;
    ZB_ApplyFog(zb, color);
    EXPECT_NEAR(color[0], 1.0f - std::exp(-3.0f / 5.0f), 1e-6);

    ZB_SetFog(zb, 0, 0, 0, 0, 10, 10);   // a zero word switches fog off
    EXPECT_EQ(zb->fogOn, 0u);
    EXPECT_EQ(zb->fogScale, 0.0f);
}

TEST(ZBufferLighting, LightVerticesReportsWhetherColoursDiffer) {
    TestCanvas canvas(2, 2);
    ZBufferContext* zb = canvas.zb;
    ZB_SetVertexData(zb, 0, 1);
    ZB_SetShading(zb, 0, 1, 0, 1);   // self illumination 1: lit colour = base colour
    const float step = 1.0f / 256.0f;
    ZBufferPrimitive p = MakePrimitive({EyeVertex(0, 0, 1), EyeVertex(4, 0, 1), EyeVertex(0, 4, 1)});
    for (int i = 0; i < 3; ++i) p.vertices[i].red = p.vertices[i].green = p.vertices[i].blue = 0.5f;
    p.vertices[2].red = 0.5f + step;   // exactly 1/256 apart: equal
    EXPECT_FALSE(ZB_LightVertices(zb, &p));
    EXPECT_FLOAT_EQ(p.color[0], 0.5f);
    p.vertices[2].red = 0.5f + 2 * step;
    EXPECT_TRUE(ZB_LightVertices(zb, &p));
}

TEST(ZBufferLighting, FaceNormalOfCollinearFaceIsNotUsable) {
    TestCanvas canvas(2, 2);
    ZBufferPrimitive p = MakePrimitive({EyeVertex(0, 0, 1), EyeVertex(1, 1, 2), EyeVertex(2, 2, 3)});
    EXPECT_FALSE(ZB_FaceNormal(canvas.zb, &p));
    for (float n : canvas.zb->eyeNormal) EXPECT_TRUE(std::isfinite(n));
    // Orthographic view: a face whose normal points along +z faces away and is turned round.
    ZBufferPrimitive q = MakePrimitive({EyeVertex(0, 0, 1), EyeVertex(1, 0, 1), EyeVertex(1, 1, 1)});
    EXPECT_TRUE(ZB_FaceNormal(canvas.zb, &q));
    EXPECT_EQ(canvas.zb->backFacing, 1u);
    EXPECT_EQ(canvas.zb->eyeNormal[2], -1.0f);
}

} // namespace
