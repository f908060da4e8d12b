// The matrices that place a full element in the world, with the saved copies that the render
// hand-off and the deformer host take at chosen moments.
#pragma once
#include "util/M3D.h"

// 1328 bytes without pointers, copied whole into link intervals and the undo journal.
struct TransformRecord {
    M3D_Vector accumulatedScale;   // A
    M3D_Vector ownScale;           // B, written together with the animation matrix
    M3D_Matrix axis;               // T1: the object axis
    M3D_Matrix unscaledPlacement;  // T2
    M3D_Matrix animation;          // T3: built by the element kind from its channels
    M3D_Matrix transformCopy;      // T4: T6 as it was at Xform_SaveTransformCopy; not initialised
    M3D_Matrix rest;               // T5
    M3D_Matrix transform;          // T6: the element's placement in the world
    M3D_Matrix fullChain;          // T7
    M3D_Matrix savedRest;          // T8
    M3D_Matrix savedTransform;     // T9
    M3D_Matrix savedChain;         // T10
};
static_assert(sizeof(TransformRecord) == 1328, "transform record is copied as 1328 raw bytes");

void Xform_Init(TransformRecord* record);   // leaves T4 alone
void Xform_SetAxisMatrix(TransformRecord* record, const M3D_Matrix m);
void Xform_GetAxisMatrix(const TransformRecord* record, M3D_Matrix out);
void Xform_GetUnscaledPlacement(const TransformRecord* record, M3D_Matrix out);
void Xform_SetAnimationMatrix(TransformRecord* record, const M3D_Matrix m);
void Xform_GetAnimationMatrix(const TransformRecord* record, M3D_Matrix out);
void Xform_SetScaleAndAnimation(TransformRecord* record, const M3D_Vector scale, const M3D_Matrix m);
void Xform_SaveTransformCopy(TransformRecord* record);
void Xform_GetTransformCopy(const TransformRecord* record, M3D_Matrix out);
void Xform_GetRestPlacement(const TransformRecord* record, M3D_Matrix out);
void Xform_GetTransformMatrix(const TransformRecord* record, M3D_Matrix out);
void Xform_GetFullChain(const TransformRecord* record, M3D_Matrix out);
// T8 := T5, T9 := T6, T10 := T7.
void Xform_SaveMatrices(TransformRecord* record);
// Each saved copy S with current M becomes M * inverse(inverse(M) * S): the step from S to M taken
// once more beyond M.
void Xform_ExtrapolateSaved(TransformRecord* record);
void Xform_GetSavedRest(const TransformRecord* record, M3D_Matrix out);
void Xform_GetSavedTransform(const TransformRecord* record, M3D_Matrix out);
void Xform_GetSavedChain(const TransformRecord* record, M3D_Matrix out);
