// Smoke elements in project files.
#include "animator/files/project/SmokeChunks.h"

#include <algorithm>

#include "animator/files/ModelElements.h"
#include "animator/files/project/ChannelChunks.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelAutoKey.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/SmokeRecord.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"
#include "util/UserFeedback.h"

namespace {

constexpr int32_t kNameBytes = 32;
constexpr uint32_t kLinkBit14 = 1u << 14;
constexpr uint32_t kOwnBit31 = 1u << 31;
constexpr int16_t kFirstVersionWithOwnLinkBit = 3011;
constexpr int16_t kFirstVersionWithDoubles = 210;
constexpr int16_t kLastVersionWithOldValues = 2800;
constexpr int32_t kTransformFolder = 1970;

SmokeElementRecord& RecordOf(NodeHeader* smoke) {
    SmokeElementRecord* r = Smoke_AsRecord(smoke);
    if (!r) throw Prj_UnsupportedRecordsX("smoke elements are not available in this program");
    return *r;
}

void WriteWord(Strm_Stream& s, uint32_t tag, uint32_t word) {
    Chunk_WriteHeader(s, tag, 4);
    Strm_WriteUInt32(s, word);
}

uint32_t FlagBits(const NodeHeader* e, const SmokeElementRecord& r) {
    uint32_t bits = 0;
    if (Elem_IsActive(e)) bits |= 1u << 0;
    if (Elem_IsHidden(e)) bits |= 1u << 1;
    if (r.smokeFlag) bits |= 1u << 2;
    if (Elem_ShowsMotionPath(e, 1)) bits |= 1u << 3;
    if (Elem_IsNoKeying(e)) bits |= 1u << 4;
    if (Node_GetLinkFlags(e) & kLinkBit14) bits |= 1u << 5;
    return bits;
}

void ReadFlagBits(NodeHeader* e, SmokeElementRecord& r, uint32_t bits) {
    Elem_SetActive(e, bits & 1u);
    Elem_SetHidden(e, (bits >> 1) & 1u);
    Elem_SetNoKeying(e, (bits >> 4) & 1u);
    r.smokeFlag = (bits >> 2) & 1u;
    Elem_SetShowMotionPath(e, 1, (bits >> 3) & 1u);
    if (Prj_FileVersion >= kFirstVersionWithOwnLinkBit) {
        const uint32_t flags = Node_GetLinkFlags(e);
        Node_SetLinkFlags(e, (bits & (1u << 5)) ? (flags | kLinkBit14) : (flags & ~kLinkBit14));
    }
}

}  // namespace

void Prj_WriteSmokeChunk(Strm_Stream& s, NodeHeader* smoke) {
    SmokeElementRecord& r = RecordOf(smoke);
    ChunkWriter form;
    form.OpenForm(s, FourCC("smke"));
    WriteWord(s, FourCC("bflg"), FlagBits(smoke, r));
    WriteWord(s, FourCC("rflg"), (r.ownFlags & kOwnBit31) ? 1u : 0u);
    ModelLinkRecord* link = nullptr;
    int32_t word2 = 0;
    Elem_GetModelLink(smoke, &link, nullptr, &word2, nullptr);
    if (link) {
        WriteWord(s, FourCC("flst"), uint32_t(Model_GetFileNumber(link->model)));
        WriteWord(s, FourCC("alst"), uint32_t(word2));
    }
    Chunk_WriteHeader(s, FourCC("name"), kNameBytes);
    FWStr<255> name;
    Elem_GetName(smoke, name);
    Chunk_WriteFixedString(s, name, kNameBytes);
    WriteWord(s, FourCC("labl"), uint32_t(Elem_GetLabel(smoke)));
    Chunk_WriteHeader(s, FourCC("xtnt"), 48);
    for (double v : r.box) Strm_WriteFloat64(s, v);
    Chunk_WriteHeader(s, FourCC("rord"), 2);
    Strm_WriteUInt16(s, uint16_t(Elem_GetRotationOrder(smoke)));
    Chunk_WriteHeader(s, FourCC("dspl"), 48);
    for (double v : r.display) Strm_WriteFloat64(s, v);
    WriteWord(s, FourCC("dspf"), uint32_t(r.displayFlags));
    Prj_WriteChannelList(s, smoke);
    form.Close();
}

void Prj_ReadSmokeChunk(Strm_Stream& stream, int64_t size, NodeHeader* smoke) {
    SmokeElementRecord& r = RecordOf(smoke);
    // Older files kept four values as words of their own, which became channels 2070 to 2100.
    double oldValues[4] = {0.0, 0.0, 0.0, 0.0};
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) {
            if (it.type == FourCC("chll")) {
                Elem_RemoveChannelSubtree(smoke, kTransformFolder);
                Prj_ReadChannelList(body, it.size, smoke);
            }
            return;
        }
        switch (it.tag) {
        case FourCC("bflg"): ReadFlagBits(smoke, r, Strm_ReadUInt32(body)); break;
        case FourCC("rflg"):
            r.ownFlags = (Strm_ReadUInt32(body) & 1u) ? (r.ownFlags | kOwnBit31) : (r.ownFlags & ~kOwnBit31);
            break;
        case FourCC("flst"): {
            const int32_t number = int32_t(Strm_ReadUInt32(body));
            Elem_SetModelLink(smoke, nullptr, &number, nullptr, nullptr);
            break;
        }
        case FourCC("alst"): {
            const int32_t word = int32_t(Strm_ReadUInt32(body));
            Elem_SetModelLink(smoke, nullptr, nullptr, &word, nullptr);
            break;
        }
        case FourCC("name"): {
            uint8_t name[256] = {};
            Chunk_ReadFixedPString(body, name, kNameBytes, int32_t(std::min<int64_t>(it.size, 255)));
            Elem_SetNameCounted(smoke, name);
            break;
        }
        case FourCC("labl"): Elem_SetLabel(smoke, int32_t(Strm_ReadUInt32(body))); break;
        case FourCC("rord"): Elem_SetRotationOrder(smoke, int16_t(Strm_ReadUInt16(body))); break;
        case FourCC("xtnt"): {
            const bool old = Prj_FileVersion < kFirstVersionWithDoubles;
            double a[3], b[3];
            for (double& v : a) v = Chunk_ReadReal(body, old);
            for (double& v : b) v = Chunk_ReadReal(body, old);
            Smoke_SetBox(smoke, a, b);
            break;
        }
        case FourCC("dspl"):
            for (double& v : r.display) v = Strm_ReadFloat64(body);
            break;
        case FourCC("dspf"): r.displayFlags = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("smpl"): oldValues[0] = double(int32_t(Strm_ReadUInt32(body))); break;
        case FourCC("limt"): oldValues[1] = double(int32_t(Strm_ReadUInt32(body))); break;
        case FourCC("bdtl"): oldValues[2] = double(int32_t(Strm_ReadUInt32(body))); break;
        case FourCC("ldtl"): oldValues[3] = double(int32_t(Strm_ReadUInt32(body))); break;
        default: break;
        }
    });
    if (Prj_FileVersion <= kLastVersionWithOldValues) {
        const int32_t ids[4] = {2070, 2080, 2090, 2100};
        for (int i = 0; i < 4; ++i)
            if (ChannelRecord* channel = Chan_Find(Elem_GetChannels(smoke), ids[i]))
                Elem_SetChannelValue(channel, kValueDouble, &oldValues[i], 0);
    }
    Elem_UpdateChannelLayout(smoke);
}

void Prj_WriteSmokeList(Strm_Stream& s) {
    if (!Scene_HasKind(kKindSmoke)) return;
    ChunkWriter list;
    list.OpenForm(s, FourCC("smkl"));
    for (NodeHeader* e = Scene_FirstOfKind(kKindSmoke); e; e = Scene_NextOfKind(e)) {
        User_StepProgress();
        Prj_PollCancel();
        Prj_WriteSmokeChunk(s, e);
    }
    list.Close();
}

void Prj_ReadSmokeList(Strm_Stream& stream, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag != kChunkForm || it.type != FourCC("smke")) return;
        NodeHeader* smoke = Elem_Create(kKindSmoke);
        if (!Smoke_AsRecord(smoke)) {
            Elem_Free(smoke);
            throw Prj_UnsupportedRecordsX("smoke elements are not available in this program");
        }
        Scene_AddElement(smoke);   // the scene owns it from here, also when reading stops
        Prj_ReadSmokeChunk(body, it.size, smoke);
    });
}
