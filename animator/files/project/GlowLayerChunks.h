// Glow layers in project files: the list FORM 'glll' with one FORM 'glay' per layer, in list order,
// with its selection sets ('datl') by position. A member that is not a selection set cannot be stored.
#pragma once
#include <cstdint>

#include "animator/render/GlowLayers.h"
#include "framework/tarvik/Strm_Stream.h"

void Prj_WriteGlowLayerList(Strm_Stream& stream);   // nothing without glow layers
// Appends one layer per 'glay' to the project's list (after those it holds).
void Prj_ReadGlowLayerList(Strm_Stream& stream, int64_t size);
void Prj_WriteGlowLayer(Strm_Stream& stream, const GlowLayer* layer);
void Prj_ReadGlowLayer(Strm_Stream& stream, GlowLayer* layer, int64_t size);
