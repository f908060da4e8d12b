// The format modules' stream toolbox: buffered streams over the unbuffered file streams, typed
// reading and writing through a data stream, self-sizing chunk writers, chunk search, and progress.
//
// Sections: buffered streams; numbers and texts; chunk framing; progress.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/tarvik/Strm_Stream.h"

// ---- Buffered streams -----------------------------------------------------------------------------
// Reads through a 64 KiB window, so text readers that take one byte at a time cost no system call per
// byte. Read-only; the size is the inner stream's.
class Glo_BufferedReader final : public Strm_Stream {
public:
    explicit Glo_BufferedReader(Strm_Stream& inner);
    void Read(void* buffer, uint64_t n) override;
    void Write(const void* buffer, uint64_t n) override;   // refused: std::logic_error
    void SetPosition(uint64_t position) override;
    uint64_t GetPosition() override { return position; }
    uint64_t GetSize() override { return size; }
    // One byte, or -1 at the end of the data (no exception).
    int Peek();
    int Get();

private:
    bool Fill();
    Strm_Stream& inner;
    std::vector<uint8_t> window;
    uint64_t windowStart = 0;
    uint64_t windowLength = 0;
    uint64_t position;
    uint64_t size;
};

// Gathers writes into 64 KiB pieces; a position change writes what is pending first. Flush (or the
// destructor, which swallows nothing: call Flush to see write errors) hands the rest to the inner stream.
class Glo_BufferedWriter final : public Strm_Stream {
public:
    explicit Glo_BufferedWriter(Strm_Stream& inner);
    ~Glo_BufferedWriter() override;
    void Read(void* buffer, uint64_t n) override;   // refused: std::logic_error
    void Write(const void* buffer, uint64_t n) override;
    void SetPosition(uint64_t position) override;
    uint64_t GetPosition() override { return start + pending.size(); }
    uint64_t GetSize() override;
    void Flush();

private:
    Strm_Stream& inner;
    std::vector<uint8_t> pending;
    uint64_t start;
};

// ---- Numbers and texts --------------------------------------------------------------------------------
void Glo_Write3Floats(Strm_DataStream& s, float x, float y, float z);
void Glo_Write3Doubles(Strm_DataStream& s, double x, double y, double z);
void Glo_Read3Floats(Strm_DataStream& s, float& x, float& y, float& z);
void Glo_Read3Doubles(Strm_DataStream& s, double& x, double& y, double& z);
void Glo_Read4Bytes(Strm_DataStream& s, uint8_t out[4]);
void Glo_Write4Bytes(Strm_DataStream& s, const uint8_t in[4]);
void Glo_BytesToFloats(const uint8_t in[4], float out[4]);   // each byte / 255
void Glo_Write4FloatsAsDoubles(Strm_DataStream& s, const float in[4]);
// n is 1 to 4: a byte, a 16-bit value, three bytes most significant first, a 32-bit value.
uint32_t Glo_ReadUnsigned(Strm_DataStream& s, int32_t n);
void Glo_WriteUnsigned(Strm_DataStream& s, uint32_t value, int32_t n);
// Bytes up to and including the first zero; the text excludes the zero. Returns the bytes consumed.
int32_t Glo_ReadCString(Strm_DataStream& s, std::string& text);
// As above, then one more byte when the count is odd. Returns the total.
int32_t Glo_ReadPaddedString(Strm_DataStream& s, std::string& text);
// The characters, a zero, and a second zero when the number of characters is even.
void Glo_WritePaddedString(Strm_DataStream& s, const std::string& text);
// Three float components as the shared-exponent packed colour.
void Glo_WritePackedColour(Strm_DataStream& s, float r, float g, float b);

// ---- Chunk framing ----------------------------------------------------------------------------------------
// Reads a tag; not 'FORM' answers false (the tag is consumed); else reads size and type.
bool Glo_ReadFormHeader(Strm_DataStream& s, uint32_t& size, uint32_t& type);
// Searches forward chunk by chunk; found: the stream stands at the found chunk's tag. Stops at a
// nested 'FORM' or the end; not found: back where the search began.
bool Glo_FindChunk(Strm_DataStream& s, uint32_t tag);

// Scope writers: the tag (and type) and a placeholder size are written on opening; closing (or the
// end of scope) patches the size with the bytes after the size field, then returns to the end.
class Glo_ChunkWriter {
public:
    Glo_ChunkWriter(Strm_DataStream& s, uint32_t tag);
    ~Glo_ChunkWriter();
    void Close();

protected:
    Glo_ChunkWriter(Strm_DataStream& s, uint32_t tag, int32_t sizeBytes);
    Strm_DataStream& stream;
    uint64_t sizePosition;
    int32_t sizeBytes;
    bool open = true;
};

class Glo_ShortChunkWriter : public Glo_ChunkWriter {
public:
    Glo_ShortChunkWriter(Strm_DataStream& s, uint32_t tag) : Glo_ChunkWriter(s, tag, 2) {}
};

class Glo_FormWriter : public Glo_ChunkWriter {
public:
    Glo_FormWriter(Strm_DataStream& s, uint32_t type);
};

// ---- Progress ---------------------------------------------------------------------------------------------
// Holders of the progress display; the display is util's user feedback (position and busy cursor).
class Glo_ProgressSection {
public:
    Glo_ProgressSection(const char* title, int32_t delayTicks);
    ~Glo_ProgressSection();
};

class Glo_ProgressStep {
public:
    Glo_ProgressStep(const char* title, const char* text, int64_t start, int64_t end, int64_t step);
    ~Glo_ProgressStep();
};

// Both report the position and end the work with User_KeyCancelX when the user asks to cancel.
void Glo_SetProgress(int64_t position);
void Glo_StepProgress();
