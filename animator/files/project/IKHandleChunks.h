// IK handles in project files: the list FORM 'ikhl' (the program-wide display values, then one FORM
// 'ikhd' per handle). The chain's ends are stored by kind and position and become elements again in
// Prj_RestoreIKHandleEnds, once the whole file is read.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/Strm_Stream.h"

// Nothing when the scene holds no IK handle.
void Prj_WriteIKHandleList(Strm_Stream& stream);
// For each FORM 'ikhd': a handle made, added to the scene at once and read; 'prim' sets the display
// values.
void Prj_ReadIKHandleList(Strm_Stream& stream, int64_t size);
void Prj_WriteIKHandleChunk(Strm_Stream& stream, NodeHeader* handle);
// 'prfa' names its bone count before the bones: a count the chunk cannot hold fails the read before
// anything is allocated.
void Prj_ReadIKHandleChunk(Strm_Stream& stream, int64_t size, NodeHeader* handle);

// For every IK handle of the scene: its stored end and start (each when its position is not 0)
// become elements; when both are found, the handle is entered under key 1 in its end element and
// key 2 in its start element; then its second enable flag is cleared.
void Prj_RestoreIKHandleEnds();
