// The transform record of full elements.
#include "animator/scene/TransformRecord.h"

#include <cstring>
#include <initializer_list>

namespace {

void Copy(M3D_Matrix to, const M3D_Matrix from) { std::memcpy(to, from, sizeof(M3D_Matrix)); }

void Extrapolate(const M3D_Matrix current, M3D_Matrix saved) {
    M3D_Matrix d;
    M3D_MatInvert(current, d);
    M3D_MatMultiply(d, saved, d);
    M3D_MatInvert(d, d);
    M3D_MatMultiply(current, d, saved);
}

}  // namespace

void Xform_Init(TransformRecord* record) {
    if (!record) return;
    for (int i = 0; i < 3; ++i) record->accumulatedScale[i] = record->ownScale[i] = 1.0;
    for (M3D_Matrix* m : {&record->axis, &record->unscaledPlacement, &record->animation, &record->rest,
                          &record->transform, &record->fullChain, &record->savedRest, &record->savedTransform,
                          &record->savedChain})
        M3D_MatIdentity(*m);
}

void Xform_SetAxisMatrix(TransformRecord* record, const M3D_Matrix m) { Copy(record->axis, m); }
void Xform_GetAxisMatrix(const TransformRecord* record, M3D_Matrix out) { Copy(out, record->axis); }
void Xform_GetUnscaledPlacement(const TransformRecord* record, M3D_Matrix out) { Copy(out, record->unscaledPlacement); }
void Xform_SetAnimationMatrix(TransformRecord* record, const M3D_Matrix m) { Copy(record->animation, m); }
void Xform_GetAnimationMatrix(const TransformRecord* record, M3D_Matrix out) { Copy(out, record->animation); }

void Xform_SetScaleAndAnimation(TransformRecord* record, const M3D_Vector scale, const M3D_Matrix m) {
    for (int i = 0; i < 3; ++i) record->ownScale[i] = scale[i];
    Copy(record->animation, m);
}

void Xform_SaveTransformCopy(TransformRecord* record) { Copy(record->transformCopy, record->transform); }
void Xform_GetTransformCopy(const TransformRecord* record, M3D_Matrix out) { Copy(out, record->transformCopy); }
void Xform_GetRestPlacement(const TransformRecord* record, M3D_Matrix out) { Copy(out, record->rest); }
void Xform_GetTransformMatrix(const TransformRecord* record, M3D_Matrix out) { Copy(out, record->transform); }
void Xform_GetFullChain(const TransformRecord* record, M3D_Matrix out) { Copy(out, record->fullChain); }

void Xform_SaveMatrices(TransformRecord* record) {
    Copy(record->savedRest, record->rest);
    Copy(record->savedTransform, record->transform);
    Copy(record->savedChain, record->fullChain);
}

void Xform_ExtrapolateSaved(TransformRecord* record) {
    Extrapolate(record->rest, record->savedRest);
    Extrapolate(record->transform, record->savedTransform);
    Extrapolate(record->fullChain, record->savedChain);
}

void Xform_GetSavedRest(const TransformRecord* record, M3D_Matrix out) { Copy(out, record->savedRest); }
void Xform_GetSavedTransform(const TransformRecord* record, M3D_Matrix out) { Copy(out, record->savedTransform); }
void Xform_GetSavedChain(const TransformRecord* record, M3D_Matrix out) { Copy(out, record->savedChain); }
