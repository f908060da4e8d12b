// Lighting and fog of the z-buffer core: light preparation, the light reaching a point, the shading
// formula, face normals, per-vertex lighting and fog. All in eye space (viewer at the origin, +z ahead).
#include "animator/display/zbuffer/ZBuffer.h"

#include <cmath>

namespace {

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float Normalize(float v[3]) {
    const float length = std::sqrt(Dot(v, v));
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
    return length;
}

const float kPi = 3.14159265358979323846f;

} // namespace

void ZB_SetLights(ZBufferContext* zb, int32_t count, ZBufferLight* lights) {
    if (!zb) return;
    zb->lightAmbient[0] = zb->lightAmbient[1] = zb->lightAmbient[2] = 0.0f;
    zb->lightCount = lights ? count : 0;
    zb->lights = lights;
    for (int32_t i = 0; i < zb->lightCount; ++i) {
        ZBufferLight& l = lights[i];
        for (int c = 0; c < 3; ++c) l.colorIntensity[c] = zb->reciprocal255[l.colorBytes[c + 1]] * l.intensity;
        if (l.flags & kLightAmbientOnly) {
            for (int c = 0; c < 3; ++c) zb->lightAmbient[c] += l.colorIntensity[c];
            continue;
        }
        if (l.flags & (kLightDirectional | kLightSpot)) {
            for (int c = 0; c < 3; ++c) l.axis[c] = l.position[c] - l.target[c];
            if (Normalize(l.axis) == 0.0f) {
                l.axis[0] = 0.0f;
                l.axis[1] = 0.0f;
                l.axis[2] = 1.0f;
            }
            for (int c = 0; c < 3; ++c) l.lightDir[c] = l.axis[c];
        }
        if (l.flags & kLightSegment) {
            for (int c = 0; c < 3; ++c) l.segmentDir[c] = l.segmentEnd[c] - l.position[c];
            l.segmentLength = Normalize(l.segmentDir);
            if (l.segmentLength == 0.0f) l.flags &= ~kLightSegment;
        }
        if (l.flags & kLightSpot) {
            if (l.innerCone > l.outerCone) l.innerCone = l.outerCone;
            l.innerCone = std::cos(l.innerCone / 2.0f * kPi / 180.0f);
            l.outerCone = std::cos(l.outerCone / 2.0f * kPi / 180.0f);
        }
        if (l.flags & kLightAttenuated) {
            const float d = l.falloffDistance;
            if (d < 0.0f) {
                l.flags = (l.flags & ~kLightAttenuated) | kLightInverseSquare;
                l.falloffDistance = -d;
                l.falloffFactor = d * d;
            } else if (d == 0.0f) {
                l.flags &= ~(kLightAttenuated | kLightInverseSquare);
            } else {
                l.flags &= ~kLightInverseSquare;
                l.falloffFactor = 1.0f / d;
            }
        } else {
            l.flags &= ~kLightInverseSquare;
        }
    }
}

ZBufferContext* ZB_SetFog(ZBufferContext* zb, uint32_t colorWord, float originX, float originY, float originZ,
                          float start, float range) {
    if (!zb) return nullptr;
    zb->fogAmount = zb->reciprocal255[colorWord & 0xFF];
    zb->fogColor[0] = zb->reciprocal255[(colorWord >> 8) & 0xFF];
    zb->fogColor[1] = zb->reciprocal255[(colorWord >> 16) & 0xFF];
    zb->fogColor[2] = zb->reciprocal255[(colorWord >> 24) & 0xFF];
    zb->fogOrigin[0] = originX;
    zb->fogOrigin[1] = originY;
    zb->fogOrigin[2] = originZ;
    zb->fogStart = start;
    zb->fogRange = range;
    if (zb->fogAmount == 0.0f || start < 0.0f || range == 0.0f) {
        zb->fogAmount = 0.0f;
        zb->fogScale = 0.0f;
        zb->fogOn = 0;
        return zb;
    }
    zb->fogScale = 1.0f / range;
    zb->fogLinear = range > 0.0f;
    if (zb->fogLinear) {
        zb->fogScale = zb->fogAmount / range;
    } else {
        // The distance beyond start at which the exponential fog reaches one half.
        zb->fogRange = range * std::log(0.5f / zb->fogAmount);
    }
    zb->fogOn = 1;
    return zb;
}

void ZB_ApplyFog(ZBufferContext* zb, float c[3]) {
    if (!zb) return;
    float d[3];
    for (int i = 0; i < 3; ++i) d[i] = zb->fogOrigin[i] - zb->eyePos[i];
    const float a = std::sqrt(Dot(d, d)) - zb->fogStart;
    if (a <= 0.0f) return;
    if (a >= zb->fogRange) {
        for (int i = 0; i < 3; ++i) c[i] = zb->fogColor[i];
        return;
    }
    const float f = zb->fogLinear ? a * zb->fogScale : 1.0f - zb->fogAmount * std::exp(a * zb->fogScale);
    for (int i = 0; i < 3; ++i) c[i] = c[i] + (zb->fogColor[i] - c[i]) * f;
}

float ZB_LightIntensity(ZBufferContext* zb, ZBufferLight* light) {
    if (!zb || !light) return 0.0f;
    const int32_t flags = light->flags;
    if ((flags & kLightNoSpecular && flags & kLightNoDiffuse) || flags & kLightAmbientOnly) return 0.0f;
    const bool t = zb->hasTranslucency != 0;
    const float* n = zb->eyeNormal;
    const float* p = zb->eyePos;
    if (flags & kLightDirectional) {
        const float cosine = Dot(n, light->axis);
        if (!t && cosine <= 0.0f) return 0.0f;
        light->cosine = cosine;
        return 1.0f;
    }
    float l[3];
    if (flags & kLightSegment) {
        float s = Dot(p, light->segmentDir) - Dot(light->position, light->segmentDir);
        if (s < 0.0f) s = 0.0f;
        if (s > light->segmentLength) s = light->segmentLength;
        for (int i = 0; i < 3; ++i) l[i] = light->position[i] + light->segmentDir[i] * s - p[i];
    } else if (flags & kLightCamera) {
        l[0] = 0.0f;
        l[1] = 0.0f;
        l[2] = -1.0f;
    } else {
        for (int i = 0; i < 3; ++i) l[i] = light->position[i] - p[i];
    }
    float cosine = Dot(n, l);
    if (!t && cosine <= 0.0f) return 0.0f;
    const float dist2 = Dot(l, l);
    const float dist = std::sqrt(dist2);
    if (dist == 0.0f) return 0.0f;   // the point sits on the light: no direction to light it from
    for (int i = 0; i < 3; ++i) light->lightDir[i] = l[i] / dist;
    cosine = cosine / dist;
    if (!t && cosine <= 0.0f) return 0.0f;
    light->cosine = cosine;

    float s = 1.0f;
    if (flags & kLightSpot) {
        const float h = Dot(light->lightDir, light->axis);
        if (h <= light->outerCone) return 0.0f;
        if (h < light->innerCone) {
            s = (h - light->outerCone) / (light->innerCone - light->outerCone);
            const float e = light->coneExponent;
            if (e != 1.0f) s = e > 1.0f ? std::pow(s, e) : 1.0f - std::pow(1.0f - s, e);
        }
    }
    if (flags & kLightInverseSquare) return light->falloffFactor / dist2 * s;
    if (flags & kLightAttenuated) {
        if (dist >= light->falloffDistance) return 0.0f;
        return s * (1.0f - dist * light->falloffFactor);
    }
    return s;
}

void ZB_ShadePoint(ZBufferContext* zb, float c[3]) {
    if (!zb) return;
    float front[3] = {0, 0, 0}, back[3] = {0, 0, 0}, specular[3] = {0, 0, 0};
    for (int32_t i = 0; i < zb->lightCount; ++i) {
        ZBufferLight* light = &zb->lights[i];
        const float intensity = ZB_LightIntensity(zb, light);
        if (!(intensity > 0.0f)) continue;
        float col[3] = {light->colorIntensity[0], light->colorIntensity[1], light->colorIntensity[2]};
        if (intensity != 1.0f)
            for (float& v : col) v *= intensity;
        if (zb->hasSpecular && !(light->flags & kLightNoSpecular)) {
            float view[3] = {0.0f, 0.0f, -1.0f};
            if (zb->perspective) {
                const float length = std::sqrt(Dot(zb->eyePos, zb->eyePos));
                if (length > 0.0f)
                    for (int k = 0; k < 3; ++k) view[k] = -zb->eyePos[k] / length;
            }
            float reflected[3];
            for (int k = 0; k < 3; ++k) reflected[k] = 2.0f * light->cosine * zb->eyeNormal[k] - light->lightDir[k];
            const float r = Dot(reflected, view);
            if (r > zb->specularCutoff) {
                float sp = std::pow(r, zb->shininess);
                if (zb->specularStrength != 1.0f) {
                    sp *= zb->specularStrength;
                    if (sp > 1.0f) sp = 1.0f;
                }
                for (int k = 0; k < 3; ++k)
                    if (col[k] > 0.0f) specular[k] += col[k] * sp;
            }
        }
        if (!(light->flags & kLightNoDiffuse)) {
            const bool behind = light->cosine < 0.0f;
            float d = behind ? -light->cosine : light->cosine;
            if (zb->diffusePower != 1.0f) d = std::pow(d, zb->diffusePower);
            float* sum = behind ? back : front;
            for (int k = 0; k < 3; ++k) sum[k] += col[k] * d;
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (zb->hasAmbientColor) {
            front[k] += zb->selfIllumination[k] * zb->ambientColor[k];
            const float floor = zb->globalAmbient[k] * zb->ambientColor[k];
            if (front[k] < floor) front[k] = floor;
        } else {
            front[k] += zb->selfIllumination[k];
            if (front[k] < zb->globalAmbient[k]) front[k] = zb->globalAmbient[k];
        }
    }
    float base[3] = {c[0], c[1], c[2]};
    if (zb->hasDiffuseColor)
        for (int k = 0; k < 3; ++k) base[k] *= zb->diffuseColor[k];
    float r[3];
    for (int k = 0; k < 3; ++k) {
        if (zb->hasTranslucency) back[k] *= base[k];
        r[k] = base[k] * front[k];
        if (zb->luminosity > 0.0f) r[k] = r[k] + (c[k] - r[k]) * zb->luminosity;
        if (zb->hasSpecular) {
            const float s = zb->tintSpecular ? specular[k] * c[k] : specular[k];
            r[k] += s * zb->specularColor[k];
        }
        if (zb->hasTranslucency) r[k] += back[k] * zb->translucencyColor[k];
        if (zb->hasEmission) r[k] += zb->tintEmission ? zb->emissionColor[k] * c[k] : zb->emissionColor[k];
    }
    for (int k = 0; k < 3; ++k) c[k] = r[k] >= 1.0f ? 1.0f : r[k];
}

// A face whose first three eye points are collinear has no normal: it answers false with the normal
// (0, 0, 1), so it is drawn unlit if at all (the depth-plane set-up rejects it when its screen points
// are collinear too).
bool ZB_FaceNormal(ZBufferContext* zb, ZBufferPrimitive* prim) {
    if (!zb || !prim) return false;
    bool usable = false;
    zb->backFacing = 0;
    const ZBufferVertex* v = prim->vertices;
    const float e0[3] = {v[0].eyeX, v[0].eyeY, v[0].eyeZ};
    if (prim->vertexCount >= 3) {
        const float a[3] = {v[1].eyeX - v[0].eyeX, v[1].eyeY - v[0].eyeY, v[1].eyeZ - v[0].eyeZ};
        const float b[3] = {v[2].eyeX - v[1].eyeX, v[2].eyeY - v[1].eyeY, v[2].eyeZ - v[1].eyeZ};
        float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const bool away = zb->perspective ? Dot(n, e0) > 0.0f : n[2] > 0.0f;
        if (Normalize(n) > 0.0f) {
            usable = true;
            if (away) {
                zb->backFacing = 1;
                for (float& c : n) c = -c;
            }
            for (int k = 0; k < 3; ++k) zb->eyeNormal[k] = n[k];
        }
    } else if (prim->vertexCount >= 1 && zb->vertexNormals) {
        float n[3] = {v[0].normalX, v[0].normalY, v[0].normalZ};
        if (prim->vertexCount == 2) {
            n[0] += v[1].normalX;
            n[1] += v[1].normalY;
            n[2] += v[1].normalZ;
        }
        if (Normalize(n) > 0.0f) {
            usable = true;
            if (zb->perspective && Dot(n, e0) > 0.0f)
                for (float& c : n) c = -c;
            for (int k = 0; k < 3; ++k) zb->eyeNormal[k] = n[k];
        }
    }
    if (!usable) {
        zb->eyeNormal[0] = 0.0f;
        zb->eyeNormal[1] = 0.0f;
        zb->eyeNormal[2] = 1.0f;
    }
    const int32_t count = prim->vertexCount < 0 ? 0 : (prim->vertexCount > 5 ? 5 : prim->vertexCount);
    if (usable && zb->vertexNormals && (zb->perVertexLighting || zb->perPixelLighting)) {
        for (int32_t i = 0; i < count; ++i) {
            ZBufferVertex& w = prim->vertices[i];
            if (w.normalX * zb->eyeNormal[0] + w.normalY * zb->eyeNormal[1] + w.normalZ * zb->eyeNormal[2] < 0.0f) {
                w.normalX = -w.normalX;
                w.normalY = -w.normalY;
                w.normalZ = -w.normalZ;
            }
        }
    }
    if (zb->vertexColors && zb->colorIsEmission) {
        for (int32_t i = 0; i < count; ++i) {
            prim->vertices[i].red += zb->lightAmbient[0];
            prim->vertices[i].green += zb->lightAmbient[1];
            prim->vertices[i].blue += zb->lightAmbient[2];
        }
    }
    if (zb->surfaceFlags & 0x80)
        for (int k = 0; k < 4; ++k) prim->color[k] = zb->materialColor[k];
    return usable;
}

bool ZB_LightVertices(ZBufferContext* zb, ZBufferPrimitive* prim) {
    if (!zb || !prim) return false;
    const bool usable = ZB_FaceNormal(zb, prim);
    const int32_t count = prim->vertexCount < 0 ? 0 : (prim->vertexCount > 5 ? 5 : prim->vertexCount);
    for (int32_t i = 0; i < count; ++i) {
        ZBufferVertex& v = prim->vertices[i];
        float c[4] = {prim->color[0], prim->color[1], prim->color[2], prim->color[3]};
        if (zb->vertexColors) {
            if (!zb->colorIsEmission) {
                c[0] = v.red;
                c[1] = v.green;
                c[2] = v.blue;
                c[3] = v.alpha;
            } else {
                zb->selfIllumination[0] = v.red;
                zb->selfIllumination[1] = v.green;
                zb->selfIllumination[2] = v.blue;
            }
        }
        zb->eyePos[0] = v.eyeX;
        zb->eyePos[1] = v.eyeY;
        zb->eyePos[2] = v.eyeZ;
        if (usable) {
            if (zb->vertexNormals) {
                zb->eyeNormal[0] = v.normalX;
                zb->eyeNormal[1] = v.normalY;
                zb->eyeNormal[2] = v.normalZ;
            }
            ZB_ShadePoint(zb, c);
        }
        if (zb->fogOn) ZB_ApplyFog(zb, c);
        v.red = c[0];
        v.green = c[1];
        v.blue = c[2];
        v.alpha = c[3];
    }
    bool differ = false;
    const float limit = 1.0f / 256.0f;
    for (int32_t i = 1; i < count && !differ; ++i) {
        const ZBufferVertex& a = prim->vertices[0];
        const ZBufferVertex& b = prim->vertices[i];
        differ = std::fabs(b.red - a.red) > limit || std::fabs(b.green - a.green) > limit ||
                 std::fabs(b.blue - a.blue) > limit || std::fabs(b.alpha - a.alpha) > limit;
    }
    if (!differ && count > 0) {
        prim->color[0] = prim->vertices[0].red;
        prim->color[1] = prim->vertices[0].green;
        prim->color[2] = prim->vertices[0].blue;
        prim->color[3] = prim->vertices[0].alpha;
    }
    return differ;
}
