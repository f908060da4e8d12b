// The morph and deformer loops; they fail while no deformation core is installed.
#include "animator/files/GeometryDeform.h"

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementServices.h"

bool Morph_ApplyToVectors(NodeHeader*, NodeHeader* morphs, int32_t, const M3D_Matrix, DLVectorArray* array) {
    if (!morphs || !array) return true;
    return false;   // no morph evaluator: the array is left alone and the caller told so
}

bool Morph_ApplyToVectorsWithExtent(NodeHeader*, const DLVectorArray* source, int32_t, NodeHeader* morphs,
                                    const M3D_Matrix, const void*, DLVectorArray* target, void*) {
    if (!morphs || !source || !target) return true;
    return false;
}

bool Morph_ApplyToVectorsInto(NodeHeader* element, const DLVectorArray* source, int32_t vectorKind, NodeHeader* morphs,
                              const M3D_Matrix matrix, const void* request, DLVectorArray* target) {
    return Morph_ApplyToVectorsWithExtent(element, source, vectorKind, morphs, matrix, request, target, nullptr);
}

bool Deform_ApplyToVectors(NodeHeader* host, int16_t mode, const M3D_Matrix, DLVectorArray* points,
                           DLVectorArray* normals) {
    if (!host || !points || !Deform_HasData(Elem_GetDeformer(host))) return true;
    if (mode == 2 && !normals) return true;
    return false;
}

bool Deform_ApplyStackToPoints(void* stack, DLVectorArray*) { return stack == nullptr; }

bool Deform_ApplyStackToNormals(void* stack, const DLVectorArray*, DLVectorArray*) { return stack == nullptr; }
