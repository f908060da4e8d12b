// A group's vertices into their final camera-space form: morph targets blended into positions and normals,
// the deformation run over each point, the camera transform, and the blur position for motion blur and
// point streaks.
#include <cmath>
#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/scene/Deform.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/scene/Rfac.h"
#include "renderengine/control/World.h"

namespace {

constexpr uint32_t kNormalsKept = 1u << 26;
constexpr uint32_t kBlurFollow = 1u << 23;

double* Position(void* vertex) { return static_cast<double*>(vertex); }
float* FloatSlot(void* vertex, uint32_t offset) {
    return reinterpret_cast<float*>(static_cast<uint8_t*>(vertex) + offset);
}

// Row-vector form: p' = [x y z 1] * M, M stored row by row.
void TransformPoint(const double m[16], const double p[3], double out[3]) {
    for (int j = 0; j < 3; ++j) out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
}
// A normal through the upper 3x3 of an inverse: component i is row i times n.
void TransformNormal(const double m[16], const double n[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = m[4 * i] * n[0] + m[4 * i + 1] * n[1] + m[4 * i + 2] * n[2];
}
double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

float FloatOf(int32_t word) {
    float f;
    std::memcpy(&f, &word, 4);
    return f;
}

void DeformPoint(void* blob, double p[3]) {
    double q[3] = {p[0], p[1], p[2]};
    int32_t result = Deform_ApplyToBlock(blob, q, nullptr, nullptr);
    if (result != 0) {
        Err_ReportInternal(kRrtnCode, kRrtnDeformPoint, result, nullptr);
        return;
    }
    std::memcpy(p, q, sizeof q);
}

// Adds one target's differences to the accumulators; a file that cannot be had is passed over.
void BlendTarget(RenderGroup* g, const MorphEntry& entry, double* positions, float* normals, float* blurs) {
    float w = FloatOf(entry.words[0]);
    float w2 = FloatOf(entry.words[1]);
    bool blur = blurs != nullptr;
    EngineFile* file = ANIO_ResolveFileEntry(gCtrl.stream, uint32_t(entry.words[2]));
    if (file == nullptr) return;
    if (!ANIO_Exists(file) || !BFIO_Open(file)) {
        ANIO_DisposeFile(file);
        return;
    }
    BFIO_Seek(file, entry.words[3]);
    uint32_t tag = BFIO_ReadInt32(file);
    uint32_t length = BFIO_ReadInt32(file);
    bool wide = tag == FourCC("DCOR");
    if (!Err_Aborted() && tag != FourCC("CORD") && !wide) Err_ReportInternal(kRrtnCode, kRrtnTargetCoordinates, tag, file);
    uint32_t n = length / (wide ? 24 : 12);
    if (n > g->vertexCount) n = g->vertexCount;
    for (uint32_t j = 0; j < n && !Err_Aborted(); ++j) {
        double t[3];
        for (double& c : t) c = wide ? BFIO_ReadDouble(file) : double(BFIO_ReadFloat(file));
        const double* b = Position(CLCS_VertexAt(g, j));
        for (int i = 0; i < 3; ++i) {
            positions[3 * j + i] += double(w) * (t[i] - b[i]);
            if (blur) blurs[3 * j + i] += float(double(w2) * (t[i] - double(float(b[i]))));
        }
    }
    // A target model without normals is written with a normal offset of 0: its normals are left as they are.
    bool keepNormals = (g->renderFlags & kNormalsKept) != 0;
    if (!Err_Aborted() && entry.words[4] > 0) {
        BFIO_Seek(file, entry.words[4]);
        tag = BFIO_ReadInt32(file);
        length = BFIO_ReadInt32(file);
        if (!Err_Aborted() && tag != FourCC("NVRT")) Err_ReportInternal(kRrtnCode, kRrtnTargetNormals, tag, file);
        n = length / 12;
        if (n > g->vertexCount) n = g->vertexCount;
        for (uint32_t j = 0; j < n && keepNormals && !Err_Aborted(); ++j) {
            const float* base = FloatSlot(CLCS_VertexAt(g, j), g->normalOffset);
            for (int i = 0; i < 3; ++i) normals[3 * j + i] += w * (BFIO_ReadFloat(file) - base[i]);
        }
    }
    BFIO_Close(file);
    ANIO_DisposeFile(file);
}

}  // namespace

void RRTN_ApplyMorphTargets(RenderGroup* g) {
    if (g->morphCount == 0 || g->morphTargets == nullptr) return;
    uint64_t bytes = uint64_t(g->vertexCount) * 24;
    bool blur = (g->renderFlags & kGroupBlurSlot) != 0;
    auto* positions = static_cast<double*>(Arena_Allocate(bytes == 0 ? 8 : bytes));
    auto* normals = positions == nullptr ? nullptr : static_cast<float*>(Arena_Allocate(bytes / 2 + 4));
    auto* blurs = (normals == nullptr || !blur) ? nullptr : static_cast<float*>(Arena_Allocate(bytes / 2 + 4));
    if (positions == nullptr || normals == nullptr || (blur && blurs == nullptr)) {
        int32_t number = positions == nullptr ? kRrtnPositionMemory : normals == nullptr ? kRrtnNormalMemory
                                                                                          : kRrtnBlurMemory;
        Err_ReportOutOfMemory(kRrtnCode, number, int64_t(bytes), nullptr);
    } else {
        std::memset(positions, 0, bytes);
        std::memset(normals, 0, bytes / 2);
        if (blurs != nullptr) std::memset(blurs, 0, bytes / 2);
        for (uint32_t k = 0; k < g->morphCount && !Err_Aborted(); ++k) {
            const MorphEntry& entry = g->morphTargets[k];
            if (FloatOf(entry.words[0]) == 0.0f && (!blur || FloatOf(entry.words[1]) == 0.0f)) continue;
            BlendTarget(g, entry, positions, normals, blurs);
        }
        bool keepNormals = (g->renderFlags & kNormalsKept) != 0;
        for (uint32_t j = 0; j < g->vertexCount && !Err_Aborted(); ++j) {
            void* v = CLCS_VertexAt(g, j);
            double* p = Position(v);
            if (blur) {
                float* slot = FloatSlot(v, g->blurOffset);
                for (int i = 0; i < 3; ++i) slot[i] = float(p[i]) + blurs[3 * j + i];
            }
            for (int i = 0; i < 3; ++i) p[i] += positions[3 * j + i];
            if (keepNormals) {
                float* slot = FloatSlot(v, g->normalOffset);
                double n[3];
                for (int i = 0; i < 3; ++i) n[i] = double(slot[i]) + double(normals[3 * j + i]);
                double length = Length(n);
                if (float(length + 1.0) != 1.0f)
                    for (int i = 0; i < 3; ++i) slot[i] = float(n[i] * (1.0 / length));
            }
        }
    }
    Arena_Free(blurs);
    Arena_Free(normals);
    Arena_Free(positions);
    Arena_Free(g->morphTargets);
    g->morphTargets = nullptr;
}

void RRTN_DeformPointAndNormal(void* blob, double* x, double* y, double* z, double* nx, double* ny, double* nz) {
    double p[3] = {*x, *y, *z}, n[3] = {*nx, *ny, *nz};
    int32_t result = Deform_ApplyToBlock(blob, p, n, nullptr);
    if (result != 0) {
        Err_ReportInternal(kRrtnCode, kRrtnDeformPointNormal, result, nullptr);
        return;
    }
    *x = p[0], *y = p[1], *z = p[2];
    *nx = n[0], *ny = n[1], *nz = n[2];
}

void RRTN_TransformVertices(RenderGroup* g) {
    bool keepNormals = (g->renderFlags & kNormalsKept) != 0 && (g->renderFlags & kGroupNormalSlot) != 0;
    bool blurKinds = (g->renderFlags & (kGroupBlurStreak | kBlurFollow)) != 0;
    bool blurSlot = (g->renderFlags & kGroupBlurSlot) != 0;
    double k = gCamera.motionScale;
    for (uint32_t j = 0; j < g->vertexCount && !Err_Aborted(); ++j) {
        void* v = CLCS_VertexAt(g, j);
        double* position = Position(v);
        double p[3] = {position[0], position[1], position[2]};
        double original[3] = {p[0], p[1], p[2]};
        float* normal = FloatSlot(v, g->normalOffset);
        if (g->deformBlob != nullptr) {
            if (keepNormals) {
                double n[3] = {normal[0], normal[1], normal[2]};
                RRTN_DeformPointAndNormal(g->deformBlob, &p[0], &p[1], &p[2], &n[0], &n[1], &n[2]);
                for (int i = 0; i < 3; ++i) normal[i] = float(n[i]);
            } else {
                DeformPoint(g->deformBlob, p);
            }
        }
        double moved[3];
        TransformPoint(g->transform, p, moved);
        if (blurKinds && blurSlot) {
            float* slot = FloatSlot(v, g->blurOffset);
            double b[3];
            for (int i = 0; i < 3; ++i) b[i] = g->morphCount != 0 ? double(slot[i]) : original[i];
            if (g->deformBlob2 != nullptr) DeformPoint(g->deformBlob2, b);
            double bb[3], blur[3];
            TransformPoint(g->blurTransform, b, bb);
            if ((g->renderFlags & kGroupHeld) != 0) {
                std::memcpy(blur, bb, sizeof blur);
            } else if ((g->renderFlags & kBlurFollow) != 0) {
                double x[3], q[3], gv[3], d[3];
                for (int i = 0; i < 3; ++i) x[i] = 2.0 * p[i] - b[i];
                TransformPoint(g->forwardTransform, x, q);
                for (int i = 0; i < 3; ++i) gv[i] = bb[i] - q[i], d[i] = moved[i] - q[i];
                double h = Length(gv);
                double s = float(h + 1.0) == 1.0f ? 0.0 : Length(d) * k / h;
                for (int i = 0; i < 3; ++i) blur[i] = moved[i] + s * gv[i];
            } else {
                for (int i = 0; i < 3; ++i) blur[i] = moved[i] + k * (bb[i] - moved[i]);
            }
            for (int i = 0; i < 3; ++i) slot[i] = float(blur[i]);
        }
        if (keepNormals) {
            double n[3] = {normal[0], normal[1], normal[2]}, out[3];
            TransformNormal(g->inverseTransform, n, out);
            for (int i = 0; i < 3; ++i) normal[i] = float(out[i]);
        }
        std::memcpy(position, moved, sizeof moved);
        if (moved[2] > gWorld.greatestDepth) gWorld.greatestDepth = moved[2];
        CMRA_Poll();
    }
}

void RRTN_TransformPluginVertex(RenderGroup* source, RenderGroup* target, void* vertex) {
    double* position = Position(vertex);
    double p1[3], p2[3];
    TransformPoint(source->inverseTransform, position, p1);
    if ((target->renderFlags & kGroupNormalSlot) != 0) {
        float* normal = FloatSlot(vertex, target->normalOffset);
        double n[3] = {normal[0], normal[1], normal[2]}, m[3];
        // Back to object space through the transform's own 3x3, then out through its inverse.
        TransformNormal(source->transform, n, m);
        RRTN_DeformPointAndNormal(source->deformBlob, &p1[0], &p1[1], &p1[2], &m[0], &m[1], &m[2]);
        TransformNormal(source->inverseTransform, m, n);
        for (int i = 0; i < 3; ++i) normal[i] = float(n[i]);
    } else {
        DeformPoint(source->deformBlob, p1);
    }
    TransformPoint(source->transform, p1, p2);
    std::memcpy(position, p2, sizeof p2);
    if (p2[2] > gWorld.greatestDepth) gWorld.greatestDepth = p2[2];
    if (source->deformBlob2 != nullptr && (target->renderFlags & kGroupBlurSlot) != 0) {
        float* slot = FloatSlot(vertex, target->blurOffset);
        double r[3] = {slot[0], slot[1], slot[2]}, r1[3], r2[3];
        TransformPoint(source->inverseBlurTransform, r, r1);
        DeformPoint(source->deformBlob2, r1);
        TransformPoint(source->blurTransform, r1, r2);
        for (int i = 0; i < 3; ++i) slot[i] = float(r2[i]);
    }
}

void RRTN_SetPluginBlurPosition(RenderGroup* source, RenderGroup* target, void* vertex) {
    const double* p = Position(vertex);
    float* slot = FloatSlot(vertex, target->blurOffset);
    double r[3] = {slot[0], slot[1], slot[2]}, out[3];
    double k = gCamera.motionScale;
    if ((target->renderFlags & kBlurFollow) != 0) {
        double po[3], ro[3], x[3], q[3], gv[3], d[3];
        TransformPoint(source->inverseTransform, p, po);
        TransformPoint(source->inverseBlurTransform, r, ro);
        for (int i = 0; i < 3; ++i) x[i] = 2.0 * po[i] - ro[i];
        TransformPoint(source->forwardTransform, x, q);
        for (int i = 0; i < 3; ++i) gv[i] = r[i] - q[i], d[i] = p[i] - q[i];
        double h = Length(gv);
        double s = float(h + 1.0) == 1.0f ? 0.0 : Length(d) * k / h;
        for (int i = 0; i < 3; ++i) out[i] = p[i] + s * gv[i];
    } else {
        for (int i = 0; i < 3; ++i) out[i] = p[i] + k * (r[i] - p[i]);
    }
    for (int i = 0; i < 3; ++i) slot[i] = float(out[i]);
}
