// Volume lights and glows along lines of sight: point, spot, line and surface kinds, and how the band's glow pass
// combines the lights into packed colour and filter words.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/services/Rle.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/post/Vol.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

constexpr double kFar = 1e100;

struct Rgb {
    float r, g, b;
};

uint32_t Step(uint32_t s) { return s * 1103515245u + 12345u; }

// A volume with an RGB gradient from a blue outer colour to a red inner colour, unshaped.
VolumeRecord Volume(float inner, float outer, float density, uint32_t flags = 0) {
    VolumeRecord v{};
    v.innerRadius = inner;
    v.outerRadius = outer;
    v.density = density;
    v.innerColour[0] = 1.0f;
    v.outerColour[2] = 1.0f;
    v.flags = kVolumeRGBGradient | flags;
    v.gradientExponent = 1.0f;
    v.shadowExponent = 1.0f;
    return v;
}

LightRecord PointLight(double x, double y, double z) {
    LightRecord l{};
    l.position[0] = x, l.position[1] = y, l.position[2] = z;
    return l;
}

// A spot whose light goes along aim (unit); the cone terms as the scene input derives them.
LightRecord Spot(double x, double y, double z, const double aim[3], float outerCosine, float innerCosine) {
    LightRecord l = PointLight(x, y, z);
    l.flags = kLightSpot;
    for (int k = 0; k < 3; ++k) l.backDirection[k] = -aim[k];
    l.outerCosine = outerCosine;
    l.innerCosine = innerCosine;
    l.edgeExponent = 1.0f;
    const float dx = float(l.backDirection[0]), dy = float(l.backDirection[1]), dz = float(l.backDirection[2]);
    float* t = l.coneTerms;
    t[0] = outerCosine * outerCosine;
    t[1] = innerCosine * innerCosine;
    t[2] = dx * dx - t[0], t[3] = dy * dy - t[0], t[4] = dz * dz - t[0];
    t[5] = dx * dy, t[6] = dx * dz, t[7] = dy * dz;
    t[8] = 2 * t[5], t[9] = 2 * t[6], t[10] = 2 * t[7];
    t[11] = 1e-9f * float(std::fabs(z));
    return l;
}

struct Answer {
    bool seen = false;
    float coverage = 0.0f;
    Rgb colour{0, 0, 0};
};

Answer Evaluate(const LightRecord& light, const VolumeRecord& v, int32_t rayTraced, std::vector<double> p0,
                std::vector<double> p1) {
    Answer a;
    a.seen = Vol_EvaluateLight(&light, &v, rayTraced, &a.coverage, &a.colour.r, &a.colour.g, &a.colour.b, p0.data(),
                               p1.data());
    return a;
}

TEST(VolumeLightTest, PointVolumesWeighTheVisibleChordAndTheRadialGradient) {
    const LightRecord light = PointLight(0, 0, 10);
    struct Case {
        std::string name;
        uint32_t flags;
        int32_t rayTraced;
        std::vector<double> p0, p1;
        bool seen;
        float coverage;
        Rgb colour;
    };
    const Case cases[] = {
        {"through the centre from the eye", 0, 0, {0, 0, 0}, {0, 0, kFar}, true, 0.6f, {1, 0, 0}},
        {"a surface at the centre hides the far half", 0, 0, {0, 0, 0}, {0, 0, 10}, true, 0.3f, {1, 0, 0}},
        {"a volume that ends at the surface keeps its chord", kVolumeEndsAtSurface, 0, {0, 0, 0}, {0, 0, 10}, true,
         0.6f, {1, 0, 0}},
        {"halfway between the radii", 0, 0, {1.5, 0, 0}, {1.5, 0, kFar}, true, 0.3f, {0.5f, 0, 0.5f}},
        {"a ray segment that ends inside", 0, 1, {0, 0, 0}, {0, 0, 10}, true, 0.6f, {1, 0, 0}},
        {"a ray segment that stops short", 0, 1, {0, 0, 0}, {0, 0, 7}, false, 0, {0, 0, 0}},
        {"passing outside the sphere", 0, 0, {2.5, 0, 0}, {2.5, 0, kFar}, false, 0, {0, 0, 0}},
        {"the saturation length is for spots only", kVolumeSaturation, 0, {0, 0, 0}, {0, 0, kFar}, true, 0.6f,
         {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeRecord v = Volume(1, 2, 0.6f, c.flags);
        v.inverseSaturationLength = 0.01f;
        v.saturationLengthSquared = 1e4f;
        const Answer a = Evaluate(light, v, c.rayTraced, c.p0, c.p1);
        ASSERT_EQ(a.seen, c.seen);
        if (!c.seen) continue;
        EXPECT_NEAR(a.coverage, c.coverage, 1e-5);
        EXPECT_NEAR(a.colour.r, c.colour.r, 1e-5);
        EXPECT_NEAR(a.colour.g, c.colour.g, 1e-5);
        EXPECT_NEAR(a.colour.b, c.colour.b, 1e-5);
    }
}

TEST(VolumeLightTest, ShapedAndHueGradients) {
    const LightRecord light = PointLight(0, 0, 10);
    VolumeRecord v = Volume(1, 2, 1.0f, kVolumeShapedGradient | kVolumePowerGradient);
    v.gradientExponent = 2.0f;
    Answer a = Evaluate(light, v, 0, {1.5, 0, 0}, {1.5, 0, kFar});
    ASSERT_TRUE(a.seen);
    EXPECT_NEAR(a.coverage, 0.25f, 1e-5);   // f^e
    v.flags &= ~kVolumePowerGradient;
    a = Evaluate(light, v, 0, {1.5, 0, 0}, {1.5, 0, kFar});
    EXPECT_NEAR(a.coverage, 0.75f, 1e-5);   // 1 - (1 - f)^e
    // Red to blue through hue goes by way of magenta (hue 5), the short way round.
    v = Volume(1, 2, 1.0f);
    v.flags &= ~kVolumeRGBGradient;
    const float inner[3] = {0, 1, 1}, outer[3] = {4, 1, 1};
    std::memcpy(v.innerHSV, inner, sizeof inner);
    std::memcpy(v.outerHSV, outer, sizeof outer);
    v.innerHSV[0] = 6.0f;   // moved by 6 as the scene input does when the hues lie more than 3 apart
    a = Evaluate(light, v, 0, {1.5, 0, 0}, {1.5, 0, kFar});
    EXPECT_NEAR(a.colour.r, 1.0f, 1e-5);
    EXPECT_NEAR(a.colour.g, 0.0f, 1e-5);
    EXPECT_NEAR(a.colour.b, 1.0f, 1e-5);
}

TEST(VolumeLightTest, SpotVolumesNeedTheConeAndStartFullAtTheLight) {
    const double aim[3] = {1, 0, 0};
    const float outer = float(std::cos(30.0 * M_PI / 180.0)), inner = float(std::cos(20.0 * M_PI / 180.0));
    const LightRecord spot = Spot(0, 0, 10, aim, outer, inner);
    const VolumeRecord v = Volume(1, 5, 0.8f);

    // Crossing the cone two units in front of the light: chord wholly seen, cosine 1 at its middle.
    Answer a = Evaluate(spot, v, 0, {2, 0, 0}, {2, 0, kFar});
    ASSERT_TRUE(a.seen);
    EXPECT_NEAR(a.coverage, 0.8f * 0.75f, 1e-4);   // radial factor (5 - 2) / (5 - 1)
    // The same distance behind the light crosses the sphere and the cone's back nappe only.
    EXPECT_FALSE(Evaluate(spot, v, 0, {-2, 0, 0}, {-2, 0, kFar}).seen);
    // Beside the cone: the sphere is crossed, the cone is not.
    EXPECT_FALSE(Evaluate(spot, v, 0, {0, 3, 0}, {0, 3, kFar}).seen);
    // A line of sight that starts at the light gets the inner colour at full density.
    a = Evaluate(spot, v, 1, {0, 0, 10}, {4, 0, 10});
    ASSERT_TRUE(a.seen);
    EXPECT_FLOAT_EQ(a.coverage, 0.8f);
    EXPECT_FLOAT_EQ(a.colour.r, 1.0f);
    EXPECT_FLOAT_EQ(a.colour.b, 0.0f);

    // A path shorter than the saturation length thins the volume in proportion: the chord across the cone two
    // units out is 4 tan 30 long.
    VolumeRecord saturated = Volume(1, 5, 0.8f, kVolumeSaturation);
    saturated.inverseSaturationLength = 0.1f;
    saturated.saturationLengthSquared = 100.0f;
    a = Evaluate(spot, saturated, 0, {2, 0, 0}, {2, 0, kFar});
    ASSERT_TRUE(a.seen);
    EXPECT_NEAR(a.coverage, 0.8f * 0.75f * float(4.0 * std::tan(30.0 * M_PI / 180.0)) * 0.1f, 1e-4);
}

TEST(VolumeLightTest, SpotSoftEdgeWeighsTheLargestCosineOfTheChord) {
    // Aimed along +x; the chord's best point lies 25 degrees off the axis, between the inner 20 and outer 30.
    const double aim[3] = {1, 0, 0};
    const float outer = float(std::cos(30.0 * M_PI / 180.0)), inner = float(std::cos(20.0 * M_PI / 180.0));
    const LightRecord spot = Spot(0, 0, 10, aim, outer, inner);
    const VolumeRecord v = Volume(0.5f, 50, 1.0f);
    const double off = 2.0 * std::tan(25.0 * M_PI / 180.0);
    // A ray segment across the cone at height `off` above the axis plane, two units out, wholly inside the
    // sphere of radius 50; its points closest to the axis are at 25 degrees.
    const Answer a = Evaluate(spot, v, 1, {2, off, 5}, {2, off, 15});
    ASSERT_TRUE(a.seen);
    const float x = float(std::cos(25.0 * M_PI / 180.0));
    const float edge = (x - outer) / (inner - outer);
    const double distance = std::sqrt(4.0 + off * off);
    const float radial = float((50.0 - distance) / 49.5);
    // The chord is the part of the segment inside the cone, wholly visible.
    EXPECT_NEAR(a.coverage, radial * edge, 2e-3);
}

TEST(VolumeLightTest, SurfaceKindsAndLineVolumes) {
    const LightRecord light = PointLight(0, 0, 10);
    const VolumeRecord ring = Volume(1, 2, 0.5f, kVolumeSurfaceRing);
    struct Case {
        double distance;
        bool seen;
        float coverage;
    };
    // Invisible at both radii, peaking a tenth of the way in, falling linearly to the inner radius.
    for (const Case& c : {Case{1.0, false, 0}, Case{2.0, false, 0}, Case{1.9, true, 0.5f}, Case{1.975, true,
                                                                                             0.5f * std::sqrt(0.25f)},
                          Case{1.45, true, 0.5f * 0.5f}}) {
        SCOPED_TRACE(c.distance);
        const Answer a = Evaluate(light, ring, 0, {0, 0, 0}, {c.distance, 0, 10});
        ASSERT_EQ(a.seen, c.seen);
        if (c.seen) {
            EXPECT_NEAR(a.coverage, c.coverage, 1e-4);
        }
    }

    // A surface glow is taken at the surface point only: the radial factor times the density.
    const VolumeRecord glow = Volume(1, 3, 0.8f, kVolumeSurfaceGlow);
    Answer a = Evaluate(light, glow, 0, {0, 0, 0}, {2, 0, 10});
    ASSERT_TRUE(a.seen);
    EXPECT_NEAR(a.coverage, 0.4f, 1e-5);
    EXPECT_NEAR(a.colour.r, 0.5f, 1e-5);
    EXPECT_FALSE(Evaluate(light, glow, 0, {0, 0, 0}, {3, 0, 10}).seen);

    // A line light: the distance between the line of sight and the light's tube axis.
    LightRecord line = PointLight(-2, 0, 10);
    line.flags = kLightLine;
    line.lineAxis[0] = 1.0;
    line.lineLength = 4.0f;
    const VolumeRecord tube = Volume(0.5f, 1.5f, 0.9f);
    a = Evaluate(line, tube, 0, {1, 0.25, 0}, {1, 0.25, kFar});
    ASSERT_TRUE(a.seen);
    EXPECT_NEAR(a.coverage, 0.9f, 1e-5);
    a = Evaluate(line, tube, 0, {1, 1.0, 0}, {1, 1.0, kFar});
    ASSERT_TRUE(a.seen);
    EXPECT_NEAR(a.coverage, 0.45f, 1e-4);
    EXPECT_FALSE(Evaluate(line, tube, 0, {4, 0, 0}, {4, 0, kFar}).seen);
}

// The band's glow pass: lights with volumes and glows on the frame's list, a perspective camera whose sub-sample
// (x, y) looks along (x, y, 1).
class GlowPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedCamera = gCamera;
        savedLights = gLights;
        savedShade = gShadeFrame;
        savedFrame = gFrame;
        savedGenerator = gGeneratorState;
        savedGlowLayer = gCtrl.glowLayer;
        Err_ResetJobErrors();
        std::memset(&gLights, 0, sizeof gLights);
        gShadeFrame = ShadeFrame{};
        gCtrl.glowLayer = 0;
        gCamera.parallel = false;
        gCamera.generalProjection = false;
        gCamera.farUnprojectX = gCamera.farUnprojectY = kFar;
        lights.reserve(8);
        records.reserve(16);
    }
    void TearDown() override {
        gCamera = savedCamera;
        gLights = savedLights;
        gShadeFrame = savedShade;
        gFrame = savedFrame;
        gGeneratorState = savedGenerator;
        gCtrl.glowLayer = savedGlowLayer;
        Err_ResetJobErrors();
    }
    // Appends a point light at (0, 0, 10) with the volume and glow given (either may be null).
    void Add(const VolumeRecord* volume, const VolumeRecord* glow) {
        lights.push_back(PointLight(0, 0, 10));
        LightRecord& l = lights.back();
        if (volume != nullptr) {
            records.push_back(*volume);
            l.volume = &records.back();
            l.flags |= kLightVolume;
        }
        if (glow != nullptr) {
            records.push_back(*glow);
            l.glow = &records.back();
            l.flags |= kLightGlow;
        }
        LightRecord** tail = &gLights.first;
        while (*tail != nullptr) tail = &(*tail)->next;
        *tail = &l;
    }
    static Rgb Channels(uint32_t word) {
        return {float(Pixel_Byte(word, 1)), float(Pixel_Byte(word, 2)), float(Pixel_Byte(word, 3))};
    }
    std::vector<LightRecord> lights;
    std::vector<VolumeRecord> records;
    FrameCamera savedCamera;
    FrameLights savedLights;
    ShadeFrame savedShade;
    FrameSettings savedFrame;
    uint32_t savedGenerator;
    int32_t savedGlowLayer;
};

TEST_F(GlowPassTest, VolumesMergeByCoverageAndGlowsByMaximumOrSum) {
    VolumeRecord red = Volume(1, 2, 0.6f), blue = Volume(1, 2, 0.6f);
    blue.innerColour[0] = 0.0f, blue.innerColour[2] = 1.0f;
    VolumeRecord glowA = Volume(1, 2, 1.0f), glowB = Volume(1, 2, 1.0f);
    const float a[3] = {0.5f, 0.2f, 0.0f}, b[3] = {0.25f, 0.4f, 0.0f};
    std::memcpy(glowA.innerColour, a, sizeof a);
    std::memcpy(glowB.innerColour, b, sizeof b);
    struct Case {
        std::string name;
        std::function<void()> add;
        Rgb colour;
        uint8_t filter;
    };
    // Without dither every channel is (round(v x 4080) + 8) >> 4.
    const Case cases[] = {
        {"one volume", [&] { Add(&red, nullptr); }, {153, 0, 0}, 102},
        {"two volumes of 0.6 cover fully, colours weighted alike", [&] { Add(&red, nullptr); Add(&blue, nullptr); },
         {128, 0, 128}, 0},
        {"glows take the brighter channel", [&] { Add(nullptr, &glowA); Add(nullptr, &glowB); }, {128, 102, 0}, 255},
        {"additive glows add up", [&] {
             glowA.flags |= kVolumeGlowsAdd;
             glowB.flags |= kVolumeGlowsAdd;
             Add(nullptr, &glowA);
             Add(nullptr, &glowB);
         }, {191, 153, 0}, 255},
        {"a glow over a volume", [&] { Add(&red, &glowB); }, {217, 102, 0}, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(&gLights, 0, sizeof gLights);
        lights.clear();
        records.clear();
        c.add();
        uint32_t colour = 1, filter = 1;
        ASSERT_TRUE(Shade_GlowSample(0, 0, 0.0, 0.0, &colour, &filter));
        EXPECT_EQ(Pixel_Byte(colour, 0), 255);
        const Rgb got = Channels(colour);
        EXPECT_EQ(got.r, c.colour.r);
        EXPECT_EQ(got.g, c.colour.g);
        EXPECT_EQ(got.b, c.colour.b);
        EXPECT_EQ(filter, Pixel_Make(255, c.filter, c.filter, c.filter));
    }

    // Nothing seen: both words 0.
    uint32_t colour = 1, filter = 1;
    EXPECT_FALSE(Shade_GlowSample(0, 0, 5.0, 0.0, &colour, &filter));
    EXPECT_EQ(colour, 0u);
    EXPECT_EQ(filter, 0u);

    // A glow-map render sums the volumes' coverage and shows no glow: black behind a filter of 1 - coverage.
    std::memset(&gLights, 0, sizeof gLights);
    lights.clear();
    records.clear();
    Add(&red, &glowA);
    gCtrl.glowLayer = 3;
    ASSERT_TRUE(Shade_GlowSample(0, 0, 0.0, 0.0, &colour, &filter));
    EXPECT_EQ(colour, Pixel_Make(255, 0, 0, 0));
    EXPECT_EQ(filter, Pixel_Make(255, 102, 102, 102));
}

TEST_F(GlowPassTest, PixelRoutinesEvaluateEachSurfaceOncePerPixel) {
    VolumeRecord v = Volume(1, 2, 0.5f);
    Add(&v, nullptr);
    gShadeFrame.dither = true;   // one draw per evaluation tells how many there were
    gFrame.grid = 2;
    gCamera.farUnprojectX = gCamera.farUnprojectY = kFar * 0.01;   // every line of sight meets the inner sphere
    const int32_t width = 4, height = 4;
    std::vector<std::vector<uint32_t>> items(height, std::vector<uint32_t>(width + 2, 0));
    std::vector<std::vector<uint32_t>> next = items, colours = items, filters = items;
    std::vector<uint32_t*> itemRows, nextRows, colourRows, filterRows;
    for (int r = 0; r < height; ++r) {
        itemRows.push_back(items[r].data());
        nextRows.push_back(next[r].data());
        colourRows.push_back(colours[r].data());
        filterRows.push_back(filters[r].data());
    }
    ShadeContext context{};
    const int32_t rect[6] = {-2, -2, 2, 2, width, height};
    std::memcpy(context.bandRect, rect, sizeof rect);
    context.itemRows = itemRows.data();
    context.nextItemRows = nextRows.data();
    context.colourRows = colourRows.data();
    context.filterRows = filterRows.data();

    gGeneratorState = 1;
    Shade_GlowPixelsFirst(&context);
    uint32_t expected = 1;
    for (int i = 0; i < 4; ++i) expected = expected * 1103515245u + 12345u;
    EXPECT_EQ(gGeneratorState, expected);   // four pixels, one surface (none) each
    for (int r = 0; r < height; ++r)
        for (int i = 0; i < width; ++i) {
            EXPECT_EQ(Pixel_Byte(colours[r][i], 0), 255) << r << " " << i;
            EXPECT_EQ(colours[r][i], colours[r - r % 2][i - i % 2]) << r << " " << i;
        }

    // The same band shaded per sub-sample evaluates every one of them.
    gFrame.grid = 1;
    gGeneratorState = 1;
    Shade_GlowBandFirst(&context);
    expected = 1;
    for (int i = 0; i < 16; ++i) expected = expected * 1103515245u + 12345u;
    EXPECT_EQ(gGeneratorState, expected);
}

TEST_F(GlowPassTest, LayersBehindCompositeTheGlowBetweenTheTwoSurfaces) {
    // A half-transparent green surface at depth 5 in front of a red volume of 0.6 at depth 10: behind it the
    // glow of the segment from the surface to far away is laid under its words.
    VolumeRecord v = Volume(1, 2, 0.6f);
    Add(&v, nullptr);
    gCamera.farUnprojectX = gCamera.farUnprojectY = kFar * 0.01;
    gCamera.projectionScaleInverse = 0.01;
    RenderFacet front{};
    front.screenPlane[2] = -0.2;   // depth -1 / w = 5
    std::vector<RenderFacet*> numbered = {nullptr, &front};
    const FacetTable savedFacets = gFacetTable;
    gFacetTable = FacetTable{numbered.data(), 1};
    const uint32_t item = 1u << 2;
    gShadeFrame.dither = true;
    gFrame.grid = 2;
    // Two pixels; the second has the surface in its top row only.
    const int32_t width = 4, height = 2;
    const uint32_t frontColour = Pixel_Make(255, 0, 100, 0), frontFilter = Pixel_Make(255, 128, 128, 128);
    std::vector<std::vector<uint32_t>> items(height, std::vector<uint32_t>(width + 2, 0));
    std::vector<std::vector<uint32_t>> next = items, colours = items, filters = items;
    for (int r = 0; r < height; ++r)
        for (int i = 0; i < width; ++i)
            if (i < 2 || r == 0) {
                next[r][i] = item + 1;
                colours[r][i] = frontColour;
                filters[r][i] = frontFilter;
            }
    std::vector<uint32_t*> itemRows, nextRows, colourRows, filterRows;
    for (int r = 0; r < height; ++r) {
        itemRows.push_back(items[r].data());
        nextRows.push_back(next[r].data());
        colourRows.push_back(colours[r].data());
        filterRows.push_back(filters[r].data());
    }
    ShadeContext context{};
    const int32_t rect[6] = {0, -2, 2, 2, width, height};
    std::memcpy(context.bandRect, rect, sizeof rect);
    context.itemRows = itemRows.data();
    context.nextItemRows = nextRows.data();
    context.colourRows = colourRows.data();
    context.filterRows = filterRows.data();

    gGeneratorState = 1;
    Shade_GlowPixelsBehind(&context);
    EXPECT_EQ(gGeneratorState, Step(Step(1)));   // one evaluation per pixel
    for (int r = 0; r < height; ++r)
        for (int i = 0; i < width; ++i) {
            SCOPED_TRACE(std::to_string(r) + " " + std::to_string(i));
            if (i < 2 || r == 0) {
                // red (154 x 128) >> 8; the filter (103 x 128) >> 8
                EXPECT_EQ(colours[r][i], Pixel_Make(255, 77, 100, 0));
                EXPECT_EQ(filters[r][i], Pixel_Make(255, 51, 51, 51));
            } else {
                EXPECT_EQ(colours[r][i], 0u);
                EXPECT_EQ(filters[r][i], 0u);
            }
        }

    // Per sub-sample: the same words, one evaluation for each sub-sample behind the surface.
    for (int r = 0; r < height; ++r)
        for (int i = 0; i < width; ++i)
            if (next[r][i] != 0) colours[r][i] = frontColour, filters[r][i] = frontFilter;
    gFrame.grid = 1;
    gGeneratorState = 1;
    Shade_GlowBandBehind(&context);
    uint32_t expected = 1;
    for (int k = 0; k < 6; ++k) expected = Step(expected);
    EXPECT_EQ(gGeneratorState, expected);
    EXPECT_EQ(colours[0][3], Pixel_Make(255, 77, 100, 0));
    gFacetTable = savedFacets;
}

// The scene input's light block: a light with a glow and a volume record, read into their working form.
class VolumeRecordInputTest : public enginetest::EngineJobTest {
protected:
    void SetUp() override {
        EngineJobTest::SetUp();
        savedCamera = gCamera;
        savedLights = gLights;
        savedFrame = gFrame;
        Mat4_SetIdentity(gCamera.viewMatrix);
        Mat4_SetIdentity(gCamera.blurViewMatrix);
        Mat4_SetIdentity(gCamera.viewInverse);
        gCamera.parallel = true;
        gFrame.shadows = false;
        gFrame.depthPass = false;
        gFrame.streakBlur = false;
    }
    void TearDown() override {
        if (gCtrl.stream != nullptr) {
            BFIO_Close(gCtrl.stream);
            ANIO_DisposeFile(gCtrl.stream);
            gCtrl.stream = nullptr;
        }
        gCamera = savedCamera;
        gLights = savedLights;
        gFrame = savedFrame;
        EngineJobTest::TearDown();
    }
    // Big-endian words of the block.
    void U32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8_t(v >> s));
    }
    void U16(uint16_t v) {
        bytes.push_back(uint8_t(v >> 8));
        bytes.push_back(uint8_t(v));
    }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void F64(double d) {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        U32(uint32_t(v >> 32));
        U32(uint32_t(v));
    }
    void Bytes(std::initializer_list<uint8_t> b) { bytes.insert(bytes.end(), b); }
    void Identity() {
        for (int i = 0; i < 16; ++i) F64(i % 5 == 0 ? 1.0 : 0.0);
    }
    void Read() {
        enginetest::WriteAllBytes(folder / "lights", bytes);
        bool exists = false;
        gCtrl.stream = ANIO_OpenByName((folder / "lights").c_str(), &exists);
        ASSERT_TRUE(exists && BFIO_Open(gCtrl.stream));
        CTRL_ReadLights();
    }
    std::vector<uint8_t> bytes;
    FrameCamera savedCamera;
    FrameLights savedLights;
    FrameSettings savedFrame;
};

TEST_F(VolumeRecordInputTest, GlowAndVolumeRecordsAreReadIntoTheirWorkingForm) {
    // A light at (0, 0, 10) with a glow (flag 2; additive) and a volume (flag 3) that has a saturation length
    // (21), noise settings (23), shadow samples (25) and an RGB gradient (27).
    const uint32_t flags = (1u << 2) | (1u << 3) | (1u << 21) | (1u << 23) | (1u << 25) | (1u << 27) | (1u << 31);
    gCamera.viewInverse[12] = 1.0, gCamera.viewInverse[13] = 2.0, gCamera.viewInverse[14] = 3.0;
    U32(1);
    U32(0);
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 16; ++i) F64(i == 14 ? 10.0 : (i % 5 == 0 ? 1.0 : 0.0));
    for (int i = 0; i < 7; ++i) F32(0.0f);
    U32(2);
    U32(flags);
    for (int i = 0; i < 4; ++i) U16(0xFFFF);
    F32(1.0f);
    // The glow: a surface ring (gradient exponent 0).
    Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    F32(1.0f), F32(3.0f), F32(0.0f), F32(0.5f);
    // The volume: red inside, blue outside; radii given smaller first; a negative gradient exponent with a
    // negative density: a volume that ends at the surface, exponent 1 / 0.5.
    Bytes({0x80, 255, 0, 0, 0x11, 0, 0, 255});
    F32(2.0f), F32(5.0f), F32(-0.5f), F32(-0.7f);
    F32(4.0f);                // saturation length
    U32(12), F32(3.0f);       // shadow samples and exponent
    U32(kNoiseMarble);        // noise: flags, gain, amount, exponent, minimum, marble amplitude, band, phase
    F32(0.5f), F32(0.25f), F32(-2.0f), F32(0.3f), F32(1.0f), F32(2.0f), F32(0.25f);
    U32(uint32_t(-1)), U32(5), U32(2), U32(3);
    Identity();
    Bytes({0, 10, 20, 30});   // the scene's ambient colour
    Read();
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    ASSERT_NE(gLights.first, nullptr);
    const LightRecord* light = gLights.first;
    ASSERT_NE(light->glow, nullptr);
    ASSERT_NE(light->volume, nullptr);

    const VolumeRecord& g = *light->glow;
    EXPECT_EQ(g.flags, kVolumeSurfaceRing | kVolumeGlowsAdd);
    EXPECT_FLOAT_EQ(g.outerRadius, 3.0f);
    EXPECT_FLOAT_EQ(g.innerRadius, 1.0f);
    EXPECT_FLOAT_EQ(g.density, 0.5f);

    const VolumeRecord& v = *light->volume;
    // Shadow samples are read but the volume is not shadowed in a frame without shadow maps.
    EXPECT_EQ(v.flags, kVolumeSaturation | kVolumeShadowExponent | kVolumeNoise | kVolumeEndsAtSurface |
                           kVolumeShapedGradient | kVolumeRGBGradient);
    EXPECT_FLOAT_EQ(v.outerRadius, 5.0f);
    EXPECT_FLOAT_EQ(v.innerRadius, 2.0f);
    EXPECT_FLOAT_EQ(v.gradientExponent, 2.0f);
    EXPECT_FLOAT_EQ(v.density, 0.7f);
    EXPECT_FLOAT_EQ(v.outerAlpha, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(v.innerColour[0], 1.0f);
    EXPECT_FLOAT_EQ(v.outerColour[2], 1.0f);
    EXPECT_FLOAT_EQ(v.innerHSV[0], 6.0f);   // red's hue moved by 6: from blue (4) it blends through magenta
    EXPECT_FLOAT_EQ(v.outerHSV[0], 4.0f);
    EXPECT_FLOAT_EQ(v.inverseSaturationLength, 0.25f);
    EXPECT_FLOAT_EQ(v.saturationLengthSquared, 16.0f);
    EXPECT_EQ(v.samples, 12);
    EXPECT_FLOAT_EQ(v.shadowExponent, 3.0f);
    EXPECT_EQ(v.noiseFlags, kNoiseMarble | kNoiseStepsMinusOne | kNoisePowerCurve | kNoiseShapedCurve |
                                kNoiseMinimumDensity);
    EXPECT_EQ(v.noiseSteps, 1);
    EXPECT_EQ(v.octaves, 5);
    EXPECT_FLOAT_EQ(v.noiseThreshold, 0.75f);
    EXPECT_FLOAT_EQ(v.noiseScale, 4.0f);
    EXPECT_FLOAT_EQ(v.noiseExponent, 2.0f);
    EXPECT_FLOAT_EQ(v.phase, 0.25f * 6.2831855f);
    EXPECT_DOUBLE_EQ(v.noiseSpace[12], 1.0);   // the camera's inverse view carried into the noise space
    EXPECT_DOUBLE_EQ(v.noiseSpace[14], 3.0);

    // The frame's volume elements name the light once, with both kinds.
    VolumeElement* e = Shade_FrameVolumeElements();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->light, light);
    EXPECT_EQ(e->flags, kLightGlow | kLightVolume);
    EXPECT_EQ(e->glow, light->glow);
    EXPECT_EQ(e->next, nullptr);
}

}  // namespace
