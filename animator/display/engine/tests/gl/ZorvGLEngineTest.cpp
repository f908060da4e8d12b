// The OpenGL engine and its contexts on Mesa, and the two engines against each other.
#include "animator/display/engine/GLContext.h"
#include "animator/display/engine/ZorvGLEngine.h"
#include "animator/display/engine/ZorvPorts.h"
#include "animator/display/engine/ZorvZDepth.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "animator/display/engine/tests/EngineScene.h"
#include "animator/display/zbuffer/tests/ZBufferScene.h"
#include "framework/app/FWWin32Globals.h"
#include "framework/app/FWWindow.h"
#include "platform/win32/Win32Test.h"

namespace {

using namespace Engine3D;

class GLEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        GL_ResetForTests();
    }
    void TearDown() override {
        GL_ResetForTests();
        Win32Test::Reset();
    }
    static std::unique_ptr<ImageBuffer> Image(int w = 160, int h = 120) {
        auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, int16_t(w), int16_t(h)), 32, 0);
        return image;
    }
    static std::unique_ptr<Zorv_Engine> Make(int type, Zorv_EnginePort* port) {
        if (type == kZorvOpenGLEngine) return std::make_unique<Zorv_GLEngine>(port);
        return std::make_unique<Zorv_ZDepth>(port);
    }
    static uint32_t Pixel(const ImageBuffer& image, int x, int y) {
        uint32_t word;
        std::memcpy(&word, image.PixelAt(y, x), 4);
        return word;
    }
    // Saves an image beside the test binary for looking at (not compared).
    static void Save(const ImageBuffer& image, const char* name) {
        ZBScene_WritePngPixels(image.pixels, image.Width(), image.Height(), image.rowBytes, name);
    }
};

TEST_F(GLEngineTest, UnlitRedQuadIsTheSameInBothEngines) {
    std::unique_ptr<ImageBuffer> images[2];
    for (int type : {1, 2}) {
        auto& image = images[type - 1];
        image = Image();
        Zorv_OffscreenPort port(image.get());
        auto engine = Make(type, &port);
        engine->SetBackground(Zorv_Color(0, 0, 0, 1));
        engine->SetShadeMode(0);
        engine->BeginFrame();
        engine->SetCamera(EngineScene::Camera(false));
        engine->BeginPass();
        engine->SetMatrix(Zorv_Matrix());
        engine->SetColor(Zorv_Color(1, 0, 0, 1));
        engine->Begin(4);
        engine->Vertex(-1.2f, 1.2f, 0), engine->Vertex(1.6f, 1.2f, 0);
        engine->Vertex(1.6f, -0.8f, 0), engine->Vertex(-1.2f, -0.8f, 0);
        engine->End();
        EXPECT_TRUE(engine->NextPass());
        engine->EndFrame();
    }
    int red = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            ASSERT_EQ(Pixel(*images[0], x, y) & 0xFFFFFF, Pixel(*images[1], x, y) & 0xFFFFFF) << x << "," << y;
            red += (Pixel(*images[0], x, y) & 0xFFFFFF) == 0xFF0000;
        }
    EXPECT_EQ(red, 70 * 50);
}

TEST_F(GLEngineTest, SceneDiffersBetweenEnginesOnlyAtSilhouettes) {
    std::unique_ptr<ImageBuffer> images[2];
    for (int type : {1, 2}) {
        images[type - 1] = Image(320, 240);
        Zorv_OffscreenPort port(images[type - 1].get());
        auto engine = Make(type, &port);
        std::vector<Zorv_Light> lights(1, Zorv_Light(kZorvDirectionalLight));
        lights[0].direction = Zorv_Point(-0.5f, -0.4f, -1.0f);
        std::unique_ptr<Zorv_TextureSource> texture(EngineScene::MakeChecker());
        EngineScene::Draw(*engine, lights, texture.get());
    }
    Save(*images[0], "engine1_scene.png");
    Save(*images[1], "engine2_scene.png");
    EXPECT_LT(EngineScene::DifferingFraction(*images[0], *images[1], 0.03), 0.01);
    // The same with ImageMagick, where it is installed: the count of pixels that differ by more than 3 %.
    if (std::system("command -v compare >/dev/null 2>&1") == 0) {
        FILE* pipe = popen("compare -metric AE -fuzz 3% engine1_scene.png engine2_scene.png null: 2>&1", "r");
        ASSERT_NE(pipe, nullptr);
        char text[64] = {};
        const bool read = std::fgets(text, sizeof text, pipe) != nullptr;
        pclose(pipe);
        ASSERT_TRUE(read);
        EXPECT_LT(std::atof(text), 0.01 * 320 * 240) << text;
    }
}

TEST_F(GLEngineTest, TwelveLightsTakeTwoPassesAndMatchTheOnePassSoftwareImage) {
    std::unique_ptr<ImageBuffer> images[2];
    for (int type : {1, 2}) {
        images[type - 1] = Image(160, 120);
        Zorv_OffscreenPort port(images[type - 1].get());
        auto engine = Make(type, &port);
        std::vector<Zorv_Light> lights(12, Zorv_Light(kZorvDirectionalLight));
        for (int i = 0; i < 12; ++i) {
            lights[i].direction = Zorv_Point(std::cos(i * 0.5f), std::sin(i * 0.5f), -2.0f);
            lights[i].intensity = 0.1f;
        }
        for (Zorv_Light& l : lights) engine->AddLight(&l);
        engine->SetBackground(Zorv_Color(0, 0, 0, 1));
        engine->SetAmbient(Zorv_Color(0, 0, 0, 1));
        engine->BeginFrame();
        engine->EnableAllLights(true);
        engine->SetCamera(EngineScene::Camera(false));
        engine->BeginPass();
        int falses = 0;
        do {
            engine->SetMatrix(Zorv_Matrix());
            engine->SetShadeMode(2);
            engine->SetMaterialOn(true);
            engine->SetMaterial(Zorv_Material(Zorv_Color(0.9f, 0.9f, 0.9f, 1.0f)));
            EngineScene::Sphere(*engine, 0, 0, 2.0f);
            if (!engine->NextPass()) ++falses;
            else break;
        } while (true);
        EXPECT_EQ(falses, type == 2 ? 1 : 0);
        engine->EndFrame();
        engine->RemoveAllLights();
    }
    Save(*images[0], "engine1_lights.png");
    Save(*images[1], "engine2_lights.png");
    EXPECT_LT(EngineScene::DifferingFraction(*images[0], *images[1], 0.03), 0.01);
}

TEST_F(GLEngineTest, ProjectAgreesWithGLUOnATableOfCameras) {
    auto image = Image(200, 150);
    Zorv_OffscreenPort port(image.get());
    Zorv_GLEngine gl(&port);
    Zorv_ZDepth software(&port);
    struct CameraCase {
        bool perspective;
        Zorv_Point eye, direction, up;
    } cameras[] = {
        {false, {0, 0, 5}, {0, 0, -1}, {0, 1, 0}},
        {true, {0, 0, 5}, {0, 0, -1}, {0, 1, 0}},
        {true, {3, 2, 4}, {-3, -2, -4}, {0, 1, 0}},
        {false, {1, 5, 1}, {0, -1, 0}, {0, 0, -1}},
        {true, {-4, 1, -2}, {1, 0, 0.5f}, {0, 1, 0}},
    };
    const Zorv_Point points[] = {{0, 0, 0}, {0.5f, -0.3f, 0.2f}, {-0.7f, 0.4f, -0.6f}, {1.2f, 0.9f, 0.1f}};
    for (const CameraCase& c : cameras) {
        Zorv_Camera camera;
        camera.perspective = c.perspective;
        camera.eye = c.eye, camera.direction = c.direction, camera.up = c.up;
        if (c.perspective)
            camera.SetFrustum(-0.6f, 0.6f, -0.45f, 0.45f, 0.5f, 50);
        else
            camera.SetFrustum(-2, 2, -1.5f, 1.5f, 0.1f, 50);
        gl.SetCamera(camera);
        gl.SetMatrix(Zorv_Matrix());
        software.SetCamera(camera);
        software.BeginFrame();
        software.SetMatrix(Zorv_Matrix());
        for (const Zorv_Point& p : points) {
            Zorv_Point2D a, b;
            const bool glVisible = gl.Project(p, a);
            const bool softwareVisible = software.Project(p, b);
            ASSERT_EQ(glVisible, softwareVisible);
            if (!glVisible) continue;
            EXPECT_NEAR(a.x, b.x, 2e-3) << c.eye.x << " " << p.x;
            EXPECT_NEAR(a.y, b.y, 2e-3) << c.eye.x << " " << p.y;
        }
    }
    Zorv_Camera behind = EngineScene::Camera(true);
    gl.SetCamera(behind);
    gl.SetMatrix(Zorv_Matrix());
    Zorv_Point2D out;
    EXPECT_FALSE(gl.Project(Zorv_Point(0, 0, 9), out)) << "behind the eye";
}

TEST_F(GLEngineTest, PicksUseTheSharedHelperAndEndPickFrameAnswersTrue) {
    auto image = Image(200, 100);
    Zorv_OffscreenPort port(image.get());
    Zorv_GLEngine gl(&port);
    Zorv_Camera camera;
    gl.SetCamera(camera);
    gl.SetCullMode(0);
    gl.BeginPickFrame();
    gl.BeginPick(1);
    gl.Vertex(0, 0, 0);
    Zorv_Point hit;
    float depth = 0;
    EXPECT_TRUE(gl.PickPoint(Zorv_Point2D(102, 50), hit, depth));
    gl.BeginPick(1);
    gl.Vertex(0, 0, 0);
    EXPECT_FALSE(gl.PickPoint(Zorv_Point2D(102.1f, 50), hit, depth));
    EXPECT_TRUE(gl.EndPickFrame());
}

TEST_F(GLEngineTest, WindowContextClearedRedShowsInTheBackingImage) {
    HWND frame = CreateWindowExA(0, "ChildGLWindow", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (frame) DestroyWindow(frame);   // the class is registered by the first context
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    for (const char* name : {"FrameClass", "PopupWndClass", "PopupMenuWndClass"}) {
        wc.lpszClassName = name;
        RegisterClassA(&wc);
    }
    HWND top = CreateWindowExA(0, "FrameClass", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, nullptr,
                               nullptr, nullptr, nullptr);
    FW_GetWin32Globals().SetFrameWindow(top);
    {
        FWWindow window(0);
        window.CreateNativeWindow(FWRect(0, 0, 160, 120));
        ASSERT_NE(window.GetNativeHandle(), nullptr);
        Zorv_WindowPort port(&window);
        port.SetBounds(FWRect(20, 10, 100, 70));
        Zorv_GLEngine engine(&port);
        engine.SetBackground(Zorv_Color(1, 0, 0, 1));
        engine.BeginFrame();
        engine.BeginPass();
        engine.NextPass();
        engine.EndFrame();
        HWND child = GetTopWindow(window.GetNativeHandle());
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(Win32Test::BackingPixel(child, 5, 5) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(Win32Test::BackingPixel(child, 79, 59) & 0xFFFFFF, 0xFF0000u);
    }
    FW_GetWin32Globals().SetFrameWindow(nullptr);
}

TEST_F(GLEngineTest, PixelFormatChoiceExaminesEveryFormat) {
    PIXELFORMATDESCRIPTOR plain;
    plain.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER | PFD_GENERIC_FORMAT;
    plain.iPixelType = PFD_TYPE_RGBA, plain.cColorBits = 32, plain.cDepthBits = 16;
    PIXELFORMATDESCRIPTOR unusable = plain;
    unusable.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_BITMAP;
    PIXELFORMATDESCRIPTOR best = plain;
    best.cDepthBits = 24;
    bool accelerated = true;
    PIXELFORMATDESCRIPTOR chosen;
    GLLayerTest::SetPixelFormats({plain, unusable});
    EXPECT_EQ(GL_ChooseWindowPixelFormat(nullptr, chosen, accelerated), 1) << "a lone unaccelerated first format";
    EXPECT_FALSE(accelerated);
    GLLayerTest::SetPixelFormats({plain, unusable, best});
    EXPECT_EQ(GL_ChooseWindowPixelFormat(nullptr, chosen, accelerated), 3) << "the last format counts";
    GLLayerTest::SetPixelFormats({unusable});
    EXPECT_EQ(GL_ChooseWindowPixelFormat(nullptr, chosen, accelerated), 0);
    EXPECT_EQ(GL_ChooseBitmapPixelFormat(nullptr, 16, chosen), 0) << "colour bits differ";
    EXPECT_EQ(GL_ChooseBitmapPixelFormat(nullptr, 32, chosen), 1);
}

TEST_F(GLEngineTest, ImageContextsShareOneContextAndSkipRepeatedBinding) {
    auto first = Image(8, 8), second = Image(8, 8);
    GL_Context* a = GL_NewImageContext(first.get());
    GL_Context* b = GL_NewImageContext(second.get());
    a->MakeCurrent();
    const int calls = GLLayerTest::MakeCurrentCalls();
    a->MakeCurrent();
    EXPECT_EQ(GLLayerTest::MakeCurrentCalls(), calls);
    b->MakeCurrent();
    EXPECT_EQ(GLLayerTest::MakeCurrentCalls(), calls + 1);
    EXPECT_FALSE(GL_HasExtension("GL_EXT_compiled")) << "only a whole name counts";
    // Flush turns the rows over; twice restores them.
    const uint32_t marker = 0xFF123456u;
    std::memcpy(first->PixelAt(0, 0), &marker, 4);
    a->MakeCurrent();
    a->Flush();
    EXPECT_EQ(Pixel(*first, 0, 7), marker);
    a->Flush();
    EXPECT_EQ(Pixel(*first, 0, 0), marker);
    GL_DisposeContext(b);
    GL_DisposeContext(a);
    GL_DisposeContext(nullptr);
}

} // namespace
