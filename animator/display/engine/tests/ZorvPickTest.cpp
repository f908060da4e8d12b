// Software picking and facing tests.
#include "animator/display/engine/ZorvPick.h"

#include <gtest/gtest.h>

namespace {

using namespace Engine3D;

// A 200 x 100 port. Orthographic: world (x, y, 0) lands on pixel (100 + 100 x, 50 - 50 y).
// Perspective: the eye at z = 5 looking down -z, window 2 x 1 at depth 1: world (x, y, 0) lands on
// pixel (100 + 20 x, 50 - 20 y).
class PickTest : public ::testing::Test {
protected:
    Zorv_PickHelper Orthographic() {
        Zorv_PickHelper helper(FWRect(0, 0, 200, 100));
        helper.SetCamera(Zorv_Camera());
        return helper;
    }
    Zorv_PickHelper Perspective() {
        Zorv_PickHelper helper(FWRect(0, 0, 200, 100));
        Zorv_Camera camera;
        camera.perspective = true;
        camera.eye = Zorv_Point(0, 0, 5);
        camera.SetFrustum(-1, 1, -0.5f, 0.5f, 0.1f, 100);
        helper.SetCamera(camera);
        return helper;
    }
    Zorv_Point hit;
};

TEST_F(PickTest, OrthographicToleranceTable) {
    Zorv_PickHelper pick = Orthographic();
    const Zorv_Point vertex(0, 0, 0);
    const Zorv_Point segment[2] = {{-0.5f, 0, 0}, {0.5f, 0, 0}};
    struct Case {
        const Zorv_Point* vertices;
        int count;
        Zorv_Point2D where;
        bool hits;
    } cases[] = {
        {&vertex, 1, {102.0f, 50.0f}, true},
        {&vertex, 1, {102.1f, 50.0f}, false},
        {segment, 2, {100.0f, 53.0f}, true},   // 9 <= 10 squared pixels
        {segment, 2, {100.0f, 53.2f}, false},
        {segment, 2, {48.0f, 50.0f}, false},   // beyond the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(pick.PickPoint(c.where, hit, c.vertices, c.count), c.hits) << c.where.x << "," << c.where.y;
    ASSERT_TRUE(pick.PickPoint({125.0f, 50.0f}, hit, segment, 2));
    EXPECT_NEAR(hit.x, 0.25f, 1e-5);
    EXPECT_NEAR(hit.y, 0.0f, 1e-5);
    const Zorv_Point degenerate[2] = {{0, 0, 0}, {0, 0, 1}};
    EXPECT_FALSE(pick.PickPoint({100.0f, 50.0f}, hit, degenerate, 2));
}

TEST_F(PickTest, EvenOddRuleCountsTopLeftEdgesOnly) {
    Zorv_PickHelper pick = Orthographic();
    const Zorv_Point quad[4] = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}};
    EXPECT_TRUE(pick.PickPoint({50.0f, 25.0f}, hit, quad, 4));
    EXPECT_FALSE(pick.PickPoint({150.0f, 60.0f}, hit, quad, 4));
    EXPECT_FALSE(pick.PickPoint({100.0f, 75.0f}, hit, quad, 4));
    ASSERT_TRUE(pick.PickPoint({100.0f, 50.0f}, hit, quad, 4));
    EXPECT_NEAR(hit.x, 0.0f, 1e-5);
    EXPECT_NEAR(hit.y, 0.0f, 1e-5);
    EXPECT_NEAR(pick.Depth(hit), 1.0f, 1e-5);   // the eye is one unit away
}

TEST_F(PickTest, RectanglePickNeedsEveryVertexInside) {
    Zorv_PickHelper pick = Orthographic();
    const Zorv_Point triangle[3] = {{0, 0, 0}, {0.2f, 0, 0}, {0, 0.9f, 0}};   // pixels (100,50) (120,50) (100,5)
    EXPECT_TRUE(pick.PickRect({90, 0}, {130, 60}, triangle, 3));
    EXPECT_FALSE(pick.PickRect({90, 10}, {130, 60}, triangle, 3));
    EXPECT_TRUE(pick.PickRect({100, 5}, {120, 50}, triangle, 3)) << "edges are inside";
    EXPECT_FALSE(pick.PickRect({0, 0}, {200, 100}, triangle, 0));
}

TEST_F(PickTest, PerspectivePointsAndSegmentsAreTestedInPixels) {
    Zorv_PickHelper pick = Perspective();
    const Zorv_Point vertex(1, 0, 0);   // pixel (120, 50) at depth 5
    ASSERT_TRUE(pick.PickPoint({121.5f, 50.0f}, hit, &vertex, 1));
    EXPECT_EQ(hit.x, 1.0f);
    EXPECT_NEAR(pick.Depth(hit), 5.0f, 1e-5);
    EXPECT_FALSE(pick.PickPoint({122.5f, 50.0f}, hit, &vertex, 1));
    // A slanted segment: the hit lies on it in world space, not at the screen fraction.
    const Zorv_Point segment[2] = {{-1, 0, 0}, {1, 0, -5}};   // pixels (80, 50) and (110, 50)
    EXPECT_TRUE(pick.PickPoint({100.0f, 51.0f}, hit, segment, 2));
    ASSERT_TRUE(pick.PickPoint({100.0f, 50.0f}, hit, segment, 2));
    EXPECT_NEAR(hit.y, 0.0f, 1e-4);
    EXPECT_NEAR(hit.z, -2.5f * (hit.x + 1.0f), 1e-4) << "on the segment";
    Zorv_Point pixels;
    ASSERT_TRUE(pick.ToPixels(hit, pixels));
    EXPECT_NEAR(pixels.x, 100.0f, 1e-3);
    // Rectangles in perspective use pixels too.
    EXPECT_TRUE(pick.PickRect({75, 45}, {115, 55}, segment, 2));
    EXPECT_FALSE(pick.PickRect({85, 45}, {115, 55}, segment, 2));
}

TEST_F(PickTest, PerspectivePolygonsAreHitOnlyInFrontOfTheEye) {
    Zorv_PickHelper pick = Perspective();
    const Zorv_Point front[4] = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
    ASSERT_TRUE(pick.PickPoint({105.0f, 50.0f}, hit, front, 4));
    EXPECT_NEAR(hit.x, 0.25f, 1e-4);
    EXPECT_NEAR(hit.z, 0.0f, 1e-4);
    EXPECT_NEAR(pick.Depth(hit), 5.0f, 1e-4);
    EXPECT_FALSE(pick.PickPoint({130.0f, 50.0f}, hit, front, 4));
    const Zorv_Point behind[4] = {{-1, 1, 10}, {1, 1, 10}, {1, -1, 10}, {-1, -1, 10}};
    EXPECT_FALSE(pick.PickPoint({100.0f, 50.0f}, hit, behind, 4));
    const Zorv_Point sideways[3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};   // seen edge-on
    EXPECT_FALSE(pick.PickPoint({100.0f, 50.0f}, hit, sideways, 3));
}

TEST(CullHelper, ModesAndTheZeroValue) {
    Zorv_CullHelper cull;
    cull.SetCamera(Zorv_Camera());
    const Zorv_Point origin(0, 0, 0);
    EXPECT_FALSE(cull.IsCulled(1, origin, {0, 0, 1})) << "faces the viewer";
    EXPECT_TRUE(cull.IsCulled(2, origin, {0, 0, 1}));
    EXPECT_TRUE(cull.IsCulled(1, origin, {0, 0, -1}));
    EXPECT_FALSE(cull.IsCulled(1, origin, {1, 0, 0})) << "edge-on: value 0";
    EXPECT_TRUE(cull.IsCulled(2, origin, {1, 0, 0}));
    EXPECT_FALSE(cull.IsCulled(0, origin, {0, 0, -1}));
    Zorv_Matrix turn;
    turn.SetRotation(0, 1, 0, 3.14159265);
    cull.SetModelMatrix(turn);
    EXPECT_TRUE(cull.IsCulled(1, origin, {0, 0, 1})) << "turned away by the model matrix";
}

} // namespace
