// The z-buffer core against an independent rasteriser: the same flat-shaded scene drawn by the core and
// by Mesa's off-screen OpenGL must agree on every pixel away from edges (ImageMagick's pixel count of
// differences over the interior is 0); lines and points, which are all edge, must agree in ink.
#include "animator/display/zbuffer/tests/ZBufferScene.h"

#include <GL/osmesa.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Mesa keeps a few small records of the off-screen framebuffer until the process ends; they are its own.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }

namespace {

constexpr int kSize = 64;

struct Shape {
    int count;                 // 1 point, 2 line, 3 triangle
    uint8_t r, g, b;
    float v[3][3];
};

// Overlapping triangles at different depths, two lines and three points. Colours are whole bytes, so
// both renderers convert them without rounding differences. Points sit on whole pixel coordinates.
const Shape kScene[] = {
    {3, 200, 30, 30, {{4.3f, 5.1f, 5}, {50.7f, 12.2f, 5}, {20.4f, 47.9f, 5}}},
    {3, 30, 200, 30, {{30.2f, 3.3f, 3}, {60.6f, 40.5f, 3}, {14.9f, 30.8f, 3}}},
    {3, 30, 30, 200, {{8.8f, 58.4f, 4}, {40.1f, 20.7f, 4}, {59.3f, 61.2f, 4}}},
    {3, 240, 240, 20, {{24.5f, 24.5f, 8}, {44.5f, 26.1f, 1}, {30.2f, 44.9f, 8}}},   // sloped: crosses the others
    {2, 255, 255, 255, {{2.0f, 62.0f, 0.5f}, {61.0f, 50.0f, 0.5f}}},
    {2, 0, 255, 255, {{5.0f, 2.0f, 0.5f}, {12.0f, 60.0f, 0.5f}}},
    {1, 255, 0, 255, {{10, 50, 0.5f}}},
    {1, 255, 0, 255, {{55, 8, 0.5f}}},
    {1, 255, 0, 255, {{33, 33, 0.5f}}},
};

std::vector<uint8_t> DrawWithCore() {
    std::ostringstream text;
    text << "size " << kSize << " " << kSize << "\nclear 0 0 0\nshade 0\n";
    for (const Shape& s : kScene) {
        text << "color " << s.r / 255.0f << " " << s.g / 255.0f << " " << s.b / 255.0f << " 1\n";
        text << (s.count == 1 ? "point" : s.count == 2 ? "line" : "tri");
        for (int i = 0; i < s.count; ++i) text << " " << s.v[i][0] << " " << s.v[i][1] << " " << s.v[i][2];
        text << "\n";
    }
    ZBufferScene scene;
    std::string error;
    EXPECT_TRUE(ZBScene_Draw(&scene, text.str(), &error)) << error;
    return scene.pixels;   // B, G, R, A
}

std::vector<uint8_t> DrawWithMesa() {
    std::vector<uint8_t> rgba(kSize * kSize * 4, 0);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context) return {};
    if (!OSMesaMakeCurrent(context, rgba.data(), GL_UNSIGNED_BYTE, kSize, kSize)) {
        OSMesaDestroyContext(context);
        return {};
    }
    OSMesaPixelStore(OSMESA_Y_UP, 0);   // first row at the top, as in the core's buffer
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Pixel centres on whole eye coordinates, as the core samples them, and y downwards.
    glOrtho(-0.5, kSize - 0.5, kSize - 0.5, -0.5, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_FLAT);
    glDisable(GL_LIGHTING);
    for (const Shape& s : kScene) {
        glColor4ub(s.r, s.g, s.b, 255);
        glBegin(s.count == 1 ? GL_POINTS : s.count == 2 ? GL_LINES : GL_TRIANGLES);
        for (int i = 0; i < s.count; ++i) glVertex3f(s.v[i][0], s.v[i][1], -s.v[i][2]);   // GL looks along -z
        glEnd();
    }
    glFinish();
    OSMesaDestroyContext(context);
    return rgba;
}

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
}

TEST(ZBufferOracle, FlatSceneMatchesMesaAwayFromEdges) {
    const std::vector<uint8_t> core = DrawWithCore();
    const std::vector<uint8_t> mesa = DrawWithMesa();
    ASSERT_EQ(mesa.size(), size_t(kSize * kSize * 4)) << "no off-screen OpenGL context";
    // Mesa's image in the core's byte order (B, G, R, A).
    std::vector<uint8_t> mesaBgra(mesa.size());
    for (size_t i = 0; i < mesa.size(); i += 4) {
        mesaBgra[i] = mesa[i + 2];
        mesaBgra[i + 1] = mesa[i + 1];
        mesaBgra[i + 2] = mesa[i];
        mesaBgra[i + 3] = 255;
    }
    auto rgb = [](const std::vector<uint8_t>& image, int x, int y) {
        const uint8_t* p = &image[(size_t(y) * kSize + x) * 4];
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    };
    // Interior: the pixel and its eight neighbours have one colour in the core's image.
    std::vector<uint8_t> maskedCore(core.size(), 0), maskedMesa(core.size(), 0);
    int interior = 0, differing = 0;
    for (int y = 1; y < kSize - 1; ++y)
        for (int x = 1; x < kSize - 1; ++x) {
            bool uniform = true;
            for (int dy = -1; dy <= 1 && uniform; ++dy)
                for (int dx = -1; dx <= 1 && uniform; ++dx) uniform = rgb(core, x + dx, y + dy) == rgb(core, x, y);
            if (!uniform) continue;
            ++interior;
            const size_t at = (size_t(y) * kSize + x) * 4;
            for (int k = 0; k < 3; ++k) {
                maskedCore[at + k] = core[at + k];
                maskedMesa[at + k] = mesaBgra[at + k];
            }
            differing += rgb(core, x, y) != rgb(mesaBgra, x, y) ? 1 : 0;
        }
    EXPECT_GT(interior, kSize * kSize / 2);
    EXPECT_EQ(differing, 0);

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zbuffer_oracle_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string a = (dir / "core.png").string(), b = (dir / "mesa.png").string();
    ASSERT_TRUE(ZBScene_WritePngPixels(maskedCore.data(), kSize, kSize, kSize * 4, a));
    ASSERT_TRUE(ZBScene_WritePngPixels(maskedMesa.data(), kSize, kSize, kSize * 4, b));
    const std::string ae = RunCommand("compare -metric AE '" + a + "' '" + b + "' null: 2>&1");
    EXPECT_EQ(std::atoi(ae.c_str()), 0) << ae;
    EXPECT_FALSE(ae.empty());

    // Lines and points: the same pixels of each colour, give or take the rule at line ends and steps.
    std::map<uint32_t, int> coreInk, mesaInk;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            ++coreInk[rgb(core, x, y)];
            ++mesaInk[rgb(mesaBgra, x, y)];
        }
    for (uint32_t colour : {0xFFFFFFu, 0x00FFFFu}) {
        EXPECT_NEAR(coreInk[colour], mesaInk[colour], 3 + mesaInk[colour] / 10) << std::hex << colour;
        EXPECT_GT(coreInk[colour], 30);
    }
    EXPECT_EQ(coreInk[0xFF00FFu], 3);
    EXPECT_EQ(mesaInk[0xFF00FFu], 3);
    for (const auto& [x, y] : {std::pair{10, 50}, std::pair{55, 8}, std::pair{33, 33}})
        EXPECT_EQ(rgb(core, x, y), rgb(mesaBgra, x, y));
    std::filesystem::remove_all(dir);
}

} // namespace
