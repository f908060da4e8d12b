// Displacement: a group's texture maps and procedural shaders move each of its camera-space vertices, once per
// frame, by the value they give at that vertex, before the vertices are projected.
#include "renderengine/scene/Clip.h"

#include <cmath>
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/services/PStr.h"
#include "renderengine/control/Scal.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/services/Stat.h"

namespace {

constexpr uint32_t kNoProjectionTest = kMapNoSlab; // map flags
constexpr uint32_t kDisplacingShader = 1u << 14;   // shader flags
constexpr uint32_t kBlurMoves = 1u << 23;          // renderFlags: the blur position follows the vertex

enum AttachmentKind : int32_t { kTextureMap = 0, kShaderEntry = 4 };

struct VertexSlots {
    bool texture, bump, normal, blur;
};

VertexSlots SlotsOf(const RenderGroup* g) {
    VertexSlots s;
    s.texture = (g->renderFlags & kGroupTextureSlot) != 0;
    s.bump = s.texture && (g->mapFlags & ((1u << 30) | (1u << 29))) != 0;
    s.normal = (g->renderFlags & kGroupNormalSlot) != 0;
    s.blur = (g->renderFlags & kBlurMoves) != 0 && (g->renderFlags & kGroupBlurSlot) != 0;
    return s;
}

float* FloatSlot(void* vertex, uint32_t offset) {
    return reinterpret_cast<float*>(static_cast<uint8_t*>(vertex) + offset);
}

// Row-vector form in single precision: p' = [x y z 1] x M.
void TransformFloat(const float m[16], const float in[3], float out[3]) {
    for (int j = 0; j < 3; ++j) out[j] = in[0] * m[j] + in[1] * m[4 + j] + in[2] * m[8 + j] + m[12 + j];
}

// The frame a vertex is displaced in: its own bump matrix times the attachment's frame when the group
// carries texture coordinates, else the attachment's frame.
void VertexFrame(RenderGroup* g, void* vertex, const VertexSlots& slots, const float own[9], float frame[9]) {
    if (slots.bump) {
        std::memcpy(frame, FloatSlot(vertex, g->bumpOffset), 9 * sizeof(float));
        Mat3f_Multiply(frame, own);
    } else {
        std::memcpy(frame, own, 9 * sizeof(float));
    }
}

// The pass's progress line, and its step after each vertex.
void BeginPass(uint32_t vertices) {
    Stat_SetSimpleStatus(PStr_FromCString("Calculating displacement"), PStr_FromCString("Coordinate"), 0,
                         int32_t(vertices), 0, vertices > 0 ? vertices : 1, 0);
}
void VertexDone(uint32_t j) {
    if (CMRA_ProgressRequested()) Stat_UpdateStageProgress(j + 1, int32_t(j));
    CMRA_Poll();
}

}  // namespace

void CLCS_Displace(RenderGroup* group) {
    for (MapListHeader* entry = group->attachments; entry != nullptr && !Err_Aborted(); entry = entry->next) {
        if (entry->kind == kTextureMap) {
            auto* map = reinterpret_cast<MapListEntry*>(entry);
            if ((map->flags & kMapDisplaces) != 0) CLCS_DisplaceByTexture(group, map);
        } else if (entry->kind == kShaderEntry) {
            auto* shader = reinterpret_cast<ShaderInstance*>(entry);
            if ((shader->call.attributeWord & kDisplacingShader) != 0) CLCS_DisplaceByShader(group, shader);
        }
    }
}

void CLCS_DisplaceByTexture(RenderGroup* g, MapListEntry* map) {
    const VertexSlots slots = SlotsOf(g);
    float m[16];
    if (slots.texture) {
        std::memcpy(m, map->placement, sizeof m);
    } else {
        for (int i = 0; i < 16; ++i) m[i] = float(g->inverseTransform[i]);
        Mat4f_Multiply(m, map->placement);
    }
    BeginPass(g->vertexCount);
    for (uint32_t j = 0; j < g->vertexCount && !Err_Aborted(); ++j) {
        void* v = CLCS_VertexAt(g, j);
        auto* position = static_cast<double*>(v);
        float source[3], frame[9], p[3], d[3] = {0.0f, 0.0f, 0.0f};
        if (slots.texture) std::memcpy(source, FloatSlot(v, g->textureOffset), sizeof source);
        else for (int i = 0; i < 3; ++i) source[i] = float(position[i]);
        VertexFrame(g, v, slots, map->frameMatrix, frame);
        TransformFloat(m, source, p);
        Map_ProjectForDisplacement(map, frame, &p[0], &p[1], &p[2], d);
        // Behind the map's projection nothing is displaced, unless the map asks for no such test.
        bool behind = -5e-6f * (std::fabs(p[0]) + std::fabs(p[1])) > p[2];
        if ((map->flags & kNoProjectionTest) != 0 || !behind) {
            std::memcpy(map->coords, p, sizeof p);
            float a = 0.0f;
            Map_SampleDisplacement(map, &a);
            for (int i = 0; i < 3; ++i) position[i] += double(a * d[i]);
            if (slots.blur) {
                float* blur = FloatSlot(v, g->blurOffset);
                for (int i = 0; i < 3; ++i) blur[i] += a * d[i];
            }
        }
        VertexDone(j);
    }
}

void CLCS_DisplaceByShader(RenderGroup* g, ShaderInstance* shader) {
    // A shader whose library never came in has nothing to say about the vertices.
    if (shader->library == nullptr || shader->library->shade == nullptr) return;
    const VertexSlots slots = SlotsOf(g);
    ShaderCallRecord& call = shader->call;
    // The shader sees a sample of the group's own colour at each vertex, through a context of its own.
    auto* context = static_cast<ShadeContext*>(Arena_Allocate(sizeof(ShadeContext)));
    if (context == nullptr) {
        Err_ReportOutOfMemory(kClcsCode, kClcsShaderContextMemory, int64_t(sizeof(ShadeContext)), nullptr);
        return;
    }
    std::memset(static_cast<void*>(context), 0, sizeof(ShadeContext));
    ShadeSample& sample = context->sample;
    std::memcpy(context->ambient, gLights.sceneAmbient, sizeof context->ambient);
    std::memcpy(sample.colour, g->attributes.rgb1, sizeof sample.colour);
    sample.alpha = g->attributes.alpha1;
    context->object = g;
    void* savedSample = call.sample;
    call.sample = &sample;
    BeginPass(g->vertexCount);
    for (uint32_t j = 0; j < g->vertexCount && !Err_Aborted(); ++j) {
        void* v = CLCS_VertexAt(g, j);
        auto* position = static_cast<double*>(v);
        float source[3], frame[9];
        if (slots.texture) {
            std::memcpy(source, FloatSlot(v, g->textureOffset), sizeof source);
        } else {
            const double* t = g->inverseTransform;
            for (int k = 0; k < 3; ++k)
                source[k] = float(position[0] * t[k] + position[1] * t[4 + k] + position[2] * t[8 + k] + t[12 + k]);
        }
        VertexFrame(g, v, slots, call.frame, frame);
        TransformFloat(call.placement, source, call.texturePoint);
        if (slots.normal) std::memcpy(sample.normal, FloatSlot(v, g->normalOffset), sizeof sample.normal);
        else sample.normal[0] = sample.normal[1] = 0.0f, sample.normal[2] = 1.0f;
        std::memcpy(sample.position, position, sizeof sample.position);
        double length = std::sqrt(position[0] * position[0] + position[1] * position[1] + position[2] * position[2]);
        if (gCamera.parallel || length == 0.0) {
            sample.view[0] = sample.view[1] = 0.0f, sample.view[2] = -1.0f;
        } else {
            for (int k = 0; k < 3; ++k) sample.view[k] = float(-position[k] / length);
        }
        // A shader that declines the point (beyond its falloff) leaves no displacement behind.
        call.displacement[0] = call.displacement[1] = call.displacement[2] = 0.0f;
        SCAL_ShadeDisplacement(shader, context);
        const float* dv = call.displacement;
        for (int r = 0; r < 3; ++r)
            position[r] += double(frame[3 * r] * dv[0] + frame[3 * r + 1] * dv[1] + frame[3 * r + 2] * dv[2]);
        VertexDone(j);
    }
    call.sample = savedSample;
    Arena_Free(context);
}
