// Lights in project files.
#include "animator/files/project/LightChunks.h"

#include <algorithm>
#include <vector>

#include "animator/files/ModelElements.h"
#include "animator/files/project/ChannelChunks.h"
#include "animator/files/project/ElementPositions.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/SelectionSetChunks.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelAutoKey.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/LightRecord.h"
#include "animator/scene/SceneList.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"
#include "util/UserFeedback.h"

namespace {

constexpr int32_t kNameBytes = 32;
constexpr uint32_t kLinkBit14 = 1u << 14;
constexpr int32_t kTransformFolder = 1970;

// 'bflg' bits that carry one option byte each: (bit, option number).
constexpr int32_t kOptionBits[][2] = {
    {2, 18},  {3, 15},  {7, 21},  {8, 19},  {9, 20},  {10, 1}, {11, 5}, {12, 9},  {13, 10}, {14, 12}, {15, 13}, {16, 14},
    {17, 22}, {18, 2},  {19, 6},  {20, 11}, {22, 23}, {23, 7}, {24, 3}, {25, 16}, {26, 17}, {27, 4},  {28, 8},
};
constexpr uint32_t kBitNoKeying = 1u << 6;
constexpr uint32_t kBitOption21 = 7;
constexpr uint32_t kBitImageOn = 1u << 21;
constexpr uint32_t kBitOption0Off = 1u << 29;
constexpr uint32_t kBitLink14 = 1u << 30;

// What a light stores by position until the restore steps.
struct PendingLight {
    NodeHeader* light = nullptr;
    int32_t smokeA = 0, smokeB = 0, source = 0;
    bool hasSets = false;
    std::vector<Prj_SetRef> sets;
};
std::vector<PendingLight> gPending;

LightElementRecord& RecordOf(NodeHeader* e) {
    LightElementRecord* r = Light_AsRecord(e);
    if (!r) throw Prj_UnsupportedRecordsX("lights are not available in this program");
    return *r;
}

PendingLight& PendingOf(NodeHeader* light) {
    for (PendingLight& p : gPending)
        if (p.light == light) return p;
    PendingLight fresh;
    fresh.light = light;
    gPending.push_back(std::move(fresh));
    return gPending.back();
}

void WriteWord(Strm_Stream& s, uint32_t tag, uint32_t word) {
    Chunk_WriteHeader(s, tag, 4);
    Strm_WriteUInt32(s, word);
}

// A boolean chunk: a 1- or 2-byte body equal to 1; other sizes count as false (and are skipped).
bool ReadBool(Strm_Stream& s, int64_t size) {
    if (size == 1) return Strm_ReadUInt8(s) == 1;
    if (size == 2) return Strm_ReadUInt16(s) == 1;
    return false;
}

uint32_t FlagBits(const NodeHeader* e, LightElementRecord& r) {
    uint32_t bits = 0;
    if (Elem_IsActive(e)) bits |= 1u << 0;
    if (Elem_IsHidden(e)) bits |= 1u << 1;
    if (Elem_ShowsMotionPath(e, 1)) bits |= 1u << 4;
    if (Elem_ShowsMotionPath(e, 2)) bits |= 1u << 5;
    if (Elem_IsNoKeying(e)) bits |= kBitNoKeying;
    for (const auto& [bit, option] : kOptionBits)
        if (*Light_OptionByte(&r, option)) bits |= 1u << bit;
    if (r.image.enabled) bits |= kBitImageOn;
    if (!*Light_OptionByte(&r, 0)) bits |= kBitOption0Off;
    if (Node_GetLinkFlags(e) & kLinkBit14) bits |= kBitLink14;
    return bits;
}

void ReadFlagBits(NodeHeader* e, LightElementRecord& r, uint32_t bits) {
    Elem_SetActive(e, bits & 1u);
    Elem_SetHidden(e, (bits >> 1) & 1u);
    Elem_SetShowMotionPath(e, 1, (bits >> 4) & 1u);
    Elem_SetShowMotionPath(e, 2, (bits >> 5) & 1u);
    Elem_SetNoKeying(e, (bits & kBitNoKeying) != 0);
    for (const auto& [bit, option] : kOptionBits) {
        if (uint32_t(bit) == kBitOption21 && Prj_FileVersion < 200) continue;
        *Light_OptionByte(&r, option) = uint8_t((bits >> bit) & 1u);
    }
    r.image.enabled = (bits & kBitImageOn) ? 1 : 0;
    *Light_OptionByte(&r, 0) = (bits & kBitOption0Off) ? 0 : 1;
    if (Prj_FileVersion >= 3011) {
        const uint32_t flags = Node_GetLinkFlags(e);
        Node_SetLinkFlags(e, (bits & kBitLink14) ? (flags | kLinkBit14) : (flags & ~kLinkBit14));
    }
}

bool ImageIsSet(const ImageRef& image) { return image.enabled || image.file.GetNumNames() > 0; }

void SetChannelReal(NodeHeader* light, int32_t id, double value) {
    if (ChannelRecord* c = Chan_Find(Elem_GetChannels(light), id)) Elem_SetChannelValue(c, kValueDouble, &value, 0);
}

// The channel bodies of the older per-channel groups, each into the light's existing channel.
void ReadChannelGroup(Strm_Stream& stream, NodeHeader* light, int64_t size, const std::vector<std::pair<uint32_t, int32_t>>& ids,
                      bool fix) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag != kChunkForm) return;
        for (const auto& [type, id] : ids)
            if (type == it.type) {
                if (ChannelRecord* c = Chan_Find(Elem_GetChannels(light), id)) Prj_ReadChannelBody(body, it.size, c, fix);
                return;
            }
    });
}

// An older light without its roll channel gets one after the target channel.
void AddRollChannel(NodeHeader* light) {
    ChannelRecord* list = Elem_GetChannels(light);
    ChannelRecord* target = Chan_Find(list, 1100);
    if (!target || Chan_Find(list, 1110)) return;
    const double zero = 0.0;
    ChannelRecord* roll = Chan_Create(kChannelScalar, 1110, 0, 1, 1, 28, light, Chan_Find(list, kTransformFolder), 0, 0, 5, nullptr,
                                      5, kValueDouble, &zero);
    if (!roll) return;
    Chan_Insert(&list, roll, target);
    Elem_SetChannels(light, list);
}

}  // namespace

// ---- Writing -----------------------------------------------------------------------------------------
void Prj_WritePictureRef(Strm_Stream&, NodeHeader* element) {
    const void* picture = nullptr;
    if (const LightElementRecord* l = Light_AsRecord(element)) picture = l->currentImage;
    if (picture) throw Prj_UnsupportedRecordsX("picture references cannot be stored in project files yet");
}

void Prj_WriteLightChunk(Strm_Stream& s, NodeHeader* e) {
    LightElementRecord& r = RecordOf(e);
    if (ImageIsSet(r.image)) throw Prj_UnsupportedRecordsX("projected images of lights cannot be stored in project files yet");
    if (r.flare) throw Prj_UnsupportedRecordsX("lens flares cannot be stored in project files yet");
    if (Elem_GetTextureMaps(e)) throw Prj_UnsupportedRecordsX("texture maps of lights cannot be stored in project files yet");
    ChunkWriter form;
    form.OpenForm(s, FourCC("lite"));
    WriteWord(s, FourCC("bflg"), FlagBits(e, r));
    Chunk_WriteHeader(s, FourCC("name"), kNameBytes);
    FWStr<255> name;
    Elem_GetName(e, name);
    Chunk_WriteFixedString(s, name, kNameBytes);
    WriteWord(s, FourCC("labl"), uint32_t(Elem_GetLabel(e)));
    Chunk_WriteHeader(s, FourCC("mode"), 2);
    Strm_WriteUInt16(s, uint16_t(r.lightType));
    ModelLinkRecord* link = nullptr;
    int32_t word2 = 0;
    Elem_GetModelLink(e, &link, nullptr, &word2, nullptr);
    if (link) {
        WriteWord(s, FourCC("flst"), uint32_t(Model_GetFileNumber(link->model)));
        WriteWord(s, FourCC("glst"), uint32_t(word2));
    }
    {
        ChunkWriter shadow;
        shadow.OpenForm(s, FourCC("shdw"));
        Chunk_WriteHeader(s, FourCC("type"), 2);
        Strm_WriteUInt16(s, uint16_t(r.shadow.method));
        if (r.shadow.method == 0) {
            WriteWord(s, FourCC("bflg"), uint32_t(r.shadow.optionWord0));
            WriteWord(s, FourCC("mbfl"), uint32_t(r.shadow.secondWord0));
        } else if (r.shadow.method == 1) {
            WriteWord(s, FourCC("bflg"), uint32_t(r.shadow.optionWord1));
            WriteWord(s, FourCC("mbfl"), uint32_t(r.shadow.secondWord1));
            WriteWord(s, FourCC("rtss"), uint32_t(r.shadow.count));
        }
        shadow.Close();
    }
    WriteWord(s, FourCC("lexm"), uint32_t(int32_t(int16_t(r.setList.mode))));
    std::vector<Prj_SetRef> sets;
    for (const LightSetEntry& entry : r.setList.entries) {
        const int32_t position = Prj_SetPosition(entry.set);
        if (!position) throw Prj_UnsupportedRecordsX("a light names a selection set that is not in the project");
        sets.push_back({int32_t(entry.flags), position});
    }
    Prj_WriteSetRefList(s, FourCC("luml"), sets);
    if (r.smokeA) WriteWord(s, FourCC("smkg"), uint32_t(Scene_IndexInKind(r.smokeA)));
    if (r.smokeB) WriteWord(s, FourCC("smkf"), uint32_t(Scene_IndexInKind(r.smokeB)));
    WriteWord(s, FourCC("lffg"), uint32_t(r.flareOptions));
    if (r.linkSource) {
        WriteWord(s, FourCC("mlgt"), uint32_t(Scene_IndexInKind(r.linkSource)));
        WriteWord(s, FourCC("mflg"), uint32_t(r.linkMask));
    }
    Prj_WritePictureRef(s, e);
    Prj_WriteChannelList(s, e);
    form.Close();
}

void Prj_WriteLightList(Strm_Stream& s) {
    if (!Scene_HasKind(kKindLight)) return;
    ChunkWriter list;
    list.OpenForm(s, FourCC("litl"));
    const LightIconSettings& icon = Light_IconSettings();
    Chunk_WriteHeader(s, FourCC("prim"), 20);
    Strm_WriteUInt32(s, 1000);
    Strm_WriteFloat32(s, icon.size);
    Strm_WriteFloat32(s, icon.second);
    Strm_WriteUInt32(s, icon.third);
    Strm_WriteFloat32(s, icon.fourth);
    for (NodeHeader* e = Scene_FirstOfKind(kKindLight); e; e = Scene_NextOfKind(e)) {
        User_StepProgress();
        Prj_PollCancel();
        Prj_WriteLightChunk(s, e);
    }
    list.Close();
}

// ---- Reading -----------------------------------------------------------------------------------------
void Prj_ReadPictureRef(Strm_Stream&, NodeHeader* element, int64_t size) {
    if (element && size > 0) throw Prj_UnsupportedRecordsX("picture references cannot be read from project files yet");
}

void Prj_ReadLightShadowChunk(Strm_Stream& stream, NodeHeader* e, int64_t size) {
    LightElementRecord& r = RecordOf(e);
    const bool oldReals = Prj_FileVersion < 210;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) return;
        LightShadowSettings& sh = r.shadow;
        switch (it.tag) {
        case FourCC("type"): LightShadow_SetKind(&sh, int16_t(Strm_ReadUInt16(body))); break;
        case FourCC("bflg"):
            if (sh.method == 0) sh.optionWord0 = int32_t(Strm_ReadUInt32(body));
            else if (sh.method == 1 && Prj_FileVersion >= 3012) sh.optionWord1 = int32_t(Strm_ReadUInt32(body));
            break;
        case FourCC("mbfl"):
            if (sh.method == 0) sh.secondWord0 = int32_t(Strm_ReadUInt32(body));
            else if (sh.method == 1) sh.secondWord1 = int32_t(Strm_ReadUInt32(body));
            break;
        case FourCC("rtss"): sh.count = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("bias"): SetChannelReal(e, 4040, Chunk_ReadReal(body, oldReals)); break;
        case FourCC("dbas"): SetChannelReal(e, 4050, Chunk_ReadReal(body, oldReals)); break;
        case FourCC("rfac"): SetChannelReal(e, 4060, Chunk_ReadReal(body, oldReals)); break;
        case FourCC("rmin"): SetChannelReal(e, 4070, Chunk_ReadReal(body, oldReals)); break;
        case FourCC("bsze"):
            for (int32_t id : {4010, 4020}) SetChannelReal(e, id, std::max(1.0, double(int32_t(Strm_ReadUInt32(body)))));
            break;
        case FourCC("msmp"): SetChannelReal(e, 4080, double(int16_t(Strm_ReadUInt16(body)))); break;
        default: break;
        }
    });
}

void Prj_ReadLightChunk(Strm_Stream& stream, int64_t size, NodeHeader* e) {
    LightElementRecord& r = RecordOf(e);
    bool flagsRead = false;
    uint32_t flags = 0;
    int32_t ssfg = 100, ssgl = 100;
    PendingLight pending;
    pending.light = e;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) {
            switch (it.type) {
            case FourCC("mapp"):
                if (it.size > 0) throw Prj_UnsupportedRecordsX("projected images of lights cannot be read from project files yet");
                break;
            case FourCC("shdw"): Prj_ReadLightShadowChunk(body, e, it.size); break;
            case FourCC("luml"):
                pending.hasSets = true;
                pending.sets = Prj_ReadSetRefList(body, it.size);
                break;
            case FourCC("picd"): Prj_ReadPictureRef(body, e, it.size); break;
            case FourCC("fllt"):
                if (it.size > 0) throw Prj_UnsupportedRecordsX("lens flares cannot be read from project files yet");
                break;
            case FourCC("chll"):
                Elem_RemoveChannelSubtree(e, kTransformFolder);
                Prj_ReadChannelList(body, it.size, e);
                break;
            case FourCC("misc"):
                ReadChannelGroup(body, e, it.size,
                                 {{FourCC("sprs"), 2000}, {FourCC("spre"), 2010}, {FourCC("doff"), 2020}, {FourCC("dexp"), 2030},
                                  {FourCC("dint"), 2040}, {FourCC("gclr"), 2060}, {FourCC("gcli"), 2070}, {FourCC("gsps"), 2080},
                                  {FourCC("gspe"), 2090}, {FourCC("gexp"), 2100}, {FourCC("fclr"), 2110}, {FourCC("fcli"), 2120},
                                  {FourCC("fsps"), 2130}, {FourCC("fspe"), 2140}, {FourCC("fexp"), 2150}},
                                 false);
                break;
            case FourCC("attr"): ReadChannelGroup(body, e, it.size, {{FourCC("colr"), 2050}, {FourCC("visk"), 1000}}, false); break;
            case FourCC("geom"): ReadChannelGroup(body, e, it.size, {{FourCC("posi"), 1010}, {FourCC("refe"), 1100}}, true); break;
            default: break;
            }
            return;
        }
        switch (it.tag) {
        case FourCC("bflg"):
            flags = Strm_ReadUInt32(body);
            flagsRead = true;
            ReadFlagBits(e, r, flags);
            break;
        case FourCC("name"): {
            uint8_t name[256] = {};
            Chunk_ReadFixedPString(body, name, kNameBytes, int32_t(std::min<int64_t>(it.size, 255)));
            Elem_SetNameCounted(e, name);
            break;
        }
        case FourCC("labl"): Elem_SetLabel(e, int32_t(Strm_ReadUInt32(body))); break;
        case FourCC("mode"): r.lightType = int16_t(Strm_ReadUInt16(body)); break;
        case FourCC("flst"): {
            const int32_t number = int32_t(Strm_ReadUInt32(body));
            Elem_SetModelLink(e, nullptr, &number, nullptr, nullptr);
            break;
        }
        case FourCC("glst"): {
            const int32_t word = int32_t(Strm_ReadUInt32(body));
            Elem_SetModelLink(e, nullptr, nullptr, &word, nullptr);
            break;
        }
        case FourCC("lexm"): r.setList.mode = uint32_t(uint16_t(Strm_ReadUInt32(body))); break;
        case FourCC("smkg"): pending.smokeA = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("smkf"): pending.smokeB = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("mlgt"): pending.source = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("mflg"): r.linkMask = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("lffg"): r.flareOptions = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("visi"): Elem_SetActive(e, ReadBool(body, it.size)); break;
        case FourCC("lock"): Elem_SetHidden(e, ReadBool(body, it.size)); break;
        case FourCC("avis"): *Light_OptionByte(&r, 18) = ReadBool(body, it.size) ? 1 : 0; break;
        case FourCC("ssfg"): ssfg = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("ssgl"): ssgl = int32_t(Strm_ReadUInt32(body)); break;
        default: break;
        }
    });
    // Files up to version 200 kept the first bit of the option word in the no-keying bit; 'lffg' may come
    // before or after 'bflg', so the copy waits for both.
    if (flagsRead && Prj_FileVersion <= 200)
        r.flareOptions = int32_t((uint32_t(r.flareOptions) & ~1u) | ((flags & kBitNoKeying) ? 1u : 0u));
    if (Prj_FileVersion <= 112) *Light_OptionByte(&r, 10) = 1;
    if (Prj_FileVersion <= 113) *Light_OptionByte(&r, 12) = 1;
    if (Prj_FileVersion <= 253) *Light_OptionByte(&r, 11) = 1;
    if (Prj_FileVersion <= 270)
        if (ChannelRecord* c = Chan_Find(Elem_GetChannels(e), 4030)) Chan_SetAlpha(c, 0);
    AddRollChannel(e);
    if (Prj_FileVersion <= 2800) {
        SetChannelReal(e, 2220, double(ssgl));
        SetChannelReal(e, 2230, double(ssfg));
    }
    // O4 and O8 keep what bits 27 and 28 of 'bflg' gave them; without a 'bflg' they keep their defaults.
    if (pending.smokeA || pending.smokeB || pending.source || pending.hasSets) {
        PendingLight& kept = PendingOf(e);
        kept = std::move(pending);
    }
    Elem_UpdateChannelLayout(e);
}

void Prj_ReadLightList(Strm_Stream& stream, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == FourCC("prim")) {
            Strm_ReadUInt32(body);
            LightIconSettings icon;
            icon.size = Strm_ReadFloat32(body);
            icon.second = Strm_ReadFloat32(body);
            icon.third = Strm_ReadUInt32(body);
            icon.fourth = Strm_ReadFloat32(body);
            Light_IconSettings() = icon;
            return;
        }
        if (it.tag != kChunkForm || it.type != FourCC("lite")) return;
        NodeHeader* e = Elem_Create(kKindLight);
        if (!Light_AsRecord(e)) {
            Elem_Free(e);
            throw Prj_UnsupportedRecordsX("lights are not available in this program");
        }
        Scene_AddElement(e);   // the scene owns it from here, also when reading stops
        Prj_ReadLightChunk(body, it.size, e);
    });
}

// ---- Restoring ---------------------------------------------------------------------------------------
void Prj_BeginLightReferences() { gPending.clear(); }

void Prj_RestoreLightSmoke() {
    for (PendingLight& p : gPending) {
        LightElementRecord* r = Light_AsRecord(p.light);
        if (!r) continue;
        r->smokeA = p.smokeA ? Prj_ElementAt(kKindSmoke, p.smokeA) : nullptr;
        r->smokeB = p.smokeB ? Prj_ElementAt(kKindSmoke, p.smokeB) : nullptr;
    }
}

void Prj_RestoreLightSources() {
    for (PendingLight& p : gPending) {
        LightElementRecord* r = Light_AsRecord(p.light);
        if (!r) continue;
        NodeHeader* source = p.source ? Prj_ElementAt(kKindLight, p.source) : nullptr;
        r->linkSource = source == p.light ? nullptr : source;   // a light is never its own source
    }
}

void Prj_RestoreLightSelectionSets() {
    for (PendingLight& p : gPending) {
        LightElementRecord* r = Light_AsRecord(p.light);
        if (!r || !p.hasSets) continue;
        const uint32_t mode = r->setList.mode;
        r->setList.entries.clear();
        for (const Prj_SetRef& ref : p.sets)
            if (SelectionSet* set = Prj_SetAtPosition(ref.position))
                if (const int32_t index = LightSetList_Add(&r->setList, &set->header))
                    LightSetList_SetFlags(&r->setList, index, uint32_t(ref.flags));
        r->setList.mode = mode;
        r->setList.notEmpty = r->setList.entries.empty() ? 0 : 1;
    }
    gPending.clear();
}
