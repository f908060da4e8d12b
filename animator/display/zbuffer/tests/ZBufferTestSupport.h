// Shared fixtures of the z-buffer tests: a context over an image of its own, and primitive builders.
#pragma once

#include "animator/display/zbuffer/ZBuffer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// A context over a w x h colour image with 32 spare bytes per row, so row bytes differ from 4w.
struct TestCanvas {
    int32_t width, height, rowBytes;
    std::vector<uint8_t> pixels;
    ZBufferContext* zb = nullptr;

    TestCanvas(int32_t w, int32_t h, int32_t left = 0, int32_t top = 0)
        : width(w), height(h), rowBytes(w * 4 + 32), pixels(size_t(rowBytes) * h + 32, 0) {
        IntRect rect;
        PixelRect_Set(&rect, left, top, left + w, top + h);
        zb = ZB_Create(&rect, pixels.data(), rowBytes);
    }
    ~TestCanvas() { ZB_Destroy(zb); }
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    uint8_t* Pixel(int32_t column, int32_t row) { return pixels.data() + size_t(row) * rowBytes + 4 * column; }
    float& Depth(int32_t column, int32_t row) {
        return *reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(zb->depthBuffer) + size_t(row) * zb->depthRowBytes +
                                         4 * size_t(column));
    }
    // Clears colour to the word and depth to +infinity over the whole context.
    void Clear(uint32_t colorWord = 0) {
        ZB_ClearColorAndDepth(zb, std::numeric_limits<float>::infinity(), colorWord);
    }
    std::vector<float> DepthCopy() {
        std::vector<float> out;
        for (int32_t r = 0; r < height; ++r)
            for (int32_t c = 0; c < width; ++c) out.push_back(Depth(c, r));
        return out;
    }
};

inline ZBufferVertex EyeVertex(float x, float y, float z) {
    ZBufferVertex v{};
    v.eyeX = x;
    v.eyeY = y;
    v.eyeZ = z;
    v.red = v.green = v.blue = v.alpha = 1.0f;
    return v;
}

inline ZBufferPrimitive MakePrimitive(std::initializer_list<ZBufferVertex> vertices, float r = 1, float g = 1,
                                      float b = 1, float a = 1) {
    ZBufferPrimitive p{};
    p.color[0] = r;
    p.color[1] = g;
    p.color[2] = b;
    p.color[3] = a;
    for (const ZBufferVertex& v : vertices) p.vertices[p.vertexCount++] = v;
    return p;
}
