// Dispatch, fragment steps and rasterisers of the z-buffer core. The canvas's default projection is
// orthographic with scale 1: eye x and y are screen x and y, and depth is eye z.
#include "animator/display/zbuffer/tests/ZBufferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

struct Point2 {
    double x, y;
};

// Pixels (c, r) of a convex polygon under the fill rule, counted independently of the edge walk: rows r
// with ymin < r <= ymax, and on each row the columns c with xl < c <= xr of the polygon's crossing.
int CountCovered(const std::vector<Point2>& poly, int width, int height) {
    int count = 0;
    for (int r = 0; r < height; ++r) {
        double xl = 1e30, xr = -1e30;
        bool crosses = false;
        for (size_t i = 0; i < poly.size(); ++i) {
            Point2 a = poly[i], b = poly[(i + 1) % poly.size()];
            if (b.y < a.y) std::swap(a, b);
            if (!(a.y < r && r <= b.y)) continue;
            const double x = a.x + (b.x - a.x) * (r - a.y) / (b.y - a.y);
            xl = std::min(xl, x);
            xr = std::max(xr, x);
            crosses = true;
        }
        if (!crosses) continue;
        for (int c = 0; c < width; ++c)
            if (xl < c && c <= xr) ++count;
    }
    return count;
}

ZBufferPrimitive Triangle(Point2 a, Point2 b, Point2 c, float grey, float z = 1.0f) {
    return MakePrimitive({EyeVertex(float(a.x), float(a.y), z), EyeVertex(float(b.x), float(b.y), z),
                          EyeVertex(float(c.x), float(c.y), z)},
                         grey, grey, grey, 1.0f);
}

// Canvas for coverage counting: depth "always", additive blending, unlit flat shading, black background.
struct AdditiveCanvas : TestCanvas {
    AdditiveCanvas() : TestCanvas(40, 40) {
        Clear(ZB_ColorWord(255, 0, 0, 0));
        ZB_SetShading(zb, 0, 0, 1, 1);
        zb->depthFunc = 1;
        zb->blendMode = 1;
    }
    void Count(int* single, int* other) {
        *single = *other = 0;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                const uint8_t* p = Pixel(c, r);
                if (p[0] == 0) continue;
                if (p[0] == 63 && p[1] == 63 && p[2] == 63)
                    ++*single;
                else
                    ++*other;
            }
    }
};

TEST(ZBufferFill, TwoTrianglesSharingAnEdgeCoverEachPixelOnce) {
    AdditiveCanvas canvas;
    const Point2 q[4] = {{3.3, 2.6}, {27.8, 5.2}, {24.4, 28.7}, {6.1, 22.3}};
    const ZBufferPrimitive first = Triangle(q[0], q[1], q[2], 0.25f), second = Triangle(q[0], q[2], q[3], 0.25f);
    EXPECT_TRUE(ZB_DrawPrimitive(canvas.zb, &first));
    EXPECT_TRUE(ZB_DrawPrimitive(canvas.zb, &second));
    int single, other;
    canvas.Count(&single, &other);
    EXPECT_EQ(other, 0);   // no pixel twice (126) and no other value
    EXPECT_EQ(single, CountCovered({q[0], q[1], q[2], q[3]}, canvas.width, canvas.height));
    EXPECT_GT(single, 300);
}

TEST(ZBufferFill, StripOfTenThinTrianglesLeavesNoGapAndNoOverlap) {
    AdditiveCanvas canvas;
    std::vector<Point2> top, bottom;
    for (int i = 0; i < 6; ++i) {
        top.push_back({2.37 + 5.3 * i, 3.41});
        bottom.push_back({3.71 + 5.3 * i, 31.13});
    }
    for (int k = 0; k < 10; ++k) {
        const int i = k / 2;
        const ZBufferPrimitive t = k % 2 == 0 ? Triangle(top[i], bottom[i], top[i + 1], 0.25f)
                                              : Triangle(top[i + 1], bottom[i], bottom[i + 1], 0.25f);
        ZB_DrawPrimitive(canvas.zb, &t);
    }
    int single, other;
    canvas.Count(&single, &other);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(single, CountCovered({top[0], top[5], bottom[5], bottom[0]}, canvas.width, canvas.height));
}

TEST(ZBufferFill, BoundaryPixelsFollowTheRule) {
    TestCanvas canvas(32, 32);
    canvas.Clear();
    ZB_SetShading(canvas.zb, 0, 0, 1, 1);
    // Left edge exactly on column 10, right edge exactly on column 20, top on row 3, bottom on row 7.
    ZBufferPrimitive p = MakePrimitive({EyeVertex(10, 3, 1), EyeVertex(20, 3, 1), EyeVertex(20, 7, 1), EyeVertex(10, 7, 1)});
    ZB_DrawPrimitive(canvas.zb, &p);
    EXPECT_EQ(canvas.Pixel(10, 5)[0], 0);
    EXPECT_EQ(canvas.Pixel(11, 5)[0], 255);
    EXPECT_EQ(canvas.Pixel(20, 5)[0], 255);
    EXPECT_EQ(canvas.Pixel(15, 3)[0], 0);
    EXPECT_EQ(canvas.Pixel(15, 7)[0], 255);
    EXPECT_EQ(canvas.Pixel(15, 8)[0], 0);
    // A wide point of half width 1 at (10.5, 20.5) covers columns 10 and 11, rows 20 and 21.
    canvas.zb->halfLineWidth = 1.0f;
    ZBufferPrimitive point = MakePrimitive({EyeVertex(10.5f, 20.5f, 1)});
    ZB_DrawPrimitive(canvas.zb, &point);
    int covered = 0;
    for (int r = 18; r < 24; ++r)
        for (int c = 8; c < 14; ++c)
            if (canvas.Pixel(c, r)[0]) {
                ++covered;
                EXPECT_TRUE(c >= 10 && c <= 11 && r >= 20 && r <= 21) << c << "," << r;
            }
    EXPECT_EQ(covered, 4);
}

TEST(ZBufferFill, EdgeOnFacesDrawNothingInEveryShadeMode) {
    // Collinear screen points with different depths (nz = 0), and collinear eye points.
    const ZBufferPrimitive faces[] = {
        MakePrimitive({EyeVertex(1, 1, 1), EyeVertex(3, 3, 5), EyeVertex(6, 6, 2)}),
        MakePrimitive({EyeVertex(1, 1, 1), EyeVertex(3, 3, 3), EyeVertex(6, 6, 6)}),
    };
    const uint8_t modes[4][4] = {{0, 0, 1, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
    for (const auto& m : modes)
        for (const ZBufferPrimitive& face : faces) {
            TestCanvas canvas(8, 8);
            canvas.Clear(ZB_ColorWord(255, 9, 8, 7));
            ZB_SetShading(canvas.zb, m[0], m[1], m[2], m[3]);
            ZB_SetVertexData(canvas.zb, 0, 1);
            const std::vector<uint8_t> pixels = canvas.pixels;
            const std::vector<float> depth = canvas.DepthCopy();
            ZB_DrawPrimitive(canvas.zb, &face);
            EXPECT_EQ(canvas.pixels, pixels);
            EXPECT_EQ(canvas.DepthCopy(), depth);
            for (float n : canvas.zb->eyeNormal) EXPECT_TRUE(std::isfinite(n));
        }
}

TEST(ZBufferFragments, DepthFunctions) {
    struct Case {
        uint32_t func;
        float stored;
        bool drawn;
    } cases[] = {{0, 10.0f, false}, {1, 0.5f, true},  {6, 1.0f, false}, {7, 1.0f, true},
                 {9, 1.0f, false},  {9, 1.5f, true},  {2, 1.0f, true},  {3, 1.0f, false},
                 {4, 0.5f, true},   {5, 1.0f, true},  {4, 1.0f, false}};
    for (const Case& c : cases) {
        TestCanvas canvas(8, 8);
        canvas.Clear();
        ZB_ClearDepth(canvas.zb, c.stored);
        ZB_SetShading(canvas.zb, 0, 0, 1, 1);
        canvas.zb->depthFunc = c.func;
        ZBufferPrimitive p = MakePrimitive({EyeVertex(3, 4, 1.0f)});
        ZB_DrawPrimitive(canvas.zb, &p);
        EXPECT_EQ(canvas.Pixel(3, 4)[1] == 255, c.drawn) << c.func << " " << c.stored;
        EXPECT_EQ(canvas.Depth(3, 4), c.drawn ? 1.0f : c.stored) << c.func;
    }
}

TEST(ZBufferFragments, ColourWrites) {
    uint8_t pixel[4] = {10, 20, 30, 40};
    ZB_WriteColor(2, pixel, 0.0f, 1.0f, 1.0f, 1.0f);   // alpha 0 keeps every byte
    EXPECT_EQ(pixel[0], 10);
    EXPECT_EQ(pixel[2], 30);
    EXPECT_EQ(pixel[3], 255);
    ZB_WriteColor(2, pixel, 1.0f, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(pixel[2], 127);
    EXPECT_EQ(pixel[1], 63);
    EXPECT_EQ(pixel[0], 255);
    uint8_t bright[4] = {200, 200, 200, 0};
    ZB_WriteColor(1, bright, 1.0f, 0.5f, 0.5f, 0.5f);   // additive saturates
    EXPECT_EQ(bright[0], 255);
    uint8_t plain[4];
    ZB_WriteColor(0, plain, 0.5f, 1.0f, 0.998f, 0.0f);
    EXPECT_EQ(plain[2], 255);
    EXPECT_EQ(plain[1], 254);
    EXPECT_EQ(plain[0], 0);
    EXPECT_EQ(plain[3], 255);
    uint8_t bytes[4] = {0, 0, 0, 0};
    ZB_WriteColorBytes(0, bytes, 128, 1, 2, 3);   // replace stores the alpha byte as given
    EXPECT_EQ(bytes[3], 128);
    EXPECT_EQ(bytes[2], 1);
    ZB_WriteColorBytes(2, bytes, 0, 255, 255, 255);   // alpha 0 keeps the destination
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 255);
    EXPECT_EQ(ZB_ColorByte(-0.5f), 0);
    EXPECT_EQ(ZB_ColorByte(3.0f), 255);
}

TEST(ZBufferLines, WalksFromTheUpperEnd) {
    TestCanvas canvas(16, 16);
    canvas.Clear();
    ZB_SetShading(canvas.zb, 0, 0, 1, 1);
    // (2.3, 5.7) to (9.8, 5.2): row 5, columns 2 to 9, walked from column 9 (the upper end).
    ZBufferPrimitive p = MakePrimitive({EyeVertex(2.3f, 5.7f, 3.0f), EyeVertex(9.8f, 5.2f, 10.0f)});
    EXPECT_TRUE(ZB_DrawPrimitive(canvas.zb, &p));
    int count = 0;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            if (canvas.Pixel(c, r)[0]) {
                ++count;
                EXPECT_EQ(r, 5);
            }
    EXPECT_EQ(count, 8);
    EXPECT_EQ(canvas.Depth(9, 5), 10.0f);
    EXPECT_EQ(canvas.Depth(2, 5), 3.0f);

    TestCanvas second(16, 16);
    second.Clear();
    ZB_SetShading(second.zb, 0, 0, 1, 1);
    ZBufferPrimitive q = MakePrimitive({EyeVertex(0, 0, 1), EyeVertex(10, 1, 1)});
    ZB_DrawPrimitive(second.zb, &q);
    EXPECT_EQ(second.Pixel(0, 0)[0], 255);
    EXPECT_EQ(second.Pixel(1, 0)[0], 0);
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(second.Pixel(c, 1)[0], 255) << c;
}

TEST(ZBufferLines, FlatLineAlphaByShadeMode) {
    // Modes 0 and 1 take the alpha byte from the colour; the smooth mode's flat stand-in writes 255.
    struct Case {
        uint8_t perVertex, flat;
        uint8_t alphaByte;
    } cases[] = {{0, 1, 127}, {1, 0, 255}};
    for (const Case& c : cases) {
        TestCanvas canvas(8, 8);
        canvas.Clear();
        ZB_SetShading(canvas.zb, 0, c.perVertex, c.flat, 1);
        ZBufferPrimitive p = MakePrimitive({EyeVertex(1, 1, 1), EyeVertex(6, 1, 1)}, 1, 1, 1, 0.5f);
        for (int i = 0; i < 2; ++i) p.vertices[i].alpha = 0.5f;
        ZB_DrawPrimitive(canvas.zb, &p);
        EXPECT_EQ(canvas.Pixel(3, 1)[3], c.alphaByte);
    }
}

TEST(ZBufferPoints, CullingAndLighting) {
    TestCanvas canvas(8, 8);
    canvas.Clear();
    ZB_SetShading(canvas.zb, 0, 0, 1, 0);
    // A point without vertex normals is drawn in its colour, unlit, whatever the lights.
    ZBufferLight light{};
    light.flags = kLightDirectional;
    light.position[2] = -1;
    light.colorBytes[1] = 255;
    light.intensity = 1;
    ZB_SetLights(canvas.zb, 1, &light);
    ZBufferPrimitive p = MakePrimitive({EyeVertex(2, 2, 1)}, 0.0f, 0.5f, 0.0f, 1.0f);
    ZB_DrawPrimitive(canvas.zb, &p);
    EXPECT_EQ(canvas.Pixel(2, 2)[1], 127);
    EXPECT_EQ(canvas.Pixel(2, 2)[2], 0);
    // Culled (test normal (0, 0, 1), facing 1): nothing written, depth untouched although it passed.
    ZB_SetCull(canvas.zb, 1, 1);
    ZBufferPrimitive q = MakePrimitive({EyeVertex(4, 4, 1)});
    ZB_DrawPrimitive(canvas.zb, &q);
    EXPECT_EQ(canvas.Pixel(4, 4)[1], 0);
    EXPECT_TRUE(std::isinf(canvas.Depth(4, 4)));
    // With a normal the point is lit, turned towards the eye: (0, 0, 1) becomes (0, 0, -1), head-on.
    ZB_SetCull(canvas.zb, 0, 0);
    ZB_SetVertexData(canvas.zb, 1, 0);
    ZBufferVertex v = EyeVertex(5, 5, 1);
    v.normalZ = 1.0f;
    ZBufferPrimitive lit = MakePrimitive({v}, 1.0f, 1.0f, 1.0f, 1.0f);
    ZB_DrawPrimitive(canvas.zb, &lit);
    EXPECT_EQ(canvas.Pixel(5, 5)[2], 255);   // red light
    EXPECT_EQ(canvas.Pixel(5, 5)[1], 0);
    // Outside the clip rectangle: false.
    ZBufferPrimitive outside = MakePrimitive({EyeVertex(9, 1, 1)});
    EXPECT_FALSE(ZB_DrawPrimitive(canvas.zb, &outside));
}

// Perspective canvas: near plane at z = 1, focal 20, drawing origin in the middle.
struct PerspectiveCanvas : TestCanvas {
    PerspectiveCanvas() : TestCanvas(48, 48) {
        ZB_SetProjection(zb, 1.0f, 20.0f, 1, 0, 0, 1, 1);
        ZB_SetOrigin(zb, 24, 24);
        ZB_SetShading(zb, 0, 0, 1, 1);
        Clear(ZB_ColorWord(255, 10, 20, 30));
    }
};

TEST(ZBufferNearClip, TriangleWithOneVertexBehindDrawsAsTheClippedQuad) {
    const ZBufferVertex a = EyeVertex(-1.0f, -1.0f, 2.0f), b = EyeVertex(1.0f, -1.0f, 2.0f),
                        c = EyeVertex(0.5f, 1.0f, 0.0f);
    PerspectiveCanvas clipped;
    ZBufferPrimitive tri = MakePrimitive({a, b, c}, 0.2f, 0.6f, 1.0f, 1.0f);
    EXPECT_TRUE(ZB_DrawPrimitiveNearClipped(clipped.zb, &tri));

    // The cut points at z = 1 are the edges' midpoints (z 2 to 0): b-c at (0.75, 0), c-a at (-0.25, 0).
    PerspectiveCanvas expected;
    ZBufferPrimitive quad = MakePrimitive({b, EyeVertex(0.75f, 0.0f, 1.0f), EyeVertex(-0.25f, 0.0f, 1.0f), a},
                                          0.2f, 0.6f, 1.0f, 1.0f);
    EXPECT_TRUE(ZB_DrawPrimitive(expected.zb, &quad));
    EXPECT_EQ(clipped.pixels, expected.pixels);
    EXPECT_EQ(clipped.DepthCopy(), expected.DepthCopy());
    int drawn = 0;
    for (int r = 0; r < 48; ++r)
        for (int x = 0; x < 48; ++x) drawn += clipped.Pixel(x, r)[0] == 255 ? 1 : 0;
    EXPECT_GT(drawn, 100);
}

TEST(ZBufferNearClip, WhollyBehindDrawsNothingAndOnPlaneStays) {
    PerspectiveCanvas canvas;
    const std::vector<uint8_t> pixels = canvas.pixels;
    const std::vector<float> depth = canvas.DepthCopy();
    ZBufferPrimitive behind =
        MakePrimitive({EyeVertex(-1, -1, 0.5f), EyeVertex(1, -1, 0.9f), EyeVertex(0, 1, 0.99f)});
    EXPECT_FALSE(ZB_DrawPrimitiveNearClipped(canvas.zb, &behind));
    EXPECT_FALSE(ZB_DrawDepthOnly(canvas.zb, &behind));
    EXPECT_EQ(canvas.pixels, pixels);
    EXPECT_EQ(canvas.DepthCopy(), depth);
    // A vertex exactly on the near plane stays: the triangle is drawn unchanged.
    ZBufferPrimitive onPlane = MakePrimitive({EyeVertex(-1, -1, 1.0f), EyeVertex(1, -1, 2.0f), EyeVertex(0, 1, 2.0f)});
    EXPECT_TRUE(ZB_DrawPrimitiveNearClipped(canvas.zb, &onPlane));
}

TEST(ZBufferNearClip, UnclippedVertexAtTheEyePlaneStaysInsideTheBuffers) {
    // Drawn without near clipping, a vertex at z = 1e-30 projects towards infinity; the box and spans
    // are still limited to the buffers (the sanitizers would report any stray write or overflow).
    PerspectiveCanvas canvas;
    ZBufferPrimitive p = MakePrimitive({EyeVertex(-1, -1, 2), EyeVertex(1, -1, 2), EyeVertex(0.5f, 1, 1e-30f)});
    ZB_DrawPrimitive(canvas.zb, &p);
    ZBufferPrimitive line = MakePrimitive({EyeVertex(-1, -1, 2), EyeVertex(0.5f, 1, 1e-30f)});
    ZB_DrawPrimitive(canvas.zb, &line);
    for (float d : canvas.DepthCopy()) EXPECT_FALSE(std::isnan(d));
}

TEST(ZBufferNearClip, CutVerticesByCase) {
    // Vertex counts after the cut, and the interpolated texture coordinates and alpha of a new vertex.
    TestCanvas canvas(4, 4);
    ZB_SetProjection(canvas.zb, 1.0f, 20.0f, 1, 0, 0, 1, 1);
    ZB_SetVertexData(canvas.zb, 0, 1);
    ZBufferVertex from = EyeVertex(0, 0, 3), towards = EyeVertex(4, 8, -1);
    from.texS = 1.0f;
    towards.texS = 5.0f;
    from.alpha = 1.0f;
    towards.alpha = 0.0f;
    from.red = 0.0f;
    towards.red = 1.0f;
    ZBufferVertex out;
    ZB_ClipEdgeAtNear(canvas.zb, &out, &towards, &from, 1.0f);   // t = 0.5
    EXPECT_EQ(out.eyeZ, 1.0f);
    EXPECT_FLOAT_EQ(out.eyeX, 2.0f);
    EXPECT_FLOAT_EQ(out.eyeY, 4.0f);
    EXPECT_FLOAT_EQ(out.texS, 3.0f);
    EXPECT_FLOAT_EQ(out.alpha, 0.5f);
    EXPECT_FLOAT_EQ(out.red, 0.5f);
}

TEST(ZBufferDepthOnly, WritesDepthAndNoColour) {
    TestCanvas canvas(16, 16);
    canvas.Clear(ZB_ColorWord(255, 1, 2, 3));
    const std::vector<uint8_t> pixels = canvas.pixels;
    ZBufferPrimitive p = MakePrimitive({EyeVertex(1, 1, 2), EyeVertex(12, 1, 2), EyeVertex(1, 12, 2)});
    EXPECT_TRUE(ZB_DrawDepthOnly(canvas.zb, &p));
    EXPECT_EQ(canvas.pixels, pixels);
    EXPECT_EQ(canvas.Depth(3, 3), 2.0f);
    EXPECT_TRUE(std::isinf(canvas.Depth(14, 14)));
    ZBufferPrimitive line = MakePrimitive({EyeVertex(0, 14, 5), EyeVertex(10, 14, 5)});
    EXPECT_TRUE(ZB_DrawDepthOnly(canvas.zb, &line));
    EXPECT_EQ(canvas.Depth(5, 14), 5.0f);
    EXPECT_EQ(canvas.pixels, pixels);
    const float position[3] = {15, 15, 1};
    const uint8_t colour[4] = {255, 255, 0, 0};
    EXPECT_TRUE(ZB_DrawPoint(canvas.zb, position, colour));
    EXPECT_EQ(canvas.Pixel(15, 15)[2], 255);
}

TEST(ZBufferShading, SmoothFallsBackToFlatWhenLitColoursAgree) {
    // Smooth shading with equal vertex colours goes to the flat rasteriser: alpha byte 255.
    TestCanvas canvas(16, 16);
    canvas.Clear();
    ZB_SetShading(canvas.zb, 0, 1, 0, 1);
    ZB_SetVertexData(canvas.zb, 0, 1);
    ZBufferPrimitive p = MakePrimitive({EyeVertex(1, 1, 1), EyeVertex(12, 1, 1), EyeVertex(1, 12, 1)});
    for (int i = 0; i < 3; ++i) p.vertices[i].alpha = 0.5f;
    ZB_DrawPrimitive(canvas.zb, &p);
    EXPECT_EQ(canvas.Pixel(3, 3)[3], 255);
    // Different colours: interpolated; the span matches its edges' colours.
    p.vertices[1].red = 0.0f;
    ZB_DrawPrimitive(canvas.zb, &p);   // same depth: "less" drops it
    EXPECT_EQ(canvas.Pixel(3, 3)[2], 255);
    canvas.Clear();
    ZB_DrawPrimitive(canvas.zb, &p);
    EXPECT_LT(canvas.Pixel(10, 2)[2], canvas.Pixel(2, 2)[2]);
}

TEST(ZBufferShading, PerPixelPointLightGivesAGradientOnAFlatFace) {
    TestCanvas canvas(64, 64);
    canvas.Clear();
    ZB_SetShading(canvas.zb, 1, 0, 0, 0);
    SurfaceAttributes s;
    Lib_InitSurface(&s);
    s.specularColour[1] = s.specularColour[2] = s.specularColour[3] = 0;
    ZB_SetSurface(canvas.zb, &s);
    ZBufferLight light{};
    light.position[0] = 32;
    light.position[1] = 32;
    light.position[2] = -10;   // in front of the face's centre
    light.colorBytes[1] = light.colorBytes[2] = light.colorBytes[3] = 255;
    light.intensity = 1;
    ZB_SetLights(canvas.zb, 1, &light);
    ZBufferPrimitive quad =
        MakePrimitive({EyeVertex(0, 0, 10), EyeVertex(64, 0, 10), EyeVertex(64, 64, 10), EyeVertex(0, 64, 10)});
    EXPECT_TRUE(ZB_DrawPrimitive(canvas.zb, &quad));
    int previous = 256;
    for (int d = 32; d >= 1; d -= 4) {
        const int value = canvas.Pixel(d, d)[1];
        EXPECT_LE(value, previous) << d;
        previous = value;
    }
    EXPECT_GT(canvas.Pixel(32, 32)[1], canvas.Pixel(1, 1)[1] + 100);
}

} // namespace
