// One colour per facet for groups shaded flat: the facet is shaded once at its centre and keeps the result in
// its own colour bytes, which the pixel stages use as they stand.
#include <cmath>
#include <cstring>

#include "renderengine/scene/Clip.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/scene/Occlude.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/scene/Surface.h"
#include "renderengine/control/World.h"

namespace {

constexpr uint32_t kShadePointsAndLines = 1u << 11;   // renderFlags
constexpr uint32_t kShadeFog = 1u << 8;               // shadeFlags
constexpr uint32_t kShadeOpaque = 1u << 21;           // shadeFlags

void VertexNormal(const RenderGroup* g, void* vertex, float n[3]) {
    std::memcpy(n, static_cast<const unsigned char*>(vertex) + g->normalOffset, 3 * sizeof(float));
}
bool IsZero(const float n[3]) { return n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f; }

// x * 255 rounded half away from zero, truncated to a byte.
uint8_t ToByte(float x) {
    double v = double(x) * 255.0;
    return uint8_t(int32_t(v < 0.0 ? v - 0.5 : v + 0.5));
}

}  // namespace

void CLCS_FlatShadeFacet(RenderGroup* g, FacetRecord* f) {
    if ((f->flags & kFacetRemoved) != 0) return;
    uint32_t count = (f->flags & 3) + 1;
    if (count < 3 && (g->renderFlags & kShadePointsAndLines) == 0) return;
    bool vertexNormals = (g->renderFlags & kGroupNormalSlot) != 0;
    auto at = [&](uint32_t i) { return static_cast<const double*>(f->vertices[i]); };

    bool hasNormal = false;
    double n[3] = {0.0, 0.0, 0.0};
    if (count >= 3) {
        if (gGroupFrame.rayTracing) {
            for (int k = 0; k < 3; ++k) n[k] = f->cameraPlane[k];
            hasNormal = !(n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0);
        } else {
            hasNormal = CLCS_FacetNormal(f, &n[0], &n[1], &n[2]);
        }
    } else if (vertexNormals) {
        float a[3], b[3] = {0.0f, 0.0f, 0.0f};
        VertexNormal(g, f->vertices[0], a);
        if (count == 1) {
            hasNormal = !IsZero(a);
            for (int k = 0; k < 3; ++k) n[k] = double(a[k]);
        } else {
            VertexNormal(g, f->vertices[1], b);
            if (!IsZero(a) && !IsZero(b)) {
                hasNormal = true;
                for (int k = 0; k < 3; ++k) n[k] = double(a[k]) + double(b[k]);
                Vec_NormalizeD(&n[0], &n[1], &n[2]);   // cancelling normals give (0, 0, 1)
            }
        }
        if (hasNormal) {
            const double* v0 = at(0);
            bool away = gCamera.parallel ? n[2] > 0.0 : (n[0] * v0[0] + n[1] * v0[1] + n[2] * v0[2]) > 0.0;
            if (away)
                for (double& c : n) c = -c;
        }
    }

    double centre[3] = {0.0, 0.0, 0.0};
    for (uint32_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) centre[k] += at(i)[k];
    static constexpr double kMean[4] = {1.0, 0.5, 1.0 / 3.0, 0.25};
    for (double& c : centre) c *= kMean[count - 1];

    if (!hasNormal && gWorld.fogType == 0) return;

    ShadeSample s{};
    s.object = s.hitObject = s.secondObject = g;
    s.hitFacet = f;
    s.objectIdentity = f;
    s.surfaceValues = &g->attributes;
    s.shadingFlags = g->shadeFlags;
    s.specularCosineThreshold = g->highlightCutoff;
    for (int k = 0; k < 3; ++k) {
        s.ambientLight[k] = gLights.sceneAmbient[k];
        s.diffuseFloor[k] = gLights.ambientSum[k];
        s.position[k] = centre[k];
        s.normal[k] = float(n[k]);
    }
    s.alpha = 1.0f;
    float r = float(std::sqrt(centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2]));
    s.viewDistance = r;
    s.fogDistance = r;
    if (gCamera.parallel || r == 0.0f) {
        s.view[0] = 0.0f, s.view[1] = 0.0f, s.view[2] = -1.0f;
    } else {
        for (int k = 0; k < 3; ++k) s.view[k] = float(-centre[k] / double(r));
    }

    AttributeBlock& surface = g->attributes;
    surface.alpha1 = ByteToUnit[f->colour[0]];
    surface.rgb1[0] = ByteToUnit[f->colour[1]];
    surface.rgb1[1] = ByteToUnit[f->colour[2]];
    surface.rgb1[2] = ByteToUnit[f->colour[3]];
    if ((g->shadeFlags & kShadeOpaque) != 0) surface.alpha1 = 1.0f;

    if (hasNormal) Shade_AccumulateLights(&s);
    if ((g->shadeFlags & kShadeFog) != 0) Shade_ApplyFog(&s);
    if (gCtrl.glowLayer != 0) Shade_SetGlowPassColor(&s);

    f->colour[0] = ToByte(s.alpha);
    for (int k = 0; k < 3; ++k) f->colour[1 + k] = ToByte(std::fmin(s.colour[k], 1.0f));
}
