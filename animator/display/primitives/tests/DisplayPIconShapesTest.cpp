// The icon shapes' meshes: counts and boxes after construction, the setters' geometry, and setters
// given the stored values changing nothing.
#include "animator/display/primitives/DisplayPIconShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/list/DisplayList.h"
#include "animator/display/primitives/DisplayPPointer.h"
#include "animator/display/primitives/tests/ShapeTestEngine.h"

namespace {

using namespace ShapeTest;

struct IconCase {
    std::string name;
    std::function<std::unique_ptr<DisplayPrimitive>()> make;
    int32_t points, polygons;
    float min[3], max[3];
    double tolerance;
};

TEST(DisplayPIconShapes, CountsAndBoundsAfterConstruction) {
    const IconCase cases[] = {
        {"pyramid", [] { return std::make_unique<DisplayPPyramid>(1003); }, 12, 4, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, 1e-6},
        {"disk", [] { return std::make_unique<DisplayPDisk>(7); }, 41, 40, {-0.5f, -0.5f, 1}, {0.5f, 0.5f, 1}, 0.01},
        {"dome", [] { return std::make_unique<DisplayPDome>(2); }, 144, 100, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0.5f}, 1e-5},
        {"globe", [] { return std::make_unique<DisplayPGlobe>(7); }, 336, 240, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1e-5},
        {"radial light", [] { return std::make_unique<DisplayPLightRadial>(); }, 256, 218, {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f}, 1e-6},
        {"tent", [] { return std::make_unique<DisplayPTent>(1002); }, 41, 36, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, 1e-6},
        {"pointer", [] { return std::make_unique<DisplayPPointer>(7); }, 22, 20, {-0.25f, -0.25f, 0}, {0.25f, 0.25f, 1},
         0.013},   // ten ring points miss the widest x
    };
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = c.make();
        EXPECT_EQ(DL_Count(shape->points), c.points);
        EXPECT_EQ(DL_PolygonCount(shape->polygons), c.polygons);
        EXPECT_GT(DL_LinkCount(shape->links), 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(shape->boundsMin[k], c.min[k], c.tolerance);
            EXPECT_NEAR(shape->boundsMax[k], c.max[k], c.tolerance);
        }
    }
}

void ExpectPoint(const DLVectorArray* points, int32_t i, double x, double y, double z) {
    double p[3];
    ASSERT_TRUE(DL_VectorGet(points, i, p));
    EXPECT_NEAR(p[0], x, 1e-6);
    EXPECT_NEAR(p[1], y, 1e-6);
    EXPECT_NEAR(p[2], z, 1e-6);
}

TEST(DisplayPPointer, ShapePutsTheBaseBehindTheTipAndTheTipAtTheOffset) {
    DisplayPPointer pointer(7);
    ExpectPoint(pointer.points, 0, 0, 0, 1);   // new: base centre at +1 on z, tip at the origin
    pointer.SetShape(5.0f, 1.0f, 0);
    ExpectPoint(pointer.points, 0, -1, 0, 0);
    ExpectPoint(pointer.points, 21, 0, 0, 0);
    ExpectPoint(pointer.shadedPoints, 30, 0, 0, 0);
    pointer.SetLength(-2.0f);
    double p[3];
    DL_VectorGet(pointer.points, 1, p);
    EXPECT_NEAR(std::hypot(p[1], p[2]), 0.5, 1e-6);

    // Drawn, the tip moves to the offset while the head keeps its screen size; the shaded mesh is lent
    // in mode 7 and given back.
    ShapeEngine engine;
    DisplayList list(&engine);
    ViewState view = FrontView(20.0f);
    double m[4][4];
    M3D_MatIdentity(m);
    pointer.SetShape(5.0f, 1.0f, 0);
    DLVectorArray* outline = pointer.points;
    pointer.Draw(&view, list, m, 0);
    EXPECT_FLOAT_EQ(engine.matrix.m[12], 5.0f);
    EXPECT_NE(list.points, outline);
    EXPECT_EQ(pointer.points, outline);

    // The sides face outwards: the side normal of a pointer along +x points away from the axis.
    float normal[3];
    DL_PolygonNormal(pointer.polygons, 10, normal);
    EXPECT_GT(normal[0], 0.0f);
}

TEST(DisplayPPyramid, SizePutsTheCorners) {
    DisplayPPyramid pyramid(1003);
    pyramid.SetShape(4.0f, 3.0f, 2.0f);
    for (int32_t t = 0; t < 4; ++t) {
        double p[3];
        DL_VectorGet(pyramid.points, 3 * t + 1, p);
        EXPECT_EQ(std::fabs(p[0]), 1.0);
        EXPECT_EQ(std::fabs(p[1]), 1.5);
        EXPECT_EQ(p[2], 4.0);
    }
    EXPECT_EQ(pyramid.boundsMax[2], 4.0f);
}

TEST(DisplayPDome, CapAngleAndZeroRadius) {
    DisplayPDome dome(2);
    EXPECT_FLOAT_EQ(dome.anchor[2], 0.5f);
    dome.SetShape(2.0f, 180.0f);
    ExpectPoint(dome.points, 35, 0, 0, -2.0);   // the last row meets at the south pole
    EXPECT_NEAR(dome.boundsMin[2], -2.0f, 1e-6);
    dome.SetRadiusAndAngle(0.0f, 180.0f);
    float normal[3];
    DL_PolygonNormal(dome.polygons, 7, normal);
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[2], 0.0f);
}

TEST(DisplayPGlobe, RadiusKeepsNormals) {
    DisplayPGlobe globe(7);
    float before[3];
    DL_PolygonNormal(globe.polygons, 50, before);
    globe.SetRadius(2.0f);
    double p[3];
    DL_VectorGet(globe.points, 100, p);
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 2.0, 1e-5);
    float after[3];
    DL_PolygonNormal(globe.polygons, 50, after);
    EXPECT_EQ(before[1], after[1]);
}

TEST(DisplayPDisk, FacingMovesThePointsNotTheNormals) {
    DisplayPDisk disk(7);
    disk.SetShape(2.0f, 1.0f, 1);
    ExpectPoint(disk.points, 0, 2, 0, 0);
    EXPECT_FLOAT_EQ(disk.anchor[2], 2.0f);
    float normal[3];
    DL_PolygonNormal(disk.polygons, 3, normal);
    EXPECT_EQ(normal[2], 1.0f);
}

TEST(DisplayPIconShapes, SettersGivenStoredValuesChangeNothing) {
    DisplayPPyramid pyramid(1003);
    DisplayPDisk disk(7);
    DisplayPDome dome(2);
    DisplayPGlobe globe(7);
    DisplayPPointer pointer(7);
    // Scribble on a point: a setter that rewrote the mesh would mend it.
    const double scribble[3] = {9, 9, 9};
    for (DisplayPrimitive* shape : std::initializer_list<DisplayPrimitive*>{&pyramid, &disk, &dome, &globe, &pointer})
        DL_VectorSet(shape->points, 1, scribble);
    pyramid.SetSize(1, 1, 1);
    disk.SetDistanceAndRadius(1.0f, 0.5f);
    dome.SetRadiusAndAngle(0.5f, 90.0f);
    globe.SetRadius(0.5f);
    pointer.SetOffset(0.0f, 2);
    for (DisplayPrimitive* shape : std::initializer_list<DisplayPrimitive*>{&pyramid, &disk, &dome, &globe, &pointer})
        ExpectPoint(shape->points, 1, 9, 9, 9);
}

TEST(DisplayPTent, QuartersMeetAndTheCapIsNeverLent) {
    DisplayPTent tent(1002);
    ExpectPoint(tent.points, 10, 0.5, 0, 1);
    ExpectPoint(tent.points, 11, 0.5, 0, 1);
    EXPECT_EQ(DL_PolygonCount(tent.capPolygons), 40);
    tent.SetShape(2.0f, 0.5f);
    ExpectPoint(tent.capPoints, 15, 0, 0, 2);
    ShapeEngine engine;
    DisplayList list(&engine);
    ViewState view = FrontView(10.0f);
    tent.Draw(&view, list, nullptr, 0);
    EXPECT_EQ(list.points, tent.points);
}

TEST(DisplayPLightRadial, SeamPointsMeetAndDrawsFortyPixelsPerUnit) {
    DisplayPLightRadial light;
    double first[3], last[3];
    DL_VectorGet(light.points, 0, first);
    DL_VectorGet(light.points, 19, last);
    EXPECT_NEAR(first[0], last[0], 1e-6);
    EXPECT_NEAR(first[2], last[2], 1e-6);
    ShapeEngine engine;
    engine.cullMode = 1;
    DisplayList list(&engine);
    ViewState view = FrontView(10.0f);
    double m[4][4];
    M3D_MatIdentity(m);
    EXPECT_TRUE(light.Draw(&view, list, m, 0xFF00FF00u));
    EXPECT_FLOAT_EQ(engine.matrix.m[0], 4.0f);
    EXPECT_FALSE(engine.materialOn);
    EXPECT_EQ(engine.cullMode, 1);
}

}  // namespace
