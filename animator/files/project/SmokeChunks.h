// Smoke elements in project files: the list FORM 'smkl' with one FORM 'smke' per smoke volume.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/Strm_Stream.h"

void Prj_WriteSmokeList(Strm_Stream& stream);   // nothing when the scene holds no smoke
void Prj_ReadSmokeList(Strm_Stream& stream, int64_t size);
void Prj_WriteSmokeChunk(Strm_Stream& stream, NodeHeader* smoke);
void Prj_ReadSmokeChunk(Strm_Stream& stream, int64_t size, NodeHeader* smoke);
