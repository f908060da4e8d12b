// Near and clip planes: facets classified and cut back to their visible part, and the projections into
// screen space.
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/scene/Clip.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Rec.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

class ClippingTest : public enginetest::EngineJobTest {
protected:
    void SetUp() override {
        EngineJobTest::SetUp();
        saved = gCamera;
        gCamera.nearDistance = 1.0;
        gCamera.parallel = false;
        gCamera.projectionScale = 100.0;
        gCamera.projectionScaleInverse = 0.01;
        gCamera.generalProjection = false;
        gCamera.clipPlane = false;
        CLCS_ResetFrameClipping();
        Rec_BuildDefaultRecords();
        GRPR_ResetGroups();
    }
    void TearDown() override {
        GRPR_FreeAllGroups();
        gCamera = saved;
        EngineJobTest::TearDown();
    }

    // Screen-space copies of camera-space points, and a clip polygon over them.
    ClipPolygon Polygon(std::vector<std::array<double, 3>>& points) {
        ClipPolygon c{};
        c.count = int32_t(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            CLCS_Project(&points[i][0], &points[i][1], &points[i][2]);
            c.vertices[i] = points[i].data();
        }
        return c;
    }
    // The cut primitive's points back in camera space.
    std::vector<std::array<double, 3>> CameraPoints(const ClipPolygon& c) {
        std::vector<std::array<double, 3>> out;
        for (int i = 0; i < c.count; ++i) {
            std::array<double, 3> p;
            std::memcpy(p.data(), c.vertices[i], sizeof p);
            CLCS_Unproject(&p[0], &p[1], &p[2]);
            out.push_back(p);
        }
        return out;
    }

    FrameCamera saved;
};

TEST_F(ClippingTest, ProjectionOfTinyDepthsAndParallelDepth) {
    double x = 1.0, y = 2.0, z = 1e-20;
    CLCS_Project(&x, &y, &z);
    EXPECT_EQ(x, 100.0 * 1e10);
    EXPECT_EQ(z, -1e10);
    x = 1.0, y = 2.0, z = 4.0;
    CLCS_Project(&x, &y, &z);
    EXPECT_EQ(x, 25.0);
    EXPECT_EQ(y, 50.0);
    EXPECT_EQ(z, -0.25);
    gCamera.parallel = true;
    x = 1.0, y = 2.0, z = 4.0;
    CLCS_Project(&x, &y, &z);
    EXPECT_EQ(x, 100.0);
    EXPECT_EQ(z, 4.0);
}

TEST_F(ClippingTest, PrimitivesCutAtTheNearPlane) {
    struct Case {
        std::vector<std::array<double, 3>> points;
        int beyond;
        int count;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 3}, {0, 1, 3}}, 1, 4},
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 3}}, 2, 3},
        {{{0, 0, 0}, {1, 0, 3}, {1, 1, 3}, {0, 1, 3}}, 1, 5},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 3}, {0, 1, 3}}, 2, 4},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 3}}, 3, 3},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.points.size() * 10 + size_t(c.beyond));
        ClipPolygon clip = Polygon(c.points);
        clip.beyond = c.beyond;
        ASSERT_TRUE(CLCS_ClipPrimitive(&clip));
        ASSERT_EQ(clip.count, c.count);
        int onPlane = 0;
        for (const auto& p : CameraPoints(clip)) {
            EXPECT_GE(p[2], 1.0 - 1e-12);
            if (std::fabs(p[2] - 1.0) < 1e-12) ++onPlane;
        }
        EXPECT_EQ(onPlane, 2);
    }
}

TEST_F(ClippingTest, LineIsCutTheSameWhicheverEndLiesBehind) {
    std::vector<std::array<double, 3>> forward = {{-2, 0, -2}, {4, 0, 4}};
    std::vector<std::array<double, 3>> backward = {{4, 0, 4}, {-2, 0, -2}};
    ClipPolygon a = Polygon(forward), b = Polygon(backward);
    a.beyond = b.beyond = 1;
    ASSERT_TRUE(CLCS_ClipPrimitive(&a));
    ASSERT_TRUE(CLCS_ClipPrimitive(&b));
    auto pa = CameraPoints(a), pb = CameraPoints(b);
    EXPECT_NEAR(pa[0][0], 1.0, 1e-12);
    EXPECT_NEAR(pa[0][2], 1.0, 1e-12);
    EXPECT_EQ(pa[0], pb[1]);
    EXPECT_EQ(pa[1], pb[0]);
}

TEST_F(ClippingTest, ClipPlaneAloneCutsAtItsCrossing) {
    gCamera.clipPlane = true;
    gCamera.clipPlaneX = gCamera.clipPlaneY = 0.0;
    gCamera.clipPlaneOffset = 5.0;
    gCamera.clipPlaneSide = 1;   // beyond where the plane lies nearer than the point
    std::vector<std::array<double, 3>> points = {{0, 0, 9}, {1, 0, 3}, {0, 1, 3}};
    ClipPolygon clip = Polygon(points);
    clip.beyond = 1;
    ASSERT_TRUE(CLCS_ClipPrimitive(&clip));
    ASSERT_EQ(clip.count, 4);
    auto p = CameraPoints(clip);
    EXPECT_NEAR(p[2][2], 5.0, 1e-9);
    EXPECT_NEAR(p[3][2], 5.0, 1e-9);
}

TEST_F(ClippingTest, CubeAcrossTheNearPlaneCountsRemovedAndCutFacets) {
    RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
    g->renderFlags |= kGroupVisible;
    GRPR_SettleGroup(g, 1);
    const double corners[8][3] = {{-1, -1, -0.5}, {1, -1, -0.5}, {1, 1, -0.5}, {-1, 1, -0.5},
                                  {-1, -1, 1.5},  {1, -1, 1.5},  {1, 1, 1.5},  {-1, 1, 1.5}};
    for (const auto& c : corners) std::memcpy(CLCS_AppendVertex(g), c, sizeof c);
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : faces) {
        FacetRecord t{};
        t.group = g;
        t.flags = 3;
        for (int i = 0; i < 4; ++i) t.vertices[i] = CLCS_VertexAt(g, uint32_t(f[i]));
        CLCS_AppendFacet(&t);
    }
    for (uint32_t i = 0; i < 6; ++i) CLCS_ClassifyFacet(CLCS_FacetAt(g, i));
    EXPECT_EQ(gClipStatistics.purged, 1u);
    EXPECT_EQ(gClipStatistics.clipped, 4u);
    EXPECT_NE(CLCS_FacetAt(g, 0)->flags & kFacetRemoved, 0u);
    EXPECT_EQ((CLCS_FacetAt(g, 2)->flags >> kFacetBeyondShift) & 3, 2u);
    EXPECT_EQ((CLCS_FacetAt(g, 1)->flags >> kFacetBeyondShift) & 3, 0u);
    CLCS_CalcCoordinates(g);
    EXPECT_FALSE(Err_Aborted());
    EXPECT_NEAR(static_cast<const double*>(CLCS_VertexAt(g, 6))[0], 100.0 / 1.5, 1e-12);
}

}  // namespace
