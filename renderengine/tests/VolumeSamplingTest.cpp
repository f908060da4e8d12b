// What volume lights sample: the noise lattice's value noise and its octave sums, the noise settings' working
// form, noise along a segment, and the lit part of a segment by a shadow map held in the tile cache.
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/shade/Shdo.h"
#include "renderengine/post/Vol.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

uint32_t Step(uint32_t s) { return s * 1103515245u + 12345u; }

class VolumeSamplingTest : public enginetest::EngineJobTest {
protected:
    uint64_t Budget() const override { return uint64_t(16) << 20; }
    void SetUp() override {
        EngineJobTest::SetUp();
        savedGenerator = gGeneratorState;
        gSettings.cacheMemory = -32768;
        gSettings.pageFileStamp = 0;
        gPageFile = ANIO_OpenPageFile(nullptr, nullptr);
        CACB_Init();
        Arena_SetPurgeCallback(CACB_Purge);
        CACB_OpenPageFile();
        CACB_AddBuffers(4);
        uint32_t seed = 1000;
        ASSERT_TRUE(Math_BuildNoiseLattice(&seed));
    }
    void TearDown() override {
        Math_FreeNoiseLattice();
        CACB_FlushPages();
        CACB_ClosePageFile();
        ANIO_DisposeFile(gPageFile);
        gPageFile = nullptr;
        gGeneratorState = savedGenerator;
        EngineJobTest::TearDown();
    }
    // An orthographic map made in memory whose raster x, y and depth are camera x, y and z.
    ShadowView* MemoryMap(int width, int height, const std::function<float(int, int)>& key) {
        const enginetest::FloatTiles tiles = enginetest::StoreFloatTiles(width, height, key);
        PageEntry* entries = tiles.entries;
        const int across = tiles.across;
        views.emplace_back();
        ShadowView* v = &views.back();
        std::memset(v, 0, sizeof *v);
        Mat4_SetIdentity(v->projection);
        const int32_t rect[6] = {0, 0, height, width, width, height};
        std::memcpy(v->rasterRect, rect, sizeof rect);
        v->pageEntries = entries;
        v->tilesAcross = across;
        v->depthKeys[0] = -1e30f;
        v->depthKeys[1] = 1e30f;
        return v;
    }
    std::list<ShadowView> views;
    uint32_t savedGenerator = 0;
};

VolumeRecord NoiseRecord(float amount, int32_t steps, uint32_t flags = 0) {
    VolumeRecord r{};
    Mat4_SetIdentity(r.noiseSpace);
    r.noiseGain = 0.5f;
    r.noiseThreshold = amount;
    r.noiseAmplitude = 1.0f;
    r.noiseSteps = steps;
    r.maximumNoiseSteps = 100;
    r.firstOctaves = 2;
    r.octaves = 3;
    r.noiseFlags = flags;
    Vol_PrepareNoise(&r);
    return r;
}

TEST_F(VolumeSamplingTest, NoiseBasesAndOctaveSums) {
    // At integer points the smooth basis is the mean of the eight lattice entries of the cell's lower corners.
    auto entry = [](uint32_t i, uint32_t j, uint32_t k) {
        return NoiseLattice[(i * 74809041u + j * 113448903u + k * 184734183u) & 4095u];
    };
    for (const int p : {0, 3, -2}) {
        SCOPED_TRACE(p);
        const uint32_t c = uint32_t(p);
        float sum = 0.0f;
        for (uint32_t a = 0; a < 2; ++a)
            for (uint32_t b = 0; b < 2; ++b)
                for (uint32_t d = 0; d < 2; ++d) sum += entry(c + a, c + b, c + d);
        EXPECT_NEAR(Noise_Value3(float(p), float(p), float(p)), sum / 8.0f, 1e-6);
        EXPECT_FLOAT_EQ(Noise_Linear3(float(p), float(p), float(p)), entry(c, c, c));
    }
    // A coordinate of -0.5 lies in the cell from -1.
    EXPECT_FLOAT_EQ(Noise_Linear3(-0.5f, 0, 0), 0.5f * (entry(uint32_t(-1), 0, 0) + entry(0, 0, 0)));
    EXPECT_FLOAT_EQ(Noise_Fractal(1.3f, 2.2f, 0.7f, 0.5f, 1.0f, 2, 0), 0.5f);
    EXPECT_FLOAT_EQ(Noise_Fractal(1.3f, 2.2f, 0.7f, 0.5f, 0.0f, 2, 3), 0.5f);
    const float v1 = Noise_Value3(1.3f, 2.2f, 0.7f), v2 = Noise_Value3(2.6f, 4.4f, 1.4f);
    const float v3 = Noise_Linear3(5.2f, 8.8f, 2.8f);
    EXPECT_NEAR(Noise_Fractal(1.3f, 2.2f, 0.7f, 0.5f, 1.0f, 2, 3),
                0.5f + (v1 - 0.5f) + 0.5f * (v2 - 0.5f) + 0.25f * (v3 - 0.5f),
                1e-6);
    EXPECT_NEAR(Noise_Marble(1.3f, 2.2f, 0.7f, 0.5f, 3.0f, 0.0f, 2.0f, 2, 3), std::fabs(std::sin(6.0f)), 1e-6);
}

TEST_F(VolumeSamplingTest, NoiseSettingsTakeTheirWorkingForm) {
    struct Case {
        std::string name;
        float amount, exponent, minimum, marbleBand;
        int32_t steps;
        float threshold, scale;
        uint32_t flags;
        int32_t stepsAfter;
    };
    const Case cases[] = {
        {"amount 1: the raw noise", 1.0f, 1.0f, 0.0f, 0.0f, 1, 0.0f, 1.0f, 0, 1},
        {"amount 0: everything cut", 0.0f, 1.0f, 0.0f, 0.0f, 1, 1.0f, 1.0f, 0, 1},
        {"amount above 1 is 1", 3.0f, 1.0f, 0.0f, 0.0f, 1, 0.0f, 1.0f, 0, 1},
        {"amount a quarter", 0.25f, 1.0f, 0.0f, 0.0f, 1, 0.75f, 4.0f, 0, 1},
        {"steps -1", 1.0f, 1.0f, 0.0f, 0.0f, -1, 0.0f, 1.0f, kNoiseStepsMinusOne, 1},
        {"steps -3 along the segment", 1.0f, 1.0f, 0.0f, 0.0f, -3, 0.0f, 1.0f, kNoiseAlongSegment, 3},
        {"negative exponent: power curve", 1.0f, -2.0f, 0.0f, 0.0f, 1, 0.0f, 1.0f,
         kNoisePowerCurve | kNoiseShapedCurve, 1},
        {"minimum density clamped", 1.0f, 1.0f, 2.0f, 0.0f, 1, 0.0f, 1.0f, kNoiseMinimumDensity, 1},
        {"marble kept with a band frequency", 1.0f, 1.0f, 0.0f, 1.0f, 1, 0.0f, 1.0f, kNoiseMarble, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeRecord r{};
        r.noiseThreshold = c.amount;
        r.noiseExponent = c.exponent;
        r.minimumDensity = c.minimum;
        r.noiseAmplitude = c.marbleBand;
        r.noiseSteps = c.steps;
        r.noiseFlags = kNoiseMarble;
        r.phase = 0.5f;
        Vol_PrepareNoise(&r);
        EXPECT_FLOAT_EQ(r.noiseThreshold, c.threshold);
        EXPECT_FLOAT_EQ(r.noiseScale, c.scale);
        EXPECT_EQ(r.noiseFlags, c.flags);
        EXPECT_EQ(r.noiseSteps, c.stepsAfter);
        EXPECT_FLOAT_EQ(r.phase, 0.5f * 6.2831855f);
        if (c.minimum != 0.0f) {
            EXPECT_FLOAT_EQ(r.minimumDensity, 1.0f);
        }
    }
    // Amount 0 leaves no density anywhere; amount 1 is the octave sum itself.
    const VolumeRecord none = NoiseRecord(0.0f, 1), raw = NoiseRecord(1.0f, 1);
    for (float x : {0.3f, 1.7f, -4.2f}) {
        EXPECT_EQ(Vol_NoiseAt(&none, x, 1.0, 2.0), 0.0f);
        const float sum = Noise_Fractal(x, 1.0f, 2.0f, 0.5f, 1.0f, 2, 3);
        EXPECT_FLOAT_EQ(Vol_NoiseAt(&raw, x, 1.0, 2.0), sum > 1.0f ? 1.0f : (sum < 0.0f ? 0.0f : sum));
    }
}

TEST_F(VolumeSamplingTest, NoiseAlongASegmentAndInAVolume) {
    // Noise steps 1 per unit over 2.5 units: two whole steps and half a step, unless the cap cuts it short.
    VolumeRecord r = NoiseRecord(1.0f, 1);
    const double q0[3] = {0.2, 0.3, 0.4}, q1[3] = {2.7, 0.3, 0.4};
    auto N = [&](double x) { return Vol_NoiseAt(&r, x, 0.3, 0.4); };
    EXPECT_NEAR(Vol_NoiseAlong(&r, q0, q1), (N(0.2) + N(1.2) + 0.5f * N(2.2)) / 2.5f, 1e-6);
    r.maximumNoiseSteps = 1;
    EXPECT_NEAR(Vol_NoiseAlong(&r, q0, q1), (N(0.2) + 0.5f * N(1.2)) / 1.5f, 1e-6);
    // A short segment takes the value at its start.
    const double q2[3] = {0.9, 0.3, 0.4};
    EXPECT_FLOAT_EQ(Vol_NoiseAlong(&r, q0, q2), N(0.2));

    // With noise steps 1 a volume takes one value per line of sight, at the far end of its chord.
    LightRecord light{};
    light.position[2] = 10.0;
    VolumeRecord v = NoiseRecord(1.0f, 1);
    v.innerRadius = 1.0f;
    v.outerRadius = 2.0f;
    v.density = 0.8f;
    v.flags = kVolumeNoise | kVolumeRGBGradient;
    v.innerColour[0] = 1.0f;
    const double eye[3] = {0, 0, 0}, far[3] = {0, 0, 1e100};
    float coverage, red, green, blue;
    ASSERT_TRUE(Vol_EvaluateLight(&light, &v, 0, &coverage, &red, &green, &blue, eye, far));
    EXPECT_NEAR(coverage, 0.8f * Vol_NoiseDensityAt(&v, 0, 0, 12), 1e-6);
    // Steps given as -1: one value at the light's depth on the line through the eye.
    VolumeRecord minusOne = v;
    minusOne.noiseFlags |= kNoiseStepsMinusOne;
    ASSERT_TRUE(Vol_EvaluateLight(&light, &minusOne, 0, &coverage, &red, &green, &blue, eye, far));
    EXPECT_NEAR(coverage, 0.8f * Vol_NoiseDensityAt(&v, 0, 0, 10), 1e-6);
    // More steps: the mean along the chord inside the sphere.
    VolumeRecord along = v;
    along.noiseSteps = 4;
    along.noiseFlags |= kNoiseAlongSegment;
    ASSERT_TRUE(Vol_EvaluateLight(&light, &along, 0, &coverage, &red, &green, &blue, eye, far));
    const double chord0[3] = {0, 0, 8}, chord1[3] = {0, 0, 12};
    EXPECT_NEAR(coverage, 0.8f * Vol_NoiseAlong(&along, chord0, chord1), 1e-5);
    EXPECT_NE(Vol_NoiseAlong(&along, chord0, chord1), Vol_NoiseDensityAt(&along, 0, 0, 12));
}

TEST_F(VolumeSamplingTest, ShadowMapsLightSegmentsAndPoints) {
    // Keys of 1 (a caster at depth 1) on the left half, 100 on the right: points at depth 5 are lit on the right.
    const ShadowView* beam = MemoryMap(20, 10, [](int i, int) { return i < 10 ? 1.0f : 100.0f; });
    const ShadowView* open = MemoryMap(20, 10, [](int, int) { return 100.0f; });
    LightRecord point{}, spot{};
    spot.flags = kLightSpot;
    struct Case {
        std::string name;
        const ShadowView* view;
        std::vector<double> q0, q1;
        float pointForm, spotForm, tolerance;
    };
    const Case cases[] = {
        {"wholly outside the raster", open, {-10, 5, 5}, {-5, 5, 5}, 0.0f, 0.0f, 0.0f},
        {"half inside and lit there", open, {-10, 5, 5}, {10, 5, 5}, 1.0f, 0.5f, 1e-6f},
        {"both ends behind the projector", open, {2, 5, -1}, {8, 5, -2}, 0.0f, -1.0f, 0.0f},
        {"across the edge of a beam", beam, {0.5, 5, 5}, {19.5, 5, 5}, 0.5f, 0.5f, 0.05f},
        {"in the caster's shadow", beam, {1, 2, 5}, {8, 7, 5}, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        point.shadowView = spot.shadowView = const_cast<ShadowView*>(c.view);
        EXPECT_NEAR(Vol_ShadowAlongClipped(&point, 64, c.q0.data(), c.q1.data()), c.pointForm, c.tolerance);
        if (c.spotForm >= 0.0f) {
            EXPECT_NEAR(Vol_ShadowAlong(&spot, 64, c.q0.data(), c.q1.data()), c.spotForm, c.tolerance);
        }
    }

    point.shadowView = const_cast<ShadowView*>(beam);
    EXPECT_EQ(Vol_ShadowAt(&point, 5, 5, 5), 0.0f);
    EXPECT_EQ(Vol_ShadowAt(&point, 15, 5, 5), 1.0f);
    EXPECT_EQ(Vol_ShadowAt(&point, 25, 5, 5), 0.0f);   // outside the map
    // With the light's inverted depth order the test turns round.
    point.flags = kLightInvertedDepth;
    EXPECT_EQ(Vol_ShadowAt(&point, 5, 5, 5), 1.0f);
    point.flags = 0;

    // Each segment takes two draws of the shared random state for its end jitter.
    const double q0[3] = {0.5, 5, 5}, q1[3] = {19.5, 5, 5};
    gGeneratorState = 7;
    const float first = Vol_ShadowAlongClipped(&point, 16, q0, q1);
    EXPECT_EQ(gGeneratorState, Step(Step(7)));
    const float second = Vol_ShadowAlongClipped(&point, 16, q0, q1);
    EXPECT_EQ(gGeneratorState, Step(Step(Step(Step(7)))));
    EXPECT_NEAR(first, second, 1.0f / 16 + 1e-6);

    // Points beyond the far depth key are shadowed without reading the map.
    ShadowView* near = MemoryMap(20, 10, [](int, int) { return 100.0f; });
    near->depthKeys[1] = 4.0f;
    point.shadowView = near;
    EXPECT_EQ(Vol_ShadowAlongClipped(&point, 16, q0, q1), 0.0f);
}

TEST_F(VolumeSamplingTest, NoiseInsideAShadowBeam) {
    // A volume whose noise is everywhere 1 (amount 1 over a floor of full minimum density) and a beam map:
    // the mean over the lit samples is the lit share.
    const ShadowView* beam = MemoryMap(20, 10, [](int i, int) { return i < 10 ? 1.0f : 100.0f; });
    LightRecord point{}, spot{};
    point.shadowView = spot.shadowView = const_cast<ShadowView*>(beam);
    spot.flags = kLightSpot;
    VolumeRecord r = NoiseRecord(1.0f, 4);
    r.minimumDensity = 1.0f;
    r.noiseFlags |= kNoiseMinimumDensity;
    const double q0[3] = {0.5, 5, 5}, q1[3] = {19.5, 5, 5};
    EXPECT_NEAR(Vol_NoiseShadowAlongClipped(&point, &r, 64, q0, q1), 0.5f, 0.05f);
    const double h0[3] = {-19, 5, 5}, h1[3] = {19, 5, 5};
    EXPECT_NEAR(Vol_NoiseShadowAlong(&spot, &r, 64, h0, h1), 0.25f, 0.05f);   // half inside, half of that lit
    const double behind0[3] = {2, 5, -1}, behind1[3] = {8, 5, -2};
    EXPECT_EQ(Vol_NoiseShadowAlongClipped(&point, &r, 64, behind0, behind1), 0.0f);
    EXPECT_EQ(Vol_NoiseShadowAt(&point, &r, 5, 5, 5), 0.0f);
    // A lit point takes the noise at its shadow-space position, without the density floor.
    EXPECT_FLOAT_EQ(Vol_NoiseShadowAt(&point, &r, 15, 5, 5), Vol_NoiseAt(&r, 15, 5, 5));
}

TEST_F(VolumeSamplingTest, ProjectedMapColourAtAPointAndAlongSegments) {
    // An 8 x 8 image, red in its left half and green in its right, projected in perspective: u = 4 + 4 x / z.
    const int w = 8, h = 8;
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t bytes[4] = {255, uint8_t(x < 4 ? 255 : 0), uint8_t(x < 4 ? 0 : 255), 0};
            uint32_t p;
            std::memcpy(&p, bytes, 4);
            pixels.push_back(p);
        }
    for (int i = 0; i < 256; ++i) ByteToUnit[i] = float(i) * 0.003921569f;
    MapListEntry map{};
    auto* table = static_cast<PageEntry*>(Arena_AllocateLasting(sizeof(PageEntry)));
    CacheExtent* extent = CACB_AcquireExtent(1);
    ASSERT_TRUE(table != nullptr && extent != nullptr);
    CACB_InitPageEntries(table, extent->offset, 1);
    CACB_StoreRows(table, 1, reinterpret_cast<const uint8_t*>(pixels.data()), w * 4, h);
    MapImage& image = map.image;
    image.pageTables[0] = table;
    image.faceCount = 1;
    const int32_t rect[6] = {0, 0, h, w, w, h};
    std::memcpy(image.imageRect, rect, sizeof rect);
    std::memcpy(image.cropRect, rect, sizeof rect);
    image.cropWidth = float(w);
    image.cropHeight = float(h);
    image.pixelSize = 32;
    image.pagesAcross = 1;
    image.sampleCount = 5;
    image.sampleStep = 0.2f;
    image.sampleWeight = 0.04f;
    image.sampleSpread = 37.5f;
    for (int i = 0; i < 16; i += 5) map.placement[i] = 1.0f;
    map.projection = 6;
    map.uOffset = map.vOffset = 4.0f;
    map.uScale = map.vScale = 4.0f;
    map.wScale = 1.0f;
    LightRecord light{};
    light.projectedMap = &map;

    struct Case {
        std::string name;
        std::function<void(float*, float*, float*)> run;
        float red, green, tolerance;
    };
    const double left[3] = {-1, 0, 2}, right[3] = {1, 0, 2}, far[3] = {-10, 0, 2}, behind0[3] = {1, 0, -1},
                 behind1[3] = {2, 0, -3}, front[3] = {0.5, 0, 2}, back[3] = {0.5, 0, -2};
    const Case cases[] = {
        {"a point on the right", [&](float* r, float* g, float* b) { Vol_GelColorAt(&light, 1, 0, 2, r, g, b); }, 0, 1,
         1e-5f},
        {"a point on the left", [&](float* r, float* g, float* b) { Vol_GelColorAt(&light, -1, 0, 2, r, g, b); }, 1, 0,
         1e-5f},
        {"a point behind the projector",
         [&](float* r, float* g, float* b) { Vol_GelColorAt(&light, 1, 0, -2, r, g, b); },
         0, 0, 0},
        {"a spot's segment across both halves",
         [&](float* r, float* g, float* b) { Vol_GelColorAlong(&light, 64, left, right, r, g, b); }, 0.5f, 0.5f, 0.05f},
        {"a point light's segment clipped to the image",
         [&](float* r, float* g, float* b) { Vol_GelColorAlongClipped(&light, 64, far, right, r, g, b); }, 2.0f / 3,
         1.0f / 3, 0.05f},
        {"both ends behind the projector",
         [&](float* r, float* g, float* b) { Vol_GelColorAlongClipped(&light, 64, behind0, behind1, r, g, b); }, 0,
         0, 0},
        {"one end behind the projector is cut at depth 1",
         [&](float* r, float* g, float* b) { Vol_GelColorAlongClipped(&light, 64, front, back, r, g, b); }, 0, 1,
         0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float r = -1, g = -1, b = -1;
        c.run(&r, &g, &b);
        EXPECT_NEAR(r, c.red, c.tolerance);
        EXPECT_NEAR(g, c.green, c.tolerance);
        EXPECT_NEAR(b, 0.0f, 1e-6);
    }
}

}  // namespace
