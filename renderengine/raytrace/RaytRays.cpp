// The rays shading asks for: shadow rays (single, area-light disks, per sub-sample), the media a sample's rays
// travel in and a shader's own ray, and the reflection, refraction and transmission rays with their per-sub-sample
// form for anti-aliased pixels.
#include <cmath>
#include <cstring>

#include "renderengine/scene/Clip.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/services/Err.h"
#include "renderengine/control/Light.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/control/World.h"

namespace {

constexpr uint32_t kObjectLitBySecondary = 0x200;
constexpr uint32_t kMissKeepsReflectedLight = 0x10000000;
constexpr float kWeightCutoff = 0.001f;

float Luminance(const float c[3]) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }
float Largest(const float c[3]) { return std::fmax(c[0], std::fmax(c[1], c[2])); }
float Sum(const float c[3]) { return c[0] + c[1] + c[2]; }

// Rays leaving a smooth two-sided surface skip the facets that share its corners.
bool SmoothTwoSided(const ShadeSample* sample) {
    const RenderGroup* g = sample->hitFacet != nullptr ? sample->hitFacet->group : nullptr;
    return g != nullptr && (g->renderFlags & kGroupNormalSlot) != 0 && g->facing == 0;
}

void CopyPositions(ShadeSample* to, const ShadeSample* from) {
    to->parentSample = const_cast<ShadeSample*>(from);
    to->x = from->x, to->y = from->y;
    to->sampleId[0] = from->sampleId[0], to->sampleId[1] = from->sampleId[1];
    to->blockOrigin[0] = from->blockOrigin[0], to->blockOrigin[1] = from->blockOrigin[1];
}

void StartRay(RayRecord* ray, const double origin[3], const double direction[3], double limit) {
    std::memcpy(ray->origin, origin, sizeof ray->origin);
    std::memcpy(ray->direction, direction, sizeof ray->direction);
    ray->hitDistance = ray->windowLow = ray->windowHigh = limit;
    ray->weightA = ray->weightB = 0.0;
    ray->hitPoint[0] = ray->hitPoint[1] = ray->hitPoint[2] = 0.0;
    ray->trace.hitFacet = nullptr;
}

// The set-up shared by reflection, refraction and transmission rays (and a shader's query).
void SecondaryRay(RayRecord* ray, ShadeSample* sample, const double direction[3], int32_t mask, bool skipAdjacent) {
    StartRay(ray, sample->position, direction, gRayt.sceneSize);
    ray->trace.originFacet = ray->trace.skipFacet = sample->hitFacet;
    ray->trace.kindMask = mask;
    ray->trace.skipAdjacent = skipAdjacent ? 1 : 0;
    CopyPositions(&ray->sample, sample);
}

void TraceAndAdd(RayRecord* ray, float colour[3]) {
    if (RAYT_FindNearestHit(ray)) RAYT_ShadeHit(ray);
    else RAYT_ShadeMiss(ray);
    for (int k = 0; k < 3; ++k) colour[k] += ray->sample.colour[k];
}

// The medium behind the surface when the ray enters the hit object takes the surface's refractive index.
MediaEntry& TopBehind(RaySampleFields* fields, const ShadeSample* sample) {
    MediaEntry& top = fields->working.entries[fields->working.count];
    if (top.object == sample->hitObject && top.object != nullptr) top.index = sample->surfaceValues->value2;
    return top;
}

bool Covered(const ShadeSample* sample, int32_t column, int32_t row, int32_t n) {
    if (sample->coverageMask == nullptr) return false;
    int32_t bit = column + row * n;
    return (sample->coverageMask[bit / 8] & (1u << (bit % 8))) != 0;
}

// The agreement of four colours: per channel the smallest over the largest, the least over the channels; a
// channel dark in all four agrees.
float Agreement(const float* const colours[4]) {
    float ratio = 1.0f;
    for (int k = 0; k < 3; ++k) {
        float lo = colours[0][k], hi = colours[0][k];
        for (int i = 1; i < 4; ++i) lo = std::fmin(lo, colours[i][k]), hi = std::fmax(hi, colours[i][k]);
        ratio = std::fmin(ratio, hi > 0.0f ? lo / hi : 1.0f);
    }
    return ratio;
}

struct BlockGrid {
    int32_t n, g, h;
    int32_t x0, y0;
    uint32_t firstColumn;
    uint32_t previousRow;
};

BlockGrid Blocks(const ShadeSample* sample, uint32_t columnsPerBlock, uint32_t columnOffset) {
    BlockGrid b;
    b.n = int32_t(sample->hitObject->aaGrid);
    b.g = b.n < 4 ? 2 : b.n / 2;
    b.h = b.g - 1;
    // The shading block the sample stands for: its first sub-sample, and N sub-samples a side from there.
    b.x0 = sample->blockOrigin[0];
    b.y0 = sample->blockOrigin[1];
    const EngineRect& rect = gFrame.sampleRect;
    b.firstColumn = uint32_t((b.x0 - rect.left) / b.g) * columnsPerBlock + columnOffset;
    uint32_t rows = gRayt.cacheRows;
    b.previousRow = b.y0 == rect.top ? 0 : uint32_t(int64_t((b.y0 - rect.top) / b.g - 1 + int64_t(rows)) % rows);
    return b;
}

double Parallel(const LightRecord* light) { return (light->flags & kLightParallel) != 0; }

void LightTarget(const LightRecord* light, const double point[3], double target[3]) {
    for (int k = 0; k < 3; ++k)
        target[k] = Parallel(light) ? point[k] + gRayt.sceneSize * RAYT_LightDirection(light)[k] : light->position[k];
}

}  // namespace

// --- Shadow rays ------------------------------------------------------------------------------------------------

bool RAYT_TraceShadowRay(ShadeSample* sample, LightRecord* light) {
    if ((light->flags & kLightArea) != 0) return RAYT_AreaLightShadow(sample, light);
    if (sample->parentSample == nullptr && sample->hitObject->aaGrid > 1 && gRayt.shadowRows != nullptr)
        return RAYT_ShadowSubsamples(sample, light);
    double target[3];
    LightTarget(light, sample->position, target);
    return RAYT_CastShadowRay(sample, light, sample->position, target, RAYT_LightColour(light));
}

bool RAYT_CastShadowRay(ShadeSample* sample, LightRecord* light, const double point[3], const double targetIn[3],
                        float colour[3]) {
    RayRecord* ray = RAYT_ShadowRay();
    if (ray == nullptr) return true;
    ++gRayt.shadowRays;
    double target[3], d[3];
    for (int k = 0; k < 3; ++k) target[k] = targetIn[k], d[k] = target[k] - point[k];
    bool reach = (light->flags & kLightShadowReach) != 0;
    if (reach) {
        double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        double r = RAYT_ShadowReach(light);
        if (r < length) {
            for (int k = 0; k < 3; ++k) d[k] *= r / length, target[k] = point[k] + d[k];
        }
    }
    StartRay(ray, point, d, 1.0);
    RaySampleFields& trace = ray->trace;
    trace.originFacet = trace.skipFacet = sample->hitFacet;
    trace.kindMask = kRayShadow;
    trace.skipAdjacent = SmoothTwoSided(sample) ? 1 : 0;
    CopyPositions(&ray->sample, sample);
    ray->sample.viewDistance = sample->viewDistance;
    trace.weight = Largest(colour);

    bool arrives;
    if (!reach) {
        arrives = !RAYT_ShadowBlocked(light, ray, colour);
    } else {
        RAYT_CopyMedia(&trace.current, &RAYT_SampleFields(sample)->current);
        trace.mediumIndex = RAYT_TopIndex(&trace.current);
        for (;;) {
            if (!RAYT_FindNearestHit(ray)) {
                arrives = true;
                break;
            }
            if (!RAYT_ShadeShadowHit(ray, light)) {
                arrives = false;
                break;
            }
            const ShadeSample& s = ray->sample;
            float o = s.transmission;
            if (o > 0.0f) {
                float m = Largest(s.transmissionFilter);
                if (m > 0.0f) {
                    float scaled = m < 1.0f ? o * std::sqrt(m) / m : o;
                    for (int k = 0; k < 3; ++k) colour[k] *= s.transmissionFilter[k] * scaled + (1.0f - o);
                } else {
                    for (int k = 0; k < 3; ++k) colour[k] *= 1.0f - o;
                }
            }
            trace.weight = Largest(colour);
            if (trace.weight < kWeightCutoff) {
                arrives = false;
                break;
            }
            double origin[3], direction[3];
            for (int k = 0; k < 3; ++k) origin[k] = ray->hitPoint[k], direction[k] = target[k] - origin[k];
            FacetRecord* crossed = trace.hitFacet;
            StartRay(ray, origin, direction, 1.0);
            trace.skipAdjacent = 0;
            trace.skipFacet = crossed;
            RAYT_CopyMedia(&trace.current, &trace.working);
            trace.mediumIndex = RAYT_TopIndex(&trace.current);
        }
    }
    if (!arrives) colour[0] = colour[1] = colour[2] = 0.0f;
    return arrives;
}

bool RAYT_AreaLightShadow(ShadeSample* sample, LightRecord* light) {
    float* lightColour = RAYT_LightColour(light);
    float original[3];
    std::memcpy(original, lightColour, sizeof original);
    const double* P = sample->position;
    double L[3];
    LightTarget(light, P, L);
    double D[3] = {L[0] - P[0], L[1] - P[1], L[2] - P[2]};
    double U[3], V[3];
    if (std::fabs(D[1]) > std::fabs(D[0]) && std::fabs(D[1]) > std::fabs(D[2])) {
        U[0] = D[1], U[1] = -D[0], U[2] = 0.0;
        V[0] = D[0] * D[2], V[1] = D[1] * D[2], V[2] = -(D[0] * D[0] + D[1] * D[1]);
    } else {
        U[0] = -D[2], U[1] = 0.0, U[2] = D[0];
        V[0] = D[0] * D[1], V[1] = -(D[0] * D[0] + D[2] * D[2]), V[2] = D[1] * D[2];
    }
    for (double* w : {U, V}) {
        double length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        if (length > 0.0)
            for (int k = 0; k < 3; ++k) w[k] /= length;
    }
    double r = RAYT_DiskRadius(light);
    auto cast = [&](double a, double b, float colour[3]) {
        double target[3];
        for (int k = 0; k < 3; ++k) target[k] = L[k] + a * U[k] + b * V[k];
        std::memcpy(colour, original, sizeof original);
        return RAYT_CastShadowRay(sample, light, P, target, colour);
    };

    if (RAYT_DiskProbes(light)) {
        float first[3], colour[3];
        bool arrived = false, agree = true;
        for (int i = 0; i < 13 && agree; ++i) {
            arrived = cast(gRayt.disk[i][0] * r, gRayt.disk[i][1] * r, colour) || arrived;
            if (i == 0) std::memcpy(first, colour, sizeof first);
            else agree = colour[0] == first[0] && colour[1] == first[1] && colour[2] == first[2];
        }
        if (agree) {
            if (sample->parentSample == nullptr && sample->hitObject->aaGrid > 1 && gRayt.shadowRows != nullptr)
                return RAYT_ShadowSubsamples(sample, light);
            std::memcpy(lightColour, first, sizeof first);
            return arrived;
        }
    }

    float sums[3] = {0.0f, 0.0f, 0.0f};
    int count = 0;
    bool arrived = false;
    int32_t n = RAYT_DiskGrid(light);
    double j = RAYT_DiskSpacing(light);
    double b0 = -1.0;
    for (int32_t row = 0; row < n; ++row) {
        double a0 = -1.0;
        for (int32_t column = 0; column < n; ++column) {
            double u = double(CMRA_NextRandom()) / 4294967296.0;
            double v = double(CMRA_NextRandom()) / 4294967296.0;
            double a = (u * j + a0) * r, b = (v * j + b0) * r;
            if (a * a + b * b < r * r) {
                float colour[3];
                if (cast(a, b, colour)) {
                    for (int k = 0; k < 3; ++k) sums[k] += colour[k];
                    arrived = true;
                }
                ++count;
            }
            a0 += j;
        }
        b0 += j;
    }
    // No jittered position fell inside the disk: nothing is known to arrive.
    if (count == 0) {
        lightColour[0] = lightColour[1] = lightColour[2] = 0.0f;
        return false;
    }
    for (int k = 0; k < 3; ++k) lightColour[k] = sums[k] / float(count);
    return arrived;
}

bool RAYT_ShadowSubsamples(ShadeSample* sample, LightRecord* light) {
    float* lightColour = RAYT_LightColour(light);
    float original[3];
    std::memcpy(original, lightColour, sizeof original);
    uint32_t lights = gLights.rayShadowIds;
    uint32_t columns = uint32_t(gFrame.sampleRect.width > 0 ? gFrame.sampleRect.width : 0) / 2 * lights;
    BlockGrid b = Blocks(sample, lights, uint32_t(light->rayShadowId));
    double target[3];
    LightTarget(light, sample->position, target);
    float sums[3] = {0.0f, 0.0f, 0.0f};
    int count = 0;
    bool arrived = false;
    auto cast = [&](int32_t q, int32_t r, float colour[3]) {
        double point[3];
        Map_UnprojectToPlane(sample->hitFacet, &point[0], &point[1], &point[2], double(b.x0 + q), double(b.y0 + r));
        std::memcpy(colour, original, sizeof original);
        bool arrives = RAYT_CastShadowRay(sample, light, point, target, colour);
        if (arrives) {
            for (int k = 0; k < 3; ++k) sums[k] += colour[k];
            arrived = true;
        }
        ++count;
    };
    uint32_t previous = b.previousRow;
    for (int32_t F = 0; F < b.n; F += b.g) {
        uint32_t current = (previous + 1) % gRayt.cacheRows;
        ShadowCacheEntry* up = gRayt.shadowRows[previous];
        ShadowCacheEntry* here = gRayt.shadowRows[current];
        uint32_t c = b.firstColumn;
        uint32_t left = c >= lights ? c - lights : c;
        for (int32_t J = 0; J < b.n; J += b.g) {
            bool accepted = false;
            if (Covered(sample, J + b.h, F + b.h, b.n)) {
                float corner[3];
                cast(J + b.h, F + b.h, corner);
                if (c < columns && left < columns) {
                    ShadowCacheEntry& e = here[c];
                    std::memcpy(e.colour, corner, sizeof corner);
                    e.facet = sample->hitFacet;
                    e.row = b.y0 + F + b.h;
                    const ShadowCacheEntry& ul = up[left];
                    const ShadowCacheEntry& u = up[c];
                    const ShadowCacheEntry& l = here[left];
                    if (ul.facet == sample->hitFacet && u.facet == sample->hitFacet && ul.row == b.y0 + F - 1 &&
                        u.row == b.y0 + F - 1 && l.facet == sample->hitFacet && l.row == b.y0 + F + b.h) {
                        const float* four[4] = {corner, ul.colour, u.colour, l.colour};
                        accepted = Agreement(four) >= 0.75f;
                    }
                }
                if (accepted) {
                    for (int32_t r = 0; r < b.g; ++r)
                        for (int32_t q = 0; q < b.g; ++q) {
                            if ((q == b.h && r == b.h) || !Covered(sample, J + q, F + r, b.n)) continue;
                            for (int k = 0; k < 3; ++k) sums[k] += corner[k];
                            ++count;
                        }
                }
            }
            if (!accepted) {
                for (int32_t r = 0; r < b.g; ++r)
                    for (int32_t q = 0; q < b.g; ++q) {
                        if ((q == b.h && r == b.h) || !Covered(sample, J + q, F + r, b.n)) continue;
                        float colour[3];
                        cast(J + q, F + r, colour);
                    }
            }
            left = c;
            c += lights;
        }
        previous = current;
    }
    if (!arrived) {
        lightColour[0] = lightColour[1] = lightColour[2] = 0.0f;
        return false;
    }
    for (int k = 0; k < 3; ++k) lightColour[k] = sums[k] / float(count);
    return true;
}

// --- Media and a shader's ray -----------------------------------------------------------------------------------

void RAYT_InitMediaStack(ShadeSample* sample) {
    RaySampleFields* f = RAYT_SampleFields(sample);
    float world = gWorld.worldValue;
    for (MediaStack* list : {&f->current, &f->working}) {
        list->count = 0;
        list->entries[0] = MediaEntry{nullptr, world};
    }
    f->mediumIndex = world;
    f->weight = 1.0f;
    if (!gFrame.rayTracing || !(gSceneExtents.minimum[2] < 0.0) || gRayt.root == 0) return;
    RayRecord* ray = RAYT_TakeRay();
    if (ray == nullptr) return;
    double origin[3] = {0.0, 0.0, 2.0 * gSceneExtents.minimum[2]};
    double direction[3] = {-origin[0], -origin[1], -origin[2]};
    StartRay(ray, origin, direction, 1.0);
    RaySampleFields& trace = ray->trace;
    trace.originFacet = trace.skipFacet = nullptr;
    trace.kindMask = kRayRefracted;
    trace.skipAdjacent = 0;
    ray->sample.parentSample = sample;
    ray->sample.x = ray->sample.y = 0.0f;
    ray->sample.sampleId[0] = ray->sample.sampleId[1] = 0;
    ray->sample.blockOrigin[0] = sample->blockOrigin[0];
    ray->sample.blockOrigin[1] = sample->blockOrigin[1];
    trace.weight = 1.0f;
    RAYT_CopyMedia(&trace.current, &f->working);
    while (RAYT_FindNearestHit(ray)) {
        RAYT_CopyMedia(&trace.current, &trace.working);
        FacetRecord* crossed = trace.hitFacet;
        double from[3] = {ray->hitPoint[0], ray->hitPoint[1], ray->hitPoint[2]};
        double towards[3] = {-from[0], -from[1], -from[2]};
        StartRay(ray, from, towards, 1.0);
        trace.skipFacet = crossed;
    }
    RAYT_CopyMedia(&f->current, &trace.current);
    RAYT_GiveBackRay();
}

void RAYT_PrepareRefractedStack(ShadeSample* sample) {
    RaySampleFields* f = RAYT_SampleFields(sample);
    RAYT_CopyMedia(&f->working, &f->current);
    if (sample->hitObject != nullptr) RAYT_ToggleMedium(&f->working, sample->hitObject);
}

void RAYT_TraceForShader(ShadeSample* sample, float colour[3], double* distance, const double direction[3],
                         const double origin[3]) {
    RayRecord* ray = RAYT_TakeRay();
    if (ray == nullptr) {
        colour[0] = colour[1] = colour[2] = 0.0f;
        *distance = 0.0;
        return;
    }
    RaySampleFields* f = RAYT_SampleFields(sample);
    RaySampleFields& trace = ray->trace;
    double side = sample->normal[0] * origin[0] + sample->normal[1] * origin[1] + sample->normal[2] * origin[2];
    if (side >= 0.0) {
        RAYT_CopyMedia(&trace.current, &f->current);
        trace.mediumIndex = f->mediumIndex;
    } else {
        trace.mediumIndex = TopBehind(f, sample).index;
        RAYT_CopyMedia(&trace.current, &f->working);
    }
    StartRay(ray, origin, direction, gRayt.sceneSize);
    trace.originFacet = trace.skipFacet = sample->hitFacet;
    trace.kindMask = kRayShaderQuery;
    trace.skipAdjacent = 0;
    trace.weight = f->weight;
    CopyPositions(&ray->sample, sample);
    if (RAYT_FindNearestHit(ray)) {
        RAYT_ShadeHit(ray);
        *distance = ray->hitDistance;
    } else {
        RAYT_ShadeMiss(ray);
        *distance = 0.0;
    }
    std::memcpy(colour, ray->sample.colour, sizeof ray->sample.colour);
    RAYT_GiveBackRay();
}

void RAYT_TraceForShader(ShadeContext* context, float colour[3], double* distance, const double direction[3],
                         const double origin[3]) {
    RAYT_TraceForShader(&context->sample, colour, distance, direction, origin);
}

// --- Reflection, refraction and transmission --------------------------------------------------------------------

bool RAYT_ShadeSecondaryRays(ShadeSample* sample) {
    // The band's sample crosses its surface into the media behind it (a ray's hit already knows them).
    if (sample->parentSample == nullptr) RAYT_PrepareRefractedStack(sample);
    if (sample->parentSample == nullptr && sample->subSampleFactor > 1.0f) return RAYT_SecondarySubsamples(sample);
    return RAYT_SecondaryRaysSimple(sample);
}

bool RAYT_SecondaryRaysSimple(ShadeSample* sample) {
    bool visible = Shade_ComputeTransmission(sample);
    RayRecord* ray = RAYT_TakeRay();
    bool refracts = (sample->shadingFlags & kSampleRefracts) != 0;
    bool result = false;
    if (visible) {
        bool passes = sample->transmission < 1.0f || Sum(sample->transmissionFilter) > 0.0f;
        if (ray != nullptr) {
            if (refracts && passes) RAYT_TraceRefraction(ray, sample, sample->behindLight);
            else if (sample->parentSample != nullptr && passes) RAYT_TraceTransmission(ray, sample, sample->behindLight);
            bool reflects = (sample->shadingFlags & (kSampleReflects | kSampleEnvironmentOnly)) != 0;
            if (reflects && Sum(sample->surfaceValues->rgb5) > 0.0f) {
                float reflected[3] = {0.0f, 0.0f, 0.0f};
                RAYT_TraceReflection(ray, sample, reflected);
                std::memcpy(sample->reflectedLight, reflected, sizeof reflected);
            }
        }
        result = (sample->hitObject->renderFlags & kObjectLitBySecondary) != 0;
    } else if (ray != nullptr) {
        if (refracts) RAYT_TraceRefraction(ray, sample, sample->behindLight);
        else if (sample->parentSample != nullptr) RAYT_TraceTransmission(ray, sample, sample->behindLight);
    }
    if (ray != nullptr) RAYT_GiveBackRay();
    return result;
}

void RAYT_TraceReflection(RayRecord* ray, ShadeSample* sample, float colour[3]) {
    RaySampleFields* f = RAYT_SampleFields(sample);
    float weight = Luminance(sample->surfaceValues->rgb5) * f->weight;
    ray->trace.weight = weight;
    if (!(weight > kWeightCutoff)) return;
    const float* N = sample->normal;
    const float* V = sample->view;
    float nv = N[0] * V[0] + N[1] * V[1] + N[2] * V[2];
    double direction[3];
    for (int k = 0; k < 3; ++k) direction[k] = 2.0f * nv * N[k] - V[k];
    SecondaryRay(ray, sample, direction, kRayReflected, SmoothTwoSided(sample));
    RAYT_CopyMedia(&ray->trace.current, &f->current);
    ray->trace.mediumIndex = f->mediumIndex;
    if (RAYT_FindNearestHit(ray)) {
        if ((sample->shadingFlags & kSampleEnvironmentOnly) != 0) return;
        RAYT_ShadeHit(ray);
        for (int k = 0; k < 3; ++k) colour[k] += ray->sample.colour[k];
        return;
    }
    if ((sample->hitObject->mapFlags & kMissKeepsReflectedLight) != 0) {
        for (int k = 0; k < 3; ++k) colour[k] += sample->reflectedLight[k];
        return;
    }
    RAYT_ShadeMiss(ray);
    for (int k = 0; k < 3; ++k) colour[k] += ray->sample.colour[k];
}

void RAYT_TraceRefraction(RayRecord* ray, ShadeSample* sample, float colour[3]) {
    RaySampleFields* f = RAYT_SampleFields(sample);
    float ni = f->mediumIndex;
    MediaEntry& top = TopBehind(f, sample);
    float nt = top.index;
    bool enters = top.object != nullptr && top.object == sample->hitObject;
    float I[3] = {-sample->view[0], -sample->view[1], -sample->view[2]};
    float N[3] = {sample->normal[0], sample->normal[1], sample->normal[2]};
    double direction[3];
    bool behind = true;   // the new ray travels in the media behind the surface
    if (ni == nt) {
        for (int k = 0; k < 3; ++k) direction[k] = I[k];
    } else {
        float eta = ni / nt;
        float c = I[0] * N[0] + I[1] * N[1] + I[2] * N[2];
        float k2 = (c * c - 1.0f) * eta * eta + 1.0f;
        if (k2 < 0.0f) {
            for (int k = 0; k < 3; ++k) direction[k] = I[k] - 2.0f * c * N[k];
            behind = false;
            enters = false;
        } else {
            if (!(c <= 0.0f)) {
                for (float& n : N) n = -n;
            } else {
                c = -c;
            }
            float s = eta * c - std::sqrt(k2);
            for (int k = 0; k < 3; ++k) direction[k] = eta * I[k] + s * N[k];
        }
    }
    if (behind) {
        RAYT_CopyMedia(&ray->trace.current, &f->working);
        ray->trace.mediumIndex = nt;
    } else {
        RAYT_CopyMedia(&ray->trace.current, &f->current);
        ray->trace.mediumIndex = ni;
    }
    float weight;
    if (enters) {
        weight = Luminance(sample->transmissionFilter) * f->weight;
    } else {
        // From the inside, or after total internal reflection, the surface casts no reflection ray of its own.
        sample->surfaceValues->rgb5[0] = sample->surfaceValues->rgb5[1] = sample->surfaceValues->rgb5[2] = 0.0f;
        weight = f->weight;
    }
    if (!(weight > kWeightCutoff)) return;
    SecondaryRay(ray, sample, direction, kRayRefracted, false);
    ray->trace.weight = weight;
    TraceAndAdd(ray, colour);
}

void RAYT_TraceTransmission(RayRecord* ray, ShadeSample* sample, float colour[3]) {
    RaySampleFields* f = RAYT_SampleFields(sample);
    float o = sample->transmission;
    float weight = (o * Luminance(sample->transmissionFilter) + (1.0f - o)) * f->weight;
    if (!(weight > kWeightCutoff)) return;
    float index = TopBehind(f, sample).index;
    double direction[3] = {-double(sample->view[0]), -double(sample->view[1]), -double(sample->view[2])};
    SecondaryRay(ray, sample, direction, kRayRefracted, false);
    RAYT_CopyMedia(&ray->trace.current, &f->working);
    ray->trace.mediumIndex = index;
    ray->trace.weight = weight;
    TraceAndAdd(ray, colour);
}

// --- Per sub-sample ---------------------------------------------------------------------------------------------

bool RAYT_SecondarySubsamples(ShadeSample* sample) {
    bool visible = Shade_ComputeTransmission(sample);
    bool refracts = (sample->shadingFlags & kSampleRefracts) != 0;
    bool wantRefraction, wantReflection, result;
    if (visible) {
        wantRefraction = refracts && (sample->transmission < 1.0f || Sum(sample->transmissionFilter) > 0.0f);
        wantReflection = (sample->shadingFlags & (kSampleReflects | kSampleEnvironmentOnly)) != 0 &&
                         Sum(sample->surfaceValues->rgb5) > 0.0f;
        result = (sample->hitObject->renderFlags & kObjectLitBySecondary) != 0;
    } else {
        wantRefraction = refracts;
        wantReflection = false;
        result = false;
    }
    if ((!wantRefraction && !wantReflection) || gRayt.secondaryRows == nullptr) return result;
    RayRecord* ray = RAYT_TakeRay();
    if (ray == nullptr) return result;

    uint32_t columns = uint32_t(gFrame.sampleRect.width > 0 ? gFrame.sampleRect.width : 0) / 2;
    BlockGrid b = Blocks(sample, 1, 0);
    float sums[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};   // reflection, refraction
    int counts[2] = {0, 0};
    const bool wanted[2] = {wantReflection, wantRefraction};
    const float thresholds[2] = {0.75f, 0.9375f};
    float sampleX = sample->x, sampleY = sample->y;
    uint32_t previous = b.previousRow;
    for (int32_t F = 0; F < b.n; F += b.g) {
        uint32_t current = (previous + 1) % gRayt.cacheRows;
        SecondaryCacheEntry* up = gRayt.secondaryRows[previous];
        SecondaryCacheEntry* here = gRayt.secondaryRows[current];
        uint32_t c = b.firstColumn;
        for (int32_t J = 0; J < b.n; J += b.g, ++c) {
            uint32_t left = c == 0 ? c : c - 1;
            bool need[2] = {wanted[0], wanted[1]};
            float block[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
            if (Covered(sample, J + b.h, F + b.h, b.n)) {
                RAYT_ReshadeSubsample(ray, sample, need[0] ? block[0] : nullptr, need[1] ? block[1] : nullptr,
                                      b.x0 + J + b.h, b.y0 + F + b.h, sampleX, sampleY);
                bool neighbours = false;
                const SecondaryCacheEntry* ul = nullptr;
                const SecondaryCacheEntry* u = nullptr;
                const SecondaryCacheEntry* l = nullptr;
                if (c < columns) {
                    SecondaryCacheEntry& e = here[c];
                    std::memcpy(e.reflection, block[0], sizeof e.reflection);
                    std::memcpy(e.refraction, block[1], sizeof e.refraction);
                    e.facet = sample->hitFacet;
                    e.row = b.y0 + F + b.h;
                    ul = &up[left], u = &up[c], l = &here[left];
                    neighbours = ul->facet == sample->hitFacet && u->facet == sample->hitFacet &&
                                 ul->row == b.y0 + F - 1 && u->row == b.y0 + F - 1 && l->facet == sample->hitFacet &&
                                 l->row == b.y0 + F + b.h;
                }
                for (int kind = 0; kind < 2; ++kind) {
                    if (!wanted[kind]) continue;
                    bool accepted = false;
                    if (neighbours) {
                        const float* four[4] = {block[kind], kind == 0 ? ul->reflection : ul->refraction,
                                                kind == 0 ? u->reflection : u->refraction,
                                                kind == 0 ? l->reflection : l->refraction};
                        accepted = Agreement(four) >= thresholds[kind];
                    }
                    if (accepted) {
                        for (int32_t r = 0; r < b.g; ++r)
                            for (int32_t q = 0; q < b.g; ++q) {
                                if (!Covered(sample, J + q, F + r, b.n)) continue;
                                for (int k = 0; k < 3; ++k) sums[kind][k] += block[kind][k];
                                ++counts[kind];
                            }
                        need[kind] = false;
                    } else {
                        ++counts[kind];
                    }
                }
            }
            if (need[0] || need[1]) {
                int shaded = 0;
                for (int32_t r = 0; r < b.g; ++r)
                    for (int32_t q = 0; q < b.g; ++q) {
                        if (q + r >= 2 * b.h || !Covered(sample, J + q, F + r, b.n)) continue;
                        RAYT_ReshadeSubsample(ray, sample, need[0] ? block[0] : nullptr,
                                              need[1] ? block[1] : nullptr, b.x0 + J + q, b.y0 + F + r, sampleX,
                                              sampleY);
                        ++shaded;
                    }
                for (int kind = 0; kind < 2; ++kind) {
                    if (!need[kind]) continue;
                    for (int k = 0; k < 3; ++k) sums[kind][k] += block[kind][k];
                    counts[kind] += shaded;
                }
            }
        }
        previous = current;
    }
    RAYT_GiveBackRay();
    if (counts[0] > 0)
        for (int k = 0; k < 3; ++k) sample->reflectedLight[k] = sums[0][k] / float(counts[0]);
    if (counts[1] > 0)
        for (int k = 0; k < 3; ++k) sample->behindLight[k] += sums[1][k] / float(counts[1]);
    return result;
}

void RAYT_ReshadeSubsample(RayRecord* ray, ShadeSample* sample, float reflection[3], float refraction[3], int32_t x,
                           int32_t y, float sampleX, float sampleY) {
    float normal[3], view[3];
    std::memcpy(normal, sample->normal, sizeof normal);
    std::memcpy(view, sample->view, sizeof view);
    sample->sampleId[0] = x, sample->sampleId[1] = y;
    sample->x = float(x), sample->y = float(y);
    double* p = sample->position;
    Map_UnprojectToPlane(sample->hitFacet, &p[0], &p[1], &p[2], double(x), double(y));
    float distance = float(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    sample->viewDistance = distance + (sample->parentSample != nullptr ? sample->parentSample->viewDistance : 0.0f);
    sample->fogDistance = sample->viewDistance;
    for (int k = 0; k < 3; ++k) sample->view[k] = float(-p[k] / distance);
    float e = sample->hitObject->reciprocalGrid;
    float u = e * (float(x) - sampleX), v = e * (float(y) - sampleY);
    float n[3];
    for (int k = 0; k < 3; ++k)
        n[k] = normal[k] + u * (normal[k] - sample->leftNormal[k]) + v * (normal[k] - sample->upNormal[k]);
    float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) sample->normal[k] = length > 0.0f ? n[k] / length : normal[k];
    if (reflection != nullptr) RAYT_TraceReflection(ray, sample, reflection);
    if (refraction != nullptr) RAYT_TraceRefraction(ray, sample, refraction);
    std::memcpy(sample->normal, normal, sizeof normal);
    std::memcpy(sample->view, view, sizeof view);
}
