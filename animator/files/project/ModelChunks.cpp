#include "animator/files/project/ModelChunks.h"

#include <algorithm>
#include <string>

#include "animator/files/MeshRecords.h"
#include "animator/files/ModelElements.h"
#include "animator/files/project/ChannelChunks.h"
#include "animator/files/project/FileRefChunk.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/render/FileTable.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "util/ChunkFields.h"
#include "util/UserFeedback.h"

namespace {

constexpr uint32_t kModelList = FourCC("fobl");
constexpr uint32_t kModel = FourCC("fobj");
constexpr uint32_t kFileForm = FourCC("file");
constexpr uint32_t kChannelList = FourCC("chll");
constexpr uint32_t kMorphList = FourCC("morf");
constexpr int32_t kNameBytes = 32;
constexpr uint32_t kSelectionStored = 1u << 1;   // the one selection bit a project keeps

uint32_t FlagWord(const NodeHeader* e) {
    return (Elem_IsActive(e) ? 1u : 0u) | (Elem_IsHidden(e) ? 2u : 0u) | (Elem_IsNoKeying(e) ? 4u : 0u);
}

void ReadFlagWord(NodeHeader* e, uint32_t word) {
    Elem_SetActive(e, word & 1);
    Elem_SetHidden(e, (word >> 1) & 1);
    Elem_SetNoKeying(e, (word >> 2) & 1);
}

} // namespace

void Prj_WriteSmallElementFlags(Strm_Stream& s, const NodeHeader* element) {
    Chunk_WriteHeader(s, FourCC("bflg"), 4);
    Strm_WriteUInt32(s, FlagWord(element));
    Chunk_WriteHeader(s, FourCC("pflg"), 4);
    Strm_WriteUInt32(s, (Node_GetRecordWord(element) & kSelectionStored) ? 1u : 0u);
}

void Prj_ReadFlagChunk(Strm_Stream& s, NodeHeader* element) { ReadFlagWord(element, Strm_ReadUInt32(s)); }

void Prj_ReadSelectionChunk(Strm_Stream& s, NodeHeader* element) {
    const uint32_t stored = Strm_ReadUInt32(s);
    const uint32_t word = Node_GetRecordWord(element);
    Node_SetRecordWord(element, (stored & 1) ? (word | kSelectionStored) : (word & ~kSelectionStored));
}

void Prj_NumberModels() {
    int32_t n = 0;
    for (NodeHeader* m = Scene_FirstOfKind(kKindModel); m; m = Scene_NextOfKind(m)) Model_SetFileNumber(m, int16_t(++n));
}

void Prj_WriteModelChunk(Strm_Stream& s, NodeHeader* model) {
    if (Elem_GetMorphs(model)) throw Prj_UnsupportedRecordsX("morphs of models cannot be stored in project files yet");
    Prj_WriteSmallElementFlags(s, model);
    Chunk_WriteHeader(s, FourCC("name"), kNameBytes);
    FWStr<255> name;
    Elem_GetName(model, name);
    Chunk_WriteFixedString(s, name, kNameBytes);
    Chunk_WriteHeader(s, FourCC("labl"), 4);
    Strm_WriteUInt32(s, uint32_t(Elem_GetLabel(model)));
    FS_Path path;
    Model_GetFilePath(model, path);
    Prj_WriteFileRefChunk(s, kFileForm, path);
    Chunk_WriteHeader(s, FourCC("list"), 4);
    Strm_WriteUInt32(s, uint32_t(Model_GetFileNumber(model)));
    Prj_WriteChannelList(s, model);   // nothing without channels
}

void Prj_ReadModelChunk(Strm_Stream& stream, int64_t size, NodeHeader* model) {
    Model_SetFilePath(model, nullptr);
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        const bool form = it.tag == kChunkForm;
        switch (form ? it.type : it.tag) {
        case FourCC("bflg"):
            if (!form) Prj_ReadFlagChunk(body, model);
            break;
        case FourCC("pflg"):
            if (!form) Prj_ReadSelectionChunk(body, model);
            break;
        case FourCC("name"):
            if (!form) {
                uint8_t name[256] = {};
                Chunk_ReadFixedPString(body, name, kNameBytes, int32_t(std::min<int64_t>(it.size, kNameBytes)));
                Elem_SetNameCounted(model, name);
            }
            break;
        case FourCC("labl"):
            if (!form) Elem_SetLabel(model, int32_t(Strm_ReadUInt32(body)));
            break;
        case FourCC("list"):
            if (!form) Model_SetFileNumber(model, int32_t(Strm_ReadUInt32(body)));
            break;
        case kFileForm:
            if (form) {
                FS_Path path;
                Prj_ReadFileRefChunk(body, it.size, path);
                Model_SetFilePath(model, &path);
                if (path.GetNumNames() > 0) Elem_SetName(model, path.LastName());
            }
            break;
        case kChannelList:
            if (form) Prj_ReadChannelList(body, it.size, model);
            break;
        case kMorphList:
            if (form && it.size > 0) throw Prj_UnsupportedRecordsX("morphs of models cannot be read from project files yet");
            break;
        default: break;
        }
    });
}

void Prj_WriteModelList(Strm_Stream& s) {
    if (!Scene_FirstOfKind(kKindModel)) return;
    ChunkWriter list;
    list.OpenForm(s, kModelList);
    for (NodeHeader* m = Scene_FirstOfKind(kKindModel); m; m = Scene_NextOfKind(m)) {
        User_StepProgress();
        Prj_PollCancel();
        ChunkWriter form;
        form.OpenForm(s, kModel);
        Prj_WriteModelChunk(s, m);
        form.Close();
    }
    list.Close();
}

void Prj_ReadModelList(Strm_Stream& stream, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag != kChunkForm || it.type != kModel) return;
        NodeHeader* model = Elem_Create(kKindModel);
        if (!Model_AsRecord(model)) {
            Elem_Free(model);
            throw Prj_UnsupportedRecordsX("model elements are not available in this program");
        }
        Scene_AddElement(model);   // the scene owns it from here, also when reading stops
        Prj_ReadModelChunk(body, it.size, model);
    });
}

void Prj_RestoreModelLinks(NodeHeader* first) {
    for (NodeHeader* e = first; e; e = Scene_NextFull(e)) {
        if (!Elem_AsFull(e)) continue;
        int32_t number = 0;
        Elem_GetModelLink(e, nullptr, &number, nullptr, nullptr);
        ModelLinkRecord* link = nullptr;
        for (NodeHeader* m = Scene_FirstOfKind(kKindModel); m && number > 0; m = Scene_NextOfKind(m))
            if (Model_GetFileNumber(m) == number) link = Model_GetLink(m);
        Elem_SetModelLink(e, &link, nullptr, nullptr, nullptr);
    }
}

void Prj_AddModelFiles(FileTable& table) {
    for (NodeHeader* m = Scene_FirstOfKind(kKindModel); m; m = Scene_NextOfKind(m)) {
        FS_Path path;
        Model_GetFilePath(m, path);
        if (path.GetNumNames() == 0) continue;
        FWStr<1023> text;
        FS_GetNativePath(path, text);
        table.Add(text.GetText(), 0, FourCC("VIRU"));
    }
}

int32_t Prj_CountSaveSteps() {
    int32_t n = 0;
    for (int16_t kind : {kKindCamera, kKindLight, kKindFurther, kKindGroup, kKindEffector, kKindSound, kKindWorld,
                         kKindMaterial, kKindModel, kKindIKHandle, kKindSmoke, kKindPlugInInstance})
        for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) n += Node_GetKind(e) == kind;
    return n + Mesh_Count();
}
