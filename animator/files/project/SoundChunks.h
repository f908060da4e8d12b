// Sound elements in project files: the list FORM 'sndl' with one FORM 'sndt' per sound.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/Strm_Stream.h"

// Nothing when the scene holds no sound; else FORM 'sndl' with one 'sndt' per sound in kind order.
void Prj_WriteSoundList(Strm_Stream& stream);
// For each FORM 'sndt': a sound made, added to the scene at once and read.
void Prj_ReadSoundList(Strm_Stream& stream, int64_t size);
void Prj_WriteSoundChunk(Strm_Stream& stream, const NodeHeader* sound);
// 'cues' names its count before the cues: a count the chunk cannot hold fails the read before
// anything is allocated; a negative count empties the cues.
void Prj_ReadSoundChunk(Strm_Stream& stream, NodeHeader* sound, int64_t size);
