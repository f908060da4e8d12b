// Model elements in project files: the list FORM 'fobl' with one FORM 'fobj' per model, the numbers
// that other records name models by, the restoring of model links after reading, the models' share of
// the file table, and the count of the save's progress steps.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/Strm_Stream.h"

class FileTable;

// The flag chunks of small elements: 'bflg' (bit 0 active, bit 1 hidden, bit 2 no keying) and 'pflg'
// (bit 0 = selection bit 1); the readers keep the other selection bits.
void Prj_WriteSmallElementFlags(Strm_Stream& stream, const NodeHeader* element);
void Prj_ReadFlagChunk(Strm_Stream& stream, NodeHeader* element);
void Prj_ReadSelectionChunk(Strm_Stream& stream, NodeHeader* element);

// Gives every model its 1-based position among the models, in kind order, as its file number.
void Prj_NumberModels();

// Nothing when the scene holds no model; otherwise FORM 'fobl' with one 'fobj' per model in kind order.
// A model with morphs cannot be stored yet: Prj_UnsupportedRecordsX.
void Prj_WriteModelList(Strm_Stream& stream);
// For each FORM 'fobj': a model element made, added to the scene and read.
void Prj_ReadModelList(Strm_Stream& stream, int64_t size);
void Prj_WriteModelChunk(Strm_Stream& stream, NodeHeader* model);
// The path is cleared first; FORM 'file' names the model after its file.
void Prj_ReadModelChunk(Strm_Stream& stream, int64_t size, NodeHeader* model);

// Turns the model file numbers that full elements carry after reading (word 1 of their model link)
// into links to the models; a number that names no model leaves the element without a model. Only the
// full elements from `first` onwards (those the reading added) are restored; nothing for null.
void Prj_RestoreModelLinks(NodeHeader* first);

// The model files of the scene, in scene order, as the file table's first entries.
void Prj_AddModelFiles(FileTable& table);

// Progress steps of a save besides its 13 fixed ones: one per element of the stored kinds, one per
// mesh.
int32_t Prj_CountSaveSteps();
