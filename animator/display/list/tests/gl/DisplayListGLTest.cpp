// The display list on the OpenGL engine drawing into an OSMesa image, read back for pixels: silhouette
// edges, shaded faces, the overlay painter, picking, and a spherically mapped striped sphere.
#include "animator/display/list/DisplayList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "animator/display/engine/GLContext.h"
#include "animator/display/engine/ZorvGLEngine.h"
#include "animator/display/engine/ZorvPorts.h"
#include "animator/display/engine/ZorvTextures.h"
#include "animator/display/list/OverlayPainter.h"
#include "animator/display/list/tests/TestMeshes.h"
#include "framework/app/ImageBuffer.h"
#include "platform/win32/Win32Test.h"

namespace {

using namespace Engine3D;
using namespace DisplayListTest;

constexpr int kWidth = 160, kHeight = 120;
constexpr uint32_t kBackground = 0x000000, kEdge = 0xFFFF00;

class DisplayListGLTest : public ::testing::Test {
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
    // Orthographic, eye at z = 6 looking down -z, 25 pixels per unit.
    static Zorv_Camera Camera() {
        Zorv_Camera camera;
        camera.eye = Zorv_Point(0, 0, 6);
        camera.SetFrustum(-3.2f, 3.2f, -2.4f, 2.4f, 0.1f, 50.0f);
        return camera;
    }
    template <class Body>
    void Frame(Body body) {
        engine->BeginFrame();
        engine->SetCamera(Camera());
        engine->BeginPass();
        do {
            engine->SetMatrix(Zorv_Matrix());
            body();
        } while (!engine->NextPass());
        engine->EndFrame();
    }
    uint32_t Pixel(int x, int y) const {
        uint32_t word;
        std::memcpy(&word, image->PixelAt(y, x), 4);
        return word & 0xFFFFFF;
    }
    static int Brightness(uint32_t rgb) { return int((rgb >> 16) & 0xFF) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF); }
    // Window pixels of a model-space point.
    Zorv_Point2D Projected(const float p[3]) {
        Zorv_Point2D out;
        engine->SetCamera(Camera());
        engine->SetMatrix(Zorv_Matrix());
        engine->Project(Zorv_Point(p[0], p[1], p[2]), out);
        return out;
    }

    std::unique_ptr<ImageBuffer> image;
    std::unique_ptr<Zorv_OffscreenPort> port;
    std::unique_ptr<Zorv_GLEngine> engine;
};

// A cube turned so that three faces look at the eye, the corner of index 7 nearest.
void TurnedCube(TestMesh& cube) {
    const double a = 0.6154797, b = M_PI / 4;   // atan(1 / sqrt 2): the corner diagonal onto +z
    const double ry[3][3] = {{std::cos(b), 0, -std::sin(b)}, {0, 1, 0}, {std::sin(b), 0, std::cos(b)}};
    const double rx[3][3] = {{1, 0, 0}, {0, std::cos(a), std::sin(a)}, {0, -std::sin(a), std::cos(a)}};
    double turn[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) turn[r][c] = ry[r][0] * rx[0][c] + ry[r][1] * rx[1][c] + ry[r][2] * rx[2][c];
    BuildCube(cube, turn);
}

// The corner nearest the eye (largest z); its neighbours differ from it in one bit of the index.
int32_t NearestCorner(const TestMesh& cube, bool farthest = false) {
    int32_t best = 0;
    float bestZ = 0;
    for (int32_t i = 0; i < 8; ++i) {
        float p[3];
        DL_VectorAt(cube.points, i, p);
        const float z = farthest ? -p[2] : p[2];
        if (i == 0 || z > bestZ) best = i, bestZ = z;
    }
    return best;
}

TEST_F(DisplayListGLTest, ModeTwoDrawsOnlyTheSilhouette) {
    TestMesh cube;
    TurnedCube(cube);
    for (int32_t i = 0; i < DL_PolygonCount(cube.polygons); ++i) {
        const DLPolygonRecord* r = DL_PolygonAt(cube.polygons, i);
        float c[3];
        DL_PolygonCentreF(r, cube.points, c);
        ASSERT_GT(c[0] * r->normal[0] + c[1] * r->normal[1] + c[2] * r->normal[2], 0) << "outward normals";
    }
    DisplayList list(engine.get(), true);
    list.points = cube.points, list.polygons = cube.polygons, list.edges = cube.edges;
    Frame([&] {
        engine->SetColor(Zorv_Color(1, 1, 0, 1));
        EXPECT_TRUE(list.Draw(2));
    });
    int edgePixels = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = Pixel(x, y);
            ASSERT_TRUE(p == kBackground || p == kEdge) << x << "," << y << ": " << std::hex << p;
            edgePixels += p == kEdge;
        }
    EXPECT_GT(edgePixels, 200);
    // The three edges that meet at the nearest corner are inside the outline and not drawn.
    float front[3], other[3];
    const int32_t nearest = NearestCorner(cube);
    DL_VectorAt(cube.points, nearest, front);
    const Zorv_Point2D f = Projected(front);
    EXPECT_EQ(Pixel(int(f.x), int(f.y)), kBackground);
    for (int32_t neighbour : {nearest ^ 1, nearest ^ 2, nearest ^ 4}) {
        DL_VectorAt(cube.points, neighbour, other);
        const Zorv_Point2D o = Projected(other);
        EXPECT_EQ(Pixel(int((f.x + o.x) / 2), int((f.y + o.y) / 2)), kBackground) << neighbour;
        // The far end of that edge lies on the outline.
        bool nearEdge = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) nearEdge = nearEdge || Pixel(int(o.x) + dx, int(o.y) + dy) == kEdge;
        EXPECT_TRUE(nearEdge) << neighbour;
    }
}

TEST_F(DisplayListGLTest, ModeEightShadesEveryPixelInsideTheOutline) {
    TestMesh cube;
    TurnedCube(cube);
    Zorv_Light light(kZorvDirectionalLight);
    light.direction = Zorv_Point(0.5f, -0.6f, -1.0f);   // from the upper left, behind the eye
    engine->SetAmbient(Zorv_Color(0.1f, 0.1f, 0.1f, 1));
    engine->AddLight(&light);
    engine->SetCullMode(0);           // the engine's own culling takes clockwise faces as front
    DisplayList list(engine.get());   // one polygon at a time: each face lit by its own normal
    list.points = cube.points, list.polygons = cube.polygons;
    Frame([&] {
        engine->EnableAllLights(true);
        engine->SetMaterial(Zorv_Material(Zorv_Color(0.9f, 0.9f, 0.9f, 1)));
        engine->SetMaterialOn(true);
        EXPECT_TRUE(list.Draw(8));
        engine->SetMaterialOn(false);
    });
    engine->RemoveAllLights();
    // Inside the hexagon of the six outer corners (one pixel in from it) nothing is background.
    std::vector<Zorv_Point2D> outline;
    const int32_t nearest = NearestCorner(cube), farthest = NearestCorner(cube, true);
    for (int32_t corner = 0; corner < 8; ++corner) {
        if (corner == nearest || corner == farthest) continue;
        float p[3];
        DL_VectorAt(cube.points, corner, p);
        outline.push_back(Projected(p));
    }
    float cx = 0, cy = 0;
    for (const auto& p : outline) cx += p.x / 6, cy += p.y / 6;
    std::sort(outline.begin(), outline.end(), [&](const Zorv_Point2D& a, const Zorv_Point2D& b) {
        return std::atan2(a.y - cy, a.x - cx) < std::atan2(b.y - cy, b.x - cx);
    });
    auto inside = [&](float x, float y) {
        for (size_t k = 0; k < outline.size(); ++k) {
            const auto& a = outline[k];
            const auto& b = outline[(k + 1) % outline.size()];
            const float side = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
            const float centreSide = (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
            const float length = std::hypot(b.x - a.x, b.y - a.y);
            if (side * (centreSide > 0 ? 1 : -1) < 1.5f * length) return false;
        }
        return true;
    };
    int checked = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (inside(x + 0.5f, y + 0.5f)) {
                ASSERT_NE(Pixel(x, y), kBackground) << x << "," << y;
                ++checked;
            }
    EXPECT_GT(checked, 1000);
    // Of the three visible faces, the more a face turns to the light the brighter its centre.
    struct Face {
        float facing;
        int brightness;
    };
    std::vector<Face> faces;
    for (int32_t i = 0; i < 6; ++i) {
        const DLPolygonRecord* r = DL_PolygonAt(cube.polygons, i);
        if (r->normal[2] <= 0) continue;   // turned away: hidden
        float c[3];
        DL_PolygonCentreF(r, cube.points, c);
        const Zorv_Point2D at = Projected(c);
        const float facing = -(r->normal[0] * 0.5f - r->normal[1] * 0.6f - r->normal[2] * 1.0f);
        faces.push_back({facing, Brightness(Pixel(int(at.x), int(at.y)))});
    }
    ASSERT_EQ(faces.size(), 3u);
    std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.facing < b.facing; });
    EXPECT_LT(faces[0].brightness, faces[1].brightness);
    EXPECT_LT(faces[1].brightness, faces[2].brightness);
}

TEST_F(DisplayListGLTest, TheOverlayFramedRectangleLandsOnItsPixels) {
    engine->SetShadeMode(2);
    engine->SetCullMode(1);
    engine->SetColor(Zorv_Color(0.2f, 0.4f, 0.6f, 1));
    Frame([&] {
        OverlayPainter painter(engine.get());
        painter.SetPenColour(1, 0, 0);
        painter.FrameRect(20, 30, 60, 50);
    });
    EXPECT_EQ(engine->GetShadeMode(), 2);
    EXPECT_EQ(engine->GetCullMode(), 1);
    EXPECT_EQ(engine->GetDrawSpace(), 2);
    EXPECT_FLOAT_EQ(engine->GetColor().blue, 0.6f);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool onFrame = ((y == 30 || y == 50) && x >= 20 && x <= 60) || ((x == 20 || x == 60) && y >= 30 && y <= 50);
            ASSERT_EQ(Pixel(x, y), onFrame ? 0xFF0000u : kBackground) << x << "," << y;
        }
}

TEST_F(DisplayListGLTest, PickingAnswersTheNearerOfTwoOverlappingQuads) {
    for (bool nearFirst : {true, false}) {
        TestMesh quads;
        quads.points = DL_NewVectorArray(8, kDLFloatTriples);
        for (int32_t q = 0; q < 2; ++q) {
            const double z = (q == 0) == nearFirst ? 1.0 : 0.0;
            const double corners[4][3] = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}};
            for (int k = 0; k < 4; ++k) DL_VectorSet(quads.points, 4 * q + k, corners[k]);
        }
        quads.polygons = DL_NewPolygonArray();
        DL_BeginPolygons(quads.polygons);
        quads.AddPolygon({0, 1, 2, 3});
        quads.AddPolygon({4, 5, 6, 7});
        DL_EndPolygons(&quads.polygons);
        DisplayList list(engine.get());
        list.points = quads.points, list.polygons = quads.polygons;
        engine->SetCamera(Camera());
        engine->SetMatrix(Zorv_Matrix());
        engine->BeginPickFrame();
        double hit[3] = {0, 0, -9};
        EXPECT_EQ(list.PickPolygon(85, 55, hit), nearFirst ? 1 : 2);
        EXPECT_NEAR(hit[2], 1.0, 1e-4);
        EXPECT_EQ(list.PickPolygon(5, 5), 0);
        EXPECT_EQ(list.PickPolygonsInRect(50, 30, 110, 90, false), 2);
        EXPECT_TRUE(quads.polygons->index[0]->flags & kDLPolygonFlagPicked);
        EXPECT_EQ(list.PickPolygonsInRect(0, 0, 70, 50, false), 0);
        EXPECT_FALSE(quads.polygons->index[1]->flags & kDLPolygonFlagPicked);
        engine->EndPickFrame();
    }
}

TEST_F(DisplayListGLTest, AStripedSphereShowsNoSqueezedBandAtTheSeam) {
    // Eight vertical stripes around the map, alternately red and white.
    auto* source = new Zorv_TextureSource;
    auto* stripes = new ImageBuffer(FWRect(0, 0, 64, 8), 32, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t word = (x / 8) % 2 ? 0xFFFF0000u : 0xFFFFFFFFu;
            std::memcpy(stripes->PixelAt(y, x), &word, 4);
        }
    source->SetImage(stripes);
    source->SetRegion(FWRect(0, 0, 64, 8));
    source->wrapS = source->wrapT = 2;
    source->environment = kZorvTextureDecal;
    engine->AddTexture(source);
    // The engine's polygons face front when clockwise on screen; the mesh winds the other way, so its
    // faces are drawn without the engine's culling (the list still culls by the face normals).
    engine->SetCullMode(0);

    TestMesh sphere;
    BuildUVSphere(sphere, 16, 32);
    DisplayList list(engine.get(), true);
    list.points = sphere.points, list.polygons = sphere.polygons;
    const double scale[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    list.SetSphericalProjection(scale, 1, 1, 1, 0);
    // Drawn two units wide so the seam (x = 0, z > 0) faces the eye.
    Frame([&] {
        Zorv_Matrix twice;
        twice.Scale(2.0, 2.0, 2.0);
        engine->SetMatrix(twice);
        engine->SetTexturing(true);
        engine->BindTexture(source);
        EXPECT_TRUE(list.Draw(8));
        engine->SetTexturing(false);
    });
    engine->RemoveTexture(source);
    delete source;
    // Along the middle row the visible half shows four stripes: a few colour changes, not a band of
    // all eight squeezed together at the seam.
    int changes = 0;
    uint32_t previous = Pixel(30, kHeight / 2);
    for (int x = 31; x < 130; ++x) {
        const uint32_t p = Pixel(x, kHeight / 2);
        const bool red = p == 0xFF0000u, white = p == 0xFFFFFFu;
        if ((red || white) && p != previous && (previous == 0xFF0000u || previous == 0xFFFFFFu)) ++changes;
        if (red || white) previous = p;
    }
    EXPECT_GE(changes, 3);
    EXPECT_LE(changes, 6);
    // Across the seam (the middle columns) one stripe edge, not a band of all of them.
    int seamChanges = 0;
    previous = Pixel(kWidth / 2 - 10, kHeight / 2);
    for (int x = kWidth / 2 - 9; x <= kWidth / 2 + 10; ++x) {
        const uint32_t p = Pixel(x, kHeight / 2);
        if (p != 0xFF0000u && p != 0xFFFFFFu) continue;
        seamChanges += p != previous;
        previous = p;
    }
    EXPECT_LE(seamChanges, 1);
}

} // namespace
