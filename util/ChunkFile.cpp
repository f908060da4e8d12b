// Chunk framing of the binary files: writers with back-patched sizes, and the header readers.
#include "util/ChunkFile.h"

#include <stdexcept>

#include "framework/util/FWString.h"
#include "util/CountedStrings.h"
#include "util/StringLists.h"

uint32_t Chunk_LastTag = 0;
uint32_t Chunk_LastFormType = 0;

namespace {

// The open-chunk stack: positions of size fields still to be patched. Process-wide, not thread-safe.
uint64_t gOpenPositions[kChunkStackDepth];
int gOpenCount = 0;

void PushOpen(uint64_t position) {
    if (gOpenCount >= kChunkStackDepth) throw std::logic_error("more than 20 chunks open while writing");
    gOpenPositions[gOpenCount++] = position;
}

// Writes (current - sizePosition - 4) at sizePosition and comes back.
uint32_t PatchSize(Strm_Stream& stream, uint64_t sizePosition) {
    const uint64_t end = stream.GetPosition();
    const uint64_t size = end - sizePosition - 4;
    if (end < sizePosition + 4 || size > UINT32_MAX) throw std::logic_error("chunk size does not fit 32 bits");
    stream.SetPosition(sizePosition);
    Strm_WriteUInt32(stream, static_cast<uint32_t>(size));
    stream.SetPosition(end);
    return static_cast<uint32_t>(size);
}

// Steps 1-3 of every header read.
void BeforeHeader(Strm_Stream& stream, bool progress, CancelLatch& latch) {
    User_SpinCursor();
    if (progress) User_SetProgress(stream.GetPosition());
    latch.Poll();
    if (latch.IsSet()) throw User_KeyCancelX();
}

// Reads tag and size and checks the size against the data left and, for a group, against its type.
// Returns the body size as read (for 'FORM' including the type).
uint32_t ReadTagAndSize(Strm_Stream& stream, uint32_t& tag) {
    const uint64_t at = stream.GetPosition();
    tag = Strm_ReadUInt32(stream);
    const uint32_t size = Strm_ReadUInt32(stream);
    Chunk_LastTag = tag;
    if (size > uint32_t(INT32_MAX)) throw ChunkFormatX(tag, at, "chunk size above 2^31 - 1");
    const uint64_t left = stream.GetSize() - stream.GetPosition();
    if (size > left) throw ChunkFormatX(tag, at, "chunk runs past the end of the data");
    if (tag == kChunkForm && size < 4) throw ChunkFormatX(tag, at, "group too small for its type");
    return size;
}

void FourCharacters(uint32_t code, FWString& out) {
    char text[4];
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(code >> (24 - 8 * i));
    out.Assign(text, 4);
}

}  // namespace

// ---- Writing ----------------------------------------------------------------------------------------

void Chunk_ResetFormStack() { gOpenCount = 0; }
int Chunk_OpenDepth() { return gOpenCount; }

bool Chunk_WriteHeader(Strm_Stream& stream, uint32_t tag, uint32_t size) {
    Strm_WriteUInt32(stream, tag);
    Strm_WriteUInt32(stream, size);
    return true;
}

bool Chunk_WriteFormHeader(Strm_Stream& stream, uint32_t type, uint32_t bodySize) {
    User_SpinCursor();
    Strm_WriteUInt32(stream, kChunkForm);
    Strm_WriteUInt32(stream, bodySize + 4);
    Strm_WriteUInt32(stream, type);
    return true;
}

bool Chunk_BeginChunk(Strm_Stream& stream, uint32_t tag) {
    Strm_WriteUInt32(stream, tag);
    PushOpen(stream.GetPosition());
    Strm_WriteUInt32(stream, 0);
    return true;
}

bool Chunk_BeginForm(Strm_Stream& stream, uint32_t type) {
    User_SpinCursor();
    Strm_WriteUInt32(stream, kChunkForm);
    PushOpen(stream.GetPosition());
    Strm_WriteUInt32(stream, 0);
    Strm_WriteUInt32(stream, type);
    return true;
}

uint32_t Chunk_EndForm(Strm_Stream& stream) {
    if (gOpenCount <= 0) throw std::logic_error("chunk ended with none open");
    return PatchSize(stream, gOpenPositions[--gOpenCount]);
}

void Chunk_CopyBytes(Strm_Stream& source, Strm_Stream& stream, uint64_t n) { Strm_CopyBytes(source, stream, n); }

void Chunk_CopyChunk(Strm_Stream& source, Strm_Stream& stream, uint32_t tag, uint32_t size) {
    Chunk_WriteHeader(stream, tag, size);
    Chunk_CopyBytes(source, stream, size);
}

void Chunk_CopyForm(Strm_Stream& source, Strm_Stream& stream, uint32_t type, uint32_t size) {
    Strm_WriteUInt32(stream, kChunkForm);
    Strm_WriteUInt32(stream, size + 4);
    Strm_WriteUInt32(stream, type);
    Chunk_CopyBytes(source, stream, size);
}

void ChunkWriter::OpenChunk(Strm_Stream& s, uint32_t tag) {
    stream = &s;
    Strm_WriteUInt32(s, tag);
    sizePosition = s.GetPosition();
    Strm_WriteUInt32(s, 0);
}

void ChunkWriter::OpenForm(Strm_Stream& s, uint32_t type) {
    OpenChunk(s, kChunkForm);
    Strm_WriteUInt32(s, type);
}

uint32_t ChunkWriter::Close() {
    if (!stream) throw std::logic_error("chunk writer closed without being opened");
    const uint32_t size = PatchSize(*stream, sizePosition);
    stream = nullptr;
    return size;
}

// ---- Reading ----------------------------------------------------------------------------------------

void Chunk_Skip(Strm_Stream& stream, int64_t n) {
    if (n <= 0) return;
    if (uint64_t(n) > stream.GetSize() - stream.GetPosition()) throw FS_EndOfDataX();
    Strm_Skip(stream, uint64_t(n));
}

bool ChunkHeader::Read(Strm_Stream& stream) {
    BeforeHeader(stream, progress, latch);
    if (Strm_IsAtEnd(stream)) return false;
    uint32_t fileSize = ReadTagAndSize(stream, tag);
    if (tag == kChunkForm) {
        type = Strm_ReadUInt32(stream);
        Chunk_LastFormType = type;
        fileSize -= 4;
    }
    size = static_cast<int32_t>(fileSize);
    return true;
}

bool ChunkIterator::Next(Strm_Stream& stream) {
    BeforeHeader(stream, progress, latch);
    if (parentSize == 0) {
        FWStr<255> question, tagText, typeText;
        MacRes_GetString(question, 1, 3);
        FourCharacters(Chunk_LastTag, tagText);
        FourCharacters(Chunk_LastFormType, typeText);
        Str_ReplaceParam(question, tagText, 0);
        Str_ReplaceParam(question, typeText, 1);
        if (!User_AskYesNo(question)) throw User_KeyCancelX();
        tag = kChunkUnknownTag;
        size = 0;
        consumed += 8;
        return false;
    }
    if (consumed >= parentSize) return false;
    const uint64_t at = stream.GetPosition();
    if (parentSize - consumed < 8) throw ChunkFormatX(0, at, "member header runs past its parent");
    uint32_t fileSize = ReadTagAndSize(stream, tag);
    consumed += 8 + uint64_t(fileSize);
    if (consumed > parentSize) throw ChunkFormatX(tag, at, "member runs past its parent");
    if (tag == kChunkForm) {
        type = Strm_ReadUInt32(stream);
        Chunk_LastFormType = type;
        fileSize -= 4;
    }
    size = static_cast<int32_t>(fileSize);
    return true;
}

ChunkProbe::ChunkProbe(Strm_Stream& stream, uint32_t expected) {
    const uint32_t t = Strm_ReadUInt32(stream);
    if (t == expected) {
        tag = t;
        size = static_cast<int32_t>(Strm_ReadUInt32(stream));
        found = true;
    } else {
        stream.SetPosition(stream.GetPosition() - 4);
        found = false;
    }
}

void ChunkProbe::ReadHeader(Strm_Stream& stream) {
    tag = Strm_ReadUInt32(stream);
    size = static_cast<int32_t>(Strm_ReadUInt32(stream));
    found = true;
}

void ChunkProbe::ProbeForm(Strm_Stream& stream) {
    if (Strm_ReadUInt32(stream) != kChunkForm) {
        stream.SetPosition(stream.GetPosition() - 4);
        found = false;
        return;
    }
    size = static_cast<int32_t>(Strm_ReadUInt32(stream));
    tag = Strm_ReadUInt32(stream);
    found = true;
}

void ChunkProbe::ProbeFormOf(Strm_Stream& stream, uint32_t expected) {
    if (Strm_ReadUInt32(stream) != kChunkForm) {
        stream.SetPosition(stream.GetPosition() - 4);
        found = false;
        return;
    }
    const uint32_t word = Strm_ReadUInt32(stream);
    if (word != expected) {
        stream.SetPosition(stream.GetPosition() - 8);
        found = false;
        return;
    }
    size = static_cast<int32_t>(word);
    tag = Strm_ReadUInt32(stream);
    found = true;
}
