// Primitive dispatch of the z-buffer core, near-plane clipping, depth-only drawing and the
// process-wide texel image cache.
#include "animator/display/zbuffer/ZBInternal.h"

#include <cstdlib>
#include <cstring>

using namespace zbinternal;

bool ZB_DrawPrimitive(ZBufferContext* zb, const ZBufferPrimitive* prim) {
    if (!zb || !prim || prim->vertexCount < 1 || prim->vertexCount > kZBufferMaxVertices) return false;
    ZBufferPrimitive copy = *prim;
    IntRect box;
    const bool onePixel = zb->halfLineWidth == 0.5f;
    if (copy.vertexCount == 1 && onePixel) {
        if (!ZB_ProjectPoint(zb, &copy, &box)) return false;
        ZB_DrawPixel(zb, &copy, &box);
        return true;
    }
    if (copy.vertexCount == 2 && onePixel && (zb->perPixelLighting || !zb->textured)) {
        if (!ZB_ClipLine(zb, &copy, &box)) return false;
        if (zb->perPixelLighting)
            ZB_DrawLinePerPixel(zb, &copy, &box);
        else if (zb->perVertexLighting && ZB_LightVertices(zb, &copy))
            ZB_DrawLineSmooth(zb, &copy, &box);
        else
            ZB_DrawLineFlat(zb, &copy, &box);
        return true;
    }
    if (!ZB_ProjectPolygon(zb, &copy, &box)) return false;
    if (zb->perPixelLighting)
        ZB_DrawPolygonPerPixel(zb, &copy, &box);
    else if (zb->perVertexLighting && ZB_LightVertices(zb, &copy))
        zb->textured ? ZB_DrawPolygonSmoothTextured(zb, &copy, &box) : ZB_DrawPolygonSmooth(zb, &copy, &box);
    else
        zb->textured ? ZB_DrawPolygonFlatTextured(zb, &copy, &box) : ZB_DrawPolygonFlat(zb, &copy, &box);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Near-plane clipping

void ZB_ClipEdgeAtNear(ZBufferContext* zb, ZBufferVertex* out, const ZBufferVertex* towards,
                       const ZBufferVertex* from, float nearZ) {
    if (!zb || !out || !towards || !from) return;
    const float t = float((from->eyeZ - nearZ) / (from->eyeZ - towards->eyeZ));
    auto along = [t](float a, float b) { return a - (a - b) * t; };
    ZBufferVertex v = *from;
    v.eyeX = along(from->eyeX, towards->eyeX);
    v.eyeY = along(from->eyeY, towards->eyeY);
    v.eyeZ = nearZ;
    if (zb->vertexNormals) {
        v.normalX = along(from->normalX, towards->normalX);
        v.normalY = along(from->normalY, towards->normalY);
        v.normalZ = along(from->normalZ, towards->normalZ);
    }
    if (zb->vertexColors) {
        v.red = along(from->red, towards->red);
        v.green = along(from->green, towards->green);
        v.blue = along(from->blue, towards->blue);
    }
    // Alpha and texture coordinates follow the cut as well, so a clipped face keeps its texture in place.
    v.alpha = along(from->alpha, towards->alpha);
    v.texS = along(from->texS, towards->texS);
    v.texT = along(from->texT, towards->texT);
    v.texR = along(from->texR, towards->texR);
    v.texU = along(from->texU, towards->texU);
    v.texV = along(from->texV, towards->texV);
    *out = v;
}

namespace {

// The part of `in` at or beyond the near plane into `out`; false when nothing is left.
bool ClipAtNear(ZBufferContext* zb, const ZBufferPrimitive* in, ZBufferPrimitive* out) {
    *out = *in;
    const int32_t n = in->vertexCount;
    if (n < 1 || n > kZBufferMaxVertices) return false;
    const float nearZ = zb->nearZ;
    int32_t cut = 0;
    for (int32_t i = 0; i < n; ++i)
        if (in->vertices[i].eyeZ < nearZ) ++cut;
    if (cut >= n) return false;
    if (cut == 0) return true;
    if (n > 4) return false;   // only primitives as the engine makes them (up to quads) are cut
    int32_t a = -1;
    for (int32_t i = 0; i < n && a < 0; ++i)
        if (in->vertices[i].eyeZ >= nearZ && in->vertices[(i + 1) % n].eyeZ < nearZ) a = i;
    const ZBufferVertex& v1 = in->vertices[a];
    const ZBufferVertex& v2 = in->vertices[(a + 1) % n];
    const ZBufferVertex& v3 = in->vertices[(a + 2) % n];
    const ZBufferVertex& v4 = in->vertices[(a + 3) % n];
    ZBufferVertex* o = out->vertices;
    auto edge = [&](ZBufferVertex* slot, const ZBufferVertex& x, const ZBufferVertex& y) {
        ZB_ClipEdgeAtNear(zb, slot, &y, &x, nearZ);
    };
    o[0] = v1;
    edge(&o[1], v1, v2);
    switch (n * 10 + cut) {
    case 21: out->vertexCount = 2; break;
    case 31: edge(&o[2], v2, v3); o[3] = v3; out->vertexCount = 4; break;
    case 32: edge(&o[2], v1, v3); out->vertexCount = 3; break;
    case 41: edge(&o[2], v2, v3); o[3] = v3; o[4] = v4; out->vertexCount = 5; break;
    case 42: edge(&o[2], v3, v4); o[3] = v4; out->vertexCount = 4; break;
    case 43: edge(&o[2], v1, v4); out->vertexCount = 3; break;
    default: return false;
    }
    return true;
}

} // namespace

bool ZB_DrawPrimitiveNearClipped(ZBufferContext* zb, const ZBufferPrimitive* prim) {
    if (!zb || !prim) return false;
    ZBufferPrimitive clipped;
    if (!ClipAtNear(zb, prim, &clipped)) return false;
    return ZB_DrawPrimitive(zb, &clipped);
}

// ---------------------------------------------------------------------------------------------------
// Depth-only drawing

bool ZB_FillDepthPoint(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* box) {
    if (!zb || !prim || !box || !zb->depthBuffer) return false;
    float* cell = DepthCell(zb, box->left, box->top);
    const float depth = float(prim->vertices[0].depth);
    if (!ZB_DepthPasses(zb->depthFunc, depth, *cell)) return false;
    *cell = depth;
    return true;
}

void ZB_FillDepthLine(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* box) {
    if (!zb || !prim || !box || !zb->depthBuffer || box->width <= 0 || box->height <= 0) return;
    const LineWalk walk = StartLine(prim, box);
    float depth = float(walk.upper->depth);
    const float step = float(walk.lower->depth - walk.upper->depth) * walk.factor;
    WalkLine(walk, [&](int32_t column, int32_t row) {
        float* cell = DepthCell(zb, column, row);
        if (ZB_DepthPasses(zb->depthFunc, depth, *cell)) *cell = depth;
        depth += step;
    });
}

void ZB_FillDepthPolygon(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* box) {
    if (!zb || !prim || !box || !zb->depthBuffer) return;
    ZBufferEdge edges[5];
    int32_t count = 0;
    if (!ZB_BuildEdgesFlat(zb, prim, edges, &count, box->top)) return;
    double plane[3];
    if (!ZB_DepthPlane(zb, prim, plane)) return;
    const float a = float(plane[0]);
    for (int32_t row = box->top; row < box->bottom; ++row) {
        ZBufferSpan span;
        if (!ZB_NextSpanFlat(zb, &zb->clipRect, edges, count, row, &span)) continue;
        float depth = float(plane[0] * span.firstColumn + (plane[1] * row + plane[2]));
        float* cell = DepthCell(zb, span.firstColumn, row);
        for (int32_t column = span.firstColumn; column <= span.lastColumn; ++column, ++cell, depth += a)
            if (ZB_DepthPasses(zb->depthFunc, depth, *cell)) *cell = depth;
    }
}

bool ZB_DrawDepthOnly(ZBufferContext* zb, const ZBufferPrimitive* prim) {
    if (!zb || !prim) return false;
    ZBufferPrimitive copy;
    if (!ClipAtNear(zb, prim, &copy)) return false;
    IntRect box;
    const bool onePixel = zb->halfLineWidth == 0.5f;
    if (copy.vertexCount == 1 && onePixel) {
        if (!ZB_ProjectPoint(zb, &copy, &box)) return false;
        ZB_FillDepthPoint(zb, &copy, &box);
    } else if (copy.vertexCount == 2 && onePixel) {
        if (!ZB_ClipLine(zb, &copy, &box)) return false;
        ZB_FillDepthLine(zb, &copy, &box);
    } else {
        if (!ZB_ProjectPolygon(zb, &copy, &box)) return false;
        ZB_FillDepthPolygon(zb, &copy, &box);
    }
    return true;
}

namespace {

ZBufferPrimitive ShortcutPrimitive(const uint8_t color[4]) {
    ZBufferPrimitive p{};
    p.color[0] = float(color[1]) * kZBByteToFloat;
    p.color[1] = float(color[2]) * kZBByteToFloat;
    p.color[2] = float(color[3]) * kZBByteToFloat;
    p.color[3] = 1.0f;
    return p;
}

void PlaceVertex(ZBufferPrimitive* p, int i, const float position[3]) {
    ZBufferVertex& v = p->vertices[i];
    v.eyeX = position[0];
    v.eyeY = position[1];
    v.eyeZ = position[2];
    v.red = p->color[0];
    v.green = p->color[1];
    v.blue = p->color[2];
    v.alpha = p->color[3];
}

} // namespace

bool ZB_DrawPoint(ZBufferContext* zb, const float position[3], const uint8_t color[4]) {
    if (!zb || !position || !color) return false;
    ZBufferPrimitive p = ShortcutPrimitive(color);
    p.vertexCount = 1;
    PlaceVertex(&p, 0, position);
    return ZB_DrawPrimitive(zb, &p);
}

bool ZB_DrawLine(ZBufferContext* zb, const float from[3], const float to[3], const uint8_t color[4]) {
    if (!zb || !from || !to || !color) return false;
    ZBufferPrimitive p = ShortcutPrimitive(color);
    p.vertexCount = 2;
    PlaceVertex(&p, 0, from);
    PlaceVertex(&p, 1, to);
    return ZB_DrawPrimitive(zb, &p);
}

// ---------------------------------------------------------------------------------------------------
// The texel image cache: one list for every software engine of the process, used from the
// user-interface thread only.

namespace {

ZBufferTexelImage* gHead = nullptr;
ZBufferTexelImage* gSpare = nullptr;   // belongs to no texture any more; may be overwritten
int32_t gLastId = 0;

} // namespace

ZBufferTexelImage* ZB_NewTexelImage(int32_t rowBytes, int32_t height) {
    if (rowBytes < 0 || height < 0) return nullptr;
    auto* entry = static_cast<ZBufferTexelImage*>(std::calloc(1, sizeof(ZBufferTexelImage)));
    if (!entry) return nullptr;
    entry->pixels = static_cast<uint8_t*>(std::malloc(size_t(rowBytes) * size_t(height) + 1));
    if (!entry->pixels) {
        std::free(entry);
        return nullptr;
    }
    entry->rowBytes = rowBytes;
    entry->height = height;
    if (!gHead) {
        gHead = entry;
    } else {
        ZBufferTexelImage* last = gHead;
        while (last->next) last = last->next;
        last->next = entry;
        entry->prev = last;
    }
    return entry;
}

void ZB_FreeTexelImage(ZBufferTexelImage* entry) {
    if (!entry) return;
    if (entry->prev)
        entry->prev->next = entry->next;
    else if (gHead == entry)
        gHead = entry->next;
    if (entry->next) entry->next->prev = entry->prev;
    if (gSpare == entry) gSpare = nullptr;
    std::free(entry->pixels);
    std::free(entry);
}

int32_t ZB_CacheTexelImage(const uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t height) {
    if (!pixels || rowBytes < 0 || width < 0 || height < 0) return 0;
    if (gSpare && (gSpare->width != width || gSpare->height != height || gSpare->rowBytes != rowBytes))
        ZB_FreeTexelImage(gSpare);
    ZBufferTexelImage* entry = gSpare;
    // The spare now belongs to the new texture: binding another texture must not overwrite it, and
    // removing another texture must not free it.
    gSpare = nullptr;
    if (!entry) entry = ZB_NewTexelImage(rowBytes, height);
    if (!entry) return 0;
    std::memcpy(entry->pixels, pixels, size_t(rowBytes) * size_t(height));
    entry->width = width;
    entry->height = height;
    entry->rowBytes = rowBytes;
    entry->id = ++gLastId;
    return entry->id;
}

ZBufferTexelImage* ZB_FindTexelImage(int32_t id) {
    if (id == 0) return nullptr;
    for (ZBufferTexelImage* e = gHead; e; e = e->next)
        if (e->id == id) return e;
    return nullptr;
}

bool ZB_TextureFromCache(ZBufferTexture* texture, int32_t id) {
    const ZBufferTexelImage* entry = ZB_FindTexelImage(id);
    if (!texture || !entry) return false;
    texture->texels = entry->pixels;
    texture->texelRowBytes = entry->rowBytes;
    PixelRect_Set(&texture->texelRect, 0, 0, entry->width, entry->height);
    return true;
}

void ZB_ReleaseTexelImage(int32_t id) {
    ZBufferTexelImage* entry = ZB_FindTexelImage(id);
    if (!gSpare) {
        gSpare = entry;
        return;
    }
    if (gSpare == entry) return;
    ZB_FreeTexelImage(gSpare);
    ZB_FreeTexelImage(entry);
    gSpare = nullptr;
}

void ZB_FreeTexelCache() {
    while (gHead) ZB_FreeTexelImage(gHead);
    gSpare = nullptr;
}

const ZBufferTexelImage* ZB_SpareTexelImage() { return gSpare; }
