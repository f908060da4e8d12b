#include "animator/files/NormalsCompletion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "animator/display/DLChunks.h"
#include "animator/display/geometry/DLPolygonNormals.h"
#include "animator/files/MeshRecords.h"
#include "animator/files/ModelElements.h"
#include "animator/files/ModelFile.h"
#include "animator/files/ProgressTexts.h"
#include "animator/files/ModelChunkWalk.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/FS_SafeSaveFile.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "util/CountedStrings.h"
#include "util/StringLists.h"
#include "util/UserFeedback.h"

namespace {

using model_chunks::EndBody;

// Model files read here report no progress of their own: their callers do.
template <class Visit>
void ForEachMember(Strm_Stream& stream, int32_t size, Visit visit) {
    model_chunks::ForEachMember(stream, size, visit, false);
}

template <class Visit>
void ForEachModelForm(Strm_Stream& stream, Visit visit) {
    model_chunks::ForEachModelForm(stream, visit, false);
}

constexpr int16_t kNamesList = 30000;
constexpr int32_t kNumberedBackupName = 30;
constexpr int16_t kFolderNamesList = 30001;
constexpr int32_t kBackupFolderName = 7;
constexpr int16_t kOwnerNameList = 30004;
constexpr int32_t kOwnerNameIndex = 10;
constexpr int16_t kQuestionList = 25103;
constexpr int32_t kRewriteOutsideQuestion = 20;
constexpr uint32_t kVersionTag = FourCC("TVER");
constexpr int32_t kOwnerCompletedBytes = 4 + 4 + 256;

bool IsPointTag(uint32_t tag) { return tag == kFactPoints || tag == kFactDoublePoints || tag == kFactExtendedPoints; }

DLVectorArray* ReadPointsByTag(Strm_Stream& stream, uint32_t tag, int32_t size) {
    if (tag == kFactPoints) return DL_ReadFloatTriples(stream, size);
    if (tag == kFactDoublePoints) return DL_ReadDoubleTriples(stream, size);
    return DL_ReadExtendedTriples(stream, size);
}

// Copies a member (chunk or FORM) whose header has just been read and whose body starts at the position.
void CopyMember(Strm_Stream& source, Strm_Stream& out, const ChunkIterator& it) {
    if (it.tag == kChunkForm) Chunk_CopyForm(source, out, it.type, uint32_t(it.size));
    else Chunk_CopyChunk(source, out, it.tag, uint32_t(it.size));
}

void RewriteHeader(Strm_Stream& source, Strm_Stream& out, int32_t size) {
    Chunk_BeginForm(out, kFactHeader);
    Fact_WriteOwnerRecord(out, Fact_MakeCompletedOwner());
    ForEachMember(source, size, [&](const ChunkIterator& it, uint64_t) {
        if (it.tag == kFactOwnerTag || it.tag == kVersionTag) return;
        CopyMember(source, out, it);
    });
    Chunk_EndForm(out);
}

struct GroupArrays {
    DLVectorArray* points = nullptr;
    DLPolygonArray* polygons = nullptr;
    DLVectorArray* normals = nullptr;
    ~GroupArrays() {
        DL_FreeVectorArray(&points);
        DL_FreePolygonArray(&polygons);
        DL_FreeVectorArray(&normals);
    }
};

void RewriteGroup(Strm_Stream& source, Strm_Stream& out, int32_t size) {
    const uint64_t bodyStart = source.GetPosition();
    GroupArrays arrays;
    uint32_t polygonTag = 0;
    uint64_t polygonPosition = 0;
    int32_t polygonSize = 0;
    ForEachMember(source, size, [&](const ChunkIterator& it, uint64_t start) {
        if (IsPointTag(it.tag)) {
            DL_FreeVectorArray(&arrays.points);
            arrays.points = ReadPointsByTag(source, it.tag, it.size);
        } else if (it.tag == kFactElements || it.tag == kFactSurfaces) {
            polygonTag = it.tag, polygonPosition = start, polygonSize = it.size;
        }
    });
    if (arrays.points && polygonTag) {
        source.SetPosition(polygonPosition);
        const int32_t pointCount = DL_Count(arrays.points);
        arrays.polygons = polygonTag == kFactElements
                              ? DL_ReadFacetRecords(source, polygonSize, pointCount, kDLAnyFacetKind)
                              : DL_ReadFixedFacetRecords(source, polygonSize, pointCount);
        arrays.normals = DL_SmoothVertexNormals(arrays.points, arrays.polygons);
    }

    source.SetPosition(bodyStart);
    Chunk_BeginForm(out, kFactGroup);
    ForEachMember(source, size, [&](const ChunkIterator& it, uint64_t) {
        if (it.tag == kFactNormals) return;
        CopyMember(source, out, it);
        if (!IsPointTag(it.tag)) return;
        // Without polygons there are no normals to give: the chunk is there, empty.
        Chunk_WriteHeader(out, kFactNormals, uint32_t(arrays.normals ? DL_FloatTriplesSize(arrays.normals) : 0));
        if (arrays.normals) DL_WriteNormals(out, arrays.normals);
    });
    Chunk_EndForm(out);
}

void RewriteModel(Strm_Stream& source, Strm_Stream& out, int32_t size) {
    Chunk_BeginForm(out, kFactModel);
    ForEachMember(source, size, [&](const ChunkIterator& it, uint64_t) {
        if (it.tag == kChunkForm && it.type == kFactHeader) RewriteHeader(source, out, it.size);
        else if (it.tag == kChunkForm && it.type == kFactGroup) RewriteGroup(source, out, it.size);
        else CopyMember(source, out, it);
    });
    Chunk_EndForm(out);
}

// The per-user data folder of the suite, for when the application folder is not registered.
void UserDataFolder(FS_Path& folder) {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string base = data && data[0] == '/' ? std::string(data) : std::string(home ? home : "/tmp") + "/.local/share";
    FS_SetFromNativePath(folder, (base + "/Talvern").c_str());
}

bool IsInside(const FS_Path& path, const FS_Path& folder) {
    const uint32_t n = folder.GetNumNames();
    if (n == 0 || path.GetNumNames() <= n) return false;
    FS_Path prefix = path;
    while (prefix.GetNumNames() > n) prefix.RemoveLastName();
    return FS_Path::IsEqual(prefix, folder);
}

} // namespace

// ---- Owner record -----------------------------------------------------------------------------------------
std::unique_ptr<OwnerRecord> Fact_ReadOwnerRecord(const FS_Path& path) {
    try {
        Strm_FileStream stream(path, kStrm_Read);
        std::unique_ptr<OwnerRecord> record;
        bool modelSeen = false;
        ChunkHeader header(stream.GetSize(), false);
        while (!modelSeen && header.Read(stream)) {
            const uint64_t start = stream.GetPosition();
            if (header.tag != kChunkForm || header.type != kFactModel) {
                EndBody(stream, start, header.size);
                continue;
            }
            modelSeen = true;
            bool headerSeen = false;
            ForEachMember(stream, header.size, [&](const ChunkIterator& it, uint64_t) {
                if (headerSeen || it.tag != kChunkForm || it.type != kFactHeader) return;
                headerSeen = true;
                bool done = false;
                ForEachMember(stream, it.size, [&](const ChunkIterator& m, uint64_t) {
                    if (done || (m.tag != kVersionTag && m.tag != kFactOwnerTag)) return;
                    done = true;
                    record = std::make_unique<OwnerRecord>();
                    const uint32_t first = Strm_ReadUInt32(stream);
                    if (m.tag == kVersionTag) {
                        record->code = first == 0 ? kOwnerZeroVersion : kOwnerNonZeroVersion;
                        return;
                    }
                    record->code = int32_t(first);
                    if (m.size >= kOwnerCompletedBytes) {
                        record->word = int32_t(Strm_ReadUInt32(stream));
                        stream.Read(record->name, sizeof record->name);
                    }
                });
            });
        }
        return record;
    } catch (...) {
        return nullptr;   // unreadable or damaged: the normals check decides
    }
}

void Fact_WriteOwnerRecord(Strm_Stream& stream, const OwnerRecord& record) {
    Chunk_BeginChunk(stream, kFactOwnerTag);
    Strm_WriteUInt32(stream, uint32_t(record.code));
    if (record.code == kOwnerCompleted) {
        Strm_WriteUInt32(stream, uint32_t(record.word));
        stream.Write(record.name, sizeof record.name);
    }
    Chunk_EndForm(stream);
}

OwnerRecord Fact_MakeCompletedOwner() {
    OwnerRecord record;
    record.code = kOwnerCompleted;
    FWStr<255> name;
    MacRes_GetString(name, kOwnerNameList, kOwnerNameIndex);
    const size_t n = std::min<size_t>(name.GetLength(), 255);
    record.name[0] = uint8_t(n);
    std::memcpy(record.name + 1, name.GetText(), n);
    return record;
}

// ---- The check --------------------------------------------------------------------------------------------
bool Fact_AllGroupsHaveNormals(const FS_Path& path) {
    Strm_FileStream stream(path, kStrm_Read);
    bool all = true;
    ForEachModelForm(stream, [&](int32_t size) {
        ForEachMember(stream, size, [&](const ChunkIterator& it, uint64_t) {
            if (!all || it.tag != kChunkForm || it.type != kFactGroup) return;
            bool normals = false;
            ForEachMember(stream, it.size, [&](const ChunkIterator& m, uint64_t) { normals = normals || m.tag == kFactNormals; });
            all = normals;
        });
    });
    return all;
}

// ---- The rewrite ------------------------------------------------------------------------------------------
void Fact_GetBackupFolder(FS_Path& folder) {
    FS_GetFolderPath(kBackupFolderNumber, folder);
    if (folder.GetNumNames() > 0) return;
    FS_Path application;
    FS_GetFolderPath(kApplicationFolderNumber, application);
    if (application.GetNumNames() == 0) UserDataFolder(application);
    FWStr<255> name;
    MacRes_GetString(name, kFolderNamesList, kBackupFolderName);
    if (name.GetLength() == 0) name = "Backups";
    FS_Path backups = application;
    backups.AppendName(name);
    try {
        if (!FS_DirectoryExists(backups)) FS_CreateDirectoryPath(backups);
        FS_RegisterFolder(kBackupFolderNumber, backups);
    } catch (...) {
        FS_RegisterFolder(kBackupFolderNumber, application);
    }
    FS_GetFolderPath(kBackupFolderNumber, folder);
    if (folder.GetNumNames() == 0) folder = application;
}

bool Fact_AddNormals(const FS_Path& path) {
    FS_Path backup;
    Fact_GetBackupFolder(backup);
    FS_Path target = backup;
    target.AppendName(path.LastName());
    for (int32_t n = 1; FS_FileExists(target); ++n) {
        FWStr<255> name, number;
        MacRes_GetString(name, kNamesList, kNumberedBackupName);
        if (name.GetLength() == 0) name = "^0 ^1";
        number = std::to_string(n).c_str();
        Str_ReplaceParam(name, path.LastName(), 0);
        Str_ReplaceParam(name, number, 1);
        target = backup;
        target.AppendName(name);
    }
    FS_CopyFile(path, target);   // a failed backup leaves the file untouched

    try {
        Strm_FileStream source(path, kStrm_Read);
        FS_SafeSaveFile save(path, kStrm_Write);
        Strm_Stream& out = *save.GetStream();
        Chunk_ResetFormStack();
        ChunkHeader header(source.GetSize(), false);
        while (header.Read(source)) {
            if (header.tag == kChunkForm && header.type == kFactModel) RewriteModel(source, out, header.size);
            else if (header.tag == kChunkForm) Chunk_CopyForm(source, out, header.type, uint32_t(header.size));
            else Chunk_CopyChunk(source, out, header.tag, uint32_t(header.size));
        }
        save.Commit();
        return true;
    } catch (...) {
        Chunk_ResetFormStack();
        return false;   // the uncommitted save leaves the file as it was; the next load tries again
    }
}

bool Fact_EnsureNormals(const FS_Path& path, const FS_Path* projectFolder) {
    std::unique_ptr<OwnerRecord> owner = Fact_ReadOwnerRecord(path);
    if (owner && (owner->code == kOwnerZeroVersion || owner->code == kOwnerCompleted)) return false;
    if (Fact_AllGroupsHaveNormals(path)) return false;
    if (!projectFolder || !IsInside(path, *projectFolder)) {
        // The user's own file elsewhere on the disk: rewritten only with their consent.
        FWStr<255> question;
        MacRes_GetString(question, kQuestionList, kRewriteOutsideQuestion);
        Str_ReplaceParam(question, path.LastName(), 0);
        if (!User_AskYesNo(question)) return false;
    }
    return Fact_AddNormals(path);
}

bool Model_EnsureNormals(NodeHeader* model, const FS_Path* projectFolder) {
    if (!Model_HasFilePath(model)) return false;
    FS_Path path;
    Model_GetFilePath(model, path);
    bool rewritten = Fact_EnsureNormals(path, projectFolder);
    Model_SetFilePath(model, &path);
    return rewritten;
}

void Models_EnsureNormals(const FS_Path* projectFolder) {
    const int32_t count = Scene_CountOfKind(kKindModel);
    if (count == 0) return;
    User_ProgressStep step(ListString(25109, 19), ListString(25108, 6), 0, count);
    int64_t done = 0;
    for (NodeHeader* m = Scene_FirstOfKind(kKindModel); m; m = Scene_NextOfKind(m)) {
        User_SetProgress(uint64_t(done++));
        if (User_IsCancelKeyDown()) throw User_KeyCancelX();
        Model_EnsureNormals(m, projectFolder);
    }
}
