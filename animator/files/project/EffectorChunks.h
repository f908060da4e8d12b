// Effectors in project files: the list FORM 'afcl' (the program's icon settings, then one FORM 'afct'
// per effector, its selection-set references by position). Deformations and texture maps of effectors
// wait for their own chunks: an effector holding one is refused on writing, and a group holding one on reading.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/Strm_Stream.h"

void Prj_WriteEffectorList(Strm_Stream& stream);   // nothing when the scene holds no effector
void Prj_ReadEffectorList(Strm_Stream& stream, int64_t size);
void Prj_WriteEffector(Strm_Stream& stream, NodeHeader* effector);
// After the chunks, second-vector channels that hold no animation (at most one key each, one of them
// exactly one, no frame cache) are dropped.
void Prj_ReadEffector(Strm_Stream& stream, int64_t size, NodeHeader* effector);
