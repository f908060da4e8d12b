// Lights in project files: the list FORM 'litl' with one FORM 'lite' per light, their shadow settings
// ('shdw'), and the older chunks earlier project versions carry. Smoke elements, the source light and
// the selection sets a light names are stored by position and become references in the restore steps
// once the whole file is read.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/Strm_Stream.h"

void Prj_WriteLightList(Strm_Stream& stream);   // nothing when the scene holds no light
void Prj_ReadLightList(Strm_Stream& stream, int64_t size);
void Prj_WriteLightChunk(Strm_Stream& stream, NodeHeader* light);
void Prj_ReadLightChunk(Strm_Stream& stream, int64_t size, NodeHeader* light);
void Prj_ReadLightShadowChunk(Strm_Stream& stream, NodeHeader* light, int64_t size);

// The picture reference of a camera or a light ('picd'). Nothing can be referenced yet, so an element
// with a picture reference is refused on writing, and so is a 'picd' group on reading.
void Prj_WritePictureRef(Strm_Stream& stream, NodeHeader* element);
void Prj_ReadPictureRef(Strm_Stream& stream, NodeHeader* element, int64_t size);

// Forgets the positions an earlier reading kept (every read starts with it).
void Prj_BeginLightReferences();
// Restore steps: the two smoke elements, the source light, the selection sets of the set list.
void Prj_RestoreLightSmoke();
void Prj_RestoreLightSources();
void Prj_RestoreLightSelectionSets();
