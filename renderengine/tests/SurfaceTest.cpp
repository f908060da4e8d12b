// Facet planes and the surface pass: coverage of rows and columns, line boxes, edge-on and turned-away
// polygons, and facing modes.
#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/scene/Clip.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/scene/Surface.h"

namespace {

class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = gCamera;
        savedWindow = gRenderWindow;
        gCamera.parallel = false;
        gRenderWindow = {0, 0, 100, 100};
        CLCS_ResetSurfaceStatistics();
        CLCS_ResetFrameClipping();
    }
    void TearDown() override {
        gCamera = saved;
        gRenderWindow = savedWindow;
    }
    // A facet over screen points (x, y, depth); lines get their two widths.
    FacetRecord Facet(std::vector<std::array<double, 3>>& points, float w0 = 0.0f, float w1 = 0.0f) {
        FacetRecord f{};
        f.flags = uint32_t(points.size() - 1);
        for (size_t i = 0; i < points.size(); ++i) f.vertices[i] = points[i].data();
        if (points.size() <= 2) {
            std::memcpy(&f.vertices[2], &w0, 4);
            std::memcpy(&f.vertices[3], &w1, 4);
        }
        return f;
    }
    FrameCamera saved;
    RenderWindow savedWindow;
};

TEST_F(SurfaceTest, CoverageConventionGivesRowsAndColumns) {
    std::vector<std::array<double, 3>> wide = {{3.0, 3.0, -1}, {5.5, 3.0, -1}, {5.5, 5.5, -1}};
    FacetRecord f = Facet(wide);
    EXPECT_TRUE(CLCS_PrepareFacet(&f, false, 0));
    EXPECT_EQ(f.firstRow, 4);
    EXPECT_EQ(f.lastRow, 5);

    std::vector<std::array<double, 3>> narrow = {{3.2, 3.0, -1}, {3.9, 3.0, -1}, {3.9, 5.5, -1}};
    FacetRecord g = Facet(narrow);
    EXPECT_FALSE(CLCS_PrepareFacet(&g, false, 0));
    EXPECT_NE(g.flags & kFacetRemoved, 0u);
    EXPECT_EQ(g.firstRow, 2147483647);
    EXPECT_EQ(gSurfaceStatistics.offWindow, 1u);

    std::vector<std::array<double, 3>> line = {{10, 10, -1}, {20, 10, -1}};
    FacetRecord l = Facet(line, 2.0f, 2.0f);
    EXPECT_TRUE(CLCS_PrepareFacet(&l, false, 0));
    EXPECT_EQ(l.firstRow, 9);
    EXPECT_EQ(l.lastRow, 12);
}

TEST_F(SurfaceTest, EdgeOnAndFacingModes) {
    // Seen edge-on: the screen points are collinear.
    std::vector<std::array<double, 3>> edgeOn = {{10, 10, -1}, {20, 20, -0.5}, {30, 30, -0.25}};
    FacetRecord e = Facet(edgeOn);
    EXPECT_FALSE(CLCS_PrepareFacet(&e, false, 0));
    EXPECT_EQ(e.flags & (kFacetRemoved | kFacetEdgeOn), kFacetRemoved | kFacetEdgeOn);
    FacetRecord kept = Facet(edgeOn);
    EXPECT_TRUE(CLCS_PrepareFacet(&kept, true, 0));   // with outlines it stays, flagged removed
    EXPECT_EQ(gClipStatistics.purged, 2u);

    std::vector<std::array<double, 3>> front = {{10, 10, -1}, {20, 10, -1}, {20, 20, -1}};
    std::vector<std::array<double, 3>> back = {{10, 10, -1}, {20, 20, -1}, {20, 10, -1}};
    for (uint32_t mode : {0u, 1u, 2u}) {
        SCOPED_TRACE(mode);
        FacetRecord a = Facet(front), b = Facet(back);
        bool keepA = CLCS_PrepareFacet(&a, false, mode), keepB = CLCS_PrepareFacet(&b, false, mode);
        bool awayA = (a.flags & kFacetTurnedAway) != 0, awayB = (b.flags & kFacetTurnedAway) != 0;
        EXPECT_EQ(keepA, mode != 1);
        EXPECT_EQ(keepB, mode != 2);
        if (mode == 0) {
            EXPECT_FALSE(awayA);
            EXPECT_TRUE(awayB);
        }
    }
}

TEST_F(SurfaceTest, FacetPlaneTurnsTowardsTheCameraAndCollinearIsDegenerate) {
    std::vector<std::array<double, 3>> away = {{0, 0, 5}, {0, 1, 5}, {1, 1, 5}};
    FacetRecord f = Facet(away);
    ASSERT_TRUE(CLCS_FacetPlane(&f));
    EXPECT_EQ(f.cameraPlane[2], -1.0);
    EXPECT_EQ(f.cameraPlane[3], 5.0);
    EXPECT_EQ((f.flags >> 4) & 3, 3u);
    std::vector<std::array<double, 3>> collinear = {{0, 0, 5}, {1, 1, 5}, {2, 2, 5}};
    FacetRecord c = Facet(collinear);
    EXPECT_FALSE(CLCS_FacetPlane(&c));
    EXPECT_EQ(c.cameraPlane[0], 0.0);
}

}  // namespace
