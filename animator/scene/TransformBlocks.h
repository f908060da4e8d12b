// The two link records every full element carries (how it hangs on its parent: TransformParams and
// LinkConstraint), their defaults, field accessors, the lock masks the constraint types stand for, the
// view-tool tests and the link-frame matrices; and the numbering of the transform record's matrices.
#pragma once
#include <cstdint>

#include "animator/scene/TransformRecord.h"

// Degrees to radians with the program's single-precision constant (0x3C8EFA35), not pi/180: every
// link and placement formula uses this value, so results match what stored projects were made with.
inline constexpr double kLinkDegToRad = double(0.017453292f);

// The element's link: link point and axes in its own space, and the parent-side offset, rotation and
// scale (248 bytes, no pointers; copied whole into the undo journal and interval heads).
struct TransformParams {
    double prer[4][4];   // rotation relative to the parent; only the 3x3 rotation part carries meaning
    double pres[3];      // scale factors of the link, (1, 1, 1) by default
    double prot[3];      // rotation in degrees; kept, copied and stored, derived by nothing here
    double poff[3];      // offset of the link on the parent side
    double loff[3];      // link point, in the element's own coordinates
    double lrot[3];      // orientation of the link axes, degrees, rotation-order code 5
};
static_assert(sizeof(TransformParams) == 248, "the link record is recorded as 248 raw bytes");

// The constraint of the link (200 bytes, no pointers). Angles are degrees.
struct LinkConstraint {
    int32_t type;        // 0-9, or a custom lock mask with bit 15 set
    int32_t flg0;        // bit 1 position limits on, bit 7 rotation limits on, bits 15, 16 for the IK solver
    double rmin[3];
    double rmax[3];
    double rcnt[3];      // rest rotation, kept inside [rmin, rmax] by the limit edits
    double stif[3];      // stiffness per axis
    double vscs[3];      // second per-axis factor read by the IK handle
    double pmin[3];
    double pmax[3];
    double grvt[3];      // gravity; kept, copied and stored
};
static_assert(sizeof(LinkConstraint) == 200, "the constraint is recorded as 200 raw bytes");

// Lock mask: bits 0-2 lock movement along X, Y, Z, bits 3-5 rotation about X, Y, Z; bit 15 marks a mask.
using LockMask = int32_t;
inline constexpr LockMask kLockMaskMarker = 0x8000;

// Matrix n (1 to 10) of the transform record, in the order of its fields (T1 ... T10).
M3D_Matrix& Xform_MatrixNumber(TransformRecord& record, int n);
const M3D_Matrix& Xform_MatrixNumber(const TransformRecord& record, int n);

// ---- Field accessors (a null record reads as zero and ignores writes) ----
void Link_GetPrer(const TransformParams* params, double out[4][4]);
void Link_GetPres(const TransformParams* params, double out[3]);
void Link_SetPres(TransformParams* params, const double v[3]);
void Link_GetProt(const TransformParams* params, double out[3]);
void Link_SetProt(TransformParams* params, const double v[3]);
void Link_GetPoff(const TransformParams* params, double out[3]);
void Link_SetPoff(TransformParams* params, const double v[3]);
void Link_GetLoff(const TransformParams* params, double out[3]);
void Link_SetLoff(TransformParams* params, const double v[3]);
void Link_GetLrot(const TransformParams* params, double out[3]);
void Link_SetLrot(TransformParams* params, const double v[3]);

int32_t Cons_GetType(const LinkConstraint* c);
LinkConstraint* Cons_SetType(LinkConstraint* c, int32_t type);
int32_t Cons_GetFlags(const LinkConstraint* c);
void Cons_SetFlags(LinkConstraint* c, int32_t flags);
void Cons_GetRotationLimits(const LinkConstraint* c, double min[3], double max[3]);
void Cons_SetRotationLimits(LinkConstraint* c, const double min[3], const double max[3]);
void Cons_GetRestRotation(const LinkConstraint* c, double out[3]);
void Cons_SetRestRotation(LinkConstraint* c, const double v[3]);
void Cons_GetStiffness(const LinkConstraint* c, double out[3]);
void Cons_SetStiffness(LinkConstraint* c, const double v[3]);
void Cons_GetVscs(const LinkConstraint* c, double out[3]);
void Cons_SetVscs(LinkConstraint* c, const double v[3]);
void Cons_GetPositionLimits(const LinkConstraint* c, double min[3], double max[3]);
void Cons_SetPositionLimits(LinkConstraint* c, const double min[3], const double max[3]);
void Cons_GetGravity(const LinkConstraint* c, double out[3]);
void Cons_SetGravity(LinkConstraint* c, const double v[3]);

// ---- Set-up and link-frame matrices ----
void Link_InitParams(TransformParams* params);      // identity prer, pres (1, 1, 1), the rest zero
void Link_ResetPivot(TransformParams* params);      // prer identity and pres (1, 1, 1) only
void Link_SetPrerFromMatrix(TransformParams* params, const double m[4][4]);   // its rotation part
// T(-loff) . R5(k lrot): points of the element's space into the link frame.
void Link_IntoFrameMatrix(const TransformParams* params, double out[4][4]);
// transpose(R5(k lrot)) . T(loff): the inverse of the previous one.
void Link_OutOfFrameMatrix(const TransformParams* params, double out[4][4]);
void Link_OutOfFrameRotation(const TransformParams* params, double out[4][4]);
// R5(k a): the rotation of three angles in degrees with rotation-order code 5.
void Link_RotationOfDegrees(const double degrees[3], double out[4][4]);

void Cons_Init(LinkConstraint* c, int32_t type);   // flag word 0, every vector zero

// ---- Constraint tests ----
LockMask Cons_LockMask(int32_t type);              // a word with bit 15 is its own mask; unknown: 0x8000
bool Cons_IsCustomMask(int32_t type);
bool Cons_CanMoveX(const LinkConstraint* c);
bool Cons_CanMoveY(const LinkConstraint* c);
bool Cons_CanMoveZ(const LinkConstraint* c);
bool Cons_CanRotateX(const LinkConstraint* c);
bool Cons_CanRotateY(const LinkConstraint* c);
bool Cons_CanRotateZ(const LinkConstraint* c);
// At least one of the three movements (rotations) free. Types outside 0-9 without bit 15: false.
bool Cons_CanMove(const LinkConstraint* c);
bool Cons_CanRotate(const LinkConstraint* c);
// Whether a view tool may act on the element itself; link flag bit 2 lets a locked element be moved
// and bit 1 lets it be turned all the same.
bool Cons_AllowsTool(const LinkConstraint* c, int32_t linkFlags, int16_t tool);
