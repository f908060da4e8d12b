#include "animator/files/GroupReload.h"

#include <algorithm>

#include "animator/files/AttributeBlocks.h"
#include "animator/files/MeshRecords.h"
#include "animator/files/ModelElements.h"
#include "animator/files/ModelFile.h"
#include "animator/files/ModelLoading.h"
#include "animator/files/ProgressTexts.h"
#include "animator/files/ModelChunkWalk.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "framework/util/FWException.h"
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

constexpr uint32_t kSource = FourCC("SRCE");
constexpr uint32_t kInactiveBit = 1u << 31;
constexpr uint32_t kPackedColoursBit = 1u << 16;

int32_t ObjectNumber(const NodeHeader* e) {
    int32_t n = -1;
    Elem_GetModelLink(e, nullptr, nullptr, &n, nullptr);
    return n;
}

bool IsGroupLike(const NodeHeader* e) { return Node_GetKind(e) == kKindGroup || Node_GetKind(e) == kKindEffector; }

bool IsObject(uint32_t type) {
    return type == kFactCamera || type == kFactLight || type == kFactSmoke || type == kFactGroup;
}

int16_t KindOfObject(uint32_t type) {
    if (type == kFactCamera) return kKindCamera;
    if (type == kFactLight) return kKindLight;
    return kKindSmoke;
}

void SetOffset(NodeHeader* e, int32_t offset) { Elem_SetModelLink(e, nullptr, nullptr, nullptr, &offset); }

} // namespace

int32_t Fact_ReadSourceCode(const NodeHeader* model) {
    FS_Path path;
    Model_GetFilePath(model, path);
    Strm_FileStream stream(path, kStrm_Read);
    int32_t code = 0;
    ForEachModelForm(stream, [&](int32_t size) {
        bool seen = false;
        int32_t found = 0;
        ForEachMember(stream, size, [&](const ChunkIterator& it, uint64_t) {
            if (seen || it.tag != kSource || it.size < 4) return;
            seen = true;
            found = Strm_ReadUInt32(stream) == 10 ? 1 : 32767;
        });
        code = found;   // the last FORM '3DFL' counts
    });
    return code;
}

void Fact_RefreshGroupGeometry(Strm_Stream& stream, int32_t size, NodeHeader* group, uint32_t* childCount,
                               uint32_t* descendantCount) {
    MeshChunkSlot slots[kMeshSlotCount];
    for (MeshChunkSlot& s : slots) s = {kChunkUnknownTag, 0, 0};
    GroupInfoRecord info;
    Prj_InitGroupInfo(info);
    ForEachMember(stream, size, [&](const ChunkIterator& it, uint64_t start) {
        int32_t slot = -1;
        if (it.tag == kFactPoints || it.tag == kFactDoublePoints || it.tag == kFactExtendedPoints) slot = kMeshSlotPoints;
        else if (it.tag == kFactElements || it.tag == kFactSurfaces) slot = kMeshSlotPolygons;
        else if (it.tag == kFactNormals) slot = kMeshSlotNormals;
        else if (it.tag == kFactColours) slot = kMeshSlotColours;
        else if (it.tag == kFactTexVertices) slot = kMeshSlotTexVertices;
        if (slot >= 0) slots[slot] = {it.tag, start, it.size};
        if (it.tag == kChunkForm && it.type == kFactGroupHeader)
            ForEachMember(stream, it.size, [&](const ChunkIterator& m, uint64_t) {
                if (m.tag == kFactGroupInfo) Prj_SerializeGroupInfo(stream, info, m.size, kBlockRead);
            });
    });
    uint8_t counted[256] = {};
    std::copy(std::begin(info.name), std::end(info.name), counted);
    counted[0] = std::min<uint8_t>(counted[0], 31);
    Elem_SetNameCounted(group, counted);
    Elem_SetActive(group, (info.renderFlags & kInactiveBit) ? 0 : 1);
    if (childCount) *childCount = info.childCount;
    if (descendantCount) *descendantCount = info.descendantCount;

    MeshRecord* mesh = Group_GetMesh(group);
    if (!mesh) return;
    if (info.renderFlags & kPackedColoursBit) slots[kMeshSlotColours].tag = kFactPackedColours;
    bool changed = Mesh_KindWordDiffers(mesh, info.kindWord);
    for (int32_t s = 0; s < kMeshSlotCount; ++s) {
        changed = changed || Mesh_SlotDiffers(mesh, s, slots[s].tag, slots[s].size) || mesh->slots[s].position != slots[s].position;
        Mesh_SetSlot(mesh, s, slots[s].tag, slots[s].position, slots[s].size);
    }
    mesh->groupKindWord = info.kindWord;
    if (changed) {
        Mesh_FreeArrays(mesh);
        mesh->loadedMask = 0;
    }
    mesh->outOfUse = 0;
}

void Group_CopyReloadedData(const NodeHeader* source, NodeHeader* copy) {
    if (!source || !copy || source == copy) return;
    uint8_t name[256] = {};
    Elem_GetNameCounted(source, name);
    Elem_SetNameCounted(copy, name);
    Elem_SetActive(copy, Elem_IsActive(source) ? 1 : 0);
    const MeshRecord* from = Group_GetMesh(source);
    MeshRecord* to = Group_GetMesh(copy);
    if (!from || !to || from == to) return;
    bool changed = to->groupKindWord != from->groupKindWord;
    for (int32_t s = 0; s < kMeshSlotCount; ++s) {
        changed = changed || to->slots[s].tag != from->slots[s].tag || to->slots[s].size != from->slots[s].size ||
                  to->slots[s].position != from->slots[s].position;
        to->slots[s] = from->slots[s];
    }
    to->groupKindWord = from->groupKindWord;
    if (changed) {
        Mesh_FreeArrays(to);
        to->loadedMask = 0;
    }
    to->outOfUse = 0;
}

bool Model_ReloadGroups(NodeHeader* model, int32_t* reloaded) {
    FS_Path path;
    Model_GetFilePath(model, path);
    int32_t count = 0;
    try {
        Strm_FileStream stream(path, kStrm_Read);
        ForEachModelForm(stream, [&](int32_t size) {
            ModelUserList users;
            NodeHeader* current = Model_FirstUser(model, users);
            int32_t n = 0;
            ForEachMember(stream, size, [&](const ChunkIterator& it, uint64_t start) {
                if (it.tag != kChunkForm) return;
                // Users whose object is gone from the file (or not of its kind) are passed over, so that
                // one of them never holds back the users after it.
                if (IsObject(it.type))
                    while (current && ObjectNumber(current) < n) current = Model_NextUser(users);
                if (it.type == kFactFileInfo) {
                    Fact_ReadFileInfo(stream, it.size, model);
                    return;
                }
                if (it.type == kFactCamera || it.type == kFactLight || it.type == kFactSmoke) {
                    if (current && Node_GetKind(current) == KindOfObject(it.type) && ObjectNumber(current) == n)
                        while (current && ObjectNumber(current) == n) current = Model_NextUser(users);
                    ++n;
                    return;
                }
                if (it.type != kFactGroup) return;
                User_StepProgress();
                if (current && IsGroupLike(current) && ObjectNumber(current) == n) {
                    NodeHeader* first = current;
                    const int32_t offset = int32_t(start - 12);
                    if (Node_GetKind(first) == kKindGroup) {
                        ++count;
                        Fact_RefreshGroupGeometry(stream, it.size, first, nullptr, nullptr);
                    }
                    SetOffset(first, offset);
                    for (current = Model_NextUser(users); current && ObjectNumber(current) == n; current = Model_NextUser(users)) {
                        if (Node_GetKind(current) == kKindGroup && Node_GetKind(first) == kKindGroup) {
                            Group_CopyReloadedData(first, current);
                            ++count;
                        }
                        SetOffset(current, offset);
                    }
                }
                ++n;
            });
        });
    } catch (const User_KeyCancelX&) {
        return false;
    } catch (...) {
        FWStr<255> message;
        MacRes_GetString(message, 25102, 44);
        if (path.GetNumNames() > 0) Str_ReplaceParam(message, path.LastName(), 0);
        FW_ShowAlertSentence(message.GetText());
        return false;
    }
    if (reloaded) *reloaded = count;
    return true;
}

void Models_ReloadGroups() {
    if (!Scene_HasKind(kKindModel)) return;
    User_ProgressStep step(ListString(25109, 20), ListString(25108, 12), 0, Scene_CountOfKind(kKindGroup));
    for (NodeHeader* m = Scene_FirstOfKind(kKindModel); m; m = Scene_NextOfKind(m)) {
        if (!Model_HasFilePath(m)) continue;
        if (User_IsCancelKeyDown()) throw User_KeyCancelX();
        if (!Model_ReloadGroups(m)) throw User_KeyCancelX();
    }
}
