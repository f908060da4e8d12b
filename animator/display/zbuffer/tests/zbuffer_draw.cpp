// Test-only command: draws a scene text file through the z-buffer core and writes its colour buffer
// as PNG and its depth buffer as text. Usage: zbuffer_draw scene.txt out.png [depth.txt]
#include "animator/display/zbuffer/tests/ZBufferScene.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zbuffer_draw scene.txt out.png [depth.txt]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "zbuffer_draw: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    ZBufferScene scene;
    std::string error;
    if (!ZBScene_Draw(&scene, text.str(), &error)) {
        std::fprintf(stderr, "zbuffer_draw: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!ZBScene_WritePng(scene, argv[2]) || (argc > 3 && !ZBScene_WriteDepthText(scene, argv[3]))) {
        std::fprintf(stderr, "zbuffer_draw: cannot write the output\n");
        return 1;
    }
    return 0;
}
