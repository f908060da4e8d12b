// Map lookups: texel fetch with tiling and cube faces, the footprint filters, projections, blend modes, applying
// a map by kind, and the evaluation of a map at a shading point.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

using Pixels = std::vector<uint32_t>;   // alpha, red, green, blue bytes in memory order

uint32_t Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t bytes[4] = {a, r, g, b};
    uint32_t p;
    std::memcpy(&p, bytes, 4);
    return p;
}

class MapLookupTest : public enginetest::EngineJobTest {
protected:
    uint64_t Budget() const override { return uint64_t(16) << 20; }
    void SetUp() override {
        EngineJobTest::SetUp();
        for (int i = 0; i < 256; ++i) ByteToUnit[i] = float(i) * 0.003921569f;
        for (int i = 0; i < 256; ++i) RandomFractions[i] = float((i * 97) & 255) / 256.0f;
        gGeneratorState = 1;
        gSettings.cacheMemory = -32768;
        gPageFile = ANIO_OpenPageFile(nullptr, nullptr);
        CACB_Init();
        Arena_SetPurgeCallback(CACB_Purge);
        CACB_OpenPageFile();
        CACB_AddBuffers(8);
    }
    void TearDown() override {
        CACB_FlushPages();
        CACB_ClosePageFile();
        ANIO_DisposeFile(gPageFile);
        gPageFile = nullptr;
        EngineJobTest::TearDown();
    }
    // A 32-bit image of w x h pixels (rows from the top) as the loading leaves it, faces stacked one per face.
    MapImage Image(int32_t w, int32_t h, const Pixels& pixels, uint32_t uTiling = 0, uint32_t vTiling = 0,
                   int32_t faces = 1) {
        MapImage image{};
        uint32_t across = uint32_t((w * 4 + 255) / 256), rows = uint32_t((h + 63) / 64);
        CacheExtent* extent = CACB_AcquireExtent(across * rows * uint32_t(faces));
        for (int32_t f = 0; f < faces; ++f) {
            auto* table = static_cast<PageEntry*>(Arena_AllocateLasting(across * rows * sizeof(PageEntry)));
            CACB_InitPageEntries(table, extent->offset + uint32_t(f) * across * rows * kPageBytes,
                                 int32_t(across * rows));
            CACB_StoreRows(table, int32_t(across), reinterpret_cast<const uint8_t*>(pixels.data()) + f * w * h * 4,
                           w * 4, h);
            image.pageTables[f] = table;
        }
        image.faceCount = uint32_t(faces);
        const int32_t rect[6] = {0, 0, h, w, w, h};
        std::memcpy(image.imageRect, rect, sizeof rect);
        std::memcpy(image.cropRect, rect, sizeof rect);
        image.cropWidth = float(w);
        image.cropHeight = float(h);
        image.pixelSize = 32;
        image.pagesAcross = across;
        image.uTiling = uTiling;
        image.vTiling = vTiling;
        SetSamples(&image, 5);
        return image;
    }
    static void SetSamples(MapImage* image, int32_t n) {
        image->sampleCount = n;
        image->sampleStep = 1.0f / float(n);
        image->sampleWeight = 1.0f / float(n * n);
        image->sampleSpread = float(n * n) * 1.5f;
    }
    // A map entry around an image with unit scales, planar projection.
    static MapListEntry Map(const MapImage& image) {
        MapListEntry m{};
        m.image = image;
        m.uScale = m.vScale = m.wScale = 1.0f;
        m.opacity = m.strength = 1.0f;
        m.placementFactor = m.minimumFootprint = 1.0f;
        m.footprint[0] = m.footprint[1] = 1.0f;
        for (int i = 0; i < 16; i += 5) m.placement[i] = 1.0f;
        for (int i = 0; i < 9; i += 4) m.normalMatrix[i] = 1.0f;
        m.flags = kMapApplies | kMapNoSlab;
        m.kindWord = 10;
        return m;
    }
};

// A row of texels whose red byte is its column.
Pixels Columns(int32_t w, int32_t h) {
    Pixels p;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) p.push_back(Argb(255, uint8_t(x), uint8_t(y), 0));
    return p;
}

TEST_F(MapLookupTest, TilingModesTakePositionsToCropColumnsAndRows) {
    MapImage image = Image(8, 4, Columns(8, 4));
    struct Case {
        uint32_t mode;
        int32_t size, x;
        bool exists;
        int32_t column;
    };
    const Case cases[] = {
        {2, 8, -1, true, 7}, {2, 8, -8, true, 0}, {2, 8, 8, true, 0},
        {3, 4, 4, true, 3},  {3, 4, 5, true, 2},  {3, 4, 7, true, 0}, {3, 4, 8, true, 0}, {3, 4, -1, true, 0},
        {3, 4, -5, true, 3}, {1, 8, -3, true, 0}, {1, 8, 13, true, 7}, {0, 8, 8, false, 0}, {0, 8, -1, false, 0},
    };
    for (const Case& c : cases) {
        image.uTiling = c.mode;
        image.cropRect[kRectWidth] = c.size;
        int32_t x = c.x, y = 0;
        EXPECT_EQ(Map_WrapTexel(&image, &x, &y), c.exists) << c.mode << " " << c.x;
        if (c.exists) {
            EXPECT_EQ(x, c.column) << c.mode << " " << c.x;
        }
    }
    // y grows upward: texel row 0 is the crop's bottom row; tiling on x only still refuses y = -1.
    image.cropRect[kRectWidth] = 8;
    image.uTiling = 2;
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Map_WrapTexel(&image, &x, &y));
    EXPECT_EQ(y, 3);
    x = 0;
    y = -1;
    EXPECT_FALSE(Map_WrapTexel(&image, &x, &y));
}

TEST_F(MapLookupTest, FetchesConvertBytesAndReadOverTheBackground) {
    Pixels p = {Argb(0, 200, 100, 50), Argb(255, 200, 100, 50), Argb(128, 255, 255, 255)};
    MapImage image = Image(3, 1, p);
    image.background[1] = 0.5f;
    image.background[2] = 0.25f;
    image.background[3] = 0.0f;
    float r[4] = {9, 9, 9, 9};
    ASSERT_TRUE(Map_FetchTexelOverBackground(&image, 0, 0, r));
    EXPECT_FLOAT_EQ(r[1], 0.5f);
    EXPECT_FLOAT_EQ(r[2], 0.25f);
    EXPECT_FLOAT_EQ(r[0], 9.0f);   // never written
    ASSERT_TRUE(Map_FetchTexelOverBackground(&image, 1, 0, r));
    EXPECT_FLOAT_EQ(r[1], ByteToUnit[200]);
    ASSERT_TRUE(Map_FetchTexelOverBackground(&image, 2, 0, r));
    EXPECT_FLOAT_EQ(r[1], 0.5f + (1.0f - 0.5f) * ByteToUnit[128]);
    image.ignoreAlpha = 1;
    ASSERT_TRUE(Map_FetchTexelOverBackground(&image, 0, 0, r));
    EXPECT_FLOAT_EQ(r[1], ByteToUnit[200]);
    // Inverted alpha applies to texels that exist only.
    image.alphaInverted = 1;
    float value = 5.0f;
    EXPECT_TRUE(Map_FetchTexelValue(&image, 0, 0, &value));
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_FALSE(Map_FetchTexelValue(&image, 5, 0, &value));
    EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST_F(MapLookupTest, CubeLookupsStepOntoTheNeighbouringFaceAndCornersFindNothing) {
    // Six faces of 4 x 4; red names the face, green the column, blue the row from the top.
    Pixels p;
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) p.push_back(Argb(255, uint8_t(f * 10), uint8_t(x), uint8_t(y)));
    MapImage image = Image(4, 4, p, 0, 0, 6);
    auto read = [&](int32_t x, int32_t y, int32_t face, int* outFace, int* column, int* rowFromTop) {
        float r[4] = {};
        if (!Map_FetchCubeTexel(&image, x, y, face, r)) return false;
        *outFace = int(r[1] * 255.0f + 0.5f) / 10;
        *column = int(r[2] * 255.0f + 0.5f);
        *rowFromTop = int(r[3] * 255.0f + 0.5f);
        return true;
    };
    int face, column, row;
    // One texel beyond the top of face 0 reads the top row of face 4 at the mirrored column.
    ASSERT_TRUE(read(1, 4, 0, &face, &column, &row));
    EXPECT_EQ(face, 4);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 0);
    ASSERT_TRUE(read(1, 5, 0, &face, &column, &row));
    EXPECT_EQ(row, 1);
    ASSERT_TRUE(read(-1, 0, 0, &face, &column, &row));
    EXPECT_EQ(face, 3);
    EXPECT_EQ(column, 3);
    EXPECT_FALSE(read(-1, 4, 0, &face, &column, &row));
}

TEST_F(MapLookupTest, BoxFilterWeightsEdgesAndCoverage) {
    Pixels p;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) p.push_back(Argb(255, uint8_t(40 * x), uint8_t(40 * y), 0));
    MapImage image = Image(4, 4, p);
    float r[4];
    // A footprint inside one texel returns it at full strength.
    Map_FilterColor(&image, r, 0.8f, 2.5f, 1.5f, 0.3f, 0.3f);
    EXPECT_FLOAT_EQ(r[0], 0.8f);
    EXPECT_FLOAT_EQ(r[1], ByteToUnit[80]);
    EXPECT_FLOAT_EQ(r[2], ByteToUnit[80]);   // texel row 1 is image row 2 from the top
    // Exactly on a boundary: columns 2 and 3 with weights 1 and 0 give texel 2.
    Map_FilterColor(&image, r, 1.0f, 2.5f, 0.5f, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(r[1], ByteToUnit[80]);
    EXPECT_NEAR(r[0], 1.0f, 1e-6f);
    // Half the footprint off the left edge: the mean of the inside texels at about half the strength.
    Map_FilterColor(&image, r, 1.0f, 0.0f, 2.0f, 1.5f, 1.5f);
    EXPECT_NEAR(r[0], 0.5f, 1e-6f);
    EXPECT_NEAR(r[1], 0.0f, 1e-6f);
    // Wholly off the map: weight 0 and the colour left as it was.
    r[1] = 0.123f;
    Map_FilterColor(&image, r, 1.0f, -5.0f, 2.0f, 1.5f, 1.5f);
    EXPECT_EQ(r[0], 0.0f);
    EXPECT_EQ(r[1], 0.123f);
    // Coverage on a map tiled both ways is the strength without drawing random numbers.
    image.uTiling = image.vTiling = 2;
    uint32_t state = gGeneratorState;
    EXPECT_EQ(Map_FilterCoverage(&image, 0.7f, 100.0f, 100.0f, 40.0f, 40.0f), 0.7f);
    EXPECT_EQ(gGeneratorState, state);
}

TEST_F(MapLookupTest, LargeFootprintsAreJitteredWithTheFramesRandomState) {
    MapImage image = Image(16, 16, Columns(16, 16));
    auto draws = [&](float du, float dv) {
        uint32_t before = gGeneratorState;
        float r[4];
        Map_FilterColor(&image, r, 1.0f, 8.0f, 8.0f, du, dv);
        return gGeneratorState != before;
    };
    EXPECT_FALSE(draws(6.0f, 6.0f));    // area 36: box
    EXPECT_TRUE(draws(6.0f, 6.5f));     // area 39 > 37.5: 25 jittered samples
    gGeneratorState = 42;
    float a[4], b[4], c[4];
    Map_FilterColor(&image, a, 1.0f, 8.0f, 8.0f, 9.0f, 9.0f);
    Map_FilterColor(&image, b, 1.0f, 8.0f, 8.0f, 9.0f, 9.0f);
    EXPECT_NE(a[1], b[1]);
    gGeneratorState = 42;
    Map_FilterColor(&image, c, 1.0f, 8.0f, 8.0f, 9.0f, 9.0f);
    EXPECT_EQ(a[1], c[1]);
    EXPECT_FLOAT_EQ(a[0], 1.0f);
}

TEST_F(MapLookupTest, ThresholdFilterCountsSamplesAtOrAboveTheClipValue) {
    Pixels p(16, Argb(153, 0, 0, 0));   // value 0.6
    MapImage image = Image(4, 4, p);
    image.bilinear = 1;
    float value = 1.0f;
    Map_FilterThreshold(&image, 0.7f, &value, 2.0f, 2.0f, 1.0f, 1.0f);
    EXPECT_EQ(value, 0.0f);
    value = 1.0f;
    Map_FilterThreshold(&image, 0.5f, &value, 2.0f, 2.0f, 1.0f, 1.0f);
    EXPECT_EQ(value, 1.0f);
    value = 0.25f;
    Map_FilterThreshold(&image, 0.5f, &value, -50.0f, -50.0f, 1.0f, 1.0f);
    EXPECT_EQ(value, 0.25f);
}

TEST_F(MapLookupTest, ScreenImagesAccumulateByCoverage) {
    MapImage red = Image(1, 1, {Argb(255, 255, 0, 0)});
    MapImage green = Image(1, 1, {Argb(255, 0, 255, 0)});
    red.ignoreAlpha = green.ignoreAlpha = 1;
    float running[4] = {0, 0, 0, 0};
    EXPECT_FLOAT_EQ(Map_AccumulateScreenImage(&red, running, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(running[0], 0.5f);
    Map_AccumulateScreenImage(&green, running, 0.75f, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(running[0], 1.0f);
    EXPECT_NEAR(running[1], 0.25f * ByteToUnit[255], 1e-6f);
    EXPECT_NEAR(running[2], 0.75f * ByteToUnit[255], 1e-6f);
}

// --- Projections ---------------------------------------------------------------------------------------------------

TEST_F(MapLookupTest, ProjectionsChooseFacesAndCullFacetsOffTheMap) {
    MapListEntry m = Map(Image(8, 8, Columns(8, 8)));
    m.projection = 7;
    const float alongY[3] = {0.0f, 1.0f, 0.0f}, downY[3] = {0.0f, -1.0f, 0.0f}, alongX[3] = {1.0f, 0.0f, 0.0f},
                alongZ[3] = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(Map_ChooseProjection(&m, alongY), 251u);
    EXPECT_EQ(Map_ChooseProjection(&m, downY), 252u);
    EXPECT_EQ(Map_ChooseProjection(&m, alongX), 7u);
    EXPECT_EQ(Map_ChooseProjection(&m, alongZ), 7u);

    // Reflected cube directions pick the dominant axis.
    m.projection = 4;
    for (int i = 0; i < 16; ++i) m.placement[i] = i % 5 == 0 ? 1.0f : 0.0f;
    struct Case {
        float r[3];
        uint32_t face;
    };
    for (const Case& c : {Case{{1.0f, 2.0f, 0.5f}, 4u}, Case{{-3.0f, 1.0f, 2.0f}, 2u}}) {
        // With the normal along the view, the reflection of the view direction v is -v.
        float n[3] = {0.0f, 0.0f, 1.0f};
        float length = std::sqrt(c.r[0] * c.r[0] + c.r[1] * c.r[1] + c.r[2] * c.r[2]);
        float v[3] = {c.r[0] / length, c.r[1] / length, c.r[2] / length};
        // Choose n so that R = v - 2(n.v)n equals c.r: n = normalised(v - r) when they differ.
        float view[3] = {-v[0], -v[1], -v[2]};
        float d[3] = {view[0] - v[0], view[1] - v[1], view[2] - v[2]};
        float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int k = 0; k < 3; ++k) n[k] = d[k] / dl;
        uint32_t face = 6;
        float x = view[0], y = view[1], z = view[2];
        ASSERT_TRUE(Map_ProjectReflected(&m, &face, n, &x, &y, &z));
        EXPECT_EQ(face, c.face);
    }

    // A planar map without tiling is off for a facet wholly left of the crop and on for the next that touches it.
    m.projection = 1;
    m.flags = kMapLinear;
    float x[3] = {-3.0f, -2.0f, -1.0f}, y[3] = {1.0f, 2.0f, 1.0f}, z[3] = {0.0f, 0.0f, 0.0f};
    Map_ProjectVertices(&m, 1, 3, x, y, z);
    EXPECT_EQ(m.flags & kMapApplies, 0u);
    float x2[3] = {-3.0f, -2.0f, 0.5f}, y2[3] = {1.0f, 2.0f, 1.0f}, z2[3] = {0.0f, 0.0f, 0.0f};
    Map_ProjectVertices(&m, 1, 3, x2, y2, z2);
    EXPECT_NE(m.flags & kMapApplies, 0u);
    EXPECT_NE(m.flags & kMapInterpolated, 0u);

    // A facet across a cylinder's seam fails the centroid test and is projected per sample.
    m.projection = 2;
    m.flags = 0;
    m.uScale = 8.0f / float(2.0 * 3.141592653589793);
    float cx[3] = {-0.1f, 0.1f, 0.0f}, cy[3] = {0.0f, 0.0f, 1.0f}, cz[3] = {1.0f, 1.0f, 1.0f};
    Map_ProjectVertices(&m, 2, 3, cx, cy, cz);
    EXPECT_EQ(m.flags & kMapInterpolated, 0u);
    EXPECT_NE(m.flags & kMapApplies, 0u);
}

TEST_F(MapLookupTest, AMirrorRayLeavingThePlaneReachesTheMapOnlyWhenBothSidesReflect) {
    MapListEntry m = Map(Image(8, 8, Columns(8, 8)));
    m.projection = 1;
    m.flags = 0;
    for (int i = 0; i < 16; ++i) m.placement[i] = i % 5 == 0 ? 1.0f : 0.0f;
    m.placement[14] = -5.0f;   // the mirror plane lies at z = 5 in camera space
    m.placement[12] = -1.0f;
    uint32_t face = 6;
    // From the point (0, 0, 8), 3 in front of the plane in map space, a normal across the view sends the ray on
    // along +z, away from the plane.
    const float across[3] = {1.0f, 0.0f, 0.0f};
    float x = 0.0f, y = 0.0f, z = 8.0f;
    EXPECT_FALSE(Map_ProjectReflected(&m, &face, across, &x, &y, &z));
    m.flags |= kMapNoSlab;
    x = 0.0f, y = 0.0f, z = 8.0f;
    EXPECT_TRUE(Map_ProjectReflected(&m, &face, across, &x, &y, &z));
    // A tilted normal reflects the view into (-0.6, 0, -0.8): from map point (-1, 0, 3) the ray meets the plane
    // at x = -1 - 0.6 x 3.75.
    m.flags = 0;
    const float tilted[3] = {0.31622777f, 0.0f, 0.9486833f};
    x = 0.0f, y = 0.0f, z = 8.0f;
    EXPECT_TRUE(Map_ProjectReflected(&m, &face, tilted, &x, &y, &z));
    EXPECT_NEAR(x, -3.25f, 1e-5f);
    EXPECT_NEAR(y, 0.0f, 1e-6f);
    EXPECT_EQ(face, 0u);
}

// --- Blending and applying -------------------------------------------------------------------------------------------

TEST_F(MapLookupTest, BlendModesFollowTheirFormulas) {
    struct Case {
        uint32_t mode;
        float base, map, expected;
    };
    const Case cases[] = {
        {1, 0.5f, 0.5f, 0.75f}, {0, 0.5f, 0.5f, 0.25f},      {9, 0.5f, 0.5f, 0.0f},    {15, 0.5f, 0.5f, 1.0f},
        {5, 0.2f, 1.0f, 1.0f},  {5, 0.000001f, 1.0f, 0.0f}, {6, 0.99995f, 0.0f, 1.0f}, {6, 0.5f, 0.0f, 0.0f},
        {2, 0.25f, 0.5f, 0.25f}, {4, 0.5f, 0.75f, 0.75f},   {10, 0.5f, 0.25f, 0.5f},  {14, 0.3f, 0.6f, 0.6f},
    };
    for (const Case& c : cases) {
        float value = c.base;
        const float sample[4] = {1.0f, c.map, c.map, c.map};
        Map_BlendChannel(&value, sample, 0x8000u | (c.mode << 8));
        EXPECT_NEAR(value, c.expected, 1e-5f) << "mode " << c.mode;
    }
    float value = 0.2f;
    const float half[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    Map_BlendChannel(&value, half, 0);
    EXPECT_NEAR(value, 0.6f, 1e-6f);
    const float none[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    Map_BlendChannel(&value, none, 0x8F00u);
    EXPECT_NEAR(value, 0.6f, 1e-6f);
    // Hue of a grey map gives the base's grey of equal luminance.
    float colour[3] = {1.0f, 0.0f, 0.0f};
    const float grey[4] = {1.0f, 0.5f, 0.5f, 0.5f};
    Map_BlendColor(colour, grey, 0x8000u | (11u << 8));
    EXPECT_NEAR(colour[0], 0.299f, 1e-6f);
    EXPECT_NEAR(colour[1], 0.299f, 1e-6f);
    // Luminance raised past the top channel's room spreads to the others.
    float r = 1.0f, g = 0.0f, b = 0.0f;
    Map_SetLuminance(&r, &g, &b, 0.5f);
    EXPECT_EQ(r, 1.0f);
    EXPECT_NEAR(0.299f * r + 0.587f * g + 0.114f * b, 0.5f, 1e-6f);
}

TEST_F(MapLookupTest, KindsWriteTheirQuantityAndTheOpacityBitRaisesOpacity) {
    float surface[59] = {};
    float transmission = 1.0f, aux[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};
    MapShadingView view{};
    view.surface = surface;
    view.transmission = &transmission;
    view.auxChannels = aux;
    view.auxBuffersInUse = true;
    // Kind 4 with the opacity bit on a surface of opacity 0: full weight, the map's opacity written.
    float sample[4] = {0.3f, 0.8f, 0.8f, 0.8f};
    Map_ApplyKind(&view, sample, 4 | 0x80);
    EXPECT_EQ(sample[0], 1.0f);
    EXPECT_NEAR(surface[31], 0.8f, 1e-6f);
    // Kind 0 with the bit only raises the opacity.
    surface[31] = 0.5f;
    float zero[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    Map_ApplyKind(&view, zero, 0x80);
    EXPECT_NEAR(surface[31], 0.75f, 1e-6f);
    // Kind 10 of weight 0.75 leaves a quarter of each auxiliary amount.
    float colour[4] = {0.75f, 1.0f, 0.0f, 0.0f};
    Map_ApplyKind(&view, colour, 10);
    EXPECT_NEAR(surface[0], 0.75f, 1e-6f);
    EXPECT_NEAR(aux[0], 0.25f, 1e-6f);
    EXPECT_NEAR(aux[6], 0.25f, 1e-6f);
    // Kind 3 scales the transmission; kinds above 24 change nothing.
    float clip[4] = {1.0f, 0.2f, 0.2f, 0.2f};
    Map_ApplyKind(&view, clip, 3);
    EXPECT_NEAR(transmission, 0.2f, 1e-6f);
    float before[59];
    std::memcpy(before, surface, sizeof before);
    Map_ApplyKind(&view, clip, 40);
    EXPECT_EQ(0, std::memcmp(before, surface, sizeof before));
}

// --- Evaluation ----------------------------------------------------------------------------------------------------

TEST_F(MapLookupTest, DepthSlabAndFalloffFadeTheMapsStrength) {
    MapListEntry m = Map(Image(4, 4, Pixels(16, Argb(255, 255, 255, 255))));
    m.flags = kMapApplies | kMapInterpolated;
    m.placementFactor = 0.25f;   // a = 4
    float surface[59] = {};
    MapShadingView view{};
    view.surface = surface;
    view.currentMap = &m;
    struct Case {
        float w, expected;
    };
    for (const Case& c : {Case{-0.25f, 0.0f}, Case{0.0f, 0.5f}, Case{0.5f, 1.0f}}) {
        surface[0] = 0.0f;
        m.coords[0] = m.coords[1] = 2.0f;
        m.coords[2] = c.w;
        Map_EvaluateAtSample(&view, false, false, nullptr);
        EXPECT_NEAR(surface[0], c.expected * ByteToUnit[255], 1e-6f) << c.w;
    }
    m.flags |= kMapNoSlab;
    m.coords[2] = -3.0f;
    surface[0] = 0.0f;
    Map_EvaluateAtSample(&view, false, false, nullptr);
    EXPECT_NEAR(surface[0], ByteToUnit[255], 1e-6f);

    // Falloff width 2 on x: at 1.5 a quarter of the strength, at 2 nothing.
    m.flags |= kMapFalloff;
    m.falloff[0] = 2.0f;
    for (const Case& c : {Case{1.5f, 0.25f}, Case{2.0f, 0.0f}}) {
        surface[0] = 0.0f;
        view.mapPosition[0] = c.w;
        m.coords[0] = m.coords[1] = 2.0f;
        Map_EvaluateAtSample(&view, false, false, nullptr);
        EXPECT_NEAR(surface[0], c.expected * ByteToUnit[255], 1e-6f) << c.w;
    }
}

TEST_F(MapLookupTest, AColourMapOffItsImageRaisesOpacityWithoutChangingTheColour) {
    MapListEntry m = Map(Image(2, 2, Pixels(4, Argb(255, 255, 0, 0))));
    m.flags = kMapApplies | kMapInterpolated | kMapNoSlab;
    m.kindWord = 10 | 0x80;
    float surface[59] = {};
    surface[0] = 0.2f;
    surface[1] = 0.4f;
    surface[2] = 0.6f;
    surface[31] = 0.5f;
    MapShadingView view{};
    view.surface = surface;
    view.currentMap = &m;
    m.coords[0] = -10.0f;
    m.coords[1] = 1.0f;
    Map_EvaluateCurrent(&view);
    EXPECT_FLOAT_EQ(surface[0], 0.2f);
    EXPECT_FLOAT_EQ(surface[1], 0.4f);
    EXPECT_FLOAT_EQ(surface[2], 0.6f);
    EXPECT_FLOAT_EQ(surface[31], 0.5f);   // weight 0: 1 - (1 - 0.5) x 1
}

TEST_F(MapLookupTest, BumpsBendTheNormalOnlyOverChangingHeightsWithinRange) {
    Pixels ramp;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ramp.push_back(Argb(255, uint8_t(x * 16), uint8_t(x * 16), uint8_t(x * 16)));
    MapListEntry m = Map(Image(16, 16, ramp));
    m.flags = kMapApplies | kMapInterpolated | kMapNoSlab | kMapBump;
    m.kindWord = 1;
    m.bumpHeight = 1.0f;
    m.bumpRange = 10.0f;
    m.tangents[0] = 1.0f;
    m.tangents[4] = 1.0f;
    float normal[3] = {0.0f, 0.0f, 1.0f}, surface[59] = {};
    MapShadingView view{};
    view.surface = surface;
    view.normal = normal;
    view.currentMap = &m;
    auto bend = [&](float du, float dv) {
        normal[0] = normal[1] = 0.0f;
        normal[2] = 1.0f;
        m.coords[0] = m.coords[1] = 8.0f;
        m.footprint[0] = du;
        m.footprint[1] = dv;
        Map_EvaluateCurrent(&view);
        return normal[0] != 0.0f || normal[1] != 0.0f;
    };
    EXPECT_TRUE(bend(1.0f, 1.0f));
    EXPECT_TRUE(bend(12.0f, 3.0f));
    EXPECT_FALSE(bend(12.0f, 11.0f));
    m.image = Image(16, 16, Pixels(256, Argb(255, 90, 90, 90)));
    EXPECT_FALSE(bend(1.0f, 1.0f));
    EXPECT_EQ(normal[2], 1.0f);
}

TEST_F(MapLookupTest, ClipMapsScaleTransmissionAndLeaveItOutsideTheMap) {
    MapListEntry m = Map(Image(4, 4, Pixels(16, Argb(51, 0, 0, 0))));   // value 0.2
    m.flags = kMapApplies | kMapInterpolated | kMapNoSlab;
    m.kindWord = 3;
    m.clipValue = 0.5f;
    float transmission = 1.0f, surface[59] = {};
    MapShadingView view{};
    view.surface = surface;
    view.transmission = &transmission;
    view.currentMap = &m;
    m.coords[0] = m.coords[1] = 2.0f;
    Map_EvaluateCurrent(&view);
    EXPECT_EQ(transmission, 0.0f);
    transmission = 1.0f;
    m.coords[0] = -20.0f;
    Map_EvaluateCurrent(&view);
    EXPECT_EQ(transmission, 1.0f);
    // The clip test: inside the map the value 0.2 is below the clip value; far outside it there is no texel.
    for (uint8_t bilinear : {0, 1}) {
        m.image.bilinear = bilinear;
        m.coords[0] = 2.0f;
        EXPECT_FALSE(Map_PassesClipTest(&m));
        for (float far : {3.0e30f, -3.0e30f}) {
            m.coords[0] = far;
            EXPECT_TRUE(Map_PassesClipTest(&m));
        }
    }
}

TEST_F(MapLookupTest, OldStyleCodesPaintAndScaleSurfaceGroups) {
    MapListEntry m = Map(Image(2, 2, Pixels(4, Argb(102, 255, 0, 0))));   // red, value 0.4
    m.flags = kMapApplies | kMapInterpolated | kMapNoSlab;
    m.kindWord = kOldStyleKind;
    float surface[59] = {}, result[4] = {};
    MapShadingView view{};
    view.surface = surface;
    view.mapResult = result;
    view.currentMap = &m;
    m.coords[0] = m.coords[1] = 1.0f;
    // Colour code 2, alpha code 1: the surface colour turns red; at strength 0.25 a quarter of the way.
    m.colourCode = 2;
    m.alphaCode = 1;
    surface[0] = surface[1] = surface[2] = 1.0f;
    Map_EvaluateCurrent(&view);
    EXPECT_FLOAT_EQ(surface[0], ByteToUnit[255]);
    EXPECT_FLOAT_EQ(surface[1], 0.0f);
    surface[0] = surface[1] = surface[2] = 1.0f;
    m.opacity = 0.25f;
    m.strength = 0.25f;
    Map_EvaluateCurrent(&view);
    EXPECT_NEAR(surface[1], 0.75f, 1e-6f);
    m.opacity = m.strength = 1.0f;
    // Colour code 1, alpha code 9: the opacity is scaled by the value 0.4.
    m.colourCode = 1;
    m.alphaCode = 9;
    surface[31] = 1.0f;
    Map_EvaluateCurrent(&view);
    EXPECT_NEAR(surface[31], ByteToUnit[102], 1e-6f);
    // Colour code 7 adds the map's colour, so two such maps add up.
    m.colourCode = 7;
    m.alphaCode = 1;
    surface[18] = 0.0f;
    Map_EvaluateCurrent(&view);
    Map_EvaluateCurrent(&view);
    EXPECT_NEAR(surface[18], 2.0f * ByteToUnit[255], 1e-6f);
}

TEST_F(MapLookupTest, OverridesBlendTheirGroupsByAmount) {
    float overrides[59] = {}, surface[59] = {};
    uint32_t mask = 0x2000;
    std::memcpy(&overrides[54], &mask, 4);
    overrides[6] = overrides[7] = overrides[8] = 1.0f;
    overrides[33] = 0.8f;
    MapListEntry m{};
    m.overrideValues = overrides;
    MapShadingView view{};
    view.surface = surface;
    view.currentMap = &m;
    Map_BlendOverrides(&view, 0.0f);
    EXPECT_EQ(surface[6], 0.0f);
    Map_BlendOverrides(&view, 0.5f);
    EXPECT_FLOAT_EQ(surface[6], 0.5f);
    EXPECT_FLOAT_EQ(surface[33], 0.4f);
    Map_BlendOverrides(&view, 1.0f);
    EXPECT_FLOAT_EQ(surface[6], 1.0f);
    EXPECT_FLOAT_EQ(surface[33], 0.8f);
    EXPECT_EQ(surface[0], 0.0f);
}

TEST_F(MapLookupTest, GelsTintLightsAndOtherLightMapsTurnDirectLightOff) {
    MapListEntry white = Map(Image(2, 2, Pixels(4, Argb(255, 255, 255, 255))));
    white.kindWord = 0;
    white.coords[0] = white.coords[1] = 1.0f;
    float results[2][4] = {}, surface[59] = {};
    MapShadingView view{};
    view.surface = surface;
    view.lightMapResults = results;
    float colour[3] = {0.5f, 0.6f, 0.7f};
    int32_t lit = 1;
    MapLightView light{&white, 1, colour, 1.0f, &lit};
    Map_EvaluateLightMap(&view, &light);
    Map_ApplyLightMap(&view, &light);
    EXPECT_NEAR(colour[0], 0.5f, 1e-6f);
    EXPECT_EQ(lit, 1);
    // Outside a non-tiling gel the light is black and unlit.
    white.coords[0] = -9.0f;
    Map_EvaluateLightMap(&view, &light);
    Map_ApplyLightMap(&view, &light);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(lit, 0);
    // A map of another kind writes the surface with weight times intensity factor, and the light gives no light.
    white.kindWord = 10;
    white.coords[0] = 1.0f;
    lit = 1;
    light.intensityFactor = 0.5f;
    Map_EvaluateLightMap(&view, &light);
    Map_ApplyLightMap(&view, &light);
    EXPECT_EQ(lit, 0);
    EXPECT_NEAR(surface[0], 0.5f * ByteToUnit[255], 1e-6f);
}

TEST_F(MapLookupTest, ReflectionsAddTheirEnvironmentByStrength) {
    MapListEntry m = Map(Image(4, 4, Pixels(16, Argb(255, 255, 255, 255))));
    m.header.kind = 1;
    m.flags = kMapApplies | kMapReflection;
    m.projection = 5;
    m.strength = 0.5f;
    float normal[3] = {0.0f, 0.0f, -1.0f}, reflected[3] = {}, result[4] = {};
    MapShadingView view{};
    view.normal = normal;
    view.reflectedLight = reflected;
    view.mapResult = result;
    view.currentMap = &m;
    view.x = 2.0f;
    view.y = 2.0f;
    Map_EvaluateReflection(&view, false, false);
    EXPECT_NEAR(reflected[0], 0.5f * ByteToUnit[255], 1e-6f);
    // Outside the map the screen projection finds no texel: black.
    view.x = 40.0f;
    Map_EvaluateReflection(&view, false, false);
    EXPECT_NEAR(reflected[0], 0.5f * ByteToUnit[255], 1e-6f);
    // A ray hit with the screen projection adds nothing.
    Map_EvaluateReflectionAtHit(&view);
    EXPECT_NEAR(reflected[0], 0.5f * ByteToUnit[255], 1e-6f);
}

TEST_F(MapLookupTest, TheShadingSampleReachesTheMapsThroughItsOwnFields) {
    auto context = std::make_unique<ShadeContext>();
    auto object = std::make_unique<RenderGroup>();
    AttributeBlock surface{};
    ShadeSample& s = context->sample;
    s.surfaceValues = &surface;
    s.object = object.get();
    // A shader's map value and colour applied by kind: kind 10 moves the surface colour halfway to red.
    const float valueAndColour[4] = {0.5f, 1.0f, 0.0f, 0.0f};
    Map_ApplyValueByKind(context.get(), valueAndColour, 10);
    EXPECT_FLOAT_EQ(surface.rgb1[0], 0.5f);
    EXPECT_FLOAT_EQ(surface.rgb1[1], 0.0f);

    // The object's wrap bits take u into [0, 1) before the lookup: u = 3.25 reads crop column 0 of a 1-wide map.
    MapListEntry m = Map(Image(1, 1, {Argb(255, 0, 255, 0)}));
    m.flags = kMapApplies | kMapInterpolated | kMapNoSlab;
    m.coords[0] = 3.25f;
    m.coords[1] = 0.5f;
    m.footprint[0] = m.footprint[1] = 0.1f;
    m.placementFactor = 0.1f;
    s.currentMap = &m;
    object->mapFlags = 0x4000000u;
    Map_EvaluateAtSample(&s, false, false, nullptr);
    EXPECT_FLOAT_EQ(m.coords[0], 0.25f);
    EXPECT_FLOAT_EQ(surface.rgb1[1], ByteToUnit[255]);
}

}  // namespace
