// File references in the project file: a FORM of the caller's type ('file', 'falp', 'TRGB') holding
// one 'lctr' chunk with the path body (file-type code, component count, counted components).
#pragma once
#include <cstdint>

#include "framework/plugin_api/ApiStreams.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_Stream.h"

// The path body (Api_WritePath, Api_ReadPath) is the one shared with the preferences file and the link files.
// Spins the busy cursor, then writes FORM formType with the 'lctr' chunk; both sizes are patched.
void Prj_WriteFileRefChunk(Strm_Stream& stream, uint32_t formType, const FS_Path& path);
// Reads a FORM body whose header the caller has read. True when the path has a name and its last
// name is not empty; a body without 'lctr' leaves the path empty (false). Several 'lctr': the last.
bool Prj_ReadFileRefChunk(Strm_Stream& stream, int64_t size, FS_Path& path);
