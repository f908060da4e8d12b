// The morph loops over the morph records, and the deformer loops, which fail while no deformation core
// is installed.
#include "animator/files/GeometryDeform.h"

#include <cmath>

#include "animator/files/MorphTargets.h"

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementServices.h"

namespace {

// Morph records this build can evaluate: bare records of the scene's defaults cannot be.
bool AllMorphRecords(NodeHeader* morphs) {
    for (NodeHeader* r = morphs; r; r = Node_GetNext(r))
        if (!Morph_As(r)) return false;
    return true;
}

void Normalise(double v[3]) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
        for (int i = 0; i < 3; ++i) v[i] /= length;
}

// Blends every element of the array in place, with the targets' stored weights.
void BlendArray(NodeHeader* element, NodeHeader* morphs, int32_t vectorKind, DLVectorArray* array) {
    const double amount = Morph_PrepareWeights(morphs, nullptr);
    if (amount == 0.0) return;
    MorphBlendList list = Morph_BuildBlendList(element, morphs, vectorKind, amount, 1);
    const int32_t n = DL_Count(array);
    double v[3];
    for (int32_t i = 0; i < n; ++i) {
        if (!DL_VectorGet(array, i, v)) continue;
        Morph_BlendNext(list, v);
        if (vectorKind != kMorphPoints) Normalise(v);   // blended normals are not unit length
        DL_VectorSet(array, i, v);
    }
}

}  // namespace

bool Morph_ApplyToVectors(NodeHeader* element, NodeHeader* morphs, int32_t vectorKind, const M3D_Matrix,
                          DLVectorArray* array) {
    if (!morphs || !array) return true;
    if (!AllMorphRecords(morphs)) return false;   // the array is left alone and the caller told so
    BlendArray(element, morphs, vectorKind, array);
    return true;
}

bool Morph_ApplyToVectorsWithExtent(NodeHeader* element, const DLVectorArray* source, int32_t vectorKind,
                                    NodeHeader* morphs, const M3D_Matrix, const void*, DLVectorArray* target, void*) {
    if (!morphs || !source || !target) return true;
    if (!AllMorphRecords(morphs) || DL_Count(source) != DL_Count(target)) return false;
    double v[3];
    for (int32_t i = 0; i < DL_Count(source); ++i)
        if (DL_VectorGet(source, i, v)) DL_VectorSet(target, i, v);
    BlendArray(element, morphs, vectorKind, target);
    return true;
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
