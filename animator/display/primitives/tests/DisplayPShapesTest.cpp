// The gizmos' meshes after construction and after their setters, and the line picks, on a recording
// engine.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/list/DisplayList.h"
#include "animator/display/primitives/DisplayPCube.h"
#include "animator/display/primitives/DisplayPLine.h"
#include "animator/display/primitives/DisplayPSphere.h"
#include "animator/display/primitives/tests/ShapeTestEngine.h"

namespace {

using namespace ShapeTest;

struct ShapeCase {
    std::string name;
    std::function<std::unique_ptr<DisplayPrimitive>()> make;
    int32_t points, polygons, links;
    float min[3], max[3];
    double tolerance = 1e-6;
};

TEST(DisplayPShapes, CountsAndBoundsAfterConstruction) {
    const ShapeCase cases[] = {
        {"cube", [] { return std::make_unique<DisplayPCube>(7); }, 24, 6, 24, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"line", [] { return std::make_unique<DisplayPLine>(1003); }, 2, 1, 0, {0, 0, 0}, {0, 0, 1}},
        {"segment", [] { return std::make_unique<DisplayPSegment>(1003); }, 2, 1, 0, {0, 0, 0}, {0, 0, 1}},
        {"vector", [] { return std::make_unique<DisplayPVector>(1003); }, 2, 1, 0, {0, 0, 0}, {0, 0, 1}},
        {"sphere", [] { return std::make_unique<DisplayPSphere>(7); }, 420, 400, -1, {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f}, 0.01},
        {"sphere 8", [] { return std::make_unique<DisplayPSphere>(7, 8); }, 72, 64, -1, {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f}, 0.06},   // the rows' points miss the extreme longitudes
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = c.make();
        EXPECT_EQ(DL_Count(shape->points), c.points);
        EXPECT_EQ(DL_PolygonCount(shape->polygons), c.polygons);
        if (c.links >= 0) {
            EXPECT_EQ(DL_LinkCount(shape->links), c.links);
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(shape->boundsMin[k], c.min[k], c.tolerance);
            EXPECT_NEAR(shape->boundsMax[k], c.max[k], c.tolerance);
        }
    }
}

void PointAt(const DisplayPrimitive& shape, int32_t i, double expected0, double expected1, double expected2) {
    double p[3];
    ASSERT_TRUE(DL_VectorGet(shape.points, i, p));
    EXPECT_NEAR(p[0], expected0, 1e-6);
    EXPECT_NEAR(p[1], expected1, 1e-6);
    EXPECT_NEAR(p[2], expected2, 1e-6);
}

TEST(DisplayPLine, LengthAxisAndOddAxes) {
    DisplayPLine line(1003);
    line.SetLength(-2.0f, 0);
    PointAt(line, 1, -2, 0, 0);
    EXPECT_EQ(line.boundsMax[0], -2.0f);
    EXPECT_EQ(line.boundsMin[0], 0.0f);
    // An axis outside 0-2 is stored but moves nothing; the next proper axis moves the end again.
    line.SetLength(3.0f, 5);
    PointAt(line, 1, -2, 0, 0);
    EXPECT_EQ(line.axis, 5);
    line.SetLength(3.0f, 0);
    PointAt(line, 1, 3, 0, 0);
}

TEST(DisplayPSegment, EndsAlongAxisAndVectorTip) {
    DisplayPSegment segment(1003);
    segment.SetAlongAxis(1, 2, 3, 5, 0);
    PointAt(segment, 0, 1, 2, 3);
    PointAt(segment, 1, 5, 0, 0);
    EXPECT_EQ(segment.boundsMax[2], 3.0f);

    DisplayPVector vector(1003);
    vector.SetTip(0, 0, -2);
    EXPECT_EQ(vector.boundsMin[2], -2.0f);
    EXPECT_EQ(vector.boundsMax[2], 0.0f);
}

TEST(DisplayPSphere, PolesSizeAndOffset) {
    DisplayPSphere sphere(7);
    PointAt(sphere, 0, 0, 0.5, 0);         // row 0 is the pole at +y
    PointAt(sphere, 419, 0, -0.5, 0);
    float before[3];
    DL_PolygonNormal(sphere.polygons, 200, before);
    sphere.SetSize(4.0f);
    double p[3];
    DL_VectorGet(sphere.points, 200, p);
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 2.0, 1e-5);
    float after[3];
    DL_PolygonNormal(sphere.polygons, 200, after);
    EXPECT_EQ(before[0], after[0]);

    // A new offset with the stored size leaves the points alone.
    sphere.SetShape(1, 2, 3, 4.0f);
    EXPECT_EQ(sphere.offset[1], 2.0f);
    DL_VectorGet(sphere.points, 200, p);
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 2.0, 1e-5);
}

TEST(DisplayPTwoPoint, PicksTheLineThroughTheEngineAndAnswersOneOrZero) {
    ShapeEngine engine;
    std::vector<Zorv_Point> seen;
    engine.pickRule = [&](const std::vector<Zorv_Point>& v, const Zorv_Point2D& at, Zorv_Point&, float&) {
        seen = v;
        return at.x == 7;
    };
    DisplayList list(&engine);
    ViewState view = FrontView(10.0f);
    double m[4][4];
    M3D_MatIdentity(m);
    DisplayPLine line(1003);
    line.SetLength(4.0f, 1);
    engine.cullMode = 1;
    EXPECT_EQ(line.PickPoint(&view, list, m, FWPoint(7, 3)), 1);   // h = 7
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].y, 4.0f);
    EXPECT_EQ(engine.cullMode, 1);
    EXPECT_EQ(line.PickPoint(&view, list, m, FWPoint(3, 7)), 0);

    DisplayPSegment segment(1003);
    EXPECT_EQ(segment.PickPoint(&view, list, m, FWPoint(7, 0)), 1);
    EXPECT_FALSE(segment.PickRect(&view, list, m, FWRect(0, 0, 10, 10)));
}

}  // namespace
