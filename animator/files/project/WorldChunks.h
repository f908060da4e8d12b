// World elements in project files: the list FORM 'wrll' with one FORM 'wrld' per world. A world
// keeps reflection maps only; texture maps are refused until their chunks can be stored.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/Strm_Stream.h"

void Prj_WriteWorldList(Strm_Stream& stream);   // nothing when the scene holds no world
void Prj_ReadWorldList(Strm_Stream& stream, int64_t size);
void Prj_WriteWorld(Strm_Stream& stream, NodeHeader* world);
void Prj_ReadWorld(Strm_Stream& stream, NodeHeader* world, int64_t size);
