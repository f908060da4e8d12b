// Volume lights and glows along a line of sight: the segment is clipped analytically against the volume's sphere
// (and a spot's cone) and the contribution weighted by the visible part of the chord, the radial gradient, the
// spot's soft edge and, when asked, noise, volume shadows and the light's projected map.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/services/Helpers.h"
#include "renderengine/control/Light.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/post/Vol.h"

namespace {

constexpr double kFarDepth = 1e100;

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Along(const double p[3], const double d[3], double t, double out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = p[k] + t * d[k];
}

void Relative(const double p[3], const LightRecord* light, double out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = p[k] - light->position[k];
}

void SetColour(float* red, float* green, float* blue, const float c[3]) {
    *red = c[0];
    *green = c[1];
    *blue = c[2];
}

float Power(float base, float exponent) { return base <= 0.0f ? 0.0f : std::pow(base, exponent); }

// The colour between the outer (f = 0) and inner (f = 1) colours, in RGB or through hue, saturation and value.
void GradientColour(const VolumeRecord* r, float f, float out[3]) {
    if ((r->flags & kVolumeRGBGradient) != 0) {
        for (int k = 0; k < 3; ++k) out[k] = r->outerColour[k] + (r->innerColour[k] - r->outerColour[k]) * f;
        return;
    }
    for (int k = 0; k < 3; ++k) out[k] = r->outerHSV[k] + (r->innerHSV[k] - r->outerHSV[k]) * f;
    if (out[0] >= 6.0f) out[0] -= 6.0f;
    Color_HSVToRGB(&out[0], &out[1], &out[2]);
}

// The radial factor of distance d from the light and the colour there.
float RadialFactor(const VolumeRecord* r, double d, float colour[3]) {
    if (d <= double(r->innerRadius)) {
        std::memcpy(colour, r->innerColour, 3 * sizeof(float));
        return 1.0f;
    }
    float f = float((double(r->outerRadius) - d) / double(r->outerRadius - r->innerRadius));
    f = std::clamp(f, 0.0f, 1.0f);
    if ((r->flags & kVolumeShapedGradient) != 0)
        f = (r->flags & kVolumePowerGradient) != 0 ? Power(f, r->gradientExponent)
                                                  : 1.0f - Power(1.0f - f, r->gradientExponent);
    GradientColour(r, f, colour);
    return f;
}

// The parameter range of the line before clipping: a pixel's line of sight is measured from the eye plane and,
// unless the volume ends at the surface, runs on behind it.
void ParameterRange(const VolumeRecord* r, int32_t rayTraced, const double p0[3], const double d[3], double* t0,
                    double* t1) {
    if (rayTraced != 0) {
        *t0 = 0.0;
        *t1 = 1.0;
        return;
    }
    *t0 = p0[2] == 0.0 ? 0.0 : -p0[2] / d[2];
    *t1 = (r->flags & kVolumeEndsAtSurface) != 0 ? 1.0 : (kFarDepth - p0[2]) / d[2];
}

// The density factor of noise and volume shadows over Q0..Q1; false when nothing is left. Spots count the part
// of the segment outside the shadow map as shadowed.
bool DensityFactor(const LightRecord* light, const VolumeRecord* r, bool spot, const double q0[3],
                   const double q1[3], const double d[3], float* w) {
    const bool shadowed = (r->flags & kVolumeShadowed) != 0 && Vol_HasShadowMap(light);
    auto shadowAlong = [&]() {
        return spot ? Vol_ShadowAlong(light, r->samples, q0, q1) : Vol_ShadowAlongClipped(light, r->samples, q0, q1);
    };
    float n;
    if ((r->flags & kVolumeNoise) == 0) {
        if (!shadowed) return true;
        n = shadowAlong();
    } else if ((r->noiseFlags & kNoiseAlongSegment) == 0) {
        if ((r->noiseFlags & kNoiseStepsMinusOne) != 0) {
            const double s = light->position[2] / d[2];
            n = Vol_NoiseDensityAt(r, d[0] * s, d[1] * s, d[2] * s);
        } else {
            n = Vol_NoiseDensityAt(r, q1[0], q1[1], q1[2]);
        }
        if (n == 0.0f) return false;
        if (shadowed) n *= shadowAlong();
    } else if (shadowed) {
        n = spot ? Vol_NoiseShadowAlong(light, r, r->samples, q0, q1)
                 : Vol_NoiseShadowAlongClipped(light, r, r->samples, q0, q1);
    } else {
        n = Vol_NoiseAlong(r, q0, q1);
    }
    if (!(n > 0.0f)) return false;
    if ((r->flags & kVolumeShadowExponent) != 0) n = std::pow(n, r->shadowExponent);
    *w *= n;
    return true;
}

float SpotEdge(const LightRecord* light, float x) {
    const float e = (x - light->outerCosine) / (light->innerCosine - light->outerCosine);
    if ((light->falloffFlags & 0x8) == 0) return e;
    return (light->falloffFlags & 0x10) != 0 ? Power(e, light->edgeExponent)
                                             : 1.0f - Power(1.0f - e, light->edgeExponent);
}

double ConeCosine(const LightRecord* light, const double q[3]) {
    const double length = std::sqrt(Dot(q, q));
    return length > 0.0 ? -Dot(q, light->backDirection) / length : 1.0;
}

// The spot cone's quadric of a point relative to the light (positive inside the double cone).
double ConeQuadric(const LightRecord* light, const double p[3]) {
    const float* t = light->coneTerms;
    return t[2] * p[0] * p[0] + t[3] * p[1] * p[1] + t[4] * p[2] * p[2] + t[8] * p[0] * p[1] + t[9] * p[0] * p[2] +
           t[10] * p[1] * p[2];
}

double ConeBilinear(const LightRecord* light, const double p[3], const double q[3]) {
    const float* t = light->coneTerms;
    return t[2] * p[0] * q[0] + t[3] * p[1] * q[1] + t[4] * p[2] * q[2] + t[5] * (p[0] * q[1] + p[1] * q[0]) +
           t[6] * (p[0] * q[2] + p[2] * q[0]) + t[7] * (p[1] * q[2] + p[2] * q[1]);
}

double SmallLength(const LightRecord* light) { return double(light->coneTerms[11]); }

void Segment(const double p0[3], const double p1[3], double d[3], double* length) {
    for (int k = 0; k < 3; ++k) d[k] = p1[k] - p0[k];
    *length = std::sqrt(Dot(d, d));
}

}  // namespace

// --- Geometry -----------------------------------------------------------------------------------------------------

bool Vol_ClipToSphere(double radius, const double a[3], const double d[3], double* t0, double* t1) {
    const double k = 1.0 / Dot(d, d);
    const double b = Dot(a, d);
    const double disc = radius * radius - (Dot(a, a) - b * b * k);
    if (disc < 0.0) return false;
    const double root = std::sqrt(disc * k);
    const double smaller = -k * b - root, larger = -k * b + root;
    if (!(smaller < *t1 && larger > *t0)) return false;
    *t0 = std::max(*t0, smaller);
    *t1 = std::min(*t1, larger);
    return true;
}

bool Vol_ConeRoots(const LightRecord* light, const double a[3], const double d[3], double* r0, double* r1) {
    const double qa = ConeQuadric(light, d);
    const double qb = -ConeBilinear(light, a, d);
    const double qc = ConeQuadric(light, a);
    if (qa == 0.0) {
        if (qb == 0.0) return false;
        *r0 = *r1 = qc / (2.0 * qb);
        return true;
    }
    const double disc = qb * qb - qa * qc;
    if (!(disc > -1e-9 * qb * qb)) return false;
    const double s = std::sqrt(std::fabs(disc));
    double x = (qb - s) / qa, y = (qb + s) / qa;
    if (x > y) std::swap(x, y);
    *r0 = x;
    *r1 = y;
    return true;
}

bool Vol_ClipToCone(const LightRecord* light, const double a[3], const double d[3], double t0, double t1, double* lo,
                    double* hi) {
    double r1, r2;
    if (!Vol_ConeRoots(light, a, d, &r1, &r2)) return false;
    const double small = SmallLength(light);
    auto h = [&](double t) {
        double p[3];
        Along(a, d, t, p);
        return Dot(p, light->backDirection);
    };
    const bool startInside = ConeQuadric(light, a) > 0.0;
    double from, to;
    if (r1 == r2) {
        if (!(-h(r1) > small)) return false;
        from = startInside ? t0 : r1;
        to = startInside ? r1 : t1;
    } else if (h(r1) <= 0.0) {
        const bool secondBehind = h(r2) > 0.0;
        from = secondBehind ? t0 : r1;
        to = secondBehind ? r1 : r2;
    } else if (h(r2) <= 0.0) {
        from = r2;
        to = t1;
    } else {
        if (h(r1) > small) return false;
        from = startInside ? t0 : r1;
        to = startInside ? r1 : t1;
    }
    if (!(from < t1 && to > t0 && from < to)) return false;
    *lo = std::max(from, t0);
    *hi = std::min(to, t1);
    return true;
}

void Vol_DistanceToSegment(const double q0[3], const double q1[3], double* distance) {
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = q1[k] - q0[k];
    const double length2 = Dot(d, d);
    double t = length2 > 0.0 ? -Dot(q0, d) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    double p[3];
    Along(q0, d, t, p);
    *distance = std::sqrt(Dot(p, p));
}

bool Vol_MaxConeCosine(const LightRecord* light, const double a[3], const double b[3], double* cosine) {
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = b[k] - a[k];
    const double* axis = light->backDirection;
    const double bound = 1e-9 * d[2];
    bool taken = false;
    double c = 0.0;
    const double db = Dot(d, axis);
    if (std::fabs(db) > bound) {
        double k[3];
        Along(a, d, -Dot(a, axis) / db, k);
        const double dk = Dot(d, k);
        if (std::fabs(dk) > bound) {
            const double t = -Dot(a, k) / dk;
            if (t >= 0.0 && t <= 1.0) {
                double p[3];
                Along(a, d, t, p);
                if (Dot(p, p) >= SmallLength(light)) {
                    c = ConeCosine(light, p);
                    taken = c > 0.0;
                } else {
                    c = 1.0;
                    taken = true;
                }
            }
        }
    } else {
        const double length2 = Dot(d, d);
        const double t = length2 > 0.0 ? -Dot(a, d) / length2 : -1.0;
        if (t >= 0.0 && t <= 1.0) {
            double p[3];
            Along(a, d, t, p);
            c = ConeCosine(light, p);
            taken = true;
        }
    }
    if (!taken) c = std::max(ConeCosine(light, a), ConeCosine(light, b));
    *cosine = c;
    return c > double(light->outerCosine);
}

// --- The kinds of volume ---------------------------------------------------------------------------------------------

bool Vol_SurfaceRing(const LightRecord* light, const VolumeRecord* r, int32_t, float* coverage, float* red,
                     float* green, float* blue, const double*, const double p1[3]) {
    double q[3];
    Relative(p1, light, q);
    const double d = std::sqrt(Dot(q, q));
    if (!(d > double(r->innerRadius) && d < double(r->outerRadius))) return false;
    const float f = float((double(r->outerRadius) - d) / double(r->outerRadius - r->innerRadius));
    const float profile = f < 0.1f ? std::sqrt(10.0f * f) : 1.0f - (f - 0.1f) / 0.9f;
    float colour[3];
    GradientColour(r, profile, colour);
    SetColour(red, green, blue, colour);
    *coverage = r->density * profile;
    return true;
}

bool Vol_SurfaceGlow(const LightRecord* light, const VolumeRecord* r, int32_t, float* coverage, float* red,
                     float* green, float* blue, const double*, const double p1[3]) {
    double q[3];
    Relative(p1, light, q);
    const double d = std::sqrt(Dot(q, q));
    if (d >= double(r->outerRadius)) return false;
    const bool noise = (r->flags & kVolumeNoise) != 0;
    const bool shadowed = (r->flags & kVolumeShadowed) != 0 && Vol_HasShadowMap(light);
    float s = 1.0f;
    if (noise && shadowed) s = Vol_NoiseShadowAt(light, r, p1[0], p1[1], p1[2]);
    else if (noise) s = Vol_NoiseAt(r, p1[0], p1[1], p1[2]);
    else if (shadowed) s = Vol_ShadowAt(light, p1[0], p1[1], p1[2]);
    if (!(s > 0.0f)) return false;
    float colour[3] = {1.0f, 1.0f, 1.0f};
    if (light->projectedMap != nullptr) Vol_GelColorAt(light, p1[0], p1[1], p1[2], &colour[0], &colour[1], &colour[2]);
    float radial[3];
    s *= RadialFactor(r, d, radial);
    for (int k = 0; k < 3; ++k) colour[k] *= radial[k];
    SetColour(red, green, blue, colour);
    *coverage = r->density * s;
    return true;
}

bool Vol_LineVolume(const LightRecord* light, const VolumeRecord* r, int32_t, float* coverage, float* red,
                    float* green, float* blue, const double p0[3], const double p1[3]) {
    double d[3], length;
    Segment(p0, p1, d, &length);
    if (!(length > 0.0)) return false;
    const double unit[3] = {d[0] / length, d[1] / length, d[2] / length};
    const double distance =
        Vec_SegmentDistance(p0, unit, length, light->position, light->lineAxis, double(light->lineLength));
    if (distance >= double(r->outerRadius)) return false;
    float colour[3];
    const float f = RadialFactor(r, distance, colour);
    SetColour(red, green, blue, colour);
    *coverage = r->density * f;
    return true;
}

bool Vol_PointVolume(const LightRecord* light, const VolumeRecord* r, int32_t rayTraced, float* coverage, float* red,
                     float* green, float* blue, const double p0[3], const double p1[3]) {
    double d[3], length, a[3];
    Segment(p0, p1, d, &length);
    if (!(length > 0.0)) return false;
    Relative(p0, light, a);
    double t0, t1;
    ParameterRange(r, rayTraced, p0, d, &t0, &t1);
    if (!Vol_ClipToSphere(double(r->outerRadius), a, d, &t0, &t1)) return false;
    const double lo = std::max(t0, 0.0), hi = std::min(t1, 1.0);
    float w = t1 - t0 > 0.0 ? float((hi - lo) / (t1 - t0)) : 1.0f;
    if (!(w > 0.0f)) return false;
    double q0[3], q1[3];
    Along(p0, d, lo, q0);
    Along(p0, d, hi, q1);
    if (!DensityFactor(light, r, false, q0, q1, d, &w)) return false;
    float colour[3] = {1.0f, 1.0f, 1.0f};
    if (light->projectedMap != nullptr)
        Vol_GelColorAlongClipped(light, r->samples, q0, q1, &colour[0], &colour[1], &colour[2]);
    double r0[3], r1[3], distance;
    Relative(q0, light, r0);
    Relative(q1, light, r1);
    Vol_DistanceToSegment(r0, r1, &distance);
    float radial[3];
    w *= RadialFactor(r, distance, radial);
    for (int k = 0; k < 3; ++k) colour[k] *= radial[k];
    SetColour(red, green, blue, colour);
    *coverage = r->density * w;
    return true;
}

bool Vol_SpotVolume(const LightRecord* light, const VolumeRecord* r, int32_t rayTraced, float* coverage, float* red,
                    float* green, float* blue, const double p0[3], const double p1[3]) {
    double d[3], length, a[3];
    Segment(p0, p1, d, &length);
    Relative(p0, light, a);
    const double small = SmallLength(light);
    if (std::fabs(a[0]) <= small && std::fabs(a[1]) <= small && std::fabs(a[2]) <= small) {
        SetColour(red, green, blue, r->innerColour);
        *coverage = r->density;
        return true;
    }
    if (!(length > 0.0)) return false;
    double t0, t1;
    ParameterRange(r, rayTraced, p0, d, &t0, &t1);
    if (!Vol_ClipToSphere(double(r->outerRadius), a, d, &t0, &t1)) return false;
    const double outer = double(r->outerRadius);
    auto chordDistance = [&](double from, double to) {
        double c0[3], c1[3], distance;
        Along(a, d, from, c0);
        Along(a, d, to, c1);
        Vol_DistanceToSegment(c0, c1, &distance);
        return distance;
    };
    double distance, lo, hi;
    if (t1 > 1.0) {
        if (!Vol_ClipToCone(light, a, d, t0, t1, &lo, &hi)) return false;
        distance = chordDistance(lo, hi);
        if (!(distance < outer)) return false;
        t1 = std::min(t1, 8.0);
        if (!Vol_ClipToCone(light, a, d, t0, t1, &lo, &hi)) return false;
    } else {
        if (!Vol_ClipToCone(light, a, d, t0, t1, &lo, &hi)) return false;
        distance = chordDistance(lo, hi);
        if (!(distance < outer)) return false;
    }
    t0 = lo;
    t1 = hi;
    double c0[3], c1[3], x;
    Along(a, d, t0, c0);
    Along(a, d, t1, c1);
    if (!Vol_MaxConeCosine(light, c0, c1, &x)) return false;
    const double from = std::max(t0, 0.0), to = std::min(t1, 1.0);
    float w = 1.0f;
    if (t1 - t0 > 0.0) {
        if (from >= to) return false;
        w = float((to - from) / (t1 - t0));
    }
    if ((r->flags & kVolumeSaturation) != 0) {
        const float p = float(length * (to - from));
        if (p * p < r->saturationLengthSquared) w *= p * r->inverseSaturationLength;
    }
    double q0[3], q1[3];
    Along(p0, d, from, q0);
    Along(p0, d, to, q1);
    if (!DensityFactor(light, r, true, q0, q1, d, &w)) return false;
    float colour[3] = {1.0f, 1.0f, 1.0f};
    if (light->projectedMap != nullptr)
        Vol_GelColorAlong(light, r->samples, q0, q1, &colour[0], &colour[1], &colour[2]);
    float radial[3];
    w *= RadialFactor(r, distance, radial);
    for (int k = 0; k < 3; ++k) colour[k] *= radial[k];
    if (float(x) < light->innerCosine) w *= SpotEdge(light, float(x));
    SetColour(red, green, blue, colour);
    *coverage = r->density * w;
    return true;
}

bool Vol_EvaluateLight(const LightRecord* light, const VolumeRecord* record, int32_t rayTraced, float* coverage,
                       float* red, float* green, float* blue, const double p0[3], const double p1[3]) {
    if (light == nullptr || record == nullptr) return false;
    if ((record->flags & kVolumeSurfaceRing) != 0)
        return Vol_SurfaceRing(light, record, rayTraced, coverage, red, green, blue, p0, p1);
    if ((record->flags & kVolumeSurfaceGlow) != 0)
        return Vol_SurfaceGlow(light, record, rayTraced, coverage, red, green, blue, p0, p1);
    if ((light->flags & kLightLine) != 0)
        return Vol_LineVolume(light, record, rayTraced, coverage, red, green, blue, p0, p1);
    if ((light->flags & kLightSpot) != 0)
        return Vol_SpotVolume(light, record, rayTraced, coverage, red, green, blue, p0, p1);
    return Vol_PointVolume(light, record, rayTraced, coverage, red, green, blue, p0, p1);
}

// --- The frame's volume elements ------------------------------------------------------------------------------------

void Vol_BuildFrameElements() {
    gLights.volumeElements = nullptr;
    VolumeElement** tail = &gLights.volumeElements;
    for (LightRecord* light = gLights.first; light != nullptr && !Err_Aborted(); light = light->next) {
        uint32_t flags = (light->volume != nullptr ? kLightVolume : 0u) | (light->glow != nullptr ? kLightGlow : 0u);
        if (flags == 0) continue;
        auto* e = static_cast<VolumeElement*>(Arena_Allocate(sizeof(VolumeElement)));
        if (e == nullptr) {
            Err_ReportOutOfMemory(FourCC("CTRL"), kCtrlVolumeMemory, sizeof(VolumeElement), nullptr);
            return;
        }
        *e = VolumeElement{nullptr, flags, light, light->glow};
        *tail = e;
        tail = &e->next;
    }
}

VolumeElement* Shade_FrameVolumeElements() { return gLights.volumeElements; }

bool Shade_VolumeAlongSegment(VolumeElement* element, const void* record, int32_t rayTraced, float* intensity,
                              float* red, float* green, float* blue, double startX, double startY, double startZ,
                              double endX, double endY, double endZ) {
    const LightRecord* light = element->light;
    // The ray tracer names a volume light by its light record and a glow by its glow record.
    const VolumeRecord* volume =
        record == light ? light->volume : static_cast<const VolumeRecord*>(record);
    const double p0[3] = {startX, startY, startZ}, p1[3] = {endX, endY, endZ};
    return Vol_EvaluateLight(light, volume, rayTraced, intensity, red, green, blue, p0, p1);
}
