// Shading what traced rays find: a hit shaded into the ray's sample like a pixel's sample, the surfaces that shadow
// rays cross, and the colour of rays that leave the scene, with fog and volume glows along the way.
#include <cmath>
#include <cstring>

#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/services/Helpers.h"
#include "renderengine/post/Lens.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/control/Scal.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/control/World.h"

namespace {

// Object flags read here (first word: render flags; second: shading flags).
constexpr uint32_t kObjectLitBySecondary = 0x200;
constexpr uint32_t kObjectPackedColours = 0x2000;
constexpr uint32_t kObjectFilterTransparency = 0x8000;
constexpr uint32_t kObjectFogged = 0x100;
constexpr uint32_t kObjectCastsShadows = 0x200;
constexpr uint32_t kObjectFilterFromColour = 0x40000;
constexpr uint32_t kObjectOpacityHere = 0x80000;
constexpr uint32_t kFacetOwnColour = 0x80;
constexpr uint32_t kWrapsU = 0x4000000, kWrapsV = 0x8000000;   // third flag word
constexpr uint32_t kVertexBumpMatrices = 0x40000000;              // third flag word
constexpr uint32_t kShaderBendsNormal = 0x10000;
constexpr uint32_t kShaderLights = 0x1;
constexpr uint32_t kShaderTransmissionGate = 0x40000;

bool GlowMapRender() { return gCtrl.glowLayer != 0; }

float Length3(const double v[3]) { return float(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])); }

void Normalise(float n[3]) {
    float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0f)) {
        n[0] = n[1] = 0.0f, n[2] = 1.0f;
        return;
    }
    for (int k = 0; k < 3; ++k) n[k] /= length;
}

const void* CornerRecord(const FacetRecord* facet, int i) { return facet->vertices[i]; }

const float* VertexFloats(const void* vertex, uint32_t offset) {
    return reinterpret_cast<const float*>(static_cast<const uint8_t*>(vertex) + offset);
}

// The barycentric weights and the corners of the hit triangle.
struct HitCorners {
    float w[3];
    const void* corner[3];
};

HitCorners Corners(const RayRecord* ray) {
    HitCorners h;
    h.w[0] = float(1.0 - (ray->weightA + ray->weightB));
    h.w[1] = float(ray->weightA);
    h.w[2] = float(ray->weightB);
    const FacetRecord* f = ray->trace.hitFacet;
    int t = ray->trace.hitTriangle;
    h.corner[0] = CornerRecord(f, 0);
    h.corner[1] = CornerRecord(f, t - 1);
    h.corner[2] = CornerRecord(f, t);
    return h;
}

void SetObject(ShadeSample* s, RenderGroup* object, FacetRecord* facet) {
    s->hitObject = s->object = s->secondObject = object;
    s->hitFacet = facet;
    s->objectIdentity = facet;
    s->objectMatrix = object->inverseTransform;
    s->shadingFlags = object->shadeFlags;
    s->specularCosineThreshold = object->highlightCutoff;
}

// Wrapping texture coordinates meet at a seam: the corners are reduced to their fractions and shifted by whole
// turns towards the first corner, so that interpolating across the seam does not sweep the whole map.
void Unwrap(float c[3]) {
    for (int i = 0; i < 3; ++i) c[i] -= std::floor(c[i]);
    for (int i = 1; i < 3; ++i) {
        if (c[i] - c[0] > 0.5f) c[i] -= 1.0f;
        else if (c[0] - c[i] > 0.5f) c[i] += 1.0f;
    }
}

// The texture point of a hit: the corners' stored texture coordinates interpolated (unwrapped across seams
// unless told not to), or the hit point in the object's texture space.
void TexturePoint(const RayRecord* ray, const HitCorners& h, bool unwrap, float point[3]) {
    const RenderGroup* object = ray->trace.hitFacet->group;
    if ((object->renderFlags & kGroupTextureSlot) == 0) {
        const double* p = ray->hitPoint;
        const double* m = object->inverseTransform;
        for (int k = 0; k < 3; ++k) point[k] = float(p[0] * m[k] + p[1] * m[4 + k] + p[2] * m[8 + k] + m[12 + k]);
        return;
    }
    float corners[3][3];   // [coordinate][corner]
    for (int i = 0; i < 3; ++i) {
        const float* t = reinterpret_cast<const float*>(static_cast<const uint8_t*>(h.corner[i]) + object->textureOffset);
        for (int k = 0; k < 3; ++k) corners[k][i] = t[k];
    }
    if (unwrap) {
        if ((object->mapFlags & kWrapsU) != 0) Unwrap(corners[0]);
        if ((object->mapFlags & kWrapsV) != 0) Unwrap(corners[1]);
    }
    for (int k = 0; k < 3; ++k) point[k] = h.w[0] * corners[k][0] + h.w[1] * corners[k][1] + h.w[2] * corners[k][2];
}

// The corners' bump matrices interpolated at the hit; false when the object's vertices carry none.
bool BumpMatrix(const RayRecord* ray, const HitCorners& h, float out[9]) {
    const RenderGroup* object = ray->trace.hitFacet->group;
    if ((object->renderFlags & kGroupTextureSlot) == 0 || (object->mapFlags & kVertexBumpMatrices) == 0) return false;
    for (int k = 0; k < 9; ++k) out[k] = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float* m = reinterpret_cast<const float*>(static_cast<const uint8_t*>(h.corner[i]) + object->bumpOffset);
        for (int k = 0; k < 9; ++k) out[k] += h.w[i] * m[k];
    }
    return true;
}

// Steps shared by hits and shadow hits: the point, the segment's distance, the view vector, the normal and the
// colours. Answers whether the sample faces the ray's origin.
bool FillSurfacePoint(RayRecord* ray, const HitCorners& h) {
    ShadeSample& s = ray->sample;
    const FacetRecord* facet = ray->trace.hitFacet;
    const RenderGroup* object = facet->group;
    std::memcpy(s.position, ray->hitPoint, sizeof s.position);
    std::memcpy(s.mapPosition, ray->hitPoint, sizeof s.mapPosition);
    double segment[3];
    for (int k = 0; k < 3; ++k) segment[k] = ray->hitPoint[k] - ray->origin[k];
    float distance = Length3(segment);
    s.viewDistance = (s.parentSample != nullptr ? s.parentSample->viewDistance : 0.0f) + distance;
    s.fogDistance = s.viewDistance;
    for (int k = 0; k < 3; ++k) s.view[k] = float(segment[k] * (-1.0 / distance));

    float n[3];
    for (int k = 0; k < 3; ++k) n[k] = float(facet->cameraPlane[k]);
    bool front = !(facet->cameraPlane[0] * segment[0] + facet->cameraPlane[1] * segment[1] +
                       facet->cameraPlane[2] * segment[2] > 0.0);
    if (!front)
        for (float& c : n) c = -c;
    if ((object->renderFlags & kGroupNormalSlot) != 0) {
        float sum[3] = {0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 3; ++i) {
            const float* v = VertexFloats(h.corner[i], object->normalOffset);
            float sign = (v[0] * n[0] + v[1] * n[1] + v[2] * n[2]) < 0.0f ? -1.0f : 1.0f;
            for (int k = 0; k < 3; ++k) sum[k] += sign * h.w[i] * v[k];
        }
        Normalise(sum);
        std::memcpy(n, sum, sizeof n);
    }
    std::memcpy(s.normal, n, sizeof n);
    std::memcpy(s.facetNormal, n, sizeof n);
    std::memcpy(s.baseNormal, n, sizeof n);
    std::memcpy(s.leftNormal, n, sizeof n);
    std::memcpy(s.upNormal, n, sizeof n);

    AttributeBlock& surface = ray->trace.surface;
    auto put = [&](const float value[4]) {
        surface.alpha1 = std::fmin(std::fmax(value[0], 0.0f), 1.0f);
        for (int k = 0; k < 3; ++k) surface.rgb1[k] = std::fmax(value[1 + k], 0.0f);
    };
    float facetColour[4];
    for (int k = 0; k < 4; ++k) facetColour[k] = ByteToUnit[facet->colour[k]];
    bool vertexColours = (facet->flags & kFacetOwnColour) == 0 && (object->renderFlags & kGroupColourSlot) != 0;
    if (vertexColours && (object->renderFlags & kObjectPackedColours) == 0) {
        float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 3; ++i) {
            const auto* bytes = static_cast<const uint8_t*>(h.corner[i]) + object->colorOffset;
            for (int k = 0; k < 4; ++k) value[k] += h.w[i] * ByteToUnit[bytes[k]];
        }
        put(value);
    } else {
        if (vertexColours) {
            float ambient[3] = {0.0f, 0.0f, 0.0f};
            for (int i = 0; i < 3; ++i) {
                const auto* bytes = static_cast<const uint8_t*>(h.corner[i]) + object->colorOffset;
                float c[3];
                Color_DecodePacked(bytes, &c[0], &c[1], &c[2]);
                for (int k = 0; k < 3; ++k) ambient[k] += h.w[i] * c[k];
            }
            for (int k = 0; k < 3; ++k) s.ambientLight[k] = std::fmax(ambient[k], 0.0f);
        }
        put(facetColour);
    }
    return front;
}

// A shader instance run on a ray hit. The shader host works on a shading context: the ray's sample and surface
// are copied into one for the call and back afterwards (a shader's own rays start from the copy).
void RunShader(ShaderInstance* instance, ShadeSample* sample, SurfaceValues* surface, const float texturePoint[3],
               const float* frame, bool copyInstance) {
    ShaderInstance copy;
    ShaderInstance* run = instance;
    if (copyInstance) {
        copy = *instance;   // the parameter data stays where it is; the shader reads it through shaderData
        run = &copy;
    }
    ShadeContext holder{};
    ShadeContext* context = &holder;
    context->sample = *sample;
    context->surfaceValues = *surface;
    context->sample.surfaceValues = &context->surfaceValues;
    context->object = sample->hitObject;
    context->facet = sample->hitFacet;
    std::memcpy(context->ambient, sample->ambientLight, sizeof context->ambient);
    std::memcpy(context->lightTestFloats, sample->normal, sizeof context->lightTestFloats);   // lights at the hit's normal
    context->lightAccess = 1;
    RAYT_PushSampleCopy(&context->sample, sample);
    ShaderCallRecord& call = run->call;
    void* savedSample = call.sample;
    void* savedSurface = call.surface;
    float savedPoint[3], savedFrame[9];
    std::memcpy(savedPoint, call.texturePoint, sizeof savedPoint);
    std::memcpy(savedFrame, call.frame, sizeof savedFrame);
    if (frame != nullptr) std::memcpy(call.frame, frame, sizeof call.frame);
    call.sample = &context->sample;
    call.surface = &context->surfaceValues;
    std::memcpy(call.texturePoint, texturePoint, sizeof call.texturePoint);
    // A shader on a surface that a shadow ray crosses may trace rays whose lights cast shadow rays of their own:
    // the suspended shadow ray's record is kept aside meanwhile.
    RayRecord* shadow = RAYT_ShadowRay();
    bool keepShadow = shadow != nullptr && sample == &shadow->sample;
    RayRecord kept;
    if (keepShadow) kept = *shadow;
    SCAL_ShadeRayHit(run, context);
    if (keepShadow) *shadow = kept;
    call.sample = savedSample;
    call.surface = savedSurface;
    std::memcpy(call.texturePoint, savedPoint, sizeof savedPoint);
    std::memcpy(call.frame, savedFrame, sizeof savedFrame);
    RAYT_PopSampleCopy();
    *surface = context->surfaceValues;
    *sample = context->sample;
    sample->surfaceValues = surface;
}

// The object's maps on a ray hit; answers whether the sample now counts as lit.
bool RunMaps(RayRecord* ray, const HitCorners& h, bool front, const float texturePoint[3]) {
    ShadeSample& s = ray->sample;
    RenderGroup* object = s.hitObject;
    bool lit = false;
    bool cornersKnown = false;
    float xs[3], ys[3], zs[3];
    float bump[9];
    bool hasBump = BumpMatrix(ray, h, bump);
    for (MapListHeader* map = object->attachments; map != nullptr && !Err_Aborted(); map = map->next) {
        switch (map->kind) {
        case 0: {
            auto* entry = reinterpret_cast<MapListEntry*>(map);
            if ((entry->flags & kMapDropped) != 0 || (ray->trace.hitFacet->flags & kFacetOwnColour) != 0) break;
            if (!cornersKnown) {
                RAYT_FacetTextureCorners(object, h.corner[0], h.corner[1], h.corner[2], xs, ys, zs);
                cornersKnown = true;
            }
            // A one-sided map skips facets that turn away from it; a map that projects by the facet's own
            // direction picks its face for this facet (for the call only: the record serves the band's facet too).
            bool flip = front != Shade_IsNotMirrored(object);
            if ((entry->kindWord & 0x40) != 0 && !Map_FacetFacesMap(entry->normalMatrix, xs, ys, zs, flip)) break;
            uint32_t projection = entry->projection;
            if ((entry->flags & kMapTwoSidedSlab) != 0) {
                float direction[3];
                Map_FacetDirection(xs, ys, zs, direction, flip);
                entry->projection = Map_ChooseProjection(entry, direction);
            }
            float frame[9];
            if ((entry->flags & kMapBump) != 0) {
                std::memcpy(frame, entry->frameMatrix, sizeof frame);
                if (hasBump) {
                    std::memcpy(frame, bump, sizeof frame);
                    Math_MulMatrix3F(frame, entry->frameMatrix);
                }
            }
            Map_SampleProjected(&s, map, (entry->flags & kMapBump) != 0 ? frame : nullptr);
            entry->projection = projection;
            break;
        }
        case 1:
            if ((reinterpret_cast<MapListEntry*>(map)->flags & kMapDropped) == 0) Map_SampleReflection(&s, map);
            break;
        case 2: Map_ComputePixelFootprint(&s); break;
        case 3:
            if (!lit) Shade_PrepareSurfaceColors(&s);
            lit = true;
            break;
        case kMapKindShader: {
            auto* instance = reinterpret_cast<ShaderInstance*>(map);
            // A shader that bends the normal works in the frame of the interpolated bump matrix.
            float frame[9];
            const float* shaderFrame = nullptr;
            if ((instance->call.optionWord & kShaderBendsNormal) != 0 && hasBump) {
                std::memcpy(frame, bump, sizeof frame);
                Math_MulMatrix3F(frame, instance->call.secondFrame);
                shaderFrame = frame;
            }
            if ((instance->call.optionWord & kShaderLights) == 0) {
                RunShader(instance, &s, &ray->trace.surface, texturePoint, shaderFrame, false);
                break;
            }
            if (lit) break;
            Shade_ApplyLightDependentOpacity(&s);
            bool run = (instance->call.optionWord & kShaderTransmissionGate) == 0
                           ? RAYT_ShadeSecondaryRays(&s)
                           : Shade_ComputeTransmission(&s) && (object->renderFlags & kObjectLitBySecondary) == 0;
            if (run) RunShader(instance, &s, &ray->trace.surface, texturePoint, shaderFrame, false);
            lit = true;
            break;
        }
        default: break;
        }
    }
    return lit;
}

// A projecting light's map at a ray hit: the hit point projected by the map itself. The map's per-facet state
// belongs to the facet the band is shading, so it is put back afterwards.
void LightMapAtHit(ShadeSample* s, LightRecord* light) {
    MapListEntry* map = light->projectedMap;
    if (map == nullptr || GRPR_ExcludesLight(s->hitObject, light)) return;
    uint32_t flags = map->flags;
    float coords[3];
    std::memcpy(coords, map->coords, sizeof coords);
    map->flags = (flags | kMapApplies) & ~kMapInterpolated;
    for (int k = 0; k < 3; ++k) map->coords[k] = float(s->position[k]);
    Map_ProjectAtSample(map, false, false);
    Map_EvaluateLightMap(s, light);
    map->flags = flags;
    std::memcpy(map->coords, coords, sizeof coords);
}

}  // namespace

namespace {

// What a ray hit adds to the auxiliary channels of the pixel it belongs to, weighed by the ray's share of the pixel
// and by how much the surface shows.
void AuxiliaryAtHit(const RayRecord* ray) {
    const ShadeSample& s = ray->sample;
    const SurfaceValues& v = *s.surfaceValues;
    float diffuse = 0.299f * v.rgb8[0] * s.diffuseLight[0] + 0.587f * v.rgb8[1] * s.diffuseLight[1] +
                    0.114f * v.rgb8[2] * s.diffuseLight[2];
    float w = ray->trace.weight * s.coverage * ((1.0f - v.alpha6) * diffuse + v.alpha6) * s.transmission;
    if (!(w >= 0.001f)) return;
    int32_t shift = int32_t(gFrame.gridShift), mask = int32_t(gFrame.gridMask);
    int32_t dx = s.blockOrigin[0] - s.auxiliaryOrigin[1], dy = s.blockOrigin[1] - s.auxiliaryOrigin[0];
    int32_t px = dx >> shift, py = dy >> shift;
    if (px < 0 || py < 0) return;
    bool firstSubsample = (s.blockOrigin[0] & mask) == 0 && (s.blockOrigin[1] & mask) == 0;
    for (int c = 0; c < 3; ++c) {
        float amount = s.auxiliary[c].amount;
        if (gShadeFrame.auxiliaryChannel[c] < 0 || !(amount > 0.0f) || gShadeFrame.auxiliaryRows[c][0] == nullptr)
            continue;
        float a = std::fmin(amount * w, 1.0f);
        float& weight = gShadeFrame.auxiliaryRows[c][0][py][px];
        float& first = gShadeFrame.auxiliaryRows[c][1][py][px];
        float& second = gShadeFrame.auxiliaryRows[c][2][py][px];
        if (weight == 0.0f) {
            weight = a;
            first = s.auxiliary[c].data[0], second = s.auxiliary[c].data[1];
        } else {
            weight += a;
            if (firstSubsample) first = s.auxiliary[c].data[0], second = s.auxiliary[c].data[1];
        }
    }
}

}  // namespace

// --- A hit ------------------------------------------------------------------------------------------------------

void RAYT_ShadeHit(RayRecord* ray) {
    ShadeSample& s = ray->sample;
    RaySampleFields& trace = ray->trace;
    FacetRecord* facet = trace.hitFacet;
    RenderGroup* object = facet->group;
    HitCorners h = Corners(ray);

    trace.surface = object->attributes;
    s.surfaceValues = &trace.surface;
    SetObject(&s, object, facet);
    if (s.parentSample != nullptr) {
        s.coverageMask = s.parentSample->coverageMask;
        s.coverage = s.parentSample->coverage;   // the share of the pixel, for the auxiliary channels
        s.auxiliaryOrigin[0] = s.parentSample->auxiliaryOrigin[0];
        s.auxiliaryOrigin[1] = s.parentSample->auxiliaryOrigin[1];
    }
    if (gShadeFrame.auxiliaryOn) {
        s.auxiliaryTotal = 0.0f;
        for (auto& channel : s.auxiliary) channel.amount = 0.0f;
    }
    s.rayTraced = 1;
    for (int k = 0; k < 3; ++k) {
        s.reflectedLight[k] = s.behindLight[k] = s.transmissionFilter[k] = s.specularLight[k] = 0.0f;
        s.diffuseLight[k] = 0.0f;
        s.ambientLight[k] = gLights.ambientSum[k];
        s.diffuseFloor[k] = 0.0f;
        s.colour[k] = 0.0f;
    }
    s.footprintScale = 1.0f;
    s.alpha = 1.0f;
    s.transmission = (object->renderFlags & kObjectFilterTransparency) != 0 ? 1.0f : trace.surface.alpha2;

    bool front = FillSurfacePoint(ray, h);

    if ((facet->flags & kFacetOwnColour) == 0)
        for (LightRecord* light = gLights.projecting; light != nullptr && !Err_Aborted(); light = light->nextProjecting)
            LightMapAtHit(&s, light);

    float texturePoint[3] = {0.0f, 0.0f, 0.0f};
    if (object->attachments != nullptr && (facet->flags & kFacetOwnColour) == 0) TexturePoint(ray, h, true, texturePoint);
    bool lit = RunMaps(ray, h, front, texturePoint);
    if (!lit && !Err_Aborted()) {
        Shade_ApplyLightDependentOpacity(&s);
        if (RAYT_ShadeSecondaryRays(&s)) Shade_AccumulateLights(&s);
    }
    if (GlowMapRender()) Shade_SetGlowPassColor(&s);
    if ((object->renderFlags & kObjectFilterTransparency) != 0) {
        float o = s.transmission;
        if (o < 1.0f)
            for (float& c : s.colour) c = o > 0.0f ? c * o : 0.0f;
        for (int k = 0; k < 3; ++k) s.colour[k] += s.behindLight[k] * s.transmissionFilter[k];
    }
    if ((object->shadeFlags & kObjectFogged) != 0 && !gFrame.fogToAlpha) RAYT_ApplyFogToHit(&s);
    if (gLights.lightVolumesOn) RAYT_AddVolumeGlows(ray);
    if (gShadeFrame.auxiliaryOn) AuxiliaryAtHit(ray);
}

void RAYT_FacetTextureCorners(const RenderGroup* object, const void* corner0, const void* corner1,
                              const void* corner2, float xs[3], float ys[3], float zs[3]) {
    const void* corners[3] = {corner0, corner1, corner2};
    for (int i = 0; i < 3; ++i) {
        if ((object->renderFlags & kGroupTextureSlot) != 0) {
            const float* t = VertexFloats(corners[i], object->textureOffset);
            xs[i] = t[0], ys[i] = t[1], zs[i] = t[2];
            continue;
        }
        const double* p = RAYT_VertexPosition(corners[i]);
        const double* m = object->inverseTransform;
        double out[3];
        for (int k = 0; k < 3; ++k) out[k] = p[0] * m[k] + p[1] * m[4 + k] + p[2] * m[8 + k] + m[12 + k];
        xs[i] = float(out[0]), ys[i] = float(out[1]), zs[i] = float(out[2]);
    }
}

// --- A surface on a shadow ray ----------------------------------------------------------------------------------

namespace {

// The scene records carry no separate shadow strength for filter-transparent objects: their surface's own opacity
// applies through the transmission step.
constexpr float kShadowOpacity = 1.0f;

}  // namespace

namespace {

// A surface map on a surface that a shadow ray crosses. A map that projects by the facet's direction keeps the
// facet and the face it chose last: shadow rays from neighbouring points tend to cross the same facet.
void ShadowSurfaceMap(ShadeSample* s, MapListEntry* map, const HitCorners& h, bool front) {
    if ((map->flags & kMapDropped) != 0) return;
    uint32_t projection = map->projection;
    if ((map->flags & kMapTwoSidedSlab) != 0) {
        ShadowFaceChoice& last = gRayt.shadowFace;
        if (last.map != map || last.facet != s->hitFacet) {
            float xs[3], ys[3], zs[3], direction[3];
            RAYT_FacetTextureCorners(s->hitObject, h.corner[0], h.corner[1], h.corner[2], xs, ys, zs);
            Map_FacetDirection(xs, ys, zs, direction, front != Shade_IsNotMirrored(s->hitObject));
            last = ShadowFaceChoice{map, s->hitFacet, Map_ChooseProjection(map, direction)};
        }
        map->projection = last.projection;
    }
    Map_SampleProjected(s, &map->header, nullptr);
    map->projection = projection;
}

}  // namespace

bool RAYT_ShadeShadowHit(RayRecord* ray, LightRecord* light) {
    ShadeSample& s = ray->sample;
    RaySampleFields& trace = ray->trace;
    FacetRecord* facet = trace.hitFacet;
    RenderGroup* object = facet->group;
    if ((object->shadeFlags & kObjectCastsShadows) == 0 || GRPR_ExcludesLight(object, light)) {
        s.transmission = 0.0f;
        return true;
    }
    for (float& c : s.transmissionFilter) c = 0.0f;
    bool transparent = (object->renderFlags & kObjectFilterTransparency) != 0;
    if ((light->flags & kLightShadowReach) != 0) {
        const ShadeSample* parent = s.parentSample;
        double d[3];
        for (int k = 0; k < 3; ++k) d[k] = ray->hitPoint[k] - (parent != nullptr ? parent->position[k] : ray->origin[k]);
        float distance = Length3(d);
        if (distance > RAYT_ShadowReach(light)) {
            s.transmission = 0.0f;
            return true;
        }
        s.transmission = (1.0f - distance * RAYT_ShadowFalloff(light)) * kShadowOpacity;
        if (!transparent) return true;
    } else {
        if (!transparent) return false;
        s.transmission = kShadowOpacity;
    }

    trace.surface = object->attributes;
    s.surfaceValues = &trace.surface;
    s.alpha = 1.0f;
    SetObject(&s, object, facet);
    s.rayTraced = 0;
    bool maps = object->attachments != nullptr && (facet->flags & kFacetOwnColour) == 0;
    float texturePoint[3] = {0.0f, 0.0f, 0.0f};
    if (trace.surface.value19 != 0.0f || maps) {
        HitCorners h = Corners(ray);
        bool front = FillSurfacePoint(ray, h);
        TexturePoint(ray, h, false, texturePoint);
        s.transmission = 1.0f;
        for (MapListHeader* map = object->attachments; maps && map != nullptr && !Err_Aborted(); map = map->next) {
            if (map->kind == 0) {
                ShadowSurfaceMap(&s, reinterpret_cast<MapListEntry*>(map), h, front);
            } else if (map->kind == 2) {
                Map_ComputePixelFootprint(&s);
            } else if (map->kind == kMapKindShader) {
                auto* instance = reinterpret_cast<ShaderInstance*>(map);
                if ((instance->call.optionWord & kShaderLights) == 0)
                    RunShader(instance, &s, &trace.surface, texturePoint, nullptr, true);
            }
        }
    }
    if ((object->shadeFlags & kObjectFilterFromColour) != 0)
        std::memcpy(trace.surface.rgb4, trace.surface.rgb1, sizeof trace.surface.rgb4);
    if (trace.surface.value19 != 0.0f) {
        float c = std::fabs(s.normal[0] * s.view[0] + s.normal[1] * s.view[1] + s.normal[2] * s.view[2]);
        Shade_ApplyTransparencyFalloff(&s, c);
    } else if ((object->shadeFlags & kObjectOpacityHere) != 0) {
        Shade_ApplyOpacity(&s);
    }
    if (!Shade_ComputeTransmission(&s)) return true;
    float sum = s.transmissionFilter[0] + s.transmissionFilter[1] + s.transmissionFilter[2];
    return sum > 0.0f || s.transmission < 1.0f;
}

// --- Misses, fog and volume glows -------------------------------------------------------------------------------

void RAYT_ShadeMiss(RayRecord* ray) {
    ShadeSample& s = ray->sample;
    if (GlowMapRender()) {
        s.alpha = 1.0f;
        s.colour[0] = s.colour[1] = s.colour[2] = 0.0f;
        return;
    }
    float sky[4];
    Bkg_SkyColorForRay(sky, float(ray->direction[0]), float(ray->direction[1]), float(ray->direction[2]));
    s.alpha = sky[0];
    std::memcpy(s.colour, sky + 1, sizeof s.colour);
    if (gLights.lightVolumesOn) {
        double length = std::sqrt(ray->direction[0] * ray->direction[0] + ray->direction[1] * ray->direction[1] +
                                  ray->direction[2] * ray->direction[2]);
        for (int k = 0; k < 3; ++k) ray->hitPoint[k] = ray->direction[k] / length * 1e100;
        RAYT_AddVolumeGlows(ray);
    }
}

void RAYT_ApplyFogToHit(ShadeSample* sample) {
    float a = Shade_FogAmount(sample->viewDistance);
    if (!(a > 0.0f)) return;
    bool glow = GlowMapRender();
    for (int k = 0; k < 3; ++k) {
        float& c = sample->colour[k];
        if (a == 1.0f) c = glow ? 0.0f : gWorld.fogColour[k];
        else c = glow ? c * (1.0f - a) : c + a * (gWorld.fogColour[k] - c);
    }
}

void RAYT_AddVolumeGlows(RayRecord* ray) {
    float A = 0.0f, L[3] = {0.0f, 0.0f, 0.0f}, G[3] = {0.0f, 0.0f, 0.0f};
    bool anyLight = false, anyGlow = false;
    bool glowRender = GlowMapRender();
    const double* a = ray->origin;
    const double* b = ray->hitPoint;
    for (VolumeElement* e = Shade_FrameVolumeElements(); e != nullptr && !Err_Aborted(); e = e->next) {
        float i = 0.0f, c[3] = {0.0f, 0.0f, 0.0f};
        if ((e->flags & 8) != 0 &&
            Shade_VolumeAlongSegment(e, e->light, 1, &i, &c[0], &c[1], &c[2], a[0], a[1], a[2], b[0], b[1], b[2])) {
            anyLight = true;
            if (glowRender) {
                A = std::fmin(A + i, 1.0f);
            } else {
                float r = std::fmin(i, 1.0f);
                if (A != 0.0f) {
                    for (int k = 0; k < 3; ++k) L[k] = (A * L[k] + r * c[k]) / (A + r);
                    A = std::fmin(A + r, 1.0f);
                } else {
                    std::memcpy(L, c, sizeof L);
                    A = r;
                }
            }
        }
        if ((e->flags & 4) != 0 && !glowRender && e->glow != nullptr &&
            Shade_VolumeAlongSegment(e, e->glow, 1, &i, &c[0], &c[1], &c[2], a[0], a[1], a[2], b[0], b[1], b[2])) {
            anyGlow = true;
            bool adds = (e->glow->flags & 0x80000000u) != 0;
            for (int k = 0; k < 3; ++k) G[k] = adds ? G[k] + c[k] * i : std::fmax(G[k], c[k] * i);
        }
    }
    float* colour = ray->sample.colour;
    if (anyLight)
        for (int k = 0; k < 3; ++k) colour[k] += A * (L[k] - colour[k]);
    if (anyGlow)
        for (int k = 0; k < 3; ++k) colour[k] += G[k];
}
