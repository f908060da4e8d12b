// The z-buffer context, its state setters, clears, snapshot and accumulation.
#include "animator/display/zbuffer/tests/ZBufferTestSupport.h"

#include <gtest/gtest.h>

namespace {

const float kInf = std::numeric_limits<float>::infinity();

TEST(ZBufferContext, CreateSetsGeometryAndDefaults) {
    TestCanvas canvas(10, 6, 100, 50);
    ZBufferContext* zb = canvas.zb;
    ASSERT_NE(zb, nullptr);
    EXPECT_EQ(zb->depthRowBytes, 64);   // (40 + 31) & ~31
    EXPECT_EQ(zb->accumRowBytes, 96);   // (80 + 31) & ~31
    EXPECT_EQ(zb->clipRect.left, 100);
    EXPECT_EQ(zb->originRect.bottom, 56);
    EXPECT_EQ(zb->colorRowBytes, canvas.rowBytes);
    EXPECT_EQ(zb->depthFunc, 6u);
    EXPECT_EQ(zb->halfLineWidth, 0.5f);
    EXPECT_EQ(zb->nearZ, 0.01f);
    EXPECT_EQ(zb->accumBuffer, nullptr);
    EXPECT_EQ(zb->reciprocal255[255], 1.0f);
    EXPECT_EQ(zb->reciprocal255[51], float(51.0 / 255.0));
    // The default surface: white material, shininess 200 and a highlight.
    EXPECT_EQ(zb->materialColor[3], 1.0f);
    EXPECT_EQ(zb->shininess, 200.0f);
    EXPECT_EQ(zb->hasSpecular, 1u);
    EXPECT_EQ(zb->hasEmission, 0u);
    EXPECT_EQ(zb->hasTranslucency, 0u);
}

TEST(ZBufferContext, CreateRejectsNegativeSizeAndNullContextIsIgnored) {
    IntRect bad{0, 0, 0, 0, -1, 4};
    uint8_t pixel[4];
    EXPECT_EQ(ZB_Create(&bad, pixel, 4), nullptr);
    EXPECT_EQ(ZB_Create(nullptr, pixel, 4), nullptr);
    ZB_Destroy(nullptr);
    ZB_SetProjection(nullptr, 1, 1, 1, 0, 0, 1, 1);
    ZB_ClearColor(nullptr, 0);
    EXPECT_EQ(ZB_SetAmbient(nullptr, 0), nullptr);
    EXPECT_FALSE(ZB_EnableSnapshot(nullptr));
    EXPECT_FALSE(ZB_EnableAccum(nullptr));
    EXPECT_EQ(ZB_SetTexture(nullptr, nullptr, 1), 0);
}

TEST(ZBufferContext, ProjectionChoosesOrthographicForNonPositiveFocal) {
    TestCanvas canvas(4, 4);
    ZB_SetProjection(canvas.zb, 0.5f, 0.0f, 1, 0, 0, 1, 1);
    EXPECT_EQ(canvas.zb->perspective, 0u);
    EXPECT_EQ(canvas.zb->nearZ, -kInf);
    EXPECT_EQ(canvas.zb->focalLength, 1.0f);
    EXPECT_EQ(canvas.zb->viewportMapped, 0u);
    ZB_SetProjection(canvas.zb, 0.5f, 200.0f, 2, 0.5f, 0, 1, 1);
    EXPECT_EQ(canvas.zb->perspective, 1u);
    EXPECT_EQ(canvas.zb->nearZ, 0.5f);
    EXPECT_EQ(canvas.zb->focalScale, 400.0f);
    EXPECT_EQ(canvas.zb->viewportMapped, 1u);
}

TEST(ZBufferContext, OriginMovesOriginAndClipTogether) {
    TestCanvas canvas(8, 8, 10, 20);
    ZB_SetOrigin(canvas.zb, 4, 3);
    EXPECT_EQ(canvas.zb->originRect.left, 6);
    EXPECT_EQ(canvas.zb->originRect.top, 17);
    EXPECT_EQ(canvas.zb->clipRect.left, 6);
    EXPECT_EQ(canvas.zb->clipRect.right, 14);
    IntRect outside;
    PixelRect_Set(&outside, 100, 100, 110, 110);
    ZB_SetClipRect(canvas.zb, outside);
    EXPECT_EQ(canvas.zb->clipRect.width, 0);
    EXPECT_EQ(canvas.zb->clipRect.left, 0);
}

TEST(ZBufferContext, SurfaceFactorsAndSpecularCutoff) {
    TestCanvas canvas(2, 2);
    SurfaceAttributes s;
    Lib_InitSurface(&s);
    ZB_SetSurface(canvas.zb, &s);
    EXPECT_NEAR(canvas.zb->specularCutoff, 0.9526f, 0.0001f);

    struct Case {
        float given, expected;
    } cases[] = {{0.0f, 1.0f}, {-2.0f, 2.0f}, {3.0f, 3.0f}};
    for (const Case& c : cases) {
        s.factors15[0] = c.given;   // diffuse power
        s.factors15[1] = c.given;   // specular strength
        ZB_SetSurface(canvas.zb, &s);
        EXPECT_EQ(canvas.zb->diffusePower, c.expected);
        EXPECT_EQ(canvas.zb->specularStrength, c.expected);
    }
    s.specularColour[1] = s.specularColour[2] = s.specularColour[3] = 0;
    s.colour10[0] = 51;   // emission alpha: luminosity
    s.colour10[1] = 255;
    s.flags22 = 0x44;
    ZB_SetSurface(canvas.zb, &s);
    EXPECT_EQ(canvas.zb->hasSpecular, 0u);
    EXPECT_EQ(canvas.zb->specularCutoff, 0.0f);
    EXPECT_EQ(canvas.zb->hasEmission, 1u);
    EXPECT_EQ(canvas.zb->luminosity, canvas.zb->reciprocal255[51]);
    EXPECT_EQ(canvas.zb->tintSpecular, 1u);
    EXPECT_EQ(canvas.zb->tintEmission, 1u);
    ZB_SetSurface(canvas.zb, nullptr);   // ignored
    EXPECT_EQ(canvas.zb->hasEmission, 1u);
}

TEST(ZBufferContext, TextureIdentityToleranceAndCrop) {
    TestCanvas canvas(2, 2);
    uint8_t texels[64 * 8] = {};
    ZBufferTexture t{};
    for (int i = 0; i < 16; i += 5) t.matrix[i] = 1.0;
    t.matrix[1] = 1e-20;
    t.texels = texels;
    t.texelRowBytes = 64;
    PixelRect_Set(&t.texelRect, 3, 2, 16, 8);
    EXPECT_EQ(ZB_SetTexture(canvas.zb, &t, 1), 1);
    EXPECT_EQ(canvas.zb->textured, 1u);
    EXPECT_EQ(canvas.zb->textureMatrixUsed, 0u);
    EXPECT_EQ(canvas.zb->textureDecal, 1u);
    EXPECT_EQ(canvas.zb->texture.texels, texels + 12 + 2 * 64);
    EXPECT_EQ(canvas.zb->texture.texelRect.left, 0);
    EXPECT_EQ(canvas.zb->texture.texelRect.top, 0);
    EXPECT_EQ(canvas.zb->texture.texelRect.right, 13);
    EXPECT_EQ(canvas.zb->texture.texelRect.bottom, 6);
    t.matrix[1] = 1e-3;
    ZB_SetTexture(canvas.zb, &t, 0);
    EXPECT_EQ(canvas.zb->textureMatrixUsed, 1u);
    ZB_SetTexture(canvas.zb, nullptr, 0);
    EXPECT_EQ(canvas.zb->textured, 0u);
    EXPECT_EQ(canvas.zb->textureMatrixUsed, 0u);
}

// A 6 x 5 canvas whose clip rectangle is columns 1..3 and rows 2..3.
struct ClippedCanvas : TestCanvas {
    ClippedCanvas() : TestCanvas(6, 5) {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + 1);
        for (int32_t r = 0; r < height; ++r)
            for (int32_t c = 0; c < width; ++c) Depth(c, r) = float(r * 10 + c);
        IntRect clip;
        PixelRect_Set(&clip, 1, 2, 4, 4);
        ZB_SetClipRect(zb, clip);
    }
    bool Inside(int32_t c, int32_t r) const { return c >= 1 && c < 4 && r >= 2 && r < 4; }
};

TEST(ZBufferClears, ColorClearWritesReversedWordOnlyInsideClip) {
    ClippedCanvas canvas;
    const std::vector<uint8_t> before = canvas.pixels;
    ZB_ClearColor(canvas.zb, ZB_ColorWord(0xFF, 0xFF, 0x7F, 0x00));
    for (int32_t r = 0; r < canvas.height; ++r)
        for (int32_t c = 0; c < canvas.width; ++c) {
            const uint8_t* p = canvas.Pixel(c, r);
            const size_t at = p - canvas.pixels.data();
            if (canvas.Inside(c, r)) {
                const uint8_t expected[4] = {0x00, 0x7F, 0xFF, 0xFF};
                EXPECT_EQ(std::memcmp(p, expected, 4), 0) << c << "," << r;
            } else {
                EXPECT_EQ(std::memcmp(p, before.data() + at, 4), 0) << c << "," << r;
            }
        }
    // The spare bytes at the end of each row are never written.
    for (int32_t r = 0; r < canvas.height; ++r) {
        const size_t at = size_t(r) * canvas.rowBytes + 4 * canvas.width;
        EXPECT_EQ(std::memcmp(canvas.pixels.data() + at, before.data() + at, 32), 0);
    }
}

TEST(ZBufferClears, DepthClearAndStippleTouchOnlyClip) {
    ClippedCanvas canvas;
    ZB_ClearDepth(canvas.zb, kInf);
    for (int32_t r = 0; r < canvas.height; ++r)
        for (int32_t c = 0; c < canvas.width; ++c)
            EXPECT_EQ(canvas.Depth(c, r), canvas.Inside(c, r) ? kInf : float(r * 10 + c));

    uint8_t pattern[128];
    for (int row = 0; row < 32; ++row) std::memset(pattern + 4 * row, row % 2 ? 0x55 : 0xAA, 4);
    ZB_ClearDepth(canvas.zb, 1.0f);
    ZB_StippleDepth(canvas.zb, 2.0f, pattern);
    // The region starts at row 2, column 1: its own row 0, column 0 starts the pattern.
    for (int32_t r = 0; r < canvas.height; ++r)
        for (int32_t c = 0; c < canvas.width; ++c) {
            if (!canvas.Inside(c, r)) {
                EXPECT_EQ(canvas.Depth(c, r), float(r * 10 + c));
                continue;
            }
            const bool odd = ((r - 2) + (c - 1)) % 2 == 1;
            EXPECT_EQ(canvas.Depth(c, r), odd ? 2.0f : 1.0f) << c << "," << r;
        }
}

TEST(ZBufferClears, EmptyClipMakesEveryOperationANoOp) {
    TestCanvas canvas(4, 4);
    ASSERT_TRUE(ZB_EnableAccum(canvas.zb));
    ASSERT_TRUE(ZB_EnableSnapshot(canvas.zb));
    canvas.Clear(ZB_ColorWord(1, 2, 3, 4));
    const std::vector<uint8_t> pixels = canvas.pixels;
    const std::vector<float> depth = canvas.DepthCopy();
    IntRect none;
    PixelRect_Set(&none, 50, 50, 60, 60);
    ZB_SetClipRect(canvas.zb, none);
    canvas.Clear(ZB_ColorWord(9, 9, 9, 9));
    ZB_ClearDepth(canvas.zb, 5.0f);
    ZB_Accumulate(canvas.zb, 1.0f);
    ZB_ReturnAccum(canvas.zb);
    ZB_RestoreSnapshot(canvas.zb);
    EXPECT_EQ(canvas.pixels, pixels);
    EXPECT_EQ(canvas.DepthCopy(), depth);
}

TEST(ZBufferClears, SnapshotRestoresColourAndDepthBitForBit) {
    TestCanvas canvas(7, 5);
    EXPECT_TRUE(ZB_EnableSnapshot(canvas.zb));
    for (size_t i = 0; i < canvas.pixels.size(); ++i) canvas.pixels[i] = uint8_t(i * 13);
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t c = 0; c < 7; ++c) canvas.Depth(c, r) = r == 2 && c == 3 ? std::nanf("") : float(c) / 3.0f - r;
    const std::vector<uint8_t> pixels = canvas.pixels;
    std::vector<uint32_t> depthBits;
    for (float d : canvas.DepthCopy()) {
        uint32_t bits;
        std::memcpy(&bits, &d, 4);
        depthBits.push_back(bits);
    }
    ZB_SaveSnapshot(canvas.zb);
    canvas.Clear(ZB_ColorWord(0, 0, 0, 0));
    ZB_RestoreSnapshot(canvas.zb);
    for (int32_t r = 0; r < 5; ++r)
        EXPECT_EQ(std::memcmp(canvas.Pixel(0, r), pixels.data() + size_t(r) * canvas.rowBytes, 28), 0);
    std::vector<uint32_t> after;
    for (float d : canvas.DepthCopy()) {
        uint32_t bits;
        std::memcpy(&bits, &d, 4);
        after.push_back(bits);
    }
    EXPECT_EQ(after, depthBits);
    ZB_DisableSnapshot(canvas.zb);
    EXPECT_EQ(canvas.zb->colorSnapshot, nullptr);
    ZB_SaveSnapshot(canvas.zb);   // nothing without the buffers
}

TEST(ZBufferClears, AccumulationWeightsAndWraps) {
    TestCanvas canvas(5, 3);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) canvas.pixels[i] = uint8_t(i * 31 + 7);
    const std::vector<uint8_t> image = canvas.pixels;
    ASSERT_TRUE(ZB_EnableAccum(canvas.zb));
    ZB_ClearAccum(canvas.zb, 0);
    for (int i = 0; i < 4; ++i) ZB_Accumulate(canvas.zb, 0.25f);
    ZB_ReturnAccum(canvas.zb);
    EXPECT_EQ(canvas.pixels, image);

    // White twice at full weight wraps: 2 * 255 * 256 mod 65536 = 65024, high byte 254.
    canvas.Clear(ZB_ColorWord(255, 255, 255, 255));
    ZB_ClearAccum(canvas.zb, 0);
    ZB_Accumulate(canvas.zb, 1.0f);
    ZB_Accumulate(canvas.zb, 1.0f);
    ZB_ReturnAccum(canvas.zb);
    EXPECT_EQ(canvas.Pixel(2, 1)[0], 254);
    EXPECT_EQ(canvas.Pixel(2, 1)[3], 254);

    // A negative factor subtracts: start from the accumulator cleared to grey 128, take 0.5 of 128 away.
    canvas.Clear(ZB_ColorWord(128, 128, 128, 128));
    ZB_ClearAccum(canvas.zb, ZB_ColorWord(128, 128, 128, 128));   // 128 * 255 = 32640
    ZB_Accumulate(canvas.zb, -0.5f);                              // - 128 * 128 = 16384 -> 16256
    ZB_ReturnAccum(canvas.zb);
    EXPECT_EQ(canvas.Pixel(0, 0)[2], 16256 >> 8);
}

} // namespace
