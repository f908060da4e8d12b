// Chunk framing of the binary files: a big-endian 4-byte tag and 4-byte size, then the body, with no
// pad byte; a 'FORM' group's body starts with its 4-byte group type. Writers nest groups through one
// open-chunk stack whose size fields are patched at the end; readers walk top-level chunks
// (ChunkHeader) or the members of one group (ChunkIterator), spinning the cursor, reporting progress
// and watching the cancel key on every header.
#pragma once
#include <cstdint>

#include "framework/tarvik/FS_Exception.h"
#include "framework/tarvik/Strm_Stream.h"
#include "util/ResourceData.h"
#include "util/UserFeedback.h"

inline constexpr uint32_t kChunkForm = FourCC("FORM");
inline constexpr uint32_t kChunkUnknownTag = FourCC("????");
inline constexpr int kChunkStackDepth = 20;

// A chunk whose sizes cannot be right: a size past its parent group or past the data left, a size
// above 2^31 - 1, or a 'FORM' too small for its type. It is an end-of-data failure, so readers that
// handle a cut-short file handle a damaged one the same way.
class ChunkFormatX final : public FS_EndOfDataX {
public:
    ChunkFormatX(uint32_t tag, uint64_t offset, const char* reason) : tag(tag), offset(offset), reason(reason) {}
    const char* name() const override { return "ChunkFormatX"; }
    uint32_t tag;      // tag of the chunk at fault
    uint64_t offset;   // stream position of its header
    const char* reason;
};

// The last tag and FORM type read by any reader, for the message about an empty group.
// Process-wide and kept between files, like the open-chunk stack: one file at a time, one thread.
extern uint32_t Chunk_LastTag;
extern uint32_t Chunk_LastFormType;

// ---- Writing ----------------------------------------------------------------------------------------
void Chunk_ResetFormStack();
bool Chunk_WriteHeader(Strm_Stream& stream, uint32_t tag, uint32_t size);
bool Chunk_WriteFormHeader(Strm_Stream& stream, uint32_t type, uint32_t bodySize);
// Begin writes a zero size and remembers where; Chunk_EndForm patches the innermost one and returns
// its size. More than 20 open, or an end with none open, is a programming error (std::logic_error).
bool Chunk_BeginChunk(Strm_Stream& stream, uint32_t tag);
bool Chunk_BeginForm(Strm_Stream& stream, uint32_t type);
uint32_t Chunk_EndForm(Strm_Stream& stream);
int Chunk_OpenDepth();
void Chunk_CopyChunk(Strm_Stream& source, Strm_Stream& stream, uint32_t tag, uint32_t size);
void Chunk_CopyForm(Strm_Stream& source, Strm_Stream& stream, uint32_t type, uint32_t size);
void Chunk_CopyBytes(Strm_Stream& source, Strm_Stream& stream, uint64_t n);

// A scoped writer that keeps its own size position (no stack); closed by its owner, innermost first.
class ChunkWriter {
public:
    void OpenChunk(Strm_Stream& stream, uint32_t tag);
    void OpenForm(Strm_Stream& stream, uint32_t type);
    uint32_t Close();

private:
    Strm_Stream* stream = nullptr;
    uint64_t sizePosition = 0;
};

// ---- Reading ----------------------------------------------------------------------------------------
// Moves n bytes forward; nothing for n <= 0; past the end of the data: FS_EndOfDataX.
void Chunk_Skip(Strm_Stream& stream, int64_t n);

// Reads the top-level chunks of a stream in sequence.
class ChunkHeader {
public:
    explicit ChunkHeader(uint64_t total, bool progress = true) : total(total), progress(progress) {}
    // False at the exact end of the stream. A header cut short throws FS_EndOfDataX; a size that
    // cannot fit the data left throws ChunkFormatX; the cancel key throws User_KeyCancelX.
    bool Read(Strm_Stream& stream);

    uint32_t tag = 0;
    int32_t size = 0;    // body size; for 'FORM' the size of its members (file size - 4)
    uint32_t type = 0;   // group type, meaningful when tag is 'FORM'
    uint64_t total;      // kept for the caller
private:
    CancelLatch latch;
    bool progress;
};

// Walks the members of one parent body of known size. The reader leaves the stream at the end of
// each member's body before calling Next again.
class ChunkIterator {
public:
    explicit ChunkIterator(uint64_t parentSize, bool progress = true) : parentSize(parentSize), progress(progress) {}
    // False when the parent is used up. A member reaching past its parent or past the data left
    // throws ChunkFormatX. An empty parent asks the user whether to go on (no: User_KeyCancelX).
    bool Next(Strm_Stream& stream);

    uint32_t tag = 0;
    int32_t size = 0;
    uint32_t type = 0;
    uint64_t consumed = 0;   // bytes of the parent taken so far, headers included
    uint64_t parentSize;
private:
    CancelLatch latch;
    bool progress;
};

// Checks whether an expected tag comes next, stepping back when it does not.
class ChunkProbe {
public:
    ChunkProbe() = default;
    ChunkProbe(Strm_Stream& stream, uint32_t expected);
    void ReadHeader(Strm_Stream& stream);   // tag and size, unconditionally
    // 'FORM' and the two words after it (size, then type in tag); else back 4 bytes, not found.
    void ProbeForm(Strm_Stream& stream);
    // 'FORM' whose next word equals expected: keeps it (size) and the word after (tag); otherwise
    // back 4 bytes (no 'FORM') or 8 bytes (another word), not found.
    void ProbeFormOf(Strm_Stream& stream, uint32_t expected);
    bool Found() const { return found; }
    uint32_t GetTag() const { return tag; }
    int32_t GetSize() const { return size; }

private:
    uint32_t tag = 0;
    int32_t size = 0;
    bool found = false;
};
