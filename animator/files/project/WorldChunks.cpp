// World elements in project files.
#include "animator/files/project/WorldChunks.h"

#include <algorithm>

#include "animator/files/project/ChannelChunks.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/WorldRecord.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"
#include "util/UserFeedback.h"

namespace {

constexpr int32_t kNameBytes = 32;
constexpr int16_t kLastVersionWithoutHidden = 3010;

WorldElementRecord& RecordOf(NodeHeader* world) {
    WorldElementRecord* r = World_AsRecord(world);
    if (!r) throw Prj_UnsupportedRecordsX("worlds are not available in this program");
    return *r;
}

void WriteWord(Strm_Stream& s, uint32_t tag, uint32_t word) {
    Chunk_WriteHeader(s, tag, 4);
    Strm_WriteUInt32(s, word);
}

}  // namespace

void Prj_WriteWorld(Strm_Stream& s, NodeHeader* world) {
    WorldElementRecord& r = RecordOf(world);
    if (Elem_GetTextureMaps(world))
        throw Prj_UnsupportedRecordsX("texture maps of worlds cannot be stored in project files yet");
    ChunkWriter form;
    form.OpenForm(s, FourCC("wrld"));
    WriteWord(s, FourCC("bflg"), (Elem_IsActive(world) ? 1u : 0u) | (Elem_IsNoKeying(world) ? 2u : 0u) |
                                     (Elem_IsHidden(world) ? 4u : 0u));
    Chunk_WriteHeader(s, FourCC("name"), kNameBytes);
    FWStr<255> name;
    Elem_GetName(world, name);
    Chunk_WriteFixedString(s, name, kNameBytes);
    WriteWord(s, FourCC("labl"), uint32_t(Elem_GetLabel(world)));
    WriteWord(s, FourCC("rflg"), r.optionFlags);
    WriteWord(s, FourCC("fopt"), uint32_t(int32_t(r.fopt)));
    WriteWord(s, FourCC("fmde"), uint32_t(int32_t(r.fmde)));
    Prj_WriteChannelList(s, world);
    form.Close();
}

void Prj_ReadWorld(Strm_Stream& stream, NodeHeader* world, int64_t size) {
    WorldElementRecord& r = RecordOf(world);
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) {
            if (it.type == FourCC("chll")) Prj_ReadChannelList(body, it.size, world);
            else if (it.type == FourCC("rflc") && it.size > 0)
                throw Prj_UnsupportedRecordsX("reflection maps of worlds cannot be read from project files yet");
            return;
        }
        switch (it.tag) {
        case FourCC("bflg"): {
            const uint32_t bits = Strm_ReadUInt32(body);
            Elem_SetActive(world, bits & 1u);
            Elem_SetNoKeying(world, (bits >> 1) & 1u);
            if (Prj_FileVersion > kLastVersionWithoutHidden) Elem_SetHidden(world, (bits >> 2) & 1u);
            break;
        }
        case FourCC("name"): {
            uint8_t name[256] = {};
            const int32_t field = int32_t(std::min<int64_t>(it.size, 255));
            Chunk_ReadFixedPString(body, name, kNameBytes, field);
            Elem_SetNameCounted(world, name);
            break;
        }
        case FourCC("labl"): Elem_SetLabel(world, int32_t(Strm_ReadUInt32(body))); break;
        case FourCC("rflg"): r.optionFlags = Strm_ReadUInt32(body); break;
        case FourCC("fopt"): r.fopt = int16_t(Strm_ReadUInt32(body) & 0xFFFFu); break;
        case FourCC("fmde"): r.fmde = int16_t(Strm_ReadUInt32(body) & 0xFFFFu); break;
        default: break;
        }
    });
}

void Prj_WriteWorldList(Strm_Stream& s) {
    if (!Scene_HasKind(kKindWorld)) return;
    ChunkWriter list;
    list.OpenForm(s, FourCC("wrll"));
    for (NodeHeader* w = Scene_FirstOfKind(kKindWorld); w; w = Scene_NextOfKind(w)) {
        User_StepProgress();
        Prj_PollCancel();
        Prj_WriteWorld(s, w);
    }
    list.Close();
}

void Prj_ReadWorldList(Strm_Stream& stream, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag != kChunkForm || it.type != FourCC("wrld")) return;
        NodeHeader* world = Elem_Create(kKindWorld);
        if (!World_AsRecord(world)) {
            Elem_Free(world);
            throw Prj_UnsupportedRecordsX("worlds are not available in this program");
        }
        Scene_AddElement(world);   // the scene owns it from here, also when reading stops
        Prj_ReadWorld(body, world, it.size);
    });
}
