// IK handles in project files, and the restoring of their chain ends.
#include "animator/files/project/IKHandleChunks.h"

#include <algorithm>

#include "animator/files/ModelElements.h"
#include "animator/files/project/ChannelChunks.h"
#include "animator/files/project/ElementPositions.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/IKHandleRecord.h"
#include "animator/scene/SceneList.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"
#include "util/UserFeedback.h"

namespace {

constexpr int32_t kNameBytes = 32;
constexpr uint32_t kBoneBytes = 24;
constexpr uint32_t kLinkBit14 = 1u << 14;
constexpr int16_t kFirstVersionWithOwnLinkBit = 3011;
constexpr int32_t kTransformFolder = 1970;
constexpr int32_t kPoleChannels[3] = {2010, 2020, 2030};

uint32_t FlagBits(const NodeHeader* h, const IKHandleRecord& r) {
    uint32_t bits = 0;
    if (Elem_IsActive(h)) bits |= 1u << 0;
    if (Elem_IsHidden(h)) bits |= 1u << 1;
    if (Elem_IsNoKeying(h)) bits |= 1u << 2;
    if (Elem_ShowsMotionPath(h, 1)) bits |= 1u << 3;
    if (Node_GetLinkFlags(h) & kLinkBit14) bits |= 1u << 4;
    bits |= (r.optionWord & 3u) << 5;
    return bits;
}

void ReadFlagBits(NodeHeader* h, IKHandleRecord& r, uint32_t bits) {
    Elem_SetActive(h, (bits >> 0) & 1);
    Elem_SetHidden(h, (bits >> 1) & 1);
    Elem_SetNoKeying(h, (bits >> 2) & 1);
    Elem_SetShowMotionPath(h, 1, (bits >> 3) & 1);
    r.optionWord = (r.optionWord & ~3u) | ((bits >> 5) & 3u);
    if (Prj_FileVersion >= kFirstVersionWithOwnLinkBit) {
        const uint32_t flags = Node_GetLinkFlags(h);
        Node_SetLinkFlags(h, (bits & (1u << 4)) ? (flags | kLinkBit14) : (flags & ~kLinkBit14));
    }
}

void WriteRef(Strm_Stream& s, uint32_t tag, const NodeHeader* element) {
    Chunk_WriteHeader(s, tag, 8);
    Prj_WriteElementRef(s, element);
}

void ReadBones(Prj_ChunkBody& body, IKHandleRecord& r) {
    Strm_ReadUInt32(body);   // 1000
    const uint32_t n = Strm_ReadUInt32(body);
    body.Require(uint64_t(n) * kBoneBytes);
    r.bones.assign(n, {0.0, 0.0, 0.0});
    for (auto& bone : r.bones)
        for (double& v : bone) v = Strm_ReadFloat64(body);
    r.bonesPresent = true;
}

void ReadPole(Prj_ChunkBody& body, NodeHeader* h) {
    for (int32_t id : kPoleChannels) {
        double value = Strm_ReadFloat64(body);
        if (ChannelRecord* channel = Chan_Find(Elem_GetChannels(h), id)) Chan_SetKeyValue(channel, -1, kValueDouble, &value);
    }
}

IKHandleRecord& RecordOf(NodeHeader* handle) {
    IKHandleRecord* r = IKHandle_AsRecord(handle);
    if (!r) throw Prj_UnsupportedRecordsX("IK handles are not available in this program");
    return *r;
}

}  // namespace

void Prj_WriteIKHandleChunk(Strm_Stream& s, NodeHeader* h) {
    IKHandleRecord& r = RecordOf(h);
    ChunkWriter form;
    form.OpenForm(s, FourCC("ikhd"));
    Chunk_WriteHeader(s, FourCC("bflg"), 4);
    Strm_WriteUInt32(s, FlagBits(h, r));
    ModelLinkRecord* link = nullptr;
    int32_t word2 = 0;
    Elem_GetModelLink(h, &link, nullptr, &word2, nullptr);
    if (link) {
        Chunk_WriteHeader(s, FourCC("flst"), 4);
        Strm_WriteUInt32(s, uint32_t(Model_GetFileNumber(link->model)));
        Chunk_WriteHeader(s, FourCC("alst"), 4);
        Strm_WriteUInt32(s, uint32_t(word2));
    }
    Chunk_WriteHeader(s, FourCC("name"), kNameBytes);
    FWStr<255> name;
    Elem_GetName(h, name);
    Chunk_WriteFixedString(s, name, kNameBytes);
    Chunk_WriteHeader(s, FourCC("labl"), 4);
    Strm_WriteUInt32(s, uint32_t(Elem_GetLabel(h)));
    Chunk_WriteHeader(s, FourCC("rord"), 2);
    Strm_WriteUInt16(s, uint16_t(Elem_GetRotationOrder(h)));
    Chunk_WriteHeader(s, FourCC("engn"), 4);
    Strm_WriteUInt32(s, uint32_t(r.solverType));
    Chunk_WriteHeader(s, FourCC("prfa"), uint32_t(8 + r.bones.size() * kBoneBytes));
    Strm_WriteUInt32(s, 1000);
    Strm_WriteUInt32(s, uint32_t(r.bones.size()));
    for (const auto& bone : r.bones)
        for (double v : bone) Strm_WriteFloat64(s, v);
    WriteRef(s, FourCC("root"), r.endElement);
    WriteRef(s, FourCC("leaf"), r.startElement);
    Prj_WriteChannelList(s, h);
    form.Close();
}

void Prj_ReadIKHandleChunk(Strm_Stream& stream, int64_t size, NodeHeader* h) {
    IKHandleRecord& r = RecordOf(h);
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) {
            if (it.type == FourCC("chll")) {
                Elem_RemoveChannelSubtree(h, kTransformFolder);
                Prj_ReadChannelList(body, it.size, h);
            }
            return;
        }
        switch (it.tag) {
        case FourCC("bflg"): ReadFlagBits(h, r, Strm_ReadUInt32(body)); break;
        case FourCC("flst"): {
            const int32_t number = int32_t(Strm_ReadUInt32(body));
            Elem_SetModelLink(h, nullptr, &number, nullptr, nullptr);
            break;
        }
        case FourCC("alst"): {
            const int32_t word = int32_t(Strm_ReadUInt32(body));
            Elem_SetModelLink(h, nullptr, nullptr, &word, nullptr);
            break;
        }
        case FourCC("name"): {
            uint8_t name[256] = {};
            Chunk_ReadFixedPString(body, name, kNameBytes, int32_t(std::min<int64_t>(it.size, kNameBytes)));
            Elem_SetNameCounted(h, name);
            break;
        }
        case FourCC("labl"): Elem_SetLabel(h, int32_t(Strm_ReadUInt32(body))); break;
        case FourCC("rord"): Elem_SetRotationOrder(h, int16_t(Strm_ReadUInt16(body))); break;
        case FourCC("engn"): IKHandle_SetSolverType(h, int32_t(Strm_ReadUInt32(body))); break;
        case FourCC("prfa"): ReadBones(body, r); break;
        case FourCC("root"): {
            const int32_t kind = int32_t(Strm_ReadUInt32(body));
            IKHandle_SetStoredEnd(h, kind, int32_t(Strm_ReadUInt32(body)));
            break;
        }
        case FourCC("leaf"): {
            const int32_t kind = int32_t(Strm_ReadUInt32(body));
            IKHandle_SetStoredStart(h, kind, int32_t(Strm_ReadUInt32(body)));
            break;
        }
        case FourCC("pole"): ReadPole(body, h); break;
        default: break;
        }
    });
    // The stored pole channels already hold the pole: the first chain build must not move it.
    r.firstBuild = false;
    Elem_UpdateChannelLayout(h);
}

void Prj_WriteIKHandleList(Strm_Stream& s) {
    if (!Scene_HasKind(kKindIKHandle)) return;
    ChunkWriter list;
    list.OpenForm(s, FourCC("ikhl"));
    float display[4];
    IKHandle_GetDisplaySettings(display[0], display[1], display[2], display[3]);
    Chunk_WriteHeader(s, FourCC("prim"), 20);
    Strm_WriteUInt32(s, 1000);
    for (float v : display) Strm_WriteFloat32(s, v);
    for (NodeHeader* h = Scene_FirstOfKind(kKindIKHandle); h; h = Scene_NextOfKind(h)) {
        User_StepProgress();
        Prj_PollCancel();
        Prj_WriteIKHandleChunk(s, h);
    }
    list.Close();
}

void Prj_ReadIKHandleList(Strm_Stream& stream, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == FourCC("prim")) {
            Strm_ReadUInt32(body);
            float v[4];
            for (float& f : v) f = Strm_ReadFloat32(body);
            IKHandle_SetDisplaySettings(v[0], v[1], v[2], v[3]);
            return;
        }
        if (it.tag != kChunkForm || it.type != FourCC("ikhd")) return;
        NodeHeader* h = Elem_Create(kKindIKHandle);
        if (!IKHandle_AsRecord(h)) {
            Elem_Free(h);
            throw Prj_UnsupportedRecordsX("IK handles are not available in this program");
        }
        Scene_AddElement(h);   // the scene owns it from here, also when reading stops
        Prj_ReadIKHandleChunk(body, it.size, h);
    });
}

void Prj_RestoreIKHandleEnds() {
    for (NodeHeader* h = Scene_FirstOfKind(kKindIKHandle); h; h = Scene_NextOfKind(h)) {
        IKHandleRecord* r = IKHandle_AsRecord(h);
        if (!r) continue;
        if (r->storedEndPosition != 0) IKHandle_SetEndElement(h, Prj_ElementAt(r->storedEndKind, r->storedEndPosition));
        if (r->storedStartPosition != 0) IKHandle_SetStartElement(h, Prj_ElementAt(r->storedStartKind, r->storedStartPosition));
        r->storedEndKind = r->storedEndPosition = r->storedStartKind = r->storedStartPosition = 0;
        if (r->endElement && r->startElement) {
            Node_SetAttachment(r->endElement, h, kAttachChainEnd);
            Node_SetAttachment(r->startElement, h, kAttachChainStart);
        }
        IKHandle_ClearEnabled(h);
    }
}
