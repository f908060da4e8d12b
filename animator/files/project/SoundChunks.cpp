// Sound elements in project files.
#include "animator/files/project/SoundChunks.h"

#include <algorithm>

#include "animator/files/SoundElements.h"
#include "animator/files/project/FileRefChunk.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"
#include "util/UserFeedback.h"

namespace {

constexpr int32_t kNameBytes = 32;
constexpr int32_t kCueTextBytes = 256;
constexpr uint32_t kCueBytes = 4 + 8 + 8 + kCueTextBytes;   // word, two doubles, text field
constexpr uint32_t kSelectionBit = 1u << 1;
constexpr int16_t kLastVersionWithoutSelection = 3010;

void WriteCue(Strm_Stream& s, const SoundCue& cue) {
    Strm_WriteUInt32(s, uint32_t(cue.word));
    Strm_WriteFloat64(s, cue.first);
    Strm_WriteFloat64(s, cue.second);
    Chunk_WriteBytes(s, cue.text, 1);
    const int32_t length = std::min<int32_t>(cue.text[0], kCueTextBytes - 1);
    Chunk_WriteBytes(s, cue.text + 1, length);
    const uint8_t zeros[kCueTextBytes] = {};
    Chunk_WriteBytes(s, zeros, kCueTextBytes - 1 - length);
}

void ReadCue(Strm_Stream& s, SoundCue& cue) {
    cue.word = int32_t(Strm_ReadUInt32(s));
    cue.first = Strm_ReadFloat64(s);
    cue.second = Strm_ReadFloat64(s);
    Chunk_ReadFixedPString(s, cue.text, kCueTextBytes, kCueTextBytes);
}

void ReadCues(Prj_ChunkBody& body, SoundElementRecord& sound) {
    Strm_ReadUInt32(body);   // 1000
    const int32_t n = int32_t(Strm_ReadUInt32(body));
    sound.cues.clear();
    if (n < 0) return;
    body.Require((uint64_t(n) + 1) * kCueBytes);
    sound.cues.resize(size_t(n));
    ReadCue(body, sound.cue0);
    for (SoundCue& cue : sound.cues) ReadCue(body, cue);
}

}  // namespace

void Prj_WriteSoundChunk(Strm_Stream& s, const NodeHeader* sound) {
    const SoundElementRecord* r = Sound_AsRecord(sound);
    if (!r) throw Prj_UnsupportedRecordsX("this sound cannot be stored: it was not made by the sound kind");
    ChunkWriter form;
    form.OpenForm(s, FourCC("sndt"));
    Chunk_WriteHeader(s, FourCC("bflg"), 4);
    Strm_WriteUInt32(s, (Elem_IsActive(sound) ? 1u : 0u) | (Node_GetRecordWord(sound) & kSelectionBit));
    Chunk_WriteHeader(s, FourCC("sflg"), 4);
    Strm_WriteUInt32(s, uint32_t(r->soundFlags));
    Chunk_WriteHeader(s, FourCC("name"), kNameBytes);
    FWStr<255> name;
    Elem_GetName(sound, name);
    Chunk_WriteFixedString(s, name, kNameBytes);
    Chunk_WriteHeader(s, FourCC("labl"), 4);
    Strm_WriteUInt32(s, uint32_t(Elem_GetLabel(sound)));
    Chunk_WriteHeader(s, FourCC("time"), 8);
    Strm_WriteFloat64(s, r->startTime);
    for (auto [tag, value] : {std::pair{FourCC("volm"), r->volume}, std::pair{FourCC("rate"), r->rate},
                              std::pair{FourCC("trak"), r->track}, std::pair{FourCC("chan"), r->channel}}) {
        Chunk_WriteHeader(s, tag, 2);
        Strm_WriteUInt16(s, uint16_t(value));
    }
    Prj_WriteFileRefChunk(s, FourCC("file"), r->filePath);
    Chunk_WriteHeader(s, FourCC("cues"), uint32_t(8 + (r->cues.size() + 1) * kCueBytes));
    Strm_WriteUInt32(s, 1000);
    Strm_WriteUInt32(s, uint32_t(r->cues.size()));
    WriteCue(s, r->cue0);
    for (const SoundCue& cue : r->cues) WriteCue(s, cue);
    form.Close();
}

void Prj_ReadSoundChunk(Strm_Stream& stream, NodeHeader* sound, int64_t size) {
    SoundElementRecord* r = Sound_AsRecord(sound);
    if (!r) throw Prj_UnsupportedRecordsX("sound elements are not available in this program");
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) {
            if (it.type == FourCC("file")) Prj_ReadFileRefChunk(body, it.size, r->filePath);
            return;
        }
        switch (it.tag) {
        case FourCC("bflg"): {
            const uint32_t bits = Strm_ReadUInt32(body);
            Elem_SetActive(sound, (bits & 1u) ? 1 : 0);
            if (Prj_FileVersion > kLastVersionWithoutSelection) {
                const uint32_t word = Node_GetRecordWord(sound);
                Node_SetRecordWord(sound, (word & ~kSelectionBit) | (bits & kSelectionBit));
            }
            break;
        }
        case FourCC("sflg"): r->soundFlags = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("trak"): r->track = int16_t(Strm_ReadUInt16(body)); break;
        case FourCC("chan"): r->channel = int16_t(Strm_ReadUInt16(body)); break;
        case FourCC("time"): r->startTime = Strm_ReadFloat64(body); break;
        case FourCC("volm"): Sound_SetVolume(sound, int16_t(Strm_ReadUInt16(body))); break;
        case FourCC("rate"): Sound_SetRate(sound, int16_t(Strm_ReadUInt16(body))); break;
        case FourCC("name"): {
            uint8_t name[256] = {};
            Chunk_ReadFixedPString(body, name, kNameBytes, int32_t(std::min<int64_t>(it.size, kNameBytes)));
            Elem_SetNameCounted(sound, name);
            break;
        }
        case FourCC("labl"): Elem_SetLabel(sound, int32_t(Strm_ReadUInt32(body))); break;
        case FourCC("cues"): ReadCues(body, *r); break;
        default: break;
        }
    });
}

void Prj_WriteSoundList(Strm_Stream& s) {
    if (!Scene_HasKind(kKindSound)) return;
    ChunkWriter list;
    list.OpenForm(s, FourCC("sndl"));
    for (NodeHeader* sound = Scene_FirstOfKind(kKindSound); sound; sound = Scene_NextOfKind(sound)) {
        User_StepProgress();
        Prj_PollCancel();
        Prj_WriteSoundChunk(s, sound);
    }
    list.Close();
}

void Prj_ReadSoundList(Strm_Stream& stream, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag != kChunkForm || it.type != FourCC("sndt")) return;
        NodeHeader* sound = Elem_Create(kKindSound);
        if (!Sound_AsRecord(sound)) {
            Elem_Free(sound);
            throw Prj_UnsupportedRecordsX("sound elements are not available in this program");
        }
        Scene_AddElement(sound);   // the scene owns it from here, also when reading stops
        Prj_ReadSoundChunk(body, sound, it.size);
    });
}
