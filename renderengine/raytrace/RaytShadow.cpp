// Shadow rays: the shadow facet test and what a surface met by a shadow ray does to the light.
#include <cmath>
#include <cstring>

#include "renderengine/services/Err.h"
#include "renderengine/control/Light.h"
#include "renderengine/raytrace/Rayt.h"

namespace {

float Largest(const float c[3]) { return std::fmax(c[0], std::fmax(c[1], c[2])); }

}  // namespace

bool RAYT_IntersectFacetShadow(LightRecord* light, RayRecord* ray, const BspLeaf* leaf, FacetRecord* facet,
                               float colour[3]) {
    FacetHit hit;
    if (!RAYT_FacetHitGeometry(ray, leaf, facet, &hit)) return false;
    RaySampleFields& trace = ray->trace;
    trace.hitFacet = facet;
    std::memcpy(ray->hitPoint, hit.point, sizeof hit.point);
    ray->weightA = hit.a, ray->weightB = hit.b;
    trace.hitTriangle = hit.triangle;
    if (!RAYT_ShadeShadowHit(ray, light)) return true;
    const ShadeSample& s = ray->sample;
    float opacity = s.transmission;
    if (!(opacity > 0.0f)) return false;
    float pass = 1.0f - opacity;
    float m = Largest(s.transmissionFilter);
    if (m > 0.0f) {
        if (m < 1.0f) opacity *= std::sqrt(m) / m;
        for (int k = 0; k < 3; ++k) colour[k] *= pass + s.transmissionFilter[k] * opacity;
    } else {
        for (int k = 0; k < 3; ++k) colour[k] *= pass;
    }
    trace.weight = Largest(colour);
    return trace.weight < 0.001f;
}
