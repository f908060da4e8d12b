// Placing a plug-in's geometry under a transform: a duplicate group gets its source's vertices and facets
// carried into place (positions, previous-frame positions and normals), unless it would be culled.
#include <cstring>

#include "renderengine/control/Cmra.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Host.h"
#include "renderengine/frame/Rfrm.h"

namespace {

void Product(double out[16], const double a[16], const double b[16]) {
    std::memcpy(out, a, sizeof(double) * 16);
    Mat4_Multiply(out, b);
}

// Row vector p (three doubles) times the affine matrix m, translation in the fourth row.
void TransformPoint(double p[3], const double m[16]) {
    double x = p[0], y = p[1], z = p[2];
    for (int c = 0; c < 3; ++c) p[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
}
void TransformPointFloat(float q[3], const double m[16]) {
    double p[3] = {q[0], q[1], q[2]};
    TransformPoint(p, m);
    for (int c = 0; c < 3; ++c) q[c] = float(p[c]);
}
// A normal times the transpose of the upper 3 x 3 of n (the inverse of the placement): no translation.
void TransformNormal(float v[3], const double n[16]) {
    double x = v[0], y = v[1], z = v[2];
    for (int c = 0; c < 3; ++c) v[c] = float(x * n[c * 4] + y * n[c * 4 + 1] + z * n[c * 4 + 2]);
}

// Whether the object set-up would cull this group: no ray tracing, group culling allowed, and nothing exempts it.
bool MayCull(const RenderGroup* g) {
    return !gFrame.rayTracing && gSettings.cullGroupsAllowed && g->deformBlob == nullptr &&
           (g->renderFlags & kGroupHeld) == 0 && (g->mapFlags & (1u << 29)) == 0;
}

bool SourceShows(RenderGroup* source, const double m[16]) {
    float bounds[6] = {0, 0, 0, 0, 0, 0};
    for (uint32_t i = 0; i < source->vertexCount; ++i) {
        const auto* p = static_cast<const double*>(CLCS_VertexAt(source, i));
        for (int c = 0; c < 3; ++c) {
            float v = float(p[c]);
            if (i == 0 || v < bounds[c]) bounds[c] = v;
            if (i == 0 || v > bounds[3 + c]) bounds[3 + c] = v;
        }
    }
    return source->vertexCount == 0 || CLCS_BoxOnScreen(bounds, m);
}

}  // namespace

void Geom_PlacePlugInModel(GeometryPlacement* request) {
    RenderGroup* target = request->target;
    RenderGroup* source = request->source;
    request->source = nullptr;
    if (Err_Aborted() || target == nullptr || source == nullptr) return;
    double inverse[16], m[16], n[16], mp[16];
    Mat4_InvertAffine(inverse, source->transform);
    Product(m, inverse, request->placement);
    if (MayCull(target) && !SourceShows(source, m)) return;
    Mat4_InvertAffine(n, m);
    Mat4_InvertAffine(inverse, source->blurTransform);
    Product(mp, inverse, request->previousPlacement);

    Product(target->transform, source->transform, m);
    Mat4_InvertAffine(target->inverseTransform, target->transform);
    Product(target->blurTransform, source->blurTransform, mp);
    Mat4_InvertAffine(target->inverseBlurTransform, target->blurTransform);
    CLCS_FreeStores(target);
    target->vertexCount = target->facetCount = 0;

    uint32_t copyBytes = target->vertexSize < source->vertexSize ? target->vertexSize : source->vertexSize;
    bool motion = (target->renderFlags & kGroupBlurSlot) != 0;
    bool normals = (target->renderFlags & kGroupNormalSlot) != 0;
    for (uint32_t i = 0; i < source->vertexCount && !Err_Aborted(); ++i) {
        auto* v = static_cast<uint8_t*>(CLCS_AppendVertex(target));
        if (v == nullptr) return;
        std::memcpy(v, CLCS_VertexAt(source, i), copyBytes);
        double position[3];
        std::memcpy(position, v, sizeof position);
        TransformPoint(position, m);
        std::memcpy(v, position, sizeof position);
        if (motion) {
            float q[3];
            std::memcpy(q, v + target->blurOffset, sizeof q);
            TransformPointFloat(q, mp);
            std::memcpy(v + target->blurOffset, q, sizeof q);
        }
        if (normals) {
            float normal[3];
            std::memcpy(normal, v + target->normalOffset, sizeof normal);
            TransformNormal(normal, n);
            std::memcpy(v + target->normalOffset, normal, sizeof normal);
        }
        if (target->deformBlob != nullptr) Geom_DeformVertex(target, v);
        if (motion && !Err_Aborted()) Geom_MotionStep(target, v);
    }
    for (uint32_t i = 0; i < source->facetCount && !Err_Aborted(); ++i) {
        FacetRecord facet = *CLCS_FacetAt(source, i);
        uint32_t count = (facet.flags & 3) + 1;
        if (count == 3 && facet.vertices[3] != nullptr) count = 4;
        for (uint32_t k = 0; k < count; ++k)
            facet.vertices[k] = CLCS_VertexAt(target, CLCS_VertexIndex(source, facet.vertices[k]));
        facet.group = target;
        if ((target->renderFlags & kGroupTextureSlot) != 0) Geom_FacetTexture(target, &facet);
        facet.flags = count - 1;   // the add step takes the vertex count from the first word
        facet.secondWord = 0;
        if (!Err_Aborted()) RRTN_AddFacet(&facet);
    }
}

void Group_FillDuplicate(RenderGroup* duplicate, RenderGroup* source, const double transform[16],
                         const double blurTransform[16]) {
    GeometryPlacement request{duplicate, duplicate, source, {}, {}};
    std::memcpy(request.placement, transform, sizeof request.placement);
    std::memcpy(request.previousPlacement, blurTransform, sizeof request.previousPlacement);
    Geom_PlacePlugInModel(&request);
}
