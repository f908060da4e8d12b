// Link records of full elements: defaults, accessors, lock masks, tool tests and link-frame matrices.
#include "animator/scene/TransformBlocks.h"

#include <cstring>

#include "util/M3D.h"

namespace {

constexpr LockMask kTypeMasks[10] = {0x8000, 0x8002, 0x800A, 0x802A, 0x8007,
                                     0x801B, 0x800F, 0x803B, 0x801F, 0x803F};

void Get3(const double* from, double out[3], bool have) {
    for (int i = 0; i < 3; ++i) out[i] = have ? from[i] : 0.0;
}
void Set3(double* to, const double v[3]) {
    if (v) std::memcpy(to, v, 3 * sizeof(double));
}

bool IsNumberedType(int32_t type) { return type >= 0 && type <= 9; }

// Free degree of freedom `bit`: numbered types and custom masks by their mask, any other value free.
bool Free(const LinkConstraint* c, int bit) {
    if (!c) return true;
    if (!IsNumberedType(c->type) && !Cons_IsCustomMask(c->type)) return true;
    return ((Cons_LockMask(c->type) >> bit) & 1) == 0;
}

// Any of bits first..first+2 free; values that are neither a numbered type nor a mask: false.
bool AnyFree(const LinkConstraint* c, int first) {
    if (!c || (!IsNumberedType(c->type) && !Cons_IsCustomMask(c->type))) return false;
    const LockMask mask = Cons_LockMask(c->type);
    return ((mask >> first) & 7) != 7;
}

}  // namespace

void Link_GetPrer(const TransformParams* p, double out[4][4]) {
    if (p) std::memcpy(out, p->prer, sizeof p->prer);
    else M3D_MatIdentity(out);
}
void Link_GetPres(const TransformParams* p, double out[3]) { Get3(p ? p->pres : nullptr, out, p); }
void Link_SetPres(TransformParams* p, const double v[3]) { if (p) Set3(p->pres, v); }
void Link_GetProt(const TransformParams* p, double out[3]) { Get3(p ? p->prot : nullptr, out, p); }
void Link_SetProt(TransformParams* p, const double v[3]) { if (p) Set3(p->prot, v); }
void Link_GetPoff(const TransformParams* p, double out[3]) { Get3(p ? p->poff : nullptr, out, p); }
void Link_SetPoff(TransformParams* p, const double v[3]) { if (p) Set3(p->poff, v); }
void Link_GetLoff(const TransformParams* p, double out[3]) { Get3(p ? p->loff : nullptr, out, p); }
void Link_SetLoff(TransformParams* p, const double v[3]) { if (p) Set3(p->loff, v); }
void Link_GetLrot(const TransformParams* p, double out[3]) { Get3(p ? p->lrot : nullptr, out, p); }
void Link_SetLrot(TransformParams* p, const double v[3]) { if (p) Set3(p->lrot, v); }

int32_t Cons_GetType(const LinkConstraint* c) { return c ? c->type : 0; }
LinkConstraint* Cons_SetType(LinkConstraint* c, int32_t type) {
    if (c) c->type = type;
    return c;
}
int32_t Cons_GetFlags(const LinkConstraint* c) { return c ? c->flg0 : 0; }
void Cons_SetFlags(LinkConstraint* c, int32_t flags) { if (c) c->flg0 = flags; }
void Cons_GetRotationLimits(const LinkConstraint* c, double min[3], double max[3]) {
    Get3(c ? c->rmin : nullptr, min, c);
    Get3(c ? c->rmax : nullptr, max, c);
}
void Cons_SetRotationLimits(LinkConstraint* c, const double min[3], const double max[3]) {
    if (!c) return;
    Set3(c->rmin, min);
    Set3(c->rmax, max);
}
void Cons_GetRestRotation(const LinkConstraint* c, double out[3]) { Get3(c ? c->rcnt : nullptr, out, c); }
void Cons_SetRestRotation(LinkConstraint* c, const double v[3]) { if (c) Set3(c->rcnt, v); }
void Cons_GetStiffness(const LinkConstraint* c, double out[3]) { Get3(c ? c->stif : nullptr, out, c); }
void Cons_SetStiffness(LinkConstraint* c, const double v[3]) { if (c) Set3(c->stif, v); }
void Cons_GetVscs(const LinkConstraint* c, double out[3]) { Get3(c ? c->vscs : nullptr, out, c); }
void Cons_SetVscs(LinkConstraint* c, const double v[3]) { if (c) Set3(c->vscs, v); }
void Cons_GetPositionLimits(const LinkConstraint* c, double min[3], double max[3]) {
    Get3(c ? c->pmin : nullptr, min, c);
    Get3(c ? c->pmax : nullptr, max, c);
}
void Cons_SetPositionLimits(LinkConstraint* c, const double min[3], const double max[3]) {
    if (!c) return;
    Set3(c->pmin, min);
    Set3(c->pmax, max);
}
void Cons_GetGravity(const LinkConstraint* c, double out[3]) { Get3(c ? c->grvt : nullptr, out, c); }
void Cons_SetGravity(LinkConstraint* c, const double v[3]) { if (c) Set3(c->grvt, v); }

void Link_InitParams(TransformParams* p) {
    if (!p) return;
    std::memset(p, 0, sizeof *p);
    Link_ResetPivot(p);
}

void Link_ResetPivot(TransformParams* p) {
    if (!p) return;
    M3D_MatIdentity(p->prer);
    for (double& s : p->pres) s = 1.0;
}

void Link_SetPrerFromMatrix(TransformParams* p, const double m[4][4]) {
    if (p) M3D_MatRotationPart(m, p->prer);
}

void Link_RotationOfDegrees(const double degrees[3], double out[4][4]) {
    M3D_MatIdentity(out);
    M3D_MatRotateEuler(out, 5, kLinkDegToRad * degrees[0], kLinkDegToRad * degrees[1], kLinkDegToRad * degrees[2]);
}

void Link_IntoFrameMatrix(const TransformParams* p, double out[4][4]) {
    M3D_MatIdentity(out);
    if (!p) return;
    M3D_MatTranslate(out, -p->loff[0], -p->loff[1], -p->loff[2]);
    M3D_MatRotateEuler(out, 5, kLinkDegToRad * p->lrot[0], kLinkDegToRad * p->lrot[1], kLinkDegToRad * p->lrot[2]);
}

void Link_OutOfFrameRotation(const TransformParams* p, double out[4][4]) {
    M3D_MatIdentity(out);
    if (!p) return;
    Link_RotationOfDegrees(p->lrot, out);
    M3D_MatTranspose(out, out);
}

void Link_OutOfFrameMatrix(const TransformParams* p, double out[4][4]) {
    Link_OutOfFrameRotation(p, out);
    if (p) M3D_MatTranslate(out, p->loff[0], p->loff[1], p->loff[2]);
}

void Cons_Init(LinkConstraint* c, int32_t type) {
    if (!c) return;
    std::memset(c, 0, sizeof *c);
    c->type = type;
}

LockMask Cons_LockMask(int32_t type) {
    if (Cons_IsCustomMask(type)) return type;
    return IsNumberedType(type) ? kTypeMasks[type] : kLockMaskMarker;
}

bool Cons_IsCustomMask(int32_t type) { return (type & kLockMaskMarker) != 0; }

bool Cons_CanMoveX(const LinkConstraint* c) { return Free(c, 0); }
bool Cons_CanMoveY(const LinkConstraint* c) { return Free(c, 1); }
bool Cons_CanMoveZ(const LinkConstraint* c) { return Free(c, 2); }
bool Cons_CanRotateX(const LinkConstraint* c) { return Free(c, 3); }
bool Cons_CanRotateY(const LinkConstraint* c) { return Free(c, 4); }
bool Cons_CanRotateZ(const LinkConstraint* c) { return Free(c, 5); }
bool Cons_CanMove(const LinkConstraint* c) { return AnyFree(c, 0); }
bool Cons_CanRotate(const LinkConstraint* c) { return AnyFree(c, 3); }

bool Cons_AllowsTool(const LinkConstraint* c, int32_t linkFlags, int16_t tool) {
    const bool moveOverride = (linkFlags >> 2) & 1;
    const bool turnOverride = (linkFlags >> 1) & 1;
    switch (tool) {
    case 1: case 2: case 3: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
    case 17: case 18: case 40: case 41: case 42:
        return Cons_CanMove(c) || moveOverride;
    case 24: return Cons_CanRotateX(c) || turnOverride;
    case 25: return Cons_CanRotateY(c) || turnOverride;
    case 19: case 22: case 23: case 26: return Cons_CanRotateZ(c) || turnOverride;
    case 27: case 28: case 29: case 30: case 31: return Cons_CanRotate(c) || turnOverride;
    default: return true;
    }
}

M3D_Matrix& Xform_MatrixNumber(TransformRecord& record, int n) {
    M3D_Matrix* all[10] = {&record.axis, &record.unscaledPlacement, &record.animation, &record.transformCopy,
                           &record.rest, &record.transform, &record.fullChain, &record.savedRest,
                           &record.savedTransform, &record.savedChain};
    return *all[n - 1];
}

const M3D_Matrix& Xform_MatrixNumber(const TransformRecord& record, int n) {
    return Xform_MatrixNumber(const_cast<TransformRecord&>(record), n);
}
