// Polygon rasterisers of the z-buffer core: the fragment steps they share, edge and span walking,
// and the per-pixel-lit, smooth and flat polygon fills.
//
// Sections: fragment steps; edge and span walking; the polygon frame; the five rasterisers.
#include "animator/display/zbuffer/ZBuffer.h"
#include "animator/display/zbuffer/ZBInternal.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------------
// Fragment steps

bool ZB_DepthPasses(uint32_t depthFunc, float f, float s) {
    switch (depthFunc) {
    case 0: return false;
    case 1: return true;
    case 2: return f == s;
    case 3: return f != s;
    case 4: return f > s;
    case 5: return f >= s;
    case 7: return f <= s;
    default: return f < s;
    }
}

uint8_t ZB_ColorByte(float c) {
    const float scaled = c * 255.5f;
    if (!(scaled > 0.0f)) return 0;   // also NaN
    if (scaled >= 255.0f) return 255;
    return uint8_t(scaled);
}

void ZB_WriteColor(uint32_t blendMode, uint8_t* pixel, float alpha, float red, float green, float blue) {
    if (!pixel) return;
    const float c[3] = {blue, green, red};   // memory order
    for (int i = 0; i < 3; ++i) {
        const float d = float(pixel[i]) * kZBByteToFloat;
        if (blendMode == 1) {
            const float s = d + c[i];
            pixel[i] = s > 1.0f ? 255 : ZB_ColorByte(s);
        } else if (blendMode == 2) {
            pixel[i] = ZB_ColorByte(d * (1.0f - alpha) + c[i] * alpha);
        } else {
            pixel[i] = ZB_ColorByte(c[i]);
        }
    }
    pixel[3] = 255;
}

void ZB_WriteColorBytes(uint32_t blendMode, uint8_t* pixel, uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
    if (!pixel) return;
    const uint8_t c[3] = {blue, green, red};
    if (blendMode == 1) {
        for (int i = 0; i < 3; ++i) {
            const float s = float(pixel[i]) * kZBByteToFloat + float(c[i]) * kZBByteToFloat;
            pixel[i] = s > 1.0f ? 255 : ZB_ColorByte(s);
        }
        pixel[3] = 255;
    } else if (blendMode == 2) {
        for (int i = 0; i < 3; ++i) pixel[i] = uint8_t((pixel[i] * (255 - alpha) + c[i] * alpha) / 255);
        pixel[3] = 255;
    } else {
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
        pixel[3] = alpha;
    }
}

namespace zbinternal {

void EyeFromScreen(ZBufferContext* zb, float x, float y, float depth) {
    if (zb->perspective) {
        const float z = -1.0f / depth;
        const float k = z * zb->focalScaleInv;
        if (zb->viewportMapped) {
            x = k * (x - zb->viewOffsetX) * zb->viewScaleXInv;
            y = k * (y - zb->viewOffsetY) * zb->viewScaleYInv;
        } else {
            x = k * x;
            y = k * y;
        }
        zb->eyePos[2] = z;
    } else {
        if (zb->viewportMapped) {
            x = (x - zb->viewOffsetX) * zb->viewScaleXInv;
            y = (y - zb->viewOffsetY) * zb->viewScaleYInv;
        }
        zb->eyePos[2] = depth;
    }
    zb->eyePos[0] = x;
    zb->eyePos[1] = y;
}

void NormalFromSlots(ZBufferContext* zb, const ZBufferInterpolant* slots) {
    const float nx = slots[kSlotNormalX].value, ny = slots[kSlotNormalY].value, nz = slots[kSlotNormalZ].value;
    const float length2 = nx * nx + ny * ny + nz * nz;
    if (!(length2 > 0.0f)) return;   // no direction: the face normal stays
    const float k = 1.0f / std::sqrt(length2);
    zb->eyeNormal[0] = nx * k;
    zb->eyeNormal[1] = ny * k;
    zb->eyeNormal[2] = nz * k;
}

void BaseColor(ZBufferContext* zb, const float primColor[4], const ZBufferInterpolant* slots, float c[4]) {
    c[0] = primColor[0];
    c[1] = primColor[1];
    c[2] = primColor[2];
    c[3] = primColor[3];
    if (!zb->vertexColors) return;
    if (zb->colorIsEmission) {
        zb->selfIllumination[0] = slots[kSlotRed].value;
        zb->selfIllumination[1] = slots[kSlotGreen].value;
        zb->selfIllumination[2] = slots[kSlotBlue].value;
    } else {
        c[0] = slots[kSlotRed].value;
        c[1] = slots[kSlotGreen].value;
        c[2] = slots[kSlotBlue].value;
        c[3] = slots[kSlotAlpha].value;
    }
}

void TexelAt(ZBufferContext* zb, const ZBufferInterpolant* slots, float sample[4]) {
    float u = slots[kSlotTexU].value, v = slots[kSlotTexV].value;
    if (zb->texCoordsPerPixel)
        ZB_MapTextureCoords(&zb->texture, zb->texture.mapping, slots[kSlotTexU].value, slots[kSlotTexV].value,
                            slots[kSlotTexR].value, &u, &v);
    ZB_SampleTexture(zb, sample, u, v);
}

void TextureBeforeLighting(ZBufferContext* zb, const float texel[4], float c[3], bool lightIt) {
    const float coverage = texel[0];
    if (zb->textureDecal) {
        if (coverage == 1.0f) {
            for (int k = 0; k < 3; ++k) c[k] = texel[k + 1];
            return;
        }
        if (lightIt) ZB_ShadePoint(zb, c);
        if (coverage > 0.0f)
            for (int k = 0; k < 3; ++k) c[k] = c[k] + coverage * (texel[k + 1] - c[k]);
        return;
    }
    if (coverage > 0.0f) {
        for (int k = 0; k < 3; ++k) c[k] = coverage == 1.0f ? texel[k + 1] : c[k] + coverage * (texel[k + 1] - c[k]);
    }
    if (lightIt) ZB_ShadePoint(zb, c);
}

void TextureAfterColor(const ZBufferContext* zb, const float texel[4], float c[3]) {
    const float coverage = texel[0];
    if (coverage == 0.0f) return;
    for (int k = 0; k < 3; ++k) {
        float t = zb->textureDecal ? texel[k + 1] : texel[k + 1] * c[k];
        if (coverage != 1.0f) t = c[k] + coverage * (t - c[k]);
        c[k] = t;
    }
}

float* DepthCell(const ZBufferContext* zb, int32_t column, int32_t row) {
    return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(zb->depthBuffer) +
                                    ptrdiff_t(row - zb->originRect.top) * zb->depthRowBytes) +
           (column - zb->originRect.left);
}

uint8_t* ColorPixel(const ZBufferContext* zb, int32_t column, int32_t row) {
    return zb->colorBuffer + ptrdiff_t(row - zb->originRect.top) * zb->colorRowBytes +
           4 * ptrdiff_t(column - zb->originRect.left);
}

int32_t VertexCount(const ZBufferPrimitive* prim) {
    return prim->vertexCount < 0 ? 0 : (prim->vertexCount > kZBufferMaxVertices ? kZBufferMaxVertices : prim->vertexCount);
}

float SlotOf(const ZBufferContext* zb, const ZBufferVertex* v, int slot) {
    switch (slot) {
    case kSlotNormalX: return v->normalX;
    case kSlotNormalY: return v->normalY;
    case kSlotNormalZ: return v->normalZ;
    case kSlotAlpha: return v->alpha;
    case kSlotRed: return v->red;
    case kSlotGreen: return v->green;
    case kSlotBlue: return v->blue;
    case kSlotTexU: return zb->texCoordsPerPixel ? v->texS : v->texU;
    case kSlotTexV: return zb->texCoordsPerPixel ? v->texT : v->texV;
    default: return zb->texCoordsPerPixel ? v->texR : 0.0f;
    }
}

bool Carries(uint32_t carry, int slot) {
    if (slot <= kSlotNormalZ) return carry & kCarryNormal;
    if (slot <= kSlotBlue) return carry & kCarryColor;
    return carry & kCarryTexture;
}

} // namespace zbinternal

using namespace zbinternal;

// ---------------------------------------------------------------------------------------------------
// Edge and span walking

namespace {

// Points and lines become four-cornered polygons in slots 0 to 3 (the vertex count stays 1 or 2). Every
// variant copies the ends' attributes into the corners, so the flat textured fill of a widened line
// reads the ends' texture coordinates at all four corners (the plain flat fill reads none).
void Widen(ZBufferContext* zb, ZBufferPrimitive* prim) {
    const bool flat = false;
    ZBufferVertex* v = prim->vertices;
    const float h = zb->halfLineWidth;
    auto place = [&](int i, float x, float y) {
        v[i].screenX = x;
        v[i].screenY = y;
    };
    if (prim->vertexCount == 1) {
        const float x = float(v[0].screenX), y = float(v[0].screenY);
        if (!flat) v[1] = v[2] = v[3] = v[0];
        place(0, x - h, y - h);
        place(1, x + h, y - h);
        place(2, x + h, y + h);
        place(3, x - h, y + h);
        return;
    }
    const float x0 = float(v[0].screenX), y0 = float(v[0].screenY);
    const float x1 = float(v[1].screenX), y1 = float(v[1].screenY);
    const float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length >= h) {
        const float hx = h * dx / length, hy = h * dy / length;
        if (!flat) {
            v[2] = v[1];
            v[3] = v[0];
        }
        place(0, x0 - hx - hy, y0 - hy + hx);
        place(1, x1 + hx - hy, y1 + hy + hx);
        place(2, x1 + hx + hy, y1 + hy - hx);
        place(3, x0 - hx + hy, y0 - hy - hx);
        return;
    }
    const double nearer = std::min(v[0].depth, v[1].depth);
    if (flat) {
        for (int i = 0; i < 4; ++i) v[i].depth = nearer;
    } else {
        v[0].depth = nearer;
        v[1] = v[2] = v[3] = v[0];
    }
    place(0, x0 - h, y0 - h);
    place(1, x1 + h, y0 - h);
    place(2, x1 + h, y1 + h);
    place(3, x0 - h, y1 + h);
}

void SetupEdge(ZBufferContext* zb, uint32_t carry, int32_t top, ZBufferEdge* edge, const ZBufferVertex* a,
               const ZBufferVertex* b) {
    if (b->screenY < a->screenY) std::swap(a, b);
    const double y0 = a->screenY, y1 = b->screenY;
    int32_t first = ZB_PixelIndex(float(y0 + 1.0));
    const int32_t last = ZB_PixelIndex(y1);
    edge->lastRow = last;
    if (last < top || last < first) {
        edge->firstRow = kZBufferEdgeUnused;
        return;
    }
    first = std::max(first, top);
    edge->firstRow = first;
    const double k = 1.0 / (y1 - y0);
    const double along = double(first) - y0;
    const double xStep = (b->screenX - a->screenX) * k;
    edge->xStep = float(xStep);
    edge->x = float(a->screenX + xStep * along);
    for (int s = 0; s < kSlotCount; ++s) {
        if (!Carries(carry, s)) continue;
        const double q0 = SlotOf(zb, a, s), q1 = SlotOf(zb, b, s);
        const double step = (q1 - q0) * k;
        edge->slots[s].step = float(step);
        edge->slots[s].value = float(q0 + step * along);
    }
}

bool BuildEdges(ZBufferContext* zb, uint32_t carry, ZBufferPrimitive* prim, ZBufferEdge edges[5], int32_t* count,
                int32_t top) {
    *count = 0;
    const int32_t n = prim->vertexCount;
    if (n < 1 || n > kZBufferMaxVertices) return false;
    int32_t sides = n;
    if (n <= 2) {
        Widen(zb, prim);
        sides = 4;
    }
    for (int32_t i = 0; i < sides; ++i)
        SetupEdge(zb, carry, top, &edges[i], &prim->vertices[i], &prim->vertices[(i + 1) % sides]);
    *count = sides;
    return true;
}

bool NextSpan(uint32_t carry, const IntRect* bounds, ZBufferEdge edges[5], int32_t count, int32_t row,
              ZBufferSpan* span) {
    const ZBufferEdge* left = nullptr;
    const ZBufferEdge* right = nullptr;
    int32_t minF = 0, maxF = 0;
    ZBufferEdge leftCopy{}, rightCopy{};
    for (int32_t i = 0; i < count; ++i) {
        ZBufferEdge& e = edges[i];
        if (e.firstRow > row) continue;
        const int32_t f = ZB_PixelIndex(e.x);
        if (!left || f <= minF) {   // ties: the later edge wins the left
            left = &e;
            minF = f;
            leftCopy = e;
        }
        if (!right || f > maxF) {   // ties: the earlier edge keeps the right
            right = &e;
            maxF = f;
            rightCopy = e;
        }
        if (row < e.lastRow) {
            e.x += e.xStep;
            for (ZBufferInterpolant& s : e.slots) s.value += s.step;
        } else {
            e.firstRow = kZBufferEdgeUnused;
        }
    }
    if (!left) return false;
    int32_t first = std::max(minF + 1, bounds->left);
    int32_t last = std::min(maxF, bounds->right - 1);
    if (last < first) return false;
    span->firstColumn = first;
    span->lastColumn = last;
    const float xl = leftCopy.x, xr = rightCopy.x;
    const float g = 1.0f / (xr - xl);
    for (int s = 0; s < kSlotCount; ++s) {
        if (!Carries(carry, s)) continue;
        const float step = (rightCopy.slots[s].value - leftCopy.slots[s].value) * g;
        span->slots[s].step = step;
        span->slots[s].value = leftCopy.slots[s].value + (float(first) - xl) * step;
    }
    return true;
}

uint32_t PerPixelCarry(const ZBufferContext* zb) {
    return (zb->vertexNormals ? kCarryNormal : 0u) | (zb->vertexColors ? kCarryColor : 0u) |
           (zb->textured ? kCarryTexture : 0u);
}

} // namespace

#define ZB_EDGE_VARIANT(Name, carryExpr)                                                                             \
    bool ZB_BuildEdges##Name(ZBufferContext* zb, ZBufferPrimitive* prim, ZBufferEdge edges[5], int32_t* count,      \
                             int32_t top) {                                                                          \
        if (!zb || !prim || !edges || !count) return false;                                                          \
        return BuildEdges(zb, carryExpr, prim, edges, count, top);                                                   \
    }                                                                                                                \
    void ZB_SetupEdge##Name(ZBufferContext* zb, int32_t top, ZBufferEdge* edge, const ZBufferVertex* a,             \
                            const ZBufferVertex* b) {                                                                \
        if (!zb || !edge || !a || !b) return;                                                                        \
        SetupEdge(zb, carryExpr, top, edge, a, b);                                                                   \
    }                                                                                                                \
    bool ZB_NextSpan##Name(ZBufferContext* zb, const IntRect* bounds, ZBufferEdge edges[5], int32_t count,          \
                           int32_t row, ZBufferSpan* span) {                                                         \
        if (!zb || !bounds || !edges || !span) return false;                                                         \
        return NextSpan(carryExpr, bounds, edges, count, row, span);                                                 \
    }

ZB_EDGE_VARIANT(PerPixel, PerPixelCarry(zb))
ZB_EDGE_VARIANT(Smooth, kCarryColor)
ZB_EDGE_VARIANT(SmoothTextured, kCarryColor | kCarryTexture)
ZB_EDGE_VARIANT(Flat, 0u)
ZB_EDGE_VARIANT(FlatTextured, kCarryTexture)

#undef ZB_EDGE_VARIANT

// ---------------------------------------------------------------------------------------------------
// The polygon frame: rows of the bounds, spans, the depth plane and the depth test. `shade` runs for
// every pixel that passed the depth test (its depth already stored) with the span's interpolants.

namespace {

template <typename Shade>
void FillPolygon(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* bounds, uint32_t carry, Shade shade) {
    if (!zb->depthBuffer || !zb->colorBuffer) return;
    ZBufferEdge edges[5];
    int32_t count = 0;
    if (!BuildEdges(zb, carry, prim, edges, &count, bounds->top)) return;
    double plane[3];
    if (!ZB_DepthPlane(zb, prim, plane)) return;
    const float a = float(plane[0]), b = float(plane[1]);
    // Spans are kept inside the clip rectangle, which the engine keeps equal to the buffers' rectangle.
    IntRect columns = zb->clipRect;
    float rowBase = float(double(bounds->top) * plane[1] + plane[2]);
    float rowY = float(bounds->top);
    for (int32_t row = bounds->top; row < bounds->bottom; ++row, rowBase += b, rowY += 1.0f) {
        ZBufferSpan span;
        if (!NextSpan(carry, &columns, edges, count, row, &span)) continue;
        float depth = float(span.firstColumn) * a + rowBase;
        float x = float(span.firstColumn);
        float* cell = DepthCell(zb, span.firstColumn, row);
        uint8_t* pixel = ColorPixel(zb, span.firstColumn, row);
        for (int32_t column = span.firstColumn; column <= span.lastColumn;
             ++column, ++cell, pixel += 4, depth += a, x += 1.0f) {
            if (ZB_DepthPasses(zb->depthFunc, depth, *cell)) {
                *cell = depth;
                shade(pixel, x, rowY, depth, span.slots);
            }
            for (int s = 0; s < kSlotCount; ++s)
                if (Carries(carry, s)) span.slots[s].value += span.slots[s].step;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The rasterisers

void ZB_DrawPolygonPerPixel(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* bounds) {
    if (!zb || !prim || !bounds) return;
    ZB_FaceNormal(zb, prim);
    zb->texCoordsPerPixel = zb->textured ? ZB_TextureCoords(zb, prim) : 0;
    float faceNormal[3] = {zb->eyeNormal[0], zb->eyeNormal[1], zb->eyeNormal[2]};
    FillPolygon(zb, prim, bounds, PerPixelCarry(zb),
                [&](uint8_t* pixel, float x, float y, float depth, const ZBufferInterpolant* slots) {
                    EyeFromScreen(zb, x, y, depth);
                    if (zb->vertexNormals) {
                        for (int k = 0; k < 3; ++k) zb->eyeNormal[k] = faceNormal[k];
                        NormalFromSlots(zb, slots);
                    }
                    float c[4];
                    BaseColor(zb, prim->color, slots, c);
                    if (zb->textured) {
                        float texel[4];
                        TexelAt(zb, slots, texel);
                        TextureBeforeLighting(zb, texel, c, true);
                    } else {
                        ZB_ShadePoint(zb, c);
                    }
                    if (zb->fogOn) ZB_ApplyFog(zb, c);
                    ZB_WriteColor(zb->blendMode, pixel, c[3], c[0], c[1], c[2]);
                });
}

void ZB_DrawPolygonSmooth(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* bounds) {
    if (!zb || !prim || !bounds) return;
    FillPolygon(zb, prim, bounds, kCarryColor,
                [&](uint8_t* pixel, float, float, float, const ZBufferInterpolant* slots) {
                    ZB_WriteColor(zb->blendMode, pixel, slots[kSlotAlpha].value, slots[kSlotRed].value,
                                  slots[kSlotGreen].value, slots[kSlotBlue].value);
                });
}

void ZB_DrawPolygonSmoothTextured(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* bounds) {
    if (!zb || !prim || !bounds) return;
    zb->texCoordsPerPixel = ZB_TextureCoords(zb, prim);
    FillPolygon(zb, prim, bounds, kCarryColor | kCarryTexture,
                [&](uint8_t* pixel, float, float, float, const ZBufferInterpolant* slots) {
                    float c[3] = {slots[kSlotRed].value, slots[kSlotGreen].value, slots[kSlotBlue].value};
                    float texel[4];
                    TexelAt(zb, slots, texel);
                    TextureAfterColor(zb, texel, c);
                    ZB_WriteColor(zb->blendMode, pixel, slots[kSlotAlpha].value, c[0], c[1], c[2]);
                });
}

void ZB_DrawPolygonFlat(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* bounds) {
    if (!zb || !prim || !bounds) return;
    // Lit flat faces are lit once, at their first visible pixel: a hidden face costs no lighting.
    const bool lazy = zb->flatShading && !zb->perVertexLighting;
    bool lit = false;
    uint8_t bytes[4] = {255, ZB_ColorByte(prim->color[0]), ZB_ColorByte(prim->color[1]), ZB_ColorByte(prim->color[2])};
    FillPolygon(zb, prim, bounds, 0u, [&](uint8_t* pixel, float, float, float, const ZBufferInterpolant*) {
        if (lazy && !lit) {
            lit = true;
            ZB_FaceColor(zb, prim);
            bytes[0] = ZB_ColorByte(prim->color[3]);
            bytes[1] = ZB_ColorByte(prim->color[0]);
            bytes[2] = ZB_ColorByte(prim->color[1]);
            bytes[3] = ZB_ColorByte(prim->color[2]);
        }
        ZB_WriteColorBytes(zb->blendMode, pixel, bytes[0], bytes[1], bytes[2], bytes[3]);
    });
}

void ZB_DrawPolygonFlatTextured(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* bounds) {
    if (!zb || !prim || !bounds) return;
    if (zb->flatShading && !zb->perVertexLighting)
        ZB_FaceColor(zb, prim);
    else if (zb->texture.mapping == 4)
        ZB_FaceNormal(zb, prim);
    zb->texCoordsPerPixel = ZB_TextureCoords(zb, prim);
    FillPolygon(zb, prim, bounds, kCarryTexture,
                [&](uint8_t* pixel, float, float, float, const ZBufferInterpolant* slots) {
                    float c[3] = {prim->color[0], prim->color[1], prim->color[2]};
                    float texel[4];
                    TexelAt(zb, slots, texel);
                    TextureAfterColor(zb, texel, c);
                    ZB_WriteColor(zb->blendMode, pixel, prim->color[3], c[0], c[1], c[2]);
                });
}

void ZB_FaceColor(ZBufferContext* zb, ZBufferPrimitive* prim) {
    if (!zb || !prim) return;
    const bool usable = ZB_FaceNormal(zb, prim);
    const int32_t n = VertexCount(prim);
    float c[3] = {prim->color[0], prim->color[1], prim->color[2]};
    static const float kMean[6] = {0.0f, 1.0f, 0.5f, 0.3333333f, 0.25f, 0.2f};
    if (n > 0) {
        if (zb->vertexColors) {
            float sum[3] = {0, 0, 0};
            for (int32_t i = 0; i < n; ++i) {
                sum[0] += prim->vertices[i].red;
                sum[1] += prim->vertices[i].green;
                sum[2] += prim->vertices[i].blue;
            }
            for (int k = 0; k < 3; ++k) {
                if (zb->colorIsEmission)
                    zb->selfIllumination[k] = sum[k] * kMean[n];
                else
                    c[k] = sum[k] * kMean[n];
            }
        }
        float eye[3] = {0, 0, 0};
        for (int32_t i = 0; i < n; ++i) {
            eye[0] += prim->vertices[i].eyeX;
            eye[1] += prim->vertices[i].eyeY;
            eye[2] += prim->vertices[i].eyeZ;
        }
        const float mean = n == 3 ? 1.0f / 3.0f : kMean[n];
        for (int k = 0; k < 3; ++k) zb->eyePos[k] = eye[k] * mean;
    }
    if (usable) ZB_ShadePoint(zb, c);
    if (zb->fogOn) ZB_ApplyFog(zb, c);
    for (int k = 0; k < 3; ++k) prim->color[k] = c[k];
}
