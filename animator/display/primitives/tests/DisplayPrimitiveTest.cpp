// The shape base and the cube on a recording engine: screen-size keeping, draw-mode engine state, the
// cull mode given back, picks and depths, bounds of a turned shape.
#include "animator/display/primitives/DisplayPrimitive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLBounds.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/list/DisplayList.h"
#include "animator/display/primitives/DisplayPCube.h"
#include "animator/display/primitives/tests/ShapeTestEngine.h"

namespace {

using namespace ShapeTest;

void Identity(double m[4][4]) { M3D_MatIdentity(m); }

TEST(DisplayPrimitiveScreenSize, FactorFollowsViewScaleAndCameraDepth) {
    double m[4][4];
    Identity(m);
    ViewState view = FrontView(10.0f);
    EXPECT_FLOAT_EQ(DisplayPrimitive::ScreenScaleFactor(&view, m, 20.0f, 0, 0, 0), 2.0f);
    EXPECT_TRUE(DisplayPrimitive::ScaleMatrixToScreen(&view, m, 20.0f, 0, 0, 0));
    EXPECT_DOUBLE_EQ(m[0][0], 2.0);
    EXPECT_DOUBLE_EQ(m[2][2], 2.0);

    // A factor of exactly one leaves the matrix alone.
    view = FrontView(20.0f);
    M3D_MatTranslate(m, 1, 2, 3);
    double before[4][4];
    std::memcpy(before, m, sizeof before);
    EXPECT_FALSE(DisplayPrimitive::ScaleMatrixToScreen(&view, m, 20.0f, 0, 0, 0));
    EXPECT_EQ(std::memcmp(before, m, sizeof before), 0);

    // Camera views: the anchor's depth multiplies (either sign); depth 0 leaves the factor.
    view = FrontView(10.0f);
    view.axis = 7;
    Identity(m);
    M3D_MatTranslate(m, 0, 0, -5);
    EXPECT_FLOAT_EQ(DisplayPrimitive::ScreenScaleFactor(&view, m, 20.0f, 0, 0, 0), 10.0f);
    EXPECT_FLOAT_EQ(DisplayPrimitive::ScreenScaleFactor(&view, m, 20.0f, 0, 0, 5), 2.0f);
    EXPECT_FLOAT_EQ(DisplayPrimitive::ScreenScaleFactor(&view, m, 20.0f, 0, 0, 8), 6.0f);
}

TEST(DisplayPrimitiveScreenSize, AnchorOnAxis) {
    DisplayPrimitive shape;
    shape.SetAnchor(1, 2, 3);
    shape.SetAnchorOnAxis(4, 3);
    EXPECT_EQ(shape.anchor[0], 1.0f);
    EXPECT_EQ(shape.anchor[2], 3.0f);
    shape.SetAnchorOnAxis(4, 1);
    EXPECT_EQ(shape.anchor[0], 0.0f);
    EXPECT_EQ(shape.anchor[1], 4.0f);
    EXPECT_EQ(shape.anchor[2], 0.0f);
}

struct ModeCase {
    int32_t mode;
    int32_t cullDuringDraw;
    bool material;
    int32_t normalMode;
};

class CullSpy : public ShapeEngine {
public:
    int32_t cullAtDraw = -1;
    void DrawArrays(int32_t kind, int32_t count, const uint32_t* indices) override {
        if (cullAtDraw < 0) cullAtDraw = cullMode;
        ShapeEngine::DrawArrays(kind, count, indices);
    }
    void Begin(int32_t kind) override {
        if (cullAtDraw < 0) cullAtDraw = cullMode;
        ShapeEngine::Begin(kind);
    }
};

TEST(DisplayPrimitiveDraw, ModesSetCullMaterialAndColourAndGiveTheCullModeBack) {
    const ModeCase cases[] = {{3, 1, false, 0}, {1000, 1, false, 0}, {7, 0, true, 1},
                              {1001, 0, true, 1}, {1003, 0, false, 0}};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        CullSpy engine;
        engine.cullMode = 2;
        engine.materialOn = !c.material;
        DisplayList list(&engine);
        DisplayPCube cube(c.mode);
        cube.keepScreenSize = false;
        ViewState view = FrontView(10.0f);
        double m[4][4];
        Identity(m);
        EXPECT_TRUE(cube.Draw(&view, list, m, 0xFF336699u));
        EXPECT_EQ(engine.cullAtDraw, c.cullDuringDraw);
        EXPECT_EQ(engine.cullMode, 2);
        EXPECT_EQ(engine.materialOn, c.material);
        EXPECT_EQ(engine.normalMode, c.normalMode);
        EXPECT_NEAR(engine.colour.red, 0x33 / 255.0f, 1e-4);
        EXPECT_NEAR(engine.colour.blue, 0x99 / 255.0f, 1e-4);
        if (c.material) {
            EXPECT_NEAR(engine.material.diffuse.green, 0x66 / 255.0f, 1e-4);
        }
        // The list lends the shape's arrays and never keeps them as its own.
        EXPECT_EQ(list.points, cube.points);
    }
}

TEST(DisplayPrimitiveDraw, NullMatrixLeavesTheModelMatrixAndScreenSizeAlone) {
    ShapeEngine engine;
    DisplayList list(&engine);
    DisplayPCube cube(3);
    ViewState view = FrontView(10.0f);
    cube.Draw(&view, list, nullptr, 0xFFFFFFFFu);
    EXPECT_EQ(engine.matrixSets, 0);

    double m[4][4];
    Identity(m);
    cube.Draw(&view, list, m, 0xFFFFFFFFu);
    // A unit cube 5 pixels wide at 10 pixels per unit: scaled by one half.
    EXPECT_FLOAT_EQ(engine.matrix.m[0], 0.5f);
    EXPECT_DOUBLE_EQ(m[0][0], 1.0);   // the caller's matrix is not touched
}

TEST(DisplayPrimitiveDraw, EngineExceptionStillGivesTheCullModeBack) {
    struct Throwing : ShapeEngine {
        void SetMatrix(const Zorv_Matrix&, int32_t) override { throw std::runtime_error("engine"); }
    } engine;
    engine.cullMode = 1;
    DisplayList list(&engine);
    DisplayPCube cube(3);
    ViewState view = FrontView(10.0f);
    double m[4][4];
    Identity(m);
    engine.SetCullMode(1);
    EXPECT_THROW(cube.Draw(&view, list, m, 0), std::runtime_error);
    EXPECT_EQ(engine.cullMode, 1);
}

// Picks answer the polygon whose picked primitive has the lowest depth; the rule hits every face whose
// corners all lie at z = +-0.5 on the same side.
TEST(DisplayPrimitivePick, NearestPolygonAndItsViewDepth) {
    ShapeEngine engine;
    engine.pickRule = [](const std::vector<Zorv_Point>& v, const Zorv_Point2D&, Zorv_Point& hit, float& depth) {
        bool flat = true;
        for (const Zorv_Point& p : v) flat = flat && p.z == v[0].z;
        if (!flat) return false;
        hit = Zorv_Point(0, 0, v[0].z);
        depth = -v[0].z;   // the +z face is nearer
        return true;
    };
    DisplayList list(&engine);
    DisplayPCube cube(3);
    cube.keepScreenSize = false;
    ViewState view = FrontView(10.0f);
    double m[4][4];
    Identity(m);
    M3D_MatTranslate(m, 0, 0, 2);
    EXPECT_EQ(cube.PickPoint(&view, list, m, FWPoint{5, 5}), 1);
    EXPECT_EQ(engine.pickFrames, 1);
    EXPECT_FLOAT_EQ(cube.Distance(&view, list, m, FWPoint{5, 5}), 2.5f);
    engine.pickRule = nullptr;
    EXPECT_EQ(cube.PickPoint(&view, list, m, FWPoint{5, 5}), 0);
    EXPECT_EQ(cube.Distance(&view, list, m, FWPoint{5, 5}), 0.0f);

    // A shape without polygons picks nothing.
    DisplayPrimitive empty;
    EXPECT_EQ(empty.PickPoint(&view, list, m, FWPoint{5, 5}), 0);
    EXPECT_FALSE(empty.PickRect(&view, list, m, FWRect(0, 0, 10, 10)));
}

TEST(DisplayPrimitiveBounds, TurnedShapeIsCoveredAndEmptyShapeAddsNothing) {
    DisplayPCube cube;
    cube.keepScreenSize = false;
    cube.SetSize(2.0f);
    ViewState view = FrontView(10.0f);
    double m[4][4];
    Identity(m);
    M3D_MatRotateZ(m, M_PI / 4);
    DLBounds bounds;
    DL_BoundsInit(&bounds, 0);
    cube.GetBounds(&view, 0, m, &bounds);
    float x0, y0, z0, x1, y1, z1;
    DL_BoundsGetBoxF(&bounds, &x0, &y0, &z0, &x1, &y1, &z1);
    EXPECT_NEAR(x1, std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(y0, -std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(z1, 1.0f, 1e-6);

    DisplayPrimitive empty;
    DLBounds none;
    DL_BoundsInit(&none, 0);
    empty.GetBounds(&view, 0, m, &none);
    EXPECT_EQ(none.dimension, -1);
}

TEST(DisplayPCube, MeshSettersAndOffset) {
    DisplayPCube cube(7);
    EXPECT_EQ(DL_Count(cube.points), 24);
    EXPECT_EQ(DL_PolygonCount(cube.polygons), 6);
    EXPECT_EQ(DL_LinkCount(cube.links), 24);   // every face has its own corners
    EXPECT_EQ(cube.screenSize, 5.0f);
    EXPECT_EQ(cube.boundsMax[0], 0.5f);
    float normal[3];
    DL_PolygonNormal(cube.polygons, 0, normal);
    EXPECT_FLOAT_EQ(normal[2], 1.0f);
    DL_PolygonNormal(cube.polygons, 3, normal);
    EXPECT_FLOAT_EQ(normal[0], -1.0f);

    cube.SetOffsetAndSize(0, 0, 0, 4.0f);
    EXPECT_EQ(cube.boundsMin[1], -2.0f);
    cube.SetPosition(3, 0, 0);
    EXPECT_EQ(cube.offset[0], 3.0f);
    // Bounds ignore the offset.
    EXPECT_EQ(cube.boundsMax[0], 2.0f);

    // The offset is applied before the caller's matrix and is not scaled by the screen size.
    ShapeEngine engine;
    DisplayList list(&engine);
    ViewState view = FrontView(10.0f);
    double m[4][4];
    Identity(m);
    M3D_MatTranslate(m, 0, 1, 0);
    cube.Draw(&view, list, m, 0);
    EXPECT_FLOAT_EQ(engine.matrix.m[0], 0.5f);
    EXPECT_FLOAT_EQ(engine.matrix.m[12], 3.0f);
    EXPECT_FLOAT_EQ(engine.matrix.m[13], 1.0f);
}

}  // namespace
