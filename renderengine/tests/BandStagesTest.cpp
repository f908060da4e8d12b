// The band stages one at a time: filter windows, layer compositing, the peeling marks of layered facets,
// the QFX channel buffers, the sky and background, lens flares behind layers, and depth as distance.
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Arena.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/output/Out.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/control/World.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

PixelWord Px(uint8_t a, uint8_t r, uint8_t g, uint8_t b) { return Pixel_Make(a, r, g, b); }

class BandStagesTest : public enginetest::EngineJobTest {
protected:
    void SetUp() override {
        EngineJobTest::SetUp();
        CMRA_InitEngine();
        gGeneratorState = 1;
        Out_Reset();
        GRPR_ResetGroups();
        gLights = FrameLights{};
        gWorld = FrameWorld{};
        gWorld.depthScale = 1e-9;
        gCamera.parallel = true;
        // Linear light through gamma 1: a byte is 16 steps of 0..4080 and back.
        for (int i = 0; i < 256; ++i) fwd[size_t(i)] = 16 * i;
        for (int j = 0; j <= 4096; ++j) inv[size_t(j)] = j < 4080 ? j : 4080;
    }
    void TearDown() override {
        GRPR_FreeAllGroups();
        gGroupList = GroupList{};
        gFacetTable = FacetTable{};
        gFrame.gammaBOn = false;
        gFrame.linearB = gFrame.encodeB = nullptr;
        gFrame.toQfx = false;
        BandRecord none{};
        RLOP_SetUpQfxChannels(&none);   // no channel pointers outlive the job's memory
        EngineJobTest::TearDown();
    }
    void LinearLight(bool on) {
        gFrame.gammaBOn = on;
        gFrame.linearB = on ? fwd.data() : nullptr;
        gFrame.encodeB = on ? inv.data() : nullptr;
    }

    std::array<int32_t, 256> fwd{};
    std::array<int32_t, 4097> inv{};
};

// A 4 x 4 window: the pixel's own 2 x 2 block (rows and columns 1, 2) and a ring of twelve.
struct Window {
    uint32_t w[4][4] = {};
    PixelWord Filter(FilterKind kind, FilterForm form) const {
        const uint32_t* rows[4] = {w[0], w[1], w[2], w[3]};
        return Sample_FilterPixel(rows, kind, form);
    }
    static Window Filled(PixelWord p) {
        Window win;
        for (auto& row : win.w)
            for (uint32_t& v : row) v = p;
        return win;
    }
};

constexpr FilterKind kKinds[] = {FilterKind::kAverage, FilterKind::kOversample, FilterKind::kAdaptive};
constexpr FilterForm kForms[] = {FilterForm::kPlain, FilterForm::kDithered, FilterForm::kLinear};

TEST_F(BandStagesTest, EmptyAndFlatWindowsInEveryFilterAndForm) {
    LinearLight(true);
    gFrame.outputLow = 0, gFrame.outputHigh = 255 * 16, gFrame.outputSpan = 255 * 16;
    gFrame.fullOutputRange = true;
    const PixelWord colour = Px(255, 200, 40, 7);
    for (FilterKind kind : kKinds)
        for (FilterForm form : kForms) {
            gFrame.word3Bit18 = form == FilterForm::kDithered;
            const uint32_t state = gGeneratorState;
            EXPECT_EQ(Window{}.Filter(kind, form), 0u) << int(kind) << " " << int(form);
            EXPECT_EQ(gGeneratorState, state) << "an empty window takes no noise";
            EXPECT_EQ(Window::Filled(colour).Filter(kind, form), colour) << int(kind) << " " << int(form);
        }
}

TEST_F(BandStagesTest, HalfCoveredAverageKeepsTheCoveredColour) {
    Window win;
    win.w[1][1] = win.w[1][2] = Px(255, 90, 180, 30);
    EXPECT_EQ(win.Filter(FilterKind::kAverage, FilterForm::kPlain), Px(127, 90, 180, 30));
}

TEST_F(BandStagesTest, AdaptivePullsRingSamplesTowardsTheCentre) {
    gFrame.outputLow = 0, gFrame.outputHigh = 255, gFrame.outputSpan = 255;
    gFrame.fullOutputRange = true;
    // A flat, fully covered neighbourhood: the same as Average.
    Window flat = Window::Filled(Px(255, 10, 20, 30));
    EXPECT_EQ(flat.Filter(FilterKind::kAdaptive, FilterForm::kPlain), flat.Filter(FilterKind::kAverage, FilterForm::kPlain));

    // Centre (100, 100, 100), one full ring sample (200, 100, 100): d = 100, it adds 200 x 100 + 100 x 156 to
    // red with weight 256. T = 1280: A = (8 + 1280 - 15) >> 4 = 79, red = (102400 + 35600 + 640) / 1280 = 108.
    Window win;
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) win.w[r][c] = Px(255, 100, 100, 100);
    win.w[0][0] = Px(255, 200, 100, 100);
    EXPECT_EQ(win.Filter(FilterKind::kAdaptive, FilterForm::kPlain), Px(79, 108, 100, 100));

    // With thresholds a difference at or above the high one keeps the ring colour, at or below the low one
    // takes the centre's.
    gFrame.fullOutputRange = false;
    gFrame.outputLow = 100, gFrame.outputHigh = 150, gFrame.outputSpan = 50;
    EXPECT_EQ(win.Filter(FilterKind::kAdaptive, FilterForm::kPlain), Px(79, 100, 100, 100));
    gFrame.outputLow = 10, gFrame.outputHigh = 100, gFrame.outputSpan = 90;
    EXPECT_EQ(win.Filter(FilterKind::kAdaptive, FilterForm::kPlain), Px(79, 120, 100, 100));
}

TEST_F(BandStagesTest, BoxReductions) {
    // Four equal words are copied whole; a mixed window averages colour by coverage.
    const uint32_t a[2] = {Px(9, 1, 2, 3), Px(9, 1, 2, 3)};
    const uint32_t* same[2] = {a, a};
    EXPECT_EQ(Sample_Box2(same, FilterForm::kPlain), Px(9, 1, 2, 3));
    const uint32_t top[2] = {Px(255, 100, 0, 0), Px(85, 10, 0, 40)}, bottom[2] = {0, 0};
    const uint32_t* mixed[2] = {top, bottom};
    // S = 340: A = 85, red = (100 x 255 + 10 x 85) / 340 = 77, blue = 40 x 85 / 340 = 10.
    EXPECT_EQ(Sample_Box2(mixed, FilterForm::kPlain), Px(85, 77, 0, 10));
    uint32_t row[4] = {Px(255, 16, 0, 0), Px(255, 32, 0, 0), Px(255, 48, 0, 0), Px(255, 64, 0, 0)};
    const uint32_t* four[4] = {row, row, row, row};
    EXPECT_EQ(Sample_Box4(four, FilterForm::kPlain), Px(255, 40, 0, 0));
}

TEST_F(BandStagesTest, DitherNoiseRepeatsFromTheSameState) {
    gFrame.word3Bit18 = true;
    Window win;
    win.w[1][1] = Px(255, 101, 0, 0);
    win.w[2][2] = Px(130, 7, 9, 200);
    gGeneratorState = 1;
    const PixelWord first = win.Filter(FilterKind::kOversample, FilterForm::kDithered);
    EXPECT_NE(gGeneratorState, 1u);
    gGeneratorState = 1;
    EXPECT_EQ(win.Filter(FilterKind::kOversample, FilterForm::kDithered), first);
}

TEST_F(BandStagesTest, LayersCompositeFrontToBack) {
    struct Case {
        const char* name;
        PixelWord colour, filter, layer, layerFilter;
        PixelWord colourAfter, filterAfter;
    } cases[] = {
        {"layer without coverage", 0, 0x12345678u, Px(0, 50, 50, 50), Px(255, 0, 0, 0), 0, 0x12345678u},
        {"empty cell takes the layer", 0, 0x12345678u, Px(200, 1, 2, 3), Px(255, 4, 5, 6), Px(200, 1, 2, 3),
         Px(255, 4, 5, 6)},
        // Nothing passes the front: no colour is added, coverage (255 x 100 + 1 x 200) >> 8.
        {"opaque front", Px(100, 10, 20, 30), Px(255, 0, 0, 0), Px(200, 90, 90, 90), Px(255, 255, 255, 255),
         Px(100, 10, 20, 30), Px(255, 0, 0, 0)},
        // Everything passes: the colour rises by the layer's, capped; coverage becomes the layer's.
        {"clear front", Px(100, 10, 200, 30), Px(255, 255, 255, 255), Px(200, 90, 90, 90), Px(255, 128, 0, 255),
         Px(200, 100, 255, 120), Px(255, 128, 0, 255)},
        {"both full", Px(255, 0, 0, 0), Px(255, 255, 127, 0), Px(255, 100, 100, 100), Px(255, 255, 255, 255),
         Px(255, 100, 50, 0), Px(255, 255, 127, 0)},
    };
    for (const Case& c : cases) {
        uint32_t colour = c.colour, filter = c.filter;
        RLOP_AddLayerBehind(&colour, &filter, c.layer, c.layerFilter);
        EXPECT_EQ(colour, c.colourAfter) << c.name;
        EXPECT_EQ(filter, c.filterAfter) << c.name;
    }
}

TEST_F(BandStagesTest, SurfaceAttributeResetCopiesTheGroupsOfTheFlags) {
    uint32_t material[59], sample[59], facetColour[3] = {1001, 1002, 1003}, contextValue = 0;
    const uint32_t facetValue = 555, objectValue = 66;
    for (uint32_t i = 0; i < 59; ++i) material[i] = 100 + i;
    auto reset = [&](uint32_t flags) {
        for (uint32_t& w : sample) w = 7;
        contextValue = 0;
        RLOP_ResetSurfaceAttributes(sample, material, flags, facetColour, &facetValue, &objectValue, &contextValue);
    };
    reset(0);
    EXPECT_EQ(sample[0], 1001u);
    EXPECT_EQ(sample[30], 555u);
    EXPECT_EQ(sample[6], 106u);
    EXPECT_EQ(sample[31], 131u);
    EXPECT_EQ(sample[3], 7u);
    EXPECT_EQ(sample[47], 7u);
    EXPECT_EQ(contextValue, 0u);
    reset(0x00000002u | 0x00000100u | 0x00080000u | 0x02000000u);
    for (int i : {3, 5, 24, 26, 36, 39, 57, 58, 15, 17, 32, 40, 46, 27, 29, 33, 35, 47, 53})
        EXPECT_EQ(sample[i], 100u + uint32_t(i)) << i;
    for (int i : {54, 55, 56}) EXPECT_EQ(sample[i], 7u) << i;
    EXPECT_EQ(contextValue, 66u);
}

// --- Peeling ---------------------------------------------------------------------------------------------------

struct Square {
    double depth;
    uint32_t groupFlags;
    uint32_t facetFlags;
};

class PeelingTest : public BandStagesTest {
protected:
    // Each square its own group covering samples -3 .. 3, flat at its depth.
    std::vector<FacetRecord*> Squares(const std::vector<Square>& squares) {
        std::vector<FacetRecord*> facets;
        for (const Square& s : squares) {
            RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
            GRPR_SettleGroup(g, 0);
            g->renderFlags |= kGroupVisible | kObjectScanConverted | s.groupFlags;
            const double corners[4][3] = {{-3.5, -3.5, s.depth}, {3.5, -3.5, s.depth}, {3.5, 3.5, s.depth}, {-3.5, 3.5, s.depth}};
            FacetRecord f{};
            f.group = g;
            f.flags = 3 | s.facetFlags;
            for (int i = 0; i < 4; ++i) {
                std::memcpy(CLCS_AppendVertex(g), corners[i], sizeof corners[i]);
                f.vertices[i] = CLCS_VertexAt(g, uint32_t(i));
            }
            f.screenPlane[2] = s.depth;
            f.firstRow = -3;
            f.lastRow = 3;
            facets.push_back(CLCS_AppendFacet(&f));
        }
        return facets;
    }
    // One hidden-surface pass over the whole 8 x 8 frame in layer mode.
    bool FirstPass() {
        RFRM_SetRenderOptions(4, 1u << 2, 0, 8, 8, 0, 255, 1.0f);
        gFrame.layerMode = true;
        Scan_BuildFacetTable();
        band = BandRecord{};
        RLOP_SetUpBands(&band);
        band.sampleRect = gFrame.sampleRect;
        band.outputRect = gFrame.frameRect;
        for (int32_t i = 0; i < band.sampleRect.height; ++i) {
            Row_ResetRange(band.facetRows[i], band.cellBytes);
            std::memset(band.facetRows[i], 0, band.cellBytes);
        }
        return Scan_HideSurfaces(&band, true);
    }
    BandRecord band{};
};

TEST_F(PeelingTest, ALayeredFacetInFrontMarksTheOpaqueOneBehindForTheNextPass) {
    std::vector<FacetRecord*> f = Squares({{2.0, 0, 0}, {1.0, kObjectLayered, kFacetSeeThrough}});
    EXPECT_TRUE(FirstPass());
    EXPECT_NE(f[0]->flags & kFacetNextLayer, 0u);
    EXPECT_EQ(f[1]->flags & kFacetNextLayer, 0u);
    EXPECT_EQ(band.facetRows[4][4], Scan_CellOfNumber(2));
}

TEST_F(PeelingTest, AnOpaqueFacetInFrontEndsTheLayering) {
    std::vector<FacetRecord*> f = Squares({{1.0, 0, 0}, {2.0, kObjectLayered, kFacetSeeThrough}});
    EXPECT_FALSE(FirstPass());
    EXPECT_EQ(f[0]->flags & kFacetNextLayer, 0u);
    EXPECT_EQ(f[1]->flags & kFacetNextLayer, 0u);
    EXPECT_EQ(band.facetRows[4][4], Scan_CellOfNumber(1));
}

TEST_F(PeelingTest, ASeeThroughFacetInFrontOfALayeredOneHasTheLayeredOneDrawnAgain) {
    std::vector<FacetRecord*> f = Squares({{1.0, 0, kFacetSeeThrough}, {2.0, kObjectLayered, kFacetSeeThrough}});
    EXPECT_TRUE(FirstPass());
    EXPECT_NE(f[1]->flags & kFacetNextLayer, 0u);
}

TEST_F(PeelingTest, AFrameWithoutFacetsNeedsNoFurtherPass) {
    EXPECT_FALSE(FirstPass());
    EXPECT_FALSE(Err_Aborted());
}

// --- QFX channels ------------------------------------------------------------------------------------------------

class QfxChannelTest : public BandStagesTest {
protected:
    // The channels point into the band record, so it lives as long as the test.
    const BandRecord& Channels(int32_t mode, int32_t w1, int32_t w2, int32_t w3) {
        RFRM_SetRenderOptions(4, 3u << 8, 0, 16, 8, 0, 255, 1.0f);
        gFrame.toQfx = true;
        gCtrl.qfxFormat = mode;
        gCtrl.qfxSelector1 = w1, gCtrl.qfxSelector2 = w2, gCtrl.qfxSelector3 = w3;
        band = BandRecord{};
        RLOP_SetUpQfxChannels(&band);
        return band;
    }
    BandRecord band{};
};

TEST_F(QfxChannelTest, ModesCreateTheirLinesAndBuffers) {
    Channels(5, 0, 1, 2);
    EXPECT_EQ(band.outputBufferCount, 9u);
    for (const QfxWarpChannel& w : gQfxChannelState.warps) {
        EXPECT_NE(w.weight, nullptr);
        EXPECT_NE(w.secondLine, nullptr);
    }
    EXPECT_EQ(gQfxChannelState.valueLine, nullptr);
    EXPECT_EQ(gQfxChannelState.floatChannel, nullptr);
    // Rows of the float buffers: one per output row of the frame.
    EXPECT_EQ(Arena_BlockSize(band.outputBuffers[0].rows), uint64_t(8 + 2) * sizeof(void*));

    Channels(2, 0, 0, 0);
    EXPECT_EQ(band.outputBufferCount, 1u);
    EXPECT_NE(gQfxChannelState.valueLine, nullptr);
    EXPECT_NE(gQfxChannelState.colourLine, nullptr);
    ASSERT_NE(gQfxChannelState.floatChannel, nullptr);
    EXPECT_EQ(gQfxChannelState.floatChannel->elementBytes, 4u);
    EXPECT_EQ(gQfxChannelState.warps[0].slot, -1);
    EXPECT_EQ(gQfxLines.value, gQfxChannelState.valueLine);

    gFrame.toQfx = false;
    RFRM_SetRenderOptions(4, 3u << 8, 0, 16, 8, 0, 255, 1.0f);
    BandRecord none{};
    RLOP_SetUpQfxChannels(&none);
    EXPECT_EQ(none.outputBufferCount, 0u);
    EXPECT_EQ(gQfxChannelState.valueLine, nullptr);
    EXPECT_EQ(gQfxChannelState.warps[0].weight, nullptr);
    EXPECT_EQ(gQfxLines.value, nullptr);
}

TEST_F(QfxChannelTest, WarpChannelsChooseTheirLineSlots) {
    Channels(4, 1, 5, -1);
    EXPECT_EQ(gQfxChannelState.warps[0].slot, 1);
    EXPECT_EQ(gQfxChannelState.warps[1].slot, 0);
    EXPECT_EQ(gQfxChannelState.slots[1].weightLine, gQfxChannelState.warps[0].weightLine);
    EXPECT_EQ(gQfxChannelState.slots[0].weightLine, gQfxChannelState.warps[1].weightLine);
    EXPECT_EQ(gQfxChannelState.warps[2].weight, nullptr);

    // Mode 3 turns warps 2 and 3 off, whatever the control file asked.
    Channels(3, 7, 0, 2);
    EXPECT_EQ(band.outputBufferCount, 3u);
    EXPECT_EQ(gQfxChannelState.warps[1].slot, -1);
    EXPECT_EQ(gQfxChannelState.warps[2].slot, -1);
    EXPECT_EQ(gQfxChannelState.warps[0].slot, 1);
}

// Shading adds into the device's float buffers through its own frame values; they must address the buffers the
// band record clears and the line writer reads, and a frame that does not go to the device must leave shading
// no pointer into an earlier frame's buffers.
TEST_F(QfxChannelTest, ShadingWritesIntoTheBuffersTheBandRegistered) {
    auto rows = [](const OutputBuffer* b) { return reinterpret_cast<float**>(b->rows); };
    Channels(7, 4, 0, 2);   // mode 7: warps 1 and 2, warp 1 choosing its slot
    EXPECT_TRUE(gShadeFrame.auxiliaryOn);
    EXPECT_EQ(gShadeFrame.auxiliaryLevel, 7);
    EXPECT_EQ(gShadeFrame.auxiliaryCoverage, nullptr);
    const int32_t channels[3] = {gShadeFrame.auxiliaryChannel[0], gShadeFrame.auxiliaryChannel[1],
                                 gShadeFrame.auxiliaryChannel[2]};
    EXPECT_EQ(channels[0], 1);
    EXPECT_EQ(channels[1], 0);
    EXPECT_EQ(channels[2], -1);
    for (int c = 0; c < 2; ++c) {
        const QfxWarpChannel& w = gQfxChannelState.warps[c];
        EXPECT_EQ(gShadeFrame.auxiliaryRows[c][0], rows(w.weight)) << c;
        EXPECT_EQ(gShadeFrame.auxiliaryRows[c][1], rows(w.first)) << c;
        EXPECT_EQ(gShadeFrame.auxiliaryRows[c][2], rows(w.second)) << c;
    }
    EXPECT_EQ(gShadeFrame.auxiliaryRows[2][0], nullptr);

    // The float channel takes the samples' coverage totals.
    Channels(2, 0, 1, 2);
    EXPECT_EQ(gShadeFrame.auxiliaryLevel, 2);
    ASSERT_NE(gQfxChannelState.floatChannel, nullptr);
    EXPECT_EQ(gShadeFrame.auxiliaryCoverage, rows(gQfxChannelState.floatChannel));
    for (int c = 0; c < 3; ++c) {
        EXPECT_LT(gShadeFrame.auxiliaryChannel[c], 0) << c;
        EXPECT_EQ(gShadeFrame.auxiliaryRows[c][0], nullptr) << c;
    }

    gFrame.toQfx = false;
    BandRecord none{};
    RLOP_SetUpQfxChannels(&none);
    EXPECT_FALSE(gShadeFrame.auxiliaryOn);
    EXPECT_EQ(gShadeFrame.auxiliaryCoverage, nullptr);
    EXPECT_LT(gShadeFrame.auxiliaryChannel[0], 0);
    EXPECT_EQ(gShadeFrame.auxiliaryRows[0][0], nullptr);
}

// --- Sky, background and flares ----------------------------------------------------------------------------------

TEST_F(BandStagesTest, QuantisingRoundsWithTheFixedOffsetOrTheSeedsTopBits) {
    const float colour[4] = {1.0f, 0.5f, 0.25f, 0.0f};
    // 4080 -> 255; 2040 + 8 -> 128; 1020 + 8 -> 64.
    EXPECT_EQ(Bkg_QuantizeColor(colour), Px(255, 128, 64, 0));
    gFrame.word3Bit18 = true;
    gGeneratorState = 1;
    const uint32_t offset = (1u * 1103515245u + 12345u) >> 28;
    EXPECT_EQ(Bkg_QuantizeColor(colour), Px(uint8_t((4080 + offset) / 16), uint8_t((2040 + offset) / 16),
                                            uint8_t((1020 + offset) / 16), uint8_t(offset / 16)));
    gFrame.word3Bit18 = false;
}

TEST_F(BandStagesTest, SkyGradientByElevation) {
    // Camera aligned with the world: the view-plane point (0, y, 1) has elevation sine y / sqrt(y^2 + 1).
    for (int i = 0; i < 16; ++i) gCamera.viewMatrix[i] = i % 5 == 0 ? 1.0 : 0.0;
    SkySettings sky{};
    sky.xScale = sky.yScale = 1.0f;
    sky.skyExponent = sky.groundExponent = 1.0f;
    sky.zenith[2] = 1.0f;          // blue at the zenith
    sky.skyChange[0] = 1.0f;       // horizon: red + blue
    sky.skyChange[2] = -1.0f;
    sky.skyOn = 1;
    float c[4] = {0, 0, 0, 0};
    Bkg_SkyColorAtScreen(&sky, c, 0.0f, 0.0f);   // elevation 0: the horizon colour
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 1.0f);
    EXPECT_FLOAT_EQ(c[3], 0.0f);
    Bkg_SkyColorAtScreen(&sky, c, 0.0f, 1.0f);   // sine 0.7071: t = 0.2929, linear in it
    EXPECT_NEAR(c[1], 1.0 - std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(c[3], std::sqrt(0.5), 1e-6);

    // A pixel straddling the horizon gets the ground's share of the sub-samples below it.
    gFrame.grid = 4;
    sky.groundOn = 1;
    sky.nadir[1] = 1.0f;           // ground horizon: green
    sky.horizontalStep = 0.0f;
    sky.verticalStep = 1.0f;       // one pixel down raises the height by 1
    float h[4] = {0, 0, 0, 0};
    Bkg_SkyColorAtScreen(&sky, h, 0.0f, -0.5f);  // heights -0.5, -0.25, 0, 0.25: two rows of four below
    EXPECT_FLOAT_EQ(h[0], 1.0f);
    EXPECT_NEAR(h[2], 0.5, 1e-6);                // half ground green
    EXPECT_NEAR(h[1], 0.5, 1e-6);                // half the sky's horizon red
}

TEST_F(BandStagesTest, RaysSeeTheBackgroundAndNoGlowsBehindTheEye) {
    gWorld.backgroundColour[1] = 255;
    gWorld.backgroundColour[3] = 51;
    float c[4];
    Bkg_SkyColorForRay(c, 0.0f, 0.0f, -1.0f);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], ByteToUnit[255]);
    EXPECT_FLOAT_EQ(c[3], ByteToUnit[51]);
}

TEST_F(BandStagesTest, BackgroundGoesBehindThePixel) {
    for (int i = 0; i < 16; ++i) gCamera.viewMatrix[i] = i % 5 == 0 ? 1.0 : 0.0;
    SkySettings sky{};
    sky.skyOn = 1;
    sky.zenith[0] = 1.0f;          // a red sky everywhere
    sky.skyExponent = 1.0f;
    PixelWord empty = 0, opaque = Px(255, 1, 2, 3), half = Px(128, 0, 0, 200);
    Bkg_ComposeBackgroundPixel(&sky, &empty, 0.0f, 0.0f);
    Bkg_ComposeBackgroundPixel(&sky, &opaque, 0.0f, 0.0f);
    Bkg_ComposeBackgroundPixel(&sky, &half, 0.0f, 0.0f);
    EXPECT_EQ(empty, Px(255, 255, 0, 0));
    EXPECT_EQ(opaque, Px(255, 1, 2, 3));
    // s = 383 > 255: (B x 127 + P x 128) / 255.
    EXPECT_EQ(half, Px(255, 127, 0, 100));
    // No sky and no glows: nothing to compose.
    sky.skyOn = 0;
    PixelWord untouched = Px(3, 4, 5, 6);
    Bkg_ComposeBackgroundPixel(&sky, &untouched, 0.0f, 0.0f);
    EXPECT_EQ(untouched, Px(3, 4, 5, 6));
}

TEST_F(BandStagesTest, FlaresBehindLayers) {
    struct Case {
        const char* name;
        PixelWord pixel;
        uint32_t filter;
        uint32_t flare;            // red, green, blue above the low byte
        PixelWord pixelAfter;
        uint32_t filterAfter;
    } cases[] = {
        {"nothing in front", 0, 0, 0x10203000u, Px(255, 0x10, 0x20, 0x30), 0xffffffffu},
        {"no flare", Px(5, 6, 7, 8), Px(9, 1, 2, 3), 0, Px(5, 6, 7, 8), Px(9, 1, 2, 3)},
        // Full coverage mark: the flare adds through the filter, (255 x 101) / 256 = 100.
        {"full mark", Px(255, 10, 250, 0), Px(255, 255, 255, 0), 0x64646400u, Px(255, 110, 255, 0),
         Px(255, 255, 255, 0)},
        // Mark 128, f = 128: alpha (200 x 128 + 255 x 128) / 256 = 227; red sum = 0 + 10 = 10,
        // (128 x 10 + 100 x 128) / 256 = 55; fractions (0 x 128 + 255 x 128) / 256 = 127.
        {"half mark", Px(200, 10, 0, 0), Px(128, 0, 0, 0), 0x64000000u, Px(227, 55, 0, 0), Px(255, 127, 127, 127)},
    };
    for (const Case& c : cases) {
        PixelWord p = c.pixel;
        uint32_t f = c.filter;
        Bkg_AddFlareBehind(&p, &f, c.flare);
        EXPECT_EQ(p, c.pixelAfter) << c.name;
        EXPECT_EQ(f, c.filterAfter) << c.name;
    }
}

TEST_F(BandStagesTest, LayeredFillTintsOrThinsWhatIsSeenThroughAFilter) {
    for (int i = 0; i < 16; ++i) gCamera.viewMatrix[i] = i % 5 == 0 ? 1.0 : 0.0;
    RFRM_SetRenderOptions(4, 1u << 2, 0, 2, 1, 0, 255, 1.0f);
    gFrame.layerMode = gFrame.layersSampledSeparately = true;
    uint32_t colours[2 + 2] = {Px(128, 100, 0, 0), Px(128, 100, 0, 0), 0, 0};
    uint32_t filters[2 + 2] = {Px(255, 255, 128, 0), Px(255, 255, 128, 0), 0, 0};
    uint32_t* colourRows[1] = {colours};
    uint32_t* filterRows[1] = {filters};
    BandRecord band{};
    band.colourRows = colourRows;
    band.filterRows = filterRows;
    band.outputRect = gFrame.frameRect;
    band.sampleRect = gFrame.sampleRect;
    band.cellBytes = 8;

    // A white sky behind (alpha 255): the filter tints it (red 100 + 255 capped, green 0 + 128, blue 0 + 0),
    // then the sky goes behind the half-covered sample: (255 x 127 + P x 128) / 255.
    gWorld.gradient1On = true;
    gWorld.gradient1Value = 1.0f;
    for (float& v : gWorld.gradient1Base) v = 1.0f;
    Bkg_FillBandBackground(&band);
    EXPECT_EQ(colours[0], Px(255, 255, 191, 127));
    EXPECT_EQ(band.content, 1);

    // Nothing behind: the light that should pass turns into transparency. c = 255 (largest filter byte),
    // f = 100: k = 255 - min(255, 155) = 100; red 100 x 255 / 100 = 255, alpha 128 x 100 / 255 = 50.
    gWorld.gradient1On = false;
    colours[0] = Px(128, 100, 0, 0);
    Bkg_FillBandBackground(&band);
    EXPECT_EQ(colours[0], Px(50, 255, 0, 0));
    gFrame.layerMode = gFrame.layersSampledSeparately = false;
}

TEST_F(BandStagesTest, DepthAsDistanceFromTheEye) {
    gFrame.depthAsDistance = false;
    gCamera.parallel = false;
    EXPECT_FLOAT_EQ(Sample_DepthToDistance(3, 4, -0.5), 2.0f);
    gCamera.parallel = true;
    EXPECT_FLOAT_EQ(Sample_DepthToDistance(3, 4, 7.0), 7.0f);
    gFrame.depthAsDistance = true;
    gCamera.projectionScaleInverse = 1.0;
    gCamera.generalProjection = false;
    EXPECT_FLOAT_EQ(Sample_DepthToDistance(3, 4, 12.0), 13.0f);
    gCamera.generalProjection = true;
    gCamera.centreX = 1.0, gCamera.centreY = 0.0, gCamera.pixelRatio = 2.0;
    EXPECT_FLOAT_EQ(Sample_DepthToDistance(4, 2, 0.0), 5.0f);   // X = 3, Y = 2 x 2
    gFrame.depthAsDistance = false;
}

// A hand-made band of two sample rows of three cells (and the touched range behind each row).
struct SmallBand {
    uint32_t cells[2][3 + 2] = {};
    uint32_t filters[2][3 + 2] = {};
    uint32_t* rows[2] = {cells[0], cells[1]};
    uint32_t* filterRows[2] = {filters[0], filters[1]};
    BandRecord band{};
    SmallBand() {
        band.colourRows = band.facetRows = band.previousRows = rows;
        band.filterRows = filterRows;
        Rec_SetRect(&band.sampleRect, 0, 0, 3, 2);
        Rec_SetRect(&band.outputRect, 0, 0, 3, 2);
        band.cellBytes = 12;
        for (int i = 0; i < 2; ++i) {
            Row_ResetRange(cells[i], 12);
            Row_ResetRange(filters[i], 12);
        }
    }
    float Depth(int i, int j) const {
        float f;
        std::memcpy(&f, &cells[i][j], 4);
        return f;
    }
};

TEST_F(BandStagesTest, ABandWithNothingDrawnIsAllBackgroundDepth) {
    for (const bool floatImage : {false, true}) {
        SmallBand b;
        b.cells[0][1] = 0x1234;   // never read: the band has no content
        gImageOutput.floatDepth = floatImage;
        gImageOutput.nearDepth = 0.0f;
        gImageOutput.farDepth = -INFINITY;
        Sample_BandDepth(&b.band);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(b.Depth(i, j), floatImage ? INFINITY : 0.0f) << floatImage;
        EXPECT_EQ(gImageOutput.farDepth, floatImage ? -INFINITY : 0.0f);
    }
    gImageOutput.floatDepth = false;
}

TEST_F(BandStagesTest, LayerFiltersApplyOncePerRunAndSkipEmptyColours) {
    SmallBand b;
    // Row 0: two equal pairs and an empty colour whose filter stays; the range covers all three.
    const uint32_t colour = Px(255, 100, 50, 0), filter = Px(255, 0, 128, 0);
    b.cells[0][0] = b.cells[0][1] = colour;
    b.filters[0][0] = b.filters[0][1] = b.filters[0][2] = filter;
    Row_WidenRange(b.filters[0], 12, 0, 3);
    // Row 1 has nothing in its range: untouched.
    b.cells[1][0] = colour;
    b.filters[1][0] = filter;
    uint32_t expected = colour;
    Pix_ApplyLayer(&expected, filter);
    Sample_ApplyLayer(&b.band);
    EXPECT_EQ(b.cells[0][0], expected);
    EXPECT_EQ(b.cells[0][1], expected);
    EXPECT_EQ(b.filters[0][0], 0u);
    EXPECT_EQ(b.filters[0][2], filter);
    EXPECT_EQ(b.cells[1][0], colour);
    EXPECT_EQ(b.filters[1][0], filter);
}

}  // namespace
