// Frames rendered band by band from hand-made facets: hidden surfaces split cell by cell, every filter kept
// as a golden image, bands of any height giving the same bytes, black-and-white and depth sampling, and the
// band loop's failures.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/Rastrel.h"

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/output/Out.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/control/World.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

using enginetest::Shell;

namespace fs = std::filesystem;
using enginetest::KeptMessage;
using Point = std::array<double, 3>;   // sample column, sample row, depth value


struct Facet {
    std::vector<Point> points;
    std::array<uint8_t, 4> colour;   // alpha, red, green, blue
    float width = 0.5f;              // points and lines: half-size
};

// Render options of the frame block: word 2 carries anti-aliasing (bit 2 off), the filter code (bits 3-6)
// and the grid shift (bits 8-10); word 1's image type 4 is colour, 0 black and white, 1 depth.
constexpr uint32_t kNoAntiAliasing = 1u << 2;
uint32_t Word2(uint32_t filterCode, uint32_t shift) { return (filterCode << 3) | (shift << 8); }
constexpr uint32_t kAverage = 1, kOversample = 2, kAdaptive = 3;

class BandRenderTest : public enginetest::EngineJobTest {
protected:
    uint64_t Budget() const override { return uint64_t(8) << 20; }

    void SetUp() override {
        EngineJobTest::SetUp();
        CMRA_InitEngine();
        gGeneratorState = 1;
        Out_Reset();
        GRPR_ResetGroups();
        gLights = FrameLights{};
        gWorld = FrameWorld{};
        gWorld.backgroundColour[0] = 255;
        gWorld.depthScale = 1e-9;
        gCamera.parallel = true;
        gCamera.nearDistance = 1.0;
        gCamera.projectionScale = 1.0;
        gCamera.projectionScaleInverse = 1.0;
    }
    void TearDown() override {
        GRPR_FreeAllGroups();
        gGroupList = GroupList{};
        gFacetTable = FacetTable{};
        Out_Reset();
        EngineJobTest::TearDown();
    }

    void Frame(uint32_t word1, uint32_t word2, int32_t width, int32_t height, int32_t low = 0, int32_t high = 255,
               uint32_t word3 = 0) {
        RFRM_SetRenderOptions(word1, word2, word3, width, height, low, high, 1.0f);
        gFrame.layerMode = gFrame.glows = gFrame.layersSampledSeparately = false;
        gImageOutput.bits = gFrame.depthPass ? 0 : 32;
        gImageOutput.floatDepth = gFrame.depthPass;
        gImageOutput.frame = gFrame.frameRect;
    }

    // A scan-converted group of the facets, with their screen planes and covered rows as the frame set-up
    // leaves them.
    RenderGroup* Group(const std::vector<Facet>& facets, uint32_t extraFlags = 0) {
        RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
        GRPR_SettleGroup(g, 0);
        g->renderFlags |= kGroupVisible | kObjectScanConverted | extraFlags;
        for (const Facet& facet : facets) {
            const uint32_t first = g->vertexCount;
            for (const Point& p : facet.points) std::memcpy(CLCS_AppendVertex(g), p.data(), sizeof(double) * 3);
            FacetRecord f{};
            f.group = g;
            f.flags = uint32_t(facet.points.size() - 1);
            std::memcpy(f.colour, facet.colour.data(), 4);
            for (size_t i = 0; i < facet.points.size(); ++i) f.vertices[i] = CLCS_VertexAt(g, first + uint32_t(i));
            const std::vector<Point>& p = facet.points;
            double lo = p[0][1], hi = p[0][1];
            for (const Point& q : p) lo = std::min(lo, q[1]), hi = std::max(hi, q[1]);
            if (p.size() >= 3) {
                const double ux = p[1][0] - p[0][0], uy = p[1][1] - p[0][1], uz = p[1][2] - p[0][2];
                const double vx = p[2][0] - p[0][0], vy = p[2][1] - p[0][1], vz = p[2][2] - p[0][2];
                const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
                f.screenPlane[0] = -nx / nz;
                f.screenPlane[1] = -ny / nz;
                f.screenPlane[2] = p[0][2] - f.screenPlane[0] * p[0][0] - f.screenPlane[1] * p[0][1];
            } else {
                f.screenPlane[2] = p[0][2];
                std::memcpy(&f.vertices[2], &facet.width, 4);
                std::memcpy(&f.vertices[3], &facet.width, 4);
                lo -= facet.width;
                hi += facet.width;
            }
            f.firstRow = int32_t(std::floor(lo)) + 1;
            f.lastRow = int32_t(std::floor(hi));
            CLCS_AppendFacet(&f);
        }
        return g;
    }

    // Renders the frame into a native image file and answers its pixels (alpha, red, green, blue) as the
    // independent reader decodes them.
    std::vector<uint32_t> Render(const std::string& name = "frame.ovd") {
        const fs::path path = folder / name;
        std::error_code ignored;
        fs::remove(path, ignored);   // a native file that exists takes the frame as one more image
        EngineFile* file = ANIO_OpenByName(path.c_str(), nullptr);
        RLOP_RenderFrame(file);
        ANIO_DisposeFile(file);
        lastPath = path;
        std::vector<uint32_t> pixels;
        if (Err_Aborted()) return pixels;
        const std::string reader = std::string(std::getenv("SUITE_SOURCE_DIR")) + "/renderengine/tests/read_native_image.py";
        const std::string out = Shell("/usr/bin/python3 " + reader + " " + path.string() + " 2>&1");
        const size_t at = out.find("pixels ");
        EXPECT_NE(at, std::string::npos) << out;
        if (at == std::string::npos) return pixels;
        const std::string hex = out.substr(at + 7, out.find('\n', at) - at - 7);
        const size_t unit = gImageOutput.bits == 32 || gFrame.depthPass ? 8 : 6;
        for (size_t i = 0; i + unit <= hex.size(); i += unit) {
            uint32_t v = uint32_t(std::stoul(hex.substr(i, unit), nullptr, 16));
            if (unit == 6) v = 0xff000000u | v;
            pixels.push_back(v);   // 0xAARRGGBB (or a float's bits)
        }
        return pixels;
    }

    // Sample rows a band of this frame gets in the arena as it stands, after what a render takes before its
    // bands: the facet table and the output file's write buffer.
    uint32_t RowsPerBand() {
        Scan_BuildFacetTable();   // the groups' facet indexes are made on first use: not inside the mark
        void* mark = Arena_Allocate(4);
        Scan_BuildFacetTable();
        Arena_Allocate(kWriteBufferBlockBytes);
        BandRecord band{};
        RLOP_SetUpBands(&band);
        const uint32_t rows = band.rowsPerBand;
        Arena_ReleaseJobTo(mark);
        return rows;
    }

    fs::path lastPath;
};

constexpr std::array<uint8_t, 4> kRed = {255, 255, 0, 0};
constexpr std::array<uint8_t, 4> kGreen = {255, 0, 255, 0};
constexpr std::array<uint8_t, 4> kBlue = {255, 0, 0, 255};
constexpr uint32_t kRedPixel = 0xffff0000u, kGreenPixel = 0xff00ff00u, kNothing = 0;

// Two triangles that pierce along the sample column 0: the red one is nearer on the left (depth 2 + x / 30),
// the green one on the right (depth 2 - x / 30).
std::vector<Facet> Piercing(double scale) {
    auto p = [&](double x, double y, double d) { return Point{x * scale, y * scale, d}; };
    return {{{p(-7.5, -6.5, 1.75), p(7.5, -6.5, 2.25), p(0, 7.5, 2)}, kRed},
            {{p(-7.5, -5, 2.25), p(7.5, -5, 1.75), p(0, 6.5, 2)}, kGreen}};
}

TEST_F(BandRenderTest, PiercingTrianglesSplitExactlyAlongTheirIntersection) {
    Frame(4, kNoAntiAliasing, 16, 16);
    Group(Piercing(1.0));
    std::vector<uint32_t> px = Render();
    ASSERT_EQ(px.size(), 256u) << KeptMessage();
    // Output pixel (i, j) is sample (i - 8, j - 8). Where both triangles cover a row, the left of column 0 is
    // red, column 0 (equal depth) goes to the green triangle drawn later, the right is green.
    for (int32_t row = -4; row <= 4; ++row) {
        const uint32_t* line = &px[size_t(row + 8) * 16];
        EXPECT_EQ(line[8 - 1], kRedPixel) << "row " << row;
        EXPECT_EQ(line[8], kGreenPixel) << "row " << row;
        EXPECT_EQ(line[8 + 1], kGreenPixel) << "row " << row;
    }
    // Above the green triangle only red shows; outside both nothing.
    EXPECT_EQ(px[size_t(-6 + 8) * 16 + 8], kRedPixel);
    EXPECT_EQ(px[0], kNothing);
}

TEST_F(BandRenderTest, EqualDepthGoesToTheLaterFacetUnlessItsObjectGivesWay) {
    const Facet under{{{-6, -6, 2}, {6, -6, 2}, {6, 6, 2}, {-6, 6, 2}}, kRed};
    const Facet over{{{-4, -4, 2}, {4, -4, 2}, {0, 4, 2}}, kGreen};
    // A tilted pair lying in one plane takes the other road through the vertex tests.
    const Facet tiltedUnder{{{-6, -6, 2}, {6, -6, 3}, {6, 6, 3}, {-6, 6, 2}}, kRed};
    const Facet tiltedOver{{{-4, -4, 2 + 2.0 / 12}, {4, -4, 2 + 10.0 / 12}, {0, 4, 2.5}}, kGreen};
    struct Case {
        Facet first, second;
        uint32_t secondFlags;
        uint32_t centre;
    } cases[] = {
        {under, over, 0, kGreenPixel},
        {under, over, kObjectGivesWay, kRedPixel},
        {tiltedUnder, tiltedOver, 0, kGreenPixel},
        {tiltedUnder, tiltedOver, kObjectGivesWay, kRedPixel},
    };
    for (const Case& c : cases) {
        GRPR_FreeAllGroups();
        GRPR_ResetGroups();
        Frame(4, kNoAntiAliasing, 16, 16);
        Group({c.first});
        Group({c.second}, c.secondFlags);
        std::vector<uint32_t> px = Render();
        ASSERT_EQ(px.size(), 256u);
        EXPECT_EQ(px[8 * 16 + 8], c.centre) << "gives way " << c.secondFlags;
        EXPECT_EQ(px[3 * 16 + 3], kRedPixel);
    }
}

TEST_F(BandRenderTest, PointsAndLinesOnASurfaceStayInFrontOfIt) {
    Frame(4, kNoAntiAliasing, 16, 16);
    // The surface is tilted (depth 2.5 + x / 12) so that the depth ranges overlap and the vertex tests decide.
    auto on = [](double x, double y) { return Point{x, y, 2.5 + x / 12.0}; };
    Group({{{on(0.2, 0.3)}, kBlue, 0.5f}, {{on(-5.5, 3.5), on(5.5, 3.5)}, kGreen, 0.5f}});
    Group({{{on(-6, -6), on(6, -6), on(6, 6), on(-6, 6)}, kRed}});
    std::vector<uint32_t> px = Render();
    ASSERT_EQ(px.size(), 256u);
    EXPECT_EQ(px[size_t(0 + 8) * 16 + (0 + 8)], 0xff0000ffu);   // the point's one cell
    EXPECT_EQ(px[size_t(4 + 8) * 16 + (0 + 8)], kGreenPixel);    // the line's row
    EXPECT_EQ(px[size_t(-3 + 8) * 16 + (0 + 8)], kRedPixel);
}

// Reviewed renders of the piercing pair with each filter and form, kept as golden files.
TEST_F(BandRenderTest, EveryFilterMatchesItsGoldenImage) {
    struct Case {
        const char* name;
        uint32_t word2;
        int32_t low, high;
        uint32_t word3;
        float gamma = 1.0f;        // the camera's output gamma: other than 1, sampling is in linear light
    } cases[] = {
        {"average", Word2(kAverage, 2), 0, 255, 0},
        {"oversample", Word2(kOversample, 2), 0, 255, 0},
        {"adaptive", Word2(kAdaptive, 2), 0, 255, 0},
        {"adaptive_thresholds", Word2(kAdaptive, 2), 40, 200, 0},
        {"oversample_dithered", Word2(kOversample, 2), 0, 255, 1u << 18},
        {"average_grid2", Word2(kAverage, 1), 0, 255, 0},
        {"oversample_grid16", Word2(kOversample, 4), 0, 255, 0},
        {"average_linear", Word2(kAverage, 2), 0, 255, 0, 2.2f},
        {"adaptive_linear", Word2(kAdaptive, 2), 0, 255, 0, 2.2f},
        {"oversample_linear_dithered", Word2(kOversample, 3), 0, 255, 1u << 18, 0.45f},
    };
    const fs::path golden = fs::path(std::getenv("SUITE_SOURCE_DIR")) / "renderengine" / "tests" / "data";
    for (const Case& c : cases) {
        GRPR_FreeAllGroups();
        GRPR_ResetGroups();
        gGeneratorState = 1;
        Frame(4, c.word2, 16, 16, c.low, c.high, c.word3);
        gCamera.gammaA = 1.0f;
        gCamera.gammaB = c.gamma;
        RFRM_BuildGammaTables();
        Group(Piercing(double(gFrame.grid)));
        const std::string name = std::string("piercing_") + c.name + ".ovd";
        std::vector<uint32_t> px = Render(name);
        ASSERT_EQ(px.size(), 256u) << c.name << " " << KeptMessage();
        const std::vector<uint8_t> bytes = enginetest::ReadAllBytes(lastPath);
        if (std::getenv("SUITE_UPDATE_GOLDEN") != nullptr) enginetest::WriteAllBytes(golden / name, bytes);
        EXPECT_EQ(bytes, enginetest::ReadAllBytes(golden / name)) << c.name;
        // Away from the edges every filter keeps the flat colours.
        EXPECT_EQ(px[6 * 16 + 5], kRedPixel) << c.name;
        EXPECT_EQ(px[6 * 16 + 11], kGreenPixel) << c.name;
        EXPECT_EQ(px[0], kNothing) << c.name;
    }
}

// Shaded colours are packed gamma-encoded when the frame has an output gamma, and as they are without one.
// Expected bytes worked out by an independent script: with gamma 2, the 12-bit
// levels 1024, 2048 and 3200 encode to 2045, 2892 and 3614, which pack to 128, 181 and 226.
TEST_F(BandRenderTest, ShadedColoursPackThroughTheOutputGamma) {
    struct Case {
        float gamma;
        uint32_t pixel;
    } cases[] = {{1.0f, 0xff4080c8u}, {2.0f, 0xff80b5e2u}};
    for (const Case& c : cases) {
        GRPR_FreeAllGroups();
        GRPR_ResetGroups();
        Frame(4, kNoAntiAliasing, 8, 8, 0, 255, 1);   // shading level 2: every sample goes through the kernel
        ASSERT_GE(gFrame.renderLevel, 2u);
        gCamera.gammaA = 1.0f;
        gCamera.gammaB = c.gamma;
        RFRM_BuildGammaTables();
        RenderGroup* g = Group({{{{-6, -6, 2}, {6, -6, 2}, {6, 6, 2}, {-6, 6, 2}}, {255, 64, 128, 200}}});
        g->shadingLevel = 1;   // unlit: the kernel packs the facet's own colour
        std::vector<uint32_t> px = Render();
        ASSERT_EQ(px.size(), 64u) << KeptMessage();
        EXPECT_EQ(px[3 * 8 + 3], c.pixel) << c.gamma;
        EXPECT_EQ(px[7 * 8 + 7], c.pixel) << c.gamma;
    }
}

// Blocks the arena so that the band set-up finds room for about the given number of cell rows.
class SmallBandTest : public BandRenderTest {
protected:
    void LeaveRoomForRows(uint32_t rows) {
        const uint64_t rowCost = Arena_GrossSize(uint64_t(gFrame.sampleRect.width) * 4 + 8);
        const uint64_t keep = rows * rowCost + 2 * Arena_GrossSize(uint64_t(gFrame.sampleRect.height) * 8) +
                              Arena_GrossSize(kWriteBufferBlockBytes + 64) + Arena_GrossSize(sizeof(ShadeContext)) + 1024;
        // Fill the small free blocks a row could go into, then cut the largest down to what is kept.
        for (;;) {
            const uint64_t largest = Arena_LargestFree();
            if (Arena_FreeBytes() < largest + rowCost) break;
            void* row = Arena_Allocate(uint64_t(gFrame.sampleRect.width) * 4 + 8);
            if (row == nullptr) break;
            if (Arena_LargestFree() < largest) {   // no small block took it
                Arena_Free(row);
                break;
            }
        }
        ASSERT_GT(Arena_LargestFree(), keep);
        while (Arena_LargestFree() > keep + 256) ASSERT_NE(Arena_Allocate(Arena_LargestFree() - keep - 128), nullptr);
    }

    // The decoded pixels of the frame in one band and in small bands; answers the small bands' row count.
    uint32_t RenderInOneBandAndInSmallBands(uint32_t word1, uint32_t word2, uint32_t targetRows,
                                            std::string* whole, std::string* banded) {
        Frame(word1, word2, 48, 48);
        Group(Piercing(double(gFrame.grid) * 3.0));
        const std::string reader =
            std::string(std::getenv("SUITE_SOURCE_DIR")) + "/renderengine/tests/read_native_image.py";
        EXPECT_GE(RowsPerBand(), uint32_t(gFrame.sampleRect.height));
        Render("one.ovd");
        *whole = PixelsLine(Shell("/usr/bin/python3 " + reader + " " + lastPath.string() + " 2>&1"));
        LeaveRoomForRows(targetRows);
        const uint32_t rows = RowsPerBand();
        gGeneratorState = 1;
        Render("many.ovd");
        EXPECT_FALSE(Err_Aborted()) << KeptMessage();
        *banded = PixelsLine(Shell("/usr/bin/python3 " + reader + " " + lastPath.string() + " 2>&1"));
        return rows;
    }
    static std::string PixelsLine(const std::string& decoded) {
        const size_t at = decoded.find("pixels ");
        return at == std::string::npos ? decoded : decoded.substr(at);
    }
    static uint32_t Bands(uint32_t sampleRows, uint32_t rows, uint32_t advance) {
        if (advance == 0 || advance > rows) return 0;
        return 1 + (sampleRows > rows ? (sampleRows - rows + advance - 1) / advance : 0);
    }
};

// The files differ in where their run-length packets break (one stream per band), not in their pixels.
TEST_F(SmallBandTest, AntiAliasedBandsGiveThePixelsOfOneBand) {
    std::string whole, banded;
    const uint32_t rows = RenderInOneBandAndInSmallBands(4, Word2(kAdaptive, 2), 4 * 3, &whole, &banded);
    const uint32_t F = gFrame.grid;
    EXPECT_GE(Bands(uint32_t(gFrame.sampleRect.height), rows, rows - 2 * F), 4u) << rows;
    EXPECT_EQ(whole.substr(0, 7), "pixels ") << whole;
    EXPECT_EQ(banded, whole);
}

TEST_F(SmallBandTest, BandsWithoutAntiAliasingGiveThePixelsOfOneBand) {
    std::string whole, banded;
    const uint32_t rows = RenderInOneBandAndInSmallBands(4, kNoAntiAliasing, 8, &whole, &banded);
    EXPECT_GE(Bands(uint32_t(gFrame.sampleRect.height), rows, rows), 4u) << rows;
    EXPECT_EQ(banded, whole);
}

TEST_F(SmallBandTest, BlackAndWhiteBandsEndAndGiveThePixelsOfOneBand) {
    std::string whole, banded;
    const uint32_t rows = RenderInOneBandAndInSmallBands(0, 0, 2, &whole, &banded);
    EXPECT_GE(Bands(uint32_t(gFrame.sampleRect.height), rows, rows - 1), 4u) << rows;
    EXPECT_EQ(banded, whole);
}

TEST_F(SmallBandTest, NoRoomForTheSmallestBandFailsTheFrameAndEndsItsOutput) {
    Frame(4, Word2(kOversample, 2), 48, 48);
    Group(Piercing(12.0));
    LeaveRoomForRows(0);
    const fs::path path = folder / "failed.ovd";
    EngineFile* file = ANIO_OpenByName(path.c_str(), nullptr);
    RLOP_RenderFrame(file);
    ANIO_DisposeFile(file);
    EXPECT_EQ(gJobErrors.kind, kErrorOutOfMemory);
    EXPECT_EQ(gJobErrors.libraryCode, kRlopCode);
    EXPECT_EQ(gJobErrors.number, kRlopNoBand);
    // The output was begun and ended: the file it made for the frame is taken away again.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(BandRenderTest, BlackAndWhiteStyles) {
    // Background black (luminance 0): the ink is white. Style 0 dithers at the background level, so empty
    // samples stay black; facet edges to the right and below become white.
    Frame(0, 0, 8, 8);
    Group({{{{-2.5, -2.5, 2}, {2.5, -2.5, 2}, {2.5, 2.5, 2}, {-2.5, 2.5, 2}}, kRed}});
    std::vector<uint32_t> px = Render();
    ASSERT_EQ(px.size(), 64u);
    EXPECT_EQ(px[0], 0xff000000u);
    EXPECT_EQ(px[size_t(4 + 0) * 8 + (4 + 0)], 0xff000000u);    // inside, neighbours the same facet
    EXPECT_EQ(px[size_t(4 + 2) * 8 + (4 + 0)], 0xffffffffu);    // last covered row: the row below differs
    EXPECT_EQ(px[size_t(4 + 0) * 8 + (4 - 3)], 0xffffffffu);    // left of the square: the right neighbour differs

    // On a white background the ink is black: surfaces stay white inside, outlined where the facet changes
    // to the right or below, and a line is drawn in ink whole.
    GRPR_FreeAllGroups();
    GRPR_ResetGroups();
    Frame(0, 0, 8, 8);
    for (int k = 1; k <= 3; ++k) gWorld.backgroundColour[k] = 255;
    Group({{{{-2.5, -2.5, 2}, {2.5, -2.5, 2}, {2.5, 2.5, 2}, {-2.5, 2.5, 2}}, kRed},
           {{{-3.5, -3.5, 1}, {3.5, -3.5, 1}}, kGreen, 0.25f}});
    px = Render("white.ovd");
    ASSERT_EQ(px.size(), 64u);
    EXPECT_EQ(px[0], 0xffffffffu);
    EXPECT_EQ(px[size_t(4 + 0) * 8 + (4 + 0)], 0xffffffffu);
    EXPECT_EQ(px[size_t(4 + 2) * 8 + (4 + 0)], 0xff000000u);
    EXPECT_EQ(px[size_t(4 - 3) * 8 + (4 + 1)], 0xff000000u);    // on the line
    for (int k = 1; k <= 3; ++k) gWorld.backgroundColour[k] = 0;

    // Summation of a grey of level 128 alternates black and white.
    GRPR_FreeAllGroups();
    GRPR_ResetGroups();
    Frame(0, 3, 8, 8);
    Group({{{{-5, -5, 2}, {5, -5, 2}, {5, 5, 2}, {-5, 5, 2}}, {255, 128, 128, 128}}});
    gFrame.subMode = 3;   // no edge test
    px = Render("sum.ovd");
    ASSERT_EQ(px.size(), 64u);
    for (int j = 0; j < 7; ++j) EXPECT_NE(px[size_t(3) * 8 + j], px[size_t(3) * 8 + j + 1]) << j;
}

TEST_F(BandRenderTest, DepthRowsFollowTheFacetPlaneAndWidenTheRangeByTheirEnds) {
    Frame(1, 0, 8, 4);
    gCamera.parallel = true;
    Group({{{{-6, -3, 1.0}, {6, -3, 7.0}, {6, 3, 7.0}, {-6, 3, 1.0}}, kRed}});
    std::vector<uint32_t> px = Render();
    ASSERT_EQ(px.size(), 32u) << KeptMessage();
    auto value = [&](int i, int j) {
        float f;
        std::memcpy(&f, &px[size_t(i) * 8 + j], 4);
        return f;
    };
    // Depth = 4 + x / 2 at sample column x = j - 4; a float depth image keeps it, background is +infinity.
    for (int j = 0; j < 8; ++j) EXPECT_FLOAT_EQ(value(1, j), 4.0f + float(j - 4) * 0.5f) << j;
    EXPECT_FLOAT_EQ(gImageOutput.nearDepth, 0.0f);   // the range starts at 0 and only widens
    EXPECT_FLOAT_EQ(gImageOutput.farDepth, 5.5f);
}

TEST_F(BandRenderTest, PerSampleShadingKeepsTheColoursOfUnlitFacets) {
    // At a shading level with normals every covered sub-sample goes through the shading kernel; a facet that is
    // not lit keeps its own colour, packed without dither to the same bytes.
    Frame(4, kNoAntiAliasing, 8, 8, 0, 255, 1);
    ASSERT_GE(gFrame.renderLevel, 2u);
    RenderGroup* g = Group({{{{-3, -3, 2}, {3, -3, 2}, {3, 3, 2}, {-3, 3, 2}}, {255, 200, 30, 7}}});
    g->shadingLevel = 1;
    std::vector<uint32_t> px = Render();
    ASSERT_EQ(px.size(), 64u) << KeptMessage();
    EXPECT_TRUE(gShadeFrame.perSampleShading);
    EXPECT_EQ(px[0], kNothing);
    EXPECT_EQ(px[4 * 8 + 4], 0xffc81e07u);
}

TEST_F(BandRenderTest, LayerPassesStopAtTheLimit) {
    // A see-through layered square in front of an opaque one: the first pass marks the opaque square for the
    // next pass, which draws it again and clears the mark; a limit of one pass leaves the mark standing.
    for (const uint32_t limit : {0u, 1u}) {
        GRPR_FreeAllGroups();
        GRPR_ResetGroups();
        Frame(4, kNoAntiAliasing, 8, 8, 0, 255, limit << 24);
        RenderGroup* opaque = Group({{{{-3, -3, 2}, {3, -3, 2}, {3, 3, 2}, {-3, 3, 2}}, kGreen}});
        Group({{{{-3, -3, 1}, {3, -3, 1}, {3, 3, 1}, {-3, 3, 1}}, kRed}}, kObjectLayered);
        CLCS_FacetAt(gGroupList.tail, 0)->flags |= kFacetSeeThrough;
        gShadeFrame.perSampleShading = true;
        std::vector<uint32_t> px = Render();
        gShadeFrame.perSampleShading = false;
        ASSERT_EQ(px.size(), 64u) << KeptMessage();
        EXPECT_EQ(px[0], kNothing);
        EXPECT_NE(px[4 * 8 + 4], kNothing);
        EXPECT_EQ((CLCS_FacetAt(opaque, 0)->flags & kFacetNextLayer) != 0, limit == 1) << "limit " << limit;
    }
}

TEST_F(BandRenderTest, MotionBlurStoresTheBandsAndWritesTheFrameOnce) {
    Frame(4, Word2(kOversample, 2), 16, 16);
    Group(Piercing(4.0));
    const std::vector<uint32_t> still = Render("still.ovd");
    ASSERT_EQ(still.size(), 256u);

    // The store as the frame set-up makes it: rows 0 .. H of W + 1 records, all static.
    const int32_t W = 16, H = 16;
    gMotionStore = MotionStore{};
    gMotionStore.width = W;
    gMotionStore.height = H;
    gMotionStore.factor = 4;
    gMotionStore.rows = static_cast<uint8_t**>(Arena_Allocate(sizeof(uint8_t*) * (H + 1)));
    for (int32_t y = 0; y <= H; ++y) {
        gMotionStore.rows[y] = static_cast<uint8_t*>(Arena_Allocate(size_t(W + 1) * 12));
        std::memset(gMotionStore.rows[y], 0, size_t(W + 1) * 12);
    }
    gFrame.motionBlur = true;
    gGeneratorState = 1;
    const std::vector<uint32_t> blurred = Render("blurred.ovd");
    gFrame.motionBlur = false;
    gMotionStore = MotionStore{};
    ASSERT_EQ(blurred.size(), 256u) << KeptMessage();
    // Nothing moves, so the passes give back the still frame.
    EXPECT_EQ(blurred, still);
}

CameraParamBlock* gCancellingBlock = nullptr;
int gPollsBeforeCancel = 0;
void CancelAfterSomePolls() {
    gCancellingBlock->pollRequest.store(1);
    if (--gPollsBeforeCancel <= 0) gCancellingBlock->cancel.store(1);
}

TEST_F(BandRenderTest, ACancelDuringABandEndsTheFrameWithoutWritingIt) {
    CameraParamBlock block;
    std::memset(static_cast<void*>(&block), 0, sizeof block);
    block.pollCallback = CancelAfterSomePolls;
    block.pollRequest.store(1);
    gCancellingBlock = &block;
    gPollsBeforeCancel = 40;
    gBlock = &block;
    Frame(4, Word2(kOversample, 2), 16, 16);
    Group(Piercing(4.0));
    const std::vector<uint32_t> px = Render();
    gBlock = nullptr;
    EXPECT_TRUE(Err_Aborted());
    EXPECT_EQ(gJobErrors.kind, kErrorNone);   // a cancel is not an error
    EXPECT_TRUE(px.empty());
    EXPECT_FALSE(fs::exists(lastPath));
}

}  // namespace
