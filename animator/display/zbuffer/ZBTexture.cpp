// Texturing of the z-buffer core: vertex texture coordinates to texel space, wrapping and sampling.
#include "animator/display/zbuffer/ZBuffer.h"

#include <cmath>

namespace {

// Cubic face mappings chosen per primitive by mapping 4.
enum CubicFace : int32_t {
    kFaceMinusZ = 249,
    kFacePlusZ = 250,
    kFacePlusY = 251,
    kFaceMinusY = 252,
    kFacePlusX = 253,
    kFaceMinusX = 254,
};

int32_t CubicFaceOf(float nx, float ny, float nz) {
    const float ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    const int32_t xFace = nx >= 0.0f ? kFacePlusX : kFaceMinusX;
    if (az >= ay) {
        if (ax > az) return xFace;
        return nz >= 0.0f ? kFacePlusZ : kFaceMinusZ;
    }
    if (ay <= ax) return xFace;
    return ny >= 0.0f ? kFacePlusY : kFaceMinusY;
}

void TransformCoords(const ZBufferContext* zb, float* s, float* t, float* r) {
    const double* m = zb->texture.matrix;
    const double s0 = *s, t0 = *t, r0 = *r;
    *s = float(m[0] * s0 + m[4] * t0 + m[8] * r0 + m[12]);
    *t = float(m[1] * s0 + m[5] * t0 + m[9] * r0 + m[13]);
    *r = float(m[2] * s0 + m[6] * t0 + m[10] * r0 + m[14]);
}

// x wrapped into 0..size-1 by the repeat, mirror and clamp bits of one direction; false when absent.
bool WrapOne(int32_t* x, int32_t size, uint32_t flags, uint32_t repeat, uint32_t mirror, uint32_t clamp) {
    if (size <= 0) return false;
    if (flags & repeat) {
        if (flags & mirror) {
            const int32_t period = 2 * size;
            int32_t m = *x % period;
            if (m < 0) m += period;
            if (m >= size) m = period - m - 1;
            *x = m;
        } else {
            int32_t m = *x % size;
            if (m < 0) m += size;
            *x = m;
        }
        return true;
    }
    if (flags & clamp) {
        if (*x < 0) *x = 0;
        if (*x >= size) *x = size - 1;
        return true;
    }
    return *x >= 0 && *x < size;
}

enum class Sampler { Coverage, Plain, Tables };

// One texel: its coverage and colour as the sampler reads them; false when absent.
bool ReadTexel(ZBufferContext* zb, Sampler sampler, int32_t x, int32_t y, float* coverage, float color[3]) {
    if (!ZB_WrapTexel(zb, &x, &y)) return false;
    const ZBufferTexture& t = zb->texture;
    const bool bytes = t.texelBits == 8;
    const uint8_t* p = t.texels + ptrdiff_t(y) * t.texelRowBytes + x * (bytes ? 1 : 4);
    const uint8_t b0 = p[0], b1 = bytes ? p[0] : p[1], b2 = bytes ? p[0] : p[2], b3 = bytes ? p[0] : p[3];
    switch (sampler) {
    case Sampler::Coverage:
        *coverage = 1.0f;
        color[0] = color[1] = color[2] = t.alphaTable[b3];
        break;
    case Sampler::Plain:
        *coverage = 1.0f;
        color[0] = t.channelTable0[b0];
        color[1] = t.channelTable1[b1];
        color[2] = t.channelTable2[b2];
        break;
    case Sampler::Tables:
        *coverage = t.alphaTable[b3];
        color[0] = t.channelTable0[b0];
        color[1] = t.channelTable1[b1];
        color[2] = t.channelTable2[b2];
        break;
    }
    return true;
}

int32_t Nearest(float u) { return u >= 0.0f ? int32_t(u + 0.5f) : int32_t(u - 0.5f); }

void Sample(ZBufferContext* zb, Sampler sampler, float sample[4], float u, float v) {
    sample[0] = 0.0f;
    if (!zb || !zb->texture.texels) return;
    const ZBufferTexture& t = zb->texture;
    if (!(t.wrapFlags & kWrapFiltered)) {
        float coverage, color[3];
        if (!ReadTexel(zb, sampler, Nearest(u), Nearest(v), &coverage, color)) return;
        sample[0] = coverage * t.opacity;
        sample[1] = color[0];
        sample[2] = color[1];
        sample[3] = color[2];
        return;
    }
    // Bilinear: the texel nearest to (u', v') gets the weight (1 - fu)(1 - fv).
    const float uu = u - 0.5f, vv = v - 0.5f;
    const int32_t x0 = ZB_PixelIndex(uu), y0 = ZB_PixelIndex(vv);
    const float fu = uu - float(x0), fv = vv - float(y0);
    const int32_t dx[4] = {0, 1, 0, 1}, dy[4] = {0, 0, 1, 1};
    const float weight[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
    float total = 0.0f, sum[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        float coverage, color[3];
        if (!ReadTexel(zb, sampler, x0 + dx[i], y0 + dy[i], &coverage, color)) continue;
        const float w = weight[i] * coverage;
        total += w;
        for (int k = 0; k < 3; ++k) sum[k] += w * color[k];
    }
    if (total <= 0.0f) return;
    sample[0] = total * t.opacity;
    for (int k = 0; k < 3; ++k) sample[k + 1] = total < 1.0f ? sum[k] / total : sum[k];
}

} // namespace

void ZB_MapTextureCoords(const ZBufferTexture* texture, int32_t mapping, float s, float t, float r, float* u,
                         float* v) {
    if (!texture || !u || !v) return;
    const float* scale = texture->scale;
    const float* offset = texture->offset;
    float uu = s, vv = t;
    switch (mapping) {
    case 2:
    case 7:
        uu = std::atan2(s, -r);
        break;
    case 3:
    case 8: {
        uu = std::atan2(s, -r);
        const float length = std::sqrt(s * s + t * t + r * r);
        vv = length > 0.0f ? std::asin(t / length) : 0.0f;   // the centre of the sphere maps to v = 0
        break;
    }
    case 5:
    case 6:
        uu = s / r;
        vv = t / r;
        break;
    case kFaceMinusZ: uu = -s; break;
    case kFacePlusY: uu = -s; vv = r; break;
    case kFaceMinusY: vv = r; break;
    case kFacePlusX: uu = -r; break;
    case kFaceMinusX: uu = r; break;
    default: break;   // explicit mapping (1, 250 and any other value)
    }
    *u = uu * scale[0] + offset[0];
    *v = vv * scale[1] + offset[1];
}

bool ZB_TextureCoords(ZBufferContext* zb, ZBufferPrimitive* prim) {
    if (!zb || !prim || zb->texture.mapping == 0) return false;
    const int32_t count = prim->vertexCount < 0 ? 0 : (prim->vertexCount > 5 ? 5 : prim->vertexCount);
    int32_t mapping = zb->texture.mapping;
    if (mapping == 4) {
        mapping = 1;
        if (count >= 3) {
            const ZBufferVertex* v = prim->vertices;
            const float a[3] = {v[1].texS - v[0].texS, v[1].texT - v[0].texT, v[1].texR - v[0].texR};
            const float b[3] = {v[2].texS - v[1].texS, v[2].texT - v[1].texT, v[2].texR - v[1].texR};
            float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            if (zb->backFacing)
                for (float& c : n) c = -c;
            mapping = CubicFaceOf(n[0], n[1], n[2]);
        }
    }
    const bool seamTest = (mapping == 2 || mapping == 3) && count >= 2;
    float us[5], vs[5], sumU = 0.0f, sumV = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        ZBufferVertex& v = prim->vertices[i];
        float s = v.texS, t = v.texT, r = v.texR;
        if (zb->textureMatrixUsed) TransformCoords(zb, &s, &t, &r);
        if (seamTest) {
            v.texS = s;
            v.texT = t;
            v.texR = r;
        }
        ZB_MapTextureCoords(&zb->texture, mapping, s, t, r, &us[i], &vs[i]);
        sumU += us[i];
        sumV += vs[i];
    }
    if (seamTest) {
        static const float kMeanFactor[6] = {0.0f, 1.0f, 0.5f, 0.333333333f, 0.25f, 0.2f};
        const float meanU = sumU * kMeanFactor[count], meanV = sumV * kMeanFactor[count];
        if (std::fabs(meanU) >= 1.0f || std::fabs(meanV) >= 1.0f) return true;
    }
    for (int32_t i = 0; i < count; ++i) {
        prim->vertices[i].texU = us[i];
        prim->vertices[i].texV = vs[i];
    }
    return false;
}

bool ZB_WrapTexel(ZBufferContext* zb, int32_t* x, int32_t* y) {
    if (!zb || !x || !y) return false;
    const ZBufferTexture& t = zb->texture;
    const int32_t w = t.texelRect.right - t.texelRect.left, h = t.texelRect.bottom - t.texelRect.top;
    if (!WrapOne(x, w, t.wrapFlags, kWrapRepeatU, kWrapMirrorU, kWrapClampU)) return false;
    if (!WrapOne(y, h, t.wrapFlags, kWrapRepeatV, kWrapMirrorV, kWrapClampV)) return false;
    *y = h - 1 - *y;
    return true;
}

bool ZB_FetchTexel(ZBufferContext* zb, int32_t x, int32_t y, float sample[4]) {
    if (!zb || !sample || !zb->texture.texels) return false;
    float coverage, color[3];
    if (!ReadTexel(zb, Sampler::Tables, x, y, &coverage, color)) return false;
    sample[0] = coverage;
    sample[1] = color[0];
    sample[2] = color[1];
    sample[3] = color[2];
    return true;
}

void ZB_SampleCoverage(ZBufferContext* zb, float sample[4], float u, float v) {
    Sample(zb, Sampler::Coverage, sample, u, v);
}
void ZB_SamplePlain(ZBufferContext* zb, float sample[4], float u, float v) { Sample(zb, Sampler::Plain, sample, u, v); }
void ZB_SampleTables(ZBufferContext* zb, float sample[4], float u, float v) {
    Sample(zb, Sampler::Tables, sample, u, v);
}

void ZB_SampleTexture(ZBufferContext* zb, float sample[4], float u, float v) {
    if (!sample) return;
    if (!zb) {
        sample[0] = 0.0f;
        return;
    }
    const uint32_t flags = zb->texture.sampleFlags;
    if (flags & kSampleCoverageOnly)
        ZB_SampleCoverage(zb, sample, u, v);
    else if (flags & kSampleTables)
        ZB_SampleTables(zb, sample, u, v);
    else
        ZB_SamplePlain(zb, sample, u, v);
}
