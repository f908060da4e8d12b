// The project's time settings in the FORM 'time', and the time-range chunks that files of version 111
// and older kept inside the render settings.
#pragma once
#include <cstdint>

#include "framework/tarvik/Strm_Stream.h"

// The body of FORM 'time' (the caller begins and ends the FORM).
void Prj_WriteTimeSettings(Strm_Stream& stream);
// Reads the body into the project's time settings without resetting them first, then applies the
// fix-ups; the project's frame-time table is rebuilt on its next use.
void Prj_ReadTimeSettings(Strm_Stream& stream, int64_t size);
// A merged project keeps the open project's time settings: the body is read past.
void Prj_ReadTimeSettingsForMerge(Strm_Stream& stream, int64_t size);
// 'sfrm', 'efrm', 'tfrm' (int16) and 'stme', 'etme' (reals) inside 'rndr' of files of version 111 or
// older; false (the caller skips the chunk) for any other tag or a newer file.
bool Prj_ReadOldTimeChunk(Strm_Stream& stream, uint32_t tag);
