// The model plug-in host callback of groups: generation requests, geometry reads, records by pointer.
//
// Sections: checks and helpers; generation requests; reading groups; records; finishing; marking.
#include "animator/kinds/group/GroupModelHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/app/PlugHost.h"
#include "animator/display/DLArrays.h"
#include "animator/display/DLPolygons.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/files/MeshRecords.h"
#include "animator/files/MeshUndo.h"
#include "animator/kinds/group/GroupCaches.h"
#include "animator/kinds/group/GroupInfo.h"
#include "animator/kinds/group/GroupKind.h"
#include "animator/kinds/material/MaterialConversions.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TransformRecord.h"
#include "framework/plugin_api/PlugInABI.h"
#include "util/CountedStrings.h"
#include "util/M3D.h"
#include "util/StringLists.h"

// ---- Checks and helpers -------------------------------------------------------------------------------------
namespace {

// Only instances the host made are taken from a block; anything else is a bad block.
PlugInstance* InstanceOf(void* block) {
    if (!block) return nullptr;
    void* word0 = *static_cast<void**>(block);
    for (PlugInstance* i = Plug_FirstInstance(); i; i = reinterpret_cast<PlugInstance*>(Node_GetNext(&i->header)))
        if (i == word0) return i;
    return nullptr;
}

// A group handle from a block: a group the scene holds, never a pointer taken on trust.
NodeHeader* GroupOf(void* handle) {
    auto* e = static_cast<NodeHeader*>(handle);
    return Group_AsRecord(e) ? e : nullptr;
}

GroupElementRecord* OwnerGroup(PlugInstance* instance) { return Group_AsRecord(instance->owner); }

void TransformOf(NodeHeader* e, M3D_Matrix out) { Xform_GetTransformMatrix(&Elem_AsFull(e)->transform, out); }
void AxisOf(NodeHeader* e, M3D_Matrix out) { Xform_GetAxisMatrix(&Elem_AsFull(e)->transform, out); }

// M = axis(G) x transform(G) x inverse(transform(P)), and its normal matrix; cached on G.
void RelativeMatrices(NodeHeader* g, NodeHeader* p, M3D_Matrix m, M3D_Matrix n) {
    GroupElementRecord* r = Group_AsRecord(g);
    if (r->cachedMatricesWord & 1u) {
        std::memcpy(m, r->cachedMatrices[0], sizeof(M3D_Matrix));
        std::memcpy(n, r->cachedMatrices[1], sizeof(M3D_Matrix));
        return;
    }
    M3D_Matrix axis, t, pInverse;
    AxisOf(g, axis);
    TransformOf(g, t);
    TransformOf(p, pInverse);
    M3D_MatInvert(pInverse, pInverse);
    M3D_MatMultiply(axis, t, m);
    M3D_MatMultiply(m, pInverse, m);
    M3D_MatNormalMatrix(m, n);
    std::memcpy(r->cachedMatrices[0], m, sizeof(M3D_Matrix));
    std::memcpy(r->cachedMatrices[1], n, sizeof(M3D_Matrix));
    r->cachedMatricesWord |= 1u;
}

// A byte through the float colour and back: times 0.003921568 as a float, then times 255 truncated.
uint8_t ThroughFloat(uint8_t byte) { return uint8_t(int32_t(float(byte) * 0.003921568f * 255.0f)); }

void FreshArrays(MeshRecord* mesh) {
    Mesh_FreeArrays(mesh);
    mesh->points = DL_NewVectorArray(0, kDLFloatTriples);
    mesh->normals = DL_NewVectorArray(0, kDLFloatTriples);
    mesh->texVertices = DL_NewVectorArray(0, kDLFloatTriples);
    mesh->colours = DL_NewColourArray(0, 0, kDLColourTypeRGBA);
    mesh->polygons = DL_NewPolygonArray();
    for (int32_t& s : mesh->polygonStats) s = 0;
}

// ---- Generation requests ------------------------------------------------------------------------------------

int32_t Reset(PlugInstance* instance) {
    GroupElementRecord* g = OwnerGroup(instance);
    if (!g) return kModelOk;
    NodeHeader* group = &g->full.head.header;
    MeshRecord* mesh = Group_GetMesh(group);
    if (!(instance->flags & kModelGenerating) && int16_t(instance->level) > 0) {
        // Groups a generation hid are drawn again until the plug-in hides them anew.
        for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) {
            GroupElementRecord* other = Group_AsRecord(e);
            if (other && other->ownerGroup &&
                (other->ownerGroup == group || Node_GetDepth(other->ownerGroup) < Node_GetDepth(group)))
                other->ownerGroup = nullptr;
        }
        try {
            if (!mesh) {
                mesh = Group_DuplicateMesh(nullptr);
                Group_SetMesh(group, mesh);
            }
            FreshArrays(mesh);
        } catch (...) {
            return kModelNoMesh;
        }
        instance->flags |= kModelGenerating;
        g->generationFlags |= 7u;
        Notify_Post(1, 0, 0x7FFFFF00);
    } else if (!mesh && g->model.extent.dimension < 0) {
        Notify_Post(1, 0, 0x7FFFFF00);
    }
    return kModelOk;
}

int32_t Configure(PlugInstance* instance, HostConfigureRec* r) {
    if (r->vertexCount < 0) return kModelBadBlock;
    GroupElementRecord* g = OwnerGroup(instance);
    if (!g || !(instance->flags & kModelGenerating)) return kModelOk;
    MeshRecord* mesh = Group_GetMesh(&g->full.head.header);
    if (!mesh) return kModelOk;
    try {
        instance->flags |= kModelPresized;
        DL_FreeVectorArray(&mesh->points);
        DL_FreeVectorArray(&mesh->normals);
        mesh->points = DL_NewVectorArray(0, kDLFloatTriples);
        mesh->normals = DL_NewVectorArray(0, kDLFloatTriples);
        DL_VectorReserve(&mesh->points, r->vertexCount);
        DL_VectorReserve(&mesh->normals, r->vertexCount);
        if (r->textures == 1) {
            DL_FreeVectorArray(&mesh->texVertices);
            mesh->texVertices = DL_NewVectorArray(0, kDLFloatTriples);
            DL_VectorReserve(&mesh->texVertices, r->vertexCount);
        }
        if (r->colours == 1) {
            DL_FreeColourArray(&mesh->colours);
            mesh->colours = DL_NewColourArray(0, 0, kDLColourTypeRGBA);
            DL_ColourReserve(&mesh->colours, r->vertexCount);
        }
    } catch (...) {
        return kModelNoMemory;
    }
    g->generationFlags = (g->generationFlags & ~5u) | (r->colours == 1 ? 1u : 0u) | (r->textures == 1 ? 4u : 0u);
    return kModelOk;
}

int32_t AddVertex(GroupElementRecord* g, MeshRecord* mesh, const double* p, const uint8_t* argb, const double* n,
                  const double* t) {
    const double zero[3] = {0, 0, 0};
    const int32_t number = DL_VectorAppend(&mesh->points, p[0], p[1], p[2]);
    const double* normal = n ? n : zero;
    DL_VectorAppend(&mesh->normals, normal[0], normal[1], normal[2]);
    if (g->generationFlags & 4u) {
        const double* tex = t ? t : zero;
        DL_VectorAppend(&mesh->texVertices, tex[0], tex[1], tex[2]);
    }
    if (g->generationFlags & 1u) {
        const uint8_t white[4] = {255, 255, 255, 255};
        const uint8_t* c = argb ? argb : white;
        constexpr float k = 0.003921568f;
        DL_ColourAppendFloats(&mesh->colours, c[1] * k, c[2] * k, c[3] * k, c[0] * k);
    }
    return number;
}

int32_t AddVertices(PlugInstance* instance, void* block, bool many) {
    GroupElementRecord* g = OwnerGroup(instance);
    MeshRecord* mesh = g ? Group_GetMesh(&g->full.head.header) : nullptr;
    if (many && static_cast<HostAddVertexArrayRec*>(block)->count < 0) return kModelBadBlock;
    if (!mesh || !mesh->points) return kModelOk;
    try {
        if (!many) {
            auto* r = static_cast<HostAddVertexRecord*>(block);
            r->vertexNumber = AddVertex(g, mesh, r->position, r->colour, r->normal, r->texture);
            return kModelOk;
        }
        auto* r = static_cast<HostAddVertexArrayRec*>(block);
        if (r->count > 0 && !r->positions) return kModelBadBlock;
        r->firstVertex = DL_Count(mesh->points) + 1;
        for (int32_t i = 0; i < r->count; ++i)
            AddVertex(g, mesh, r->positions + 3 * i, r->colours ? r->colours + 4 * i : nullptr,
                      r->normals ? r->normals + 3 * i : nullptr, r->textures ? r->textures + 3 * i : nullptr);
    } catch (...) {
        return kModelNoMemory;
    }
    return kModelOk;
}

int32_t AddFacet(PlugInstance* instance, HostAddFacetRecord* r) {
    // The block holds four vertex numbers: other counts are refused, not read past.
    if (r->vertexCount < 1 || r->vertexCount > 4) return kModelBadBlock;
    GroupElementRecord* g = OwnerGroup(instance);
    MeshRecord* mesh = g ? Group_GetMesh(&g->full.head.header) : nullptr;
    if (!mesh || !mesh->points) return kModelOk;
    const int32_t points = DL_Count(mesh->points);
    int32_t vertices[4];
    for (int i = 0; i < r->vertexCount; ++i) {
        if (r->vertices[i] < 1 || r->vertices[i] > points) return kModelBadBlock;
        vertices[i] = r->vertices[i] - 1;
    }
    try {
        const DLPolygonColour colour{r->colour[1], r->colour[2], r->colour[3], r->colour[0]};
        DL_PolygonAppend(mesh->polygons, vertices, r->vertexCount, colour);
    } catch (...) {
        return kModelNoMemory;
    }
    static constexpr int kStatSlot[5] = {0, 1, 0, 2, 3};   // counts of 2, 1, 3 and 4 vertices
    ++mesh->polygonStats[kStatSlot[r->vertexCount]];
    return kModelOk;
}

int32_t DeclareData(PlugInstance* instance, HostNewGroupRecord* r) {
    if (GroupElementRecord* g = OwnerGroup(instance)) {
        const uint32_t w = r->vertexDataWord;
        if (!(g->generationFlags & 1u) && (w >> 31 & 1u)) g->generationFlags |= 1u;
        if (!(g->generationFlags & 2u) && (w >> 30 & 1u)) g->generationFlags |= 2u;
        if (!(g->generationFlags & 4u) && (w >> 29 & 1u)) g->generationFlags |= 4u;
    }
    r->group = nullptr;   // the geometry goes into the plug-in's own group
    return kModelOk;
}

int32_t HideGroup(PlugInstance* instance, HostGroupRecord* r) {
    GroupElementRecord* g = OwnerGroup(instance);
    if (!g) return kModelOk;
    if (GroupElementRecord* other = Group_AsRecord(GroupOf(r->group))) other->ownerGroup = &g->full.head.header;
    return kModelOk;
}

// ---- Reading groups -----------------------------------------------------------------------------------------

int32_t DescribeGroup(PlugInstance* instance, HostGetGroupRecord* r) {
    NodeHeader* p = instance->owner;
    if (!Group_AsRecord(p)) return kModelNoGroup;
    NodeHeader* g = p;
    // Group n: the element n places before the plug-in's group in the scene's element list.
    for (uint32_t i = 0; i < r->number && g; ++i) g = Scene_GetPrev(g);
    if (!Group_AsRecord(g)) return kModelNoGroup;
    const MeshRecord* mesh = Group_GetMesh(g);
    r->group = g;
    r->flags = 0;
    if (mesh && mesh->normals) r->flags |= 1u << 30;
    if (mesh && mesh->texVertices) r->flags |= 1u << 29;
    if (mesh && mesh->colours) r->flags |= 1u << 31;
    r->vertexCount = mesh && mesh->points ? uint32_t(DL_Count(mesh->points)) : 0;
    r->facetCount = mesh && mesh->polygons ? uint32_t(DL_PolygonCount(mesh->polygons)) : 0;
    M3D_Matrix m, axis, t, pInverse, second, pSecondInverse;
    AxisOf(g, axis);
    TransformOf(g, t);
    TransformOf(p, pInverse);
    M3D_MatInvert(pInverse, pInverse);
    M3D_MatMultiply(axis, t, m);
    M3D_MatMultiply(m, pInverse, m);
    std::memcpy(r->transform, m, sizeof r->transform);
    std::memcpy(r->blurTransform, m, sizeof r->blurTransform);
    std::memcpy(second, Elem_AsFull(g)->transform.unscaledPlacement, sizeof second);
    std::memcpy(pSecondInverse, Elem_AsFull(p)->transform.unscaledPlacement, sizeof pSecondInverse);
    M3D_MatInvert(pSecondInverse, pSecondInverse);
    M3D_MatMultiply(axis, second, second);
    M3D_MatMultiply(second, pSecondInverse, second);
    M3D_MatRotationPart(second, second);
    std::memcpy(r->normalMatrix, second, sizeof r->normalMatrix);
    return kModelOk;
}

// The points and normals a plug-in reads of a group: the deformed caches when the group is deformed.
const DLVectorArray* ReadPoints(NodeHeader* g, const MeshRecord* mesh) {
    const bool deformed = Elem_HasActiveDeformer(g) || Elem_HasInheritedDeformer(g);
    const DLVectorArray* cache = Group_GetDeformedPoints(g);
    return deformed && cache ? cache : mesh->points;
}
const DLVectorArray* ReadNormals(NodeHeader* g, const MeshRecord* mesh) {
    const bool deformed = Elem_HasActiveDeformer(g) || Elem_HasInheritedDeformer(g);
    const DLVectorArray* cache = Group_GetDeformedNormals(g);
    return deformed && cache ? cache : mesh->normals;
}

int32_t GetVertex(PlugInstance* instance, HostGetVertexRecord* r) {
    NodeHeader* g = GroupOf(r->group);
    if (!g || !Group_AsRecord(instance->owner)) return kModelNoGroup;
    MeshRecord* mesh = Group_GetMesh(g);
    if (!mesh || !mesh->points) return kModelNoGeometry;
    Mesh_ApplyFlip(mesh);
    const DLVectorArray* points = ReadPoints(g, mesh);
    const int32_t n = DL_Count(points);
    if (r->number < 1 || int64_t(r->number) > n) return kModelBadBlock;
    const int32_t i = int32_t(r->number) - 1;
    M3D_Matrix m, nm;
    RelativeMatrices(g, instance->owner, m, nm);
    double p[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
    DL_VectorGet(points, i, p);
    double tex[3] = {p[0], p[1], p[2]};
    if (mesh->texVertices) DL_VectorGet(mesh->texVertices, i, tex);
    M3D_TransformXYZ(m, &p[0], &p[1], &p[2]);
    if (const DLVectorArray* normals = ReadNormals(g, mesh); normals && DL_VectorGet(normals, i, normal))
        M3D_TransformXYZ(nm, &normal[0], &normal[1], &normal[2]);
    std::memcpy(r->position, p, sizeof p);
    std::memcpy(r->blurPosition, p, sizeof p);
    std::memcpy(r->normal, normal, sizeof normal);
    std::memcpy(r->texture, tex, sizeof tex);
    uint8_t argb[4] = {255, 255, 255, 255};
    const GroupElementRecord* gr = Group_AsRecord(g);
    if (gr->surface[kGroupSflg] & 0x80u) {
        ChannelRecord* list = Elem_GetChannels(g);
        if (ChannelRecord* c = Chan_Find(list, 2010)) Chan_GetCurrentValue(c, 2, argb);
        double t = 0;
        if (ChannelRecord* c = Chan_Find(list, 2330)) Chan_GetCurrentValue(c, 4, &t);
        argb[0] = uint8_t(int32_t(std::floor((1.0 - std::clamp(t, 0.0, 1.0)) * 255.0)));
        for (uint8_t& b : argb) b = ThroughFloat(b);
    } else if (mesh->colours && DL_ColourCount(mesh->colours) > i) {
        float c[4];
        DL_ColourGetFloats(mesh->colours, i, c);   // red, green, blue, alpha
        argb[0] = uint8_t(int32_t(c[3] * 255.0f));
        argb[1] = uint8_t(int32_t(c[0] * 255.0f));
        argb[2] = uint8_t(int32_t(c[1] * 255.0f));
        argb[3] = uint8_t(int32_t(c[2] * 255.0f));
    }
    std::memcpy(r->colour, argb, 4);
    return kModelOk;
}

// ---- Records --------------------------------------------------------------------------------------------------

int32_t HandRecord(PlugInstance* instance, uint32_t request, HostGroupRecordRequest* r) {
    NodeHeader* g = GroupOf(r->group);
    // Answers come from the instance's answer buffer and stay valid until later answers reuse the space.
    switch (request) {
    case PlugCode("GINF"): {
        auto* info = static_cast<GroupInfo*>(Plug_ScratchAlloc(instance, int32_t(sizeof(GroupInfo))));
        if (!info) return kModelNoMemory;
        Lib_InitGINF(info);
        // Outside a generation there is no enumeration: both counts are 0.
        if (g) GroupInfo_Build(info, g, (Group_AsRecord(g)->full.head.flags >> 29) & 1u, true, nullptr, nullptr, 0, 0, -1);
        r->record = info;
        return kModelOk;
    }
    case PlugCode("GBLR"): {
        auto* blur = static_cast<GroupGBLRRecord*>(Plug_ScratchAlloc(instance, int32_t(sizeof(GroupGBLRRecord))));
        if (!blur) return kModelNoMemory;
        std::memset(blur, 0, sizeof *blur);
        if (g) GroupBlur_Build(blur, g, false, false, 0, -1.0f);
        r->record = blur;
        return kModelOk;
    }
    default: {
        // 'GATR' and the map records: a zeroed block of the record's size when there is nothing to give.
        const int32_t bytes = request == PlugCode("GATR") || request == PlugCode("TATR") || request == PlugCode("BATR")
                                  ? int32_t(sizeof(SurfaceAttributes))
                                  : int32_t(kMapRecordBytes);
        void* out = Plug_ScratchAlloc(instance, bytes);
        if (!out) return kModelNoMemory;
        std::memset(out, 0, size_t(bytes));
        if (request == PlugCode("GATR") && g) {
            MaterialParams p;
            Material_InitParams(&p);
            NodeHeader* source = Group_AttributeSource(g);
            Material_EvalParams(&p, source, nullptr);
            auto* s = static_cast<SurfaceAttributes*>(out);
            Material_ParamsToSurface(&p, s, nullptr);
            uint32_t flags = Group_AsRecord(g)->surface[kGroupSflg];
            if (source != g) flags = (flags & ~0x80u) | (Material_GetSurfaceWord(source, kSurfFlgc) & 0x80u);
            s->flags = uint16_t(flags);
        } else if ((request == PlugCode("TATR") || request == PlugCode("BATR"))) {
            auto* s = static_cast<SurfaceAttributes*>(out);
            Lib_InitSurface(s);
            s->flags = 0x7FFF;
        }
        r->record = out;
        return kModelOk;
    }
    }
}

}  // namespace

// ---- The callback ------------------------------------------------------------------------------------------

int32_t Group_ModelHostCallback(uint32_t request, int32_t size, void* block) {
    if (const int32_t check = Plug_CheckHostBlockSize(request, size); check != 0) return check;
    if (const int32_t check = Plug_CheckHostSelector(request); check != 0) return check;
    switch (request) {
    case PlugCode("RSET"): case PlugCode("CFIG"): case PlugCode("ADDG"): case PlugCode("DELG"):
    case PlugCode("CPYG"): case PlugCode("GETG"): case PlugCode("GINF"): case PlugCode("GATR"):
    case PlugCode("GBLR"): case PlugCode("TMAP"): case PlugCode("TATR"): case PlugCode("BMAP"):
    case PlugCode("BATR"): case PlugCode("RMAP"): case PlugCode("ADDV"): case PlugCode("AARV"):
    case PlugCode("ADDF"): case PlugCode("GETV"):
        break;
    default:
        return Plug_ModelCallback(request, size, block);
    }
    PlugInstance* instance = InstanceOf(block);
    if (!instance) return kModelBadBlock;
    switch (request) {
    case PlugCode("RSET"): return Reset(instance);
    case PlugCode("CFIG"): return Configure(instance, static_cast<HostConfigureRec*>(block));
    case PlugCode("ADDG"): return DeclareData(instance, static_cast<HostNewGroupRecord*>(block));
    case PlugCode("DELG"): return HideGroup(instance, static_cast<HostGroupRecord*>(block));
    case PlugCode("CPYG"): return kModelOk;
    case PlugCode("GETG"): return DescribeGroup(instance, static_cast<HostGetGroupRecord*>(block));
    case PlugCode("ADDV"): return AddVertices(instance, block, false);
    case PlugCode("AARV"): return AddVertices(instance, block, true);
    case PlugCode("ADDF"): return AddFacet(instance, static_cast<HostAddFacetRecord*>(block));
    case PlugCode("GETV"): return GetVertex(instance, static_cast<HostGetVertexRecord*>(block));
    default: return HandRecord(instance, request, static_cast<HostGroupRecordRequest*>(block));
    }
}

// ---- Finishing ------------------------------------------------------------------------------------------------

bool Group_FinishGeneration(NodeHeader* group, bool failed) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!g) return false;
    if (PlugInstance* instance = g->plugIns) {
        instance->flags &= ~int32_t(kModelGenerating);
        if (failed) instance->flags |= int32_t(kModelFailed);
        else instance->flags &= ~int32_t(kModelFailed);
    }
    MeshRecord* mesh = Group_GetMesh(group);
    bool generated = mesh != nullptr;
    if (mesh && failed) {
        Mesh_FreeArrays(mesh);   // the extent and caches keep their state
        for (int32_t& s : mesh->polygonStats) s = 0;
        generated = false;
    } else if (mesh) {
        try {
            if (mesh->polygons) DL_BuildPolygonIndex(mesh->polygons);
            const int32_t n = DL_Count(mesh->points);
            // Arrays the plug-in did not fill for every point, or did not declare, are dropped.
            if (!(g->generationFlags & 4u) || DL_Count(mesh->texVertices) < n) DL_FreeVectorArray(&mesh->texVertices);
            if (!(g->generationFlags & 1u) || DL_ColourCount(mesh->colours) < n) DL_FreeColourArray(&mesh->colours);
            if (DL_Count(mesh->normals) < n) DL_FreeVectorArray(&mesh->normals);
            mesh->appliedFlip = mesh->flip;
            M3D_Matrix axis;
            AxisOf(group, axis);
            double low[3], high[3];
            GroupExtent& e = g->model.extent;
            if (n > 0 && mesh->polygons && DL_PolygonCount(mesh->polygons) > 0 &&
                DL_VectorExtent(mesh->points, axis, low, high)) {
                for (int c = 0; c < 8; ++c)
                    for (int i = 0; i < 3; ++i) e.corners[c][i] = float((c >> i) & 1 ? high[i] : low[i]);
                e.dimension = 3;
                e.kind = 1;
            } else {
                e = GroupExtent{};
                e.dimension = -1;
                e.kind = 1;
            }
            if (!mesh->edges && mesh->polygons && n > 0) mesh->edges = DL_PolygonEdges(mesh->polygons, n);
            Mesh_UpdatePolygonStats(mesh);
            Mesh_UpdateLoadedMask(mesh);
        } catch (...) {
            Mesh_FreeArrays(mesh);
            generated = false;
        }
    }
    g->generationFlags = 0;
    if (generated) {
        Group_UpdateDeformCaches(group);
        Group_MarkParentsPlugInsDirty(Node_GetParent(group), 2);
        Notify_Post(10, 402, 0x7FFFF0FF);
        Notify_Post(12, 402, 0x7FFFFF00);
        Notify_Post(7, 0, 0x7FFFF000);
    }
    return generated;
}

// ---- Generation ---------------------------------------------------------------------------------------------

bool Group_GenerateModel(NodeHeader* group, int32_t frame, double time, double duration, int32_t* changed) {
    if (changed) *changed = 0;
    GroupElementRecord* g = Group_AsRecord(group);
    PlugInstance* instance = g ? g->plugIns : nullptr;
    if (!instance || (uint32_t(instance->flags) & kModelSwitchedOff) || !(g->full.head.flags & 1u)) return false;
    bool failed = false;
    if (instance->flags & kModelRebuild) {
        Plug_ScratchReset(instance);
        HostInstanceRecord reset{instance};
        Group_ModelHostCallback(PlugCode("RSET"), int32_t(sizeof reset), &reset);
        Plug_ScratchReset(instance);
        instance->flags &= ~int32_t(kModelRebuild);
        instance->flags |= kModelSetupDue;
    }
    bool accepted = true;
    if (instance->flags & kModelSetupDue) {
        instance->flags &= ~int32_t(kModelSetupDue);
        PlugSetmRecord values{};
        values.frameNumber = frame;
        values.frameTime = time;
        values.frameDuration = duration;
        M3D_Matrix m;
        TransformOf(group, m);
        std::memcpy(values.transform, m, sizeof values.transform);
        std::memcpy(values.blurTransform, m, sizeof values.blurTransform);
        M3D_MatNormalMatrix(m, m);
        std::memcpy(values.normalMatrix, m, sizeof values.normalMatrix);
        M3D_MatIdentity(m);
        std::memcpy(values.viewMatrix, m, sizeof values.viewMatrix);
        std::memcpy(values.viewRotation, m, sizeof values.viewRotation);
        std::memcpy(values.blurViewMatrix, m, sizeof values.blurViewMatrix);
        accepted = Plug_SetupModel(instance, values);
        failed = !accepted;
    }
    bool generated = false;
    if (accepted && (instance->flags & kModelGenerating)) {
        Plug_ApplyInfoFlags(instance);
        if (Plug_CanDo(instance, PlugCode("GENM"))) {
            for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e))
                if (GroupElementRecord* r = Group_AsRecord(e)) r->cachedMatricesWord = 0;
            const int32_t below = Node_GetHierarchy(group) ? Node_GetChildCount(group) : 0;
            failed = !Plug_GenerateModel(instance, uint32_t(below));
        }
        generated = true;
    }
    if (generated) {
        const bool hadEdges = Group_GetMesh(group) && Group_GetMesh(group)->edges;
        generated = Group_FinishGeneration(group, failed);
        if (changed && generated && !hadEdges && Group_GetMesh(group)->edges) *changed = 1;
    } else if (failed) {
        instance->flags |= kModelFailed;
    }
    return failed;
}

// ---- Creation and channels -----------------------------------------------------------------------------------
namespace {

constexpr int32_t kPlugInFolder = 3010;

void BeginPlugInChannels(NodeHeader* group) { Elem_BeginChannelDefinition(group, 11, 1, kPlugInFolder, 135, 20000); }

ChannelRecord* DetachPlugInFolder(NodeHeader* group) {
    ChannelRecord* list = Elem_GetChannels(group);
    ChannelRecord* folder = Chan_Find(list, kPlugInFolder);
    if (!folder) return nullptr;
    ChannelRecord* chain = Chan_DetachFolder(&list, folder);
    Elem_SetChannels(group, list);
    Chan_RebuildFolderCounts(list);
    return chain;
}

}  // namespace

void Group_AttachPlugIn(NodeHeader* group, PlugInstance* instance) {
    if (!Group_AsRecord(group) || !instance) return;
    instance->owner = group;
    instance->callback = Group_ModelHostCallback;
    Group_SetModelPlugIn(group, instance);
}

void Group_RebuildPlugInChannels(NodeHeader* group) {
    PlugInstance* instance = Group_GetModelPlugIn(group);
    if (!instance || !(instance->flags & kModelChannelRebuild)) return;
    ChannelRecord* old = DetachPlugInFolder(group);
    BeginPlugInChannels(group);
    const bool rebuilt = Plug_InitChannels(instance);
    Elem_EndChannelDefinition();
    instance->flags &= ~int32_t(kModelLayoutChanged);
    ChannelRecord* fresh = Chan_Find(Elem_GetChannels(group), kPlugInFolder);
    const bool same = (!old && !fresh) || (old && fresh && Chan_SameSubtreeShape(old, fresh));
    if (rebuilt && !same) {
        Chan_DestroyList(&old);
        instance->flags |= kModelLayoutChanged;
    } else if (old) {
        ChannelRecord* chain = DetachPlugInFolder(group);
        Chan_DestroyList(&chain);
        ChannelRecord* list = Elem_GetChannels(group);
        ChannelRecord* last = list;
        while (last && Chan_GetNext(last)) last = Chan_GetNext(last);
        Chan_InsertChain(&list, old, last);
        Elem_SetChannels(group, list);
        Chan_RebuildFolderCounts(list);
    }
    instance->flags &= ~int32_t(kModelChannelRebuild);
}

bool Group_HasPlugInChannels(const NodeHeader* group) {
    const ChannelRecord* folder = Chan_Find(Elem_GetChannels(group), kPlugInFolder);
    return folder && folder->descendantCount > 0;
}

NodeHeader* Group_CreateFromPlugIn(int32_t n) {
    NodeHeader* group = Elem_Create(kKindGroup);
    if (!group) return nullptr;
    PlugInstance* instance = nullptr;
    bool success = false;
    try {
        instance = Plug_CreateInstance(Plug_ModelGallery(), n, Group_ModelHostCallback, group);
        if (instance) {
            BeginPlugInChannels(group);
            if (Plug_Init(instance)) {
                Plug_ApplyInfoFlags(instance);
                if (Plug_InitChannels(instance) && Plug_RunInterface(instance)) {
                    Plug_ApplyInfoFlags(instance);
                    Group_SetModelPlugIn(group, instance);
                    success = Plug_UpdateChannels(instance);
                }
            }
            Elem_EndChannelDefinition();
        }
        if (success) {
            Group_RebuildPlugInChannels(group);
            instance->flags |= kModelSetupDue;
            FWStr<255> name;
            MacRes_GetString(name, 30009, 8);
            if (instance->path.GetNumNames() > 0) Str_ReplaceParam(name, instance->path.LastName(), 0);
            Elem_SetName(group, name);
            return group;
        }
    } catch (...) {
        success = false;
    }
    Group_SetModelPlugIn(group, nullptr);
    Elem_Free(group);
    if (instance) {
        Plug_UnlinkInstance(instance);
        Plug_FreeInstance(&instance, false);
    }
    return nullptr;
}

// ---- Marking ----------------------------------------------------------------------------------------------------

void Group_MarkPlugInDirty(NodeHeader* element, int32_t reason) {
    GroupElementRecord* g = Group_AsRecord(element);
    PlugInstance* instance = g ? g->plugIns : nullptr;
    if (!instance) return;
    const int32_t caps = instance->options;
    int32_t bit = 0;
    switch (reason) {
    case 1: bit = kModelRebuild; break;
    case 2: case 6: bit = caps & 4 ? kModelRebuild : 0; break;
    case 3: bit = caps & 1 ? kModelSetupDue : 0; break;
    case 4: bit = caps & 6 ? kModelRebuild : 0; break;
    case 5: bit = caps & 7 ? kModelRebuild : 0; break;
    default: break;
    }
    instance->flags |= bit;
}

void Group_MarkParentsPlugInsDirty(NodeHeader* element, int32_t reason) {
    for (NodeHeader* e = element; e; e = Node_GetParent(e)) Group_MarkPlugInDirty(e, reason);
}

void Group_ForgetOwner(NodeHeader* group) {
    if (!group) return;
    for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e))
        if (GroupElementRecord* g = Group_AsRecord(e); g && g->ownerGroup == group) g->ownerGroup = nullptr;
}
