// The render writer's two folder preferences as the preferences keep them: FORM 'rdvw' for the work
// folder and FORM 'rsvw' for the map folder, each a 'mode' chunk (int16: the folder choice) and a 'fldr'
// chunk (the custom folder's path).
#pragma once
#include <cstdint>

#include "framework/tarvik/Strm_Stream.h"

enum PrjFolderSelector : int { kPrjWorkFolder = 0, kPrjMapFolder = 1 };

// Writes the whole FORM of the selected folder preference.
void Prj_WriteFolderChunk(Strm_Stream& stream, PrjFolderSelector selector);
// Reads a FORM body whose header the caller has read into the selected preference. Older forms carry
// 'drid' or 'vlid' (int32): when either is non-zero the custom folder becomes the program folder.
void Prj_ReadFolderChunk(Strm_Stream& stream, int64_t size, PrjFolderSelector selector);
