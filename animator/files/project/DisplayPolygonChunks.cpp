#include "animator/files/project/DisplayPolygonChunks.h"

#include <algorithm>
#include <vector>

#include "animator/display/geometry/DLLinkArray.h"
#include "animator/files/ElementBlocks.h"
#include "animator/files/ModelElements.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "util/UserFeedback.h"

namespace {

constexpr uint32_t kMeshList = FourCC("dpll");
constexpr uint32_t kMeshForm = FourCC("dply");
constexpr uint32_t kVectorHeaderBytes = 24;
constexpr uint32_t kColourHeaderBytes = 20;
constexpr uint32_t kPolygonHeaderBytes = 28;
constexpr uint32_t kLinkHeaderBytes = 12;
constexpr uint32_t kLinkEntryBytes = 20;

bool gStoreGeometry = false;

[[noreturn]] void Damaged(Strm_Stream& stream, const char* reason) { throw ChunkFormatX(0, stream.GetPosition(), reason); }

uint64_t Left(Strm_Stream& stream) {
    const uint64_t size = stream.GetSize(), position = stream.GetPosition();
    return size > position ? size - position : 0;
}

void Spin(Strm_Stream& stream) {
    User_SpinCursor();
    User_SetProgress(stream.GetPosition());
}

// The arrays a mesh holds, as the loaded-mask bits name them.
void MarkLoaded(MeshRecord* mesh) {
    mesh->loadedMask = 0;
    Mesh_UpdateLoadedMask(mesh);
}

template <class Write>
void ArrayChunk(Strm_Stream& s, uint32_t tag, uint32_t sizeWord, Write write) {
    Chunk_BeginChunk(s, tag);
    Strm_WriteUInt32(s, sizeWord);
    write();
    Chunk_EndForm(s);
}

// Every polygon and edge index must name a point; anything else is a damaged record.
bool IndicesInside(const MeshRecord* mesh) {
    const int32_t points = DL_Count(mesh->points);
    const int32_t count = DL_PolygonCount(mesh->polygons);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t n = DL_PolygonVertexCount(mesh->polygons, i);
        const int32_t* v = DL_PolygonVertices(mesh->polygons, i);
        for (int32_t k = 0; k < n; ++k)
            if (v[k] < 0 || v[k] >= points) return false;
    }
    for (int32_t i = 0; i < DL_LinkCount(mesh->edges); ++i) {
        const DLLinkEntry& e = mesh->edges->Entries()[i];
        if (e.vertexA < 0 || e.vertexA >= points || e.vertexB < 0 || e.vertexB >= points) return false;
    }
    const int32_t perPoint[] = {DL_Count(mesh->normals), DL_Count(mesh->texVertices), DL_ColourCount(mesh->colours)};
    for (int32_t n : perPoint)
        if (n != 0 && n != points) return false;
    return true;
}

} // namespace

bool Prj_StoredArraysUsable(int32_t version, int32_t layout) { return version == kPrjArraysVersion && layout == 0; }

void Prj_SetStoreGeometry(bool on) { gStoreGeometry = on; }
bool Prj_GetStoreGeometry() { return gStoreGeometry; }

void Prj_NumberMeshRecords() {
    int32_t n = 0;
    for (MeshRecord* m = Mesh_First(); m; m = Mesh_Next(m)) m->recordNumber = ++n;
}

int32_t Prj_MeshRecordNumber(const MeshRecord* mesh) { return mesh ? mesh->recordNumber : 0; }

MeshRecord* Prj_MeshRecordOfNumber(int32_t number) {
    for (MeshRecord* m = Mesh_First(); m && number > 0; m = Mesh_Next(m))
        if (m->recordNumber == number) return m;
    return nullptr;
}

int32_t Prj_StoredModelNumber(const MeshRecord* mesh) { return mesh ? mesh->storedModelNumber : 0; }

void Prj_RestoreMeshModels() {
    for (MeshRecord* m = Mesh_First(); m; m = Mesh_Next(m)) {
        if (m->storedModelNumber <= 0) continue;
        NodeHeader* model = nullptr;
        for (NodeHeader* e = Scene_FirstOfKind(kKindModel); e && !model; e = Scene_NextOfKind(e))
            if (Model_GetFileNumber(e) == m->storedModelNumber) model = e;
        m->model = model;
        m->storedModelNumber = 0;
    }
}

// ---- Array bodies ---------------------------------------------------------------------------------------
uint32_t Prj_VectorArraySizeWord(const DLVectorArray* array) {
    return uint32_t(DL_Count(array)) * (DL_VectorIsDouble(array) ? 24u : 12u) + kVectorHeaderBytes;
}

void Prj_WriteVectorArray(Strm_Stream& s, const DLVectorArray* array) {
    const bool doubles = DL_VectorIsDouble(array);
    const int32_t n = DL_Count(array);
    Strm_WriteUInt32(s, doubles ? 1 : 0);
    Strm_WriteUInt32(s, uint32_t(n));
    for (int32_t i = 0; i < n; ++i) {
        User_SpinCursor();
        double v[3];
        DL_VectorGet(array, i, v);
        for (double c : v) doubles ? Strm_WriteFloat64(s, c) : Strm_WriteFloat32(s, float(c));
    }
}

DLVectorArray* Prj_ReadVectorArray(Strm_Stream& s, uint32_t sizeWord) {
    if (Left(s) < 8) Damaged(s, "vector array cut short");
    const uint32_t flag = Strm_ReadUInt32(s), count = Strm_ReadUInt32(s);
    if (flag > 1) Damaged(s, "vector array of an unknown storage");
    const uint64_t element = flag ? 24 : 12;
    if (uint64_t(count) * element + kVectorHeaderBytes != sizeWord) Damaged(s, "vector count does not match its size word");
    if (uint64_t(count) * element > Left(s)) Damaged(s, "vector array runs past its chunk");
    DLVectorArray* array = DL_NewVectorArray(int32_t(count), flag ? kDLDoubleTriples : kDLFloatTriples);
    for (uint32_t i = 0; i < count; ++i) {
        Spin(s);
        double v[3];
        for (double& c : v) c = flag ? Strm_ReadFloat64(s) : double(Strm_ReadFloat32(s));
        DL_VectorSet(array, int32_t(i), v);
    }
    return array;
}

uint32_t Prj_ColourArraySizeWord(const DLColourArray* array) { return uint32_t(DL_ColourCount(array)) * 16u + kColourHeaderBytes; }

void Prj_WriteColourArray(Strm_Stream& s, const DLColourArray* array) {
    const int32_t n = DL_ColourCount(array);
    Strm_WriteUInt32(s, DL_ColourTypeCode(array) & 0xFFFF);
    Strm_WriteUInt32(s, uint32_t(n));
    for (int32_t i = 0; i < n; ++i) {
        User_SpinCursor();
        float c[4];
        DL_ColourGetFloats(array, i, c);
        Strm_WriteFloat32(s, c[3]);   // the fourth component first
        for (int k = 0; k < 3; ++k) Strm_WriteFloat32(s, c[k]);
    }
}

DLColourArray* Prj_ReadColourArray(Strm_Stream& s, uint32_t sizeWord) {
    if (Left(s) < 8) Damaged(s, "colour array cut short");
    const uint32_t type = Strm_ReadUInt32(s), count = Strm_ReadUInt32(s);
    if (uint64_t(count) * 16 + kColourHeaderBytes != sizeWord) Damaged(s, "colour count does not match its size word");
    if (uint64_t(count) * 16 > Left(s)) Damaged(s, "colour array runs past its chunk");
    DLColourArray* array = DL_NewColourArray(0, 0, type & 0xFFFF);
    try {
        DL_ColourReserve(&array, int32_t(count));
        for (uint32_t i = 0; i < count; ++i) {
            Spin(s);
            float c[4];
            const float fourth = Strm_ReadFloat32(s);
            for (int k = 0; k < 3; ++k) c[k] = Strm_ReadFloat32(s);
            DL_ColourAppendFloats(&array, c[0], c[1], c[2], fourth);
        }
    } catch (...) {
        DL_FreeColourArray(&array);
        throw;
    }
    return array;
}

uint32_t Prj_PolygonArraySizeWord(const DLPolygonArray* array) {
    uint64_t bytes = kPolygonHeaderBytes;
    const int32_t n = DL_PolygonCount(array);
    for (int32_t i = 0; i < n; ++i) bytes += 28 + 4 * uint64_t(DL_PolygonVertexCount(array, i));
    return uint32_t(bytes);
}

void Prj_WritePolygonArray(Strm_Stream& s, const DLPolygonArray* array) {
    const int32_t n = DL_PolygonCount(array);
    Strm_WriteUInt32(s, uint32_t(n));
    for (int32_t i = 0; i < n; ++i) {
        User_SpinCursor();
        const DLPolygonColour c = DL_PolygonColourAt(array, i);
        const uint8_t bytes[4] = {c.red, c.green, c.blue, c.fourth};
        s.Write(bytes, 4);
        Strm_WriteUInt32(s, 0);               // word 0: no flag is kept with a project
        Strm_WriteUInt32(s, uint32_t(i + 1)); // word 1: the polygon's number
        float normal[3];
        DL_PolygonNormal(array, i, normal);
        for (float f : normal) Strm_WriteFloat32(s, f);
        const int32_t k = DL_PolygonVertexCount(array, i);
        const int32_t* v = DL_PolygonVertices(array, i);
        Strm_WriteUInt32(s, uint32_t(k));
        for (int32_t j = 0; j < k; ++j) Strm_WriteUInt32(s, uint32_t(v[j]));
    }
}

DLPolygonArray* Prj_ReadPolygonArray(Strm_Stream& s, uint32_t sizeWord) {
    if (sizeWord < kPolygonHeaderBytes || Left(s) < 4) Damaged(s, "polygon array cut short");
    uint64_t data = sizeWord - kPolygonHeaderBytes;   // what the size word leaves for the polygons
    const uint32_t count = Strm_ReadUInt32(s);
    if (uint64_t(count) * 28 > data || uint64_t(count) * 28 > Left(s)) Damaged(s, "polygon count does not match its size word");
    DLPolygonArray* array = DL_NewPolygonArray();
    try {
        std::vector<int32_t> vertices;
        for (uint32_t i = 0; i < count; ++i) {
            Spin(s);
            uint8_t bytes[4];
            s.Read(bytes, 4);
            Strm_ReadUInt32(s);   // word 0
            Strm_ReadUInt32(s);   // word 1: numbers are given anew
            float normal[3];
            for (float& f : normal) f = Strm_ReadFloat32(s);
            const uint32_t n = Strm_ReadUInt32(s);
            const uint64_t record = 28 + 4 * uint64_t(n);
            if (record > data || 4 * uint64_t(n) > Left(s)) Damaged(s, "polygon runs past its size word");
            data -= record;
            vertices.resize(n);
            for (int32_t& v : vertices) v = int32_t(Strm_ReadUInt32(s));
            DL_PolygonAppend(array, vertices.data(), int32_t(n), {bytes[0], bytes[1], bytes[2], bytes[3]});
            DL_PolygonSetNormal(array, int32_t(i), normal);
        }
        if (data != 0) Damaged(s, "polygon data does not fill its size word");
    } catch (...) {
        DL_FreePolygonArray(&array);
        throw;
    }
    return array;
}

uint32_t Prj_LinkArraySizeWord(const DLLinkArray* edges) {
    return uint32_t(DL_LinkCount(edges)) * kLinkEntryBytes + kLinkHeaderBytes;
}

void Prj_WriteLinkArray(Strm_Stream& s, const DLLinkArray* edges) {
    const int32_t n = DL_LinkCount(edges);
    Strm_WriteUInt32(s, edges ? uint32_t(edges->kind) : 0);
    Strm_WriteUInt32(s, uint32_t(n));
    for (int32_t i = 0; i < n; ++i) {
        User_SpinCursor();
        const DLLinkEntry& e = edges->Entries()[i];
        for (int32_t w : {e.vertexA, e.vertexB, e.firstPolygon, e.secondPolygon}) Strm_WriteUInt32(s, uint32_t(w));
    }
}

DLLinkArray* Prj_ReadLinkArray(Strm_Stream& s, uint32_t sizeWord) {
    if (Left(s) < 8) Damaged(s, "edge list cut short");
    const int32_t kind = int32_t(Strm_ReadUInt32(s));
    const uint32_t count = Strm_ReadUInt32(s);
    if (uint64_t(count) * kLinkEntryBytes + kLinkHeaderBytes != sizeWord) Damaged(s, "edge count does not match its size word");
    if (uint64_t(count) * 16 > Left(s)) Damaged(s, "edge list runs past its chunk");
    DLLinkArray* edges = DL_NewLinkArray(int32_t(count), false);
    try {
        edges->kind = kind;
        for (uint32_t i = 0; i < count; ++i) {
            Spin(s);
            DLLinkEntry& e = edges->Entries()[i];
            e.vertexA = int32_t(Strm_ReadUInt32(s));
            e.vertexB = int32_t(Strm_ReadUInt32(s));
            e.firstPolygon = int32_t(Strm_ReadUInt32(s));
            e.secondPolygon = int32_t(Strm_ReadUInt32(s));
            e.nextLink = -1;   // the chains exist only while an edge list is being built
        }
    } catch (...) {
        DL_FreeLinkArray(&edges);
        throw;
    }
    return edges;
}

// ---- Records --------------------------------------------------------------------------------------------
void Prj_WriteMeshRecord(Strm_Stream& s, MeshRecord* mesh) {
    ChunkWriter form;
    form.OpenForm(s, kMeshForm);
    Chunk_WriteHeader(s, FourCC("vers"), 4);
    Strm_WriteUInt32(s, kPrjArraysVersion);
    Chunk_WriteHeader(s, FourCC("pfrm"), 4);
    Strm_WriteUInt32(s, 0);
    if (mesh->model) {
        Chunk_WriteHeader(s, FourCC("flst"), 4);
        Strm_WriteUInt32(s, uint32_t(Model_GetFileNumber(mesh->model)));
    }
    Chunk_WriteHeader(s, FourCC("dlst"), 4);
    Strm_WriteUInt32(s, uint32_t(mesh->recordNumber));
    // The group's kind word and the first four chunk slots (points, polygons, normals, colours).
    DisplayFileInfoRecord info{};
    info.word = mesh->groupKindWord;
    for (int i = 0; i < 4; ++i) {
        info.triples[i][0] = mesh->slots[i].tag;
        info.triples[i][1] = uint32_t(mesh->slots[i].position);
        info.triples[i][2] = uint32_t(mesh->slots[i].size);
    }
    Chunk_BeginChunk(s, FourCC("dfif"));
    Prj_SerializeDisplayFileInfo(s, info, kDisplayFileInfoBytes, kBlockWrite);
    Chunk_EndForm(s);
    Chunk_WriteHeader(s, FourCC("cont"), 20);
    Strm_WriteUInt32(s, 1);
    for (int i : {1, 0, 2, 3}) Strm_WriteUInt32(s, uint32_t(mesh->polygonStats[i]));
    Chunk_WriteHeader(s, FourCC("rvsl"), 4);
    Strm_WriteUInt32(s, mesh->flip ? 1 : 0);
    if (gStoreGeometry) {
        if (mesh->points) ArrayChunk(s, FourCC("cord"), Prj_VectorArraySizeWord(mesh->points), [&] { Prj_WriteVectorArray(s, mesh->points); });
        if (mesh->normals) ArrayChunk(s, FourCC("norm"), Prj_VectorArraySizeWord(mesh->normals), [&] { Prj_WriteVectorArray(s, mesh->normals); });
        if (mesh->texVertices)
            ArrayChunk(s, FourCC("mapv"), Prj_VectorArraySizeWord(mesh->texVertices), [&] { Prj_WriteVectorArray(s, mesh->texVertices); });
        if (mesh->colours) ArrayChunk(s, FourCC("clor"), Prj_ColourArraySizeWord(mesh->colours), [&] { Prj_WriteColourArray(s, mesh->colours); });
        if (mesh->polygons)
            ArrayChunk(s, FourCC("poly"), Prj_PolygonArraySizeWord(mesh->polygons), [&] { Prj_WritePolygonArray(s, mesh->polygons); });
        if (mesh->edges) ArrayChunk(s, FourCC("edge"), Prj_LinkArraySizeWord(mesh->edges), [&] { Prj_WriteLinkArray(s, mesh->edges); });
    }
    form.Close();
}

void Prj_ReadMeshRecord(Strm_Stream& stream, MeshRecord* mesh, int64_t size) {
    int32_t version = kPrjArraysVersion, layout = 0;
    uint8_t flip = 0;
    try {
        Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
            if (it.tag == kChunkForm) return;
            switch (it.tag) {
            case FourCC("vers"): version = int32_t(Strm_ReadUInt32(body)); break;
            case FourCC("pfrm"): layout = int32_t(Strm_ReadUInt32(body)); break;
            case FourCC("rvsl"): flip = Strm_ReadUInt32(body) == 1; break;
            case FourCC("flst"): mesh->storedModelNumber = int32_t(Strm_ReadUInt32(body)); break;
            case FourCC("dlst"): mesh->recordNumber = int32_t(Strm_ReadUInt32(body)); break;
            case FourCC("stat"):
                mesh->polygonStats[0] = int32_t(Strm_ReadUInt32(body));
                mesh->polygonStats[1] = int32_t(Strm_ReadUInt32(body));
                mesh->polygonStats[3] = int32_t(Strm_ReadUInt32(body));
                mesh->polygonStats[2] = 0;
                break;
            case FourCC("cont"):
                Strm_ReadUInt32(body);
                for (int i : {1, 0, 2, 3}) mesh->polygonStats[i] = int32_t(Strm_ReadUInt32(body));
                break;
            case FourCC("dfif"):
            case FourCC("dfle"): {
                DisplayFileInfoRecord info{};
                Prj_SerializeDisplayFileInfo(body, info, it.size, kBlockRead);
                mesh->groupKindWord = info.word;
                for (int i = 0; i < 4; ++i) {
                    const uint32_t tag = info.triples[i][0];
                    Mesh_SetSlot(mesh, i, tag ? tag : kChunkUnknownTag, info.triples[i][1], int32_t(info.triples[i][2]));
                }
                break;
            }
            case FourCC("cord"): case FourCC("norm"): case FourCC("mapv"):
            case FourCC("clor"): case FourCC("poly"): case FourCC("edge"): {
                if (!Prj_StoredArraysUsable(version, layout)) break;   // another layout: skipped by its size
                const uint32_t word = Strm_ReadUInt32(body);
                switch (it.tag) {
                case FourCC("cord"): DL_FreeVectorArray(&mesh->points); mesh->points = Prj_ReadVectorArray(body, word); break;
                case FourCC("norm"): DL_FreeVectorArray(&mesh->normals); mesh->normals = Prj_ReadVectorArray(body, word); break;
                case FourCC("mapv"):
                    DL_FreeVectorArray(&mesh->texVertices);
                    mesh->texVertices = Prj_ReadVectorArray(body, word);
                    break;
                case FourCC("clor"): DL_FreeColourArray(&mesh->colours); mesh->colours = Prj_ReadColourArray(body, word); break;
                case FourCC("poly"): DL_FreePolygonArray(&mesh->polygons); mesh->polygons = Prj_ReadPolygonArray(body, word); break;
                default: DL_FreeLinkArray(&mesh->edges); mesh->edges = Prj_ReadLinkArray(body, word); break;
                }
                break;
            }
            default: break;
            }
        });
    } catch (...) {
        Mesh_FreeArrays(mesh);
        mesh->outOfUse = 1;
        throw;
    }
    mesh->loadedMask = 0;
    mesh->flip = flip;
    if (!Prj_StoredArraysUsable(version, layout)) {
        Mesh_FreeArrays(mesh);
        mesh->outOfUse = 1;
    } else if (mesh->edges && mesh->points && IndicesInside(mesh)) {
        MarkLoaded(mesh);
        mesh->appliedFlip = flip;
    } else {
        Mesh_FreeArrays(mesh);   // loaded again from the model file
    }
}

void Prj_WriteMeshRecordList(Strm_Stream& s) {
    if (!Mesh_First()) return;
    ChunkWriter list;
    list.OpenForm(s, kMeshList);
    for (MeshRecord* m = Mesh_First(); m; m = Mesh_Next(m)) {
        User_StepProgress();
        Prj_PollCancel();
        Prj_WriteMeshRecord(s, m);
    }
    list.Close();
}

void Prj_ReadMeshRecordList(Strm_Stream& stream, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag != kChunkForm || it.type != kMeshForm) return;
        MeshRecord* mesh = Mesh_New();
        Mesh_Register(mesh);   // the list owns it from here, also when reading stops
        Prj_ReadMeshRecord(body, mesh, it.size);
    });
}
