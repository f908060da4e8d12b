// Helpers shared by the rasterisers of the z-buffer core; not part of its interface.
#pragma once

#include "animator/display/zbuffer/ZBuffer.h"

namespace zbinternal {

// Which interpolants an edge, span or line state carries.
inline constexpr uint32_t kCarryNormal = 1;
inline constexpr uint32_t kCarryColor = 2;
inline constexpr uint32_t kCarryTexture = 4;

bool Carries(uint32_t carry, int slot);
// The value of one slot at a vertex: texture slots read s, t, r while coordinates are made per pixel.
float SlotOf(const ZBufferContext* zb, const ZBufferVertex* v, int slot);

// Fragment steps: eye position from a pixel and its depth; the normalised interpolated normal (kept
// as it is when the interpolated normal has no length); the base colour (red, green, blue, alpha);
// the texel under the interpolated coordinates; the two texel combination rules.
void EyeFromScreen(ZBufferContext* zb, float x, float y, float depth);
void NormalFromSlots(ZBufferContext* zb, const ZBufferInterpolant* slots);
void BaseColor(ZBufferContext* zb, const float primColor[4], const ZBufferInterpolant* slots, float c[4]);
void TexelAt(ZBufferContext* zb, const ZBufferInterpolant* slots, float sample[4]);
void TextureBeforeLighting(ZBufferContext* zb, const float texel[4], float c[3], bool lightIt);
void TextureAfterColor(const ZBufferContext* zb, const float texel[4], float c[3]);

float* DepthCell(const ZBufferContext* zb, int32_t column, int32_t row);
uint8_t* ColorPixel(const ZBufferContext* zb, int32_t column, int32_t row);
int32_t VertexCount(const ZBufferPrimitive* prim);

// The one-pixel line walk of a clipped line box, from the end pixel of the upper end U to that of the
// lower end L; `factor` is 1/n of the n steps (0 for a single pixel).
struct LineWalk {
    const ZBufferVertex* upper;
    const ZBufferVertex* lower;
    int32_t column, row, dx, dy;
    float factor;
};

LineWalk StartLine(const ZBufferPrimitive* prim, const IntRect* box);

// visit(column, row) for every pixel in walking order; the caller steps its interpolants after each.
template <typename Visit>
void WalkLine(const LineWalk& walk, Visit visit) {
    int32_t column = walk.column, row = walk.row;
    const int32_t dx = walk.dx, dy = walk.dy;
    const int32_t adx = dx < 0 ? -dx : dx;
    const int32_t sx = dx < 0 ? -1 : 1;
    if (dy == 0) {
        for (int32_t i = 0; i <= adx; ++i, column += sx) visit(column, row);
    } else if (dx == 0) {
        for (int32_t i = 0; i <= dy; ++i, ++row) visit(column, row);
    } else if (adx > dy) {
        int32_t e = 0;
        for (int32_t i = 0; i <= adx; ++i) {
            visit(column, row);
            column += sx;
            e -= dy;
            if (e < 0) {
                ++row;
                e += adx;
            }
        }
    } else {
        int32_t e = 0;
        for (int32_t i = 0; i <= dy; ++i) {
            visit(column, row);
            ++row;
            e -= adx;
            if (e < 0) {
                column += sx;
                e += dy;
            }
        }
    }
}

} // namespace zbinternal
