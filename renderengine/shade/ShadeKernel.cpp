// The shading kernel: one sub-sample (or block) of the current facet becomes a colour word and a filter word.
// Three phases share the sample, the context and one cursor into the facet's attribute table:
// set-up (resets, surface point, neighbours, parameters, normal, vertex colours, light maps), map layers, and
// finishing (lighting, fog, transparency, auxiliary channels, packing, motion vector).
#include <cmath>
#include <cstring>

#include "renderengine/scene/Clip.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/control/Scal.h"
#include "renderengine/shade/Shade.h"

namespace {

// Object flags.
constexpr uint32_t kObjectLightAfterTransmission = 0x200;
constexpr uint32_t kObjectPreLit = 0x2000;
constexpr uint32_t kObjectLayersShow = 0x4000;
constexpr uint32_t kObjectTransparent = 0x8000;
constexpr uint32_t kObjectVertexMaps = 0x40000000;
// Shader record option bits.
constexpr uint32_t kShaderLightsFirst = 0x1;
constexpr uint32_t kShaderBendsNormal = 0x10000;
constexpr uint32_t kShaderTransmissionStep = 0x40000;
constexpr uint32_t kShaderFootprint = 0x10000000;
constexpr uint32_t kShaderNeighbours = 0x80000000;

constexpr float kColourScale = 4080.0f;

// State of one kernel call: the attribute cursor, the facet parameters and the slot-vector index.
struct KernelCall {
    ShadeContext* context;
    int32_t cursor;
    float u, v;
    int32_t k;
    bool lightingPending;
};

float Entry(const KernelCall& call, int32_t index, float u, float v) {
    if (index < 0 || uint32_t(index) >= gFacetAttributeCapacity) return 0.0f;
    return Shade_EvaluateAttribute(call.context, index, u, v);
}

// Three entries from the cursor at (u, v), without moving the cursor.
void Triple(const KernelCall& call, int32_t at, float u, float v, float out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = Entry(call, at + i, u, v);
}

float* SlotVector(uint8_t* slot, int32_t k) { return reinterpret_cast<float*>(slot + 16 + 12 * size_t(k)); }
int32_t& SlotRow(uint8_t* slot) { return *reinterpret_cast<int32_t*>(slot); }
const RenderFacet*& SlotFacet(uint8_t* slot) { return *reinterpret_cast<const RenderFacet**>(slot + 8); }

void Parameters(const ShadeContext* context, const double p[3], float* u, float* v) {
    double a, b;
    switch (context->interp.flags & kInterpAxisMask) {
    case 0: a = p[2], b = p[1]; break;
    case 1: a = p[0], b = p[2]; break;
    default: a = p[0], b = p[1]; break;
    }
    Shade_FacetUV(&context->interp, a, b, u, v);
}

void Unproject(const ShadeContext* context, double out[3], double sx, double sy) {
    Map_UnprojectToPlane(context->facet, &out[0], &out[1], &out[2], sx, sy);
}

void Copy3(double to[3], const double from[3]) { std::memcpy(to, from, 3 * sizeof(double)); }

void UnitNormal(float n[3]) {
    float length2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (!(length2 > 0.0f)) {
        n[0] = n[1] = 0.0f, n[2] = 1.0f;
        return;
    }
    float scale = 1.0f / Shade_FloatSqrt(length2);
    for (int i = 0; i < 3; ++i) n[i] *= scale;
}

// Half away from zero, then truncated.
int32_t Round(float x) { return int32_t(x < 0.0f ? x - 0.5f : x + 0.5f); }

int32_t Dither() { return gShadeFrame.dither ? int32_t(CMRA_NextRandom() >> 28) : 8; }

// --- Phase 1 ---------------------------------------------------------------------------------------------------

void SetUp(KernelCall& call, int32_t x, int32_t y, int32_t blockLeft, int32_t blockTop) {
    ShadeContext* context = call.context;
    ShadeSample& s = context->sample;
    RenderObject* object = context->object;
    const SurfaceValues& values = context->surfaceValues;
    int32_t b = int32_t(object->aaGrid > 0 ? object->aaGrid : 1);
    float d = object->aaGridFloat;

    Shade_ServiceHost(gRowsDone);
    if (object->needsMask != 0 || (object->shadeFlags & kSampleRestoreValues) != 0) RLOP_ResetSurfaceValues(context);
    if ((s.shadingFlags & kSampleClearSpecular) != 0) s.specularLight[0] = s.specularLight[1] = s.specularLight[2] = 0.0f;
    s.reflectedLight[0] = s.reflectedLight[1] = s.reflectedLight[2] = 0.0f;
    s.footprintScale = 1.0f;
    if ((object->renderFlags & kObjectTransparent) != 0) {
        s.transmission = values.alpha2;
        for (int i = 0; i < 3; ++i) s.transmissionFilter[i] = s.behindLight[i] = 0.0f;
    }
    for (int i = 0; i < 3; ++i) s.ambientLight[i] = gLights.ambientSum[i];
    s.alpha = 1.0f;
    s.colour[0] = s.colour[1] = s.colour[2] = 0.0f;
    if (gShadeFrame.auxiliaryOn) {
        s.auxiliaryTotal = 0.0f;
        for (auto& channel : s.auxiliary) channel.amount = 0.0f;
    }

    s.x = float(x), s.y = float(y);
    s.sampleId[0] = x, s.sampleId[1] = y;
    s.blockOrigin[0] = blockLeft, s.blockOrigin[1] = blockTop;
    Unproject(context, s.position, x, y);
    Copy3(s.mapPosition, s.position);
    if (context->needParameters != 0) Parameters(context, s.position, &call.u, &call.v);

    call.k = context->needNeighbours != 0 ? 1 : 0;
    context->slot = context->leftSlot = nullptr;
    if (context->neighbourCacheOn != 0) {
        int32_t s1 = int32_t(gFrame.grid > 0 ? gFrame.grid : 1);
        int32_t column = x - gFrame.sampleRect.left + s1;
        int32_t count = int32_t(gShadeFrame.neighbourSlotCount);
        if (gShadeFrame.neighbourSlots != nullptr && column >= b && column < count) {
            context->slot = gShadeFrame.neighbourSlots + size_t(column) * gShadeFrame.neighbourSlotBytes;
            context->leftSlot = context->slot - size_t(b) * gShadeFrame.neighbourSlotBytes;
        }
        bool atOrigin = x == blockLeft && y == blockTop;
        if (!atOrigin) Unproject(context, s.position, blockLeft, blockTop);
        double px = atOrigin ? x : blockLeft, py = atOrigin ? y : blockTop;
        const RenderFacet* facet = context->facet;
        if (context->slot != nullptr) {
            context->leftMiss = !(SlotFacet(context->leftSlot) == facet && SlotRow(context->leftSlot) == y);
            context->upMiss = !(SlotFacet(context->slot) == facet && SlotRow(context->slot) == y - b);
            SlotFacet(context->slot) = facet;
            SlotRow(context->slot) = y;
        } else {
            context->leftMiss = context->upMiss = 1;
        }
        if (context->leftMiss != 0) {
            Unproject(context, s.leftPosition, px - d, py);
            if (context->needParameters != 0)
                Parameters(context, s.leftPosition, &context->leftParameters[0], &context->leftParameters[1]);
        }
        if (context->upMiss != 0) {
            Unproject(context, s.upPosition, px, py - d);
            if (context->needParameters != 0)
                Parameters(context, s.upPosition, &context->upParameters[0], &context->upParameters[1]);
        }
        if (context->cacheNeighbours != 0 && context->slot != nullptr) {
            int32_t i = context->needNeighbours != 0 ? 1 : 0;
            if (context->leftMiss == 0)
                for (int c = 0; c < 3; ++c) s.leftPosition[c] = double(SlotVector(context->leftSlot, i)[c]);
            if (context->upMiss == 0)
                for (int c = 0; c < 3; ++c) s.upPosition[c] = double(SlotVector(context->slot, i)[c]);
            for (int c = 0; c < 3; ++c) SlotVector(context->slot, i)[c] = float(s.position[c]);
            call.k = i + 1;
        } else if (context->cacheNeighbours != 0) {
            call.k = (context->needNeighbours != 0 ? 1 : 0) + 1;
        }
    }

    if (context->lit != 0 || context->hasMaps != 0) {
        if (!gCamera.parallel) {
            double r = std::sqrt(s.position[0] * s.position[0] + s.position[1] * s.position[1] +
                                 s.position[2] * s.position[2]);
            s.viewDistance = s.fogDistance = float(r);
            if (r > 0.0) {
                for (int i = 0; i < 3; ++i) s.view[i] = float(-s.position[i] / r);
            } else {
                s.view[0] = s.view[1] = 0.0f, s.view[2] = -1.0f;
            }
        } else {
            s.view[0] = s.view[1] = 0.0f, s.view[2] = -1.0f;
        }
    }

    if (context->lit != 0) {
        bool cache = context->neighbourCacheOn != 0;
        if ((object->shadeFlags & kSampleShadowFootprint) != 0) {
            bool shifted = s.cachedBlockOrigin[0] == blockLeft - b && s.cachedBlockOrigin[1] == blockTop;
            if (shifted) {
                Copy3(s.blockLeftPoint, s.blockPoint);
                Copy3(s.blockDiagonalPoint, s.blockUpPoint);
            }
            if (cache || (x == blockLeft && y == blockTop)) Copy3(s.blockPoint, s.position);
            else Unproject(context, s.blockPoint, blockLeft, blockTop);
            if (cache && context->upMiss != 0) Copy3(s.blockUpPoint, s.upPosition);
            else Unproject(context, s.blockUpPoint, blockLeft, blockTop - b);
            if (!shifted) {
                if (cache && context->leftMiss != 0) Copy3(s.blockLeftPoint, s.leftPosition);
                else Unproject(context, s.blockLeftPoint, blockLeft - b, blockTop);
                for (int i = 0; i < 3; ++i)
                    s.blockDiagonalPoint[i] = s.blockLeftPoint[i] - s.blockPoint[i] + s.blockUpPoint[i];
            }
            s.cachedBlockOrigin[0] = blockLeft, s.cachedBlockOrigin[1] = blockTop;
        }

        int32_t normalAt = call.cursor;
        if (context->smoothNormal == 0) {
            for (int i = 0; i < 3; ++i)
                s.normal[i] = uint32_t(normalAt + i) < gFacetAttributeCapacity ? gFacetAttributeTable[normalAt + i].base : 0.0f;
        } else {
            Triple(call, normalAt, call.u, call.v, s.normal);
            UnitNormal(s.normal);
        }
        std::memcpy(s.baseNormal, s.normal, sizeof s.normal);
        call.cursor += 3;

        if (context->needNeighbours != 0) {
            context->mapLeftMiss = context->leftMiss;
            context->mapUpMiss = context->upMiss;
            Copy3(s.mapLeftPosition, s.leftPosition);
            Copy3(s.mapUpPosition, s.upPosition);
            auto neighbour = [&](bool miss, uint8_t* slot, const float* parameters, float out[3]) {
                if (!miss && slot != nullptr) {
                    std::memcpy(out, SlotVector(slot, 0), 3 * sizeof(float));
                } else if (context->smoothNormal != 0) {
                    Triple(call, normalAt, parameters[0], parameters[1], out);
                    Math_Normalize3F(out);
                } else {
                    std::memcpy(out, s.normal, 3 * sizeof(float));
                }
            };
            if (context->smoothNormal != 0 && !(x == blockLeft && y == blockTop)) {
                context->mapLeftMiss = context->mapUpMiss = 1;
                Unproject(context, s.mapLeftPosition, double(x) - d, y);
                Unproject(context, s.mapUpPosition, x, double(y) - d);
                Parameters(context, s.mapLeftPosition, &context->leftParameters[0], &context->leftParameters[1]);
                Parameters(context, s.mapUpPosition, &context->upParameters[0], &context->upParameters[1]);
                neighbour(true, nullptr, context->leftParameters, s.leftNormal);
                neighbour(true, nullptr, context->upParameters, s.upNormal);
            } else {
                neighbour(context->leftMiss != 0, context->leftSlot, context->leftParameters, s.leftNormal);
                neighbour(context->upMiss != 0, context->slot, context->upParameters, s.upNormal);
            }
        }
    }

    if (context->vertexColours != 0) {
        SurfaceValues& working = context->surfaceValues;
        if ((object->renderFlags & kObjectPreLit) == 0) {
            float a[4];
            for (int i = 0; i < 4; ++i) a[i] = std::fmin(std::fmax(Entry(call, call.cursor + i, call.u, call.v), 0.0f), 1.0f);
            working.alpha1 = a[0];
            for (int i = 0; i < 3; ++i) working.rgb1[i] = a[1 + i];
            call.cursor += 4;
        } else {
            for (int i = 0; i < 3; ++i) s.ambientLight[i] = std::fmax(Entry(call, call.cursor + i, call.u, call.v), 0.0f);
            call.cursor += 3;
        }
    }

    if (context->lightMaps != 0) {
        for (LightRecord* light = gLights.projecting; light != nullptr && !Err_Aborted(); light = light->nextProjecting) {
            MapListEntry* map = light->projectedMap;
            if (map == nullptr || (map->flags & kMapApplies) == 0) continue;
            Triple(call, call.cursor, call.u, call.v, map->coords);
            bool neighbours = (map->flags & kMapNeighbours) != 0;
            if (neighbours) {
                if (context->leftMiss == 0 && context->leftSlot != nullptr)
                    std::memcpy(map->leftCoords, SlotVector(context->leftSlot, call.k), 3 * sizeof(float));
                else
                    Triple(call, call.cursor, context->leftParameters[0], context->leftParameters[1], map->leftCoords);
                if (context->upMiss == 0 && context->slot != nullptr)
                    std::memcpy(map->upCoords, SlotVector(context->slot, call.k), 3 * sizeof(float));
                else
                    Triple(call, call.cursor, context->upParameters[0], context->upParameters[1], map->upCoords);
            }
            call.cursor += 3;
            Map_ProjectAtSample(map, context->leftMiss != 0, context->upMiss != 0);
            Map_EvaluateLightMap(&s, light);
            if (neighbours) {
                if (context->slot != nullptr) std::memcpy(SlotVector(context->slot, call.k), map->coords, 3 * sizeof(float));
                ++call.k;
            }
        }
    }
}

// --- Phase 2 ---------------------------------------------------------------------------------------------------

// The neighbour coordinates of a record: from the slots when the neighbour is cached, else the same entries
// evaluated at the neighbour's parameters.
void NeighbourCoordinates(KernelCall& call, int32_t at, float left[3], float up[3]) {
    ShadeContext* context = call.context;
    if (context->leftMiss == 0 && context->leftSlot != nullptr)
        std::memcpy(left, SlotVector(context->leftSlot, call.k), 3 * sizeof(float));
    else
        Triple(call, at, context->leftParameters[0], context->leftParameters[1], left);
    if (context->upMiss == 0 && context->slot != nullptr)
        std::memcpy(up, SlotVector(context->slot, call.k), 3 * sizeof(float));
    else
        Triple(call, at, context->upParameters[0], context->upParameters[1], up);
}

void StoreSlotVector(KernelCall& call, const float value[3]) {
    if (call.context->slot != nullptr) std::memcpy(SlotVector(call.context->slot, call.k), value, 3 * sizeof(float));
    ++call.k;
}

void SurfaceMap(KernelCall& call, MapListEntry* map) {
    ShadeContext* context = call.context;
    ShadeSample& s = context->sample;
    s.currentMap = map;
    int32_t at = call.cursor;
    Triple(call, at, call.u, call.v, map->coords);
    bool neighbours = (map->flags & kMapNeighbours) != 0;
    bool bump = (map->flags & kMapBump) != 0;
    if (neighbours || (bump && context->needNeighbours != 0))
        NeighbourCoordinates(call, at, map->leftCoords, map->upCoords);
    bool leftMiss = context->leftMiss != 0, upMiss = context->upMiss != 0;
    if (!bump) {
        call.cursor += 3;
        Map_EvaluateAtSample(&s, leftMiss, upMiss, nullptr);
        if (neighbours) StoreSlotVector(call, map->coords);
        return;
    }
    if ((map->flags & kMapInterpolated) != 0) {
        for (int i = 0; i < 6; ++i) map->tangents[i] = Entry(call, at + 3 + i, call.u, call.v);
        call.cursor += 3 + 6;
        Map_EvaluateAtSample(&s, leftMiss, upMiss, nullptr);
    } else {
        float frame[9];
        for (int i = 0; i < 9; ++i) frame[i] = Entry(call, at + 3 + i, call.u, call.v);
        call.cursor += 3 + 9;
        Map_EvaluateAtSample(&s, leftMiss, upMiss, frame);
    }
    if (neighbours || context->needNeighbours != 0) StoreSlotVector(call, map->coords);
    if (context->needNeighbours != 0) {
        if (leftMiss) {
            std::memcpy(map->coords, map->leftCoords, sizeof map->coords);
            Map_BumpNeighbourNormal(&s, &s.leftNormal[0], &s.leftNormal[1], &s.leftNormal[2]);
        }
        if (upMiss) {
            std::memcpy(map->coords, map->upCoords, sizeof map->coords);
            Map_BumpNeighbourNormal(&s, &s.upNormal[0], &s.upNormal[1], &s.upNormal[2]);
        }
    }
}

void ReflectionMap(KernelCall& call, MapListEntry* map) {
    ShadeContext* context = call.context;
    ShadeSample& s = context->sample;
    s.currentMap = map;
    for (int i = 0; i < 3; ++i) map->coords[i] = float(s.mapPosition[i]);
    if ((map->flags & kMapNeighbours) == 0) {
        Map_EvaluateReflection(&s, false, false);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        map->leftCoords[i] = context->mapLeftMiss != 0 || context->leftSlot == nullptr
                                      ? float(s.mapLeftPosition[i]) : SlotVector(context->leftSlot, call.k)[i];
        map->upCoords[i] = context->mapUpMiss != 0 || context->slot == nullptr
                                    ? float(s.mapUpPosition[i]) : SlotVector(context->slot, call.k)[i];
    }
    Map_EvaluateReflection(&s, context->mapLeftMiss != 0, context->mapUpMiss != 0);
    StoreSlotVector(call, map->coords);
}

// M . (x, y, z, 1) with the record's column-major matrix, divided by w unless w is 1 (0 when w is 0).
void TransformCoordinates(const ShaderCallRecord& record, float p[3]) {
    if (record.projective == 0) return;
    const float* m = record.placement;
    float x = p[0], y = p[1], z = p[2];
    float w = x * m[3] + y * m[7] + z * m[11] + m[15];
    for (int i = 0; i < 3; ++i) p[i] = x * m[i] + y * m[4 + i] + z * m[8 + i] + m[12 + i];
    if (w != 1.0f) {
        float scale = w == 0.0f ? 0.0f : 1.0f / w;
        for (int i = 0; i < 3; ++i) p[i] *= scale;
    }
}

void ShaderRecordLayer(KernelCall& call, ShaderInstance* shader) {
    ShadeContext* context = call.context;
    ShadeSample& s = context->sample;
    ShaderCallRecord& record = shader->call;
    uint32_t options = record.optionWord;
    record.sample = &s;
    record.surface = &context->surfaceValues;
    if ((options & kShaderFootprint) != 0) Map_ComputePixelFootprint(&s);
    int32_t at = call.cursor;
    Triple(call, at, call.u, call.v, record.texturePoint);
    TransformCoordinates(record, record.texturePoint);
    bool bends = (options & kShaderBendsNormal) != 0;
    bool neighbours = (options & kShaderNeighbours) != 0;
    if (neighbours || (bends && context->needNeighbours != 0)) {
        NeighbourCoordinates(call, at, record.neighbour1, record.neighbour2);
        if (context->leftMiss != 0 || context->leftSlot == nullptr) TransformCoordinates(record, record.neighbour1);
        if (context->upMiss != 0 || context->slot == nullptr) TransformCoordinates(record, record.neighbour2);
    }
    if (bends && (context->object->renderFlags & kObjectVertexMaps) != 0) {
        for (int i = 0; i < 9; ++i) record.frame[i] = Entry(call, at + 3 + i, call.u, call.v);
        call.cursor += 3 + 9;
    } else {
        call.cursor += 3;
    }

    // What the shader host offers the shader: the lights tested at this sample's normal, its ambient light, and
    // rays from its point.
    std::memcpy(context->lightTestFloats, s.normal, sizeof context->lightTestFloats);
    std::memcpy(context->ambient, s.ambientLight, sizeof context->ambient);
    context->lightAccess = 1;
    if ((options & kShaderLightsFirst) == 0) {
        SCAL_ShadeSurface(shader, context);
    } else if (call.lightingPending) {
        Shade_ApplyLightDependentOpacity(&s);
        if ((options & kShaderTransmissionStep) == 0) {
            if (RAYT_ShadeSecondaryRays(&s)) SCAL_ShadeSurface(shader, context);
        } else if (Shade_ComputeTransmission(&s) &&
                   (context->object->renderFlags & kObjectLightAfterTransmission) != 0) {
            SCAL_ShadeSurface(shader, context);
        }
        call.lightingPending = false;
    }

    if (!bends) {
        if (neighbours) StoreSlotVector(call, record.texturePoint);
        return;
    }
    if (neighbours || context->needNeighbours != 0) StoreSlotVector(call, record.texturePoint);
    if (context->needNeighbours != 0) {
        if (context->leftMiss != 0) {
            std::memcpy(record.texturePoint, record.neighbour1, sizeof record.texturePoint);
            SCAL_ShadeNormal(shader, context, &s.leftNormal[0], &s.leftNormal[1], &s.leftNormal[2]);
        }
        if (context->upMiss != 0) {
            std::memcpy(record.texturePoint, record.neighbour2, sizeof record.texturePoint);
            SCAL_ShadeNormal(shader, context, &s.upNormal[0], &s.upNormal[1], &s.upNormal[2]);
        }
    }
}

void MapLayers(KernelCall& call) {
    ShadeContext* context = call.context;
    for (MapListHeader* record = context->object->attachments; record != nullptr && !Err_Aborted();
         record = record->next) {
        switch (record->kind) {
        case 0: {
            auto* map = reinterpret_cast<MapListEntry*>(record);
            if ((map->flags & kMapApplies) != 0) SurfaceMap(call, map);
            break;
        }
        case 1: {
            auto* map = reinterpret_cast<MapListEntry*>(record);
            if ((map->flags & kMapApplies) != 0) ReflectionMap(call, map);
            break;
        }
        case 2:
            Map_ComputePixelFootprint(&context->sample);
            Hook_FootprintReady(&context->sample, record);
            break;
        case 3:
            if (call.lightingPending) {
                Shade_ApplyEdgeAttributes(&context->sample);
                Hook_EdgeAttributesApplied(&context->sample, record);
                call.lightingPending = false;
            }
            break;
        case 4:
            ShaderRecordLayer(call, reinterpret_cast<ShaderInstance*>(record));
            break;
        default:
            break;
        }
    }
}

// --- Phase 3 ---------------------------------------------------------------------------------------------------

uint32_t Word(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    // Bytes in memory order a, r, g, b (read as a little-endian value).
    return (a & 0xFF) | ((r & 0xFF) << 8) | ((g & 0xFF) << 16) | ((b & 0xFF) << 24);
}

int32_t Scaled(float channel) { return Round(std::fmin(std::fmax(channel, 0.0f), 1.0f) * kColourScale); }

void AuxiliaryChannels(ShadeContext* context, int32_t x, int32_t y) {
    ShadeSample& s = context->sample;
    int32_t shift = int32_t(gFrame.gridShift), mask = int32_t(gFrame.gridMask);
    int32_t dx = x - s.auxiliaryOrigin[1], dy = y - s.auxiliaryOrigin[0];
    int32_t px = dx >> shift, py = dy >> shift;
    if (px < 0 || py < 0) return;
    if (gShadeFrame.auxiliaryCoverage != nullptr) gShadeFrame.auxiliaryCoverage[py][px] += s.auxiliaryTotal;
    if (gShadeFrame.auxiliaryLevel <= 2) return;
    const SurfaceValues& values = context->surfaceValues;
    float luminosity = values.alpha6;
    float diffuse = 0.299f * values.rgb8[0] * s.diffuseLight[0] + 0.587f * values.rgb8[1] * s.diffuseLight[1] +
                    0.114f * values.rgb8[2] * s.diffuseLight[2];
    float w = s.coverage * ((1.0f - luminosity) * diffuse + luminosity) * s.transmission;
    if (!(w > 0.0f)) return;
    bool topLeft = (dx & mask) == 0 && (dy & mask) == 0;
    for (int c = 0; c < 3; ++c) {
        float a = s.auxiliary[c].amount;
        if (gShadeFrame.auxiliaryChannel[c] < 0 || !(a > 0.0f) || gShadeFrame.auxiliaryRows[c][0] == nullptr) continue;
        float v = std::fmin(a * w, 1.0f);
        float& weight = gShadeFrame.auxiliaryRows[c][0][py][px];
        float& first = gShadeFrame.auxiliaryRows[c][1][py][px];
        float& second = gShadeFrame.auxiliaryRows[c][2][py][px];
        if (weight == 0.0f) {
            weight = v;
            first = s.auxiliary[c].data[0], second = s.auxiliary[c].data[1];
        } else {
            weight += v;
            if (context->firstLayer != 0 && topLeft) first = s.auxiliary[c].data[0], second = s.auxiliary[c].data[1];
        }
    }
}

void MotionVector(KernelCall& call, int32_t x) {
    ShadeContext* context = call.context;
    ShadeSample& s = context->sample;
    float* entry = context->motionRow + 3 * size_t((x - gFrame.sampleRect.left) >> gFrame.gridShift);
    if (entry[1] != 0.0f || entry[2] != 0.0f) return;
    float q[3];
    Triple(call, call.cursor, call.u, call.v, q);
    double p[3] = {q[0], q[1], q[2]};
    double nearDepth = gCamera.nearDistance;
    if (p[2] < nearDepth) {
        if (s.position[2] < nearDepth) return;
        double t = (s.position[2] - nearDepth) / (s.position[2] - p[2]);
        p[0] = s.position[0] - (s.position[0] - p[0]) * t;
        p[1] = s.position[1] - (s.position[1] - p[1]) * t;
        p[2] = nearDepth;
    }
    CLCS_Project(&p[0], &p[1], &p[2]);
    double dx = p[0] - double(s.x), dy = p[1] - double(s.y);
    if (std::fabs(dx) >= 0.1 || std::fabs(dy) >= 0.1) {
        entry[1] = float(dx);
        entry[2] = float(dy);
    }
}

void Finish(KernelCall& call, int32_t x, int32_t y) {
    ShadeContext* context = call.context;
    ShadeSample& s = context->sample;
    RenderObject* object = context->object;
    if (context->needNeighbours != 0 && context->slot != nullptr)
        std::memcpy(SlotVector(context->slot, 0), s.normal, sizeof s.normal);

    if (context->lit != 0) {
        if (call.lightingPending) {
            Shade_ApplyLightDependentOpacity(&s);
            if (RAYT_ShadeSecondaryRays(&s)) Shade_AccumulateLights(&s);
        }
    } else {
        if ((object->renderFlags & kObjectTransparent) != 0) {
            if ((s.shadingFlags & kSampleRestoreValues) != 0) Shade_ApplyOpacity(&s);
            Shade_ComputeTransmission(&s);
        }
        s.alpha = context->surfaceValues.alpha1;
        for (int i = 0; i < 3; ++i) s.colour[i] = context->surfaceValues.rgb1[i];
    }
    if ((s.shadingFlags & kSampleFog) != 0) Shade_ApplyFog(&s);
    if (gCtrl.glowLayer != 0) Shade_SetGlowPassColor(&s);

    if ((object->renderFlags & kObjectTransparent) == 0) {
        context->resultFilter = kOpaqueFilter;
    } else {
        float t = s.transmission;
        float f[3] = {s.transmissionFilter[0], s.transmissionFilter[1], s.transmissionFilter[2]};
        float m = std::fmax(std::fmax(f[0], f[1]), f[2]);
        if (t < 1.0f)
            for (float& c : s.colour) c = t == 0.0f ? 0.0f : c * t;
        if (m > 0.0f) {
            if (m < 1.0f && (s.shadingFlags & kSampleNormaliseFilter) != 0) {
                float scale = 1.0f / Shade_FloatSqrt(m);
                for (float& c : f) c *= scale;
            }
            for (int i = 0; i < 3; ++i) s.colour[i] += s.behindLight[i] * f[i];
        }
        if ((object->renderFlags & kObjectLayersShow) == 0) {
            context->resultFilter = kOpaqueFilter;
        } else if (t <= 0.0f) {
            context->resultColour = kOpaqueFilter;
            context->resultFilter = kClearFilter;
            return;
        } else if (f[0] > 0.0f || f[1] > 0.0f || f[2] > 0.0f) {
            int32_t d = Dither();
            context->resultFilter = Word(255, uint32_t((Scaled(f[0]) + d) >> 4), uint32_t((Scaled(f[1]) + d) >> 4),
                                         uint32_t((Scaled(f[2]) + d) >> 4));
        } else {
            context->resultFilter = kOpaqueFilter;
        }
    }

    if (gShadeFrame.auxiliaryOn && gShadeFrame.auxiliaryLevel != 1) AuxiliaryChannels(context, x, y);

    // Nothing to see ends the kernel here, motion vector included.
    context->resultColour = 0;
    if (s.alpha == 0.0f) return;
    int32_t a = Scaled(s.alpha);
    int32_t r = Scaled(s.colour[0]), g = Scaled(s.colour[1]), b = Scaled(s.colour[2]);
    int32_t d = Dither();
    if (gShadeFrame.outputCurve != nullptr) {
        r = gShadeFrame.outputCurve[r];
        g = gShadeFrame.outputCurve[g];
        b = gShadeFrame.outputCurve[b];
    }
    int32_t packedAlpha = (a + d) >> 4;
    if (packedAlpha == 0) return;
    context->resultColour = Word(uint32_t(packedAlpha), uint32_t((r + d) >> 4), uint32_t((g + d) >> 4),
                                 uint32_t((b + d) >> 4));
    if (context->motionRow != nullptr) MotionVector(call, x);
}

}  // namespace

void Shade_ShadeSample(ShadeContext* context, int32_t x, int32_t y, int32_t blockLeft, int32_t blockTop) {
    KernelCall call{context, 0, 0.0f, 0.0f, 0, context->lit != 0};
    SetUp(call, x, y, blockLeft, blockTop);
    if (context->hasMaps != 0) MapLayers(call);
    Finish(call, x, y);
}
