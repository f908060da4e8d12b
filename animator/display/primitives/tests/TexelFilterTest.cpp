// The texel filter: luminance, inversion, alpha as grey, and the two byte orders.
#include "animator/display/primitives/TexelFilter.h"

#include <gtest/gtest.h>

#include "animator/display/engine/tests/NullEngine.h"
#include "animator/display/geometry/EngineScopes.h"

namespace {

uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return r | g << 8 | b << 16 | uint32_t(a) << 24; }

TEST(TexelFilter, DefaultKeepsEveryTexel) {
    TexelFilter filter;
    for (uint32_t texel : {0u, 0x80FF0102u, 0xFFFFFFFFu, 0x12345678u}) {
        EXPECT_EQ(filter.Filter(0, texel), texel);
        EXPECT_EQ(filter.Filter(1, texel), texel);
    }
}

TEST(TexelFilter, LuminanceTruncatesTheWeightedSum) {
    struct Case {
        uint8_t r, g, b;
        bool invert;
        uint8_t grey;
    };
    const Case cases[] = {
        {255, 0, 0, false, 76}, {0, 255, 0, false, 149}, {0, 0, 255, false, 29},
        {255, 255, 255, false, 255}, {255, 255, 255, true, 0}, {128, 128, 128, true, 126},
    };
    for (const Case& c : cases) {
        TexelFilter filter;
        filter.colourMode = 2;
        filter.invertColour = c.invert;
        EXPECT_EQ(filter.Filter(0, Rgba(c.r, c.g, c.b, 77)), Rgba(c.grey, c.grey, c.grey, 77)) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST(TexelFilter, SettingWordAndAlphaAsGrey) {
    TexelFilter filter(0x8000);   // colour mode 0, invert colour (no effect there), alpha mode 0
    EXPECT_EQ(filter.colourMode, 0);
    EXPECT_TRUE(filter.invertColour);
    EXPECT_EQ(filter.alphaMode, 0);
    EXPECT_EQ(filter.Filter(0, Rgba(10, 20, 30, 99)), Rgba(99, 99, 99, 255));
    // Inverted alpha shown as grey stays visible.
    TexelFilter inverted(0x0081);   // colour mode 0, alpha mode 1, invert alpha
    EXPECT_EQ(inverted.Filter(0, Rgba(10, 20, 30, 55)), Rgba(200, 200, 200, 255));
}

TEST(TexelFilter, ByteOrderOneKeepsAlphaInTheLowestByte) {
    TexelFilter opaque;
    opaque.alphaMode = 0;
    EXPECT_EQ(opaque.Filter(1, 0x332211u << 8), 0x332211FFu);
    TexelFilter invert;
    invert.invertColour = true;
    EXPECT_EQ(invert.Filter(1, 0x00FF0080u), 0xFF00FF80u);
    EXPECT_EQ(opaque.Filter(2, 0x12345600u), 0x12345600u) << "unknown byte orders pass unchanged";
}

// An engine that only keeps the state its getters return, and logs the setters.
class StateEngine : public Engine3D::Zorv_NullEngine {
public:
    int32_t GetCullMode() override { return cull; }
    void SetCullMode(int32_t mode) override { cull = mode, ++sets; }
    int32_t GetDepthFunction() override { return depth; }
    void SetDepthFunction(int32_t code) override { depth = code, ++sets; }
    float GetLineWidth() override { return width; }
    void SetLineWidth(float w) override { width = w, ++sets; }
    int32_t GetShadeMode() override { return shade; }
    void SetShadeMode(int32_t mode) override { shade = mode, ++sets; }
    void GetCamera(Engine3D::Zorv_Camera& out) override { out = camera; }
    void SetCamera(const Engine3D::Zorv_Camera& c) override { camera = c; }
    int32_t cull = 0, depth = 7, shade = 2, sets = 0;
    float width = 1.5f;
    Engine3D::Zorv_Camera camera;
};

TEST(EngineScopes, RestoreStateWhenAnExceptionLeavesTheBlock) {
    StateEngine engine;
    try {
        ShadeModeScope shade(engine, 0);
        CullModeScope cull(engine);
        DepthFunctionScope depth(engine, 1);
        LineWidthScope width(engine, 4.0f);
        engine.SetCullMode(1);
        EXPECT_EQ(engine.shade, 0);
        EXPECT_EQ(engine.depth, 1);
        EXPECT_EQ(engine.width, 4.0f);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(engine.shade, 2);
    EXPECT_EQ(engine.cull, 0);
    EXPECT_EQ(engine.depth, 7);
    EXPECT_EQ(engine.width, 1.5f);
    // Nested scopes of one state: the outermost value remains; a value equal to the old one is still
    // written back.
    engine.sets = 0;
    {
        LineWidthScope outer(engine, 1.5f);
        LineWidthScope inner(engine, 3.0f);
    }
    EXPECT_EQ(engine.width, 1.5f);
    EXPECT_EQ(engine.sets, 4);
}

} // namespace
