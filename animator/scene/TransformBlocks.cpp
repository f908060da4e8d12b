// Placement blocks of full elements and their initialisers.
#include "animator/scene/TransformBlocks.h"

#include <cstring>
#include <initializer_list>

#include "util/M3D.h"

namespace {
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// A custom type word (bit 15) locks by its own bits; the numbered types lock by a fixed table.
bool Locked(const ConstraintBlock* block, int bit, bool typeLocks) {
    if (!block) return false;
    if (block->type & 0x8000) return (block->type >> bit) & 1;
    return typeLocks;
}
bool TypeIn(int32_t type, std::initializer_list<int32_t> types) {
    for (int32_t t : types)
        if (t == type) return true;
    return false;
}
}  // namespace

void Xform_InitParams(TransformParams* block) {
    if (!block) return;
    std::memset(block, 0, sizeof *block);
    M3D_MatIdentity(block->matrix);
    for (double& s : block->scale) s = 1.0;
}

void Xform_GetParamPosition(const TransformParams* block, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = block ? block->position[i] : 0.0;
}

void Xform_SetParamOffset(TransformParams* block, const double offset[3]) {
    if (block) std::memcpy(block->offset, offset, sizeof block->offset);
}

void Xform_SetParamMatrix(TransformParams* block, const double matrix[4][4]) {
    if (block) M3D_MatRotationPart(matrix, block->matrix);
}

void Xform_GetParamRotation(const TransformParams* block, double out[4][4]) {
    M3D_MatIdentity(out);
    if (!block) return;
    M3D_MatTranslate(out, -block->position[0], -block->position[1], -block->position[2]);
    M3D_MatRotateEuler(out, 5, block->rotation[0] * kRadiansPerDegree, block->rotation[1] * kRadiansPerDegree,
                       block->rotation[2] * kRadiansPerDegree);
}

void Constraint_Init(ConstraintBlock* block, int32_t type) {
    if (!block) return;
    std::memset(block, 0, sizeof *block);
    block->type = type;
}

bool Constraint_MoveFreeX(const ConstraintBlock* b) { return b && !Locked(b, 0, TypeIn(b->type, {4, 5, 6, 7, 8, 9})); }
bool Constraint_MoveFreeY(const ConstraintBlock* b) { return b && !Locked(b, 1, TypeIn(b->type, {1, 2, 3, 4, 5, 6, 7, 8, 9})); }
bool Constraint_MoveFreeZ(const ConstraintBlock* b) { return b && !Locked(b, 2, TypeIn(b->type, {4, 6, 8, 9})); }
bool Constraint_RotateFreeX(const ConstraintBlock* b) { return b && !Locked(b, 3, TypeIn(b->type, {2, 3, 5, 6, 7, 8, 9})); }
bool Constraint_RotateFreeY(const ConstraintBlock* b) { return b && !Locked(b, 4, TypeIn(b->type, {5, 7, 8, 9})); }
bool Constraint_RotateFreeZ(const ConstraintBlock* b) { return b && !Locked(b, 5, TypeIn(b->type, {3, 7, 9})); }

M3D_Matrix& Xform_MatrixNumber(TransformRecord& record, int n) {
    M3D_Matrix* all[10] = {&record.axis, &record.unscaledPlacement, &record.animation, &record.transformCopy,
                           &record.rest, &record.transform, &record.fullChain, &record.savedRest,
                           &record.savedTransform, &record.savedChain};
    return *all[n - 1];
}

const M3D_Matrix& Xform_MatrixNumber(const TransformRecord& record, int n) {
    return Xform_MatrixNumber(const_cast<TransformRecord&>(record), n);
}
