// The meshes of a project ("display polygon records") in project files: FORM 'dpll' with one FORM
// 'dply' per mesh, carrying its model's number, its chunk slots in the model file and, when the
// geometry preference keeps them with the project, its arrays. The vector-array body serves the morph
// targets too.
#pragma once
#include <cstdint>

#include "animator/display/DLArrays.h"
#include "animator/display/DLPolygons.h"
#include "animator/files/MeshRecords.h"
#include "framework/tarvik/Strm_Stream.h"

// Version of the stored arrays that this program writes; arrays of any other version are not taken.
inline constexpr int32_t kPrjArraysVersion = 1016;
// One gate for every reader of stored geometry: arrays are taken only from the current version of the
// array layout with no other layout ('pfrm') announced.
bool Prj_StoredArraysUsable(int32_t version, int32_t layout);

// Whether the arrays are kept with the project (the geometry preference). Off by default.
void Prj_SetStoreGeometry(bool on);
bool Prj_GetStoreGeometry();

// Record numbers: every mesh's 1-based position in the mesh list, as other records name them.
void Prj_NumberMeshRecords();
int32_t Prj_MeshRecordNumber(const MeshRecord* mesh);   // 0 when not numbered
MeshRecord* Prj_MeshRecordOfNumber(int32_t number);     // null for none

// Nothing when the mesh list is empty; else FORM 'dpll' with one 'dply' per mesh in list order.
void Prj_WriteMeshRecordList(Strm_Stream& stream);
void Prj_WriteMeshRecord(Strm_Stream& stream, MeshRecord* mesh);
// For each FORM 'dply': a new mesh appended to the mesh list and read.
void Prj_ReadMeshRecordList(Strm_Stream& stream, int64_t size);
// Arrays stored under another layout, damaged arrays and arrays without their points and edges leave
// the mesh without arrays and out of use, so that it is loaded from its model file again.
void Prj_ReadMeshRecord(Strm_Stream& stream, MeshRecord* mesh, int64_t size);
// The model number a mesh read from a project carries until the models are linked (0 for none).
int32_t Prj_StoredModelNumber(const MeshRecord* mesh);
// Turns the stored model numbers of the meshes into their models.
void Prj_RestoreMeshModels();

// Array bodies: the writers write the body after the size word; the readers take the size word their
// caller read, check every count against it and against the bytes left, and make a new array.
uint32_t Prj_VectorArraySizeWord(const DLVectorArray* array);
void Prj_WriteVectorArray(Strm_Stream& stream, const DLVectorArray* array);
DLVectorArray* Prj_ReadVectorArray(Strm_Stream& stream, uint32_t sizeWord);
uint32_t Prj_ColourArraySizeWord(const DLColourArray* array);
void Prj_WriteColourArray(Strm_Stream& stream, const DLColourArray* array);
DLColourArray* Prj_ReadColourArray(Strm_Stream& stream, uint32_t sizeWord);
uint32_t Prj_PolygonArraySizeWord(const DLPolygonArray* array);
void Prj_WritePolygonArray(Strm_Stream& stream, const DLPolygonArray* array);
DLPolygonArray* Prj_ReadPolygonArray(Strm_Stream& stream, uint32_t sizeWord);
uint32_t Prj_LinkArraySizeWord(const DLLinkArray* edges);
void Prj_WriteLinkArray(Strm_Stream& stream, const DLLinkArray* edges);
DLLinkArray* Prj_ReadLinkArray(Strm_Stream& stream, uint32_t sizeWord);
