// Mesh snapshots, the mesh flip and the mesh services of the scene's undo.
#include "animator/files/MeshUndo.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "animator/display/geometry/DLInterleavedArray.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/files/ModelElements.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoSnapshots.h"

namespace {

int16_t CountMode(int16_t mode) { return mode == kXferSkip ? int16_t(kXferRead) : mode; }

MeshRecord* AsMesh(NodeHeader* n) { return n && Node_GetKind(n) == kKindMesh ? reinterpret_cast<MeshRecord*>(n) : nullptr; }

}  // namespace

// ---- Geometry arrays --------------------------------------------------------------------------------

void Xfer_LinkArray(UndoStream& s, DLLinkArray** array, int16_t mode) {
    int32_t n = mode == kXferWrite && array ? DL_LinkCount(*array) : 0;
    Xfer_Int32(s, &n, CountMode(mode));
    if (mode == kXferWrite) {
        if (n <= 0) return;
        Xfer_Int32(s, &(*array)->kind, kXferWrite);
        for (int32_t i = 0; i < n; ++i) {
            DLLinkEntry& e = (*array)->Entries()[i];
            for (int32_t* w : {&e.vertexA, &e.vertexB, &e.firstPolygon, &e.secondPolygon}) Xfer_Int32(s, w, kXferWrite);
        }
        return;
    }
    if (array && mode == kXferRead) DL_FreeLinkArray(array);
    if (n <= 0) return;
    Undo_CheckCount(s, n, 16);
    int32_t kind = 0;
    Xfer_Int32(s, &kind, kXferRead);
    DLLinkArray* made = array && mode == kXferRead ? DL_NewLinkArray(n, false) : nullptr;
    if (!made) {
        s.Skip(int64_t(n) * 16);
        return;
    }
    made->kind = kind;
    made->count = n;
    try {
        for (int32_t i = 0; i < n; ++i) {
            DLLinkEntry& e = made->Entries()[i];
            for (int32_t* w : {&e.vertexA, &e.vertexB, &e.firstPolygon, &e.secondPolygon}) Xfer_Int32(s, w, kXferRead);
            e.nextLink = 0;   // the fifth word is not carried
        }
    } catch (...) {
        DL_FreeLinkArray(&made);
        throw;
    }
    *array = made;
}

void Xfer_ColourArray(UndoStream& s, DLColourArray** array, int16_t mode) {
    int32_t n = mode == kXferWrite && array ? DL_ColourCount(*array) : 0;
    Xfer_Int32(s, &n, CountMode(mode));
    if (mode == kXferWrite) {
        if (n <= 0) return;
        int32_t type = int32_t(DL_ColourTypeCode(*array) & 0xFFFF);
        Xfer_Int32(s, &type, kXferWrite);
        for (int32_t i = 0; i < n; ++i) {
            float c[4] = {};
            DL_ColourGetFloats(*array, i, c);
            for (int k : {3, 0, 1, 2}) Xfer_Float(s, &c[k], kXferWrite);
        }
        return;
    }
    if (array && mode == kXferRead) DL_FreeColourArray(array);
    if (n <= 0) return;
    Undo_CheckCount(s, n, 16);
    int32_t type = 0;
    Xfer_Int32(s, &type, kXferRead);
    if (!array || mode != kXferRead) {
        s.Skip(int64_t(n) * 16);
        return;
    }
    DLColourArray* made = DL_NewColourArray(0, 0, uint32_t(type));
    try {
        for (int32_t i = 0; i < n; ++i) {
            float c[4] = {};
            for (int k : {3, 0, 1, 2}) Xfer_Float(s, &c[k], kXferRead);
            DL_ColourAppendFloats(&made, c[0], c[1], c[2], c[3]);
        }
    } catch (...) {
        DL_FreeColourArray(&made);
        throw;
    }
    *array = made;
}

void Xfer_PolygonArray(UndoStream& s, DLPolygonArray** array, int16_t mode) {
    int32_t n = mode == kXferWrite && array ? DL_PolygonCount(*array) : 0;
    Xfer_Int32(s, &n, CountMode(mode));
    if (mode == kXferWrite) {
        if (n <= 0) return;
        DL_BuildPolygonIndex(*array);   // records are found by position through the index table
        int32_t size = DL_PolygonBytes(*array) + 28;
        Xfer_Int32(s, &size, kXferWrite);
        for (int32_t i = 0; i < n; ++i) {
            DLPolygonRecord* p = DL_PolygonAt(*array, i);
            for (uint8_t& b : p->colour) Xfer_UInt8(s, &b, kXferWrite);
            Xfer_Int32(s, &p->flags, kXferWrite);
            Xfer_Int32(s, &p->number, kXferWrite);
            for (float& f : p->normal) Xfer_Float(s, &f, kXferWrite);
            Xfer_Int32(s, &p->vertexCount, kXferWrite);
            for (int32_t v = 0; v < p->vertexCount; ++v) Xfer_Int32(s, &p->Vertices()[v], kXferWrite);
        }
        return;
    }
    if (array && mode == kXferRead) DL_FreePolygonArray(array);
    if (n <= 0) return;
    Undo_CheckCount(s, n, 28);
    int32_t size = 0;
    Xfer_Int32(s, &size, kXferRead);
    // The records are gathered as the packed image the array is made from.
    std::vector<int32_t> image;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t colour[4] = {};
        int32_t flags = 0, number = 0, count = 0;
        float normal[3] = {};
        for (uint8_t& b : colour) Xfer_UInt8(s, &b, kXferRead);
        Xfer_Int32(s, &flags, kXferRead);
        Xfer_Int32(s, &number, kXferRead);
        for (float& f : normal) Xfer_Float(s, &f, kXferRead);
        Xfer_Int32(s, &count, kXferRead);
        Undo_CheckCount(s, count, 4);
        const size_t at = image.size();
        image.resize(at + 7 + size_t(count));
        DLPolygonRecord record{flags, number, {normal[0], normal[1], normal[2]}, {colour[0], colour[1], colour[2], colour[3]}, count};
        std::memcpy(&image[at], &record, sizeof record);
        for (int32_t v = 0; v < count; ++v) Xfer_Int32(s, &image[at + 7 + size_t(v)], kXferRead);
    }
    if (!array || mode != kXferRead) return;
    *array = DL_PolygonArrayFromRecords(image.data(), int64_t(image.size() * sizeof(int32_t)), n);
}

void Xfer_VectorArray(UndoStream& s, DLVectorArray** array, int16_t mode) {
    int32_t n = mode == kXferWrite && array ? DL_Count(*array) : 0;
    Xfer_Int32(s, &n, CountMode(mode));
    if (mode == kXferWrite) {
        if (n <= 0) return;
        int32_t doubles = DL_VectorIsDouble(*array) ? 1 : 0;
        Xfer_Int32(s, &doubles, kXferWrite);
        for (int32_t i = 0; i < n; ++i) {
            double v[3] = {};
            DL_VectorGet(*array, i, v);
            for (double& c : v) Xfer_Double(s, &c, kXferWrite);
        }
        return;
    }
    if (array && mode == kXferRead) DL_FreeVectorArray(array);
    if (n <= 0) return;
    Undo_CheckCount(s, n, 24);
    int32_t doubles = 0;
    Xfer_Int32(s, &doubles, kXferRead);
    if (!array || mode != kXferRead) {
        s.Skip(int64_t(n) * 24);
        return;
    }
    DLVectorArray* made = DL_NewVectorArray(n, doubles ? kDLDoubleTriples : kDLFloatTriples);
    try {
        for (int32_t i = 0; i < n; ++i) {
            double v[3] = {};
            for (double& c : v) Xfer_Double(s, &c, kXferRead);
            DL_VectorSet(made, i, v);
        }
    } catch (...) {
        DL_FreeVectorArray(&made);
        throw;
    }
    *array = made;
}

// ---- The mesh ---------------------------------------------------------------------------------------

void Xfer_Mesh(UndoStream& s, NodeHeader* record, int16_t mode) {
    MeshRecord* m = AsMesh(record);
    if (!Xfer_BeginSection(s, mode, m != nullptr)) return;
    bool hasModel = mode == kXferWrite && m->model;
    Xfer_Bool(s, &hasModel, mode);
    if (hasModel) {
        NodeHeader* model = m->model;
        Xfer_ElementId(s, &model, mode);
        if (mode == kXferRead) m->model = model;
    }
    int32_t group = int32_t(m->groupKindWord);
    Xfer_Int32(s, &group, mode);
    m->groupKindWord = uint32_t(group);
    // The polygons' reference first, then the coordinates', then the normals', colours', texture vertices'.
    for (int slot : {kMeshSlotPolygons, kMeshSlotPoints, kMeshSlotNormals, kMeshSlotColours, kMeshSlotTexVertices}) {
        MeshChunkSlot& c = m->slots[slot];
        int32_t offset = int32_t(c.position);
        Xfer_UInt32(s, &c.tag, mode);
        Xfer_Int32(s, &offset, mode);
        Xfer_Int32(s, &c.size, mode);
        if (mode == kXferRead) c.position = uint64_t(uint32_t(offset));
    }
    bool flip = m->flip, applied = m->appliedFlip;
    Xfer_Bool(s, &flip, mode);
    Xfer_Bool(s, &applied, mode);
    m->flip = flip;
    m->appliedFlip = applied;
    for (int32_t& count : m->polygonStats) Xfer_Int32(s, &count, mode);
    Xfer_LinkArray(s, &m->edges, mode);
    Xfer_ColourArray(s, &m->colours, mode);
    Xfer_PolygonArray(s, &m->polygons, mode);
    Xfer_VectorArray(s, &m->points, mode);
    Xfer_VectorArray(s, &m->normals, mode);
    if (mode == kXferRead) Mesh_UpdateLoadedMask(m);
    Xfer_EndSection(s, mode);
}

// ---- Flip -------------------------------------------------------------------------------------------

void Mesh_SetFlip(MeshRecord* mesh, uint8_t flip) {
    if (mesh) mesh->flip = flip;
}
uint8_t Mesh_GetFlip(const MeshRecord* mesh) { return mesh ? mesh->flip : 0; }
void Mesh_ClearFlipApplied(MeshRecord* mesh) {
    if (mesh) mesh->appliedFlip = 0;
}

void Mesh_ApplyFlip(MeshRecord* mesh) {
    if (!mesh || (mesh->flip != 0) == (mesh->appliedFlip != 0)) return;
    const int32_t n = DL_PolygonCount(mesh->polygons);
    if (n > 0) DL_BuildPolygonIndex(mesh->polygons);
    for (int32_t i = 0; i < n; ++i) {
        DLPolygonRecord* p = DL_PolygonAt(mesh->polygons, i);
        std::reverse(p->Vertices(), p->Vertices() + p->vertexCount);
        for (float& f : p->normal) f = -f;
        p->flags &= ~kDLPolygonFlagReversed;
    }
    DL_NegateVectors(mesh->normals);
    mesh->appliedFlip = mesh->flip;
}

// ---- Model fields -----------------------------------------------------------------------------------

namespace {

// The model's own fields inside its body: source code, file number, the four file-information totals,
// the bounds and the model file's path.
void ModelFields(UndoStream& s, NodeHeader* e, int16_t mode) {
    ModelElementRecord* m = Model_AsRecord(e);
    const int16_t md = m ? mode : int16_t(kXferSkip);
    Xfer_Int32(s, m ? &m->sourceCode : nullptr, md);
    Xfer_Int32(s, m ? &m->fileNumber : nullptr, md);
    for (uint32_t* w : {m ? &m->pointTotal : nullptr, m ? &m->polygonTotal : nullptr, m ? &m->objectCount : nullptr,
                        m ? &m->fileWord4 : nullptr})
        Xfer_UInt32(s, w, md);
    Xfer_Bool(s, m ? &m->boundsEmpty : nullptr, md);
    for (int i = 0; i < 6; ++i) Xfer_Double(s, m ? &m->bounds[i] : nullptr, md);
    std::vector<std::string> names;
    if (m && md == kXferWrite)
        for (uint32_t i = 0; i < m->filePath.GetNumNames(); ++i) {
            const FWString& n = m->filePath.GetName(i);
            names.emplace_back(n.GetText(), n.GetLength());
        }
    Xfer_Path(s, md == kXferSkip ? nullptr : &names, md);
    if (m && md == kXferRead) {
        const uint32_t type = m->filePath.GetFileType();
        m->filePath.Clear();
        m->filePath.SetFileType(type);
        for (const std::string& n : names) m->filePath.AppendCName(n.c_str());
    }
}

}  // namespace

// ---- Install ----------------------------------------------------------------------------------------

void Mesh_InstallUndo() {
    static const SubRecordListServices kMeshes{
        [] { return Mesh_First() ? &Mesh_First()->header : static_cast<NodeHeader*>(nullptr); },
        [](NodeHeader*) { return &Mesh_New()->header; },
        [](NodeHeader* m) { Mesh_Register(AsMesh(m)); },
        [](int32_t id) { return Mesh_First() ? Node_FindById(&Mesh_First()->header, id) : static_cast<NodeHeader*>(nullptr); },
        [](NodeHeader* m) { Mesh_Delete(AsMesh(m)); },
        [](NodeHeader* m) {
            if (MeshRecord* r = AsMesh(m)) ++r->useCount;
        },
        [](NodeHeader* m) {
            if (MeshRecord* r = AsMesh(m)) r->useCount = 0;
        },
        [](const NodeHeader* m) { return int32_t(AsMesh(const_cast<NodeHeader*>(m)) ? AsMesh(const_cast<NodeHeader*>(m))->useCount : 0); },
        [](const NodeHeader* m) {
            const MeshRecord* r = AsMesh(const_cast<NodeHeader*>(m));
            return r ? r->model : static_cast<NodeHeader*>(nullptr);
        },
    };
    Undo_SetSubRecordServices(kKindMesh, &kMeshes);
    Undo_RegisterSnapshotBody(kKindMesh, Xfer_Mesh);
    Undo_SetModelLinkLookup(Model_GetLink);
    Undo_RegisterKindFields(kKindModel, ModelFields);
}
