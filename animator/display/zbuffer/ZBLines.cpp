// One-pixel line and point rasterisers of the z-buffer core. Lines are never culled.
#include "animator/display/zbuffer/ZBInternal.h"

using namespace zbinternal;

LineWalk zbinternal::StartLine(const ZBufferPrimitive* prim, const IntRect* box) {
    LineWalk w{};
    w.upper = &prim->vertices[0];
    w.lower = &prim->vertices[1];
    if (w.lower->screenY < w.upper->screenY) {
        w.upper = &prim->vertices[1];
        w.lower = &prim->vertices[0];
    }
    if (w.upper->screenX <= w.lower->screenX) {
        w.column = box->left;
        w.dx = box->right - 1 - box->left;
    } else {
        w.column = box->right - 1;
        w.dx = box->left - (box->right - 1);
    }
    w.row = box->top;
    w.dy = box->bottom - 1 - box->top;
    const int32_t adx = w.dx < 0 ? -w.dx : w.dx;
    const int32_t n = adx > w.dy ? adx : w.dy;
    w.factor = n > 0 ? 1.0f / float(n) : 0.0f;
    return w;
}

namespace {

void SetupSlots(const ZBufferContext* zb, const LineWalk& w, uint32_t carry, ZBufferInterpolant slots[kSlotCount]) {
    for (int s = 0; s < kSlotCount; ++s) {
        if (!Carries(carry, s)) {
            slots[s] = ZBufferInterpolant{0.0f, 0.0f};
            continue;
        }
        const float q0 = SlotOf(zb, w.upper, s), q1 = SlotOf(zb, w.lower, s);
        slots[s].value = q0;
        slots[s].step = (q1 - q0) * w.factor;
    }
}

void StepSlots(ZBufferInterpolant slots[kSlotCount]) {
    for (int s = 0; s < kSlotCount; ++s) slots[s].value += slots[s].step;
}

bool Drawable(const ZBufferContext* zb, const ZBufferPrimitive* prim, const IntRect* box) {
    return zb && prim && box && zb->depthBuffer && zb->colorBuffer && prim->vertexCount >= 2 && box->width > 0 &&
           box->height > 0;
}

} // namespace

void ZB_ShadeLinePixel(ZBufferContext* zb, ZBufferLineState* state, float* depthCell, uint8_t* pixel, float column,
                       float row, float depth) {
    if (!zb || !state || !depthCell || !pixel) return;
    if (ZB_DepthPasses(zb->depthFunc, depth, *depthCell)) {
        *depthCell = depth;
        EyeFromScreen(zb, column, row, depth);
        if (zb->vertexNormals) NormalFromSlots(zb, state->slots);
        float c[4];
        BaseColor(zb, state->color, state->slots, c);
        if (zb->textured) {
            float texel[4];
            TexelAt(zb, state->slots, texel);
            TextureBeforeLighting(zb, texel, c, true);
        } else {
            ZB_ShadePoint(zb, c);
        }
        if (zb->fogOn) ZB_ApplyFog(zb, c);
        ZB_WriteColor(zb->blendMode, pixel, c[3], c[0], c[1], c[2]);
    }
    StepSlots(state->slots);
}

void ZB_DrawLinePerPixel(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* box) {
    if (!Drawable(zb, prim, box)) return;
    ZB_FaceNormal(zb, prim);
    uint32_t carry = (zb->vertexNormals ? kCarryNormal : 0u) | (zb->vertexColors ? kCarryColor : 0u);
    if (zb->textured) {
        zb->texCoordsPerPixel = ZB_TextureCoords(zb, prim);
        carry |= kCarryTexture;
    }
    const LineWalk walk = StartLine(prim, box);
    ZBufferLineState state;
    SetupSlots(zb, walk, carry, state.slots);
    for (int k = 0; k < 4; ++k) state.color[k] = prim->color[k];
    float depth = float(walk.upper->depth);
    const float depthStep = float(walk.lower->depth - walk.upper->depth) * walk.factor;
    WalkLine(walk, [&](int32_t column, int32_t row) {
        ZB_ShadeLinePixel(zb, &state, DepthCell(zb, column, row), ColorPixel(zb, column, row), float(column),
                          float(row), depth);
        depth += depthStep;
    });
}

void ZB_DrawLineSmooth(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* box) {
    if (!Drawable(zb, prim, box)) return;
    const LineWalk walk = StartLine(prim, box);
    ZBufferInterpolant slots[kSlotCount];
    SetupSlots(zb, walk, kCarryColor, slots);
    float depth = float(walk.upper->depth);
    const float depthStep = float(walk.lower->depth - walk.upper->depth) * walk.factor;
    WalkLine(walk, [&](int32_t column, int32_t row) {
        float* cell = DepthCell(zb, column, row);
        if (ZB_DepthPasses(zb->depthFunc, depth, *cell)) {
            *cell = depth;
            ZB_WriteColor(zb->blendMode, ColorPixel(zb, column, row), slots[kSlotAlpha].value, slots[kSlotRed].value,
                          slots[kSlotGreen].value, slots[kSlotBlue].value);
        }
        depth += depthStep;
        StepSlots(slots);
    });
}

void ZB_DrawLineFlat(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* box) {
    if (!Drawable(zb, prim, box)) return;
    const bool lazy = zb->flatShading && !zb->perVertexLighting;
    bool lit = false;
    uint8_t bytes[4] = {255, ZB_ColorByte(prim->color[0]), ZB_ColorByte(prim->color[1]), ZB_ColorByte(prim->color[2])};
    const LineWalk walk = StartLine(prim, box);
    float depth = float(walk.upper->depth);
    const float depthStep = float(walk.lower->depth - walk.upper->depth) * walk.factor;
    WalkLine(walk, [&](int32_t column, int32_t row) {
        float* cell = DepthCell(zb, column, row);
        if (ZB_DepthPasses(zb->depthFunc, depth, *cell)) {
            *cell = depth;
            if (lazy && !lit) {
                lit = true;
                ZB_FaceColor(zb, prim);
                bytes[0] = ZB_ColorByte(prim->color[3]);
                bytes[1] = ZB_ColorByte(prim->color[0]);
                bytes[2] = ZB_ColorByte(prim->color[1]);
                bytes[3] = ZB_ColorByte(prim->color[2]);
            }
            ZB_WriteColorBytes(zb->blendMode, ColorPixel(zb, column, row), bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        depth += depthStep;
    });
}

bool ZB_PixelNormal(ZBufferContext* zb, ZBufferPrimitive* prim) {
    if (!zb || !prim) return false;
    ZBufferVertex& v = prim->vertices[0];
    bool usable = false;
    if (zb->vertexNormals && (v.normalX != 0.0f || v.normalY != 0.0f || v.normalZ != 0.0f)) {
        const bool away = zb->perspective ? v.normalX * v.eyeX + v.normalY * v.eyeY + v.normalZ * v.eyeZ > 0.0f
                                          : v.normalZ > 0.0f;
        if (away) {
            v.normalX = -v.normalX;
            v.normalY = -v.normalY;
            v.normalZ = -v.normalZ;
        }
        zb->eyeNormal[0] = v.normalX;
        zb->eyeNormal[1] = v.normalY;
        zb->eyeNormal[2] = v.normalZ;
        usable = true;
    } else {
        zb->eyeNormal[0] = 0.0f;
        zb->eyeNormal[1] = 0.0f;
        zb->eyeNormal[2] = 1.0f;
    }
    zb->backFacing = 0;
    if (zb->vertexColors && zb->colorIsEmission) {
        v.red += zb->lightAmbient[0];
        v.green += zb->lightAmbient[1];
        v.blue += zb->lightAmbient[2];
    }
    if (zb->surfaceFlags & 0x80)
        for (int k = 0; k < 4; ++k) prim->color[k] = zb->materialColor[k];
    return usable;
}

bool ZB_PixelVisible(ZBufferContext* zb, const ZBufferPrimitive* prim) {
    if (!zb || !prim) return false;
    const ZBufferVertex& v = prim->vertices[0];
    const bool hasNormal = zb->vertexNormals && (v.normalX != 0.0f || v.normalY != 0.0f || v.normalZ != 0.0f);
    const float z = hasNormal ? v.normalZ : zb->eyeNormal[2];
    return !(zb->cullEnabled && zb->cullFacing == (z > 0.0f ? 1u : 0u));
}

void ZB_DrawPixel(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* box) {
    if (!zb || !prim || !box || !zb->depthBuffer || !zb->colorBuffer || prim->vertexCount < 1) return;
    float* cell = DepthCell(zb, box->left, box->top);
    const float depth = float(prim->vertices[0].depth);
    if (!ZB_DepthPasses(zb->depthFunc, depth, *cell)) return;
    const bool usable = ZB_PixelNormal(zb, prim);
    if (!ZB_PixelVisible(zb, prim)) return;
    const ZBufferVertex& v = prim->vertices[0];
    float c[4] = {prim->color[0], prim->color[1], prim->color[2], prim->color[3]};
    if (zb->vertexColors) {
        if (zb->colorIsEmission) {
            zb->selfIllumination[0] = v.red;
            zb->selfIllumination[1] = v.green;
            zb->selfIllumination[2] = v.blue;
        } else {
            c[0] = v.red;
            c[1] = v.green;
            c[2] = v.blue;
            c[3] = v.alpha;
        }
    }
    zb->eyePos[0] = v.eyeX;
    zb->eyePos[1] = v.eyeY;
    zb->eyePos[2] = v.eyeZ;
    if (zb->textured) {
        float u = v.texU, w = v.texV;
        // The point's own answer is used here; the context's per-primitive flag is left as it was.
        if (ZB_TextureCoords(zb, prim))
            ZB_MapTextureCoords(&zb->texture, zb->texture.mapping, v.texS, v.texT, v.texR, &u, &w);
        else {
            u = v.texU;
            w = v.texV;
        }
        float texel[4];
        ZB_SampleTexture(zb, texel, u, w);
        if (zb->textureDecal || zb->perPixelLighting) {
            TextureBeforeLighting(zb, texel, c, usable);
        } else {
            if (usable) ZB_ShadePoint(zb, c);
            const float coverage = texel[0];
            if (coverage > 0.0f)
                for (int k = 0; k < 3; ++k)
                    c[k] = coverage == 1.0f ? texel[k + 1] * c[k] : c[k] + coverage * (texel[k + 1] * c[k] - c[k]);
        }
    } else if (usable) {
        ZB_ShadePoint(zb, c);
    }
    if (zb->fogOn) ZB_ApplyFog(zb, c);
    const uint8_t alpha = ZB_ColorByte(c[3]);
    *cell = depth;
    ZB_WriteColorBytes(zb->blendMode, ColorPixel(zb, box->left, box->top), alpha, ZB_ColorByte(c[0]),
                       ZB_ColorByte(c[1]), ZB_ColorByte(c[2]));
}
