// Material elements in project files: the list FORM 'matl' with one FORM 'matr' per material.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/Strm_Stream.h"

// Nothing when the scene holds no material; otherwise FORM 'matl' with one 'matr' per material in
// kind order. A material with texture maps cannot be stored yet: Prj_UnsupportedRecordsX.
void Prj_WriteMaterialList(Strm_Stream& stream);
// For each FORM 'matr': a material made, added to the scene and read.
void Prj_ReadMaterialList(Strm_Stream& stream, int64_t size);
void Prj_WriteMaterialElementChunk(Strm_Stream& stream, NodeHeader* material);
// Files of versions 2801 to 2811 stored channel 2100 the other way round: it is inverted after reading.
void Prj_ReadMaterialElementChunk(Strm_Stream& stream, int64_t size, NodeHeader* material);
