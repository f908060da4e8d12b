// Texture projection, the part container and its seam splitter, point location and grid placement.
#include "animator/display/geometry/SeamSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "animator/display/geometry/DLPolygonNormals.h"
#include "animator/display/geometry/DisplayGrid.h"
#include "animator/display/geometry/PointLocation.h"
#include "animator/display/geometry/TextureProjection.h"
#include "animator/display/primitives/ViewState.h"

namespace {

const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct PolygonOnStack {
    DLPolygonRecord header{};
    int32_t vertices[5]{};
    PolygonOnStack(std::initializer_list<int32_t> indices, std::initializer_list<float> normal = {0, 0, 1}) {
        header.vertexCount = int32_t(indices.size());
        int32_t k = 0;
        for (int32_t i : indices) vertices[k++] = i;
        k = 0;
        for (float f : normal) header.normal[k++] = f;
        header.colour[0] = 10, header.colour[3] = 255, header.flags = 1;
    }
    const DLPolygonRecord* operator&() const { return &header; }
};

struct SeamPoints {
    DLVectorArray* points;
    explicit SeamPoints(const std::vector<std::array<double, 3>>& p) : points(DL_NewVectorArray(int32_t(p.size()), kDLFloatTriples)) {
        for (size_t i = 0; i < p.size(); ++i) DL_VectorSet(points, int32_t(i), p[i].data());
    }
    ~SeamPoints() { DL_FreeVectorArray(&points); }
};

std::vector<std::vector<int32_t>> Pieces(const DLPolygonArray* polygons) {
    std::vector<std::vector<int32_t>> out;
    const DLPolygonRecord* r = DL_FirstPolygon(polygons);
    for (int32_t i = 0; i < DL_PolygonCount(polygons); ++i, r = DL_NextPolygon(r))
        out.emplace_back(r->Vertices(), r->Vertices() + r->vertexCount);
    return out;
}

using Pieces_t = std::vector<std::vector<int32_t>>;

TEST(SeamSplitter, TrianglesAreCutThroughACornerOrAroundALoneCorner) {
    struct Case {
        double x[3];
        Pieces_t pieces;
    } cases[] = {
        {{-1, 0, 2}, {{0, 5, 3}, {2, 4, 6}}},
        {{1, -1, -2}, {{0, 3, 5}, {1, 2, 6, 4}}},
    };
    for (const Case& c : cases) {
        SeamPoints p({{c.x[0], 0.1, 1}, {c.x[1], 0.2, 1}, {c.x[2], 0.3, 1}});
        SeamSplitter splitter;
        splitter.BindArrays(2, kIdentity, p.points, nullptr, p.points, nullptr);
        splitter.Reset();
        const PolygonOnStack triangle({0, 1, 2});
        ASSERT_EQ(splitter.Classify(&triangle), 1);
        ASSERT_TRUE(splitter.SplitTriangle(&triangle));
        EXPECT_EQ(Pieces(splitter.polygons), c.pieces);
        EXPECT_EQ(DL_Count(splitter.positions), 7);
        EXPECT_EQ(DL_Count(splitter.texCoords), 7);
        EXPECT_EQ(DL_Count(splitter.normals), 0) << "normals are not carried without a source";
        const DLPolygonRecord* first = DL_FirstPolygon(splitter.polygons);
        EXPECT_EQ(first->number, 1);
        EXPECT_EQ(first->colour[0], 10);
        EXPECT_EQ(first->flags, 1);
        // Crossing copies take u from their own piece's side.
        double t[3];
        for (const auto& piece : c.pieces) {
            float lo = 2, hi = -1;
            for (int32_t e : piece) {
                DL_VectorGetDoubles(splitter.texCoords, e, &t[0], &t[1], &t[2]);
                lo = std::min(lo, float(t[0])), hi = std::max(hi, float(t[0]));
            }
            EXPECT_LE(hi - lo, 0.5f);
        }
    }
    SeamPoints flat({{-1, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    SeamSplitter splitter;
    splitter.BindArrays(2, kIdentity, flat.points, nullptr, nullptr, nullptr);
    splitter.Reset();
    const PolygonOnStack triangle({0, 1, 2});
    EXPECT_FALSE(splitter.SplitTriangle(&triangle)) << "x values (-1, 0, 0) are recorded whole";
    EXPECT_EQ(DL_PolygonCount(splitter.polygons), 1);
}

TEST(SeamSplitter, AQuadWithOneCrossingHalfKeepsTheOtherWhole) {
    // Half (0, 1, 2) lies at x > 0; half (0, 2, 3) crosses.
    SeamPoints p({{0.5, 0, 1}, {1, 0, 1}, {0.2, 1, 1}, {-0.5, 1, 1}});
    SeamSplitter splitter;
    splitter.BindArrays(3, kIdentity, p.points, nullptr, p.points, nullptr);
    splitter.Reset();
    const PolygonOnStack quad({0, 1, 2, 3});
    ASSERT_EQ(splitter.Classify(&quad), 1);
    EXPECT_TRUE(splitter.SplitQuad(&quad));
    const Pieces_t pieces = Pieces(splitter.polygons);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], (std::vector<int32_t>{0, 1, 2}));
    for (int32_t e : pieces[1]) EXPECT_GE(e, 3);
    EXPECT_EQ(DL_Count(splitter.positions), 10);
    const DLPolygonRecord* r = DL_NextPolygon(DL_NextPolygon(DL_FirstPolygon(splitter.polygons)));
    EXPECT_EQ(r->number, 3);
}

TEST(SeamSplitter, APoleTriangleIsCutIntoAFanAroundTheAxis) {
    SeamPoints p({{1, 0, -1}, {0.5, 0, 2}, {-1, 0, -1}});
    PartContainer container;
    container.BindArrays(p.points, nullptr, p.points, nullptr, kIdentity, 2);
    const PolygonOnStack triangle({0, 1, 2}, {0, 1, 0});
    EXPECT_TRUE(container.CrossesSeam(&triangle));
    ASSERT_TRUE(container.Split(&triangle));
    EXPECT_EQ(Pieces(container.PiecePolygons()), (Pieces_t{{1, 7, 5}, {2, 6, 8}, {0, 1, 4}, {2, 0, 3}}));
    // The crossing (0, 0, 1) and the pole (0, 0, 0), back in object space.
    double x[3];
    DL_VectorGetDoubles(container.PiecePositions(), 7, &x[0], &x[1], &x[2]);
    EXPECT_NEAR(x[0], 0, 1e-6);
    EXPECT_NEAR(x[2], 1, 1e-6);
    DL_VectorGetDoubles(container.PiecePositions(), 3, &x[0], &x[1], &x[2]);
    EXPECT_NEAR(x[0], 0, 1e-6);
    EXPECT_NEAR(x[2], 0, 1e-6);
    EXPECT_EQ(container.PieceNormals(), nullptr);
    EXPECT_EQ(container.PieceColours(), nullptr);
}

TEST(SeamSplitter, ThePoleIsCutWhereTheBoundaryCrossesTheSeam) {
    // The first sign change (edge 0-1) crosses on the far side; the seam is crossed by edge 2-0.
    SeamPoints p({{-1, 0, -1}, {1, 0, -1}, {0.5, 0, 2}});
    PartContainer container;
    container.BindArrays(p.points, nullptr, p.points, nullptr, kIdentity, 2);
    const PolygonOnStack triangle({0, 1, 2}, {0, 1, 0});
    ASSERT_TRUE(container.Split(&triangle));
    EXPECT_EQ(Pieces(container.PiecePolygons()), (Pieces_t{{2, 7, 5}, {0, 6, 8}, {0, 1, 4}, {1, 2, 3}}));
}

TEST(SeamSplitter, ClassificationByVertexCountAndBoundingBox) {
    SeamPoints p({{-1, 0, 1}, {1, 0, 1}, {1, 0, 2}, {-1, 0, 2}, {0, 0, 3}, {0, 0, 4}});
    SeamSplitter splitter;
    splitter.BindArrays(2, kIdentity, p.points, nullptr, nullptr, nullptr);
    splitter.Reset();
    EXPECT_EQ(splitter.Classify(&PolygonOnStack({0, 1})), 1);
    EXPECT_EQ(splitter.Classify(&PolygonOnStack({0})), 0);
    EXPECT_EQ(splitter.Classify(&PolygonOnStack({0, 1, 2, 3, 4})), 0);
    EXPECT_EQ(splitter.Classify(&PolygonOnStack({0, 1, 2}, {0, 1, 0})), 1) << "all corners at z' > 0";
    PartContainer container;
    container.BindArrays(p.points, nullptr, nullptr, nullptr, kIdentity, 2);
    EXPECT_FALSE(container.CrossesSeam(&PolygonOnStack({0, 1}))) << "two vertices are never tested";
    EXPECT_TRUE(container.CrossesSeam(&PolygonOnStack({0, 1, 2, 3, 4})));
    EXPECT_FALSE(container.Split(&PolygonOnStack({0, 1, 2, 3, 4}))) << "a pentagon is drawn whole";
}

TEST(SeamSplitter, RandomPolygonsOnASphereSplitIntoPiecesOnOneSideOfTheSeam) {
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), angle(0.0, 2 * M_PI);
    PartContainer container;
    int32_t split = 0, poles = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        // Corners on a circle of the unit sphere, so that quads are planar.
        double n[3] = {unit(random), unit(random), unit(random)};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len < 1e-3) continue;
        for (double& c : n) c /= len;
        const double d = 0.9 * unit(random), r = std::sqrt(1 - d * d);
        double a[3] = {1, 0, 0};
        if (std::fabs(n[0]) > 0.9) a[0] = 0, a[1] = 1;
        double u[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
        const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        for (double& c : u) c /= ul;
        const double w[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
        const int32_t count = 3 + trial % 2;
        std::vector<double> angles;
        for (int k = 0; k < count; ++k) angles.push_back(angle(random));
        std::sort(angles.begin(), angles.end());
        std::vector<std::array<double, 3>> corners;
        for (double t : angles) {
            std::array<double, 3> c;
            for (int k = 0; k < 3; ++k) c[k] = d * n[k] + r * (std::cos(t) * u[k] + std::sin(t) * w[k]);
            corners.push_back(c);
        }
        SeamPoints p(corners);
        PolygonOnStack polygon(count == 3 ? std::initializer_list<int32_t>{0, 1, 2} : std::initializer_list<int32_t>{0, 1, 2, 3});
        DL_ComputePolygonNormal(&polygon.header, p.points);
        container.BindArrays(p.points, nullptr, p.points, nullptr, kIdentity, 2);
        if (!container.CrossesSeam(&polygon)) continue;
        ASSERT_TRUE(container.Split(&polygon)) << trial;
        ++split;
        if (DL_Count(container.PiecePositions()) == 2 * count + 3) ++poles;
        auto area = [](const double* a, const double* b, const double* c) {
            const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const double x = e1[1] * e2[2] - e1[2] * e2[1], y = e1[2] * e2[0] - e1[0] * e2[2], z = e1[0] * e2[1] - e1[1] * e2[0];
            return 0.5 * std::sqrt(x * x + y * y + z * z);
        };
        double whole = area(corners[0].data(), corners[1].data(), corners[2].data());
        if (count == 4) whole += area(corners[0].data(), corners[2].data(), corners[3].data());
        double pieces = 0;
        const DLPolygonArray* records = container.PiecePolygons();
        const DLPolygonRecord* rec = DL_FirstPolygon(records);
        for (int32_t i = 0; i < DL_PolygonCount(records); ++i, rec = DL_NextPolygon(rec)) {
            double v[4][3], t[3];
            float lo = 2, hi = -1;
            for (int32_t k = 0; k < rec->vertexCount; ++k) {
                DL_VectorGetDoubles(container.PiecePositions(), rec->Vertices()[k], &v[k][0], &v[k][1], &v[k][2]);
                DL_VectorGetDoubles(container.PieceTexCoords(), rec->Vertices()[k], &t[0], &t[1], &t[2]);
                lo = std::min(lo, float(t[0])), hi = std::max(hi, float(t[0]));
            }
            ASSERT_LE(hi - lo, 0.5f) << "trial " << trial << " piece " << i;
            pieces += area(v[0], v[1], v[2]);
            if (rec->vertexCount == 4) pieces += area(v[0], v[2], v[3]);
        }
        ASSERT_NEAR(pieces, whole, 1e-4) << trial;
    }
    EXPECT_GT(split, 100);
    EXPECT_GT(poles, 10);
}

// ---- Texture projection -------------------------------------------------------------------------------------------

TEST(TextureProjection, MapsByKind) {
    TextureProjection projection;
    projection.Set(2, kIdentity, 1, 1, 0);
    double x = 0, y = 0, z = -1;
    projection.Project(0, x, y, z);
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_DOUBLE_EQ(y, 0.5);
    EXPECT_EQ(z, -1);
    x = y = z = 0;
    projection.Project(0, x, y, z);
    EXPECT_DOUBLE_EQ(y, 0.5) << "the origin maps to the middle of the map, not 0/0";
    projection.Set(5, kIdentity, 1, 1, 1);
    float a = 1, b = 2, c = 4;
    projection.ProjectF(0, a, b, c);
    EXPECT_FLOAT_EQ(a, 0.75f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(c, 1.0f);
    a = 1, b = 2, c = 0;
    projection.ProjectF(0, a, b, c);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(c, 0.0f);
}

TEST(TextureProjection, CubeFacesFollowTheDominantAxis) {
    TextureProjection projection;
    projection.Set(4, kIdentity, 1, 1, 1);
    EXPECT_EQ(projection.CubeFace(0, 0, 1, true), 7);
    EXPECT_EQ(projection.CubeFace(0, 0, 1, false), 6);
    EXPECT_EQ(projection.CubeFace(1, 1, 0, true), 2);
    EXPECT_EQ(projection.CubeFace(1, 1, 1, true), 7);
    EXPECT_EQ(projection.CubeFace(0, -1, 0.5f, true), 5);
    EXPECT_EQ(projection.CubeFace(-1, 0, 0, true), 3);
}

TEST(TextureProjection, SeamSpreadOfExactlyOneHalfDoesNotCross) {
    // Longitudes 0.25 and 0.75: atan2(-1, 0) and atan2(1, 0).
    SeamPoints p({{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}});
    PartContainer container;
    container.BindArrays(p.points, nullptr, nullptr, nullptr, kIdentity, 2);
    EXPECT_FALSE(container.CrossesSeam(&PolygonOnStack({0, 1, 2})));
    EXPECT_TRUE(container.CrossesSeam(&PolygonOnStack({0, 1, 3})));
}

// ---- Point location ---------------------------------------------------------------------------------------------------

TEST(PointLocation, WeightsInsideAndOnTheEdges) {
    SeamPoints p({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const float up[3] = {0, 0, 1}, tilted[3] = {1, 1, 1};
    double wb = -1, wc = -1;
    const double in[3] = {0.25, 0.25, 0}, edge[3] = {0.5, 0.5, 0}, out[3] = {0.6, 0.6, 0}, corner[3] = {0, 1, 0};
    ASSERT_TRUE(DL_PointInTriangle(in, up, 0, 1, 2, p.points, &wb, &wc));
    EXPECT_DOUBLE_EQ(wb, 0.25);
    EXPECT_DOUBLE_EQ(wc, 0.25);
    EXPECT_TRUE(DL_PointInTriangle(edge, up, 0, 1, 2, p.points, &wb, &wc));
    EXPECT_FALSE(DL_PointInTriangle(out, up, 0, 1, 2, p.points, &wb, &wc));
    ASSERT_TRUE(DL_PointInTriangle(corner, up, 0, 1, 2, p.points, &wb, &wc));
    EXPECT_EQ(wb, 0.0);
    EXPECT_EQ(wc, 1.0);
    EXPECT_FALSE(DL_PointInTriangle(in, tilted, 0, 1, 2, p.points, &wb, &wc)) << "the tie drops x: a degenerate triangle";
    PolygonOnStack line({0, 1});
    double n[3];
    EXPECT_FALSE(DL_PolygonFaceNormal(&line.header, p.points, n));
    EXPECT_EQ(n[2], 1.0);
}

// ---- Grid placement ---------------------------------------------------------------------------------------------------

TEST(GridPlacement, MultiplierAndStarts) {
    ViewState view;
    View_Init(&view);
    view.axis = 3;
    const double spacing[3] = {100, 100, 100}, origin[3] = {0, 0, 0};
    view.scale = 0.5f;
    EXPECT_EQ(DL_GridMultiplier(&view, spacing, origin, 3), 1.0f);
    view.scale = 0.01f;
    EXPECT_EQ(DL_GridMultiplier(&view, spacing, origin, 3), 4.0f);
    view.axis = 1, view.scale = 1;
    const double uneven[3] = {100, 7, 50};
    EXPECT_EQ(DL_GridMultiplier(&view, uneven, origin, 60), 2.0f);

    view.axis = 3, view.scale = 1;
    view.originH = 130, view.originV = 0, view.extentHeight = 0;
    float counts[2] = {5, 5}, starts[2] = {0, 0}, m = 0;
    DL_GridPlace(&view, spacing, origin, 3, 0, counts, starts, &m);
    EXPECT_EQ(starts[0], 100.0f);
    EXPECT_EQ(counts[0], 0.0f);
    view.originH = 150;
    DL_GridPlace(&view, spacing, origin, 3, 0, counts, starts, &m);
    EXPECT_EQ(starts[0], 200.0f);

    view.axis = 7;
    const double camera[3] = {100, 1, 500};
    DL_GridPlace(&view, camera, origin, 3, 1000, counts, starts, &m);
    EXPECT_EQ(counts[0], 10.0f);
    EXPECT_EQ(counts[1], 2.0f);
    EXPECT_EQ(starts[1], 2.0f);
    EXPECT_EQ(m, 1.0f);

    view.axis = 5;
    counts[0] = counts[1] = starts[0] = starts[1] = 9;
    DL_GridPlace(&view, spacing, origin, 3, 1000, counts, starts, &m);
    EXPECT_EQ(counts[0], 9.0f) << "axes 4-6 keep counts and starts";
}

} // namespace
