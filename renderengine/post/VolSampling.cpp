// What volume lights sample along a segment or at a point: procedural noise density, the lit part according to
// the light's shadow map, and the colour of the light's projected map. Segment samples are jittered with the
// engine's one random state, two draws per segment.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/shade/Shdo.h"
#include "renderengine/post/Vol.h"

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float Draw() { return float(double(CMRA_NextRandom()) * (1.0 / 4294967296.0)); }

void Transform(const double m[16], const double p[3], double out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = p[0] * m[k] + p[1] * m[4 + k] + p[2] * m[8 + k] + m[12 + k];
}

void Lerp(const double a[3], const double b[3], double t, double out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = a[k] + t * (b[k] - a[k]);
}

bool Inverted(const LightRecord* light) { return (light->flags & kLightInvertedDepth) != 0; }

// Raster x, y and depth key of a point of the shadow map's view space (before the perspective step).
void Perspective(const ShadowView* v, const double q[3], double out[3]) {
    if (v->perspective != 0) {
        out[0] = q[0] / q[2] + double(v->centre[0]);
        out[1] = q[1] / q[2] + double(v->centre[1]);
        out[2] = -1.0 / q[2];
    } else {
        std::memcpy(out, q, 3 * sizeof(double));
    }
}

// The stored depth key at the texel nearest to (x, y), which lies inside the raster.
float DepthKey(const ShadowView* v, double x, double y) {
    auto nearest = [](double c) { return int32_t(c < 0.0 ? c - 0.5 : c + 0.5); };
    const int32_t i = std::clamp(nearest(x), 0, v->rasterRect[4] - 1);
    const int32_t j = std::clamp(nearest(y), 0, v->rasterRect[5] - 1);
    const uint8_t* page = CACB_ReadablePage(v->pageEntries + (j / 64) * v->tilesAcross + i / 64);
    if (page == nullptr) return 0.0f;   // no page could be had: the job has failed
    const uint8_t* p = page + (j % 64) * 256 + (i % 64) * 4;
    const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float key;
    std::memcpy(&key, &bits, sizeof key);
    return key;
}

bool LitAt(const LightRecord* light, double x, double y, double depth) {
    const float key = DepthKey(light->shadowView, x, y);
    return Inverted(light) ? depth > double(key) : depth < double(key);
}

// A shadow-space segment whose ends may lie behind the projector: both behind gives false; one behind is moved to
// where the view-space depth is 1. The camera-space ends, when given, are cut at the same place.
bool CutBehind(double q0[3], double q1[3], double* c0 = nullptr, double* c1 = nullptr) {
    if (q0[2] <= 0.0 && q1[2] <= 0.0) return false;
    auto cut = [](double* bad, const double* good, double* cameraBad, const double* cameraGood) {
        const double t = (1.0 - good[2]) / (bad[2] - good[2]);
        Lerp(good, bad, t, bad);
        if (cameraBad != nullptr) Lerp(cameraGood, cameraBad, t, cameraBad);
    };
    if (q0[2] <= 0.0) cut(q0, q1, c0, c1);
    else if (q1[2] <= 0.0) cut(q1, q0, c1, c0);
    return true;
}

// The jittered sample positions of a segment: the start moved forward by draw 1 / n of it, the end back by
// draw 2 / n, then samples at i / n of the shortened segment.
struct Jitter {
    double start[3], span[3];
    int32_t n;
    Jitter(const double* a, const double* b, int32_t samples) : n(samples < 1 ? 1 : samples) {
        const double first = double(Draw()) / n, second = double(Draw()) / n;
        double end[3];
        for (int k = 0; k < 3; ++k) {
            start[k] = a[k] + first * (b[k] - a[k]);
            end[k] = b[k] - second * (b[k] - a[k]);
            span[k] = end[k] - start[k];
        }
    }
    void At(int32_t i, double out[3]) const {
        const double t = double(i) / n;
        for (int k = 0; k < 3; ++k) out[k] = start[k] + t * span[k];
    }
};

// The projected map's point: projector space, then the map's projection (x, y in pixels, z its depth).
void GelProject(const MapListEntry* map, const double p[3], double projectorSpace[3], double out[3]) {
    const float* m = map->placement;
    float x = float(p[0]), y = float(p[1]), z = float(p[2]);
    float px = x * m[0] + y * m[4] + z * m[8] + m[12];
    float py = x * m[1] + y * m[5] + z * m[9] + m[13];
    float pz = x * m[2] + y * m[6] + z * m[10] + m[14];
    if (projectorSpace != nullptr) {
        projectorSpace[0] = px, projectorSpace[1] = py, projectorSpace[2] = pz;
        return;
    }
    Map_Project(map, map->projection, &px, &py, &pz);
    out[0] = px, out[1] = py, out[2] = pz;
}

void ProjectFromProjectorSpace(const MapListEntry* map, const double q[3], double out[3]) {
    float x = float(q[0]), y = float(q[1]), z = float(q[2]);
    Map_Project(map, map->projection, &x, &y, &z);
    out[0] = x, out[1] = y, out[2] = z;
}

void GelSample(const MapListEntry* map, double x, double y, float sum[3]) {
    float record[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Map_FilterOverBackground(&map->image, record, float(x), float(y), 1.0f, 1.0f);
    for (int k = 0; k < 3; ++k) sum[k] += record[1 + k];
}

void SetColour(float* red, float* green, float* blue, const float c[3]) {
    *red = c[0];
    *green = c[1];
    *blue = c[2];
}

// Clips one axis of a projected segment to [low, high], interpolating the others; false when wholly outside.
bool ClipAxis(double a[3], double b[3], int axis, double low, double high) {
    if (a[axis] < low && b[axis] < low) return false;
    if (a[axis] > high && b[axis] > high) return false;
    auto clamp = [&](double* p, const double* q, double edge) {
        const double t = (edge - q[axis]) / (p[axis] - q[axis]);
        Lerp(q, p, t, p);
        p[axis] = edge;
    };
    if (a[axis] < low) clamp(a, b, low);
    else if (a[axis] > high) clamp(a, b, high);
    if (b[axis] < low) clamp(b, a, low);
    else if (b[axis] > high) clamp(b, a, high);
    return true;
}

float Shaped(const VolumeRecord* r, float v) {
    if ((r->noiseFlags & kNoiseShapedCurve) == 0) return v;
    if ((r->noiseFlags & kNoisePowerCurve) != 0) return v <= 0.0f ? 0.0f : std::pow(v, r->noiseExponent);
    return 1.0f - (v >= 1.0f ? 0.0f : std::pow(1.0f - v, r->noiseExponent));
}

float WithMinimum(const VolumeRecord* r, float v) {
    return (r->noiseFlags & kNoiseMinimumDensity) != 0 ? v + (1.0f - v) * r->minimumDensity : v;
}

// The mean of the noise over the lit samples of Q0..Q1; the point-light form cuts ends behind the projector and
// leaves the part outside the map uncounted, the spot form counts it as shadowed.
float NoiseShadowAlong(const LightRecord* light, const VolumeRecord* r, int32_t samples, const double* Q0,
                       const double* Q1, bool spot) {
    const ShadowView* v = light->shadowView;
    double c0[3], c1[3], q0[3], q1[3], ends[6];
    std::memcpy(c0, Q0, sizeof c0);
    std::memcpy(c1, Q1, sizeof c1);
    Transform(v->projection, c0, q0);
    Transform(v->projection, c1, q1);
    if ((!spot || v->perspective != 0) && (q0[2] <= 0.0 || q1[2] <= 0.0) && !CutBehind(q0, q1, c0, c1)) return 0.0f;
    Perspective(v, q0, ends);
    Perspective(v, q1, ends + 3);
    float fraction;
    if (!Vol_ClipToShadowMap(light, &fraction, ends)) {
        if (!(fraction > 0.0f)) return fraction;
        const float n = Vol_NoiseAlong(r, c0, c1);
        return spot ? n * fraction : n;
    }
    const int32_t n = samples < 1 ? 1 : samples;
    double a[3], b[3];
    Transform(r->noiseSpace, c0, a);
    Transform(r->noiseSpace, c1, b);
    double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double steps = double(r->noiseSteps) * std::sqrt(Dot(d, d));
    const int32_t m = std::max(1, int32_t(std::min(steps, double(n))));
    auto noiseAt = [&](int32_t j) {
        double p[3];
        Lerp(a, b, double(j) / m, p);
        return WithMinimum(r, Vol_NoiseAt(r, p[0], p[1], p[2]));
    };
    const Jitter jitter(ends, ends + 3, n);
    int32_t bracket = -1;
    float low = 0.0f, high = 0.0f, sum = 0.0f;
    for (int32_t i = 0; i <= n; ++i) {
        const double s = double(i) * m / n;
        const int32_t j = std::min(int32_t(s), m - 1);
        if (j != bracket) {
            low = j == bracket + 1 && bracket >= 0 ? high : noiseAt(j);
            high = noiseAt(j + 1);
            bracket = j;
        }
        if (low <= 0.0f && high <= 0.0f) continue;
        const float value = low + float(s - j) * (high - low);
        double p[3];
        jitter.At(i, p);
        if (LitAt(light, p[0], p[1], p[2])) sum += value;
    }
    float result = std::min(sum / float(n + 1), 1.0f);
    if (spot) result *= fraction;
    return result;
}

}  // namespace

// --- Noise ---------------------------------------------------------------------------------------------------------

void Vol_PrepareNoise(VolumeRecord* r) {
    if (!(r->noiseAmplitude > 0.0f)) r->noiseFlags &= ~kNoiseMarble;
    if (r->minimumDensity != 0.0f) {
        r->noiseFlags |= kNoiseMinimumDensity;
        r->minimumDensity = std::clamp(r->minimumDensity, 0.0f, 1.0f);
    }
    if (r->noiseSteps == -1) r->noiseFlags |= kNoiseStepsMinusOne;
    r->noiseSteps = r->noiseSteps < 0 ? -r->noiseSteps : r->noiseSteps;
    if (r->noiseSteps != 1) r->noiseFlags |= kNoiseAlongSegment;
    if (r->noiseExponent < 0.0f) {
        r->noiseFlags |= kNoisePowerCurve;
        r->noiseExponent = -r->noiseExponent;
    }
    if (r->noiseExponent > 0.0f && r->noiseExponent != 1.0f) r->noiseFlags |= kNoiseShapedCurve;
    // The threshold field arrives holding the noise amount.
    float amount = r->noiseThreshold;
    r->noiseScale = 1.0f;
    if (amount <= 0.0f) amount = 0.0f;
    else if (amount > 1.0f) amount = 1.0f;
    if (amount > 0.0f) r->noiseScale = 1.0f / amount;
    r->noiseThreshold = 1.0f - amount;
    r->phase *= 6.2831855f;
}

float Vol_NoiseAt(const VolumeRecord* r, double x, double y, double z) {
    const float fx = float(x), fy = float(y), fz = float(z);
    float v = (r->noiseFlags & kNoiseMarble) != 0
                  ? Noise_Marble(fx, fy, fz, r->noiseGain, fy + r->phase, r->marbleAmplitude, r->noiseAmplitude,
                                 r->firstOctaves, r->octaves)
                  : Noise_Fractal(fx, fy, fz, r->noiseGain, r->noiseAmplitude, r->firstOctaves, r->octaves);
    v -= r->noiseThreshold;
    if (v <= 0.0f) return 0.0f;
    v *= r->noiseScale;
    if (v > 1.0f) v = 1.0f;
    return Shaped(r, v);
}

float Vol_NoiseDensityAt(const VolumeRecord* r, double x, double y, double z) {
    return WithMinimum(r, Vol_NoiseAt(r, x, y, z));
}

float Vol_NoiseAlong(const VolumeRecord* r, const double q0[3], const double q1[3]) {
    double a[3], b[3];
    Transform(r->noiseSpace, q0, a);
    Transform(r->noiseSpace, q1, b);
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double L = double(r->noiseSteps) * std::sqrt(Dot(d, d));
    float v;
    if (L <= 1.0) {
        v = Vol_NoiseAt(r, a[0], a[1], a[2]);
    } else {
        const double n = std::floor(L);
        const double k = std::min(n, double(std::max(r->maximumNoiseSteps, 0)));
        double sum = 0.0;
        auto at = [&](double i) {
            const double t = i / L;
            return double(Vol_NoiseAt(r, a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]));
        };
        for (double i = 0.0; i < k; i += 1.0) sum += at(i);
        sum += (L - n) * at(k);
        v = float(sum / (k + L - n));
    }
    return WithMinimum(r, v);
}

// --- Shadow maps ---------------------------------------------------------------------------------------------------

bool Vol_HasShadowMap(const LightRecord* light) {
    const ShadowView* v = light->shadowView;
    return v != nullptr && v->pageEntries != nullptr && v->rasterRect[4] > 0 && v->rasterRect[5] > 0;
}

int32_t Vol_ClipToRaster(const float rect[4], double* x0, double* y0, double* z0, double* x1, double* y1, double* z1) {
    const double dx = *x1 - *x0, dy = *y1 - *y0;
    double u0 = 0.0, u1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {*x0 - rect[0], rect[2] - *x0, *y0 - rect[1], rect[3] - *y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return 0;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0) {
            if (r > u1) return 0;
            if (r > u0) u0 = r;
        } else {
            if (r < u0) return 0;
            if (r < u1) u1 = r;
        }
    }
    if (u0 == 0.0 && u1 == 1.0) return 1;
    const double a[3] = {*x0, *y0, *z0}, b[3] = {*x1, *y1, *z1};
    double s[3], e[3];
    Lerp(a, b, u0, s);
    Lerp(a, b, u1, e);
    *x0 = s[0], *y0 = s[1], *z0 = s[2];
    *x1 = e[0], *y1 = e[1], *z1 = e[2];
    return 2;
}

bool Vol_ClipToShadowMap(const LightRecord* light, float* fraction, double ends[6]) {
    const ShadowView* v = light->shadowView;
    const int32_t* rr = v->rasterRect;
    const float rect[4] = {float(rr[1]), float(rr[0]), float(rr[3] - 1), float(rr[2] - 1)};
    const double ex = std::fabs(ends[3] - ends[0]), ey = std::fabs(ends[4] - ends[1]);
    const int32_t clip = Vol_ClipToRaster(rect, &ends[0], &ends[1], &ends[2], &ends[3], &ends[4], &ends[5]);
    if (clip == 0) {
        *fraction = 0.0f;
        return false;
    }
    float f = 1.0f;
    if (clip == 2) {
        if (ex >= ey && ex > 0.0) f = float(std::fabs(ends[3] - ends[0]) / ex);
        else if (ey > 0.0) f = float(std::fabs(ends[4] - ends[1]) / ey);
    }
    const bool inverted = Inverted(light);
    const double nearKey = v->depthKeys[0], farKey = v->depthKeys[1];
    if (ends[2] >= farKey && ends[5] >= farKey) {
        *fraction = inverted ? f : 0.0f;
        return false;
    }
    if (ends[2] < nearKey && ends[5] < nearKey) {
        *fraction = inverted ? 0.0f : f;
        return false;
    }
    *fraction = f;
    return true;
}

bool Vol_ShadowMapPreTest(const LightRecord* light, float* value, double x, double y, double depth) {
    const ShadowView* v = light->shadowView;
    const int32_t* r = v->rasterRect;
    const bool inverted = Inverted(light);
    if (!(x >= r[1] && x <= r[3] - 1 && y >= r[0] && y <= r[2] - 1)) {
        *value = 0.0f;
        return false;
    }
    if (depth >= double(v->depthKeys[1])) {
        *value = inverted ? 1.0f : 0.0f;
        return false;
    }
    if (depth < double(v->depthKeys[0])) {
        *value = inverted ? 0.0f : 1.0f;
        return false;
    }
    *value = 1.0f;
    return true;
}

float Vol_ShadowAt(const LightRecord* light, double x, double y, double z) {
    const ShadowView* v = light->shadowView;
    const double p[3] = {x, y, z};
    double q[3], s[3];
    Transform(v->projection, p, q);
    if (v->perspective != 0 && q[2] <= 0.0) return 0.0f;   // behind the projector: outside the map
    Perspective(v, q, s);
    float value;
    if (!Vol_ShadowMapPreTest(light, &value, s[0], s[1], s[2])) return value;
    return LitAt(light, s[0], s[1], s[2]) ? 1.0f : 0.0f;
}

float Vol_ShadowAlongClipped(const LightRecord* light, int32_t samples, const double q0in[3], const double q1in[3]) {
    const ShadowView* v = light->shadowView;
    double q0[3], q1[3], ends[6];
    Transform(v->projection, q0in, q0);
    Transform(v->projection, q1in, q1);
    if (!CutBehind(q0, q1)) return 0.0f;
    Perspective(v, q0, ends);
    Perspective(v, q1, ends + 3);
    float fraction;
    if (!Vol_ClipToShadowMap(light, &fraction, ends)) return fraction > 0.0f ? 1.0f : 0.0f;
    const Jitter jitter(ends, ends + 3, samples);
    int32_t lit = 0;
    for (int32_t i = 0; i < jitter.n; ++i) {
        double p[3];
        jitter.At(i, p);
        const float key = DepthKey(v, p[0], p[1]);
        if (p[2] < double(key)) ++lit;
    }
    const float f = float(lit) / float(jitter.n);
    return Inverted(light) ? 1.0f - f : f;
}

float Vol_ShadowAlong(const LightRecord* light, int32_t samples, const double q0in[3], const double q1in[3]) {
    const ShadowView* v = light->shadowView;
    double q0[3], q1[3], ends[6];
    Transform(v->projection, q0in, q0);
    Transform(v->projection, q1in, q1);
    // The perspective step never divides by a depth at or behind the projector.
    if (v->perspective != 0 && (q0[2] <= 0.0 || q1[2] <= 0.0) && !CutBehind(q0, q1)) return 0.0f;
    Perspective(v, q0, ends);
    Perspective(v, q1, ends + 3);
    float fraction;
    if (!Vol_ClipToShadowMap(light, &fraction, ends)) return fraction;
    const Jitter jitter(ends, ends + 3, samples);
    int32_t lit = 0;
    for (int32_t i = 0; i < jitter.n; ++i) {
        double p[3];
        jitter.At(i, p);
        if (LitAt(light, p[0], p[1], p[2])) ++lit;
    }
    return fraction * float(lit) / float(jitter.n);
}

float Vol_NoiseShadowAt(const LightRecord* light, const VolumeRecord* record, double x, double y, double z) {
    const ShadowView* v = light->shadowView;
    const double p[3] = {x, y, z};
    double q[3], s[3];
    Transform(v->projection, p, q);
    if (v->perspective != 0 && q[2] <= 0.0) return 0.0f;
    Perspective(v, q, s);
    float value;
    if (!Vol_ShadowMapPreTest(light, &value, s[0], s[1], s[2]))
        return value > 0.0f ? value * Vol_NoiseAt(record, s[0], s[1], s[2]) : 0.0f;
    return LitAt(light, s[0], s[1], s[2]) ? Vol_NoiseAt(record, s[0], s[1], s[2]) : 0.0f;
}

float Vol_NoiseShadowAlongClipped(const LightRecord* light, const VolumeRecord* record, int32_t samples,
                                  const double q0[3], const double q1[3]) {
    return NoiseShadowAlong(light, record, samples, q0, q1, false);
}

float Vol_NoiseShadowAlong(const LightRecord* light, const VolumeRecord* record, int32_t samples, const double q0[3],
                           const double q1[3]) {
    return NoiseShadowAlong(light, record, samples, q0, q1, true);
}

// --- Projected colour ------------------------------------------------------------------------------------------------

void Vol_GelColorAt(const LightRecord* light, double x, double y, double z, float* red, float* green, float* blue) {
    const MapListEntry* map = light->projectedMap;
    float sum[3] = {0.0f, 0.0f, 0.0f};
    const double p[3] = {x, y, z};
    double q[3];
    GelProject(map, p, nullptr, q);
    if (q[2] > 0.0) GelSample(map, q[0], q[1], sum);
    SetColour(red, green, blue, sum);
}

void Vol_GelColorAlongClipped(const LightRecord* light, int32_t samples, const double q0[3], const double q1[3],
                              float* red, float* green, float* blue) {
    const MapListEntry* map = light->projectedMap;
    float sum[3] = {0.0f, 0.0f, 0.0f};
    SetColour(red, green, blue, sum);
    double a[3], b[3];
    GelProject(map, q0, a, nullptr);
    GelProject(map, q1, b, nullptr);
    if (!CutBehind(a, b)) return;
    double e0[3], e1[3];
    ProjectFromProjectorSpace(map, a, e0);
    ProjectFromProjectorSpace(map, b, e1);
    if (!ClipAxis(e0, e1, 0, 0.0, double(map->image.cropWidth))) return;
    if (!ClipAxis(e0, e1, 1, 0.0, double(map->image.cropHeight))) return;
    const Jitter jitter(e0, e1, samples);
    for (int32_t i = 0; i < jitter.n; ++i) {
        double p[3];
        jitter.At(i, p);
        GelSample(map, p[0], p[1], sum);
    }
    for (float& c : sum) c /= float(jitter.n);
    SetColour(red, green, blue, sum);
}

void Vol_GelColorAlong(const LightRecord* light, int32_t samples, const double q0[3], const double q1[3], float* red,
                       float* green, float* blue) {
    const MapListEntry* map = light->projectedMap;
    float sum[3] = {0.0f, 0.0f, 0.0f};
    double e0[3], e1[3];
    GelProject(map, q0, nullptr, e0);
    GelProject(map, q1, nullptr, e1);
    const Jitter jitter(e0, e1, samples);
    for (int32_t i = 0; i < jitter.n; ++i) {
        double p[3];
        jitter.At(i, p);
        if (p[2] > 0.0) GelSample(map, p[0], p[1], sum);
    }
    for (float& c : sum) c /= float(jitter.n);
    SetColour(red, green, blue, sum);
}
