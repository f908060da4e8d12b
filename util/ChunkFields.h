// Field shapes inside chunk bodies: flags, fixed-size and padded counted strings, rectangles, 80- and
// 96-bit extended reals, doubles and large raw blocks. Big-endian throughout; a short read throws the
// stream's FS_EndOfDataX.
#pragma once
#include <cstdint>

#include "framework/tarvik/Strm_Stream.h"
#include "util/CountedStrings.h"

class FWString;
struct FWRect;

inline constexpr int32_t kChunkBlockPiece = 262144;   // Chunk_ReadBlock reads at most this much at once

// Size 1 or 2: true for the value 1. Any other size skips size bytes and gives false.
bool Chunk_ReadFlag(Strm_Stream& stream, int32_t size);
void Chunk_WriteBytes(Strm_Stream& stream, const void* data, int32_t n);

// A fixed-size string field: length byte, text, zeros up to fieldSize. The readers consume exactly
// fieldSize bytes, keep at most min(fieldSize, capacity) - 1 characters and clear the buffer past
// the text, so no byte beyond the stored length comes from the file or from earlier contents.
void Chunk_ReadFixedPString(Strm_Stream& stream, PStr* buffer, int32_t capacity, int32_t fieldSize);
void Chunk_ReadFixedString(Strm_Stream& stream, FWString& string, int32_t capacity, int32_t fieldSize);
// Writes exactly fieldSize bytes; a text longer than the field is cut to fieldSize - 1 characters
// and the length byte says so.
void Chunk_WriteFixedString(Strm_Stream& stream, const FWString& string, int32_t fieldSize);

// A counted string padded to an even total: length + 1 when even, else length + 2.
int32_t Chunk_PaddedPStringSize(const PStr* s);
void Chunk_WritePaddedPString(Strm_Stream& stream, const PStr* s);
void Chunk_ReadPaddedPString(Strm_Stream& stream, PStr* buffer);   // buffer of 256 bytes

void Chunk_WriteRect(Strm_Stream& stream, const FWRect& rect);   // top, left, bottom, right
void Chunk_ReadRect(Strm_Stream& stream, FWRect& rect);

// Reads n bytes in pieces of at most 256 KiB, spinning the cursor and reporting progress before each.
void Chunk_ReadBlock(Strm_Stream& stream, void* destination, int64_t n);

double Chunk_ReadExtended80(Strm_Stream& stream);
double Chunk_ReadExtended96(Strm_Stream& stream);
void Chunk_WriteExtended96(Strm_Stream& stream, double value);
// Files older than version 210 store reals as 80-bit extended, later ones as doubles.
double Chunk_ReadReal(Strm_Stream& stream, bool oldFormat);
