#include "animator/files/ModelFile.h"
#include "animator/files/ModelChunkWalk.h"

#include <algorithm>
#include <cstring>

#include "framework/tarvik/Strm_FileStream.h"
#include "framework/util/FWException.h"
#include "util/CountedStrings.h"
#include "util/M3D.h"
#include "util/StringLists.h"

namespace {

using model_chunks::EndBody;
using model_chunks::ForEachMember;

constexpr int16_t kAlertList = 25102;
constexpr int32_t kListFailedAlert = 44;
constexpr int32_t kVersionChunkBytes = 8;

// Calls visit(header) for each top-level chunk; bodies are skipped unless visit consumed them.
template <class Visit>
void ForEachTopLevel(Strm_Stream& stream, Visit visit) {
    ChunkHeader header(stream.GetSize());
    while (header.Read(stream)) {
        uint64_t start = stream.GetPosition();
        bool stop = visit(header);
        if (stop) return;
        EndBody(stream, start, header.size);
    }
}

bool ProbeFile(const FS_Path& path, uint32_t tag, uint32_t formType) {
    try {
        Strm_FileStream stream(path, kStrm_Read);
        bool found = false;
        ForEachTopLevel(stream, [&](const ChunkHeader& h) {
            found = h.tag == tag && (tag != kChunkForm || h.type == formType);
            return found;
        });
        return found;
    } catch (...) {
        return false;   // unreadable, damaged or cancelled: not this kind of file
    }
}

void SetChunk(FactChunkRef& ref, const ChunkIterator& it, uint64_t start) {
    ref.tag = it.tag;
    ref.size = it.size;
    ref.position = start;
}

int32_t PointEntryBytes(uint32_t tag) {
    if (tag == kFactPoints) return kDLFloatTripleBytes;
    if (tag == kFactDoublePoints) return kDLDoubleTripleBytes;
    if (tag == kFactExtendedPoints) return kDLExtendedTripleBytes;
    return 0;
}

DLVectorArray* ReadPoints(Strm_Stream& stream, uint32_t tag, int32_t size) {
    if (tag == kFactPoints) return DL_ReadFloatTriples(stream, size);
    if (tag == kFactDoublePoints) return DL_ReadDoubleTriples(stream, size);
    if (tag == kFactExtendedPoints) return DL_ReadExtendedTriples(stream, size);
    if (tag == kFactNormals) return DL_ReadNormals(stream, size);
    return nullptr;
}

void CheckPerVertex(int32_t count, int32_t pointCount) {
    if (count != pointCount) throw DLException(kDLReading, kDLPolygonFamily, "per-vertex chunk does not match the points");
}

} // namespace

// ---- Probes -----------------------------------------------------------------------------------------
bool Fact_IsModelFile(const FS_Path& path) { return ProbeFile(path, kChunkForm, kFactModel); }
bool Prj_IsProjectFile(const FS_Path& path) { return ProbeFile(path, kProjectVersion, 0); }

// ---- File header and information ------------------------------------------------------------------------
void Fact_ComputeFileInfo(FileInfoRecord& record, const std::vector<FactInfoSource>& objects) {
    Prj_InitFileInfo(record);
    Extent box(3);
    for (const FactInfoSource& o : objects) {
        if (o.kind != 5 && o.kind != 6 && o.kind != 10) continue;
        if (o.kind == 5) {
            record.pointTotal += o.pointCount;
            record.polygonTotal += o.polygonCount;
        }
        if (o.hasExtent) {
            box.Add(o.extent[0], o.extent[1], o.extent[2]);
            box.Add(o.extent[3], o.extent[4], o.extent[5]);
        }
        ++record.objectCount;
    }
    if (box.HasPoints()) {
        box.GetMinF(&record.box[0], &record.box[1], &record.box[2]);
        box.GetMaxF(&record.box[3], &record.box[4], &record.box[5]);
    }
}

void Fact_WriteFileHeader(Strm_Stream& stream, FileInfoRecord& record) {
    if (!Chunk_BeginForm(stream, kFactHeader)) return;
    Chunk_WriteHeader(stream, kFactVersion, kVersionChunkBytes);
    Strm_WriteUInt32(stream, 0xFFFFFFFFu);   // -1
    Strm_WriteUInt32(stream, 0);
    Chunk_BeginChunk(stream, kFactFileInfo);
    Prj_SerializeFileInfo(stream, record, 0, kBlockWrite);
    Chunk_EndForm(stream);
    Chunk_EndForm(stream);
}

bool Fact_ReadFileInfo(Strm_Stream& stream, int32_t size, FileInfoRecord& model) {
    bool found = false;
    ForEachMember(stream, size, [&](const ChunkIterator& it, uint64_t) {
        if (it.tag != kFactFileInfo) return;
        FileInfoRecord record;
        Prj_InitFileInfo(record);
        Prj_SerializeFileInfo(stream, record, it.size, kBlockRead);
        model = record;
        found = true;
    });
    return found;
}

bool Fact_ReadModelFileInfo(Strm_Stream& stream, FileInfoRecord& model) {
    bool found = false;
    ForEachTopLevel(stream, [&](const ChunkHeader& top) {
        if (top.tag != kChunkForm || top.type != kFactModel) return false;
        ForEachMember(stream, top.size, [&](const ChunkIterator& it, uint64_t) {
            if (it.tag == kChunkForm && (it.type == kFactHeader || it.type == kFactFileInfo))
                found = Fact_ReadFileInfo(stream, it.size, model) || found;
        });
        return false;
    });
    return found;
}

// ---- Object directory -----------------------------------------------------------------------------------
int32_t Fact_ListObjectsIn(Strm_Stream& stream, std::vector<FactObjectEntry>& entries) {
    size_t before = entries.size();
    ForEachTopLevel(stream, [&](const ChunkHeader& top) {
        if (top.tag != kChunkForm || top.type != kFactModel) return false;
        ForEachMember(stream, top.size, [&](const ChunkIterator& object, uint64_t objectStart) {
            if (object.tag != kChunkForm) return;
            if (object.type != kFactCamera && object.type != kFactLight && object.type != kFactGroup) return;
            FactObjectEntry entry;
            entry.kind = object.type == kFactGroup ? kChunkUnknownTag : object.type;
            entry.objectPosition = objectStart;
            entry.objectSize = object.size;
            if (object.type == kFactGroup) {
                ForEachMember(stream, object.size, [&](const ChunkIterator& member, uint64_t start) {
                    if (member.tag == kChunkForm && member.type == kFactGroupHeader) {
                        ForEachMember(stream, member.size, [&](const ChunkIterator& info, uint64_t) {
                            if (info.tag != kFactGroupInfo) return;
                            GroupInfoRecord record;
                            Prj_InitGroupInfo(record);
                            Prj_SerializeGroupInfo(stream, record, info.size, kBlockRead);
                            entry.kind = kFactGroup;
                            std::memcpy(entry.name, record.name, sizeof entry.name);
                        });
                    } else if (int32_t bytes = PointEntryBytes(member.tag)) {
                        SetChunk(entry.points, member, start);
                        entry.pointCount = member.size / bytes;
                    } else if (member.tag == kFactNormals) {
                        SetChunk(entry.normals, member, start);
                    }
                });
            }
            entries.push_back(entry);
        });
        return false;
    });
    return int32_t(entries.size() - before);
}

int32_t Fact_ListObjects(const FS_Path& path, std::vector<FactObjectEntry>& entries) {
    try {
        Strm_FileStream stream(path, kStrm_Read);   // read-only: a missing file is never created
        return Fact_ListObjectsIn(stream, entries);
    } catch (...) {
        FWStr<255> message;
        MacRes_GetString(message, kAlertList, kListFailedAlert);
        if (path.GetNumNames() > 0) Str_ReplaceParam(message, path.LastName(), 0);
        FW_ShowAlertSentence(message.GetText());
        return 0;
    }
}

// ---- Group geometry ---------------------------------------------------------------------------------------
void FactGroupGeometry::Clear() {
    DL_FreeVectorArray(&points);
    DL_FreeVectorArray(&normals);
    DL_FreeVectorArray(&texVertices);
    DL_FreeColourArray(&colours);
    DL_FreePolygonArray(&polygons);
}

void Fact_ReadGroupGeometry(Strm_Stream& stream, int32_t size, FactGroupGeometry& geometry) {
    geometry.Clear();
    FactChunkRef polygonChunk;
    try {
        ForEachMember(stream, size, [&](const ChunkIterator& it, uint64_t start) {
            if (PointEntryBytes(it.tag)) {
                DL_FreeVectorArray(&geometry.points);
                geometry.points = ReadPoints(stream, it.tag, it.size);
            } else if (it.tag == kFactNormals) {
                DL_FreeVectorArray(&geometry.normals);
                geometry.normals = DL_ReadNormals(stream, it.size);
            } else if (it.tag == kFactTexVertices) {
                DL_FreeVectorArray(&geometry.texVertices);
                geometry.texVertices = DL_ReadFloatTriples(stream, it.size);
            } else if (it.tag == kFactColours || it.tag == kFactPackedColours) {
                DL_FreeColourArray(&geometry.colours);
                geometry.colours = it.tag == kFactColours ? DL_ReadColours(stream, it.size) : DL_ReadPackedColours(stream, it.size);
            } else if (it.tag == kFactElements || it.tag == kFactSurfaces) {
                SetChunk(polygonChunk, it, start);   // read once the points are known
            }
        });
        uint64_t end = stream.GetPosition();
        int32_t pointCount = DL_Count(geometry.points);
        if (geometry.normals) CheckPerVertex(DL_Count(geometry.normals), pointCount);
        if (geometry.texVertices) CheckPerVertex(DL_Count(geometry.texVertices), pointCount);
        if (geometry.colours) CheckPerVertex(DL_ColourCount(geometry.colours), pointCount);
        if (geometry.points && polygonChunk.tag != kChunkUnknownTag) {
            stream.SetPosition(polygonChunk.position);
            geometry.polygons = polygonChunk.tag == kFactElements
                                    ? DL_ReadFacetRecords(stream, polygonChunk.size, pointCount, kDLAnyFacetKind)
                                    : DL_ReadFixedFacetRecords(stream, polygonChunk.size, pointCount);
            stream.SetPosition(end);
        }
    } catch (...) {
        geometry.Clear();
        throw;
    }
}

void Fact_ReadObjectGeometry(Strm_Stream& stream, const FactObjectEntry& entry, FactGroupGeometry& geometry) {
    stream.SetPosition(entry.objectPosition);
    Fact_ReadGroupGeometry(stream, entry.objectSize, geometry);
}

void Fact_WriteGroupGeometry(Strm_Stream& stream, const FactGroupGeometry& g) {
    int32_t pointCount = DL_Count(g.points);
    if (g.points) {
        bool doubles = DL_VectorIsDouble(g.points);
        Chunk_WriteHeader(stream, doubles ? kFactDoublePoints : kFactPoints,
                          uint32_t(doubles ? DL_DoubleTriplesSize(g.points) : DL_FloatTriplesSize(g.points)));
        if (doubles) DL_WriteDoubleTriples(stream, g.points);
        else DL_WriteFloatTriples(stream, g.points);
    }
    if (g.normals) {
        Chunk_WriteHeader(stream, kFactNormals, uint32_t(DL_FloatTriplesSize(g.normals)));
        DL_WriteNormals(stream, g.normals);
    }
    if (g.colours) {
        Chunk_WriteHeader(stream, kFactColours, uint32_t(DL_ColoursSize(g.colours)));
        DL_WriteColours(stream, g.colours);
    }
    if (g.texVertices) {
        Chunk_WriteHeader(stream, kFactTexVertices, uint32_t(DL_FloatTriplesSize(g.texVertices)));
        DL_WriteTexCoords(stream, g.texVertices);
    }
    if (g.polygons) {
        Chunk_WriteHeader(stream, kFactElements, uint32_t(DL_FacetRecordsSize(g.polygons, pointCount)));
        DL_WriteFacetRecords(stream, g.polygons, pointCount);
    }
}

void Fact_WriteGroup(Strm_Stream& stream, GroupInfoRecord& info, const FactGroupGeometry& geometry) {
    Chunk_BeginForm(stream, kFactGroup);
    Chunk_BeginForm(stream, kFactGroupHeader);
    Chunk_BeginChunk(stream, kFactGroupInfo);
    Prj_SerializeGroupInfo(stream, info, 0, kBlockWrite);
    Chunk_EndForm(stream);
    Chunk_EndForm(stream);
    Fact_WriteGroupGeometry(stream, geometry);
    Chunk_EndForm(stream);
}

// ---- Morph-target chunks ------------------------------------------------------------------------------------
void Morph_ReadChunk(Strm_Stream& stream, MorphChunkRef& descriptor) {
    if (descriptor.position < 1) return;
    stream.SetPosition(uint64_t(descriptor.position));
    DL_FreeVectorArray(&descriptor.array);
    descriptor.array = ReadPoints(stream, descriptor.tag, descriptor.size);
}

