// Cameras in project files.
#include "animator/files/project/CameraChunks.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "animator/files/ModelElements.h"
#include "animator/files/project/ChannelChunks.h"
#include "animator/files/project/FileRefChunk.h"
#include "animator/files/project/LightChunks.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/RenderSettingsChunks.h"
#include "animator/files/project/SelectionSetChunks.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/CameraRecord.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/SceneList.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"
#include "util/UserFeedback.h"

namespace {

constexpr int32_t kNameBytes = 32;
constexpr uint32_t kLinkBit14 = 1u << 14;
constexpr int32_t kTransformFolder = 1970;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// 'bflg' bits that carry one bit of the camera's display-flag word: (file bit, flag bit).
constexpr int32_t kDisplayBits[][2] = {{2, 0}, {3, 1}, {6, 2}, {7, 3}, {9, 4}, {10, 5}};

// Cameras whose map target is a stored selection-set position.
std::vector<std::pair<NodeHeader*, int32_t>> gPendingSets;

CameraElementRecord& RecordOf(NodeHeader* e) {
    CameraElementRecord* r = Camera_AsRecord(e);
    if (!r) throw Prj_UnsupportedRecordsX("cameras are not available in this program");
    return *r;
}

void WriteWord(Strm_Stream& s, uint32_t tag, uint32_t word) {
    Chunk_WriteHeader(s, tag, 4);
    Strm_WriteUInt32(s, word);
}

void WriteShort(Strm_Stream& s, uint32_t tag, uint16_t word) {
    Chunk_WriteHeader(s, tag, 2);
    Strm_WriteUInt16(s, word);
}

void WriteByte(Strm_Stream& s, uint32_t tag, bool on) {
    Chunk_WriteHeader(s, tag, 1);
    Strm_WriteUInt8(s, on ? 1 : 0);
}

bool ReadBool(Strm_Stream& s, int64_t size) {
    if (size == 1) return Strm_ReadUInt8(s) == 1;
    if (size == 2) return Strm_ReadUInt16(s) == 1;
    return false;
}

// The colour word: red in the most significant byte, then green, blue, alpha.
uint32_t ColourWord(const uint8_t argb[4]) {
    return uint32_t(argb[1]) << 24 | uint32_t(argb[2]) << 16 | uint32_t(argb[3]) << 8 | argb[0];
}

void SetColour(uint8_t argb[4], uint32_t word) {
    argb[0] = uint8_t(word), argb[1] = uint8_t(word >> 24), argb[2] = uint8_t(word >> 16), argb[3] = uint8_t(word >> 8);
}

uint32_t FlagBits(const NodeHeader* e, const CameraElementRecord& r) {
    uint32_t bits = 0;
    if (Elem_IsActive(e)) bits |= 1u << 0;
    if (Elem_IsHidden(e)) bits |= 1u << 1;
    if (Elem_ShowsMotionPath(e, 1)) bits |= 1u << 4;
    if (Elem_ShowsMotionPath(e, 2)) bits |= 1u << 5;
    if (Elem_IsNoKeying(e)) bits |= 1u << 8;
    for (const auto& [bit, flag] : kDisplayBits)
        if (r.cameraFlags & (1 << flag)) bits |= 1u << bit;
    if (r.renderImages) bits |= 1u << 11;
    if (r.stereoEnabled) bits |= 1u << 12;
    if (Node_GetLinkFlags(e) & kLinkBit14) bits |= 1u << 13;
    return bits;
}

void ReadFlagBits(NodeHeader* e, CameraElementRecord& r, uint32_t bits) {
    Elem_SetActive(e, bits & 1u);
    Elem_SetHidden(e, (bits >> 1) & 1u);
    Elem_SetShowMotionPath(e, 1, (bits >> 4) & 1u);
    Elem_SetShowMotionPath(e, 2, (bits >> 5) & 1u);
    Elem_SetNoKeying(e, (bits >> 8) & 1u);
    for (const auto& [bit, flag] : kDisplayBits)
        r.cameraFlags = (bits >> bit) & 1u ? (r.cameraFlags | (1 << flag)) : (r.cameraFlags & ~(1 << flag));
    r.renderImages = (bits >> 11) & 1u;
    r.stereoEnabled = (bits >> 12) & 1u;
    if (Prj_FileVersion > 3010) {
        const uint32_t flags = Node_GetLinkFlags(e);
        Node_SetLinkFlags(e, (bits & (1u << 13)) ? (flags | kLinkBit14) : (flags & ~kLinkBit14));
    }
}

void ReadChannelGroup(Strm_Stream& stream, NodeHeader* camera, int64_t size,
                      std::initializer_list<std::pair<uint32_t, std::pair<int32_t, bool>>> ids) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag != kChunkForm) return;
        for (const auto& [type, channel] : ids)
            if (type == it.type) {
                if (ChannelRecord* c = Chan_Find(Elem_GetChannels(camera), channel.first))
                    Prj_ReadChannelBody(body, it.size, c, channel.second);
                return;
            }
    });
}

// An older background image group: only its file matters here, and a camera's images cannot be made
// by this reader yet, so one that names a file is refused rather than dropped.
void ReadBackgroundImage(Strm_Stream& stream, int64_t size) {
    FS_Path path;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm && it.type == FourCC("file")) Prj_ReadFileRefChunk(body, it.size, path);
    });
    if (path.GetNumNames() > 0) throw Prj_UnsupportedRecordsX("background images of cameras cannot be read from project files yet");
}

}  // namespace

void Prj_WriteCamera(Strm_Stream& s, NodeHeader* e) {
    CameraElementRecord& r = RecordOf(e);
    if (r.imageList) throw Prj_UnsupportedRecordsX("rotoscope images cannot be stored in project files yet");
    if (r.currentImage) throw Prj_UnsupportedRecordsX("picture references cannot be stored in project files yet");
    if (Elem_GetTextureMaps(e)) throw Prj_UnsupportedRecordsX("texture maps of cameras cannot be stored in project files yet");
    int32_t setPosition = 0;
    if (r.mapTarget) {
        setPosition = Prj_SetPosition(r.mapTarget);
        if (!setPosition) throw Prj_UnsupportedRecordsX("a camera's map target other than a selection set cannot be stored");
    }
    ChunkWriter form;
    form.OpenForm(s, FourCC("cama"));
    WriteWord(s, FourCC("bflg"), FlagBits(e, r));
    Chunk_WriteHeader(s, FourCC("name"), kNameBytes);
    FWStr<255> name;
    Elem_GetName(e, name);
    Chunk_WriteFixedString(s, name, kNameBytes);
    WriteWord(s, FourCC("labl"), uint32_t(Elem_GetLabel(e)));
    ModelLinkRecord* link = nullptr;
    int32_t word2 = 0;
    Elem_GetModelLink(e, &link, nullptr, &word2, nullptr);
    if (link) {
        WriteWord(s, FourCC("flst"), uint32_t(Model_GetFileNumber(link->model)));
        WriteWord(s, FourCC("glst"), uint32_t(word2));
    }
    WriteShort(s, FourCC("vwfm"), uint16_t(r.viewFormat));
    WriteShort(s, FourCC("stch"), uint16_t(r.stereoEyes));
    WriteShort(s, FourCC("stcn"), uint16_t(r.stereoConvergeOnTarget));
    WriteByte(s, FourCC("dofe"), r.dofEnabled != 0);
    WriteWord(s, FourCC("dofm"), uint32_t(int32_t(r.dofFocusOnTarget)));
    Chunk_WriteHeader(s, FourCC("jitr"), 8);
    Strm_WriteFloat64(s, r.jitter);
    WriteByte(s, FourCC("shut"), r.shutter != 0);
    WriteWord(s, FourCC("cmpm"), uint32_t(r.mapTargetMode));
    WriteWord(s, FourCC("cmps"), uint32_t(setPosition));
    Chunk_WriteHeader(s, FourCC("bcol"), 8);
    Strm_WriteUInt32(s, ColourWord(r.iconColor));
    Strm_WriteUInt32(s, kWhite);
    Prj_WritePictureRef(s, e);
    Prj_WriteChannelList(s, e);
    form.Close();
}

void Prj_ReadCamera(Strm_Stream& stream, NodeHeader* e, int64_t size) {
    CameraElementRecord& r = RecordOf(e);
    int32_t setPosition = 0;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) {
            switch (it.type) {
            case FourCC("roto"):
                if (it.size > 0) throw Prj_UnsupportedRecordsX("rotoscope images cannot be read from project files yet");
                break;
            case FourCC("picd"): Prj_ReadPictureRef(body, e, it.size); break;
            case FourCC("chll"):
                Elem_RemoveChannelSubtree(e, kTransformFolder);
                Prj_ReadChannelList(body, it.size, e);
                break;
            case FourCC("txtr"):
                if (it.size > 0) throw Prj_UnsupportedRecordsX("texture maps of cameras cannot be read from project files yet");
                break;
            case FourCC("geom"):
                ReadChannelGroup(body, e, it.size, {{FourCC("posi"), {1010, true}}, {FourCC("refe"), {1100, true}}});
                break;
            case FourCC("misc"):
                ReadChannelGroup(body, e, it.size, {{FourCC("flen"), {2000, false}}, {FourCC("tilt"), {1110, true}}});
                break;
            case FourCC("attr"): ReadChannelGroup(body, e, it.size, {{FourCC("visk"), {1000, false}}}); break;
            case FourCC("bimg"): ReadBackgroundImage(body, it.size); break;
            case FourCC("rndr"): {
                FS_Path background;
                Prj_ReadRenderSettingsChunk(body, Render_GlobalSettings(), &background, it.size);
                if (background.GetNumNames() > 0)
                    throw Prj_UnsupportedRecordsX("background images of cameras cannot be read from project files yet");
                break;
            }
            default: break;
            }
            return;
        }
        switch (it.tag) {
        case FourCC("bflg"): ReadFlagBits(e, r, Strm_ReadUInt32(body)); break;
        case FourCC("name"): {
            uint8_t name[256] = {};
            Chunk_ReadFixedPString(body, name, kNameBytes, int32_t(std::min<int64_t>(it.size, 255)));
            Elem_SetNameCounted(e, name);
            break;
        }
        case FourCC("labl"): Elem_SetLabel(e, int32_t(Strm_ReadUInt32(body))); break;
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
        case FourCC("vwfm"): r.viewFormat = int16_t(Strm_ReadUInt16(body)); break;
        case FourCC("vwam"):
            if (Prj_FileVersion <= 202) r.viewFormat = int16_t(Strm_ReadUInt16(body));
            break;
        case FourCC("stch"): r.stereoEyes = int16_t(Strm_ReadUInt16(body)); break;
        case FourCC("stcn"): r.stereoConvergeOnTarget = int16_t(Strm_ReadUInt16(body)); break;
        case FourCC("dofe"): r.dofEnabled = ReadBool(body, it.size) ? 1 : 0; break;
        case FourCC("dofm"): r.dofFocusOnTarget = int16_t(uint16_t(Strm_ReadUInt32(body))); break;
        case FourCC("jitr"): r.jitter = Strm_ReadFloat64(body); break;
        case FourCC("shut"): r.shutter = ReadBool(body, it.size) ? 1 : 0; break;
        case FourCC("cmpm"): r.mapTargetMode = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("cmps"): setPosition = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("bcol"):
            SetColour(r.iconColor, Strm_ReadUInt32(body));
            Strm_ReadUInt32(body);
            break;
        case FourCC("avis"):
            if (ReadBool(body, it.size)) r.cameraFlags |= 1;
            break;
        case FourCC("fvis"):
            if (ReadBool(body, it.size)) r.cameraFlags |= 2;
            break;
        case FourCC("visi"): Elem_SetActive(e, ReadBool(body, it.size)); break;
        case FourCC("lock"): Elem_SetHidden(e, ReadBool(body, it.size)); break;
        default: break;
        }
    });
    r.mapTarget = nullptr;
    if (setPosition) gPendingSets.emplace_back(e, setPosition);
    Elem_UpdateChannelLayout(e);
}

void Prj_WriteCameraList(Strm_Stream& s) {
    if (!Scene_HasKind(kKindCamera)) return;
    ChunkWriter list;
    list.OpenForm(s, FourCC("caml"));
    const CameraIconSettings& icon = Camera_IconSettings();
    Chunk_WriteHeader(s, FourCC("prim"), 20);
    Strm_WriteUInt32(s, 1000);
    for (float v : {icon.a, icon.b, icon.c, icon.d}) Strm_WriteFloat32(s, v);
    for (NodeHeader* e = Scene_FirstOfKind(kKindCamera); e; e = Scene_NextOfKind(e)) {
        User_StepProgress();
        Prj_PollCancel();
        Prj_WriteCamera(s, e);
    }
    list.Close();
}

void Prj_ReadCameraList(Strm_Stream& stream, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == FourCC("prim")) {
            Strm_ReadUInt32(body);
            CameraIconSettings icon;
            icon.a = Strm_ReadFloat32(body);
            icon.b = Strm_ReadFloat32(body);
            icon.c = Strm_ReadFloat32(body);
            icon.d = Strm_ReadFloat32(body);
            Camera_IconSettings() = icon;
            return;
        }
        if (it.tag != kChunkForm || it.type != FourCC("cama")) return;
        NodeHeader* e = Elem_Create(kKindCamera);
        if (!Camera_AsRecord(e)) {
            Elem_Free(e);
            throw Prj_UnsupportedRecordsX("cameras are not available in this program");
        }
        Scene_AddElement(e);   // the scene owns it from here, also when reading stops
        Prj_ReadCamera(body, e, it.size);
    });
}

void Prj_BeginCameraReferences() { gPendingSets.clear(); }

void Prj_RestoreCameraSelectionSets() {
    for (auto& [camera, position] : gPendingSets)
        if (CameraElementRecord* r = Camera_AsRecord(camera))
            if (SelectionSet* set = Prj_SetAtPosition(position)) r->mapTarget = &set->header;
    gPendingSets.clear();
}
