#include "animator/files/project/MaterialChunks.h"

#include <algorithm>

#include "animator/files/MaterialElements.h"
#include "animator/files/project/ChannelChunks.h"
#include "animator/files/project/ModelChunks.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/UpgradeSteps.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "util/ChunkFields.h"
#include "util/UserFeedback.h"

namespace {

constexpr uint32_t kMaterialList = FourCC("matl");
constexpr uint32_t kMaterial = FourCC("matr");
constexpr int32_t kNameBytes = 32;
constexpr int32_t kInvertedChannel = 2100;

// The words in the order they are written, with their tags.
struct WordChunk {
    uint32_t tag;
    MaterialWord word;
};
constexpr WordChunk kWordChunks[] = {
    {FourCC("outl"), kMaterialOutline}, {FourCC("shde"), kMaterialShade}, {FourCC("refl"), kMaterialReflection},
    {FourCC("tpmd"), kMaterialTpmd},    {FourCC("tpmh"), kMaterialTpmh},  {FourCC("temd"), kMaterialTemd},
    {FourCC("lmmd"), kMaterialLmmd},
};

} // namespace

void Prj_WriteMaterialElementChunk(Strm_Stream& s, NodeHeader* material) {
    if (Elem_GetTextureMaps(material))
        throw Prj_UnsupportedRecordsX("texture maps of materials cannot be stored in project files yet");
    Prj_WriteSmallElementFlags(s, material);
    Chunk_WriteHeader(s, FourCC("name"), kNameBytes);
    FWStr<255> name;
    Elem_GetName(material, name);
    Chunk_WriteFixedString(s, name, kNameBytes);
    Chunk_WriteHeader(s, FourCC("labl"), 4);
    Strm_WriteUInt32(s, uint32_t(Elem_GetLabel(material)));
    for (const WordChunk& w : kWordChunks) {
        Chunk_WriteHeader(s, w.tag, 4);
        Strm_WriteUInt32(s, Material_GetWord(material, w.word));
    }
    Prj_WriteChannelList(s, material);   // nothing without channels
}

void Prj_ReadMaterialElementChunk(Strm_Stream& stream, int64_t size, NodeHeader* material) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) {
            if (it.type == FourCC("chll")) Prj_ReadChannelList(body, it.size, material);
            else if ((it.type == FourCC("txtr") || it.type == FourCC("rflc") || it.type == FourCC("txtp")) && it.size > 0)
                throw Prj_UnsupportedRecordsX("texture maps of materials cannot be read from project files yet");
            return;
        }
        switch (it.tag) {
        case FourCC("bflg"): Prj_ReadFlagChunk(body, material); return;
        case FourCC("pflg"): Prj_ReadSelectionChunk(body, material); return;
        case FourCC("name"): {
            uint8_t name[256] = {};
            Chunk_ReadFixedPString(body, name, kNameBytes, int32_t(std::min<int64_t>(it.size, kNameBytes)));
            Elem_SetNameCounted(material, name);
            return;
        }
        case FourCC("labl"): Elem_SetLabel(material, int32_t(Strm_ReadUInt32(body))); return;
        default: break;
        }
        for (const WordChunk& w : kWordChunks)
            if (it.tag == w.tag) Material_SetWord(material, w.word, Strm_ReadUInt32(body));
    });
    if (Prj_FileVersion > 2800 && Prj_FileVersion <= 2811) {
        ChannelRecord* channel = Chan_Find(Elem_GetChannels(material), kInvertedChannel);
        if (channel && channel->kind == 1) Prj_InvertScalarChannel(channel);
    }
}

void Prj_WriteMaterialList(Strm_Stream& s) {
    if (!Scene_FirstOfKind(kKindMaterial)) return;
    ChunkWriter list;
    list.OpenForm(s, kMaterialList);
    for (NodeHeader* m = Scene_FirstOfKind(kKindMaterial); m; m = Scene_NextOfKind(m)) {
        User_StepProgress();
        Prj_PollCancel();
        ChunkWriter form;
        form.OpenForm(s, kMaterial);
        Prj_WriteMaterialElementChunk(s, m);
        form.Close();
    }
    list.Close();
}

void Prj_ReadMaterialList(Strm_Stream& stream, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag != kChunkForm || it.type != kMaterial) return;
        NodeHeader* material = Elem_Create(kKindMaterial);
        if (!Material_AsRecord(material)) {
            Elem_Free(material);
            throw Prj_UnsupportedRecordsX("material elements are not available in this program");
        }
        Scene_AddElement(material);   // the scene owns it from here, also when reading stops
        Prj_ReadMaterialElementChunk(body, it.size, material);
    });
}
