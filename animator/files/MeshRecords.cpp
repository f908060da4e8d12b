#include "animator/files/MeshRecords.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "animator/display/DLChunks.h"
#include "animator/files/ModelElements.h"
#include "animator/files/ModelFile.h"
#include "animator/files/ProgressTexts.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/SceneList.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "framework/util/FWException.h"
#include "util/CountedStrings.h"
#include "util/StringLists.h"
#include "util/UserFeedback.h"

namespace {

MeshRecord* gFirstMesh = nullptr;
bool gPolygonDisplay = false;

constexpr int16_t kAlertList = 25102;
constexpr int16_t kNamesList = 30004;
constexpr int32_t kMissingChunkTemplate = 7;
constexpr int32_t kNoPointsNoPolygons = 108;
constexpr int32_t kNoPoints = 109;
constexpr int32_t kNoPolygons = 110;
constexpr int32_t kBusyCursor = 4000;

MeshRecord* AsMesh(NodeHeader* node) { return reinterpret_cast<MeshRecord*>(node); }

// ---- Geometry in doubles ----
struct Vec {
    double x, y, z;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
Vec Scaled(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
Vec Normalised(Vec a) {
    double l = Length(a);
    return l > 0 ? Scaled(a, 1.0 / l) : a;
}
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec PointAt(const DLVectorArray* points, int32_t i) {
    double v[3] = {0, 0, 0};
    DL_VectorGet(points, i, v);
    return {v[0], v[1], v[2]};
}

// The normal of a vertex list and the vertex its first usable corner starts from. The list is looked at
// rotated right by one place at a time while its first two edges are too short to give a direction.
Vec VertexListNormal(const int32_t* v, int32_t n, const DLVectorArray* points, int32_t* firstVertex) {
    *firstVertex = n > 0 ? v[0] : 0;
    if (n < 3) return {0, 0, 1};
    constexpr double kTiny = 1e-100;
    Vec a{}, b{};
    for (int32_t r = 0; r < n; ++r) {
        auto at = [&](int32_t k) { return v[((k - r) % n + n) % n]; };
        Vec p0 = PointAt(points, at(0)), p1 = PointAt(points, at(1)), p2 = PointAt(points, at(2));
        a = Sub(p0, p1);
        b = Sub(p0, p2);
        *firstVertex = at(0);
        if (Length(a) > kTiny && Length(b) > kTiny) break;
    }
    return Normalised(Cross(Normalised(a), Normalised(b)));
}

void StoreNormal(DLPolygonArray* polygons, int32_t i, Vec n) {
    const float f[3] = {float(n.x), float(n.y), float(n.z)};
    DL_PolygonSetNormal(polygons, i, f);
}

DLVectorArray* ReadPointChunk(Strm_Stream& stream, const MeshChunkSlot& slot) {
    if (slot.tag == kFactPoints) return DL_ReadFloatTriples(stream, slot.size);
    if (slot.tag == kFactDoublePoints) return DL_ReadDoubleTriples(stream, slot.size);
    if (slot.tag == kFactExtendedPoints) return DL_ReadExtendedTriples(stream, slot.size);
    return nullptr;
}

DLPolygonArray* ReadPolygonChunk(Strm_Stream& stream, const MeshChunkSlot& slot, int32_t pointCount, int32_t filter) {
    if (slot.tag == kFactElements) return DL_ReadFacetRecords(stream, slot.size, pointCount, filter);
    if (slot.tag == kFactSurfaces) return DL_ReadFixedFacetRecords(stream, slot.size, pointCount);
    return nullptr;
}

void Seek(Strm_Stream& stream, const MeshChunkSlot& slot) {
    User_SpinCursor();
    stream.SetPosition(slot.position);
}

bool UsesModel(const MeshRecord* mesh, const NodeHeader* model) { return mesh->model == model && !mesh->outOfUse; }

uint32_t LowestBit(uint32_t request) { return request & (~request + 1); }

bool SlotOfBitIsNull(const MeshRecord* m, uint32_t bit) {
    switch (bit) {
    case kMeshPoints: return !m->points;
    case kMeshEdges: return !m->edges;
    case kMeshPolygons: return !m->polygons;
    case kMeshNormals: return !m->normals;
    case kMeshColours: return !m->colours;
    case kMeshTexVertices: return !m->texVertices;
    default: return false;   // bits 6 and 7 name no array
    }
}

bool NeedsMissing(const MeshRecord* m, uint32_t request) { return SlotOfBitIsNull(m, LowestBit(request)); }
bool NeedsUnloaded(const MeshRecord* m, uint32_t request) { return (request & ~m->loadedMask & 0x3F) != 0; }

template <class Needs>
int64_t LoadMeshes(NodeHeader* model, uint32_t request, int64_t progress, Needs needs, bool onlyNeeding) {
    bool any = false;
    for (MeshRecord* m = gFirstMesh; m && !any; m = Mesh_Next(m)) any = UsesModel(m, model) && needs(m);
    if (!any) return progress;
    FS_Path path;
    Model_GetFilePath(model, path);
    Strm_FileStream stream(path, kStrm_Read);   // read-only: a missing file is never created
    for (MeshRecord* m = gFirstMesh; m; m = Mesh_Next(m)) {
        if (!UsesModel(m, model) || (onlyNeeding && !needs(m))) continue;
        User_SpinCursor();
        User_SetProgress(uint64_t(progress++));
        Mesh_LoadArrays(stream, request & ~m->loadedMask, m);
        Mesh_UpdateLoadedMask(m);
    }
    return progress;
}

template <class Count, class Load>
void LoadUnderProgress(NodeHeader* model, Count count, Load load) {
    int64_t total = 0;
    if (model) total = count(model);
    else
        for (NodeHeader* e = Scene_FirstOfKind(kKindModel); e; e = Scene_NextOfKind(e)) total += count(e);
    if (total < 1) return;
    User_ProgressStep step(ListString(25109, 21), ListString(25108, 12), 0, ClampToInt32(total));
    User_Cursor cursor(kBusyCursor, 120);
    int64_t progress = 0;
    if (model) load(model, progress);
    else
        for (NodeHeader* e = Scene_FirstOfKind(kKindModel); e; e = Scene_NextOfKind(e)) progress = load(e, progress);
}

} // namespace

// ---- Records and the mesh list ------------------------------------------------------------------------
MeshRecord* Mesh_New() {
    auto* mesh = new MeshRecord{};
    Node_Init(&mesh->header, kKindMesh, kCategorySubRecord);
    for (MeshChunkSlot& slot : mesh->slots) slot = {kChunkUnknownTag, 0, 0};
    return mesh;
}

void Mesh_SetModel(MeshRecord* mesh, NodeHeader* model, uint32_t kindWord) {
    if (!mesh) return;
    mesh->model = model;
    mesh->groupKindWord = kindWord;
}

void Mesh_SetSlot(MeshRecord* mesh, int32_t slot, uint32_t tag, uint64_t position, int32_t size) {
    if (!mesh || slot < 0 || slot >= kMeshSlotCount) return;
    mesh->slots[slot] = {tag, position, size};
}

bool Mesh_SlotDiffers(const MeshRecord* mesh, int32_t slot, uint32_t tag, int32_t size) {
    if (!mesh || slot < 0 || slot >= kMeshSlotCount) return false;
    return mesh->slots[slot].tag != tag || mesh->slots[slot].size != size;
}

bool Mesh_KindWordDiffers(const MeshRecord* mesh, uint32_t kindWord) { return mesh && mesh->groupKindWord != kindWord; }

void Mesh_Register(MeshRecord* mesh) {
    if (!mesh) return;
    if (!gFirstMesh) {
        Node_ClearLinks(&mesh->header);
        gFirstMesh = mesh;
        return;
    }
    Node_InsertAfter(Node_GetLast(&gFirstMesh->header), &mesh->header);
}

void Mesh_FreeArrays(MeshRecord* mesh) {
    if (!mesh) return;
    Mesh_FreeEdgeList(&mesh->edges);
    DL_FreeColourArray(&mesh->colours);
    DL_FreePolygonArray(&mesh->polygons);
    DL_FreeVectorArray(&mesh->normals);
    DL_FreeVectorArray(&mesh->points);
    DL_FreeVectorArray(&mesh->texVertices);
    mesh->appliedFlip = 0;
}

void Mesh_UpdateLoadedMask(MeshRecord* mesh) {
    if (!mesh) return;
    if (mesh->points) mesh->loadedMask |= kMeshPoints;
    if (mesh->edges) mesh->loadedMask |= kMeshEdges;
    if (mesh->polygons) mesh->loadedMask |= kMeshPolygons;
    if (mesh->normals) mesh->loadedMask |= kMeshNormals;
    if (mesh->colours) mesh->loadedMask |= kMeshColours;
    if (mesh->texVertices) mesh->loadedMask |= kMeshTexVertices;
}

void Mesh_UpdatePolygonStats(MeshRecord* mesh) {
    if (!mesh || !mesh->polygons) return;
    int32_t stats[4] = {0, 0, 0, 0};
    const int32_t count = DL_PolygonCount(mesh->polygons);
    for (int32_t i = 0; i < count; ++i) {
        switch (DL_PolygonVertexCount(mesh->polygons, i)) {
        case 2: ++stats[0]; break;
        case 1: ++stats[1]; break;
        case 3: ++stats[2]; break;
        case 4: ++stats[3]; break;
        default: break;
        }
    }
    std::copy(stats, stats + 4, mesh->polygonStats);
}

void Mesh_Delete(MeshRecord* mesh) {
    if (!mesh) return;
    bool registered = false;
    for (MeshRecord* m = gFirstMesh; m; m = Mesh_Next(m)) registered = registered || m == mesh;
    if (registered) {
        NodeHeader* head = Node_Remove(&gFirstMesh->header, &mesh->header);
        gFirstMesh = AsMesh(head);
    }
    Mesh_FreeArrays(mesh);
    delete mesh;
}

MeshRecord* Mesh_First() { return gFirstMesh; }
MeshRecord* Mesh_Next(const MeshRecord* mesh) { return mesh ? AsMesh(mesh->header.next) : nullptr; }

int32_t Mesh_Count() { return gFirstMesh ? Node_Count(&gFirstMesh->header) : 0; }

void Mesh_DeleteAll() {
    while (gFirstMesh) Mesh_Delete(gFirstMesh);
}

void Mesh_DeleteOfModel(const NodeHeader* model) {
    for (MeshRecord* m = gFirstMesh; m;) {
        MeshRecord* next = Mesh_Next(m);
        if (m->model == model) Mesh_Delete(m);
        m = next;
    }
}

MeshRecord* Group_GetMesh(const NodeHeader* group) { return AsMesh(Node_GetAttachment(group, kAttachMesh)); }
void Group_SetMesh(NodeHeader* group, MeshRecord* mesh) { Node_SetAttachment(group, mesh ? &mesh->header : nullptr, kAttachMesh); }

// ---- Geometry helpers -----------------------------------------------------------------------------------
void Mesh_PolygonNormal(const DLPolygonArray* polygons, int32_t i, const DLVectorArray* points, float out[3]) {
    int32_t first = 0;
    Vec n = VertexListNormal(DL_PolygonVertices(polygons, i), DL_PolygonVertexCount(polygons, i), points, &first);
    out[0] = float(n.x), out[1] = float(n.y), out[2] = float(n.z);
}

DLPolygonArray* Mesh_OrientPolygons(DLPolygonArray* polygons, const DLVectorArray* points, const DLVectorArray* normals) {
    const int32_t count = DL_PolygonCount(polygons);
    std::vector<Vec> found(static_cast<size_t>(count));
    std::vector<bool> turn(size_t(count), false);
    bool anyTurned = false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t n = DL_PolygonVertexCount(polygons, i);
        int32_t first = 0;
        found[size_t(i)] = VertexListNormal(DL_PolygonVertices(polygons, i), n, points, &first);
        if (!normals || n < 3 || first >= DL_Count(normals)) continue;
        Vec v = PointAt(normals, first);
        Vec f = found[size_t(i)];
        if (f.x * v.x + f.y * v.y + f.z * v.z < 0) turn[size_t(i)] = anyTurned = true;
    }
    if (!anyTurned) {
        for (int32_t i = 0; i < count; ++i) StoreNormal(polygons, i, found[size_t(i)]);
        return polygons;
    }
    // The list has no way to reorder a polygon in place: a turned polygon is written anew, reversed, with
    // the normal of its new vertex order.
    DLPolygonArray* rebuilt = DL_NewPolygonArray();
    try {
        std::vector<int32_t> reversed;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t n = DL_PolygonVertexCount(polygons, i);
            const int32_t* v = DL_PolygonVertices(polygons, i);
            reversed.assign(v, v + n);
            if (turn[size_t(i)]) std::reverse(reversed.begin(), reversed.end());
            DL_PolygonAppend(rebuilt, reversed.data(), n, DL_PolygonColourAt(polygons, i));
            StoreNormal(rebuilt, i, turn[size_t(i)] ? Scaled(found[size_t(i)], -1.0) : found[size_t(i)]);
        }
    } catch (...) {
        DL_FreePolygonArray(&rebuilt);
        throw;
    }
    DL_FreePolygonArray(&polygons);
    return rebuilt;
}

DLVectorArray* Mesh_SmoothVertexNormals(const DLVectorArray* points, DLPolygonArray* polygons) {
    if (!points || !polygons) return nullptr;
    const int32_t n = DL_Count(points);
    std::vector<Vec> sums(size_t(n), Vec{0, 0, 0});
    std::vector<uint32_t> uses(size_t(n), 0);
    const int32_t count = DL_PolygonCount(polygons);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t k = DL_PolygonVertexCount(polygons, i);
        if (k <= 2) continue;
        float f[3];
        Mesh_PolygonNormal(polygons, i, points, f);
        DL_PolygonSetNormal(polygons, i, f);
        const int32_t* v = DL_PolygonVertices(polygons, i);
        for (int32_t j = 0; j < k; ++j) {
            if (v[j] < 0 || v[j] >= n) continue;
            Vec& s = sums[size_t(v[j])];
            s.x += f[0], s.y += f[1], s.z += f[2];
            ++uses[size_t(v[j])];
        }
    }
    DLVectorArray* result = DL_NewVectorArray(n, kDLDoubleTriples);
    for (int32_t p = 0; p < n; ++p) {
        Vec s = Scaled(sums[size_t(p)], 1.0 / (uses[size_t(p)] ? uses[size_t(p)] : 1));
        double squared = s.x * s.x + s.y * s.y + s.z * s.z;
        if (squared > 0) s = Scaled(s, 1.0 / std::sqrt(squared));
        const double out[3] = {s.x, s.y, s.z};
        DL_VectorSet(result, p, out);
    }
    return result;
}

MeshEdgeList* Mesh_BuildEdgeList(const DLPolygonArray* polygons) {
    const int32_t count = DL_PolygonCount(polygons);
    if (count == 0) return nullptr;
    auto* list = new MeshEdgeList;
    std::map<std::pair<int32_t, int32_t>, size_t> index;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t n = DL_PolygonVertexCount(polygons, i);
        const int32_t* v = DL_PolygonVertices(polygons, i);
        for (int32_t j = 0; j < n; ++j) {
            int32_t a = v[j], b = v[(j + 1) % n];
            if (a > b) std::swap(a, b);
            auto [at, added] = index.try_emplace({a, b}, list->edges.size());
            if (added) list->edges.push_back({a, b, i + 1, 0});
            else if (list->edges[at->second].secondPolygon == 0) list->edges[at->second].secondPolygon = i + 1;
        }
    }
    return list;
}

void Mesh_FreeEdgeList(MeshEdgeList** edges) {
    if (!edges) return;
    delete *edges;
    *edges = nullptr;
}

// ---- Loading --------------------------------------------------------------------------------------------
void Mesh_SetPolygonDisplayPreference(bool on) { gPolygonDisplay = on; }
bool Mesh_GetPolygonDisplayPreference() { return gPolygonDisplay; }

void Mesh_LoadArrays(Strm_Stream& stream, uint32_t request, MeshRecord* mesh) {
    if (!mesh) return;
    const MeshChunkSlot* s = mesh->slots;
    if (request & kMeshPoints) {
        DL_FreeVectorArray(&mesh->points);
        if (s[kMeshSlotPoints].tag != kChunkUnknownTag) {
            Seek(stream, s[kMeshSlotPoints]);
            mesh->points = ReadPointChunk(stream, s[kMeshSlotPoints]);
        }
    }
    if (request & kMeshNormals) {
        DL_FreeVectorArray(&mesh->normals);
        if (s[kMeshSlotNormals].tag == kFactNormals) {
            Seek(stream, s[kMeshSlotNormals]);
            mesh->normals = DL_ReadNormals(stream, s[kMeshSlotNormals].size);
        }
    }
    if (request & kMeshTexVertices) {
        DL_FreeVectorArray(&mesh->texVertices);
        if (s[kMeshSlotTexVertices].tag == kFactTexVertices) {
            Seek(stream, s[kMeshSlotTexVertices]);
            mesh->texVertices = DL_ReadFloatTriples(stream, s[kMeshSlotTexVertices].size);
        }
    }
    if (request & kMeshColours) {
        DL_FreeColourArray(&mesh->colours);
        const MeshChunkSlot& c = s[kMeshSlotColours];
        if (c.tag == kFactColours || c.tag == kFactPackedColours) {
            Seek(stream, c);
            mesh->colours = c.tag == kFactColours ? DL_ReadColours(stream, c.size) : DL_ReadPackedColours(stream, c.size);
        }
    }
    if (request & (kMeshPolygons | kMeshEdges)) {
        DL_FreePolygonArray(&mesh->polygons);
        Mesh_FreeEdgeList(&mesh->edges);
        const MeshChunkSlot& p = s[kMeshSlotPolygons];
        if (mesh->points && p.tag != kChunkUnknownTag) {
            const int32_t pointCount = DL_Count(mesh->points);
            Seek(stream, p);
            mesh->polygons = ReadPolygonChunk(stream, p, pointCount, 0);
            mesh->polygons = Mesh_OrientPolygons(mesh->polygons, mesh->points, mesh->normals);
            if (gPolygonDisplay) {
                mesh->edges = Mesh_BuildEdgeList(mesh->polygons);
            } else {
                Seek(stream, p);
                DLPolygonArray* every = ReadPolygonChunk(stream, p, pointCount, kDLAnyFacetKind);
                try {
                    every = Mesh_OrientPolygons(every, mesh->points, mesh->normals);
                    mesh->edges = Mesh_BuildEdgeList(every);
                } catch (...) {
                    DL_FreePolygonArray(&every);
                    throw;
                }
                DL_FreePolygonArray(&every);
            }
        }
    }
    Mesh_UpdatePolygonStats(mesh);
}

int64_t Model_LoadMissingArrays(NodeHeader* model, uint32_t request, int64_t progress) {
    return LoadMeshes(model, request, progress, [&](const MeshRecord* m) { return NeedsMissing(m, request); }, false);
}

int64_t Model_LoadUnloadedArrays(NodeHeader* model, uint32_t request, int64_t progress) {
    return LoadMeshes(model, request, progress, [&](const MeshRecord* m) { return NeedsUnloaded(m, request); }, true);
}

int32_t Model_CountMissing(const NodeHeader* model, uint32_t request) {
    int32_t n = 0;
    for (MeshRecord* m = gFirstMesh; m; m = Mesh_Next(m)) n += UsesModel(m, model) && NeedsMissing(m, request);
    return n;
}

int32_t Model_CountUnloaded(const NodeHeader* model, uint32_t request) {
    int32_t n = 0;
    for (MeshRecord* m = gFirstMesh; m; m = Mesh_Next(m)) n += UsesModel(m, model) && NeedsUnloaded(m, request);
    return n;
}

void Geom_LoadMissing(NodeHeader* model, uint32_t request) {
    if (request < 1) return;
    User_Progress section(ListString(25107, 10), 120);
    LoadUnderProgress(
        model, [&](NodeHeader* m) { return Model_CountMissing(m, request); },
        [&](NodeHeader* m, int64_t progress) { return Model_LoadMissingArrays(m, request, progress); });
}

void Geom_LoadUnloaded(NodeHeader* model, uint32_t request, bool forceAll) {
    if (request < 1) return;
    if (forceAll)
        for (MeshRecord* m = gFirstMesh; m; m = Mesh_Next(m))
            if (!model || m->model == model) m->loadedMask = 0;
    LoadUnderProgress(
        model, [&](NodeHeader* m) { return Model_CountUnloaded(m, request); },
        [&](NodeHeader* m, int64_t progress) { return Model_LoadUnloadedArrays(m, request, progress); });
}

// ---- The geometry check ---------------------------------------------------------------------------------
bool Model_CheckGeometryChunks(const NodeHeader* model) {
    for (NodeHeader* g = Scene_FirstOfKind(kKindGroup); g; g = Scene_NextOfKind(g)) {
        const MeshRecord* mesh = Group_GetMesh(g);
        if (!mesh || !Model_IsUsedBy(model, g)) continue;
        const bool noPoints = mesh->slots[kMeshSlotPoints].tag == kChunkUnknownTag;
        const bool noPolygons = mesh->slots[kMeshSlotPolygons].tag == kChunkUnknownTag;
        if (!noPoints && !noPolygons) continue;
        FWStr<255> what, message, groupName, modelName;
        MacRes_GetString(what, kAlertList, noPoints && noPolygons ? kNoPointsNoPolygons : noPoints ? kNoPoints : kNoPolygons);
        MacRes_GetString(message, kNamesList, kMissingChunkTemplate);
        Elem_GetName(g, groupName);
        Elem_GetName(model, modelName);
        Str_ReplaceParam(message, what, 0);
        Str_ReplaceParam(message, groupName, 1);
        Str_ReplaceParam(message, modelName, 2);
        FW_ShowAlertSentence(message.GetText());
        return false;
    }
    return true;
}
