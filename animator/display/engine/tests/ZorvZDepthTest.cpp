// The software z-buffer engine drawing into an off-screen image.
#include "animator/display/engine/ZorvZDepth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "animator/display/engine/ZorvPorts.h"
#include "animator/display/engine/ZorvTextures.h"
#include "animator/display/engine/internal/ZDepthCache.h"
#include "framework/app/ImageBuffer.h"
#include "platform/win32/Win32Test.h"

namespace {

using namespace Engine3D;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlack = 0xFF000000u;

// A 40 x 30 image port with an orthographic camera whose volume is the port in pixels: world (x, y)
// lands on pixel (x, y) counted from the centre, y up.
class ZDepthTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        image = std::make_unique<ImageBuffer>(FWRect(0, 0, 40, 30), 32, 0);
        port = std::make_unique<Zorv_OffscreenPort>(image.get());
        engine = std::make_unique<Zorv_ZDepth>(port.get());
        Zorv_Camera camera;
        camera.SetFrustum(-20, 20, -15, 15, 0.1f, 100);
        camera.eye = Zorv_Point(0, 0, 10);
        engine->SetCamera(camera);
        engine->SetBackground(Zorv_Color(0, 0, 0, 1));
        engine->SetShadeMode(0);
        engine->SetCullMode(0);
    }
    void TearDown() override {
        engine.reset();
        EXPECT_EQ(Zorv_ZDepthCount(), 0);
    }
    uint32_t Pixel(int x, int y) const {
        uint32_t word;
        std::memcpy(&word, image->PixelAt(y, x), 4);
        return word;
    }
    int CountOf(uint32_t colour) const {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) n += Pixel(x, y) == colour;
        return n;
    }
    // Pixel rectangle (left, top, right, bottom from the image's top left) as world corners, clockwise.
    void Quad(float left, float top, float right, float bottom) {
        engine->Begin(4);
        engine->Vertex(left - 20, 15 - top, 0);
        engine->Vertex(right - 20, 15 - top, 0);
        engine->Vertex(right - 20, 15 - bottom, 0);
        engine->Vertex(left - 20, 15 - bottom, 0);
        engine->End();
    }

    std::unique_ptr<ImageBuffer> image;
    std::unique_ptr<Zorv_OffscreenPort> port;
    std::unique_ptr<Zorv_ZDepth> engine;
};

TEST_F(ZDepthTest, UnlitQuadFillsExactlyItsPixels) {
    engine->BeginFrame();
    engine->BeginPass();
    engine->SetColor(Zorv_Color(1, 0, 0, 1));
    Quad(10, 5, 30, 25);
    EXPECT_TRUE(engine->NextPass());
    engine->EndFrame();
    EXPECT_EQ(CountOf(kRed), 20 * 20);
    EXPECT_EQ(Pixel(10, 5), kRed);
    EXPECT_EQ(Pixel(29, 24), kRed);
    EXPECT_EQ(Pixel(9, 5), kBlack);
    EXPECT_EQ(Pixel(30, 24), kBlack);
}

TEST_F(ZDepthTest, ColoursAreClampedBeforePacking) {
    EXPECT_EQ(Zorv_PackColor(Zorv_Color(1.5f, -0.5f, 0.5f, 2.0f)), ZB_ColorWord(255, 255, 0, 127));
    engine->SetBackground(Zorv_Color(2.0f, -1.0f, 0.0f, 1.0f));
    engine->BeginFrame();
    engine->EndFrame();
    EXPECT_EQ(CountOf(kRed), 40 * 30);
}

TEST_F(ZDepthTest, StripsFansAndLoopsDrawLikeTheirPieces) {
    // A triangle strip and a fan, each covering a 10 x 10 square.
    engine->BeginFrame();
    engine->SetColor(Zorv_Color(1, 0, 0, 1));
    engine->Begin(7);
    engine->Vertex(-20, 15, 0);
    engine->Vertex(-10, 15, 0);
    engine->Vertex(-20, 5, 0);
    engine->Vertex(-10, 5, 0);
    engine->End();
    engine->Begin(9);
    engine->Vertex(0, 15, 0);
    engine->Vertex(10, 15, 0);
    engine->Vertex(10, 5, 0);
    engine->Vertex(0, 5, 0);
    engine->End();
    engine->EndFrame();
    EXPECT_EQ(CountOf(kRed), 200);

    // A closed outline of three points draws three sides; an open strip of the same points two.
    auto outline = [&](int type) {
        engine->BeginFrame();
        engine->SetColor(Zorv_Color(1, 0, 0, 1));
        engine->Begin(type);
        engine->Vertex(-10.5f, 0.5f, 0);
        engine->Vertex(9.5f, 0.5f, 0);
        engine->Vertex(9.5f, -9.5f, 0);
        engine->End();
        engine->EndFrame();
        return CountOf(kRed);
    };
    const int loop = outline(5), strip = outline(6);
    EXPECT_GT(strip, 25);
    EXPECT_GT(loop, strip + 15) << "the closing diagonal";
}

TEST_F(ZDepthTest, DrawArraysWithoutIndicesGoesInOrder) {
    const float vertices[] = {-20, 15, 0, -10, 15, 0, -10, 5, 0, -20, 5, 0, 0, 15, 0, 10, 15, 0, 10, 5, 0, 0, 5, 0};
    const uint32_t second[] = {4, 5, 6, 7};
    for (const uint32_t* indices : {static_cast<const uint32_t*>(nullptr), second}) {
        engine->BeginFrame();
        engine->SetColor(Zorv_Color(1, 0, 0, 1));
        engine->BeginArrays();
        engine->VertexArray(8, vertices);
        engine->DrawArrays(4, indices ? 1 : 2, indices);
        engine->EndArrays();
        engine->EndFrame();
        EXPECT_EQ(CountOf(kRed), indices ? 100 : 200);
        EXPECT_EQ(Pixel(25, 5), indices ? kRed : kRed);
        EXPECT_EQ(Pixel(5, 5), indices ? kBlack : kRed);
    }
}

TEST_F(ZDepthTest, LinesFlushInPairs) {
    engine->BeginFrame();
    engine->SetColor(Zorv_Color(1, 0, 0, 1));
    engine->Begin(2);
    engine->Vertex(-15.5f, 10.5f, 0);
    engine->Vertex(14.5f, 10.5f, 0);
    engine->Vertex(-15.5f, -9.5f, 0);
    engine->Vertex(14.5f, -9.5f, 0);
    engine->End();
    engine->EndFrame();
    int rows = 0;
    for (int y = 0; y < 30; ++y) rows += Pixel(20, y) == kRed;
    EXPECT_EQ(rows, 2);
}

TEST_F(ZDepthTest, OverlayDrawsInPortPixelsWithoutDepthTest) {
    engine->BeginFrame();
    engine->SetColor(Zorv_Color(1, 0, 0, 1));
    Quad(0, 0, 40, 30);   // fills the frame at depth 0
    engine->SetDrawSpace(1);
    engine->SetColor(Zorv_Color(0, 1, 0, 1));
    engine->Begin(4);
    engine->Vertex(2, 3, 5);
    engine->Vertex(6, 3, 5);
    engine->Vertex(6, 7, 5);
    engine->Vertex(2, 7, 5);
    engine->End();
    engine->SetDrawSpace(1);   // no change
    engine->SetDrawSpace(2);
    engine->EndFrame();
    EXPECT_EQ(CountOf(0xFF00FF00u), 16);
    EXPECT_EQ(Pixel(2, 3), 0xFF00FF00u);
    EXPECT_EQ(Pixel(1, 3), kRed);
}

TEST_F(ZDepthTest, ProjectOrthographicAndPerspective) {
    Zorv_Point2D out;
    ASSERT_TRUE(engine->Project(Zorv_Point(5, 5, 0), out));
    EXPECT_FLOAT_EQ(out.x, 25.0f);
    EXPECT_FLOAT_EQ(out.y, 10.0f);
    Zorv_Camera camera;
    camera.perspective = true;
    camera.eye = Zorv_Point(0, 0, 10);
    camera.SetFrustum(-1, 1, -0.75f, 0.75f, 1.0f, 100);
    engine->SetCamera(camera);
    engine->BeginFrame();
    engine->EndFrame();
    EXPECT_FALSE(engine->Project(Zorv_Point(0, 0, 9.5f), out)) << "nearer than the near plane";
    ASSERT_TRUE(engine->Project(Zorv_Point(5, 0, 0), out));
    EXPECT_NEAR(out.x, 30.0f, 1e-4);   // 5 / 10 of the half window = half of the half width
    Zorv_Point untouched(7, 8, 9);
    engine->Unproject(Zorv_Point2D(1, 2), untouched);
    EXPECT_EQ(untouched.x, 7.0f);
}

TEST_F(ZDepthTest, PickFrameKeepsVerticesForThePick) {
    engine->BeginPickFrame();
    engine->BeginPick(4);
    engine->Vertex(-5, 5, 0);
    engine->Vertex(5, 5, 0);
    engine->Vertex(5, -5, 0);
    engine->Vertex(-5, -5, 0);
    Zorv_Point hit;
    float depth = 0;
    EXPECT_TRUE(engine->PickPoint(Zorv_Point2D(20, 15), hit, depth));
    EXPECT_NEAR(depth, 10.0f, 1e-4);
    engine->BeginPick(1);
    engine->Vertex(-5, 5, 0);
    EXPECT_FALSE(engine->PickPoint(Zorv_Point2D(20, 15), hit, depth));
    EXPECT_FALSE(engine->EndPickFrame());
}

TEST_F(ZDepthTest, AccumulationAndSnapshotDoNothingWhileOff) {
    engine->BeginFrame();
    engine->SetColor(Zorv_Color(1, 0, 0, 1));
    Quad(0, 0, 40, 30);
    engine->ReturnAccumulation();   // off: no effect
    engine->RestoreSnapshot();
    engine->EndFrame();
    EXPECT_EQ(CountOf(kRed), 1200);
    engine->SetSnapshot(true);
    ASSERT_TRUE(engine->HasSnapshot());
    engine->SaveSnapshot();
    engine->BeginFrame();
    engine->RestoreSnapshot();
    engine->EndFrame();
    EXPECT_EQ(CountOf(kRed), 1200);
}

TEST_F(ZDepthTest, TextureCacheKeepsOneEntryPerSourceAndBindsOnlyWhileTexturing) {
    Zorv_TextureSource source;
    auto* texels = new ImageBuffer(FWRect(0, 0, 4, 4), 32, 0);
    texels->Fill(FWColor32{});
    source.SetImage(texels);
    source.SetRegion(FWRect(0, 0, 4, 4));
    engine->AddTexture(&source);
    engine->AddTexture(&source);
    EXPECT_EQ(ZDepthCache_Size(), 1);
    engine->BindTexture(&source);
    EXPECT_EQ(ZDepthCache_Find(&source)->handle, 0) << "texturing is off";
    engine->SetTexturing(true);
    engine->BindTexture(&source);
    const int32_t handle = ZDepthCache_Find(&source)->handle;
    EXPECT_NE(handle, 0);
    engine->BindTexture(&source);
    EXPECT_EQ(ZDepthCache_Find(&source)->handle, handle) << "made once";
    Zorv_TextureSource other;
    engine->RemoveTexture(&other);
    EXPECT_EQ(ZDepthCache_Size(), 1);
    engine->RemoveTexture(&source);
    EXPECT_EQ(ZDepthCache_Size(), 0);
}

TEST(ZorvTextureSource, WrapZeroLeavesATransparentBorder) {
    Zorv_TextureSource source;
    auto* texels = new ImageBuffer(FWRect(0, 0, 2, 2), 32, 0);
    const uint32_t red = 0xFFFF0000u;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) std::memcpy(texels->PixelAt(y, x), &red, 4);
    source.SetImage(texels);
    source.wrapS = 0;
    source.wrapT = 2;
    const auto block = source.MakePixelBlock(0, 4, 4, false);
    ASSERT_TRUE(block);
    const uint8_t* border = block->Pixel(1, 0);
    EXPECT_EQ(border[0], 255);
    EXPECT_EQ(border[3], 0) << "transparent white column";
    const uint8_t* inside = block->Pixel(0, 1);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(inside[3], 255) << "no border row with wrap T 2";
}

TEST(ZorvImageRecord, ReadPixelsHonoursTheRectangleOriginAndClips) {
    ImageBuffer image(FWRect(0, 0, 4, 3), 32, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t word = 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);   // green = row, blue = column
            std::memcpy(image.PixelAt(y, x), &word, 4);
        }
    Zorv_ImageRecord record(0, &image);
    record.sourceRect = FWRect(2, 1, 6, 3);   // two columns lie outside
    const auto block = record.ReadPixels(1, 4, 2, false);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Pixel(0, 0)[2], 1) << "row 1";
    EXPECT_EQ(block->Pixel(0, 0)[3], 2) << "column 2";
    EXPECT_EQ(block->Pixel(1, 1)[3], 3);
    EXPECT_EQ(block->Pixel(1, 2)[0], 0) << "outside: transparent black";
    const auto flipped = record.ReadPixels(1, 4, 2, true);
    EXPECT_EQ(flipped->Pixel(1, 0)[2], 1);
}

} // namespace
