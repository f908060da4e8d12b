// The motion path gizmo on a recording engine: the curve, one cube per key at the key point, the handle
// ball a third of the tangent from the current key, and the bounds.
#include "animator/display/primitives/DisplayPathCurve.h"

#include <gtest/gtest.h>

#include "animator/display/geometry/DLBounds.h"
#include "animator/display/list/DisplayList.h"
#include "animator/display/primitives/tests/ShapeTestEngine.h"
#include "animator/scene/KeyCurve.h"
#include "animator/scene/TimeBase.h"

namespace {

using namespace ShapeTest;

double FrameTime(int32_t frame) { return (frame - 1) / 30.0; }

struct PathCurve {
    KeyCurve c{};
    explicit PathCurve(std::initializer_list<std::pair<int32_t, double>> keys) {
        Key_InitCurve(&c, 0.0, kInterpHermite);
        for (const auto& [frame, value] : keys) Key_AppendKey(&c, Key_New(value, FrameTime(frame), kInterpHermite));
        Key_UpdateTimeRange(&c);
    }
    ~PathCurve() { Key_ClearCurve(&c); }
};

class DisplayPathCurveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time_InitDefaults();
        M3D_MatIdentity(identity);
    }
    // The lit draws (the markers drawn in mode 7) with their translation.
    std::vector<Zorv_Point> LitOrigins() const {
        std::vector<Zorv_Point> out;
        for (const auto& [m, mode] : engine.matrixLog)
            if (mode == 1) out.push_back(Zorv_Point(m.m[12], m.m[13], m.m[14]));
        return out;
    }
    ShapeEngine engine;
    ViewState view = FrontView(5.0f);
    double identity[4][4];
};

TEST_F(DisplayPathCurveTest, CurveAndOneCubePerKeyAtTheKeyPoints) {
    PathCurve x({{1, 0.0}, {11, 4.0}}), y({{1, 1.0}, {11, 2.0}}), z({{1, 0.0}, {11, 0.0}});
    DisplayPathCurve gizmo(1003);
    PathCurves source{0, &x.c, &y.c, &z.c, nullptr, nullptr, nullptr};
    gizmo.SetPath(source, false, true);
    DisplayList list(&engine);
    EXPECT_TRUE(gizmo.Draw(&view, list, identity, 0xFFFF0000u));
    EXPECT_FALSE(engine.VerticesOf(2).empty());   // the curve's segments
    const auto origins = LitOrigins();
    ASSERT_EQ(origins.size(), 2u);
    EXPECT_FLOAT_EQ(origins[0].x, 0.0f);
    EXPECT_FLOAT_EQ(origins[0].y, 1.0f);
    EXPECT_FLOAT_EQ(origins[1].x, 4.0f);
    EXPECT_FLOAT_EQ(origins[1].y, 2.0f);

    // Without keys shown, or with one key, no markers.
    engine.matrixLog.clear();
    gizmo.SetPath(source, true, false);
    gizmo.Draw(&view, list, identity, 0);
    EXPECT_TRUE(LitOrigins().empty());
    PathCurve single({{1, 0.0}});
    gizmo.SetPathCurves(&single.c, &y.c, &z.c, nullptr, nullptr, nullptr, false, true);
    gizmo.Draw(&view, list, identity, 0);
    EXPECT_TRUE(LitOrigins().empty());
}

TEST_F(DisplayPathCurveTest, HandleBallSitsAThirdOfTheTangentAhead) {
    PathCurve x({{1, 0.0}, {11, 4.0}}), y({{1, 1.0}, {11, 2.0}}), z({{1, 0.0}, {11, 0.0}});
    for (KeyCurve* c : {&x.c, &y.c, &z.c}) Key_SelectKey(c, 1);
    Key_GetCurrentKey(&x.c)->params.outTangent = 3.0;
    Key_GetCurrentKey(&y.c)->params.outTangent = 0.0;
    Key_GetCurrentKey(&z.c)->params.outTangent = 0.0;
    DisplayPathCurve gizmo(1003);
    gizmo.SetPathCurves(&x.c, &y.c, &z.c, nullptr, nullptr, nullptr, true, true);
    DisplayList list(&engine);
    EXPECT_TRUE(gizmo.DrawPath(&view, list, identity, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu));
    // Two key cubes, then the first key's out handle only (it has no in handle).
    const auto origins = LitOrigins();
    ASSERT_EQ(origins.size(), 3u);
    EXPECT_FLOAT_EQ(origins[2].x, 1.0f);
    EXPECT_FLOAT_EQ(origins[2].y, 1.0f);
    EXPECT_FLOAT_EQ(origins[2].z, 0.0f);

    // The bounds hold the path, the current key and its handle.
    DLBounds bounds;
    DL_BoundsInit(&bounds, 0);
    gizmo.GetBounds(&view, 0, nullptr, &bounds);
    float x0, y0, z0, x1, y1, z1;
    DL_BoundsGetBoxF(&bounds, &x0, &y0, &z0, &x1, &y1, &z1);
    EXPECT_FLOAT_EQ(x0, 0.0f);
    EXPECT_GE(x1, 4.0f);
    EXPECT_FLOAT_EQ(y1, 2.0f);

    // The base picks never hit.
    EXPECT_EQ(gizmo.PickPoint(&view, list, identity, FWPoint(0, 0)), 0);
    int32_t result = 7;
    EXPECT_EQ(gizmo.PickPart(&view, list, identity, FWPoint(0, 0), result), 0);
    EXPECT_EQ(result, 7);
}

}  // namespace
