#include "animator/files/project/StringRecordChunks.h"

#include <algorithm>

#include "animator/files/project/ProjectChunks.h"
#include "util/ChunkFields.h"

namespace {
constexpr uint32_t kStringList = FourCC("strg");
constexpr uint32_t kStringRecord = FourCC("stri");
constexpr int32_t kNameBytes = 256;
}  // namespace

void Prj_WriteStringChunk(Strm_Stream& s, const ByteBlockRecord* r) {
    ChunkWriter form;
    form.OpenForm(s, kStringRecord);
    Chunk_WriteHeader(s, FourCC("vers"), 4);
    Strm_WriteUInt32(s, 1);
    Chunk_WriteHeader(s, FourCC("name"), kNameBytes);
    uint8_t name[kNameBytes] = {};
    std::copy(r->name + 1, r->name + 1 + r->name[0], name + 1);
    name[0] = r->name[0];
    s.Write(name, kNameBytes);   // the bytes after the name are written as zeros, so saves are byte-stable
    Chunk_WriteHeader(s, FourCC("colr"), 4);
    Strm_WriteUInt32(s, r->colour);
    Chunk_WriteHeader(s, FourCC("size"), 4);
    Strm_WriteUInt32(s, uint32_t(std::max(r->size, 0)));
    Chunk_WriteHeader(s, FourCC("data"), uint32_t(std::max(r->size, 0)));
    if (r->size > 0) s.Write(r->data, uint64_t(r->size));
    form.Close();
}

void Prj_WriteStringList(Strm_Stream& s, const ByteBlockRecord* first) {
    if (!first) return;
    ChunkWriter list;
    list.OpenForm(s, kStringList);
    for (const ByteBlockRecord* r = first; r; r = StrRec_Next(r)) Prj_WriteStringChunk(s, r);
    list.Close();
}

void Prj_ReadStringChunk(Strm_Stream& stream, int64_t size, ByteBlockRecord* r) {
    int64_t length = 0;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) return;
        switch (it.tag) {
        case FourCC("name"): Chunk_ReadFixedPString(body, r->name, kNameBytes, int32_t(std::min<int64_t>(it.size, kNameBytes))); break;
        case FourCC("colr"): r->colour = Strm_ReadUInt32(body); break;
        case FourCC("size"): length = Strm_ReadUInt32(body); break;
        case FourCC("data"):
            // The length comes from 'size'; a 'data' chunk that does not hold exactly that many bytes
            // would make the record read into the next chunk or leave bytes undefined.
            if (length != it.size || length > 0x7FFFFFFF) throw ChunkFormatX(it.tag, body.HeaderOffset(), "string record data does not match its size");
            StrRec_SetData(r, nullptr, int32_t(length));
            if (length > 0) body.Read(r->data, uint64_t(length));
            break;
        default: break;
        }
    });
}

ByteBlockRecord* Prj_ReadStringList(Strm_Stream& stream, int64_t size, NodeHeader* owner) {
    ByteBlockRecord* head = nullptr;
    try {
        Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
            if (it.tag != kChunkForm || it.type != kStringRecord) return;
            ByteBlockRecord* r = StrRec_New(owner);
            StrRec_Append(&head, r);   // at the end: the records keep the order they were saved in
            Prj_ReadStringChunk(body, it.size, r);
        });
    } catch (...) {
        StrRec_FreeList(&head);
        throw;
    }
    return head;
}
