#include "animator/files/ModelLoading.h"

#include <algorithm>

#include "animator/files/ElementBlocks.h"
#include "animator/files/ModelElements.h"
#include "animator/files/ModelFile.h"
#include "animator/files/ProgressTexts.h"
#include "animator/files/ModelChunkWalk.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "framework/util/FWException.h"
#include "util/CountedStrings.h"
#include "util/StringLists.h"
#include "util/UserFeedback.h"

namespace {

using model_chunks::EndBody;
using model_chunks::ForEachMember;

constexpr int16_t kAlertList = 25102;
constexpr int32_t kStackFailedAlert = 10;
constexpr int32_t kMeshFailedAlert = 31;
constexpr int32_t kReadFailedAlert = 44;
constexpr uint32_t kInactiveBit = 1u << 31;
constexpr uint32_t kPackedColoursBit = 1u << 16;
constexpr uint32_t kSource = FourCC("SRCE");

// Calls visit(body size) for the first member FORM of the given type; false when there is none.
template <class Visit>
bool InFirstForm(Strm_Stream& stream, int32_t size, uint32_t type, Visit visit) {
    bool found = false;
    ForEachMember(stream, size, [&](const ChunkIterator& it, uint64_t) {
        if (found || it.tag != kChunkForm || it.type != type) return;
        found = true;
        visit(it.size);
    });
    return found;
}

void ShowNamedAlert(int32_t index, const FS_Path& path) {
    FWStr<255> message;
    MacRes_GetString(message, kAlertList, index);
    if (path.GetNumNames() > 0) Str_ReplaceParam(message, path.LastName(), 0);
    FW_ShowAlertSentence(message.GetText());
}

void ShowAlert(int32_t index) {
    FWStr<255> message;
    MacRes_GetString(message, kAlertList, index);
    FW_ShowAlertSentence(message.GetText());
}

void NameAndActivate(NodeHeader* e, const uint8_t (&name)[32], uint32_t flags) {
    uint8_t counted[256] = {};
    std::copy(std::begin(name), std::end(name), counted);
    counted[0] = std::min<uint8_t>(counted[0], 31);
    Elem_SetNameCounted(e, counted);
    Elem_SetActive(e, (flags & kInactiveBit) ? 0 : 1);
}

// A camera, light or smoke volume: the element made from the information block of its header FORM.
template <class Record, class Init, class Serialize, class Inactive>
NodeHeader* ReadSimpleObject(Strm_Stream& stream, int32_t size, uint32_t headerType, uint32_t infoTag, int16_t kind,
                             Init init, Serialize serialize, Inactive inactive, uint32_t* childCount,
                             uint32_t* descendantCount) {
    NodeHeader* made = nullptr;
    try {
        ForEachMember(stream, size, [&](const ChunkIterator& it, uint64_t) {
            if (it.tag != kChunkForm || it.type != headerType) return;
            Record record{};
            init(record);
            ForEachMember(stream, it.size, [&](const ChunkIterator& info, uint64_t) {
                if (info.tag == infoTag) serialize(stream, record, info.size, kBlockRead);
            });
            if (made) Elem_Free(made);   // several headers: the last one counts
            made = Elem_Create(kind);
            if (!made) return;
            NameAndActivate(made, record.name, inactive(record) ? kInactiveBit : 0);
            if (childCount) *childCount = record.childCount;
            if (descendantCount) *descendantCount = record.descendantCount;
        });
    } catch (...) {
        Elem_Free(made);
        throw;
    }
    return made;
}

NodeHeader* ReadGroupLike(Strm_Stream& stream, int32_t size, int16_t kind, uint32_t* childCount,
                          uint32_t* descendantCount, GroupInfoRecord* info) {
    GroupInfoRecord record;
    Prj_InitGroupInfo(record);
    ForEachMember(stream, size, [&](const ChunkIterator& it, uint64_t) {
        if (it.tag == kFactGroupInfo) Prj_SerializeGroupInfo(stream, record, it.size, kBlockRead);
    });
    NodeHeader* e = Elem_Create(kind);
    if (!e) return nullptr;
    NameAndActivate(e, record.name, record.renderFlags);
    if (childCount) *childCount = record.childCount;
    if (descendantCount) *descendantCount = record.descendantCount;
    if (info) *info = record;
    return e;
}

void BoxOf(const GroupInfoRecord& info, double box[6]) {
    for (int i = 0; i < 6; ++i) box[i] = info.bounds[i];
}

int32_t PeekChildCount(Strm_Stream& stream, int32_t size, uint32_t objectType) {
    uint32_t header = 0, infoTag = 0;
    if (objectType == kFactGroup) header = kFactGroupHeader, infoTag = kFactGroupInfo;
    else if (objectType == kFactCamera) header = kFactCameraHeader, infoTag = kFactCameraInfo;
    else if (objectType == kFactLight) header = kFactLightHeader, infoTag = kFactLightInfo;
    else header = kFactSmokeHeader, infoTag = kFactSmokeInfo;
    int32_t count = 0;
    bool seen = false;
    InFirstForm(stream, size, header, [&](int32_t headerSize) {
        ForEachMember(stream, headerSize, [&](const ChunkIterator& it, uint64_t) {
            if (seen || it.tag != infoTag) return;
            seen = true;
            if (infoTag == kFactGroupInfo) {
                GroupInfoRecord r;
                Prj_InitGroupInfo(r);
                Prj_SerializeGroupInfo(stream, r, it.size, kBlockRead);
                count = int32_t(r.childCount);
            } else if (infoTag == kFactCameraInfo) {
                CameraInfoRecord r{};
                Prj_InitCameraInfo(r);
                Prj_SerializeCameraInfo(stream, r, it.size, kBlockRead);
                count = int32_t(r.childCount);
            } else if (infoTag == kFactLightInfo) {
                LightInfoRecord r{};
                Prj_InitLightInfo(r);
                Prj_SerializeLightInfo(stream, r, it.size, kBlockRead);
                count = int32_t(r.childCount);
            } else {
                SmokeInfoRecord r{};
                Prj_InitSmokeInfo(r);
                Prj_SerializeSmokeInfo(stream, r, it.size, kBlockRead);
                count = int32_t(r.childCount);
            }
        });
    });
    return count;
}

bool IsObjectForm(const ChunkIterator& it) {
    return it.tag == kChunkForm &&
           (it.type == kFactCamera || it.type == kFactLight || it.type == kFactGroup || it.type == kFactSmoke);
}

} // namespace

// ---- Object readers ---------------------------------------------------------------------------------------
NodeHeader* Fact_ReadGroupHeader(Strm_Stream& stream, int32_t size, NodeHeader*, int32_t, uint32_t* childCount,
                                 uint32_t* descendantCount, GroupInfoRecord* info) {
    return ReadGroupLike(stream, size, kKindGroup, childCount, descendantCount, info);
}

NodeHeader* Fact_ReadEffectorHeader(Strm_Stream& stream, int32_t size, int32_t, uint32_t* childCount,
                                    uint32_t* descendantCount, GroupInfoRecord* info) {
    return ReadGroupLike(stream, size, kKindEffector, childCount, descendantCount, info);
}

NodeHeader* Fact_ReadCamera(Strm_Stream& stream, int32_t size, int32_t, uint32_t* childCount, uint32_t* descendantCount) {
    return ReadSimpleObject<CameraInfoRecord>(stream, size, kFactCameraHeader, kFactCameraInfo, kKindCamera,
                                              Prj_InitCameraInfo, Prj_SerializeCameraInfo,
                                              [](const CameraInfoRecord& r) { return (r.flags1 & kInactiveBit) != 0; }, childCount, descendantCount);
}

NodeHeader* Fact_ReadLight(Strm_Stream& stream, int32_t size, int32_t, uint32_t* childCount, uint32_t* descendantCount) {
    return ReadSimpleObject<LightInfoRecord>(stream, size, kFactLightHeader, kFactLightInfo, kKindLight,
                                             Prj_InitLightInfo, Prj_SerializeLightInfo,
                                             [](const LightInfoRecord& r) { return (r.flags1 & kInactiveBit) != 0; }, childCount, descendantCount);
}

NodeHeader* Fact_ReadSmoke(Strm_Stream& stream, int32_t size, int32_t, uint32_t* childCount, uint32_t* descendantCount) {
    return ReadSimpleObject<SmokeInfoRecord>(stream, size, kFactSmokeHeader, kFactSmokeInfo, kKindSmoke,
                                             Prj_InitSmokeInfo, Prj_SerializeSmokeInfo,
                                             // word 1 bit 0 carries the smoke's inactive bit
                                             [](const SmokeInfoRecord& r) { return (r.word1 & 1u) != 0; }, childCount, descendantCount);
}

bool Fact_ReadFileInfo(Strm_Stream& stream, int32_t size, NodeHeader* model) {
    FileInfoRecord record;
    Prj_InitFileInfo(record);
    if (!Fact_ReadFileInfo(stream, size, record)) return false;
    Model_SetFileInfo(record, model);
    return true;
}

// ---- Groups -----------------------------------------------------------------------------------------------
NodeHeader* Fact_ReadGroup(Strm_Stream& stream, int32_t size, NodeHeader* model, int32_t pendingChildren,
                           uint32_t* childCount, uint32_t* descendantCount) {
    // First pass: where each kind of geometry chunk lies; a later chunk of a kind replaces an earlier one.
    MeshChunkSlot slots[kMeshSlotCount];
    for (MeshChunkSlot& s : slots) s = {kChunkUnknownTag, 0, 0};
    const uint64_t bodyStart = stream.GetPosition();
    ForEachMember(stream, size, [&](const ChunkIterator& it, uint64_t start) {
        int32_t slot = -1;
        if (it.tag == kFactPoints || it.tag == kFactDoublePoints || it.tag == kFactExtendedPoints) slot = kMeshSlotPoints;
        else if (it.tag == kFactElements || it.tag == kFactSurfaces) slot = kMeshSlotPolygons;
        else if (it.tag == kFactNormals) slot = kMeshSlotNormals;
        else if (it.tag == kFactColours) slot = kMeshSlotColours;
        else if (it.tag == kFactTexVertices) slot = kMeshSlotTexVertices;
        if (slot >= 0) slots[slot] = {it.tag, start, it.size};
    });
    const int16_t kind = slots[kMeshSlotPolygons].size > 0 ? kKindGroup : kKindEffector;

    // Second pass: the header makes the element.
    stream.SetPosition(bodyStart);
    NodeHeader* element = nullptr;
    GroupInfoRecord info;
    Prj_InitGroupInfo(info);
    try {
        ForEachMember(stream, size, [&](const ChunkIterator& it, uint64_t) {
            if (it.tag != kChunkForm || it.type != kFactGroupHeader) return;
            if (element) Elem_Free(element);   // several headers: the last one counts
            element = kind == kKindGroup
                          ? Fact_ReadGroupHeader(stream, it.size, model, pendingChildren, childCount, descendantCount, &info)
                          : Fact_ReadEffectorHeader(stream, it.size, pendingChildren, childCount, descendantCount, &info);
        });
    } catch (...) {
        Elem_Free(element);
        throw;
    }
    if (!element) return nullptr;

    double box[6];
    BoxOf(info, box);
    Model_AddBounds(model, box);
    if (kind != kKindGroup) return element;

    MeshRecord* mesh = nullptr;
    try {
        mesh = Mesh_New();
        if (info.renderFlags & kPackedColoursBit) slots[kMeshSlotColours].tag = kFactPackedColours;
        Mesh_SetModel(mesh, model, info.kindWord);
        for (int32_t s = 0; s < kMeshSlotCount; ++s) Mesh_SetSlot(mesh, s, slots[s].tag, slots[s].position, slots[s].size);
        ++mesh->useCount;
        Group_SetMesh(element, mesh);
        Mesh_Register(mesh);
    } catch (...) {
        ShowAlert(kMeshFailedAlert);
        Group_SetMesh(element, nullptr);
        delete mesh;
        Elem_Free(element);
        throw;
    }
    return element;
}

// ---- The file's objects -----------------------------------------------------------------------------------
bool Model_ReadObjects(Strm_Stream& stream, int32_t size, NodeHeader* model) {
    Stack parents, counts;
    Hier_LinkStreamBegin(&parents, &counts);
    int32_t pending = 0, objectNumber = 0;
    ModelLinkRecord* link = Model_GetLink(model);
    try {
        ForEachMember(stream, size, [&](const ChunkIterator& it, uint64_t start) {
            NodeHeader* element = nullptr;
            uint32_t childCount = 0, descendantCount = 0;
            const int32_t offset = int32_t(start - 12);
            if (IsObjectForm(it)) {
                if (it.type == kFactGroup)
                    element = Fact_ReadGroup(stream, it.size, model, pending, &childCount, &descendantCount);
                else if (it.type == kFactCamera)
                    element = Fact_ReadCamera(stream, it.size, pending, &childCount, &descendantCount);
                else if (it.type == kFactLight)
                    element = Fact_ReadLight(stream, it.size, pending, &childCount, &descendantCount);
                else
                    element = Fact_ReadSmoke(stream, it.size, pending, &childCount, &descendantCount);
            } else if (it.tag == kChunkForm && (it.type == kFactFileInfo || it.type == kFactHeader)) {
                // The suite's own writer keeps 'FINF' in the header; older files in a FORM of its own.
                Fact_ReadFileInfo(stream, it.size, model);
            } else if (it.tag == kSource && it.size >= 4) {
                const uint32_t value = Strm_ReadUInt32(stream);
                if (model) Model_SetSourceCode(model, value == 10 ? 1 : 32767);
            }
            if (!element) return;
            Scene_AddElement(element);
            Elem_SetModelLink(element, link ? &link : nullptr, nullptr, &objectNumber, &offset);
            ++objectNumber;
            if (childCount > 0) pending += int32_t(childCount);
            else pending = std::max(pending - 1, 0);
            if (!Hier_LinkStreamNext(element, int32_t(childCount), &parents, &counts)) ShowAlert(kStackFailedAlert);
        });
    } catch (...) {
        Hier_LinkStreamEnd(&parents, &counts);
        throw;
    }
    Hier_LinkStreamEnd(&parents, &counts);
    return true;
}

bool Model_ReadFile(NodeHeader* model) {
    FS_Path path;
    Model_GetFilePath(model, path);
    Model_SetSourceCode(model, 0);
    try {
        User_Progress section(ListString(25109, 31), 60);
        Strm_FileStream stream(path, kStrm_Read);   // read-only: a missing file is never created
        User_ProgressStep step(ListString(25107, 10), ListString(25108, 1), 0, ClampToInt32(int64_t(stream.GetSize())));
        User_Cursor cursor(4000, 60);
        Model_MakeBoundsEmpty(model);
        ChunkHeader header(stream.GetSize());
        while (header.Read(stream)) {
            const uint64_t start = stream.GetPosition();
            if (header.tag == kChunkForm && header.type == kFactModel) return Model_ReadObjects(stream, header.size, model);
            EndBody(stream, start, header.size);
        }
        return true;
    } catch (const User_KeyCancelX&) {
        return false;
    } catch (...) {
        ShowNamedAlert(kReadFailedAlert, path);
        return false;
    }
}

// ---- Classification ---------------------------------------------------------------------------------------
int32_t Fact_ClassifyObjects(Strm_Stream& stream, int32_t size) {
    int32_t state = 1, objects = 0;
    ForEachMember(stream, size, [&](const ChunkIterator& it, uint64_t) {
        if (!IsObjectForm(it)) return;
        if (PeekChildCount(stream, it.size, it.type) > 0) state = 3;
        else if (state == 1) state = 2;
        ++objects;
    });
    return state == 2 && objects == 1 ? 3 : state;
}

int32_t Model_ClassifyFile(const NodeHeader* model) {
    try {
        FS_Path path;
        Model_GetFilePath(model, path);
        Strm_FileStream stream(path, kStrm_Read);
        ChunkHeader header(stream.GetSize(), false);
        while (header.Read(stream)) {
            const uint64_t start = stream.GetPosition();
            if (header.tag == kChunkForm && header.type == kFactModel) return Fact_ClassifyObjects(stream, header.size);
            EndBody(stream, start, header.size);
        }
        return 3;
    } catch (...) {
        return 0;
    }
}
