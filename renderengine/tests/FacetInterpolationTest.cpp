// Facet scanning, facet parameters and attribute interpolants, and screen-to-surface points.
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/control/Ctrl.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/shade/Shade.h"

namespace {

constexpr double kP = 100.0;   // pixel scale of the test camera

class FacetInterpolationTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedCamera = gCamera;
        savedFrame = gShadeFrame;
        gCamera.parallel = false;
        gCamera.generalProjection = false;
        gCamera.centreX = gCamera.centreY = 0.0;
        gCamera.projectionScale = kP;
        gCamera.projectionScaleInverse = 1.0 / kP;
        gCamera.pixelRatio = gCamera.pixelRatioInverse = 1.0;
        gCamera.unprojectX = gCamera.unprojectY = 1.0 / kP;
        gShadeFrame = ShadeFrame{};
        object = std::make_unique<RenderGroup>();
        context = std::make_unique<ShadeContext>();
        table.resize(64);
        gFacetAttributeTable = table.data();
        gFacetAttributeCapacity = uint32_t(table.size());
    }
    void TearDown() override {
        gCamera = savedCamera;
        gShadeFrame = savedFrame;
        gFacetAttributeTable = nullptr;
        gFacetAttributeCapacity = 0;
    }

    // A vertex in the stored screen form of a camera-space point.
    double* Vertex(double x, double y, double z) {
        auto v = std::make_unique<double[]>(3);
        if (gCamera.parallel) {
            v[0] = x * kP, v[1] = y * kP, v[2] = z;
        } else {
            v[0] = x * kP / z, v[1] = y * kP / z, v[2] = -1.0 / z;
        }
        vertices.push_back(std::move(v));
        return vertices.back().get();
    }
    RenderFacet Facet(std::initializer_list<double*> corners) {
        RenderFacet f{};
        f.group = object.get();
        f.flags = uint32_t(corners.size() - 1) & 3;
        int i = 0;
        for (double* c : corners) f.vertices[i++] = c;
        return f;
    }
    // (u, v) of a camera-space point by the record's axis pair.
    void UV(const FacetInterp& r, const double p[3], float* u, float* v) {
        double a = 0, b = 0;
        switch (r.flags & 3) {
        case 0: a = p[2], b = p[1]; break;
        case 1: a = p[0], b = p[2]; break;
        default: a = p[0], b = p[1]; break;
        }
        Shade_FacetUV(&r, a, b, u, v);
    }

    FrameCamera savedCamera;
    ShadeFrame savedFrame;
    std::unique_ptr<RenderGroup> object;
    std::unique_ptr<ShadeContext> context;
    std::vector<FacetAttribute> table;
    std::vector<std::unique_ptr<double[]>> vertices;
};

// Columns covered on each line, scanning a band of 64 x 64 sub-samples from its top.
std::vector<std::pair<int32_t, int32_t>> Spans(RenderFacet* facet, FacetScan* scan) {
    const int32_t band[6] = {0, 0, 64, 64, 64, 64};
    Scan_SetUpFacetInterpolation(facet, scan, band);
    Scan_SetUpFacetEdges(facet, scan);
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (int32_t line = 0; line < 64; ++line) {
        int32_t first = 0, last = 0;
        if (Scan_FacetSpanOnLine(scan, line, &first, &last)) spans.emplace_back(first, last);
        else spans.emplace_back(first, last), spans.back() = {0x7FFFFFFF, int32_t(0x80000000u)};
    }
    return spans;
}

TEST_F(FacetInterpolationTest, PointSquareAndEdgeEndsAreHalfOpen) {
    gCamera.parallel = true;
    RenderFacet point = Facet({Vertex(10.2 / kP, 20.7 / kP, 5.0)});
    float half = 0.5f;
    std::memcpy(&point.vertices[2], &half, sizeof half);
    std::memcpy(&point.vertices[3], &half, sizeof half);
    FacetScan scan{};
    auto spans = Spans(&point, &scan);
    for (int32_t line = 0; line < 64; ++line) {
        if (line == 21) EXPECT_EQ(spans[line], std::make_pair(10, 10));
        else EXPECT_EQ(spans[line].first, 0x7FFFFFFF) << line;
    }

    // A triangle with its top vertex exactly on line 10 starts on line 11; its bottom edge on line 20 covers 20.
    RenderFacet triangle = Facet({Vertex(5 / kP, 10 / kP, 5.0), Vertex(30 / kP, 20 / kP, 5.0), Vertex(5 / kP, 20 / kP, 5.0)});
    auto t = Spans(&triangle, &scan);
    EXPECT_EQ(t[10].first, 0x7FFFFFFF);
    EXPECT_EQ(t[11], std::make_pair(6, 7));    // x from 5 to 7.5 on line 11: columns 6 and 7
    EXPECT_EQ(t[20], std::make_pair(6, 30));
    EXPECT_EQ(t[21].first, 0x7FFFFFFF);
}

TEST_F(FacetInterpolationTest, LinesBecomeBoxesAndOneSidedLinesStayOnOneSide) {
    gCamera.parallel = true;
    float widths[2] = {2.0f, 2.0f};
    RenderFacet line = Facet({Vertex(10 / kP, 30 / kP, 5.0), Vertex(50 / kP, 30 / kP, 5.0)});
    std::memcpy(&line.vertices[2], &widths[0], 4);
    std::memcpy(&line.vertices[3], &widths[1], 4);
    FacetScan scan{};
    auto both = Spans(&line, &scan);
    EXPECT_EQ(scan.edgeCount, 4);
    // Corners (8, 28) to (52, 32): the ends pushed out by the half-width.
    EXPECT_EQ(both[28].first, 0x7FFFFFFF);
    EXPECT_EQ(both[29], std::make_pair(9, 52));
    EXPECT_EQ(both[32], std::make_pair(9, 52));
    EXPECT_EQ(both[33].first, 0x7FFFFFFF);

    line.flags |= 0x8000;
    auto one = Spans(&line, &scan);
    // Moved sideways by the half-width: y from 26 to 30, nothing below the centre line.
    EXPECT_EQ(one[26].first, 0x7FFFFFFF);
    EXPECT_EQ(one[27], std::make_pair(9, 52));
    EXPECT_EQ(one[30], std::make_pair(9, 52));
    for (int32_t l = 31; l < 64; ++l) EXPECT_EQ(one[l].first, 0x7FFFFFFF) << l;

    // A line shorter than 0.01 units is a box of the mean half-width around it.
    widths[1] = 4.0f;
    RenderFacet dot = Facet({Vertex(20 / kP, 20 / kP, 5.0), Vertex(20.001 / kP, 20 / kP, 5.0)});
    std::memcpy(&dot.vertices[2], &widths[0], 4);
    std::memcpy(&dot.vertices[3], &widths[1], 4);
    auto box = Spans(&dot, &scan);
    EXPECT_EQ(scan.edgeCount, 2);
    EXPECT_EQ(box[17].first, 0x7FFFFFFF);   // x from 17 to 23.001, y from 17 to 23
    EXPECT_EQ(box[18], std::make_pair(18, 23));
    EXPECT_EQ(box[23], std::make_pair(18, 23));
    EXPECT_EQ(box[24].first, 0x7FFFFFFF);
}

TEST_F(FacetInterpolationTest, SizesInSceneUnitsScaleByEachEndsDistance) {
    object->renderFlags |= 0x400;
    float widths[2] = {0.01f, 0.02f};
    RenderFacet line = Facet({Vertex(0.1, 0.1, 2.0), Vertex(0.2, 0.1, 4.0)});
    std::memcpy(&line.vertices[2], &widths[0], 4);
    std::memcpy(&line.vertices[3], &widths[1], 4);
    FacetScan scan{};
    Scan_SetUpFacetInterpolation(&line, &scan, nullptr);
    EXPECT_FLOAT_EQ(scan.size0, 0.01f * 50.0f);   // P / z at vertex 0
    EXPECT_FLOAT_EQ(scan.size1, 0.02f * 25.0f);   // and at vertex 1
    widths[1] = widths[0];
    std::memcpy(&line.vertices[3], &widths[1], 4);
    Scan_SetUpFacetInterpolation(&line, &scan, nullptr);
    EXPECT_FLOAT_EQ(scan.size1, 0.01f * 50.0f);   // equal sizes take vertex 0's factor at both ends
}

TEST_F(FacetInterpolationTest, TessellatedSquareIsCoveredExactlyOnce) {
    // A square of 40 x 40 sub-samples cut into a 4 x 4 grid of irregular quadrilaterals and triangles, with
    // vertices on fractional and on exact sub-sample positions.
    gCamera.parallel = true;
    double gx[5] = {4.0, 13.25, 22.0, 31.7, 44.0}, gy[5] = {3.0, 12.5, 21.0, 30.33, 43.0};
    double* grid[5][5];
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            double jitter = (i > 0 && i < 4 && j > 0 && j < 4) ? 0.37 * ((i + 2 * j) % 3 - 1) : 0.0;
            grid[j][i] = Vertex((gx[i] + jitter) / kP, (gy[j] - jitter) / kP, 5.0);
        }
    std::vector<int> count(64 * 64, 0);
    auto scanFacet = [&](RenderFacet f) {
        FacetScan scan{};
        auto spans = Spans(&f, &scan);
        for (int32_t line = 0; line < 64; ++line)
            if (spans[line].first != 0x7FFFFFFF)
                for (int32_t c = spans[line].first; c <= spans[line].second; ++c) ++count[line * 64 + c];
    };
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            double *a = grid[j][i], *b = grid[j][i + 1], *c = grid[j + 1][i + 1], *d = grid[j + 1][i];
            if ((i + j) % 2 == 0) {
                scanFacet(Facet({a, b, c, d}));
            } else {
                scanFacet(Facet({a, b, c}));
                scanFacet(Facet({a, c, d}));
            }
        }
    for (int32_t line = 0; line < 64; ++line)
        for (int32_t c = 0; c < 64; ++c) {
            bool inside = c > 4 && c <= 44 && line > 3 && line <= 43;
            ASSERT_EQ(count[line * 64 + c], inside ? 1 : 0) << "column " << c << " line " << line;
        }
}

TEST_F(FacetInterpolationTest, FacetOutsideTheBandStillAdvancesItsEdges) {
    gCamera.parallel = true;
    RenderFacet f = Facet({Vertex(-30 / kP, 0, 5.0), Vertex(-10 / kP, 0, 5.0), Vertex(-20 / kP, 20 / kP, 5.0)});
    FacetScan scan{};
    const int32_t band[6] = {0, 0, 64, 64, 64, 64};
    Scan_SetUpFacetInterpolation(&f, &scan, band);
    Scan_SetUpFacetEdges(&f, &scan);
    int32_t first = 0, last = 0;
    EXPECT_FALSE(Scan_FacetSpanOnLine(&scan, 1, &first, &last));
    EXPECT_EQ(first, 0x7FFFFFFF);
    EXPECT_EQ(last, int32_t(0x80000000u));
    // Its edges are consumed line by line all the same: after its last line an edge is finished.
    for (int32_t line = 2; line <= 20; ++line) EXPECT_FALSE(Scan_FacetSpanOnLine(&scan, line, &first, &last));
    EXPECT_EQ(scan.edges[1].firstLine, 0x7FFFFFFF);
}

// Vertices of every facet form map to the corners of the parameter square (or the segment's ends).
TEST_F(FacetInterpolationTest, FacetFormsMapTheirVerticesToTheirParameters) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> points;
        uint32_t form;   // the expected form bits
    };
    const Case cases[] = {
        {"triangle", {{-1, -1, 10}, {2, -1, 12}, {-1, 3, 11}}, kInterpLinear},
        {"triangle, first edge along the view", {{0, 0, 10}, {0, 0.5, 20}, {1, 0, 10}}, kInterpLinear},
        {"rectangle", {{-1, -1, 10}, {1, -1, 10}, {1, 1, 10}, {-1, 1, 10}}, kInterpFirstParallel},
        {"tilted parallelogram", {{-1, -1, 8}, {1, -1, 10}, {1.5, 1, 11}, {-0.5, 1, 9}}, kInterpFirstParallel},
        {"trapezoid, 0-1 parallel to 2-3", {{-1, -1, 10}, {1, -1, 10}, {0.5, 1, 10}, {-0.5, 1, 10}},
         kInterpFirstParallel},
        {"trapezoid, 1-2 parallel to 0-3", {{-1, -1, 10}, {1, -0.5, 10}, {1, 0.5, 10}, {-1, 1, 10}},
         kInterpSecondParallel},
        {"general, counter-clockwise", {{-1, -1, 10}, {1.2, -0.8, 10}, {0.7, 1.3, 10}, {-1.1, 0.9, 10}}, 0},
        {"general, clockwise", {{-1, -1, 10}, {-1.1, 0.9, 10}, {0.7, 1.3, 10}, {1.2, -0.8, 10}}, 0},
    };
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float triangleCorners[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (const Case& c : cases) {
        RenderFacet f{};
        f.group = object.get();
        f.flags = uint32_t(c.points.size() - 1);
        for (size_t i = 0; i < c.points.size(); ++i) f.vertices[i] = Vertex(c.points[i][0], c.points[i][1], c.points[i][2]);
        FacetInterp r{};
        ASSERT_TRUE(Shade_SetUpFacetInterp(object.get(), &f, &r)) << c.name;
        EXPECT_EQ(r.flags & (kInterpLinear | kInterpFirstParallel | kInterpSecondParallel), c.form) << c.name;
        for (size_t i = 0; i < c.points.size(); ++i) {
            float u = -1, v = -1;
            UV(r, c.points[i].data(), &u, &v);
            const float* want = c.points.size() == 3 ? triangleCorners[i] : corners[i];
            EXPECT_NEAR(u, want[0], 1e-5) << c.name << " vertex " << i;
            EXPECT_NEAR(v, want[1], 1e-5) << c.name << " vertex " << i;
        }
        if (c.points.size() == 4) {
            // p(0.3, 0.7) = p0 + 0.3 e + 0.7 f + 0.21 g comes back as (0.3, 0.7).
            double p[3];
            for (int k = 0; k < 3; ++k) {
                const auto& q = c.points;
                p[k] = q[0][k] + 0.3 * (q[1][k] - q[0][k]) + 0.7 * (q[3][k] - q[0][k]) +
                       0.21 * ((q[2][k] - q[3][k]) - (q[1][k] - q[0][k]));
            }
            float u = -1, v = -1;
            UV(r, p, &u, &v);
            EXPECT_NEAR(u, 0.3f, 1e-5) << c.name;
            EXPECT_NEAR(v, 0.7f, 1e-5) << c.name;
        }
    }
}

TEST_F(FacetInterpolationTest, PointsAndLinesRunAlongTheirDominantCoordinate) {
    object->renderFlags |= 0x20000000 | 0x400 | 0x800;   // smooth normals, tube lines
    object->normalOffset = 3 * sizeof(double);
    auto withNormal = [&](double x, double y, double z, float nx, float ny, float nz) {
        auto v = std::make_unique<double[]>(5);
        v[0] = x * kP / z, v[1] = y * kP / z, v[2] = -1.0 / z;
        float n[3] = {nx, ny, nz};
        std::memcpy(&v[3], n, sizeof n);
        vertices.push_back(std::move(v));
        return vertices.back().get();
    };
    // An end-on line (its depth change the largest) is parameterised along z; without vertex normals a tube
    // line takes its own direction, turned towards the viewer.
    RenderFacet line{};
    line.group = object.get();
    line.flags = 1;
    line.vertices[0] = withNormal(0.1, 0.1, 5.0, 0, 0, 0);
    line.vertices[1] = withNormal(0.2, 0.1, 9.0, 0, 0, 0);
    FacetInterp r{};
    EXPECT_TRUE(Shade_SetUpFacetInterp(object.get(), &line, &r));
    EXPECT_EQ(r.flags & 3, 0u);
    EXPECT_LT(r.normal[2], 0.0);
    float u, v;
    const double mid[3] = {0.15, 0.1, 7.0};
    UV(r, mid, &u, &v);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_EQ(v, 0.0f);

    // Without tube flags and without normals: no normal, (0, 0, 1).
    object->renderFlags &= ~0x400u;
    EXPECT_FALSE(Shade_SetUpFacetInterp(object.get(), &line, &r));
    EXPECT_EQ(r.normal[2], 1.0);

    RenderFacet point{};
    point.group = object.get();
    point.vertices[0] = withNormal(0.3, 0.2, 4.0, 0, 0, 1);
    EXPECT_TRUE(Shade_SetUpFacetInterp(object.get(), &point, &r));
    EXPECT_EQ(r.normal[2], -1.0);   // turned to face the eye
    UV(r, mid, &u, &v);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
}

TEST_F(FacetInterpolationTest, GeneralQuadrilateralOutsideItsDiscriminantGivesZero) {
    RenderFacet f{};
    f.group = object.get();
    f.flags = 3;
    const double q[4][3] = {{-1, -1, 10}, {1.2, -0.8, 10}, {0.7, 1.3, 10}, {-1.1, 0.9, 10}};
    for (int i = 0; i < 4; ++i) f.vertices[i] = Vertex(q[i][0], q[i][1], q[i][2]);
    FacetInterp r{};
    Shade_SetUpFacetInterp(object.get(), &f, &r);
    // Search a point far outside where the discriminant is negative.
    bool found = false;
    for (int i = -40; i <= 40 && !found; ++i)
        for (int j = -40; j <= 40 && !found; ++j) {
            double da = i * 0.5 - r.origin[0], db = j * 0.5 - r.origin[1];
            double p = da * r.c1 - db * r.c0 + r.constant, qq = da * r.c3 - db * r.c2;
            if (p * p + qq <= 0.0) {
                float u = 9, v = 9;
                Shade_FacetUV(&r, i * 0.5, j * 0.5, &u, &v);
                EXPECT_EQ(u, 0.0f);
                EXPECT_EQ(v, 0.0f);
                found = true;
            }
        }
    EXPECT_TRUE(found);
}

TEST_F(FacetInterpolationTest, AttributesAreConstantOrInterpolatedByFacetForm) {
    struct Case {
        int32_t n;
        float t[4];
        bool varies;
        float a, b, c;
    };
    const Case cases[] = {
        {1, {0.5f, 9, 9, 9}, false, 0, 0, 0},
        {2, {0.5f, 0.5f, 9, 9}, false, 0, 0, 0},
        {2, {0.5f, 1.5f, 9, 9}, true, 1.0f, 0, 0},
        {3, {0.25f, 0.25f, 0.25f, 9}, false, 0, 0, 0},
        {3, {0.0f, 1.0f, 0.5f, 9}, true, 1.0f, 0.5f, 7.0f},   // c untouched
        {4, {0.0f, 1.0f, 1.0f, 0.0f}, true, 1.0f, 0.0f, 0.0f},
        {4, {0.3f, 0.3f, 0.3f, 0.3f}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        context->attributeCount = 0;
        context->needParameters = 0;
        table[0] = FacetAttribute{1, 0.0f, 0.0f, 0.0f, 7.0f};
        EXPECT_EQ(Shade_AddFacetAttribute(context.get(), c.n, c.t[0], c.t[1], c.t[2], c.t[3]), c.varies) << c.n;
        EXPECT_EQ(context->attributeCount, 1);
        EXPECT_EQ(context->needParameters, c.varies ? 1 : 0);
        EXPECT_EQ(table[0].mode, c.varies ? 1 : 0);
        EXPECT_EQ(table[0].base, c.t[0]);
        if (c.varies) {
            EXPECT_EQ(table[0].a, c.a);
            EXPECT_EQ(table[0].b, c.b);
            EXPECT_EQ(table[0].c, c.c);
        }
    }
    // 0, 1, 1, 0 on a quadrilateral is u everywhere.
    context->attributeCount = 0;
    Shade_AddFacetAttribute(context.get(), 4, 0.0f, 1.0f, 1.0f, 0.0f);
    context->interp.flags = 0;
    EXPECT_FLOAT_EQ(Shade_EvaluateAttribute(context.get(), 0, 0.3f, 0.8f), 0.3f);

    // A table that is full reports instead of writing past its end.
    context->attributeCount = int32_t(gFacetAttributeCapacity);
    EXPECT_FALSE(Shade_AddFacetAttribute(context.get(), 3, 0, 1, 2, 0));
}

TEST_F(FacetInterpolationTest, UnprojectReturnsThePointOnTheFacetPlane) {
    for (bool parallel : {false, true}) {
        gCamera.parallel = parallel;
        RenderFacet f{};
        // Depth plane of the plane z = 10 + 0.5 x (perspective w = -1/z is not linear in x; use a plane of
        // constant depth for the perspective case and a sloped one for parallel projection).
        double p[3] = {0.4, -0.3, 10.0};
        double sx, sy;
        if (parallel) {
            f.screenPlane[0] = 0.5 / kP, f.screenPlane[1] = 0.0, f.screenPlane[2] = 10.0 - 0.5 * 0.4 + 0.2;
            p[2] = 0.5 * p[0] + f.screenPlane[2];
            sx = p[0] * kP, sy = p[1] * kP;
        } else {
            f.screenPlane[0] = f.screenPlane[1] = 0.0, f.screenPlane[2] = -1.0 / p[2];
            sx = p[0] * kP / p[2], sy = p[1] * kP / p[2];
        }
        double x, y, z;
        Map_UnprojectToPlane(&f, &x, &y, &z, sx, sy);
        EXPECT_NEAR(x, p[0], 1e-12) << parallel;
        EXPECT_NEAR(y, p[1], 1e-12) << parallel;
        EXPECT_NEAR(z, p[2], 1e-12) << parallel;
    }
}

TEST_F(FacetInterpolationTest, FootprintOfAnEdgeOnPlaneAndMirroredObjects) {
    ShadeSample s{};
    s.mapPosition[2] = 10.0;
    s.normal[0] = 0.0f, s.normal[1] = 0.0f, s.normal[2] = 0.0f;   // t = 0 for both rays
    s.neighbourOffset = 1.0f;
    Map_ComputePixelFootprint(&s);
    EXPECT_EQ(s.rightFootprintOffset[0], 1.0);
    EXPECT_EQ(s.rightFootprintOffset[1], 0.0);
    EXPECT_EQ(s.lowerFootprintOffset[1], 1.0);
    EXPECT_EQ(s.lowerFootprintOffset[0], 0.0);

    // A plane facing the camera at z = 10: the ray one sub-sample right hits 10 / P to the right.
    s.normal[2] = -1.0f;
    s.x = 0.0f, s.y = 0.0f;
    Map_ComputePixelFootprint(&s);
    EXPECT_NEAR(s.rightFootprintOffset[0], -0.1, 1e-6);
    EXPECT_NEAR(s.rightFootprintOffset[2], 0.0, 1e-6);
    EXPECT_NEAR(s.lowerFootprintOffset[1], -0.1, 1e-6);

    double mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(object->transform, mirror, sizeof mirror);
    EXPECT_FALSE(Shade_IsNotMirrored(object.get()));
    object->transform[0] = 1.0;              // the cached answer stands
    EXPECT_FALSE(Shade_IsNotMirrored(object.get()));
}

}  // namespace

namespace {

TEST(MapImagePosition, TilingModesAndTheCropGiveThePixelPosition) {
    ShadeFrame saved = gShadeFrame;
    gShadeFrame.auxiliaryWindow[0] = 0.0f, gShadeFrame.auxiliaryWindow[1] = 1000.0f;
    gShadeFrame.auxiliaryWindow[2] = 0.0f, gShadeFrame.auxiliaryWindow[3] = 1000.0f;
    MapImage image{};
    image.cropRect[1] = 100;   // left
    image.cropRect[2] = 50;    // bottom
    image.cropWidth = 8.0f;
    image.cropHeight = 8.0f;
    struct Case {
        uint32_t mode;
        float u;
        float column;   // before the crop offset
    };
    const Case cases[] = {
        {2, -0.25f, 7.75f}, {2, 8.0f, 0.0f}, {2, 9.5f, 1.5f}, {5, 9.5f, 1.5f},
        {3, 9.0f, 6.0f}, {3, 15.0f, 0.0f},
        {1, -3.0f, 0.0f}, {1, 20.0f, 7.0f},
        {0, 20.0f, 20.0f},
    };
    for (const Case& c : cases) {
        image.uTiling = c.mode;
        float u = c.u, v = 1.0f;
        Map_ImagePosition(&image, &u, &v);
        EXPECT_EQ(u, 100.0f + c.column) << "mode " << c.mode << " u " << c.u;
        EXPECT_EQ(v, 49.0f);   // v = 1 is the crop's last row
    }
    // Mirror of 15.5 is -0.5, which the window raises to its minimum.
    image.uTiling = 3;
    image.cropRect[1] = 0;
    float u = 15.5f, v = 1.0f;
    Map_ImagePosition(&image, &u, &v);
    EXPECT_EQ(u, 0.0f);
    // Coordinates snap to multiples of 1/1024.
    image.uTiling = 0;
    u = 1.0f + 1.0f / 4096.0f;
    Map_ImagePosition(&image, &u, &v);
    EXPECT_EQ(u, 1.0f);
    gShadeFrame = saved;
}

}  // namespace
