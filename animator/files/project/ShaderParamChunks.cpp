// Shader parameter lists in 'TPRO' and 'TPRC' groups.
#include "animator/files/project/ShaderParamChunks.h"

#include <algorithm>
#include <cstring>

#include "animator/files/project/ProjectChunks.h"
#include "util/ChunkFile.h"

namespace {
bool IsParamType(uint32_t tag) {
    for (uint32_t t : kShaderParamTypes)
        if (t == tag) return true;
    return false;
}
bool IsRealType(uint32_t t) { return t == FourCC("REAL") || t == FourCC("UREL"); }
bool IsIntType(uint32_t t) { return t == FourCC("UINT") || t == FourCC("SINT"); }
bool IsColourType(uint32_t t) { return t == FourCC("ARGB") || t == FourCC("CRGB"); }
}  // namespace

void Prj_WriteShaderParamHeader(Strm_Stream& s, const ShaderParam& p) {
    Strm_WriteUInt32(s, 1);
    Strm_WriteUInt32(s, uint32_t(p.number));
    Strm_WriteUInt32(s, uint32_t(p.channelId));
    s.Write(p.name, sizeof p.name);
}

void Prj_ReadShaderParamHeader(Strm_Stream& s, ShaderParam& p, bool withChannelIds) {
    Strm_ReadUInt32(s);   // version
    p.number = int32_t(Strm_ReadUInt32(s));
    p.channelId = withChannelIds ? int32_t(Strm_ReadUInt32(s)) : 0;
    s.Read(p.name, sizeof p.name);
    if (p.name[0] > 31) p.name[0] = 31;
}

void Prj_WriteShaderParams(Strm_Stream& s, const ShaderParamList* list) {
    if (!list) return;
    ChunkWriter form;
    form.OpenForm(s, FourCC("TPRO"));
    Chunk_WriteHeader(s, FourCC("HEAD"), 12);
    Strm_WriteUInt32(s, list->shaderWord1);
    Strm_WriteUInt32(s, list->shaderWord2);
    Strm_WriteUInt32(s, uint32_t(list->params.size()));
    for (const ShaderParam& p : list->params) {
        ChunkWriter chunk;
        chunk.OpenChunk(s, p.type);
        Prj_WriteShaderParamHeader(s, p);
        if (IsIntType(p.type)) {
            Strm_WriteUInt32(s, uint32_t(p.value.i));
            for (const ShaderParam::Word& w : p.description) Strm_WriteUInt32(s, uint32_t(w.i));
        } else if (IsRealType(p.type)) {
            Strm_WriteFloat64(s, p.value.f);
            for (const ShaderParam::Word& w : p.description) Strm_WriteFloat64(s, w.f);
        } else if (p.type == FourCC("POPU")) {
            Strm_WriteUInt32(s, uint32_t(p.value.i));
            Strm_WriteUInt32(s, uint32_t(p.description[0].i));
        } else if (IsColourType(p.type)) {
            s.Write(p.value.bytes, 4);
        } else if (p.type == FourCC("BOOL")) {
            Strm_WriteUInt32(s, p.value.bytes[0] ? 1u : 0u);
        }
        chunk.Close();
    }
    form.Close();
}

std::unique_ptr<ShaderParamList> Prj_ReadShaderParams(Strm_Stream& stream, int64_t size, bool withChannelIds) {
    std::unique_ptr<ShaderParamList> list;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == FourCC("HEAD")) {
            auto made = std::make_unique<ShaderParamList>();
            made->shaderWord1 = Strm_ReadUInt32(b);
            made->shaderWord2 = Strm_ReadUInt32(b);
            const uint32_t count = Strm_ReadUInt32(b);
            // Only a size hint: never reserve more than the group could hold.
            made->params.reserve(std::min<uint64_t>(count, uint64_t(size) / 8));
            if (list) made->params = std::move(list->params);
            list = std::move(made);
            return;
        }
        if (!list || it.tag == kChunkForm || !IsParamType(it.tag)) return;
        ShaderParam p;
        p.type = it.tag;
        Prj_ReadShaderParamHeader(b, p, withChannelIds);
        if (IsIntType(p.type)) {
            p.value.i = int32_t(Strm_ReadUInt32(b));
            for (ShaderParam::Word& w : p.description) w.i = int32_t(Strm_ReadUInt32(b));
        } else if (IsRealType(p.type)) {
            p.value.f = float(Strm_ReadFloat64(b));
            for (ShaderParam::Word& w : p.description) w.f = float(Strm_ReadFloat64(b));
        } else if (p.type == FourCC("POPU")) {
            p.value.i = int32_t(Strm_ReadUInt32(b));
            p.description[0].i = int32_t(Strm_ReadUInt32(b));
        } else if (IsColourType(p.type)) {
            b.Read(p.value.bytes, 4);
        } else {
            p.value.bytes[0] = Strm_ReadUInt32(b) == 1 ? 1 : 0;
        }
        list->params.push_back(p);
    });
    return list;
}
