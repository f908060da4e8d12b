// Morphs and deformers run over whole geometry arrays (a group's points and normals, or copies made
// for drawing, exporting or previewing). Morphs blend with the morph records of MorphTargets.h (a list
// still holding bare records fails). The deformer evaluation belongs to the deformation core; until it
// is installed, every loop with real work to do (a host with deformation data, a deformer stack) fails
// instead of handing the arrays back unchanged as if they had been deformed. Null inputs return at
// once (true).
#pragma once
#include <cstdint>

#include "animator/display/DLArrays.h"
#include "animator/scene/NodeHeader.h"

// Vector kinds for the morph evaluator: 1 points, 2 normals, 3 normals of a flipped mesh.
enum MorphVectorKind : int32_t { kMorphPoints = 1, kMorphNormals = 2, kMorphFlippedNormals = 3 };

bool Morph_ApplyToVectors(NodeHeader* element, NodeHeader* morphs, int32_t vectorKind, const M3D_Matrix matrix,
                          DLVectorArray* array);
bool Morph_ApplyToVectorsWithExtent(NodeHeader* element, const DLVectorArray* source, int32_t vectorKind,
                                    NodeHeader* morphs, const M3D_Matrix matrix, const void* request,
                                    DLVectorArray* target, void* extent);
bool Morph_ApplyToVectorsInto(NodeHeader* element, const DLVectorArray* source, int32_t vectorKind, NodeHeader* morphs,
                              const M3D_Matrix matrix, const void* request, DLVectorArray* target);
// mode 1 deforms the points, 2 the normals (only with a normal array).
bool Deform_ApplyToVectors(NodeHeader* host, int16_t mode, const M3D_Matrix matrix, DLVectorArray* points,
                           DLVectorArray* normals);
bool Deform_ApplyStackToPoints(void* stack, DLVectorArray* points);
bool Deform_ApplyStackToNormals(void* stack, const DLVectorArray* points, DLVectorArray* normals);
