// Receiver planes: the depth key a facet itself has over each shadow map's raster, so that the plane kernels
// compare every texel of a large footprint with the facet's own key there and a steep facet does not shadow
// itself.
#include "renderengine/shade/Shdo.h"

#include <cmath>

#include "renderengine/control/Light.h"

namespace {

constexpr double kNeverShadows = -1e20;
constexpr double kShadowsEverywhere = 1e20;

void SetPlane(ShadowView* v, double a, double b, double d) {
    v->receiverPlane[0] = a;
    v->receiverPlane[1] = b;
    v->receiverPlane[2] = d;
}

// Whether the camera and the light lie on opposite sides of the facet's plane.
bool FacesAway(const double q[4][3], const double light[3]) {
    const double e[3] = {q[1][0] - q[0][0], q[1][1] - q[0][1], q[1][2] - q[0][2]};
    const double f[3] = {q[2][0] - q[1][0], q[2][1] - q[1][1], q[2][2] - q[1][2]};
    const double n[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
    const double towardsCamera = n[0] * q[1][0] + n[1] * q[1][1] + n[2] * q[1][2];
    const double towardsLight =
        n[0] * (light[0] - q[1][0]) + n[1] * (light[1] - q[1][1]) + n[2] * (light[2] - q[1][2]);
    return (towardsCamera > 0.0) == (towardsLight > 0.0);
}

void PlaneForView(ShadowView* v, int32_t n, const double points[4][3], bool facing) {
    const double* m = v->projection;
    const double nearDistance = v->nearDistance;
    double X[4], Y[4], Z[4];
    int32_t kept[4];
    int32_t keptCount = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double* p = points[i];
        X[i] = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
        Y[i] = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
        Z[i] = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
        if (Z[i] >= nearDistance) kept[keptCount++] = i;
        if (keptCount == 3 && !facing) break;
    }
    if (keptCount == 0) {
        SetPlane(v, 0.0, 0.0, kNeverShadows);
        return;
    }
    if (keptCount < 3) {
        // The triangle from the first kept vertex, its vertices nearer than the near distance moved along
        // their edges toward it until they reach the near distance.
        const int32_t k0 = kept[0];
        for (int32_t step = 1; step <= 2; ++step) {
            const int32_t k = (k0 + step) % n;
            if (Z[k] < nearDistance) {
                const double f = (nearDistance - Z[k]) / (Z[k0] - Z[k]);
                X[k] += f * (X[k0] - X[k]);
                Y[k] += f * (Y[k0] - Y[k]);
                Z[k] = nearDistance;
            }
            kept[step] = k;
        }
        keptCount = 3;
    }
    const int32_t converted = facing && keptCount == 4 ? 4 : 3;
    if (v->perspective != 0) {
        for (int32_t c = 0; c < converted; ++c) {
            const int32_t k = kept[c];
            const double w = 1.0 / Z[k];
            X[k] = X[k] * w + double(v->centre[0]);
            Y[k] = Y[k] * w + double(v->centre[1]);
            Z[k] = -w;
        }
    }
    const int32_t k0 = kept[0], k1 = kept[1], k2 = kept[2];
    const double e[3] = {X[k1] - X[k0], Y[k1] - Y[k0], Z[k1] - Z[k0]};
    const double f[3] = {X[k2] - X[k1], Y[k2] - Y[k1], Z[k2] - Z[k1]};
    const double g = e[0] * f[1] - e[1] * f[0];
    if (std::fabs(g) < 1e-9) {
        SetPlane(v, 0.0, 0.0, kShadowsEverywhere);  // seen edge-on by the light
        return;
    }
    const double nx = e[1] * f[2] - e[2] * f[1];
    const double ny = e[2] * f[0] - e[0] * f[2];
    double s = -1.0;
    int32_t r = k0;
    if (facing) {
        // Lit from behind: the mirrored slopes through the vertex nearest to the light.
        s = 1.0;
        for (int32_t c = 1; c < converted; ++c)
            if (Z[kept[c]] < Z[r]) r = kept[c];
    }
    const double a = nx * s / g, b = ny * s / g;
    // Lowered by the key change over one texel along x and one along y.
    SetPlane(v, a, b, Z[r] - a * X[r] - b * Y[r] - std::fabs(a) - std::fabs(b));
}

}  // namespace

void SHDO_SetReceiverPlanes(int32_t vertexCount, const double points[4][3], bool receiver) {
    const int32_t n = vertexCount < 1 ? 1 : (vertexCount > 4 ? 4 : vertexCount);
    for (LightRecord* light = gLights.first; light != nullptr; light = light->next) {
        ShadowView* view = light->shadowView;
        if (view == nullptr || (light->flags & kLightNoDiffuse) != 0) continue;
        const bool facing = receiver && n >= 3 && FacesAway(points, light->position);
        PlaneForView(view, n, points, facing);
    }
}
