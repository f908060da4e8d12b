// Pixels per second of each z-buffer rasteriser at 640 x 480, drawing a stack of screen-filling
// triangles front to back (hidden fragments cost only the depth test) and back to front.
#include "animator/display/zbuffer/ZBuffer.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480, kLayers = 8;

enum Rasteriser { kFlat, kFlatTextured, kSmooth, kSmoothTextured, kPerPixel, kLines, kPoints };

void Run(benchmark::State& state) {
    const auto which = Rasteriser(state.range(0));
    const bool frontToBack = state.range(1) != 0;
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    IntRect rect;
    PixelRect_Set(&rect, 0, 0, kWidth, kHeight);
    ZBufferContext* zb = ZB_Create(&rect, pixels.data(), kWidth * 4);
    static const uint8_t texels[4 * 4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255};
    float table[256];
    for (int i = 0; i < 256; ++i) table[i] = float(i) / 255.0f;
    ZBufferTexture texture{};
    for (int i = 0; i < 16; i += 5) texture.matrix[i] = 1.0;
    texture.scale[0] = texture.scale[1] = 4.0f;
    texture.opacity = 1.0f;
    texture.wrapFlags = kWrapRepeatU | kWrapRepeatV;
    texture.sampleFlags = kSampleTables;
    texture.mapping = 1;
    texture.texelRowBytes = 16;
    texture.alphaTable = texture.channelTable0 = texture.channelTable1 = texture.channelTable2 = table;
    texture.texels = texels;
    PixelRect_Set(&texture.texelRect, 0, 0, 4, 4);
    ZBufferLight light{};
    light.position[0] = 320;
    light.position[1] = 240;
    light.position[2] = -100;
    light.colorBytes[1] = light.colorBytes[2] = light.colorBytes[3] = 255;
    light.intensity = 1;
    ZB_SetLights(zb, 1, &light);
    switch (which) {
    case kFlat: case kLines: case kPoints: ZB_SetShading(zb, 0, 0, 1, 0); break;
    case kFlatTextured: ZB_SetShading(zb, 0, 0, 1, 0); ZB_SetTexture(zb, &texture, 0); break;
    case kSmooth: ZB_SetShading(zb, 0, 1, 0, 0); ZB_SetVertexData(zb, 0, 1); break;
    case kSmoothTextured: ZB_SetShading(zb, 0, 1, 0, 0); ZB_SetVertexData(zb, 0, 1); ZB_SetTexture(zb, &texture, 0); break;
    case kPerPixel: ZB_SetShading(zb, 1, 0, 0, 0); break;
    }
    int64_t fragments = 0;
    for (auto _ : state) {
        ZB_ClearColorAndDepth(zb, std::numeric_limits<float>::infinity(), 0);
        for (int layer = 0; layer < kLayers; ++layer) {
            const float z = float(frontToBack ? 10 + layer : 10 + kLayers - layer);
            ZBufferPrimitive p{};
            p.color[0] = p.color[1] = p.color[2] = p.color[3] = 1.0f;
            auto put = [&](float x, float y, float red) {
                ZBufferVertex& v = p.vertices[p.vertexCount++];
                v.eyeX = x;
                v.eyeY = y;
                v.eyeZ = z;
                v.texS = x / 64;
                v.texT = y / 64;
                v.red = red;
                v.green = v.blue = v.alpha = 1.0f;
            };
            if (which == kLines) {
                for (int row = 0; row < kHeight; ++row) {
                    p.vertexCount = 0;
                    put(0, float(row), 1);
                    put(kWidth - 1, float(row) + 0.5f, 0);
                    ZB_DrawPrimitive(zb, &p);
                }
                fragments += int64_t(kWidth) * kHeight;
            } else if (which == kPoints) {
                for (int row = 0; row < kHeight; row += 4)
                    for (int column = 0; column < kWidth; column += 4) {
                        p.vertexCount = 0;
                        put(float(column), float(row), 1);
                        ZB_DrawPrimitive(zb, &p);
                    }
                fragments += int64_t(kWidth / 4) * (kHeight / 4);
            } else {
                put(-1, -1, 1);
                put(kWidth * 2, -1, 0);
                put(-1, kHeight * 2, 0.5f);
                ZB_DrawPrimitive(zb, &p);
                fragments += int64_t(kWidth) * kHeight;
            }
        }
    }
    state.counters["pixels/s"] = benchmark::Counter(double(fragments), benchmark::Counter::kIsRate);
    ZB_Destroy(zb);
}

BENCHMARK(Run)
    ->ArgNames({"rasteriser", "frontToBack"})
    ->ArgsProduct({{kFlat, kFlatTextured, kSmooth, kSmoothTextured, kPerPixel, kLines, kPoints}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
