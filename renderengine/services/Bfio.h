// Buffered big-endian file I/O over the file layer: 256 KB read and write buffers attached to an
// EngineFile, value readers and writers, and patching of values at earlier positions.
//
// Once the job's abort flag is set, reads deliver zeros and writes do nothing, so a failure anywhere makes
// every reader and writer wind down without further reports.
#pragma once

#include <cstdint>

#include "renderengine/services/EngineCommon.h"

struct EngineFile;

inline constexpr uint32_t kBfioCode = FourCC("BFIO");
inline constexpr int64_t kBfioBufferBytes = 262144;

enum BfioError : int32_t {
    kBfioReadBufferMemory = 1, kBfioWriteBufferMemory = 2, kBfioBlockPastEnd = 3, kBfioBytesPastEnd = 5,
    kBfioReversedPastEnd = 6, kBfioBytePastEnd = 7,
};

// Run-length reader state, kept in the read buffer for the run-length codecs.
struct RleReadState {
    int32_t count;
    int32_t value;
};

// Run-length writer state, kept in the write buffer for the run-length codecs.
struct RleWriteState {
    uint32_t literals[128];
    int32_t literalCount;
    uint32_t runValue;
    int32_t runCount;
};

struct ReadBuffer {
    unsigned char* data;          // the kBfioBufferBytes that follow this header
    int64_t position;             // index of the next byte to deliver
    int64_t count;                // bytes in the buffer
    int64_t filePosition;         // file position of the next byte to deliver
    int64_t fileLength;           // taken when the buffer is attached
    RleReadState rle;
    int64_t spare;
};

struct WriteBuffer {
    unsigned char* data;
    int64_t pending;              // bytes not yet handed to the file
    int64_t writePosition;        // bytes written so far, pending included
    int64_t spare[2];
    RleWriteState rle;
};

inline constexpr uint64_t kReadBufferBlockBytes = sizeof(ReadBuffer) + kBfioBufferBytes;
inline constexpr uint64_t kWriteBufferBlockBytes = sizeof(WriteBuffer) + kBfioBufferBytes;

// --- Opening and closing -----------------------------------------------------------------------------------
bool BFIO_Open(EngineFile* file);
void BFIO_AttachReadBuffer(EngineFile* file);
void BFIO_Close(EngineFile* file);
void BFIO_CloseAndDelete(EngineFile* file);
void BFIO_OpenWrite(EngineFile* file);
void BFIO_CreateWrite(EngineFile* file, uint32_t creator, uint32_t type);
void BFIO_AttachWriteBuffer(EngineFile* file);
void BFIO_CloseWrite(EngineFile* file);
void BFIO_CloseWriteAndDelete(EngineFile* file);
ReadBuffer* BFIO_ReadBufferOf(EngineFile* file);
WriteBuffer* BFIO_WriteBufferOf(EngineFile* file);

// --- Reading ----------------------------------------------------------------------------------------------
uint8_t BFIO_ReadByte(EngineFile* file);
uint16_t BFIO_ReadInt16(EngineFile* file);
uint16_t BFIO_ReadInt16LE(EngineFile* file);
uint32_t BFIO_ReadInt32(EngineFile* file);
uint32_t BFIO_ReadUIntN(EngineFile* file, int width);   // 1..4 big-endian, -1..-4 little-endian, else 0
float BFIO_ReadFloat(EngineFile* file);                 // infinities and NaN read as 0.0
double BFIO_ReadDouble(EngineFile* file);
void BFIO_ReadBytes(EngineFile* file, void* target, int64_t n);
void BFIO_ReadBytesReversed(EngineFile* file, void* target, int64_t n);
void BFIO_ReadBlock(EngineFile* file, void* target, int64_t n);
uint8_t BFIO_PeekByte(EngineFile* file);
uint32_t BFIO_PeekInt32(EngineFile* file);
int64_t BFIO_SkipSizedBlock(EngineFile* file);
void BFIO_ReadInt32Pair(EngineFile* file, uint32_t* a, uint32_t* b);
bool BFIO_ReadChunkWord(EngineFile* file, int64_t* remaining, uint32_t* out);
void BFIO_ReadAt(EngineFile* file, void* target, int64_t n, int64_t position);

int64_t BFIO_Position(EngineFile* file);
int64_t BFIO_Length(EngineFile* file);
bool BFIO_AtEnd(EngineFile* file);
void BFIO_Seek(EngineFile* file, int64_t position);       // clamped to the length
int64_t BFIO_Skip(EngineFile* file, int64_t n);           // answers the position before the move

// --- Writing ----------------------------------------------------------------------------------------------
void BFIO_WriteByte(EngineFile* file, uint8_t b);
void BFIO_WriteInt16(EngineFile* file, uint32_t v);
void BFIO_WriteInt32(EngineFile* file, uint32_t v);
void BFIO_WriteFloat(EngineFile* file, float f);          // infinities and NaN written as 0.0
void BFIO_WritePixel24(EngineFile* file, const unsigned char pixel[4]);  // memory order alpha, red, green, blue
void BFIO_WriteCountedString(EngineFile* file, const unsigned char* s);
void BFIO_WriteShortBytes(EngineFile* file, const void* bytes, int64_t n);
void BFIO_WriteBytes(EngineFile* file, const void* bytes, int64_t n);
void BFIO_WriteZeros(EngineFile* file, int64_t n);
void BFIO_Flush(EngineFile* file);
int64_t BFIO_WritePosition(EngineFile* file);
void BFIO_SeekWrite(EngineFile* file, int64_t position);
// Cuts the file to n bytes (pending bytes past n are dropped). Runs even after an abort, so a failed
// frame can be cut back to the last complete one.
void BFIO_SetWriteLength(EngineFile* file, int64_t n);
// Appends bytes at the write position even after an abort, so a file cut back after a failed frame can
// get back the ending it had before that frame. Nothing is reported when it fails.
void BFIO_RestoreBytes(EngineFile* file, const void* bytes, int64_t n);
void BFIO_PatchBytes(EngineFile* file, const void* bytes, int64_t n, int64_t position);
void BFIO_PutInt16At(EngineFile* file, uint32_t v, int64_t position);
void BFIO_PutInt32At(EngineFile* file, uint32_t v, int64_t position);

void BFIO_ReverseBytes(void* bytes, int64_t n);

// --- Names other engine parts use for the same operations ---------------------------------------------------
inline int64_t BFIO_FileLength(EngineFile* file) { return BFIO_Length(file); }
inline bool BFIO_NextTag(EngineFile* file, int64_t* remaining, uint32_t* tag) { return BFIO_ReadChunkWord(file, remaining, tag); }
inline uint32_t BFIO_ReadFourCC(EngineFile* file) { return BFIO_ReadInt32(file); }
inline int32_t BFIO_ReadSignedInt32(EngineFile* file) { return static_cast<int32_t>(BFIO_ReadInt32(file)); }
inline uint16_t BFIO_ReadUInt16(EngineFile* file) { return BFIO_ReadInt16(file); }
inline void BFIO_ReadSwapped(EngineFile* file, void* target, int64_t n) { BFIO_ReadBytesReversed(file, target, n); }
inline void BFIO_ReadSmall(EngineFile* file, void* target, int64_t n) { BFIO_ReadBytes(file, target, n); }
inline void BFIO_SeekForWriting(EngineFile* file, int64_t position) { BFIO_SeekWrite(file, position); }
inline void BFIO_CloseWriting(EngineFile* file) { BFIO_CloseWrite(file); }
inline void Swap_Bytes(void* bytes, int64_t n) { BFIO_ReverseBytes(bytes, n); }
