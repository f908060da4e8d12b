// The z-buffer context: creation, the state setters and the conversion of a surface record into
// lighting values.
#include "animator/display/zbuffer/ZBuffer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

int32_t RowBytes(int32_t width, int32_t bytesPerPixel) { return (width * bytesPerPixel + 31) & ~31; }

void ByteColor(const ZBufferContext* zb, const uint8_t argb[4], float out[3]) {
    out[0] = zb->reciprocal255[argb[1]];
    out[1] = zb->reciprocal255[argb[2]];
    out[2] = zb->reciprocal255[argb[3]];
}

float PositiveFactor(float value) {
    const float magnitude = std::fabs(value);
    return magnitude > 0.0f ? magnitude : 1.0f;
}

bool AnyAbove(const float c[3], float limit) { return c[0] > limit || c[1] > limit || c[2] > limit; }
bool AnyNot(const float c[3], float value) { return c[0] != value || c[1] != value || c[2] != value; }

bool IsIdentity(const double m[16]) {
    for (int i = 0; i < 16; ++i) {
        if (i % 5 == 0) {
            if (m[i] != 1.0) return false;
        } else if (m[i] + 1.0 != 1.0) {
            return false;
        }
    }
    return true;
}

} // namespace

ZBufferContext* ZB_Create(const IntRect* rect, uint8_t* colorPixels, int32_t colorRowBytes) {
    if (!rect || rect->width < 0 || rect->height < 0) return nullptr;
    auto* zb = static_cast<ZBufferContext*>(std::calloc(1, sizeof(ZBufferContext)));
    if (!zb) return nullptr;
    zb->frameRect = zb->originRect = zb->clipRect = *rect;
    zb->depthRowBytes = RowBytes(rect->width, 4);
    zb->depthBuffer = static_cast<float*>(std::malloc(size_t(zb->depthRowBytes) * size_t(rect->height) + 32));
    if (!zb->depthBuffer) {
        std::free(zb);
        return nullptr;
    }
    zb->accumRowBytes = RowBytes(rect->width, 8);
    zb->colorBuffer = colorPixels;
    zb->colorRowBytes = colorRowBytes;

    zb->halfLineWidth = 0.5f;
    zb->nearZ = 0.01f;
    zb->projScale = 1.0f;
    zb->viewScaleX = zb->viewScaleY = 1.0f;
    zb->viewScaleXInv = zb->viewScaleYInv = 1.0f;
    zb->fogScale = 1.0f;
    zb->depthFunc = 6;
    for (int i = 0; i < 256; ++i) zb->reciprocal255[i] = float(double(i) * (1.0 / 255.0));

    SurfaceAttributes surface;
    Lib_InitSurface(&surface);
    ZB_ApplySurface(zb, &surface);
    return zb;
}

void ZB_Destroy(ZBufferContext* zb) {
    if (!zb) return;
    std::free(zb->depthBuffer);
    std::free(zb->depthSnapshot);
    std::free(zb->colorSnapshot);
    std::free(zb->accumBuffer);
    std::free(zb);
}

void ZB_SetClipRect(ZBufferContext* zb, IntRect rect) {
    if (!zb) return;
    PixelRect_Intersect(&zb->originRect, &rect, &zb->clipRect);
}

void ZB_SetOrigin(ZBufferContext* zb, int32_t ox, int32_t oy) {
    if (!zb) return;
    const int32_t dx = (zb->frameRect.left - ox) - zb->originRect.left;
    const int32_t dy = (zb->frameRect.top - oy) - zb->originRect.top;
    PixelRect_Offset(&zb->originRect, dx, dy);
    PixelRect_Offset(&zb->clipRect, dx, dy);
}

void ZB_SetProjection(ZBufferContext* zb, float nearZ, float focal, float scale, float offsetX, float offsetY,
                      float scaleX, float scaleY) {
    if (!zb) return;
    if (focal > 0.0f) {
        zb->perspective = 1;
    } else {
        zb->perspective = 0;
        focal = 1.0f;
        nearZ = -std::numeric_limits<float>::infinity();
    }
    zb->nearZ = nearZ;
    zb->focalLength = focal;
    zb->projScale = scale;
    zb->viewportMapped = !(offsetX == 0.0f && offsetY == 0.0f && scaleX == 1.0f && scaleY == 1.0f);
    zb->viewOffsetX = offsetX;
    zb->viewOffsetY = offsetY;
    zb->viewScaleX = scaleX;
    zb->viewScaleY = scaleY;
    zb->focalScale = focal * scale;
    zb->focalScaleInv = 1.0f / zb->focalScale;
    zb->viewScaleXInv = 1.0f / scaleX;
    zb->viewScaleYInv = 1.0f / scaleY;
}

ZBufferContext* ZB_SetAmbient(ZBufferContext* zb, uint32_t colorWord) {
    if (!zb) return nullptr;
    zb->globalAmbient[0] = zb->reciprocal255[(colorWord >> 8) & 0xFF];
    zb->globalAmbient[1] = zb->reciprocal255[(colorWord >> 16) & 0xFF];
    zb->globalAmbient[2] = zb->reciprocal255[(colorWord >> 24) & 0xFF];
    return zb;
}

void ZB_SetShading(ZBufferContext* zb, uint8_t perPixel, uint8_t perVertex, uint8_t flat, uint8_t unlit) {
    if (!zb) return;
    zb->perPixelLighting = perPixel;
    zb->perVertexLighting = perVertex;
    zb->flatShading = flat;
    const float self = unlit ? 1.0f : 0.0f;
    zb->selfIllumination[0] = zb->selfIllumination[1] = zb->selfIllumination[2] = self;
}

ZBufferContext* ZB_SetVertexData(ZBufferContext* zb, uint8_t normals, uint8_t colors) {
    if (!zb) return nullptr;
    zb->vertexNormals = normals;
    zb->vertexColors = colors;
    return zb;
}

void ZB_SetColorTarget(ZBufferContext* zb, uint8_t emission) {
    if (zb) zb->colorIsEmission = emission;
}

void ZB_SetSurface(ZBufferContext* zb, const SurfaceAttributes* surface) {
    if (zb && surface) ZB_ApplySurface(zb, surface);
}

// The surface record's colours are alpha, red, green, blue; which record field holds which colour is
// fixed by the record's layout (see RecordDefaults.h).
ZBufferContext* ZB_ApplySurface(ZBufferContext* zb, const SurfaceAttributes* s) {
    if (!zb) return nullptr;
    if (!s) return zb;
    ByteColor(zb, s->baseColour, zb->materialColor);
    zb->materialColor[3] = zb->reciprocal255[s->baseColour[0]];
    ByteColor(zb, s->colour3, zb->ambientColor);
    ByteColor(zb, s->specularColour, zb->specularColor);
    ByteColor(zb, s->colour10, zb->emissionColor);
    zb->luminosity = zb->reciprocal255[s->colour10[0]];
    ByteColor(zb, s->colour14, zb->diffuseColor);
    ByteColor(zb, s->colour24, zb->translucencyColor);
    zb->shininess = s->specularExponent;
    zb->diffusePower = PositiveFactor(s->factors15[0]);
    zb->specularStrength = PositiveFactor(s->factors15[1]);
    zb->surfaceFlags = s->flags;
    zb->surfaceFlags2 = s->flags22;

    zb->hasSpecular = AnyAbove(zb->specularColor, 0.0f);
    zb->tintSpecular = (zb->surfaceFlags2 >> 2) & 1;
    zb->tintEmission = (zb->surfaceFlags2 >> 6) & 1;
    zb->hasDiffuseColor = AnyNot(zb->diffuseColor, 1.0f);
    zb->hasAmbientColor = AnyNot(zb->ambientColor, 1.0f);
    zb->hasEmission = AnyAbove(zb->emissionColor, 0.0f);
    zb->hasTranslucency = AnyAbove(zb->translucencyColor, 0.0f);
    zb->specularCutoff =
        zb->hasSpecular ? std::pow(1.0f / (zb->specularStrength * 16384.0f), 1.0f / zb->shininess) : 0.0f;
    return zb;
}

uint8_t ZB_SetTexture(ZBufferContext* zb, const ZBufferTexture* texture, uint8_t decal) {
    if (!zb) return 0;
    if (texture) {
        zb->texture = *texture;
        IntRect& r = zb->texture.texelRect;
        if (r.left != 0) {
            zb->texture.texels += 4 * r.left;
            r.right -= r.left;
            r.left = 0;
        }
        if (r.top != 0) {
            zb->texture.texels += ptrdiff_t(r.top) * zb->texture.texelRowBytes;
            r.bottom -= r.top;
            r.top = 0;
        }
        zb->textured = 1;
        zb->textureMatrixUsed = !IsIdentity(zb->texture.matrix);
    } else {
        zb->textured = 0;
        zb->textureMatrixUsed = 0;
    }
    zb->textureDecal = decal;
    return decal;
}

void ZB_SetCull(ZBufferContext* zb, uint8_t enabled, uint8_t facing) {
    if (!zb) return;
    zb->cullEnabled = enabled;
    zb->cullFacing = facing;
}
