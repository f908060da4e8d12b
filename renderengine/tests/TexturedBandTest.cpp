// A textured facet through the band shading: a map image decoded into the tile cache, its entry on the object,
// the facet set-up's vertex projection, the kernel's map layer and the packed result words.
#include <algorithm>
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
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/scene/Rfac.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

constexpr int32_t kWidth = 16, kHeight = 12;

// The source picture: every pixel different.
uint8_t Red(int32_t x, int32_t y) { return uint8_t(x * 15 + y); }
uint8_t Green(int32_t x, int32_t y) { return uint8_t(255 - y * 20 - x); }
uint8_t Blue(int32_t x, int32_t y) { return uint8_t((x * 7 + y * 29) & 255); }

std::vector<uint8_t> NativePicture() {
    std::vector<uint8_t> b;
    auto put16 = [&](uint32_t v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    };
    auto put32 = [&](uint32_t v) {
        put16(v >> 16);
        put16(v & 0xFFFF);
    };
    put16(5);
    put32(1);
    put32(0);
    for (int i = 0; i < 4; ++i) put16(0);
    b.push_back(24);
    b.push_back(0);
    put16(0);
    put16(0);
    put16(kHeight);
    put16(kWidth);
    b.push_back(0);
    b.push_back(0);
    put32(uint32_t(kWidth * kHeight * 3));
    put16(0);
    put16(0);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            b.push_back(Red(x, y));
            b.push_back(Green(x, y));
            b.push_back(Blue(x, y));
        }
    return b;
}

class TexturedBandTest : public enginetest::EngineJobTest {
protected:
    uint64_t Budget() const override { return uint64_t(16) << 20; }
    void SetUp() override {
        EngineJobTest::SetUp();
        savedCamera = gCamera;
        savedFrame = gFrame;
        savedShade = gShadeFrame;
        for (int i = 0; i < 256; ++i) ByteToUnit[i] = float(i) * (1.0f / 255.0f);
        gSettings.cacheMemory = -32768;
        gPageFile = ANIO_OpenPageFile(nullptr, nullptr);
        CACB_Init();
        Arena_SetPurgeCallback(CACB_Purge);
        CACB_OpenPageFile();
        CACB_AddBuffers(4);
        // A parallel camera whose screen units are camera units, one sub-sample per pixel.
        gCamera.parallel = true;
        gCamera.generalProjection = false;
        gCamera.projectionScale = gCamera.projectionScaleInverse = 1.0;
        gCamera.pixelRatio = gCamera.pixelRatioInverse = 1.0;
        gCamera.unprojectX = gCamera.unprojectY = 1.0;
        gCamera.nearDistance = 0.1;
        gFrame.grid = 1;
        gFrame.gridShift = 0;
        gFrame.gridMask = 0;
        gFrame.sampleWeight = 1.0f;
        gFrame.frameRect = EngineRect{0, 0, 64, 64, 64, 64};
        gFrame.sampleRect = EngineRect{0, 0, 64, 64, 64, 64};
        gShadeFrame = ShadeFrame{};
        gShadeFrame.perSampleShading = true;
        gShadeFrame.coverageMask = mask;
        gShadeFrame.facetTotal = 4;
        table.resize(64);
        gFacetAttributeTable = table.data();
        gFacetAttributeCapacity = uint32_t(table.size());
        savedFacets = gFacetTable;
        gLights = FrameLights{};

        enginetest::WriteAllBytes(folder / "picture.img", NativePicture());
        bool exists = false;
        map.image.imageFile = ANIO_OpenByName((folder / "picture.img").c_str(), &exists);
        ASSERT_TRUE(exists);
        // A planar map of the whole picture: texel column x under screen column x, rows counted upward.
        map.header.kind = 0;
        map.header.size = kMapRecordBytes;
        for (int i = 0; i < 16; i += 5) map.placement[i] = 1.0f;
        for (int i = 0; i < 9; i += 4) map.normalMatrix[i] = 1.0f;
        map.projection = 1;
        map.kindWord = 10;
        map.uOffset = 0.5f / float(kWidth);
        map.uScale = 1.0f / float(kWidth);
        map.vOffset = (float(kHeight) - 0.5f) / float(kHeight);
        map.vScale = -1.0f / float(kHeight);
        map.wScale = 1.0f;
        map.opacity = map.strength = 1.0f;
        map.placementFactor = map.minimumFootprint = 0.25f;
        map.flags = kMapApplies | kMapLinear | kMapNoSlab;
        map.image.faceCount = 1;
        map.image.sampleCount = 5;
        map.image.sampleStep = 0.2f;
        map.image.sampleWeight = 0.04f;
        map.image.sampleSpread = 37.5f;
        ASSERT_TRUE(TRTN_FindOrAddMap(&map.image));
        ASSERT_TRUE(TRTN_LoadObjectMap(&map, nullptr, nullptr));
        ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();

        object = std::make_unique<RenderGroup>();
        object->aaGrid = 1;
        object->aaGridFloat = 1.0f;
        object->shadingLevel = 1;   // unlit: the surface colour as the map leaves it
        object->mapFlags = 0x80000000u;   // map coordinates from the object-space positions of the vertices
        for (int i = 0; i < 16; i += 5) object->inverseTransform[i] = object->transform[i] = 1.0;
        object->attachments = &map.header;
        object->attachmentsTail = &map.header;
    }
    void TearDown() override {
        gCamera = savedCamera;
        gFrame = savedFrame;
        gShadeFrame = savedShade;
        gFacetAttributeTable = nullptr;
        gFacetAttributeCapacity = 0;
        gFacetTable = savedFacets;
        CACB_FreeRecords();
        CACB_FlushPages();
        CACB_ClosePageFile();
        ANIO_DisposeFile(gPageFile);
        gPageFile = nullptr;
        EngineJobTest::TearDown();
    }

    // Shades one band holding a screen-aligned quad over the picture; answers the item words, rows from the top.
    // The band starts at sample row top; with a band record the band loop points the context at it.
    std::vector<uint32_t> Render(int32_t top = 0, BandRecord* band = nullptr) {
        const int32_t w = kWidth, h = kHeight;
        std::vector<std::vector<uint32_t>> item(size_t(h), std::vector<uint32_t>(size_t(w) + 2, 0)), next = item,
                                                                                                   colour = item,
                                                                                                   filter = item;
        std::vector<uint32_t*> itemRows, nextRows, colourRows, filterRows;
        for (int32_t r = 0; r < h; ++r) {
            itemRows.push_back(item[r].data());
            nextRows.push_back(next[r].data());
            colourRows.push_back(colour[r].data());
            filterRows.push_back(filter[r].data());
        }
        auto context = std::make_unique<ShadeContext>();
        const int32_t rect[6] = {top, 0, top + h, w, w, h};
        std::memcpy(context->bandRect, rect, sizeof rect);
        std::memcpy(context->pixelRect, rect, sizeof rect);
        context->rowRangeOffset = uint32_t(w) * 4;
        context->itemRows = itemRows.data();
        context->nextItemRows = nextRows.data();
        context->colourRows = colourRows.data();
        context->filterRows = filterRows.data();
        context->hasSurfaces = 1;

        double corners[4][8] = {{-0.5, -0.5, 5.0}, {w - 0.5, -0.5, 5.0}, {w - 0.5, h - 0.5, 5.0}, {-0.5, h - 0.5, 5.0}};
        RenderFacet facet{};
        facet.group = object.get();
        facet.flags = 3;
        for (int i = 0; i < 4; ++i) facet.vertices[i] = corners[i];
        const uint8_t grey[4] = {255, 128, 128, 128};
        std::memcpy(facet.colour, grey, 4);
        facet.firstRow = 0;
        facet.lastRow = 1 << 20;
        facet.screenPlane[2] = 5.0;
        FacetScan scan{};
        Scan_SetUpFacetInterpolation(&facet, &scan, rect);
        Scan_SetUpFacetEdges(&facet, &scan);
        // The frame's facet table numbers the quad 1; the item words name it by that number.
        FacetRecord* numbered[2] = {nullptr, &facet};
        gFacetTable = FacetTable{numbered, 1};
        uint32_t word = Scan_CellOfNumber(1);
        for (int32_t y = 0; y < h; ++y) {
            item[y][w] = 0x7FFFFFFF;
            item[y][w + 1] = 0;
            int32_t first, last;
            if (!Scan_FacetSpanOnLine(&scan, top + y, &first, &last)) continue;
            item[y][w] = uint32_t(first);
            item[y][w + 1] = uint32_t(last + 1);
            for (int32_t x = first; x <= last; ++x) item[y][x] = word;
        }
        if (band == nullptr) {
            Shade_ShadeBand(context.get(), true);
        } else {
            band->context = context.get();
            band->sampleRect = EngineRect{top, 0, top + h, w, w, h};
            band->outputRect = band->sampleRect;
            band->cellBytes = uint32_t(w) * 4;
            band->facetRows = band->colourRows = band->filterRows = itemRows.data();
            band->previousRows = nextRows.data();
            band->content = 1;
            RLOP_ShadeBand(band, true);
            band->context = nullptr;
        }
        gFacetTable = FacetTable{};
        std::vector<uint32_t> words;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) words.push_back(item[y][x]);
        return words;
    }

    FrameCamera savedCamera;
    FrameSettings savedFrame;
    ShadeFrame savedShade;
    FacetTable savedFacets{};
    uint8_t mask[512] = {};
    std::vector<FacetAttribute> table;
    MapListEntry map{};
    std::unique_ptr<RenderGroup> object;
};

TEST_F(TexturedBandTest, AScreenAlignedQuadShowsItsPictureExactlyAndTheSameTwice) {
    std::vector<uint32_t> first = Render();
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            // The packed colour word, marked as shaded in its lowest bit.
            const uint8_t bytes[4] = {255, Red(x, y), Green(x, y), Blue(x, y)};
            uint32_t expected;
            std::memcpy(&expected, bytes, 4);
            EXPECT_EQ(first[size_t(y * kWidth + x)], expected | 1u) << x << ", " << y;
        }
    EXPECT_EQ(Render(), first);
}

// A map whose source is one of the output device's buffers feeds it instead of the surface: a warp channel
// takes the map's coverage as its weight, the float channel the samples' coverage totals. Shaded in a band that
// starts four rows down the frame, each sample lands in its own pixel of the band's buffer rows.
TEST_F(TexturedBandTest, DeviceSourceMapsFillTheBandsBufferAtEachSamplesPixel) {
    struct Case {
        int32_t mode;
        uint32_t source;   // 1 the main image's alpha, 2 the first warp channel
    } cases[] = {{3, 2}, {0, 1}};
    constexpr int32_t kTop = 4;
    const CtrlState savedCtrl = gCtrl;
    object->attributes.alpha6 = 1.0f;   // fully luminous: the warp weight is the coverage
    for (const Case& c : cases) {
        gFrame.toQfx = true;
        gCtrl.qfxFormat = c.mode;
        gCtrl.qfxSelector1 = 0, gCtrl.qfxSelector2 = gCtrl.qfxSelector3 = -1;
        BandRecord band{};
        RLOP_SetUpQfxChannels(&band);
        ASSERT_TRUE(gShadeFrame.auxiliaryOn);
        const OutputBuffer* buffer = c.source == 1 ? gQfxChannelState.floatChannel : gQfxChannelState.warps[0].weight;
        ASSERT_NE(buffer, nullptr) << c.mode;
        for (uint32_t r = 0; r < uint32_t(kHeight); ++r) {
            ASSERT_TRUE(RRTN_AllocateBandRows(&band, r));
            for (uint32_t k = 0; k < band.outputBufferCount; ++k)
                std::memset(band.outputBuffers[k].rows[r], 0, size_t(gFrame.sampleRect.width) * 4);
        }
        map.source = c.source;
        Render(kTop, &band);
        ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
        const auto* rows = reinterpret_cast<float* const*>(buffer->rows);
        for (int32_t r = 0; r < kHeight; ++r)
            for (int32_t x = 0; x < kWidth; ++x) {
                // The quad covers sample rows 0 to 11: band rows 0 to 7 here, with the map wholly over them.
                const float expected = kTop + r < kHeight ? 1.0f : 0.0f;
                EXPECT_EQ(rows[r][x], expected) << c.mode << ": " << x << ", " << r;
            }
        gFrame.toQfx = false;
        RLOP_SetUpQfxChannels(&band);
    }
    gCtrl = savedCtrl;
}

}  // namespace
