// The placement blocks every full element carries: the transform-parameter block, the constraint block
// and the transform record, with the few operations on them that the scene records need. The transform
// code of the hierarchy builds on these and owns the meaning of the matrices it alone reads.
#pragma once
#include "animator/scene/TransformRecord.h"

#include <cstdint>

// The element's own placement (248 bytes, no pointers).
struct TransformParams {
    double matrix[4][4];   // rotation part only
    double scale[3];
    double vector1[3];
    double offset[3];      // the second vector, stored right before the position
    double position[3];
    double rotation[3];    // Euler angles in degrees
};
static_assert(sizeof(TransformParams) == 248);

// Motion constraints (200 bytes): limits and settings edited by the link dialog.
struct ConstraintBlock {
    int32_t type;          // bit 15 set: a custom type whose bits 0-5 lock move X, Y, Z and rotate X, Y, Z
    int32_t flags;         // bit 1 position limits on, bit 7 rotation limits on
    double vectors[8][3];
};
static_assert(sizeof(ConstraintBlock) == 200);

// Matrix n (1 to 10) of the composed transform, in the order of its fields: 1 the axis matrix,
// 2 the rotation frame, 5 position-to-world, 6 the composed transform.
M3D_Matrix& Xform_MatrixNumber(TransformRecord& record, int n);
const M3D_Matrix& Xform_MatrixNumber(const TransformRecord& record, int n);

void Xform_InitParams(TransformParams* block);      // identity, scale (1, 1, 1), every vector zero
void Xform_GetParamPosition(const TransformParams* block, double out[3]);
void Xform_SetParamOffset(TransformParams* block, const double offset[3]);
void Xform_SetParamMatrix(TransformParams* block, const double matrix[4][4]);   // its rotation part
// Identity translated by minus the position, then rotated by the angles in rotation order 5.
void Xform_GetParamRotation(const TransformParams* block, double out[4][4]);

void Constraint_Init(ConstraintBlock* block, int32_t type);   // flag word 0, vectors zero
bool Constraint_MoveFreeX(const ConstraintBlock* block);
bool Constraint_MoveFreeY(const ConstraintBlock* block);
bool Constraint_MoveFreeZ(const ConstraintBlock* block);
bool Constraint_RotateFreeX(const ConstraintBlock* block);
bool Constraint_RotateFreeY(const ConstraintBlock* block);
bool Constraint_RotateFreeZ(const ConstraintBlock* block);
