// Whole-region operations on the z-buffer's buffers: clears, the depth stipple, the snapshot and the
// accumulation buffer. Each touches only clipRect.
#include "animator/display/zbuffer/ZBuffer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The region in buffer rows and columns.
struct Region {
    int32_t firstRow, firstColumn, rows, columns;
};

bool RegionOf(const ZBufferContext* zb, Region* r) {
    r->firstRow = zb->clipRect.top - zb->originRect.top;
    r->firstColumn = zb->clipRect.left - zb->originRect.left;
    r->rows = zb->clipRect.bottom - zb->clipRect.top;
    r->columns = zb->clipRect.right - zb->clipRect.left;
    return r->rows > 0 && r->columns > 0;
}

template <typename T>
T* RowOf(T* buffer, int32_t rowBytes, int32_t row) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(buffer) + ptrdiff_t(row) * rowBytes);
}

size_t BufferBytes(int32_t rowBytes, int32_t height) { return size_t(rowBytes) * size_t(height) + 32; }

} // namespace

void ZB_ClearColorAndDepth(ZBufferContext* zb, float depth, uint32_t colorWord) {
    ZB_ClearDepth(zb, depth);
    ZB_ClearColor(zb, colorWord);
}

void ZB_ClearDepth(ZBufferContext* zb, float depth) {
    Region g;
    if (!zb || !zb->depthBuffer || !RegionOf(zb, &g)) return;
    for (int32_t i = 0; i < g.rows; ++i) {
        float* row = RowOf(zb->depthBuffer, zb->depthRowBytes, g.firstRow + i) + g.firstColumn;
        for (int32_t j = 0; j < g.columns; ++j) std::memcpy(row + j, &depth, sizeof depth);
    }
}

void ZB_ClearColor(ZBufferContext* zb, uint32_t colorWord) {
    Region g;
    if (!zb || !zb->colorBuffer || !RegionOf(zb, &g)) return;
    // The word with its bytes reversed: memory holds blue, green, red, alpha.
    const uint8_t pixel[4] = {uint8_t(colorWord >> 24), uint8_t(colorWord >> 16), uint8_t(colorWord >> 8),
                              uint8_t(colorWord)};
    for (int32_t i = 0; i < g.rows; ++i) {
        uint8_t* row = RowOf(zb->colorBuffer, zb->colorRowBytes, g.firstRow + i) + 4 * g.firstColumn;
        for (int32_t j = 0; j < g.columns; ++j) std::memcpy(row + 4 * j, pixel, 4);
    }
}

void ZB_ClearAccum(ZBufferContext* zb, uint32_t colorWord) {
    Region g;
    if (!zb || !zb->accumBuffer || !RegionOf(zb, &g)) return;
    const uint16_t value[4] = {uint16_t((colorWord & 0xFF) * 255), uint16_t(((colorWord >> 8) & 0xFF) * 255),
                               uint16_t(((colorWord >> 16) & 0xFF) * 255), uint16_t((colorWord >> 24) * 255)};
    for (int32_t i = 0; i < g.rows; ++i) {
        uint16_t* row = RowOf(zb->accumBuffer, zb->accumRowBytes, g.firstRow + i) + 4 * g.firstColumn;
        for (int32_t j = 0; j < g.columns; ++j) std::memcpy(row + 4 * j, value, sizeof value);
    }
}

void ZB_StippleDepth(ZBufferContext* zb, float depth, const uint8_t* pattern) {
    Region g;
    if (!zb || !zb->depthBuffer || !pattern || !RegionOf(zb, &g)) return;
    for (int32_t i = 0; i < g.rows; ++i) {
        float* row = RowOf(zb->depthBuffer, zb->depthRowBytes, g.firstRow + i) + g.firstColumn;
        const uint8_t* bits = pattern + (i % 32) * 4;
        for (int32_t j = 0; j < g.columns; ++j)
            if ((bits[(j / 8) % 4] >> (j % 8)) & 1) row[j] = depth;
    }
}

bool ZB_EnableSnapshot(ZBufferContext* zb) {
    if (!zb) return false;
    ZB_DisableSnapshot(zb);
    const int32_t height = zb->frameRect.height;
    zb->depthSnapshot = static_cast<float*>(std::malloc(BufferBytes(zb->depthRowBytes, height)));
    zb->colorSnapshot = static_cast<uint8_t*>(std::malloc(BufferBytes(zb->colorRowBytes, height)));
    if (!zb->depthSnapshot || !zb->colorSnapshot) {
        ZB_DisableSnapshot(zb);
        return false;
    }
    return true;
}

void ZB_DisableSnapshot(ZBufferContext* zb) {
    if (!zb) return;
    std::free(zb->depthSnapshot);
    std::free(zb->colorSnapshot);
    zb->depthSnapshot = nullptr;
    zb->colorSnapshot = nullptr;
}

namespace {

void CopyRegion(ZBufferContext* zb, bool save) {
    Region g;
    if (!zb || !zb->depthSnapshot || !zb->colorSnapshot || !zb->colorBuffer || !zb->depthBuffer ||
        !RegionOf(zb, &g))
        return;
    const size_t bytes = size_t(g.columns) * 4;
    for (int32_t i = 0; i < g.rows; ++i) {
        uint8_t* live = RowOf(zb->colorBuffer, zb->colorRowBytes, g.firstRow + i) + 4 * g.firstColumn;
        uint8_t* kept = RowOf(zb->colorSnapshot, zb->colorRowBytes, g.firstRow + i) + 4 * g.firstColumn;
        std::memcpy(save ? kept : live, save ? live : kept, bytes);
    }
    for (int32_t i = 0; i < g.rows; ++i) {
        float* live = RowOf(zb->depthBuffer, zb->depthRowBytes, g.firstRow + i) + g.firstColumn;
        float* kept = RowOf(zb->depthSnapshot, zb->depthRowBytes, g.firstRow + i) + g.firstColumn;
        std::memcpy(save ? kept : live, save ? live : kept, bytes);
    }
}

} // namespace

void ZB_SaveSnapshot(ZBufferContext* zb) { CopyRegion(zb, true); }
void ZB_RestoreSnapshot(ZBufferContext* zb) { CopyRegion(zb, false); }

bool ZB_EnableAccum(ZBufferContext* zb) {
    if (!zb) return false;
    ZB_DisableAccum(zb);
    zb->accumBuffer = static_cast<uint16_t*>(std::malloc(BufferBytes(zb->accumRowBytes, zb->frameRect.height)));
    return zb->accumBuffer != nullptr;
}

void ZB_DisableAccum(ZBufferContext* zb) {
    if (!zb) return;
    std::free(zb->accumBuffer);
    zb->accumBuffer = nullptr;
}

void ZB_Accumulate(ZBufferContext* zb, float factor) {
    Region g;
    if (!zb || !zb->accumBuffer || !zb->colorBuffer || !RegionOf(zb, &g)) return;
    // The weight is cut to a signed 16-bit value; sums wrap modulo 65536 on purpose.
    const int32_t w = int16_t(int32_t(std::trunc(factor * 256.0f)));
    for (int32_t i = 0; i < g.rows; ++i) {
        const uint8_t* pixel = RowOf(zb->colorBuffer, zb->colorRowBytes, g.firstRow + i) + 4 * g.firstColumn;
        uint16_t* acc = RowOf(zb->accumBuffer, zb->accumRowBytes, g.firstRow + i) + 4 * g.firstColumn;
        for (int32_t j = 0; j < g.columns; ++j, pixel += 4, acc += 4) {
            acc[0] = uint16_t(acc[0] + pixel[3] * w);   // alpha
            acc[1] = uint16_t(acc[1] + pixel[2] * w);   // red
            acc[2] = uint16_t(acc[2] + pixel[1] * w);   // green
            acc[3] = uint16_t(acc[3] + pixel[0] * w);   // blue
        }
    }
}

void ZB_ReturnAccum(ZBufferContext* zb) {
    Region g;
    if (!zb || !zb->accumBuffer || !zb->colorBuffer || !RegionOf(zb, &g)) return;
    for (int32_t i = 0; i < g.rows; ++i) {
        uint8_t* pixel = RowOf(zb->colorBuffer, zb->colorRowBytes, g.firstRow + i) + 4 * g.firstColumn;
        const uint16_t* acc = RowOf(zb->accumBuffer, zb->accumRowBytes, g.firstRow + i) + 4 * g.firstColumn;
        for (int32_t j = 0; j < g.columns; ++j, pixel += 4, acc += 4) {
            pixel[3] = uint8_t(acc[0] >> 8);
            pixel[2] = uint8_t(acc[1] >> 8);
            pixel[1] = uint8_t(acc[2] >> 8);
            pixel[0] = uint8_t(acc[3] >> 8);
        }
    }
}
