// Test support: draws a small text list of eye-space primitives and state through the z-buffer core,
// and writes the colour buffer as PNG and the depth buffer as text, so results can be looked at.
//
// One statement a line, '#' starts a comment, colours are 0..1:
//   size W H                      canvas (first statement; default 64 x 64)
//   ortho                         orthographic, eye x, y = pixel column, row (the default)
//   perspective NEAR FOCAL        perspective with the drawing origin in the middle of the canvas
//   clear R G B                   colour and depth (+infinity)
//   shade 0|1|2|3                 the engine's shade modes (unlit flat, flat, smooth, per pixel)
//   cull 0|1|2  depth F  blend B  width W  ambient R G B
//   light point|directional|spot|camera X Y Z [TX TY TZ] R G B INTENSITY [FALLOFF]
//   color R G B A                 primitive colour of what follows
//   normal X Y Z                  vertex normal of what follows (turns vertex normals on)
//   point X Y Z | line X Y Z X Y Z | tri X Y Z X Y Z X Y Z | quad (four points)
#pragma once

#include "animator/display/zbuffer/ZBuffer.h"

#include <string>
#include <vector>

struct ZBufferScene {
    int32_t width = 64, height = 64;
    std::vector<uint8_t> pixels;   // B, G, R, A rows of width * 4 bytes
    ZBufferContext* zb = nullptr;
    std::vector<ZBufferLight> lights;
    int32_t drawn = 0;             // primitives the core reported as drawn

    ZBufferScene() = default;
    ~ZBufferScene();
    ZBufferScene(const ZBufferScene&) = delete;
    ZBufferScene& operator=(const ZBufferScene&) = delete;
};

// Runs the statements; false with a message naming the line when one cannot be read.
bool ZBScene_Draw(ZBufferScene* scene, const std::string& text, std::string* error);
// An 8-bit RGBA PNG of the colour buffer (uncompressed deflate blocks; no library needed).
bool ZBScene_WritePng(const ZBufferScene& scene, const std::string& path);
bool ZBScene_WritePngPixels(const uint8_t* bgra, int32_t width, int32_t height, int32_t rowBytes,
                            const std::string& path);
// One line per row, the depth of each pixel ("inf" where cleared), separated by spaces.
bool ZBScene_WriteDepthText(const ZBufferScene& scene, const std::string& path);
