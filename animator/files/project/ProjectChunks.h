// What every project-file chunk reader and writer shares: the version of the file being read, a chunk
// body that cannot be read past its end, the walk over a group's members, two-pass measured groups,
// the record of where a reading failed, the cancel poll and the alerts of the readers.
#pragma once
#include <cstdint>
#include <string>

#include "framework/tarvik/Strm_MemoryStream.h"
#include "framework/tarvik/Strm_Stream.h"
#include "util/ChunkFile.h"

// The newest project version; every project is written as it.
inline constexpr int16_t kPrjCurrentVersion = 3013;

// Version of the project file being read, from its 'vrsn' chunk; tested by every chunk reader as a
// signed 16-bit number. 0 at start-up; every read starts from 0 again, so a file without 'vrsn' reads
// the same whatever was read before it. Main thread only.
extern int16_t Prj_FileVersion;

// A chunk body that cannot be read past its end. It reads through the stream it wraps, at that
// stream's positions; a read or a position past the body's end throws ChunkFormatX naming the chunk,
// so a reader that expects more than the body holds fails instead of reading into the next chunk.
// Its size is the body's end, so walkers nested in it stay inside it too.
class Prj_ChunkBody final : public Strm_Stream {
public:
    // The body starts at the stream's position; headerOffset is where the chunk's header began.
    Prj_ChunkBody(Strm_Stream& stream, uint32_t tag, uint64_t size, uint64_t headerOffset);
    ~Prj_ChunkBody() override;

    void Read(void* buffer, uint64_t n) override;
    void Write(const void* buffer, uint64_t n) override;   // a body is read only: std::logic_error
    void SetPosition(uint64_t position) override;
    uint64_t GetPosition() override { return stream.GetPosition(); }
    uint64_t GetSize() override { return end; }

    uint64_t Left() { return end - stream.GetPosition(); }
    // Throws ChunkFormatX unless at least n bytes are left (checked before a count sizes an array).
    void Require(uint64_t n);
    // Skips what the reader left unread; a surplus is allowed.
    void Finish();

    uint32_t Tag() const { return tag; }
    uint64_t HeaderOffset() const { return headerOffset; }

private:
    [[noreturn]] void Short();
    Strm_Stream& stream;
    uint32_t tag;
    uint64_t end;
    uint64_t headerOffset;
    int uncaught;
};

// Walks the members of a body of `size` bytes at the stream's position. For each member the visitor
// gets the iterator (tag, size, FORM type) and the member's body; whatever the visitor leaves unread
// is skipped, so unknown tags need no code.
template <class Visit>
void Prj_WalkBody(Strm_Stream& stream, int64_t size, Visit&& visit) {
    ChunkIterator it(uint64_t(size < 0 ? 0 : size));
    while (it.Next(stream)) {
        const uint64_t start = stream.GetPosition();
        const uint64_t header = start - (it.tag == kChunkForm ? 12 : 8);
        Prj_ChunkBody body(stream, it.tag == kChunkForm ? it.type : it.tag, uint64_t(it.size), header);
        visit(it, body);
        body.Finish();
    }
}

// Writes FORM type whose size is known before its header: the content goes once into a counting
// stream for its byte count, then into the real stream.
template <class Content>
void Prj_WriteMeasuredForm(Strm_Stream& stream, uint32_t type, Content&& content) {
    Strm_CountingStream counter;
    content(static_cast<Strm_Stream&>(counter));
    Chunk_WriteFormHeader(stream, type, uint32_t(counter.GetSize()));
    content(stream);
}

// A chunk of fixed size with its body written by the callback.
template <class Content>
void Prj_WriteChunk(Strm_Stream& stream, uint32_t tag, uint32_t size, Content&& content) {
    Chunk_WriteHeader(stream, tag, size);
    content(stream);
}

// ---- Where a reading failed --------------------------------------------------------------------------
// The innermost chunk being read when a reader threw: set by Prj_ChunkBody, kept when an exception
// leaves it. Main thread only.
struct Prj_ReadPlace {
    uint32_t tag = 0;
    uint64_t offset = 0;
};
Prj_ReadPlace Prj_CurrentReadPlace();
void Prj_ClearReadPlace();

// "<file> at 0x<offset> in '<tag>': <what>" for the exception in flight, and the text of the last
// failed project read (empty after a read that succeeded).
std::string Prj_DescribeReadFailure(const char* fileName);
const std::string& Prj_LastReadError();
void Prj_SetLastReadError(const std::string& text);

// Four characters of a tag, non-printing bytes as '?'.
std::string Prj_TagText(uint32_t tag);

// ---- The user --------------------------------------------------------------------------------------
// Throws User_KeyCancelX while the cancel key is down.
void Prj_PollCancel();
// Text `index` of 'STR#' listId shown as an alert (kind 1 warning, 2 and 3 error, others nothing).
void Prj_ShowAlert(int16_t kind, int16_t listId, int32_t index);
