// Effectors in project files.
#include "animator/files/project/EffectorChunks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animator/files/ModelElements.h"
#include "animator/files/project/ChannelChunks.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/SelectionSetChunks.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/EffectorRecord.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"
#include "util/UserFeedback.h"

namespace {

constexpr int32_t kNameBytes = 32;
constexpr uint32_t kLinkBit14 = 1u << 14;
constexpr int16_t kFirstVersionWithOwnLinkBit = 3011;
constexpr int16_t kFirstVersionWithDoubles = 210;
constexpr int32_t kTransformFolder = 1970;

EffectorElementRecord& RecordOf(NodeHeader* e) {
    EffectorElementRecord* r = Effector_AsRecord(e);
    if (!r) throw Prj_UnsupportedRecordsX("effectors are not available in this program");
    return *r;
}

void WriteWord(Strm_Stream& s, uint32_t tag, uint32_t word) {
    Chunk_WriteHeader(s, tag, 4);
    Strm_WriteUInt32(s, word);
}

void WriteVector(Strm_Stream& s, uint32_t tag, const double v[3]) {
    Chunk_WriteHeader(s, tag, 24);
    for (int i = 0; i < 3; ++i) Strm_WriteFloat64(s, v[i]);
}

uint32_t FlagBits(const NodeHeader* e, const EffectorElementRecord& r) {
    uint32_t bits = 0;
    if (Elem_IsActive(e)) bits |= 1u << 0;
    if (Elem_IsHidden(e)) bits |= 1u << 1;
    if (r.boxFlag) bits |= 1u << 2;
    if (Elem_ShowsMotionPath(e, 1)) bits |= 1u << 3;
    if (Elem_IsNoKeying(e)) bits |= 1u << 4;
    if (Node_GetLinkFlags(e) & kLinkBit14) bits |= 1u << 5;
    return bits;
}

void ReadFlagBits(NodeHeader* e, EffectorElementRecord& r, uint32_t bits) {
    Elem_SetActive(e, bits & 1u);
    Elem_SetHidden(e, (bits >> 1) & 1u);
    r.boxFlag = (bits >> 2) & 1u;
    Elem_SetShowMotionPath(e, 1, (bits >> 3) & 1u);
    Elem_SetNoKeying(e, (bits >> 4) & 1u);
    if (Prj_FileVersion >= kFirstVersionWithOwnLinkBit) {
        const uint32_t flags = Node_GetLinkFlags(e);
        Node_SetLinkFlags(e, (bits & (1u << 5)) ? (flags | kLinkBit14) : (flags & ~kLinkBit14));
    }
}

const KeyCurve* MainCurve(const ChannelRecord* c) {
    if (const ScalarPart* s = Chan_Scalar(c)) return &s->value;
    if (const VectorPart* v = Chan_Vector(c)) return &v->x;
    return nullptr;
}

// The second-vector channels of an effector are dropped when nothing animates them: each holds at
// most one key, one of them exactly one, and none has a frame cache.
void DropUnanimatedSecondVector(NodeHeader* e) {
    if (((Elem_GetChannelLayout(e) >> 8) & 0xFu) == 0) return;
    ChannelRecord* list = Elem_GetChannels(e);
    std::vector<ChannelRecord*> part;
    for (int32_t id : {1020, 1060, 1070, 1080})
        if (ChannelRecord* c = Chan_Find(list, id)) part.push_back(c);
    if (part.empty()) return;
    bool oneExactly = false;
    for (const ChannelRecord* c : part) {
        const KeyCurve* curve = MainCurve(c);
        if (!curve || curve->keyCount > 1 || curve->frameCache) return;
        oneExactly = oneExactly || curve->keyCount == 1;
    }
    if (!oneExactly) return;
    for (ChannelRecord* c : part) {
        Chan_Remove(&list, c);
        Chan_Destroy(&c);
    }
    Elem_SetChannels(e, list);
    Elem_UpdateChannelLayout(e);
}

}  // namespace

void Prj_WriteEffector(Strm_Stream& s, NodeHeader* e) {
    EffectorElementRecord& r = RecordOf(e);
    if (Elem_GetDeformer(e)) throw Prj_UnsupportedRecordsX("deformations of effectors cannot be stored in project files yet");
    if (Elem_GetTextureMaps(e)) throw Prj_UnsupportedRecordsX("texture maps of effectors cannot be stored in project files yet");
    ChunkWriter form;
    form.OpenForm(s, FourCC("afct"));
    WriteWord(s, FourCC("bflg"), FlagBits(e, r));
    ModelLinkRecord* link = nullptr;
    int32_t word2 = 0;
    Elem_GetModelLink(e, &link, nullptr, &word2, nullptr);
    if (link) {
        WriteWord(s, FourCC("flst"), uint32_t(Model_GetFileNumber(link->model)));
        WriteWord(s, FourCC("alst"), uint32_t(word2));
    }
    Chunk_WriteHeader(s, FourCC("name"), kNameBytes);
    FWStr<255> name;
    Elem_GetName(e, name);
    Chunk_WriteFixedString(s, name, kNameBytes);
    WriteWord(s, FourCC("labl"), uint32_t(Elem_GetLabel(e)));
    Chunk_WriteHeader(s, FourCC("styl"), 2);
    Strm_WriteUInt16(s, uint16_t(Effector_GetType(e)));
    Chunk_WriteHeader(s, FourCC("xtnt"), 48);
    for (double v : r.box) Strm_WriteFloat64(s, v);
    WriteVector(s, FourCC("bvec"), r.direction);
    WriteWord(s, FourCC("bnfg"), r.options1);
    WriteWord(s, FourCC("bnfo"), r.options2);
    Chunk_WriteHeader(s, FourCC("bcol"), 8);
    Strm_WriteUInt32(s, r.colour1);
    Strm_WriteUInt32(s, r.colour2);
    WriteVector(s, FourCC("bbia"), r.bias);
    WriteWord(s, FourCC("binm"), r.modeWord);
    Chunk_WriteHeader(s, FourCC("rord"), 2);
    Strm_WriteUInt16(s, uint16_t(Elem_GetRotationOrder(e)));
    Prj_WriteSetRefList(s, FourCC("binc"), Prj_SetRefsOf(r.selectionSets));
    Prj_WriteChannelList(s, e);
    form.Close();
}

void Prj_ReadEffector(Strm_Stream& stream, int64_t size, NodeHeader* e) {
    EffectorElementRecord& r = RecordOf(e);
    const bool oldReals = Prj_FileVersion < kFirstVersionWithDoubles;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) {
            switch (it.type) {
            case FourCC("chll"):
                Elem_RemoveChannelSubtree(e, kTransformFolder);
                Prj_ReadChannelList(body, it.size, e);
                break;
            case FourCC("txtr"):
            case FourCC("rflc"):
            case FourCC("txtp"):
                if (it.size > 0) throw Prj_UnsupportedRecordsX("texture maps of effectors cannot be read from project files yet");
                break;
            case FourCC("binc"): Prj_KeepSetRefs(&r.selectionSets, Prj_ReadSetRefList(body, it.size)); break;
            case FourCC("dfrm"):
                if (it.size > 0) throw Prj_UnsupportedRecordsX("deformations of effectors cannot be read from project files yet");
                break;
            default: break;
            }
            return;
        }
        switch (it.tag) {
        case FourCC("rord"): Elem_SetRotationOrder(e, int16_t(Strm_ReadUInt16(body))); break;
        case FourCC("styl"): Effector_SetInteractionMode(e, int16_t(Strm_ReadUInt16(body))); break;
        case FourCC("xtnt"): {
            double a[3], b[3];
            for (double& v : a) v = Chunk_ReadReal(body, oldReals);
            for (double& v : b) v = Chunk_ReadReal(body, oldReals);
            for (int i = 0; i < 3; ++i) {
                r.boxSize[i] = std::fabs(b[i] - a[i]);
                r.boxOrigin[i] = a[i];
            }
            Effector_UpdateBox(e);
            break;
        }
        case FourCC("bvec"):
            for (double& v : r.direction) v = Chunk_ReadReal(body, oldReals);
            break;
        case FourCC("name"): {
            uint8_t name[256] = {};
            Chunk_ReadFixedPString(body, name, kNameBytes, int32_t(std::min<int64_t>(it.size, 255)));
            Elem_SetNameCounted(e, name);
            break;
        }
        case FourCC("labl"): Elem_SetLabel(e, int32_t(Strm_ReadUInt32(body))); break;
        case FourCC("dflt"):
            if (it.size > 0) throw Prj_UnsupportedRecordsX("deformations of effectors cannot be read from project files yet");
            break;
        case FourCC("flst"): {
            const int32_t number = int32_t(Strm_ReadUInt32(body));
            Elem_SetModelLink(e, nullptr, &number, nullptr, nullptr);
            break;
        }
        case FourCC("alst"): {
            const int32_t word = int32_t(Strm_ReadUInt32(body));
            Elem_SetModelLink(e, nullptr, nullptr, &word, nullptr);
            break;
        }
        case FourCC("binm"): r.modeWord = Strm_ReadUInt32(body); break;
        case FourCC("bnfg"): r.options1 = Strm_ReadUInt32(body); break;
        case FourCC("bnfo"): r.options2 = Strm_ReadUInt32(body); break;
        case FourCC("bcol"):
            r.colour1 = Strm_ReadUInt32(body);
            r.colour2 = Strm_ReadUInt32(body);
            break;
        case FourCC("bbia"):
            for (double& v : r.bias) v = Strm_ReadFloat64(body);
            break;
        case FourCC("bflg"): ReadFlagBits(e, r, Strm_ReadUInt32(body)); break;
        default: break;
        }
    });
    Elem_UpdateChannelLayout(e);
    DropUnanimatedSecondVector(e);
}

void Prj_WriteEffectorList(Strm_Stream& s) {
    if (!Scene_HasKind(kKindEffector)) return;
    ChunkWriter list;
    list.OpenForm(s, FourCC("afcl"));
    Chunk_WriteHeader(s, FourCC("prim"), 12);
    Strm_WriteUInt32(s, 1000);
    Strm_WriteFloat32(s, float(Effector_IconSettings().size));
    Strm_WriteFloat32(s, float(Effector_IconSettings().second));
    for (NodeHeader* e = Scene_FirstOfKind(kKindEffector); e; e = Scene_NextOfKind(e)) {
        User_StepProgress();
        Prj_PollCancel();
        Prj_WriteEffector(s, e);
    }
    list.Close();
}

void Prj_ReadEffectorList(Strm_Stream& stream, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == FourCC("prim")) {
            Strm_ReadUInt32(body);
            Effector_IconSettings().size = Strm_ReadFloat32(body);
            Effector_IconSettings().second = Strm_ReadFloat32(body);
            return;
        }
        if (it.tag != kChunkForm || it.type != FourCC("afct")) return;
        NodeHeader* e = Elem_Create(kKindEffector);
        if (!Effector_AsRecord(e)) {
            Elem_Free(e);
            throw Prj_UnsupportedRecordsX("effectors are not available in this program");
        }
        Scene_AddElement(e);   // the scene owns it from here, also when reading stops
        Prj_ReadEffector(body, it.size, e);
    });
}
