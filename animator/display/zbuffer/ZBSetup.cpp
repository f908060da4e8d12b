// Primitive set-up of the z-buffer core: projection to screen coordinates and depth, the clipped
// screen box, clipping of one-pixel lines, and the depth plane with face culling.
#include "animator/display/zbuffer/ZBuffer.h"

#include <algorithm>
#include <cmath>

// Coordinates far outside any buffer (a vertex next to the eye plane projects towards infinity) are held
// at +-2^30, so the box arithmetic after the conversion cannot overflow.
int32_t ZB_PixelIndex(double v) {
    constexpr double kLimit = 1073741824.0;
    if (std::isnan(v)) return 0;
    if (v > kLimit) return int32_t(kLimit);
    if (v < -kLimit) return -int32_t(kLimit);
    return v >= 0.0 ? int32_t(v) : int32_t(v - 0.999999999);
}

namespace {

void Project(const ZBufferContext* zb, ZBufferVertex* v) {
    const float x = v->eyeX, y = v->eyeY, z = v->eyeZ;
    if (zb->perspective) {
        v->depth = -1.0 / double(z);
        const float k = zb->focalScale * (1.0f / z);
        if (zb->viewportMapped) {
            v->screenX = zb->viewOffsetX + k * (x * zb->viewScaleX);
            v->screenY = k * (y * zb->viewScaleY) + zb->viewOffsetY;
        } else {
            v->screenX = x * k;
            v->screenY = y * k;
        }
    } else {
        v->depth = z;
        if (zb->viewportMapped) {
            v->screenX = x * (zb->projScale * zb->viewScaleX) + zb->viewOffsetX;
            v->screenY = y * (zb->projScale * zb->viewScaleY) + zb->viewOffsetY;
        } else {
            v->screenX = zb->projScale * x;
            v->screenY = zb->projScale * y;
        }
    }
}

void SetBox(IntRect* box, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    box->left = left;
    box->top = top;
    box->right = right;
    box->bottom = bottom;
    box->width = right - left;
    box->height = bottom - top;
}

bool Intersect(const ZBufferContext* zb, IntRect* box) {
    if (box->width <= 0 || box->height <= 0) {
        *box = IntRect{};
        return false;
    }
    return PixelRect_Intersect(box, &zb->clipRect, box);
}

// Moves `moved` by t of the way towards `other` in everything but the coordinate already placed.
void MoveAlong(const ZBufferContext* zb, ZBufferVertex* moved, const ZBufferVertex* other, float t, bool alongX) {
    if (alongX)
        moved->screenY += (other->screenY - moved->screenY) * t;
    else
        moved->screenX += (other->screenX - moved->screenX) * t;
    moved->depth += (other->depth - moved->depth) * t;
    if (zb->vertexNormals) {
        moved->normalX += (other->normalX - moved->normalX) * t;
        moved->normalY += (other->normalY - moved->normalY) * t;
        moved->normalZ += (other->normalZ - moved->normalZ) * t;
    }
    if (zb->vertexColors) {
        moved->red += (other->red - moved->red) * t;
        moved->green += (other->green - moved->green) * t;
        moved->blue += (other->blue - moved->blue) * t;
    }
}

} // namespace

bool ZB_ProjectPoint(ZBufferContext* zb, ZBufferPrimitive* prim, IntRect* box) {
    if (!zb || !prim || !box) return false;
    ZBufferVertex* v = &prim->vertices[0];
    Project(zb, v);
    const int32_t left = ZB_PixelIndex(v->screenX), top = ZB_PixelIndex(v->screenY);
    SetBox(box, left, top, left + 1, top + 1);
    return PixelRect_Intersect(box, &zb->clipRect, box);
}

void ZB_ClipLineAtX(ZBufferContext* zb, ZBufferVertex* moved, const ZBufferVertex* other, float x) {
    if (!zb || !moved || !other) return;
    const float t = float((x - moved->screenX) / (other->screenX - moved->screenX));
    moved->screenX = x;
    MoveAlong(zb, moved, other, t, true);
}

void ZB_ClipLineAtY(ZBufferContext* zb, ZBufferVertex* moved, const ZBufferVertex* other, float y) {
    if (!zb || !moved || !other) return;
    const float t = float((y - moved->screenY) / (other->screenY - moved->screenY));
    moved->screenY = y;
    MoveAlong(zb, moved, other, t, false);
}

bool ZB_ClipLine(ZBufferContext* zb, ZBufferPrimitive* prim, IntRect* box) {
    if (!zb || !prim || !box) return false;
    ZBufferVertex* a = &prim->vertices[0];
    ZBufferVertex* b = &prim->vertices[1];
    Project(zb, a);
    Project(zb, b);
    SetBox(box, ZB_PixelIndex(std::min(a->screenX, b->screenX)), ZB_PixelIndex(std::min(a->screenY, b->screenY)),
           ZB_PixelIndex(std::max(a->screenX, b->screenX)) + 1, ZB_PixelIndex(std::max(a->screenY, b->screenY)) + 1);
    if (!Intersect(zb, box)) return false;

    // In x: the vertex with the smaller x is the one moved to the left edge (on equal x the second
    // counts as the larger).
    ZBufferVertex* lowX = a->screenX < b->screenX ? a : b;
    ZBufferVertex* highX = lowX == a ? b : a;
    if (a->screenX == b->screenX) {
        lowX = a;
        highX = b;
    }
    bool moved = false;
    if (ZB_PixelIndex(lowX->screenX) < box->left) {
        ZB_ClipLineAtX(zb, lowX, highX, float(box->left));
        moved = true;
    }
    if (ZB_PixelIndex(highX->screenX) >= box->right) {
        ZB_ClipLineAtX(zb, highX, lowX, float(box->right - 1));
        moved = true;
    }
    if (moved) {
        SetBox(box, box->left, ZB_PixelIndex(std::min(a->screenY, b->screenY)), box->right,
               ZB_PixelIndex(std::max(a->screenY, b->screenY)) + 1);
        if (!Intersect(zb, box)) return false;
    }

    ZBufferVertex* lowY = a->screenY < b->screenY ? a : b;
    ZBufferVertex* highY = lowY == a ? b : a;
    if (a->screenY == b->screenY) {
        lowY = a;
        highY = b;
    }
    moved = false;
    if (ZB_PixelIndex(lowY->screenY) < box->top) {
        ZB_ClipLineAtY(zb, lowY, highY, float(box->top));
        moved = true;
    }
    if (ZB_PixelIndex(highY->screenY) >= box->bottom) {
        ZB_ClipLineAtY(zb, highY, lowY, float(box->bottom - 1));
        moved = true;
    }
    if (moved) {
        SetBox(box, ZB_PixelIndex(std::min(a->screenX, b->screenX)), box->top,
               ZB_PixelIndex(std::max(a->screenX, b->screenX)) + 1, box->bottom);
        if (!Intersect(zb, box)) return false;
    }
    return true;
}

bool ZB_ProjectPolygon(ZBufferContext* zb, ZBufferPrimitive* prim, IntRect* box) {
    if (!zb || !prim || !box || prim->vertexCount < 1 || prim->vertexCount > kZBufferMaxVertices) return false;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int32_t i = 0; i < prim->vertexCount; ++i) {
        ZBufferVertex* v = &prim->vertices[i];
        Project(zb, v);
        const float x = float(v->screenX), y = float(v->screenY);
        v->screenX = x;
        v->screenY = y;
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || x > maxX) maxX = x;
        if (i == 0 || y < minY) minY = y;
        if (i == 0 || y > maxY) maxY = y;
    }
    if (prim->vertexCount <= 2) {
        minX -= zb->halfLineWidth;
        minY -= zb->halfLineWidth;
        maxX += zb->halfLineWidth;
        maxY += zb->halfLineWidth;
    }
    SetBox(box, ZB_PixelIndex(minX + 1.0f), ZB_PixelIndex(minY + 1.0f), ZB_PixelIndex(maxX + 1.0f),
           ZB_PixelIndex(maxY + 1.0f));
    if (box->width <= 0 || box->height <= 0) return false;
    return PixelRect_Intersect(box, &zb->clipRect, box);
}

bool ZB_DepthPlane(ZBufferContext* zb, const ZBufferPrimitive* prim, double plane[3]) {
    if (!zb || !prim || !plane || prim->vertexCount < 1 || prim->vertexCount > kZBufferMaxVertices) return false;
    const ZBufferVertex* v = prim->vertices;
    if (prim->vertexCount <= 2) {
        double a = 0.0, b = 0.0, c = v[0].depth;
        if (prim->vertexCount == 2) {
            const double dx = v[1].screenX - v[0].screenX, dy = v[1].screenY - v[0].screenY;
            const double dd = v[1].depth - v[0].depth;
            if (dx * dx + dy * dy < double(0.0001f)) {
                c = std::min(v[0].depth, v[1].depth);
            } else if (dx * dx > dy * dy) {
                a = dd / dx;
                c = v[0].depth - a * v[0].screenX;
            } else {
                b = dd / dy;
                c = v[0].depth - b * v[0].screenY;
            }
        }
        if (zb->vertexNormals && zb->cullEnabled && (v[0].normalZ > 0.0f ? 1u : 0u) == zb->cullFacing) return false;
        plane[0] = a;
        plane[1] = b;
        plane[2] = c;
        return true;
    }
    const double e1[3] = {v[1].screenX - v[0].screenX, v[1].screenY - v[0].screenY, v[1].depth - v[0].depth};
    const double e2[3] = {v[2].screenX - v[1].screenX, v[2].screenY - v[1].screenY, v[2].depth - v[1].depth};
    const double nx = e1[1] * e2[2] - e1[2] * e2[1];
    const double ny = e1[2] * e2[0] - e1[0] * e2[2];
    const double nz = e1[0] * e2[1] - e1[1] * e2[0];
    if (nx * nx + 1.0 + ny * ny + nz * nz == 1.0) return false;
    // A face seen edge-on (collinear screen points, different depths) has nz = 0 and no depth plane.
    if (nz == 0.0) return false;
    const double k = -1.0 / nz;
    const double a = nx * k, b = ny * k, c = v[1].depth - v[1].screenX * a - v[1].screenY * b;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return false;
    if (zb->cullEnabled && (k > 0.0 ? 1u : 0u) == zb->cullFacing) return false;
    plane[0] = a;
    plane[1] = b;
    plane[2] = c;
    return true;
}
