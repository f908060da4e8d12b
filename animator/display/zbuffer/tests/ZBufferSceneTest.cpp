// Text scenes drawn through the core: the PNG and depth output that lets results be looked at, and a
// lit sphere in the three lit shade modes, which must render the same picture run to run.
#include "animator/display/zbuffer/tests/ZBufferScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::filesystem::path TempDir(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ZBufferScene, WritesPngAndDepthText) {
    ZBufferScene scene;
    std::string error;
    ASSERT_TRUE(ZBScene_Draw(&scene,
                             "size 6 4\n"
                             "clear 0 0 1   # blue background\n"
                             "color 1 0 0 1\n"
                             "quad 0 0 2  4 0 2  4 2 2  0 2 2\n",
                             &error))
        << error;
    EXPECT_EQ(scene.drawn, 1);
    const auto dir = TempDir("zbuffer_scene");
    const auto png = dir / "scene.png", depth = dir / "depth.txt";
    ASSERT_TRUE(ZBScene_WritePng(scene, png.string()));
    ASSERT_TRUE(ZBScene_WriteDepthText(scene, depth.string()));
    // Rows 1 and 2, columns 1 to 4 are covered (the fill rule puts nothing on row 0 or column 0).
    EXPECT_EQ(ReadFile(depth), "inf inf inf inf inf inf\n"
                               "inf 2 2 2 2 inf\n"
                               "inf 2 2 2 2 inf\n"
                               "inf inf inf inf inf inf\n");
    // An independent reader of the PNG: ImageMagick's text dump of two pixels.
    const std::string command = "convert '" + png.string() + "' -crop 1x1+1+1 -depth 8 txt:- 2>&1; convert '" +
                                png.string() + "' -crop 1x1+0+0 -depth 8 txt:- 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    EXPECT_NE(out.find("#FF0000"), std::string::npos) << out;
    EXPECT_NE(out.find("#0000FF"), std::string::npos) << out;
    std::filesystem::remove_all(dir);
}

TEST(ZBufferScene, RejectsUnreadableStatementsNamingTheLine) {
    ZBufferScene scene;
    std::string error;
    EXPECT_FALSE(ZBScene_Draw(&scene, "size 8 8\ntri 1 2 3\n", &error));
    EXPECT_EQ(error, "line 2: tri needs 9 numbers");
    EXPECT_FALSE(ZBScene_Draw(&scene, "shade 7\n", &error));
    EXPECT_FALSE(ZBScene_Draw(&scene, "spin 1\n", &error));
    EXPECT_EQ(error, "line 1: unknown statement 'spin'");
}

// A UV sphere of radius 20 around (32, 32, 40) as quads with vertex normals, under a point light and a
// directional light, in shade mode `mode`.
std::string SphereScene(int mode) {
    std::ostringstream s;
    s << "size 64 64\nclear 0.1 0.1 0.1\nambient 0.1 0.1 0.1\nshade " << mode << "\n";
    s << "light point 10 5 0 1 0.9 0.8 1\nlight directional 1 -1 -1 0 0 0 0.3 0.3 0.6 1\n";
    s << "color 0.8 0.5 0.3 1\n";
    const int rings = 12, segments = 16;
    const double pi = 3.14159265358979;
    auto point = [&](int i, int j, double* p, double* n) {
        const double theta = pi * i / rings, phi = 2 * pi * j / segments;
        n[0] = std::sin(theta) * std::cos(phi);
        n[1] = std::cos(theta);
        n[2] = std::sin(theta) * std::sin(phi);
        p[0] = 32 + 20 * n[0];
        p[1] = 32 + 20 * n[1];
        p[2] = 40 + 20 * n[2];
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            double p[4][3], n[4][3];
            point(i, j, p[0], n[0]);
            point(i + 1, j, p[1], n[1]);
            point(i + 1, j + 1, p[2], n[2]);
            point(i, j + 1, p[3], n[3]);
            // One normal per face: the scene format carries the current normal, so use the face's mean.
            s << "normal " << (n[0][0] + n[2][0]) / 2 << " " << (n[0][1] + n[2][1]) / 2 << " "
              << (n[0][2] + n[2][2]) / 2 << "\nquad";
            for (auto& v : p) s << " " << v[0] << " " << v[1] << " " << v[2];
            s << "\n";
        }
    return s.str();
}

TEST(ZBufferScene, LitSphereRendersTheSameRunToRun) {
    std::vector<uint8_t> images[3];
    for (int mode = 1; mode <= 3; ++mode) {
        ZBufferScene first, second;
        std::string error;
        ASSERT_TRUE(ZBScene_Draw(&first, SphereScene(mode), &error)) << error;
        ASSERT_TRUE(ZBScene_Draw(&second, SphereScene(mode), &error)) << error;
        EXPECT_EQ(first.pixels, second.pixels) << "shade mode " << mode;
        EXPECT_GT(first.drawn, 50);
        // The middle of the sphere is lit; the corner keeps the background.
        const uint8_t* centre = &first.pixels[(32 * 64 + 32) * 4];
        const uint8_t* corner = &first.pixels[0];
        EXPECT_GT(centre[2], 60) << mode;
        EXPECT_EQ(corner[2], 26) << mode;   // the clear colour 0.1, as a byte rounded
        images[mode - 1] = first.pixels;
    }
    EXPECT_NE(images[0], images[2]);   // per-pixel lighting is not flat shading
}

} // namespace
