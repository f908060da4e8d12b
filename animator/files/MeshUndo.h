// Meshes in the undo journal and the mesh operations the scene's undo and clean-up reach through their
// services: the mesh snapshot with its geometry arrays, the flip of a mesh's facing, and the install
// that hands the scene the mesh list, the mesh body and the model link lookup.
#pragma once
#include <cstdint>

#include "animator/files/MeshRecords.h"
#include "animator/scene/UndoJournal.h"

// Geometry arrays: a count, then (when above 0) a storage word and the entries. Reading makes a new
// array (null for a count of 0) into *array, freeing what was there.
void Xfer_LinkArray(UndoStream& s, DLLinkArray** array, int16_t mode);
void Xfer_ColourArray(UndoStream& s, DLColourArray** array, int16_t mode);
void Xfer_PolygonArray(UndoStream& s, DLPolygonArray** array, int16_t mode);
void Xfer_VectorArray(UndoStream& s, DLVectorArray** array, int16_t mode);
// The mesh snapshot: a section with the file references, flip bytes, polygon counts and arrays.
void Xfer_Mesh(UndoStream& s, NodeHeader* mesh, int16_t mode);

void Mesh_SetFlip(MeshRecord* mesh, uint8_t flip);
uint8_t Mesh_GetFlip(const MeshRecord* mesh);
void Mesh_ClearFlipApplied(MeshRecord* mesh);
// When the flip setting differs from what the arrays hold: every polygon reversed (its normal negated,
// its reversed bit cleared), every normal negated, and the applied byte set to the setting.
void Mesh_ApplyFlip(MeshRecord* mesh);

// Installs the mesh list services, the mesh body and the model link lookup in the scene's undo.
void Mesh_InstallUndo();
