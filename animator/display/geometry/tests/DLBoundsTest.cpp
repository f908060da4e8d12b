// Bounds records and their wireframes.
#include "animator/display/geometry/DLBounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animator/display/geometry/DLBoundsWireframe.h"

namespace {

std::vector<float> Corner(const DLBounds& b, int i) { return {b.corners[i][0], b.corners[i][1], b.corners[i][2]}; }

TEST(Bounds, SetOrdersCornersAndCountsExtents) {
    DLBounds b;
    DL_BoundsInit(&b, -2);
    EXPECT_EQ(b.kind, -2);
    DL_BoundsSet(&b, 1, 2, 3, 1, 5, 3);
    EXPECT_EQ(b.dimension, 1);
    EXPECT_EQ(b.flatAxes, 5);
    EXPECT_EQ(Corner(b, 1), (std::vector<float>{1, 5, 3}));
    DL_BoundsSet(&b, 2, 2, 2, 0, 0, 0);
    EXPECT_EQ(b.dimension, 3);
    EXPECT_EQ(b.flatAxes, 0);
    EXPECT_EQ(Corner(b, 0), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(Corner(b, 6), (std::vector<float>{2, 2, 2}));
    EXPECT_EQ(Corner(b, 3), (std::vector<float>{0, 2, 0}));
    DL_BoundsSet(&b, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(b.dimension, 0);
    EXPECT_EQ(b.flatAxes, 0);
    EXPECT_EQ(b.kind, -2);
}

TEST(Bounds, AddingPointsGrowsPointToSegmentToRectangleToBox) {
    DLBounds b;
    DL_BoundsClear(&b);
    const float points[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}};
    const int32_t dimensions[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        DL_BoundsAddPoint(&b, points[i][0], points[i][1], points[i][2]);
        EXPECT_EQ(b.dimension, dimensions[i]);
        if (i == 2) {
            EXPECT_EQ(b.flatAxes, 4);
            EXPECT_EQ(Corner(b, 1), (std::vector<float>{1, 0, 0}));
            EXPECT_EQ(Corner(b, 2), (std::vector<float>{1, 1, 0}));
            EXPECT_EQ(Corner(b, 3), (std::vector<float>{0, 1, 0}));
        }
    }
    DLBounds before = b;
    DL_BoundsAddPoint(&b, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(DL_BoundsEqual(&b, &before));
}

TEST(Bounds, MeasuresAndComparesByCornerZeroAndFarCorner) {
    DLBounds a, b;
    DL_BoundsInit(&a, 0);
    DL_BoundsSet(&a, 0, 0, 0, 2, 2, 1);
    EXPECT_DOUBLE_EQ(DL_BoundsRadius(&a), 1.5);
    double x, y, z;
    DL_BoundsCentre(&a, &x, &y, &z);
    EXPECT_EQ(z, 0.5);
    b = a;
    b.kind = 1;
    EXPECT_TRUE(DL_BoundsEqual(&a, &b));
    DLBounds empty;
    DL_BoundsClear(&empty);
    EXPECT_EQ(DL_BoundsRadius(&empty), 0.0);
    DL_BoundsFarCorner(&empty, &x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0);
    EXPECT_DOUBLE_EQ(DL_BoundsMaxDistance(&a, 0, 0, 0), 3.0);
}

TEST(Bounds, UnitBoxTurned45DegreesRefitsToRootTwo) {
    DLBounds b;
    DL_BoundsInitUnitBox(&b, 0);
    double turn[4][4];
    M3D_MatIdentity(turn);
    M3D_MatRotateZ(turn, M_PI / 4);
    DL_BoundsTransformAligned(&b, turn);
    double dx, dy, dz;
    DL_BoundsSize(&b, &dx, &dy, &dz);
    EXPECT_NEAR(dx, std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(dy, std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(dz, 1.0, 1e-6);
    EXPECT_EQ(b.dimension, 3);
}

TEST(BoundsWireframe, CountsPointsAndLinesByDimension) {
    struct Case {
        double lo[3], hi[3];
        int32_t n, points, lines;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 2, 3}, 11, 180, 165},
        {{0, 0, 0}, {1, 2, 0}, 1, 8, 4},
        {{0, 0, 0}, {0, 2, 0}, 4, 5, 4},
        {{1, 1, 1}, {1, 1, 1}, 11, 1, 1},
    };
    for (const Case& c : cases) {
        DLBounds b;
        DL_BoundsInit(&b, 1);
        DL_BoundsSet(&b, c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2]);
        DLLinkArray* lines = nullptr;
        DLVectorArray* points = nullptr;
        DL_BoundsWireframe(&b, c.n, &lines, &points);
        EXPECT_EQ(DL_Count(points), c.points);
        EXPECT_EQ(DL_LinkCount(lines), c.lines);
        // Every line joins a later point to an earlier one (a point record: itself).
        for (int32_t i = 0; i < DL_LinkCount(lines); ++i) {
            const DLLinkEntry* e = DL_LinkAt(lines, i);
            EXPECT_TRUE(e->vertexA > e->vertexB || c.points == 1);
            EXPECT_LT(e->vertexA, c.points);
            EXPECT_EQ(e->nextLink, -1);
        }
        DL_FreeLinkArray(&lines);
        DL_FreeVectorArray(&points);
    }
    DLBounds empty;
    DL_BoundsClear(&empty);
    DLLinkArray* lines = nullptr;
    DLVectorArray* points = nullptr;
    DL_BoundsWireframe(&empty, 11, &lines, &points);
    EXPECT_EQ(lines, nullptr);
    EXPECT_EQ(points, nullptr);
}

TEST(BoundsWireframe, MarkerTriangleJoinsTheMidpointsOfThreeEdges) {
    DLBounds b;
    DL_BoundsInit(&b, 1);
    DL_BoundsSet(&b, 0, 0, 0, 2, 4, 6);
    DLLinkArray* lines = nullptr;
    DLVectorArray* points = nullptr;
    DL_BoundsWireframe(&b, 1, &lines, &points);
    ASSERT_EQ(DL_Count(points), 30);
    // The last three edges (two points each with n = 1) are the marker triangle.
    const double expected[6][3] = {{1, 0, 0}, {1, 0, 6}, {1, 0, 6}, {1, 4, 6}, {1, 4, 6}, {1, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        double v[3];
        DL_VectorGet(points, 24 + i, v);
        EXPECT_EQ(std::vector<double>(v, v + 3), std::vector<double>(expected[i], expected[i] + 3)) << i;
    }
    DL_FreeLinkArray(&lines);
    DL_FreeVectorArray(&points);
}

} // namespace
