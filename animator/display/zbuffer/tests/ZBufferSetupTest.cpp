// Primitive set-up and texturing of the z-buffer core. The canvas's default projection is
// orthographic with scale 1, so eye x and y are screen x and y and depth is eye z.
#include "animator/display/zbuffer/tests/ZBufferTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ZBufferSetup, PixelIndexRoundsTowardsMinusInfinity) {
    struct Case {
        double v;
        int32_t index;
    } cases[] = {{-0.5, -1}, {3.0, 3}, {2.999, 2}, {-1.0, -1}, {-1.0000001, -2}, {0.0, 0}, {1e30, 1 << 30}, {-1e30, -(1 << 30)}};
    for (const Case& c : cases) EXPECT_EQ(ZB_PixelIndex(c.v), c.index) << c.v;
}

TEST(ZBufferSetup, PolygonBoxFollowsTheFillRule) {
    TestCanvas canvas(16, 16);
    struct Case {
        float x0, x1;
        bool drawn;
        int32_t left, right;
    } cases[] = {{2.0f, 5.0f, true, 3, 6}, {2.2f, 2.8f, false, 0, 0}, {-3.0f, 2.0f, true, 0, 3}};
    for (const Case& c : cases) {
        ZBufferPrimitive p = MakePrimitive({EyeVertex(c.x0, 1, 1), EyeVertex(c.x1, 1, 1), EyeVertex(c.x1, 4, 1)});
        IntRect box;
        EXPECT_EQ(ZB_ProjectPolygon(canvas.zb, &p, &box), c.drawn) << c.x0;
        if (c.drawn) {
            EXPECT_EQ(box.left, c.left);
            EXPECT_EQ(box.right, c.right);
            EXPECT_EQ(box.top, 2);
            EXPECT_EQ(box.bottom, 5);
        }
    }
}

TEST(ZBufferSetup, PointBoxIsItsPixel) {
    TestCanvas canvas(8, 8, -4, -4);
    ZBufferPrimitive p = MakePrimitive({EyeVertex(-0.5f, 3.0f, 1)});
    IntRect box;
    ASSERT_TRUE(ZB_ProjectPoint(canvas.zb, &p, &box));
    EXPECT_EQ(box.left, -1);
    EXPECT_EQ(box.top, 3);
    EXPECT_EQ(box.width, 1);
    p = MakePrimitive({EyeVertex(4.0f, 0.0f, 1)});   // just right of the buffer
    EXPECT_FALSE(ZB_ProjectPoint(canvas.zb, &p, &box));
}

TEST(ZBufferSetup, LineClippedAtTheLeftInterpolatesAllButTexture) {
    TestCanvas canvas(16, 16);
    ZB_SetVertexData(canvas.zb, 1, 1);
    ZBufferVertex a = EyeVertex(-10, 2, 1), b = EyeVertex(10, 6, 3);
    a.red = 0.0f;
    b.red = 1.0f;
    a.normalX = 0.0f;
    b.normalX = 1.0f;
    a.texS = 7.0f;
    b.texS = 9.0f;
    a.alpha = 0.25f;
    ZBufferPrimitive p = MakePrimitive({a, b});
    IntRect box;
    ASSERT_TRUE(ZB_ClipLine(canvas.zb, &p, &box));
    const ZBufferVertex& v = p.vertices[0];
    EXPECT_EQ(v.screenX, 0.0);
    EXPECT_DOUBLE_EQ(v.screenY, 4.0);
    EXPECT_DOUBLE_EQ(v.depth, 2.0);
    EXPECT_FLOAT_EQ(v.red, 0.5f);
    EXPECT_FLOAT_EQ(v.normalX, 0.5f);
    EXPECT_EQ(v.texS, 7.0f);
    EXPECT_EQ(v.alpha, 0.25f);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 11);
    EXPECT_EQ(box.top, 4);
    EXPECT_EQ(box.bottom, 7);
}

TEST(ZBufferSetup, DepthPlaneOfATriangle) {
    TestCanvas canvas(16, 16);
    // depth = 0.5 x + 0.25 y + 1
    ZBufferPrimitive p = MakePrimitive({EyeVertex(0, 0, 1), EyeVertex(8, 0, 5), EyeVertex(0, 8, 3)});
    IntRect box;
    ASSERT_TRUE(ZB_ProjectPolygon(canvas.zb, &p, &box));
    double plane[3];
    ASSERT_TRUE(ZB_DepthPlane(canvas.zb, &p, plane));
    EXPECT_DOUBLE_EQ(plane[0], 0.5);
    EXPECT_DOUBLE_EQ(plane[1], 0.25);
    EXPECT_DOUBLE_EQ(plane[2], 1.0);
}

TEST(ZBufferSetup, CollinearAndEdgeOnFacesAreRejectedWithoutWritingThePlane) {
    TestCanvas canvas(16, 16);
    const ZBufferPrimitive faces[] = {
        // collinear in screen and depth
        MakePrimitive({EyeVertex(1, 1, 1), EyeVertex(3, 3, 1), EyeVertex(6, 6, 1)}),
        // collinear on screen, depths differ: nz = 0 while nx, ny are not
        MakePrimitive({EyeVertex(1, 1, 1), EyeVertex(3, 3, 5), EyeVertex(6, 6, 2)}),
        MakePrimitive({EyeVertex(2, 5, 1), EyeVertex(9, 5, 4), EyeVertex(12, 5, 9), EyeVertex(4, 5, 3)}),
    };
    for (const ZBufferPrimitive& face : faces) {
        ZBufferPrimitive p = face;
        IntRect box;
        ZB_ProjectPolygon(canvas.zb, &p, &box);
        double plane[3] = {7, 7, 7};
        EXPECT_FALSE(ZB_DepthPlane(canvas.zb, &p, plane));
        EXPECT_EQ(plane[0], 7.0);
        EXPECT_EQ(plane[2], 7.0);
    }
}

TEST(ZBufferSetup, CullingDependsOnScreenWinding) {
    TestCanvas canvas(16, 16);
    ZB_SetCull(canvas.zb, 1, 1);
    ZBufferPrimitive clockwise = MakePrimitive({EyeVertex(1, 1, 1), EyeVertex(8, 1, 1), EyeVertex(1, 8, 1)});
    ZBufferPrimitive reversed = MakePrimitive({EyeVertex(1, 1, 1), EyeVertex(1, 8, 1), EyeVertex(8, 1, 1)});
    IntRect box;
    double plane[3];
    ZB_ProjectPolygon(canvas.zb, &clockwise, &box);
    ZB_ProjectPolygon(canvas.zb, &reversed, &box);
    const bool first = ZB_DepthPlane(canvas.zb, &clockwise, plane);
    const bool second = ZB_DepthPlane(canvas.zb, &reversed, plane);
    EXPECT_NE(first, second);
    ZB_SetCull(canvas.zb, 1, 0);
    EXPECT_EQ(ZB_DepthPlane(canvas.zb, &clockwise, plane), second);
    ZB_SetCull(canvas.zb, 0, 0);
    EXPECT_TRUE(ZB_DepthPlane(canvas.zb, &reversed, plane));
}

// A 4 x 4 texture of 32-bit texels whose bytes name their image column and row.
struct TexturedCanvas : TestCanvas {
    uint8_t texels[4 * 16] = {};
    float table[256];
    ZBufferTexture texture{};

    TexturedCanvas() : TestCanvas(4, 4) {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                uint8_t* p = texels + row * 16 + column * 4;
                p[0] = uint8_t(column * 16 + row);   // red: column and image row
                p[1] = uint8_t(100 + row);
                p[2] = uint8_t(200 + column);
                p[3] = 255;
            }
        for (int i = 0; i < 256; ++i) table[i] = float(i);
        for (int i = 0; i < 16; i += 5) texture.matrix[i] = 1.0;
        texture.scale[0] = texture.scale[1] = 1.0f;
        texture.opacity = 1.0f;
        texture.sampleFlags = kSampleTables;
        texture.mapping = 1;
        texture.texelBits = 32;
        texture.texelRowBytes = 16;
        texture.alphaTable = texture.channelTable0 = texture.channelTable1 = texture.channelTable2 = table;
        texture.texels = texels;
        PixelRect_Set(&texture.texelRect, 0, 0, 4, 4);
        Bind();
    }
    void Bind() { ZB_SetTexture(zb, &texture, 0); }
    // The red byte of the texel sampled at (u, v), or -1 when absent.
    float RedAt(float u, float v) {
        float s[4];
        ZB_SampleTexture(zb, s, u, v);
        return s[0] == 0.0f ? -1.0f : s[1];
    }
};

TEST(ZBufferTexture, TexelCentresReturnEachTexelWithRowZeroAtTheBottom) {
    TexturedCanvas canvas;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            float s[4];
            ZB_SampleTexture(canvas.zb, s, float(x), float(y));
            const int imageRow = 3 - y;
            EXPECT_EQ(s[0], 255.0f);
            EXPECT_EQ(s[1], float(x * 16 + imageRow));
            EXPECT_EQ(s[2], float(100 + imageRow));
            EXPECT_EQ(s[3], float(200 + x));
        }
    // Nearest sampling rounds halves away from zero: 2.5 reads column 3.
    EXPECT_EQ(canvas.RedAt(2.5f, 3.0f), 3 * 16 + 0);
    EXPECT_EQ(canvas.RedAt(2.49f, 3.0f), 2 * 16 + 0);
}

TEST(ZBufferTexture, WrapModes) {
    TexturedCanvas canvas;
    EXPECT_EQ(canvas.RedAt(-1.0f, 3.0f), -1.0f);
    EXPECT_EQ(canvas.RedAt(4.0f, 3.0f), -1.0f);
    canvas.texture.wrapFlags = kWrapClampU;
    canvas.Bind();
    EXPECT_EQ(canvas.RedAt(-1.0f, 3.0f), 0.0f);
    EXPECT_EQ(canvas.RedAt(4.0f, 3.0f), 48.0f);
    EXPECT_EQ(canvas.RedAt(0.0f, 4.0f), -1.0f);   // v still has no wrap

    struct Case {
        uint32_t flags;
        int32_t x, column;
    } cases[] = {
        {kWrapRepeatU, -1, 3},
        {kWrapRepeatU, 4, 0},
        {kWrapRepeatU, -4, 0},
        {kWrapRepeatU | kWrapMirrorU, 4, 3},
        {kWrapRepeatU | kWrapMirrorU, 7, 0},
        {kWrapRepeatU | kWrapMirrorU, 8, 0},
        {kWrapRepeatU | kWrapMirrorU, -1, 0},
        {kWrapMirrorU, 5, -1},   // mirror counts only with repeat
    };
    for (const Case& c : cases) {
        canvas.texture.wrapFlags = c.flags;
        canvas.Bind();
        int32_t x = c.x, y = 0;
        const bool present = ZB_WrapTexel(canvas.zb, &x, &y);
        EXPECT_EQ(present, c.column >= 0) << c.flags << " " << c.x;
        if (present) {
            EXPECT_EQ(x, c.column) << c.flags << " " << c.x;
            EXPECT_EQ(y, 3);   // texture row 0 is image row 3
        }
    }
}

TEST(ZBufferTexture, EightBitTexelsFeedAllFourTables) {
    TexturedCanvas canvas;
    uint8_t bytes[4 * 4];
    for (int i = 0; i < 16; ++i) bytes[i] = uint8_t(10 + i);
    float alpha[256], red[256], green[256], blue[256];
    for (int i = 0; i < 256; ++i) {
        alpha[i] = i / 255.0f;
        red[i] = i + 1000.0f;
        green[i] = i + 2000.0f;
        blue[i] = i + 3000.0f;
    }
    canvas.texture.texelBits = 8;
    canvas.texture.texelRowBytes = 4;
    canvas.texture.texels = bytes;
    canvas.texture.alphaTable = alpha;
    canvas.texture.channelTable0 = red;
    canvas.texture.channelTable1 = green;
    canvas.texture.channelTable2 = blue;
    canvas.Bind();
    float s[4];
    ZB_SampleTexture(canvas.zb, s, 1.0f, 3.0f);   // image row 0, column 1: byte 11
    EXPECT_EQ(s[0], alpha[11]);
    EXPECT_EQ(s[1], 1011.0f);
    EXPECT_EQ(s[2], 2011.0f);
    EXPECT_EQ(s[3], 3011.0f);
}

TEST(ZBufferTexture, SamplersAndOpacity) {
    TexturedCanvas canvas;
    canvas.texels[3 * 16 + 3] = 51;   // image row 3 (texture row 0), column 0: alpha 51
    canvas.texture.opacity = 0.5f;
    canvas.Bind();
    float s[4];
    ZB_SampleTexture(canvas.zb, s, 0.0f, 0.0f);
    EXPECT_EQ(s[0], 51.0f * 0.5f);
    canvas.texture.sampleFlags = 0;   // plain: coverage 1
    canvas.Bind();
    ZB_SampleTexture(canvas.zb, s, 0.0f, 0.0f);
    EXPECT_EQ(s[0], 0.5f);
    canvas.texture.sampleFlags = kSampleCoverageOnly;   // grey from the alpha byte
    canvas.Bind();
    ZB_SampleTexture(canvas.zb, s, 0.0f, 0.0f);
    EXPECT_EQ(s[1], 51.0f);
    EXPECT_EQ(s[3], 51.0f);
}

TEST(ZBufferTexture, BilinearWeightsFavourTheNearestTexel) {
    TexturedCanvas canvas;
    for (float& f : canvas.table) f = 0.0f;
    canvas.table[255] = 1.0f;                 // alpha
    for (int i = 0; i < 64; ++i) canvas.table[i] = float(i);
    canvas.texture.wrapFlags = kWrapFiltered;
    canvas.Bind();
    float s[4];
    // At a texel centre the sample is that texel alone.
    ZB_SampleTexture(canvas.zb, s, 1.5f, 0.5f);   // u' = 1, v' = 0: texel (1, 0), image row 3
    EXPECT_FLOAT_EQ(s[0], 1.0f);
    EXPECT_FLOAT_EQ(s[1], 16.0f + 3.0f);
    // A quarter of the way from column 1 to column 2: 0.75 of column 1's red, 0.25 of column 2's.
    ZB_SampleTexture(canvas.zb, s, 1.75f, 0.5f);
    EXPECT_FLOAT_EQ(s[1], 0.75f * 19.0f + 0.25f * 35.0f);
    // At the corner outside a texture without wrap only the present texels count, renormalised.
    ZB_SampleTexture(canvas.zb, s, 0.25f, 0.5f);   // x0 = -1 absent, x0 + 1 = 0 present with weight 0.75
    EXPECT_FLOAT_EQ(s[0], 0.75f);
    EXPECT_FLOAT_EQ(s[1], 3.0f);
}

TEST(ZBufferTexture, CoordinatesByMapping) {
    TexturedCanvas canvas;
    canvas.texture.scale[0] = 4.0f;
    canvas.texture.scale[1] = 8.0f;
    canvas.texture.offset[0] = 0.5f;
    canvas.texture.offset[1] = 0.25f;
    canvas.Bind();
    ZBufferVertex v = EyeVertex(0, 0, 1);
    v.texS = 0.5f;
    v.texT = 0.25f;
    v.texR = 2.0f;
    ZBufferPrimitive p = MakePrimitive({v, v, v});
    p.vertices[1].texS = 1.5f;
    EXPECT_FALSE(ZB_TextureCoords(canvas.zb, &p));
    EXPECT_FLOAT_EQ(p.vertices[0].texU, 0.5f * 4.0f + 0.5f);
    EXPECT_FLOAT_EQ(p.vertices[0].texV, 0.25f * 8.0f + 0.25f);

    // Cubic: the normal of the texture-coordinate triangle picks the face. (T1 - T0) x (T2 - T1) with
    // T1 - T0 = (0, 0, 1) and T2 - T1 = (1, 0, 0) is (0, 1, 0): the +y face, u = offset - scale s, v = r.
    ZBufferPrimitive q = MakePrimitive({v, v, v});
    q.vertices[1].texR = 3.0f;
    q.vertices[2].texR = 3.0f;
    q.vertices[2].texS = 1.5f;
    canvas.texture.mapping = 4;
    canvas.Bind();
    EXPECT_FALSE(ZB_TextureCoords(canvas.zb, &q));
    EXPECT_FLOAT_EQ(q.vertices[0].texU, 0.5f - 4.0f * 0.5f);
    EXPECT_FLOAT_EQ(q.vertices[0].texV, 2.0f * 8.0f + 0.25f);
    EXPECT_FLOAT_EQ(q.vertices[2].texU, 0.5f - 4.0f * 1.5f);

    // Mapping 0 leaves texU and texV alone.
    canvas.texture.mapping = 0;
    canvas.Bind();
    q.vertices[0].texU = 42.0f;
    EXPECT_FALSE(ZB_TextureCoords(canvas.zb, &q));
    EXPECT_EQ(q.vertices[0].texU, 42.0f);

    // Cylindrical around a seam: mean u beyond 1 texel asks for per-pixel coordinates.
    canvas.texture.mapping = 2;
    canvas.Bind();
    ZBufferPrimitive c = MakePrimitive({v, v, v});
    c.vertices[0].texS = 1.0f;
    c.vertices[0].texR = -1.0f;
    EXPECT_TRUE(ZB_TextureCoords(canvas.zb, &c));
}

} // namespace
