// Walking the chunks of a model file: members of a body and the top-level model forms, each body ended
// where its header says whatever its reader consumed.
#pragma once

#include <algorithm>
#include <cstdint>

#include "animator/files/ModelFile.h"
#include "framework/tarvik/Strm_Stream.h"
#include "util/ChunkFile.h"

namespace model_chunks {

// Leaves the stream at the end of a body, skipping what its reader left.
inline void EndBody(Strm_Stream& stream, uint64_t start, int32_t size) {
    const uint64_t end = start + uint64_t(std::max(size, 0));
    const uint64_t position = stream.GetPosition();
    if (position < end) Chunk_Skip(stream, int64_t(end - position));
    else if (position > end) throw ChunkFormatX(0, start, "reader went past its chunk");
}

// Calls visit(iterator, bodyStart) for each member of a body of `size` bytes at the stream's position.
template <class Visit>
void ForEachMember(Strm_Stream& stream, int32_t size, Visit visit, bool progress = true) {
    ChunkIterator it(uint64_t(std::max(size, 0)), progress);
    while (it.Next(stream)) {
        const uint64_t start = stream.GetPosition();
        visit(it, start);
        EndBody(stream, start, it.size);
    }
}

// Calls visit(body size) for the top-level FORM '3DFL' bodies.
template <class Visit>
void ForEachModelForm(Strm_Stream& stream, Visit visit, bool progress = true) {
    ChunkHeader header(stream.GetSize(), progress);
    while (header.Read(stream)) {
        const uint64_t start = stream.GetPosition();
        if (header.tag == kChunkForm && header.type == kFactModel) visit(header.size);
        EndBody(stream, start, header.size);
    }
}

}  // namespace model_chunks
