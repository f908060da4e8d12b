// The shapes on the OpenGL engine drawing into an OSMesa image, read back for pixels: a shape that keeps
// its screen size covers the same pixels at two zooms, only the near faces of a culled cube show, and a
// pick at a face's centre answers that face and its view depth.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>

#include "animator/display/DLArrays.h"
#include "animator/display/engine/GLContext.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/geometry/DLPolygonNormals.h"
#include "animator/display/engine/ZorvGLEngine.h"
#include "animator/display/engine/ZorvPorts.h"
#include "animator/display/list/DisplayList.h"
#include "animator/display/primitives/DisplayPCube.h"
#include "animator/display/primitives/ViewState.h"
#include "framework/app/ImageBuffer.h"
#include "platform/win32/Win32Test.h"

namespace {

using namespace Engine3D;

constexpr int kWidth = 160, kHeight = 120;

class DisplayPrimitiveGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        GL_ResetForTests();
        image = std::make_unique<ImageBuffer>(FWRect(0, 0, kWidth, kHeight), 32, 0);
        port = std::make_unique<Zorv_OffscreenPort>(image.get());
        engine = std::make_unique<Zorv_GLEngine>(port.get());
        engine->SetBackground(Zorv_Color(0, 0, 0, 1));
    }
    void TearDown() override {
        engine.reset();
        port.reset();
        image.reset();
        GL_ResetForTests();
        Win32Test::Reset();
    }
    // An orthographic front view of the image, the world origin at its centre.
    static ViewState View(float scale) {
        ViewState view;
        View_Init(&view);
        const FWRect frame(0, 0, kWidth, kHeight);
        View_SetRects(&view, frame, frame, 0);
        View_SetScale(&view, scale);
        View_SetExtent(&view, kWidth / scale, kHeight / scale);
        View_SetOrigin(&view, -kWidth / 2 / scale, -kHeight / 2 / scale);
        return view;
    }
    template <class Body>
    void Frame(const ViewState& view, Body body) {
        engine->BeginFrame();
        View_ApplyCamera(&view, engine.get());
        engine->BeginPass();
        do {
            body();
        } while (!engine->NextPass());
        engine->EndFrame();
    }
    uint32_t Pixel(int x, int y) const {
        uint32_t word;
        std::memcpy(&word, image->PixelAt(y, x), 4);
        return word & 0xFFFFFF;
    }
    // The box of pixels that are not background: left, top, right, bottom (inclusive); -1 when none.
    void LitBox(int box[4]) const {
        box[0] = box[1] = kWidth, box[2] = box[3] = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Pixel(x, y) != 0) {
                    box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
                }
    }

    std::unique_ptr<ImageBuffer> image;
    std::unique_ptr<Zorv_OffscreenPort> port;
    std::unique_ptr<Zorv_GLEngine> engine;
};

TEST_F(DisplayPrimitiveGLTest, KeptScreenSizeCoversTheSamePixelsAtTwoZooms) {
    DisplayList list(engine.get(), true);
    DisplayPCube cube(3);
    cube.screenSize = 40.0f;   // a unit cube 40 pixels wide
    double m[4][4];
    M3D_MatIdentity(m);
    int boxes[2][4];
    const float scales[2] = {10.0f, 20.0f};
    for (int i = 0; i < 2; ++i) {
        const ViewState view = View(scales[i]);
        Frame(view, [&] { EXPECT_TRUE(cube.Draw(&view, list, m, 0xFFFFFFFFu)); });
        LitBox(boxes[i]);
        SCOPED_TRACE(i);
        EXPECT_NEAR(boxes[i][2] - boxes[i][0] + 1, 40, 2);
        EXPECT_NEAR(boxes[i][3] - boxes[i][1] + 1, 40, 2);
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(boxes[0][k], boxes[1][k]);
}

// A cube turned so that three faces look at the eye: drawn shaded with back faces culled, the pixels
// come from the three near faces only, and a pick at the front face's centre answers it.
TEST_F(DisplayPrimitiveGLTest, CulledCubeShowsItsNearFacesAndPicksTheFrontFace) {
    DisplayList list(engine.get(), true);
    DisplayPCube cube(7);
    cube.keepScreenSize = false;
    cube.SetSize(2.0f);
    const ViewState view = View(20.0f);
    double m[4][4];
    M3D_MatIdentity(m);
    M3D_MatRotateY(m, 0.5);
    M3D_MatRotateX(m, 0.4);
    engine->SetCullMode(1);
    Frame(view, [&] { EXPECT_TRUE(cube.Draw(&view, list, m, 0xFFFF8040u)); });
    EXPECT_EQ(engine->GetCullMode(), 1);
    int box[4];
    LitBox(box);
    ASSERT_GE(box[2], 0) << "nothing drawn";

    // Which faces look at the eye: their turned normals have a component towards the viewer.
    double eye[3];
    {
        Zorv_Point e, d, u;
        View_GetFrame(&view, &e, &d, &u);
        eye[0] = -d.x, eye[1] = -d.y, eye[2] = -d.z;
    }
    int facing = 0, front = -1;
    double best = 0;
    for (int32_t face = 0; face < 6; ++face) {
        float n[3];
        DL_PolygonNormal(cube.polygons, face, n);
        double x = n[0], y = n[1], z = n[2];
        double rotation[4][4];
        std::memcpy(rotation, m, sizeof rotation);
        rotation[3][0] = rotation[3][1] = rotation[3][2] = 0;
        M3D_TransformXYZ(rotation, &x, &y, &z);
        const double toward = x * eye[0] + y * eye[1] + z * eye[2];
        if (toward > 0) ++facing;
        if (toward > best) best = toward, front = face;
    }
    EXPECT_EQ(facing, 3);

    // The centre of the front face, projected to the window.
    double centre[3] = {0, 0, 0};
    {
        float c[3];
        DL_PolygonCentreF(DL_PolygonAt(cube.polygons, front), cube.points, c);
        centre[0] = c[0], centre[1] = c[1], centre[2] = c[2];
    }
    M3D_TransformXYZ(m, &centre[0], &centre[1], &centre[2]);
    float h = 0, v = 0;
    View_PointToPixel(&view, &h, &v, centre);
    const FWPoint pixel(int16_t(std::lround(h)), int16_t(std::lround(v)));
    engine->BeginFrame();
    EXPECT_EQ(cube.PickPoint(&view, list, m, pixel), front + 1);
    double worldToView[4][4];
    View_GetMatrix(&view, worldToView);
    double depth[3] = {centre[0], centre[1], centre[2]};
    M3D_TransformXYZ(worldToView, &depth[0], &depth[1], &depth[2]);
    EXPECT_NEAR(cube.Distance(&view, list, m, pixel), depth[2], 0.1);
    EXPECT_EQ(cube.PickPoint(&view, list, m, FWPoint(2, 2)), 0);
    engine->EndFrame();
}

}  // namespace
