// Facet preparation for shading: everything that depends on the facet but not on the sample. The object's
// state when the object changes, the scan and interpolation records, the facet colour, the per-facet flags of
// the context, and the attribute table, written in the one order the kernel reads it:
// normal (lit facets), vertex colours, light maps, maps, motion.
#include <cmath>
#include <cstring>

#include "renderengine/control/Cmra.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/services/Helpers.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/control/Scal.h"
#include "renderengine/shade/Shade.h"

namespace {

// Object flags.
constexpr uint32_t kObjectSizesInScene = 0x400;
constexpr uint32_t kObjectLinesLit = 0x800;
constexpr uint32_t kObjectPreLit = 0x2000;
constexpr uint32_t kObjectReceiver = 0x10000;
constexpr uint32_t kObjectMoving = 0x800000;
constexpr uint32_t kObjectVertexColours = 0x10000000;
constexpr uint32_t kObjectSmoothNormals = 0x20000000;
constexpr uint32_t kObjectVertexMaps = 0x40000000;
// Shading flags of the object.
constexpr uint32_t kShadeReceiverPlanes = 0x800;
constexpr uint32_t kShadeBlockCorners = 0x4000;
constexpr uint32_t kShadeNeighbourData = 0x2000000 | 0x4000000;
// Second flags word.
constexpr uint32_t kSecondWrapU = 0x4000000;
constexpr uint32_t kSecondWrapV = 0x8000000;
constexpr uint32_t kSecondVertexFrames = 0x40000000;
constexpr uint32_t kSecondMapPositions = 0x80000000;
// Facet kind word.
constexpr uint32_t kFacetNoVertexData = 0x80;
// Shader record option bits.
constexpr uint32_t kShaderBendsNormal = 0x10000;
constexpr uint32_t kShaderNeighbourCache = 0x20000000;
constexpr uint32_t kShaderNeighbours = 0x40000000;

const uint8_t* VertexBytes(const RenderFacet* facet, int32_t i) { return static_cast<const uint8_t*>(facet->vertices[i]); }

void ReadFloats(const RenderFacet* facet, int32_t i, uint32_t offset, float* out, int count) {
    std::memcpy(out, VertexBytes(facet, i) + offset, sizeof(float) * size_t(count));
}

// Adds one entry from the values of component k of the n vertices (stride floats apart).
void AddEntry(ShadeContext* context, int32_t n, const float* values, int stride) {
    float t[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < n && i < 4; ++i) t[i] = values[i * stride];
    Shade_AddFacetAttribute(context, n, t[0], t[1], t[2], t[3]);
}

void AddTriples(ShadeContext* context, int32_t n, const float* x, const float* y, const float* z) {
    AddEntry(context, n, x, 1);
    AddEntry(context, n, y, 1);
    AddEntry(context, n, z, 1);
}

// Shifts wrapped values by whole units so that neighbouring vertices of a facet that straddles the 0/1 seam lie
// less than 0.5 apart: a vertex more than 0.5 below the largest value moves up by 1.
void SeamPass(float* values, int32_t n) {
    float highest = values[0];
    for (int32_t i = 1; i < n; ++i) highest = std::fmax(highest, values[i]);
    for (int32_t i = 0; i < n; ++i)
        if (highest - values[i] > 0.5f) values[i] += 1.0f;
}

void ChangeObject(ShadeContext* context, RenderObject* object, int32_t n) {
    ShadeSample& s = context->sample;
    context->object = object;
    context->surfaceValues = object->attributes;
    context->motionRow = nullptr;
    s.object = object;
    s.surfaceValues = &context->surfaceValues;
    bool lineMode = (object->renderFlags & (kObjectSizesInScene | kObjectLinesLit)) ==
                        (kObjectSizesInScene | kObjectLinesLit) && n == 2;
    s.shadingFlags = lineMode ? object->shadeFlags | kSampleLineMode : object->shadeFlags & ~kSampleLineMode;
    s.specularCosineThreshold = object->highlightCutoff;
    s.hitObject = object;
    s.objectMatrix = object->inverseTransform;
    s.secondObject = object;
    s.neighbourOffset = object->aaGridFloat;
    s.transmissionFilter[0] = s.transmissionFilter[1] = s.transmissionFilter[2] = 0.0f;
    s.transmission = 1.0f;
    RAYT_PrepareObjectSample(&s);
}

void NormalEntries(ShadeContext* context, RenderObject* object, RenderFacet* facet, int32_t n) {
    const FacetInterp& interp = context->interp;
    if ((object->renderFlags & kObjectSmoothNormals) == 0) {
        if (gFacetAttributeCapacity < 3) {
            Err_ReportInternal(kShadeCode, kShadeAttributeTableFull, 3, nullptr);
            return;
        }
        for (int k = 0; k < 3; ++k) gFacetAttributeTable[k].base = float(interp.normal[k]);
        context->attributeCount = 3;
        context->smoothNormal = 0;
        return;
    }
    float r[3];
    if ((context->sample.shadingFlags & kSampleLineMode) != 0) {
        const double* v0 = static_cast<const double*>(facet->vertices[0]);
        const double* v1 = static_cast<const double*>(facet->vertices[1]);
        for (int k = 0; k < 3; ++k) r[k] = float(v1[k] - v0[k]);
        Math_Normalize3F(r);
    } else {
        for (int k = 0; k < 3; ++k) r[k] = float(interp.normal[k]);
    }
    float normals[3][4] = {};
    for (int32_t i = 0; i < n; ++i) {
        float v[3];
        ReadFloats(facet, i, object->normalOffset, v, 3);
        if (v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f) {
            v[0] = r[0], v[1] = r[1], v[2] = r[2];
        } else if (v[0] * r[0] + v[1] * r[1] + v[2] * r[2] < 0.0f) {
            v[0] = -v[0], v[1] = -v[1], v[2] = -v[2];
        }
        for (int k = 0; k < 3; ++k) normals[k][i] = v[k];
    }
    int32_t first = context->attributeCount;
    for (int k = 0; k < 3; ++k) AddEntry(context, n, normals[k], 1);
    context->smoothNormal = context->needParameters;
    if (context->smoothNormal == 0 && uint32_t(first + 3) <= gFacetAttributeCapacity) {
        float base[3] = {gFacetAttributeTable[first].base, gFacetAttributeTable[first + 1].base,
                         gFacetAttributeTable[first + 2].base};
        Math_Normalize3F(base);
        for (int k = 0; k < 3; ++k) gFacetAttributeTable[first + k].base = base[k];
    }
}

void VertexColourEntries(ShadeContext* context, RenderObject* object, RenderFacet* facet, int32_t n) {
    float channels[4][4] = {};
    for (int32_t i = 0; i < n; ++i) {
        uint8_t bytes[4];
        std::memcpy(bytes, VertexBytes(facet, i) + object->colorOffset, 4);
        if ((object->renderFlags & kObjectPreLit) != 0) {
            Color_DecodePacked(bytes, &channels[0][i], &channels[1][i], &channels[2][i]);
        } else {
            for (int k = 0; k < 4; ++k) channels[k][i] = ByteToUnit[bytes[k]];
        }
    }
    context->vertexColours = 1;
    int count = (object->renderFlags & kObjectPreLit) != 0 ? 3 : 4;
    for (int k = 0; k < count; ++k) AddEntry(context, n, channels[k], 1);
}

bool Excluded(const RenderObject* object, const LightRecord* light) {
    if (object->lightMask == nullptr || light->index < 0) return false;
    uint32_t i = uint32_t(light->index);
    return (object->lightMask[i / 32] & (1u << (31 - i % 32))) != 0;
}

void LightMapEntries(ShadeContext* context, RenderObject* object, int32_t n) {
    for (LightRecord* light = gLights.projecting; light != nullptr && !Err_Aborted(); light = light->nextProjecting) {
        MapListEntry* map = light->projectedMap;
        if (map == nullptr) continue;
        if (Excluded(object, light)) {
            map->flags &= ~kMapApplies;
            continue;
        }
        float x[4], y[4], z[4];
        for (int32_t i = 0; i < n; ++i) {
            x[i] = float(context->interp.points[i][0]);
            y[i] = float(context->interp.points[i][1]);
            z[i] = float(context->interp.points[i][2]);
        }
        Map_ProjectVertices(map, map->projection, n, x, y, z);
        if ((map->flags & kMapApplies) != 0) {
            context->lightMaps = context->neighbourCacheOn = 1;
            AddTriples(context, n, x, y, z);
        }
    }
}

void MapEntries(ShadeContext* context, RenderObject* object, int32_t n) {
    float positions[3][4] = {};
    float frames[4][9] = {};
    if ((object->mapFlags & kSecondMapPositions) != 0) {
        for (int32_t i = 0; i < n; ++i) {
            if ((object->renderFlags & kObjectVertexMaps) == 0) {
                const double* p = context->interp.points[i];
                const double* m = object->inverseTransform;
                for (int k = 0; k < 3; ++k)
                    positions[k][i] = float(p[0] * m[k] + p[1] * m[4 + k] + p[2] * m[8 + k] + m[12 + k]);
            } else {
                float uvw[3];
                ReadFloats(context->facet, i, object->textureOffset, uvw, 3);
                for (int k = 0; k < 3; ++k) positions[k][i] = uvw[k];
                if ((object->mapFlags & kSecondVertexFrames) != 0)
                    ReadFloats(context->facet, i, object->bumpOffset, frames[i], 9);
            }
        }
        if ((object->renderFlags & kObjectVertexMaps) != 0) {
            for (int axis = 0; axis < 2; ++axis) {
                if ((object->mapFlags & (axis == 0 ? kSecondWrapU : kSecondWrapV)) == 0) continue;
                for (int32_t i = 0; i < n; ++i) positions[axis][i] -= std::floor(positions[axis][i]);
                SeamPass(positions[axis], n);
            }
        }
    }
    bool flip = ((context->interp.flags & kInterpFlipped) != 0) != Shade_IsNotMirrored(object);
    for (MapListHeader* record = object->attachments; record != nullptr && !Err_Aborted(); record = record->next) {
        switch (record->kind) {
        case 0: {
            auto* map = reinterpret_cast<MapListEntry*>(record);
            if ((map->flags & kMapDropped) != 0) break;
            float x[4], y[4], z[4];
            std::memcpy(x, positions[0], sizeof x);
            std::memcpy(y, positions[1], sizeof y);
            std::memcpy(z, positions[2], sizeof z);
            if ((map->kindWord & 0x40) != 0 && !Map_FacetFacesMap(map->normalMatrix, positions[0], positions[1], positions[2], flip)) {
                map->flags &= ~kMapApplies;
                break;
            }
            uint32_t projection = map->projection;
            if (n >= 3 && (map->flags & kMapTwoSidedSlab) != 0) {
                float direction[3];
                Map_FacetDirection(positions[0], positions[1], positions[2], direction, flip);
                projection = Map_ChooseProjection(map, direction);
            }
            bool bump = (map->flags & kMapBump) != 0;
            float tangents[6][4] = {};
            float mapFrames[4][9];
            if (bump) {
                for (int32_t i = 0; i < n; ++i) {
                    if ((object->renderFlags & kObjectVertexMaps) != 0) {
                        std::memcpy(mapFrames[i], frames[i], sizeof mapFrames[i]);
                        Math_MulMatrix3F(mapFrames[i], map->frameMatrix);
                    } else {
                        std::memcpy(mapFrames[i], map->frameMatrix, sizeof mapFrames[i]);
                    }
                }
                Map_ProjectVerticesWithFrames(map, projection, n, &mapFrames[0][0], x, y, z, tangents[0], tangents[1],
                                              tangents[2], tangents[3], tangents[4], tangents[5]);
            } else {
                Map_ProjectVertices(map, projection, n, x, y, z);
            }
            if ((map->flags & kMapApplies) == 0) break;
            context->hasMaps = context->mapFlag1 = context->neighbourCacheOn = 1;
            AddTriples(context, n, x, y, z);
            if (bump) {
                context->mapFlag2 = 1;
                if ((map->flags & kMapInterpolated) != 0) {
                    for (auto& t : tangents) AddEntry(context, n, t, 1);
                } else {
                    for (int k = 0; k < 9; ++k) AddEntry(context, n, &mapFrames[0][k], 9);
                }
            }
            break;
        }
        case 1: {
            auto* map = reinterpret_cast<MapListEntry*>(record);
            if ((map->flags & kMapDropped) == 0) context->hasMaps = 1;
            context->neighbourCacheOn = 1;
            if ((map->flags & kMapNeighbours) != 0) context->needNeighbours = 1;
            break;
        }
        case 2:
        case 3:
            context->hasMaps = 1;
            break;
        case 4: {
            auto* shader = reinterpret_cast<ShaderInstance*>(record);
            float x[4], y[4], z[4];
            std::memcpy(x, positions[0], sizeof x);
            std::memcpy(y, positions[1], sizeof y);
            std::memcpy(z, positions[2], sizeof z);
            if (shader->call.projective == 0) Map_ProjectRecordVertices(shader->call.placement, n, x, y, z);
            AddTriples(context, n, x, y, z);
            context->hasMaps = context->mapFlag1 = context->neighbourCacheOn = 1;
            uint32_t options = shader->call.optionWord;
            if ((options & kShaderBendsNormal) != 0) {
                context->mapFlag2 = 1;
                if ((object->renderFlags & kObjectVertexMaps) != 0) {
                    float tangentFrames[4][9];
                    for (int32_t i = 0; i < n; ++i) {
                        std::memcpy(tangentFrames[i], frames[i], sizeof tangentFrames[i]);
                        Math_MulMatrix3F(tangentFrames[i], shader->call.secondFrame);
                    }
                    for (int k = 0; k < 9; ++k) AddEntry(context, n, &tangentFrames[0][k], 9);
                }
            }
            if ((options & (kShaderNeighbourCache | kShaderNeighbours)) != 0) context->cacheNeighbours = 1;
            if ((options & kShaderNeighbours) != 0) context->needNeighbours = 1;
            break;
        }
        default:
            break;
        }
    }
}

}  // namespace

void Shade_PrepareFacet(ShadeContext* context) {
    RenderFacet* facet = context->facet;
    RenderObject* object = facet->group;
    ShadeSample& s = context->sample;
    int32_t n = int32_t(facet->flags & 3) + 1;
    s.hitFacet = facet;
    if (object != context->object) ChangeObject(context, object, n);
    if (n == 3 && facet->vertices[3] != nullptr) n = 4;

    Scan_SetUpFacetInterpolation(facet, &context->scan, context->bandRect);
    bool hasNormal = Shade_SetUpFacetInterp(object, facet, &context->interp);
    context->needParameters = 0;
    context->attributeCount = 0;
    context->lit = hasNormal && object->shadingLevel > 1 && ((object->renderFlags & kObjectLinesLit) != 0 || n >= 3);
    context->smoothNormal = context->vertexColours = context->needNeighbours = context->cacheNeighbours = 0;
    context->hasMaps = context->mapFlag1 = context->mapFlag2 = context->lightMaps = context->neighbourCacheOn = 0;
    context->leftMiss = context->upMiss = 0;

    if (gShadeFrame.rayTracedShadows && object->aaGrid > 1) {
        if ((object->shadeFlags & kShadeNeighbourData) != 0)
            context->cacheNeighbours = context->needNeighbours = context->neighbourCacheOn = 1;
        if (context->cacheNeighbours == 0 && (object->shadeFlags & kShadeBlockCorners) != 0) {
            for (LightRecord* light = gLights.first; light != nullptr; light = light->next)
                if ((light->flags & kLightRayShadows) != 0) {
                    context->cacheNeighbours = context->neighbourCacheOn = 1;
                    break;
                }
        }
    }

    const uint8_t* c = facet->colour;
    context->surfaceValues.alpha1 = ByteToUnit[c[0]];
    for (int k = 0; k < 3; ++k) context->surfaceValues.rgb1[k] = ByteToUnit[c[1 + k]];
    for (int k = 0; k < 4; ++k) context->facetColour[k] = ByteToUnit[c[k]];

    if (context->lit != 0) {
        for (int k = 0; k < 3; ++k) s.facetNormal[k] = float(context->interp.normal[k]);
        s.objectIdentity = facet;
        if ((object->shadeFlags & kShadeBlockCorners) != 0 && !Err_Aborted()) {
            if ((object->shadeFlags & kShadeReceiverPlanes) != 0)
                SHDO_SetReceiverPlanes(int32_t(facet->flags & 3) + 1, context->interp.points,
                                       (object->renderFlags & kObjectReceiver) != 0);
            s.cachedBlockOrigin[0] = s.cachedBlockOrigin[1] = 0x7FFFFFFF;
            s.blockCacheFlag = 0;
        }
        NormalEntries(context, object, facet, n);
    }
    bool vertexData = (facet->flags & kFacetNoVertexData) == 0;
    if ((object->renderFlags & kObjectVertexColours) != 0 && vertexData) VertexColourEntries(context, object, facet, n);
    if (gLights.projecting != nullptr && vertexData) LightMapEntries(context, object, n);
    if (object->attachments != nullptr && vertexData) MapEntries(context, object, n);
    if ((object->renderFlags & kObjectMoving) != 0) {
        float motion[3][4] = {};
        for (int32_t i = 0; i < n; ++i) {
            float v[3];
            ReadFloats(facet, i, object->blurOffset, v, 3);
            for (int k = 0; k < 3; ++k) motion[k][i] = v[k];
        }
        AddTriples(context, n, motion[0], motion[1], motion[2]);
    }
}
