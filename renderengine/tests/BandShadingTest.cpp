// Band shading: facets of a hand-made band become colour and filter words through the facet loop, the per-facet
// routines and the kernel; the flat fill; host cancel; facet preparation's attribute table.
#include <algorithm>
#include <string>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

// A band of sub-samples with its four buffers; each row's range pair stands behind its words.
struct Band {
    int32_t top, left, width, height;
    std::vector<std::vector<uint32_t>> item, next, colour, filter;
    std::vector<uint32_t*> itemRows, nextRows, colourRows, filterRows;

    Band(int32_t top, int32_t left, int32_t width, int32_t height) : top(top), left(left), width(width), height(height) {
        for (auto* rows : {&item, &next, &colour, &filter}) rows->assign(size_t(height), std::vector<uint32_t>(size_t(width) + 2, 0));
        for (int32_t r = 0; r < height; ++r) {
            itemRows.push_back(item[r].data());
            nextRows.push_back(next[r].data());
            colourRows.push_back(colour[r].data());
            filterRows.push_back(filter[r].data());
            SetRange(r, int32_t(0x7FFFFFFF), 0);
        }
    }
    void SetRange(int32_t r, int32_t first, int32_t end) {
        item[r][width] = uint32_t(first);
        item[r][width + 1] = uint32_t(end);
    }
    uint32_t& Item(int32_t x, int32_t y) { return item[y - top][x - left]; }
    void Target(ShadeContext* c) {
        const int32_t rect[6] = {top, left, top + height, left + width, width, height};
        std::memcpy(c->bandRect, rect, sizeof rect);
        std::memcpy(c->pixelRect, rect, sizeof rect);
        c->rowRangeOffset = uint32_t(width) * 4;
        c->itemRows = itemRows.data();
        c->nextItemRows = nextRows.data();
        c->colourRows = colourRows.data();
        c->filterRows = filterRows.data();
        c->hasSurfaces = 1;
    }
};

class BandShadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedCamera = gCamera;
        savedFrame = gFrame;
        savedShade = gShadeFrame;
        Err_ResetJobErrors();
        for (int i = 0; i < 256; ++i) ByteToUnit[i] = float(i) * (1.0f / 255.0f);   // as the engine start fills it
        gCamera.parallel = true;
        gCamera.generalProjection = false;
        gCamera.projectionScale = gCamera.projectionScaleInverse = 1.0;
        gCamera.pixelRatio = gCamera.pixelRatioInverse = 1.0;
        gCamera.unprojectX = gCamera.unprojectY = 1.0;
        gCamera.nearDistance = 0.1;
        SetGrid(1);
        gFrame.frameRect = EngineRect{0, 0, 64, 64, 64, 64};
        gShadeFrame = ShadeFrame{};
        gShadeFrame.perSampleShading = true;
        gShadeFrame.coverageMask = mask;
        gShadeFrame.facetTotal = 10;
        table.resize(64);
        gFacetAttributeTable = table.data();
        gFacetAttributeCapacity = uint32_t(table.size());
        savedFacets = gFacetTable;
        numbered.assign(1, nullptr);
        gFacetTable = FacetTable{numbered.data(), 0};
        object = std::make_unique<RenderGroup>();
        object->aaGrid = 1;
        object->aaGridFloat = 1.0f;
        object->shadingLevel = 1;   // unlit: the surface colour is used as it stands
        context = std::make_unique<ShadeContext>();
        savedGenerator = gGeneratorState;
    }
    void TearDown() override {
        gCamera = savedCamera;
        gFrame = savedFrame;
        gShadeFrame = savedShade;
        gFacetAttributeTable = nullptr;
        gFacetAttributeCapacity = 0;
        gBlock = nullptr;
        gGeneratorState = savedGenerator;
        gFacetTable = savedFacets;
        Err_ResetJobErrors();
    }
    void SetGrid(uint32_t s) {
        gFrame.grid = s;
        gFrame.gridShift = s == 1 ? 0 : s == 2 ? 1 : s == 4 ? 2 : 3;
        gFrame.gridMask = s - 1;
        gFrame.sampleWeight = 1.0f / float(s * s);
        gFrame.sampleRect = EngineRect{0, 0, int32_t(64 * s), int32_t(64 * s), int32_t(64 * s), int32_t(64 * s)};
    }
    double* Vertex(double x, double y) {
        vertices.push_back(std::make_unique<double[]>(8));
        double* v = vertices.back().get();
        v[0] = x, v[1] = y, v[2] = 5.0;
        return v;
    }
    // A facet of the test object at depth 5 with the given corners (screen units = camera units).
    RenderFacet* Facet(std::initializer_list<std::pair<double, double>> corners, const uint8_t colour[4]) {
        facets.push_back(std::make_unique<RenderFacet>());
        RenderFacet* f = facets.back().get();
        f->group = object.get();
        f->flags = uint32_t(corners.size() - 1);
        int i = 0;
        for (auto [x, y] : corners) f->vertices[i++] = Vertex(x, y);
        std::memcpy(f->colour, colour, 4);
        f->firstRow = 0;
        f->lastRow = 1 << 20;
        f->screenPlane[2] = 5.0;
        numbered.push_back(f);
        gFacetTable = FacetTable{numbered.data(), uint32_t(numbered.size() - 1)};
        return f;
    }
    // The item word that names the facet: its number in the frame's facet table, shifted left by 2.
    uint32_t ItemOf(const RenderFacet* f) const {
        for (size_t n = 1; n < numbered.size(); ++n)
            if (numbered[n] == f) return Scan_CellOfNumber(uint32_t(n));
        return 0;
    }
    // Prepares the facet directly, as the facet loop would.
    void Prepare(RenderFacet* f) {
        context->facet = f;
        context->facetWord = ItemOf(f);
        Shade_PrepareFacet(context.get());
    }
    // Writes the facet's word into the item words it covers (as the hidden-surface pass would).
    void Cover(Band& band, RenderFacet* f) {
        FacetScan scan{};
        const int32_t rect[6] = {band.top, band.left, band.top + band.height, band.left + band.width, band.width, band.height};
        Scan_SetUpFacetInterpolation(f, &scan, rect);
        Scan_SetUpFacetEdges(f, &scan);
        uint32_t word = ItemOf(f);
        for (int32_t y = band.top; y < band.top + band.height; ++y) {
            int32_t first, last;
            if (!Scan_FacetSpanOnLine(&scan, y, &first, &last)) continue;
            int32_t r = y - band.top;
            int32_t oldFirst = int32_t(band.item[r][band.width]), oldEnd = int32_t(band.item[r][band.width + 1]);
            band.SetRange(r, std::min(oldFirst, first - band.left), std::max(oldEnd, last - band.left + 1));
            for (int32_t x = first; x <= last; ++x) band.Item(x, y) = word;
        }
    }

    FrameCamera savedCamera;
    FrameSettings savedFrame;
    ShadeFrame savedShade;
    uint32_t savedGenerator = 1;
    uint8_t mask[512] = {};
    std::vector<FacetAttribute> table;
    std::unique_ptr<RenderGroup> object;
    std::unique_ptr<ShadeContext> context;
    std::vector<std::unique_ptr<double[]>> vertices;
    std::vector<std::unique_ptr<RenderFacet>> facets;
    std::vector<RenderFacet*> numbered;
    FacetTable savedFacets{};
};

uint32_t ColourWord(const uint8_t bytes[4]) {
    uint32_t w;
    std::memcpy(&w, bytes, 4);
    return w;
}

constexpr uint8_t kRed[4] = {255, 200, 30, 7};
constexpr uint8_t kBlue[4] = {255, 10, 20, 250};

TEST_F(BandShadingTest, FlatFillGivesEveryCoveredWordItsFacetColour) {
    gShadeFrame.perSampleShading = false;
    Band band(0, 0, 16, 12);
    band.Target(context.get());
    RenderFacet* quad = Facet({{2.5, 1.5}, {13.5, 1.5}, {13.5, 9.5}, {2.5, 9.5}}, kRed);
    Cover(band, quad);
    Shade_ShadeBand(context.get(), true);
    ASSERT_FALSE(Err_Aborted());
    int covered = 0;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            bool inside = x >= 3 && x <= 13 && y >= 2 && y <= 9;
            EXPECT_EQ(band.Item(x, y), inside ? ColourWord(kRed) : 0u) << x << "," << y;
            covered += inside;
        }
    EXPECT_EQ(covered, 11 * 8);
}

TEST_F(BandShadingTest, PerSampleShadingStoresPackedColoursMarkedAsShaded) {
    Band band(0, 0, 16, 12);
    band.Target(context.get());
    RenderFacet* lower = Facet({{0.5, 6.5}, {15.5, 6.5}, {15.5, 10.5}, {0.5, 10.5}}, kBlue);
    RenderFacet* upper = Facet({{6.5, 0.5}, {12.5, 0.5}, {12.5, 5.5}, {6.5, 5.5}}, kRed);
    RenderFacet* last = Facet({{2.5, 10.5}, {5.5, 10.5}, {5.5, 11.5}, {2.5, 11.5}}, kRed);
    Cover(band, lower);
    Cover(band, upper);
    Cover(band, last);
    band.Item(0, 0) = 0x12345679;    // already shaded: left as it is
    band.Item(15, 0) = 0x7FFF0000;   // names no facet: never prepared
    band.SetRange(0, 0, 16);
    band.SetRange(11, 0, 0);         // an empty range is skipped without reading its words
    Shade_ShadeBand(context.get(), true);
    ASSERT_FALSE(Err_Aborted());
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            uint32_t expected = 0;
            if (x >= 7 && x <= 12 && y >= 1 && y <= 5) expected = ColourWord(kRed) | 1u;
            if (y >= 7 && x >= 1) expected = ColourWord(kBlue) | 1u;
            if (x == 0 && y == 0) expected = 0x12345679;
            if (x == 15 && y == 0) expected = 0x7FFF0000;
            EXPECT_EQ(band.Item(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(band.Item(3, 11), ItemOf(last));
}

// A surface of alpha 200 keeps alpha 200 through per-sample shading, with and without an output curve; an odd
// alpha keeps its own value too.
TEST_F(BandShadingTest, ShadedColoursKeepTheirAlphaByte) {
    std::vector<int32_t> curve(4081);
    for (int32_t i = 0; i <= 4080; ++i) curve[size_t(i)] = std::min(4080, i + 64);
    for (const int32_t* outputCurve : {static_cast<const int32_t*>(nullptr), static_cast<const int32_t*>(curve.data())})
        for (uint8_t alpha : {uint8_t(200), uint8_t(201)}) {
            SCOPED_TRACE(std::to_string(alpha) + (outputCurve != nullptr ? " with a curve" : ""));
            gShadeFrame.outputCurve = outputCurve;
            Band band(0, 0, 6, 4);
            band.Target(context.get());
            const uint8_t colour[4] = {alpha, 90, 60, 30};
            Cover(band, Facet({{0.5, -0.5}, {4.5, -0.5}, {4.5, 3.5}, {0.5, 3.5}}, colour));
            Shade_ShadeBand(context.get(), true);
            ASSERT_FALSE(Err_Aborted());
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 1; x <= 4; ++x) {
                    uint8_t stored[4];
                    std::memcpy(stored, &band.Item(x, y), 4);
                    EXPECT_EQ(stored[0], alpha) << x << "," << y;
                }
            gShadeFrame.outputCurve = nullptr;
        }
}

TEST_F(BandShadingTest, EachFrameNumbersItsFacetsAnew) {
    Facet({{-0.5, -0.5}, {3.5, -0.5}, {3.5, 0.5}, {-0.5, 0.5}}, kRed);   // takes number 1 in the first frame
    RenderFacet* second = Facet({{-0.5, -0.5}, {3.5, -0.5}, {3.5, 0.5}, {-0.5, 0.5}}, kBlue);
    for (int frame = 0; frame < 2; ++frame) {
        // The second frame numbers the facets the other way round.
        if (frame == 1) std::swap(numbered[1], numbered[2]);
        Band band(0, 0, 4, 1);
        band.Target(context.get());
        Cover(band, second);
        Shade_ShadeBand(context.get(), true);
        ASSERT_FALSE(Err_Aborted());
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(band.Item(x, 0), ColourWord(kBlue) | 1u) << frame;
    }
}

TEST_F(BandShadingTest, KernelPacksWithFixedRoundingOrDitherAndTheOutputCurve) {
    Band band(0, 0, 8, 8);
    band.Target(context.get());
    context->facet = Facet({{0.5, 0.5}, {7.5, 0.5}, {7.5, 7.5}}, kRed);
    Shade_PrepareFacet(context.get());
    ASSERT_EQ(context->lit, 0);
    SurfaceValues& values = context->surfaceValues;
    values.rgb1[0] = 0.5f, values.rgb1[1] = 1.5f, values.rgb1[2] = -0.25f;
    values.alpha1 = 1.0f;
    Shade_ShadeSample(context.get(), 3, 2, 3, 2);
    // (round(0.5 x 4080) + 8) >> 4 = 128; channels above 1 pack as 1; alpha 255.
    const uint8_t expected[4] = {255, 128, 255, 0};
    EXPECT_EQ(context->resultColour, ColourWord(expected));
    EXPECT_EQ(context->resultFilter, kOpaqueFilter);

    // Dither: the top four bits of the next random state, one draw for the whole word.
    gShadeFrame.dither = true;
    gGeneratorState = 12345;
    uint32_t state = 12345u * 1103515245u + 12345u;
    int32_t d = int32_t(state >> 28);
    values.rgb1[2] = 0.25f;
    Shade_ShadeSample(context.get(), 3, 2, 3, 2);
    const uint8_t dithered[4] = {uint8_t((4080 + d) >> 4), uint8_t((2040 + d) >> 4), uint8_t((4080 + d) >> 4),
                                 uint8_t((1020 + d) >> 4)};
    EXPECT_EQ(context->resultColour, ColourWord(dithered));
    EXPECT_EQ(gGeneratorState, state);
    gShadeFrame.dither = false;

    // The output curve maps red, green and blue, never alpha.
    std::vector<int32_t> curve(4081, 160);
    gShadeFrame.outputCurve = curve.data();
    Shade_ShadeSample(context.get(), 3, 2, 3, 2);
    const uint8_t curved[4] = {255, 10, 10, 10};
    EXPECT_EQ(context->resultColour, ColourWord(curved));
    gShadeFrame.outputCurve = nullptr;

    // Alpha 0 packs to nothing whatever the colour; an alpha that rounds to 0 too.
    values.alpha1 = 0.0f;
    Shade_ShadeSample(context.get(), 3, 2, 3, 2);
    EXPECT_EQ(context->resultColour, 0u);
    values.alpha1 = 0.001f;
    Shade_ShadeSample(context.get(), 3, 2, 3, 2);
    EXPECT_EQ(context->resultColour, 0u);
}

TEST_F(BandShadingTest, HostCancelStopsShadingBeforeTheBandIsDone) {
    auto block = std::make_unique<CameraParamBlock>();
    static int polls = 0;
    polls = 0;
    block->pollCallback = [] {
        if (++polls == 40) gBlock->cancel.store(1);
        gBlock->pollRequest.store(1);   // the host's timer asks again at once
    };
    block->pollRequest.store(1);
    gBlock = block.get();
    Band band(0, 0, 16, 16);
    band.Target(context.get());
    RenderFacet* quad = Facet({{-0.5, -0.5}, {15.5, -0.5}, {15.5, 15.5}, {-0.5, 15.5}}, kRed);
    Cover(band, quad);
    Shade_ShadeBand(context.get(), true);
    gBlock = nullptr;
    EXPECT_TRUE(Err_Aborted());
    EXPECT_EQ(polls, 40);
    int shadedRows = 0;
    for (int32_t y = 0; y < 16; ++y) shadedRows += (band.Item(15, y) & 1) != 0;
    EXPECT_GT(shadedRows, 0);
    EXPECT_LT(shadedRows, 16);
}

TEST_F(BandShadingTest, BlocksSpreadOneResultAndMaskTheirCoverage) {
    SetGrid(2);
    object->aaGrid = 2;
    object->aaGridFloat = 2.0f;
    Band band(0, 0, 8, 4);
    band.Target(context.get());
    const uint8_t halfAlpha[4] = {200, 90, 60, 30};
    // Covers the columns 1 to 6 of rows 0 to 3; its blocks start at even columns.
    RenderFacet* f = Facet({{0.5, -0.5}, {6.5, -0.5}, {6.5, 3.5}, {0.5, 3.5}}, halfAlpha);
    Cover(band, f);
    Shade_ShadeBand(context.get(), true);
    ASSERT_FALSE(Err_Aborted());
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 1; x <= 6; ++x) {
            uint8_t stored[4];
            std::memcpy(stored, &band.Item(x, y), 4);
            EXPECT_EQ(stored[0], 200) << x;   // the shaded mark does not stay in the alpha byte
            EXPECT_EQ(stored[1], 90);
        }
    // The block holding only column 1 (of columns 0 and 1) was shaded at its one covered sub-sample, with the
    // block's top-left corner as its origin: the last block shaded is the one of columns 6 and 7, rows 2-3.
    EXPECT_EQ(context->sample.x, 6.0f);
    EXPECT_EQ(context->sample.y, 2.0f);
    EXPECT_EQ(context->sample.blockOrigin[0], 6);
    EXPECT_EQ(context->sample.blockOrigin[1], 2);

    // Covered blocks: a fully covered block sets all b x b bits and nothing after them; a block whose
    // sub-samples belong to another facet is skipped without shading.
    gShadeFrame.auxiliaryOn = true;
    gShadeFrame.auxiliaryLevel = 1;
    Band second(0, 0, 4, 2);
    second.Target(context.get());
    RenderFacet* g = Facet({{-0.5, -0.5}, {1.5, -0.5}, {1.5, 1.5}, {-0.5, 1.5}}, kRed);
    Cover(second, g);
    std::memset(mask, 0xAA, sizeof mask);
    Prepare(g);
    Scan_SetUpFacetEdges(g, &context->scan);
    Shade_FacetCoveredBlocks(context.get());
    EXPECT_EQ(mask[0], 0x0F);
    EXPECT_EQ(context->sample.coverage, 1.0f);
    EXPECT_EQ(second.Item(0, 0), ColourWord(kRed) | 1u);
    EXPECT_EQ(second.Item(2, 0), 0u);
}

TEST_F(BandShadingTest, BlocksBehindALayerCompositeOncePerStartingPair) {
    // A 2 x 2 block behind a layer: three sub-samples start from the same colour and filter words and one from
    // others. The block is shaded once (one dither draw), composited twice (once per distinct pair), and the
    // three alike end with identical words.
    SetGrid(2);
    object->aaGrid = 2;
    object->aaGridFloat = 2.0f;
    gShadeFrame.layeredMode = true;
    gShadeFrame.dither = true;
    Band band(0, 0, 2, 2);
    band.Target(context.get());
    RenderFacet* f = Facet({{-0.5, -0.5}, {1.5, -0.5}, {1.5, 1.5}, {-0.5, 1.5}}, kRed);
    Cover(band, f);
    const uint8_t front[4] = {128, 10, 10, 10}, passing[4] = {255, 128, 128, 128};
    const uint8_t otherFront[4] = {64, 0, 0, 0}, otherPassing[4] = {255, 200, 200, 200};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) {
            bool other = x == 1 && y == 1;
            band.colour[y][x] = ColourWord(other ? otherFront : front);
            band.filter[y][x] = ColourWord(other ? otherPassing : passing);
        }
    gGeneratorState = 7;
    Shade_ShadeBand(context.get(), false);
    ASSERT_FALSE(Err_Aborted());
    EXPECT_EQ(gGeneratorState, 7u * 1103515245u + 12345u);   // one kernel call for the block
    EXPECT_EQ(band.colour[0][0], band.colour[0][1]);
    EXPECT_EQ(band.colour[0][0], band.colour[1][0]);
    EXPECT_EQ(band.filter[0][0], band.filter[1][0]);
    EXPECT_NE(band.colour[1][1], band.colour[0][0]);
    EXPECT_NE(band.colour[0][0], ColourWord(front));
}

TEST_F(BandShadingTest, LayersStoreFinishedSamplesAndCompositeBehind) {
    gShadeFrame.layeredMode = true;
    Band band(0, 0, 4, 1);
    band.Target(context.get());
    RenderFacet* f = Facet({{-0.5, -0.5}, {3.5, -0.5}, {3.5, 0.5}, {-0.5, 0.5}}, kRed);
    Cover(band, f);
    Shade_ShadeBand(context.get(), true);
    // Opaque: the filter lets nothing through, so the sub-sample is finished.
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(band.colour[0][x], ColourWord(kRed));
        EXPECT_EQ(band.filter[0][x], kOpaqueFilter);
        EXPECT_EQ(band.item[0][x], 0u);
    }

    // A layer behind a half-transparent grey filter: colour c + (f x (new + 1)) >> 8 per channel.
    Cover(band, f);
    for (int32_t x = 0; x < 4; ++x) {
        const uint8_t front[4] = {128, 10, 10, 10}, passing[4] = {255, 128, 128, 128};
        band.colour[0][x] = ColourWord(front);
        band.filter[0][x] = ColourWord(passing);
    }
    Shade_ShadeBand(context.get(), false);
    ASSERT_FALSE(Err_Aborted());
    const uint8_t expected[4] = {uint8_t(((255 - 128) * 128 + 255 * 129) >> 8), uint8_t(10 + ((128 * 201) >> 8)),
                                 uint8_t(10 + ((128 * 31) >> 8)), uint8_t(10 + ((128 * 8) >> 8))};
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(band.colour[0][x], ColourWord(expected)) << x;
        EXPECT_EQ(band.filter[0][x], 0x000000FFu) << x;   // 128 x (0 + 1) >> 8 = 0 on each channel
        EXPECT_EQ(band.item[0][x], 0u) << x;
    }
    EXPECT_FLOAT_EQ(context->sample.coverage, (0.299f * 128 + 0.587f * 128 + 0.114f * 128) / 255.0f);

    // Depth frames record the facet seen at each sub-sample in the colour rows instead of a colour.
    gShadeFrame.zBufferMode = true;
    Cover(band, f);
    Shade_ShadeBand(context.get(), true);
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(band.colour[0][x], ItemOf(f)) << x;
        EXPECT_EQ(band.item[0][x], 0u) << x;
    }
}

TEST_F(BandShadingTest, FacetPreparationWritesTheAttributeTableInOrder) {
    object->shadingLevel = 2;
    object->renderFlags = 0x10000000 | 0x800000;   // vertex colours, moving
    object->colorOffset = 3 * sizeof(double);
    object->blurOffset = 3 * sizeof(double) + 4;
    RenderFacet* f = Facet({{0.5, 0.5}, {7.5, 0.5}, {0.5, 7.5}}, kRed);
    const uint8_t colours[3][4] = {{255, 0, 0, 0}, {255, 255, 0, 0}, {255, 0, 255, 0}};
    for (int i = 0; i < 3; ++i) {
        auto* bytes = static_cast<uint8_t*>(f->vertices[i]);
        std::memcpy(bytes + object->colorOffset, colours[i], 4);
        const float motion[3] = {float(i), 0.0f, 5.0f};
        std::memcpy(bytes + object->blurOffset, motion, sizeof motion);
    }
    context->facet = f;
    Shade_PrepareFacet(context.get());
    // Lit, flat normal: three bare bases hold the facet normal, turned to the viewer.
    EXPECT_EQ(context->lit, 1);
    EXPECT_EQ(context->smoothNormal, 0);
    EXPECT_EQ(table[2].base, -1.0f);
    // Four colour entries (alpha constant, red and green vary), then three motion entries.
    EXPECT_EQ(context->attributeCount, 3 + 4 + 3);
    EXPECT_EQ(table[3].mode, 0);
    EXPECT_EQ(table[4].mode, 1);
    EXPECT_EQ(table[4].a, 1.0f);
    EXPECT_EQ(table[5].b, 1.0f);
    EXPECT_EQ(table[7].a, 1.0f);   // motion x
    EXPECT_EQ(context->vertexColours, 1);

    // Unlit: no normal entries, so the vertex colours start at entry 0; bit 0x80 drops them but keeps motion.
    object->shadingLevel = 1;
    Shade_PrepareFacet(context.get());
    EXPECT_EQ(context->attributeCount, 4 + 3);
    EXPECT_EQ(table[1].mode, 1);
    f->flags |= 0x80;
    Shade_PrepareFacet(context.get());
    EXPECT_EQ(context->attributeCount, 3);
    EXPECT_EQ(context->vertexColours, 0);

    // The sample's colour comes from the interpolated vertex colours: at vertex 1 pure red.
    f->flags &= ~0x80u;
    Shade_PrepareFacet(context.get());
    Shade_ShadeSample(context.get(), 7, 1, 7, 1);
    uint8_t result[4];
    std::memcpy(result, &context->resultColour, 4);
    EXPECT_EQ(result[0], 255);
    EXPECT_GT(result[1], 200);
    EXPECT_LT(result[2], 40);
}

TEST_F(BandShadingTest, NeighbourCacheServesOnlyTheSameFacetAndBlocksLightAtTheirOrigin) {
    // A reflection map that is not in use for these facets still turns the neighbour cache on.
    MapListEntry reflection{};
    reflection.header.kind = 1;
    object->attachments = &reflection.header;
    object->shadingLevel = 2;
    object->aaGrid = 2;
    object->aaGridFloat = 2.0f;
    object->attributes.alpha4 = 1.0f;
    SetGrid(1);
    std::vector<uint8_t> slots(65 * 64, 0);
    gShadeFrame.neighbourSlots = slots.data();
    gShadeFrame.neighbourSlotBytes = 64;
    gShadeFrame.neighbourSlotCount = 65;
    RenderFacet* near = Facet({{0.5, 0.5}, {15.5, 0.5}, {0.5, 15.5}}, kRed);
    RenderFacet* far = Facet({{0.5, 0.5}, {15.5, 0.5}, {0.5, 15.5}}, kBlue);
    far->screenPlane[2] = 9.0;

    Prepare(near);
    ASSERT_EQ(context->neighbourCacheOn, 1);
    // Shaded at (5, 2) for the block at (4, 2): lighting works at the block origin, maps at the sample.
    Shade_ShadeSample(context.get(), 5, 2, 4, 2);
    EXPECT_EQ(context->sample.position[0], 4.0);
    EXPECT_EQ(context->sample.mapPosition[0], 5.0);

    // The next block to the right belongs to another facet: its left neighbour is computed on its own plane.
    Prepare(far);
    Shade_ShadeSample(context.get(), 6, 2, 6, 2);
    EXPECT_EQ(context->leftMiss, 1);
    EXPECT_EQ(context->sample.leftPosition[0], 4.0);
    EXPECT_EQ(context->sample.leftPosition[2], 9.0);
    // One more block of the same facet finds its left neighbour in the cache.
    Shade_ShadeSample(context.get(), 8, 2, 8, 2);
    EXPECT_EQ(context->leftMiss, 0);
    EXPECT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    object->attachments = nullptr;
}

TEST_F(BandShadingTest, MotionVectorsAreStoredOnceAndOnlyAboveTheThreshold) {
    object->renderFlags = 0x800000;
    object->blurOffset = 3 * sizeof(double);
    RenderFacet* f = Facet({{0.5, 0.5}, {7.5, 0.5}, {0.5, 7.5}}, kRed);
    auto setMotion = [&](float dx) {
        for (int i = 0; i < 3; ++i) {
            const double* v = static_cast<const double*>(f->vertices[i]);
            const float q[3] = {float(v[0]) + dx, float(v[1]), 5.0f};   // the vertex's point at the other time
            std::memcpy(static_cast<uint8_t*>(f->vertices[i]) + object->blurOffset, q, sizeof q);
        }
    };
    std::vector<float> row(3 * 64, 0.0f);
    context->facet = f;
    setMotion(0.05f);
    Shade_PrepareFacet(context.get());
    context->motionRow = row.data();
    Shade_ShadeSample(context.get(), 3, 3, 3, 3);
    EXPECT_EQ(row[3 * 3 + 1], 0.0f);   // below 0.1 sub-samples: not stored
    setMotion(2.0f);
    Shade_PrepareFacet(context.get());
    context->motionRow = row.data();
    Shade_ShadeSample(context.get(), 3, 3, 3, 3);
    EXPECT_NEAR(row[3 * 3 + 1], 2.0f, 1e-5);
    setMotion(-4.0f);
    Shade_PrepareFacet(context.get());
    context->motionRow = row.data();
    Shade_ShadeSample(context.get(), 3, 3, 3, 3);
    EXPECT_NEAR(row[3 * 3 + 1], 2.0f, 1e-5);   // the first vector of the pixel stays
}

}  // namespace
