// Draws the test scene (a lit sphere, a textured quad, lines, a line strip, a triangle strip and a fan)
// with engine 1 (software z-buffer) or 2 (OpenGL) into a PNG file, for looking at and for comparing the
// engines with an image tool: engine_draw <1|2> <out.png> [width height]
#include "animator/display/engine/ZorvGLEngine.h"
#include "animator/display/engine/ZorvPorts.h"
#include "animator/display/engine/ZorvZDepth.h"
#include "animator/display/engine/tests/EngineScene.h"
#include "animator/display/zbuffer/tests/ZBufferScene.h"
#include "framework/util/FWException.h"
#include "platform/win32/Win32Test.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    using namespace Engine3D;
    if (argc < 3) {
        std::fprintf(stderr, "usage: engine_draw <1|2> <out.png> [width height]\n");
        return 2;
    }
    const int type = std::atoi(argv[1]);
    const int width = argc > 4 ? std::atoi(argv[3]) : 320, height = argc > 4 ? std::atoi(argv[4]) : 240;
    if ((type != 1 && type != 2) || width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        std::fprintf(stderr, "engine_draw: engine 1 or 2, and a size up to 4096 x 4096\n");
        return 2;
    }
    Win32Test::UseBackend(Win32Test::BackendKind::Headless);
    Win32Test::Reset();
    ImageBuffer image(FWRect(0, 0, int16_t(width), int16_t(height)), 32, 0);
    Zorv_OffscreenPort port(&image);
    try {
        std::unique_ptr<Zorv_Engine> engine;
        if (type == kZorvOpenGLEngine)
            engine = std::make_unique<Zorv_GLEngine>(&port);
        else
            engine = std::make_unique<Zorv_ZDepth>(&port);
        std::vector<Zorv_Light> lights(1, Zorv_Light(kZorvDirectionalLight));
        lights[0].direction = Zorv_Point(-0.5f, -0.4f, -1.0f);
        std::unique_ptr<Zorv_TextureSource> texture(EngineScene::MakeChecker());
        EngineScene::Draw(*engine, lights, texture.get());
    } catch (const FWException& e) {
        std::fprintf(stderr, "engine_draw: %s\n", e.GetMessage());
        return 1;
    }
    if (!ZBScene_WritePngPixels(image.pixels, image.Width(), image.Height(), image.rowBytes, argv[2])) {
        std::fprintf(stderr, "engine_draw: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
