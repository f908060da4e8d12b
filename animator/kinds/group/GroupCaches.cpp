// The group's deformed points and normals caches: build, free and fill, the morph and deform steps.
#include "animator/kinds/group/GroupCaches.h"

#include <algorithm>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/files/GeometryDeform.h"
#include "animator/files/MeshRecords.h"
#include "animator/files/MeshUndo.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/TransformRecord.h"
#include "util/M3D.h"

namespace {

bool gDeformNormals = false;

enum CacheMode { kBuild, kFree, kFill };

DLVectorArray* NewLike(const DLVectorArray* source) {
    return DL_NewVectorArray(DL_Count(source), DL_VectorIsDouble(source) ? kDLDoubleTriples : kDLFloatTriples);
}

void CopyInto(const DLVectorArray* source, DLVectorArray* target) {
    const int32_t n = std::min(DL_Count(source), DL_Count(target));
    double v[3];
    for (int32_t i = 0; i < n; ++i)
        if (DL_VectorGet(source, i, v)) DL_VectorSet(target, i, v);
}

// One step of a points or normals cache over its source array (the mesh's points or normals).
void CacheStep(GroupGeometryCache& cache, const DLVectorArray* source, CacheMode mode) {
    switch (mode) {
    case kBuild:
        if (source && DL_Count(source) > 0 && (!cache.array || DL_Count(cache.array) != DL_Count(source))) {
            DL_FreeVectorArray(&cache.array);
            cache.array = NewLike(source);
        }
        cache.state = cache.array ? 1 : 0;
        break;
    case kFree:
        DL_FreeVectorArray(&cache.array);
        cache.state = 0;
        break;
    case kFill:
        if (cache.state == 1 && cache.array && source) {
            CopyInto(source, cache.array);
            cache.state = 2;
        }
        break;
    }
}

void OutlineFree(GroupOutlineCache& cache) {
    DL_FreeLinkArray(&cache.links);
    DL_FreeVectorArray(&cache.points);
    DL_FreeVectorArray(&cache.restPoints);
    cache.state = 0;
}

void AxisMatrix(NodeHeader* group, M3D_Matrix out) {
    const ElementRecord* full = Elem_AsFull(group);
    if (full) Xform_GetAxisMatrix(&full->transform, out);
    else M3D_MatIdentity(out);
}

// The morph list that applies to the group: its own, else its model's (null when neither has one).
NodeHeader* MorphSource(NodeHeader* group) {
    if (NodeHeader* own = Elem_GetMorphs(group)) return own;
    ModelLinkRecord* link = nullptr;
    Elem_GetModelLink(group, &link, nullptr, nullptr, nullptr);
    return link && link->model ? Elem_GetMorphs(link->model) : nullptr;
}

}  // namespace

void Group_SetDeformNormalsOption(bool on) { gDeformNormals = on; }
bool Group_DeformNormalsOption() { return gDeformNormals; }

int16_t Group_UpdateDeformCaches(NodeHeader* group) {
    GroupElementRecord* g = Group_AsRecord(group);
    const MeshRecord* mesh = g ? Group_GetMesh(group) : nullptr;
    if (!mesh || !mesh->points) return 5;
    const bool morph = Elem_HasMorphs(group) || Elem_ModelHasMorphs(group);
    const bool deform = Elem_HasActiveDeformer(group) || Elem_HasInheritedDeformer(group);
    if (morph || deform) {
        const int32_t level = deform ? Node_GetDepth(group) : -1;
        CacheStep(g->pointsCache, mesh->points, kBuild);
        if (g->pointsCache.array) {
            g->pointsCache.level = level;
            g->pointsCache.morphFlag = morph ? 1 : 0;
        }
        CacheStep(g->normalsCache, mesh->normals, kBuild);
        if (g->normalsCache.array) {
            g->normalsCache.level = level;
            g->normalsCache.morphFlag = morph ? 1 : 0;
        }
    } else {
        for (GroupGeometryCache* c : {&g->pointsCache, &g->normalsCache}) {
            CacheStep(*c, nullptr, kFree);
            c->level = -1;
            c->morphFlag = 0;
        }
        OutlineFree(g->outlineCache);
        g->outlineCache.level = -1;
    }
    return 5;
}

bool Group_PointsNeedMorph(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g && g->pointsCache.morphFlag > 0;
}
bool Group_NormalsNeedMorph(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g && g->normalsCache.morphFlag > 0;
}
bool Group_PointsNeedDeform(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g && g->pointsCache.level >= 0;
}
bool Group_NormalsNeedDeform(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g && g->normalsCache.level >= 0;
}

bool Group_MorphPoints(NodeHeader* group) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!g || g->pointsCache.morphFlag <= 0) return true;
    MeshRecord* mesh = Group_GetMesh(group);
    CacheStep(g->pointsCache, mesh ? mesh->points : nullptr, kFill);
    if (!g->pointsCache.array) return false;
    M3D_Matrix axis;
    AxisMatrix(group, axis);
    const bool identity = M3D_MatIsIdentity(axis);
    if (!Morph_ApplyToVectors(group, MorphSource(group), kMorphPoints, identity ? nullptr : axis, g->pointsCache.array))
        return false;
    g->pointsCache.morphFlag = 0;
    // The extent follows the morphed points; the outline built from the old extent is dropped.
    double low[3], high[3];
    if (DL_VectorExtent(g->pointsCache.array, identity ? nullptr : axis, low, high)) {
        GroupExtent& e = g->model.extent;
        for (int c = 0; c < 8; ++c)
            for (int i = 0; i < 3; ++i) e.corners[c][i] = float((c >> i) & 1 ? high[i] : low[i]);
        e.dimension = 3;
    }
    OutlineFree(g->outlineCache);
    return true;
}

bool Group_MorphNormals(NodeHeader* group) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!g || g->normalsCache.morphFlag <= 0) return true;
    MeshRecord* mesh = Group_GetMesh(group);
    if (mesh) Mesh_ApplyFlip(mesh);
    CacheStep(g->normalsCache, mesh ? mesh->normals : nullptr, kFill);
    if (!g->normalsCache.array) return false;
    M3D_Matrix axis;
    AxisMatrix(group, axis);
    const bool identity = M3D_MatIsIdentity(axis);
    if (!identity) M3D_MatNormalMatrix(axis, axis);
    const int32_t kind = mesh && mesh->flip ? kMorphFlippedNormals : kMorphNormals;
    if (!Morph_ApplyToVectors(group, MorphSource(group), kind, identity ? nullptr : axis, g->normalsCache.array))
        return false;
    g->normalsCache.morphFlag = 0;
    return true;
}

bool Group_DeformPoints(NodeHeader* group) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!g || g->pointsCache.level < 0) return true;
    MeshRecord* mesh = Group_GetMesh(group);
    CacheStep(g->pointsCache, mesh ? mesh->points : nullptr, kFill);
    M3D_Matrix axis;
    AxisMatrix(group, axis);
    // A failed step keeps the level, so the next draw tries again.
    if (!Deform_ApplyToVectors(group, 1, axis, g->pointsCache.array, nullptr)) return false;
    g->pointsCache.level = -1;
    return true;
}

bool Group_DeformNormals(NodeHeader* group) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!g || g->normalsCache.level < 0) return true;
    MeshRecord* mesh = Group_GetMesh(group);
    if (mesh) Mesh_ApplyFlip(mesh);
    CacheStep(g->normalsCache, mesh ? mesh->normals : nullptr, kFill);
    if (!gDeformNormals) {
        // The normals stay as the mesh (and the morphs) made them.
        g->normalsCache.level = -1;
        return true;
    }
    M3D_Matrix axis;
    AxisMatrix(group, axis);
    M3D_MatNormalMatrix(axis, axis);
    if (!Deform_ApplyToVectors(group, 2, axis, g->pointsCache.array, g->normalsCache.array)) return false;
    g->normalsCache.level = -1;
    return true;
}

void GroupCache_FreeAll(GroupElementRecord* g) {
    if (!g) return;
    DL_FreeVectorArray(&g->pointsCache.array);
    DL_FreeVectorArray(&g->normalsCache.array);
    OutlineFree(g->outlineCache);
}

void GroupCache_CopyAll(const GroupElementRecord* s, GroupElementRecord* d) {
    if (!s || !d) return;
    auto copyArray = [](const DLVectorArray* from, DLVectorArray** to) {
        DL_FreeVectorArray(to);
        if (!from) return;
        *to = NewLike(from);
        CopyInto(from, *to);
    };
    for (auto [from, to] : {std::pair{&s->pointsCache, &d->pointsCache}, std::pair{&s->normalsCache, &d->normalsCache}}) {
        to->state = from->state;
        to->level = from->level;
        to->morphFlag = from->morphFlag;
        copyArray(from->array, &to->array);
    }
    d->outlineCache.bounds = s->outlineCache.bounds;
    d->outlineCache.state = s->outlineCache.state;
    d->outlineCache.level = s->outlineCache.level;
    copyArray(s->outlineCache.points, &d->outlineCache.points);
    copyArray(s->outlineCache.restPoints, &d->outlineCache.restPoints);
    DL_FreeLinkArray(&d->outlineCache.links);
    if (s->outlineCache.links) {
        d->outlineCache.links = DL_NewLinkArray(s->outlineCache.links->count, false);
        DL_CopyLinks(s->outlineCache.links, d->outlineCache.links);
    }
}
