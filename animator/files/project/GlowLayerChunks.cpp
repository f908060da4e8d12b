// Glow layers in project files.
#include "animator/files/project/GlowLayerChunks.h"

#include <algorithm>
#include <cstring>

#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/SelectionSetChunks.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"

namespace {
constexpr int32_t kNameBytes = 256;
constexpr double kDefaultRadius = 2.0;
constexpr double kDefaultIntensity = 1.0;
}  // namespace

void Prj_WriteGlowLayer(Strm_Stream& s, const GlowLayer* layer) {
    const std::vector<Prj_SetRef> refs = Prj_SetRefsOf(*layer);
    ChunkWriter form;
    form.OpenForm(s, FourCC("glay"));
    Chunk_WriteHeader(s, FourCC("flag"), 4);
    Strm_WriteUInt32(s, layer->flags & kGlowLayerOn);
    Chunk_WriteHeader(s, FourCC("name"), kNameBytes);
    const int32_t length = std::min<int32_t>(layer->name[0], kNameBytes - 1);
    uint8_t field[kNameBytes] = {};
    field[0] = uint8_t(length);
    std::memcpy(field + 1, layer->name + 1, size_t(length));
    Chunk_WriteBytes(s, field, kNameBytes);
    Chunk_WriteHeader(s, FourCC("radi"), 8);
    Strm_WriteFloat64(s, layer->radius);
    Chunk_WriteHeader(s, FourCC("inte"), 8);
    Strm_WriteFloat64(s, layer->strength);
    Prj_WriteSetRefList(s, FourCC("datl"), refs);
    form.Close();
}

void Prj_ReadGlowLayer(Strm_Stream& stream, GlowLayer* layer, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) {
            if (it.type == FourCC("datl")) Prj_KeepSetRefs(layer, Prj_ReadSetRefList(body, it.size));
            return;
        }
        switch (it.tag) {
        case FourCC("flag"): layer->flags = Strm_ReadUInt32(body); break;
        case FourCC("inte"): layer->strength = Strm_ReadFloat64(body); break;
        case FourCC("radi"): layer->radius = Strm_ReadFloat64(body); break;
        case FourCC("name"): {
            uint8_t name[256] = {};
            Chunk_ReadFixedPString(body, name, kNameBytes, int32_t(std::min<int64_t>(it.size, kNameBytes)));
            Render_SetGlowLayerName(layer, name);
            break;
        }
        default: break;
        }
    });
}

void Prj_WriteGlowLayerList(Strm_Stream& s) {
    GlowLayer* head = Render_GlowLayers();
    if (!head) return;
    ChunkWriter list;
    list.OpenForm(s, FourCC("glll"));
    for (const GlowLayer* layer = head; layer; layer = Render_NextGlowLayer(layer)) {
        Prj_PollCancel();
        Prj_WriteGlowLayer(s, layer);
    }
    list.Close();
}

void Prj_ReadGlowLayerList(Strm_Stream& stream, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag != kChunkForm || it.type != FourCC("glay")) return;
        GlowLayer* layer = Render_CreateGlowLayer(nullptr, kDefaultRadius, kDefaultIntensity);
        if (!layer) throw std::bad_alloc();
        Render_InsertGlowLayer(Render_GlowLayers(), layer, nullptr);   // the list owns it from here
        Prj_ReadGlowLayer(body, layer, it.size);
    });
}
