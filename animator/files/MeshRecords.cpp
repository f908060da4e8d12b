#include "animator/files/MeshRecords.h"

#include <algorithm>

#include "animator/display/DLChunks.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/geometry/DLPolygonNormals.h"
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
    DL_FreeLinkArray(&mesh->edges);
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

MeshRecord* Mesh_TakeList() {
    MeshRecord* list = gFirstMesh;
    gFirstMesh = nullptr;
    return list;
}

void Mesh_AppendList(MeshRecord* list) {
    if (!list) return;
    if (!gFirstMesh) {
        gFirstMesh = list;
        return;
    }
    NodeHeader* last = Node_GetLast(&gFirstMesh->header);
    last->next = &list->header;
    list->header.previous = last;
}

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
        DL_FreeLinkArray(&mesh->edges);
        const MeshChunkSlot& p = s[kMeshSlotPolygons];
        if (mesh->points && p.tag != kChunkUnknownTag) {
            const int32_t pointCount = DL_Count(mesh->points);
            // The polygons' indices are bounded by the points; a normals chunk shorter than the points
            // cannot answer for every polygon, so the polygons then keep the order the file gives them.
            const DLVectorArray* normals = DL_Count(mesh->normals) >= pointCount ? mesh->normals : nullptr;
            Seek(stream, p);
            mesh->polygons = ReadPolygonChunk(stream, p, pointCount, 0);
            DL_OrientPolygons(mesh->polygons, mesh->points, normals);
            if (gPolygonDisplay) {
                mesh->edges = DL_PolygonEdges(mesh->polygons, pointCount);
            } else {
                Seek(stream, p);
                DLPolygonArray* every = ReadPolygonChunk(stream, p, pointCount, kDLAnyFacetKind);
                try {
                    DL_OrientPolygons(every, mesh->points, normals);
                    mesh->edges = DL_PolygonEdges(every, pointCount);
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
