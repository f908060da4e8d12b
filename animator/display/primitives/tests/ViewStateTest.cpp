// The view state: frames and matrices, conversions, fitting and zooming, limits, and the camera hand-off.
#include "animator/display/primitives/ViewState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "animator/display/engine/tests/NullEngine.h"
#include "util/M3D.h"

namespace {

using Engine3D::Zorv_Camera;
using Engine3D::Zorv_Point;

class ViewStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        View_SetNearClip(double(0.1f));   // one value for the whole program
        View_Init(&view);
    }
    void TearDown() override { View_SetNearClip(double(0.1f)); }

    // An orthographic view of the given kind, origin (10, 20), scale 2 over an 80 x 60 frame.
    void Orthographic(int32_t axis) {
        View_SetAxis(&view, axis);
        View_SetRects(&view, FWRect(0, 0, 80, 60), FWRect(0, 0, 80, 60), 0);
        View_SetOriginAndScale(&view, 10, 20, 2);
    }

    ViewState view;
};

class RecordingEngine : public Engine3D::Zorv_NullEngine {
public:
    int32_t GetCullMode() override { return 0; }
    void SetCullMode(int32_t) override {}
    int32_t GetDepthFunction() override { return 7; }
    void SetDepthFunction(int32_t) override {}
    float GetLineWidth() override { return 1; }
    void SetLineWidth(float) override {}
    int32_t GetShadeMode() override { return 2; }
    void SetShadeMode(int32_t) override {}
    void GetCamera(Zorv_Camera& out) override { out = camera; }
    void SetCamera(const Zorv_Camera& c) override { camera = c, ++sets; }
    Zorv_Camera camera;
    int sets = 0;
};

TEST_F(ViewStateTest, InitialStateIsConsistent) {
    EXPECT_EQ(view.axis, 3);
    EXPECT_EQ(view.scale, 1.0f);
    EXPECT_TRUE(M3D_MatIsIdentity(view.matrix));
    double m[4][4];
    View_UpdateMatrix(&view, m);
    EXPECT_TRUE(M3D_MatIsIdentity(m));
    float r, t, l, b;
    View_GetFrustum(&view, &r, &t, &l, &b);
    EXPECT_EQ(r + t + l + b, 0.0f);
    Zorv_Point eye, d, u;
    View_GetFrame(&view, &eye, &d, &u);
    EXPECT_EQ(d.z, 1.0f);
    EXPECT_EQ(u.y, 1.0f);
}

TEST_F(ViewStateTest, AxisOneMapsWorldToViewAndPixels) {
    Orthographic(1);
    float w, h;
    View_GetExtent(&view, &w, &h);
    EXPECT_EQ(w, 40.0f);
    EXPECT_EQ(h, 30.0f);
    Zorv_Point eye, d, u;
    View_GetFrame(&view, &eye, &d, &u);
    EXPECT_EQ(eye.x, 30.0f);
    EXPECT_EQ(eye.y, 0.0f);
    EXPECT_EQ(eye.z, 35.0f);
    double p[3] = {30, 7, 35};
    M3D_TransformPoint(view.matrix, p);
    EXPECT_NEAR(p[0], 0, 1e-12);
    EXPECT_NEAR(p[1], 0, 1e-12);
    EXPECT_NEAR(p[2], -7, 1e-12);
    const double world[3] = {30, 7, 35};
    float ph, pv;
    View_PointToPixel(&view, &ph, &pv, world);
    EXPECT_EQ(ph, 40.0f);
    EXPECT_EQ(pv, 30.0f);
    double back[3] = {0, 7, 0};
    View_PixelToPoint(&view, 40, 30, back);
    EXPECT_EQ(back[0], 30.0);
    EXPECT_EQ(back[1], 7.0) << "the depth stays";
    EXPECT_EQ(back[2], 35.0);
}

TEST_F(ViewStateTest, PixelToPlaneUndoesPlaneToPixelWithinAPixel) {
    for (int32_t axis : {0, 1, 2, 3, 4, 5, 6, 8, 9}) {
        Orthographic(axis);
        float h, v, u, w;
        View_PlaneToPixel(&view, 23.25f, 31.5f, &h, &v);
        View_PixelToPlane(&view, h, v, &u, &w);
        EXPECT_NEAR(u, 23.25f, 0.5f) << axis;
        EXPECT_NEAR(w, axis == 9 ? 31.5f + 30.0f : 31.5f, 0.5f) << axis;
    }
}

TEST_F(ViewStateTest, PanAndZoomNeedLimitsAndRefuseScalesOutOfRange) {
    Orthographic(3);
    ViewState before = view;
    View_Pan(&view, FWPoint(5, 5));
    View_ZoomAbout(&view, 0, 0, 0.5f);
    View_SetScaleAt(&view, 0, 0, 4);
    View_ZoomToRect(&view, FWRect(0, 0, 10, 10));
    EXPECT_EQ(std::memcmp(&before, &view, sizeof view), 0);

    const float limits[4] = {0, 0, 100, 100};
    View_SetLimits(&view, limits);
    before = view;
    View_ZoomAbout(&view, 0, 0, 1e-26f);   // scale would pass 1e25
    EXPECT_EQ(std::memcmp(&before, &view, sizeof view), 0);
    View_ZoomAbout(&view, 50, 50, 0.5f);
    EXPECT_EQ(view.scale, 4.0f);
    float cu, cw;
    View_GetCentre(&view, &cu, &cw);
    EXPECT_EQ(cu, 50.0f);
    EXPECT_EQ(cw, 50.0f);
}

TEST_F(ViewStateTest, FitBoxFitsByWidthOrHeightAndClampsTheScale) {
    View_SetRects(&view, FWRect(0, 0, 100, 100), FWRect(10, 10, 90, 90), 0);
    const float wide[4] = {0, 0, 40, 0};
    View_FitBox(&view, wide);
    EXPECT_EQ(view.scale, 2.0f);
    EXPECT_EQ(view.originH, -5.0f);   // left edge on the content's left edge
    float cu, cw;
    View_GetCentre(&view, &cu, &cw);
    EXPECT_EQ(cw, 0.0f) << "centred vertically";
    const float thin[4] = {0, 0, 1e-30f, 0};
    View_FitBox(&view, thin);
    EXPECT_EQ(view.scale, kViewMaxScale);
    ViewState before = view;
    const float nothing[4] = {3, 3, 3, 3};
    View_FitBox(&view, nothing);
    EXPECT_EQ(std::memcmp(&before, &view, sizeof view), 0);
}

TEST_F(ViewStateTest, SetRectsInModeOneKeepsTheCentre) {
    View_SetRects(&view, FWRect(0, 0, 100, 50), FWRect(0, 0, 100, 50), 0);
    const float limits[4] = {0, 0, 10, 10};
    View_SetLimits(&view, limits);
    View_SetOrigin(&view, 3, 4);
    float u0, w0, u1, w1;
    View_GetCentre(&view, &u0, &w0);
    View_SetRects(&view, FWRect(0, 0, 200, 100), FWRect(0, 0, 200, 100), 1);
    EXPECT_EQ(view.scale, 2.0f);
    View_GetCentre(&view, &u1, &w1);
    EXPECT_FLOAT_EQ(u1, u0);
    EXPECT_FLOAT_EQ(w1, w0);
    View_SetRects(&view, FWRect(0, 0, 400, 100), FWRect(0, 0, 400, 100), 1);
    EXPECT_EQ(view.scale, 2.0f) << "the height ratio 1 is chosen";
    EXPECT_EQ(view.extentWidth, 200.0f);
    View_GetCentre(&view, &u1, &w1);
    EXPECT_FLOAT_EQ(u1, u0);
}

TEST_F(ViewStateTest, LimitsFromBoundsWidenFlatSidesAndIgnoreEmptyRecords) {
    View_SetAxis(&view, 1);
    DLBounds b;
    DL_BoundsInit(&b, 1);
    DL_BoundsAddPoint(&b, 2, 3, 4);
    View_SetLimitsFromBounds(&view, &b);
    EXPECT_EQ(view.limitsH, 1.5f);
    EXPECT_EQ(view.limitsV, 3.5f);
    EXPECT_EQ(view.limitsWidth, 1.0f);
    EXPECT_EQ(view.limitsHeight, 1.0f);
    DLBounds empty;
    DL_BoundsClear(&empty);
    View_SetLimitsFromBounds(&view, &empty);
    EXPECT_EQ(view.limitsH, 1.5f) << "an empty record leaves the limits";
}

TEST_F(ViewStateTest, KeepInLimitsBringsAViewBack) {
    Orthographic(3);
    const float limits[4] = {0, 0, 100, 100};
    View_SetLimits(&view, limits);
    EXPECT_FALSE(View_KeepInLimits(&view));
    View_SetOrigin(&view, 500, 20);
    EXPECT_TRUE(View_KeepInLimits(&view));
    EXPECT_EQ(view.originH, 100.0f);
}

TEST_F(ViewStateTest, CameraKindScalesPixelsByDepth) {
    View_SetAxis(&view, 7);
    View_SetRects(&view, FWRect(0, 0, 100, 100), FWRect(0, 0, 100, 100), 2);
    View_SetOriginAndScale(&view, 50, 50, 100);
    double p[3] = {0, 0, 2};
    View_PixelToPoint(&view, 60, 70, p);
    EXPECT_NEAR(p[0], 0.2, 1e-7);
    EXPECT_NEAR(p[1], 0.4, 1e-7);
    EXPECT_EQ(p[2], 2.0);
    double q[3] = {0, 0, 0};
    View_PixelToPoint(&view, 60, 70, q);
    EXPECT_NEAR(q[0], 0.1, 1e-7) << "no depth to scale by";
}

TEST_F(ViewStateTest, CameraHandOffSwapsLeftAndRightAndFitsDepthToBounds) {
    Orthographic(3);
    RecordingEngine engine;
    engine.camera.near = 0.5f;
    View_ApplyCamera(&view, &engine);
    EXPECT_FALSE(engine.camera.perspective);
    EXPECT_EQ(engine.camera.left, 20.0f);
    EXPECT_EQ(engine.camera.right, -20.0f);
    EXPECT_EQ(engine.camera.top, 15.0f);
    EXPECT_EQ(engine.camera.near, 0.5f) << "near and far are the engine's";

    DLBounds box;
    DL_BoundsInit(&box, 1);
    DL_BoundsSet(&box, 0, 0, 0, 2, 2, 2);
    View_ApplyCameraForBounds(&view, &engine, &box);
    const double r = std::sqrt(3.0);
    EXPECT_NEAR(engine.camera.eye.z, 1 - r * 10, 1e-5);
    EXPECT_NEAR(engine.camera.near, 10 * r - r, 1e-4);
    EXPECT_NEAR(engine.camera.far, 10 * r + r, 1e-4);
    EXPECT_EQ(box.corners[6][0], 2.0f) << "the caller's bounds are not changed";

    // A camera view whose bounds lie nearer than the near clip: far equals near.
    View_SetAxis(&view, 7);
    DL_BoundsSet(&box, -0.01, -0.01, 0.01, 0.01, 0.01, 0.02);
    View_ApplyCameraForBounds(&view, &engine, &box);
    EXPECT_TRUE(engine.camera.perspective);
    EXPECT_EQ(engine.camera.near, 0.1f);
    EXPECT_EQ(engine.camera.far, 0.1f);
}

TEST_F(ViewStateTest, SnapsInThePlaneAndInDepth) {
    View_SetAxis(&view, 2);
    const double origin[3] = {0, 0, 0}, step[3] = {1, 1, 1};
    double p[3] = {1.4, 1.5, 2.6};
    View_SnapInPlane(&view, origin, step, p);
    EXPECT_EQ(p[0], 1.4);
    EXPECT_EQ(p[1], 2.0);
    EXPECT_EQ(p[2], 3.0);
    View_SnapDepth(&view, origin, step, p);
    EXPECT_EQ(p[0], 1.0);
}

} // namespace
