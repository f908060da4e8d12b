// File references in the project file: a FORM of the caller's type ('file', 'falp', 'TRGB') holding
// one 'lctr' chunk with the path body (file-type code, component count, counted components).
#pragma once
#include <cstdint>

#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_Stream.h"

// The path body shared with the preferences file and the search-path link file: uint32 type code,
// uint32 count n, then n times (uint32 length L, L bytes), big-endian, copied byte for byte.
void Api_WritePath(Strm_Stream& stream, const FS_Path& path);
// Clears the path first. A count or length that the bytes left cannot hold fails before anything is
// allocated (ChunkFormatX when the stream is a chunk body, else FS_EndOfDataX).
void Api_ReadPath(Strm_Stream& stream, FS_Path& path);

// Spins the busy cursor, then writes FORM formType with the 'lctr' chunk; both sizes are patched.
void Prj_WriteFileRefChunk(Strm_Stream& stream, uint32_t formType, const FS_Path& path);
// Reads a FORM body whose header the caller has read. True when the path has a name and its last
// name is not empty; a body without 'lctr' leaves the path empty (false). Several 'lctr': the last.
bool Prj_ReadFileRefChunk(Strm_Stream& stream, int64_t size, FS_Path& path);
