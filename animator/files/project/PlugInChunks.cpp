// Plug-in instances in project files, and attaching them to their owners after reading.
#include "animator/files/project/PlugInChunks.h"

#include "animator/files/project/ElementPositions.h"
#include "animator/files/project/FileRefChunk.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "util/UserFeedback.h"

namespace {
const Prj_PlugInStore* gStore = nullptr;
}  // namespace

void Prj_SetPlugInStore(const Prj_PlugInStore* store) { gStore = store; }
const Prj_PlugInStore* Prj_GetPlugInStore() { return gStore; }

void Prj_WritePlugInChunk(Strm_Stream& s, const Prj_PlugInFields& f) {
    ChunkWriter form;
    form.OpenForm(s, FourCC("pgin"));
    Chunk_WriteHeader(s, FourCC("pflg"), 4);
    Strm_WriteUInt32(s, uint32_t(f.stateFlags));
    Chunk_WriteHeader(s, FourCC("plvl"), 2);
    Strm_WriteUInt16(s, uint16_t(f.level));
    Chunk_WriteHeader(s, FourCC("pgid"), 4);
    Strm_WriteUInt32(s, uint32_t(int32_t(f.id)));
    Chunk_WriteHeader(s, FourCC("pgtp"), 4);
    Strm_WriteUInt32(s, f.typeCode);
    Chunk_WriteHeader(s, FourCC("pgcp"), 4);
    Strm_WriteUInt32(s, f.creatorCode);
    Chunk_WriteHeader(s, FourCC("pgcd"), uint32_t(f.settings.size()));
    if (!f.settings.empty()) s.Write(f.settings.data(), f.settings.size());
    Prj_WriteFileRefChunk(s, FourCC("file"), f.path);
    Chunk_WriteHeader(s, FourCC("prnt"), 8);
    Strm_WriteUInt32(s, uint32_t(f.ownerKind));
    Strm_WriteUInt32(s, uint32_t(f.ownerPosition));
    form.Close();
}

void Prj_ReadPlugInChunk(Strm_Stream& stream, int64_t size, Prj_PlugInFields& f) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) {
            if (it.type == FourCC("file")) Prj_ReadFileRefChunk(body, it.size, f.path);
            return;
        }
        switch (it.tag) {
        case FourCC("pflg"): f.stateFlags = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("plvl"): f.level = int16_t(Strm_ReadUInt16(body)); break;
        case FourCC("pgid"): f.id = int16_t(Strm_ReadUInt32(body) & 0xFFFFu); break;
        case FourCC("pgtp"): f.typeCode = Strm_ReadUInt32(body); break;
        case FourCC("pgcp"): f.creatorCode = Strm_ReadUInt32(body); break;
        case FourCC("pgcd"):
            // The chunk's size is its length: the body bounds it, so no stored count sizes anything.
            f.settings.resize(size_t(it.size));
            if (it.size > 0) body.Read(f.settings.data(), uint64_t(it.size));
            break;
        case FourCC("prnt"):
            f.ownerKind = int32_t(Strm_ReadUInt32(body));
            f.ownerPosition = int32_t(Strm_ReadUInt32(body));
            break;
        default: break;   // 'pgco' of older files and unknown chunks
        }
    });
}

void Prj_WritePlugInList(Strm_Stream& s) {
    if (!gStore || !gStore->first()) return;
    ChunkWriter list;
    list.OpenForm(s, FourCC("pinl"));
    for (void* instance = gStore->first(); instance; instance = gStore->next(instance)) {
        User_StepProgress();
        Prj_PollCancel();
        Prj_PlugInFields fields;
        gStore->get(instance, fields);
        NodeHeader* owner = gStore->owner(instance);
        fields.ownerKind = owner ? Node_GetKind(owner) : 0;
        fields.ownerPosition = owner ? Scene_IndexInKind(owner) : 0;
        if (fields.ownerPosition == 0) fields.ownerKind = 0;
        Prj_WritePlugInChunk(s, fields);
    }
    list.Close();
}

void Prj_ReadPlugInList(Strm_Stream& stream, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag != kChunkForm || it.type != FourCC("pgin")) return;
        if (!gStore) throw Prj_UnsupportedRecordsX("plug-in instances are not available in this program");
        Prj_PlugInFields fields;
        Prj_ReadPlugInChunk(body, it.size, fields);
        gStore->append(fields);
    });
}

void Prj_RestorePlugInOwners() {
    if (!gStore) return;
    for (void* instance = gStore->first(); instance;) {
        void* next = gStore->next(instance);
        if (!gStore->owner(instance)) {
            int32_t kind = 0, position = 0;
            gStore->storedOwner(instance, kind, position);
            NodeHeader* owner = (kind == kKindLight || kind == kKindGroup) ? Prj_ElementAt(kind, position) : nullptr;
            if (owner) gStore->attach(instance, owner);
            else gStore->drop(instance);
        }
        instance = next;
    }
}
