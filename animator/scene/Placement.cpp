// Placement of full elements under their parents.
#include "animator/scene/Placement.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "animator/scene/BakeServices.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "util/M3D.h"

namespace {

using Mat = double[4][4];

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

void Copy(const Mat from, Mat to) { std::memcpy(to, from, sizeof(Mat)); }

void Translation(const double v[3], Mat out) {
    M3D_MatIdentity(out);
    M3D_MatTranslate(out, v[0], v[1], v[2]);
}

// A plain diagonal scale: a zero factor stays zero here.
void Scale(const double v[3], Mat out) {
    M3D_MatIdentity(out);
    for (int i = 0; i < 3; ++i) out[i][i] = v[i];
}

// out := a . b . c ... (applied left first); out may alias none of the inputs.
void Chain(Mat out, std::initializer_list<const double (*)[4]> factors) {
    M3D_MatIdentity(out);
    for (const double(*m)[4] : factors) M3D_MatMultiply(out, m, out);
}

// The parent part PM(X) under link flag bits 1 and 2.
void ParentPart(uint32_t flags, const Mat x, Mat out) {
    const bool translationOnly = Bit(flags, kLinkTranslationOnly);
    const bool rotationOnly = Bit(flags, kLinkRotationOnly);
    if (translationOnly && rotationOnly) M3D_MatIdentity(out);
    else if (translationOnly) M3D_MatTranslationPart(x, out);
    else if (rotationOnly) M3D_MatRotationPart(x, out);
    else Copy(x, out);
}

// The deformation condition D(e, q).
bool FollowsDeformation(uint32_t flags, NodeHeader* parent) {
    if (!parent || Bit(flags, kLinkDeformedWithParent) || Bit(flags, kLinkIgnoreParentDeform)) return false;
    if (!Elem_HasActiveDeformer(parent) && !Elem_HasInheritedDeformer(parent)) return false;
    return !(Node_GetKind(parent) == kKindGroup && Group_ModelPlugInFlag2(parent));
}

// A parent's record, or the defaults of a missing one.
TransformRecord RecordOf(const NodeHeader* element) {
    TransformRecord r;
    Elem_GetTransformRecord(element, &r);
    return r;
}

// The matrices of e that both compositions need.
struct LinkFrames {
    TransformParams params;
    Mat into;   // LI
    Mat out;    // L
};

LinkFrames FramesOf(const NodeHeader* element) {
    LinkFrames f;
    Elem_GetTransformParams(element, &f.params);
    Link_IntoFrameMatrix(&f.params, f.into);
    Link_OutOfFrameMatrix(&f.params, f.out);
    return f;
}

void ComposeType1(ElementRecord* e, NodeHeader* q, double* outMatrix, bool chainForm) {
    const uint32_t flags = e->head.hierarchy.linkFlags;
    TransformRecord& r = e->transform;
    const LinkFrames lf = FramesOf(&e->head.header);
    double s[3], c[3];
    Link_ScaleVector(flags, &r, s);
    const TransformRecord parentRecord = RecordOf(q);
    Link_Type1Pivot(flags, &lf.params, q, q ? &parentRecord : nullptr, c);
    Mat m, own;
    Copy(lf.params.prer, m);
    if (!chainForm) {
        if (FollowsDeformation(flags, q)) Link_FollowDeformation(q, &lf.params, c, m);
        if (Bit(flags, kLinkAnimationFirst)) M3D_MatMultiply(r.animation, m, own);
        else M3D_MatMultiply(m, r.animation, own);
    } else {
        Copy(m, own);
    }
    Mat S, T, pm7, pm2;
    Scale(s, S);
    Translation(c, T);
    if (q) {
        ParentPart(flags, parentRecord.fullChain, pm7);
        ParentPart(flags, parentRecord.unscaledPlacement, pm2);
    } else {
        M3D_MatIdentity(pm7);
        M3D_MatIdentity(pm2);
    }
    Chain(r.fullChain, {lf.into, S, own, lf.out, T, pm7});
    Chain(r.unscaledPlacement, {lf.into, own, lf.out, T, pm2});
    Chain(r.transform, {lf.into, S, own, lf.out, T, pm2});
    Chain(r.rest, {lf.into, S, m, lf.out, T, pm2});
    if (outMatrix) std::memcpy(outMatrix, r.transform, sizeof(Mat));
}

void ComposeType2(ElementRecord* e, NodeHeader* q, double* outMatrix, bool chainForm) {
    const uint32_t flags = e->head.hierarchy.linkFlags;
    TransformRecord& r = e->transform;
    const LinkFrames lf = FramesOf(&e->head.header);
    double s[3], c[3] = {lf.params.poff[0], lf.params.poff[1], lf.params.poff[2]};
    Mat m, own;
    Copy(lf.params.prer, m);
    if (!chainForm) {
        for (int i = 0; i < 3; ++i) s[i] = r.ownScale[i];
        Copy(r.animation, own);
        if (FollowsDeformation(flags, q)) Link_FollowDeformation(q, &lf.params, c, m);
    } else {
        Link_ScaleVector(flags, &r, s);
        M3D_MatIdentity(own);
    }
    const TransformRecord parentRecord = RecordOf(q);
    Mat S, T, pm7, pm2, q6;
    Scale(s, S);
    Translation(c, T);
    if (q) {
        ParentPart(flags, parentRecord.fullChain, pm7);
        ParentPart(flags, parentRecord.unscaledPlacement, pm2);
        Copy(parentRecord.transform, q6);
    } else {
        M3D_MatIdentity(pm7);
        M3D_MatIdentity(pm2);
        M3D_MatIdentity(q6);
    }
    Chain(r.fullChain, {lf.into, S, own, lf.out, T, pm7});
    Chain(r.unscaledPlacement, {lf.into, own, lf.out, m, T, pm2});
    Chain(r.transform, {lf.into, S, own, lf.out, m, T, q6});
    Chain(r.rest, {lf.into, S, m, lf.out, m, T, q6});
    if (outMatrix) std::memcpy(outMatrix, r.transform, sizeof(Mat));
}

// Step 2 of the relink: the accumulated scale. chainForm takes pres alone as the own scale.
void UpdateAccumulatedScale(ElementRecord* e, NodeHeader* q, bool chainForm) {
    const uint32_t flags = e->head.hierarchy.linkFlags;
    if (Bit(flags, kLinkNoScale)) return;
    TransformRecord& r = e->transform;
    const double* pres = e->transformParams.pres;
    double o[3];
    for (int i = 0; i < 3; ++i) o[i] = chainForm ? pres[i] : r.ownScale[i] * pres[i];
    const int32_t t = e->head.hierarchy.linkType;
    if (!q) {
        for (int i = 0; i < 3; ++i) r.accumulatedScale[i] = o[i];
        return;
    }
    const int32_t qt = Node_GetLinkType(q);
    const TransformRecord qr = RecordOf(q);
    for (int i = 0; i < 3; ++i) {
        if (t == 1 && qt == 1) r.accumulatedScale[i] = Bit(flags, kLinkNoInheritedScale) ? o[i] : qr.accumulatedScale[i] * o[i];
        else if (t == 1 && qt == 2) r.accumulatedScale[i] = o[i];
        else if (t == 2 && (qt == 1 || qt == 2)) r.accumulatedScale[i] = 1.0;
    }
}

void Relink(NodeHeader* element, double* out, bool chainForm) {
    ElementRecord* e = Elem_AsFull(element);
    if (!e) return;
    const int32_t t = e->head.hierarchy.linkType;
    if (t == 0) return;
    NodeHeader* q = e->head.hierarchy.parent;
    UpdateAccumulatedScale(e, q, chainForm);
    if (t == 1) ComposeType1(e, q, out, chainForm);
    else if (t == 2) ComposeType2(e, q, out, chainForm);
}

bool KeepsOwnPivot(int16_t kind) {
    return kind == kKindGroup || kind == kKindEffector || kind == kKindSmoke || kind == kKindIKHandle;
}

// Rot(R5^T . Rot(e.T2) . other . R5) with R5 the rotation of lrot.
void PrerBetween(const TransformParams& p, const Mat eT2, const Mat other, Mat out) {
    Mat r5, r5t, rot;
    Link_RotationOfDegrees(p.lrot, r5);
    M3D_MatTranspose(r5, r5t);
    M3D_MatRotationPart(eT2, rot);
    Chain(out, {r5t, rot, other, r5});
    M3D_MatRotationPart(out, out);
}

}  // namespace

void Link_ScaleVector(uint32_t flags, const TransformRecord* record, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = (Bit(flags, kLinkNoScale) || !record) ? 1.0 : record->accumulatedScale[i];
}

void Link_Type1Pivot(uint32_t flags, const TransformParams* p, NodeHeader* q, const TransformRecord* qr, double v[3]) {
    if (!q) {
        if (p) std::memcpy(v, p->poff, 3 * sizeof(double));
        return;
    }
    if (Bit(flags, kLinkRotationOnly)) {
        if (p)
            for (int i = 0; i < 3; ++i) v[i] = -p->loff[i];
        return;
    }
    const LinkFrames qf = FramesOf(q);
    const TransformRecord own = qr ? *qr : RecordOf(q);
    Mat S, k;
    Scale(own.accumulatedScale, S);
    Chain(k, {qf.into, S, qf.out});
    if (p) {
        for (int i = 0; i < 3; ++i) v[i] = p->poff[i] + p->loff[i];
        M3D_TransformPoint(k, v);
        for (int i = 0; i < 3; ++i) v[i] -= p->loff[i];
    } else {
        M3D_TransformPoint(k, v);
    }
}

void Link_FollowDeformation(NodeHeader* q, const TransformParams* p, double c[3], double matrix[4][4]) {
    if (!p) return;
    double point[3];
    for (int i = 0; i < 3; ++i) point[i] = c[i] + p->loff[i];
    Mat f;
    M3D_MatIdentity(f);
    if (!Deform_DeformPoint(q, point, f)) M3D_MatIdentity(f);
    if (matrix) {
        Mat rot;
        M3D_MatRotationPart(f, rot);
        M3D_MatMultiply(matrix, rot, matrix);
    }
    for (int i = 0; i < 3; ++i) c[i] = point[i] - p->loff[i];
}

void Hier_RelinkToParent(NodeHeader* element) { Relink(element, nullptr, false); }

void Link_ComposeType1(NodeHeader* element, NodeHeader* parent, double out[4][4]) {
    if (ElementRecord* e = Elem_AsFull(element)) ComposeType1(e, parent, out ? &out[0][0] : nullptr, out != nullptr);
}

void Link_ComposeType2(NodeHeader* element, NodeHeader* parent, double out[4][4]) {
    if (ElementRecord* e = Elem_AsFull(element)) ComposeType2(e, parent, out ? &out[0][0] : nullptr, out != nullptr);
}

void Hier_ComputeWorldMatrix(NodeHeader* element, double out[4][4]) {
    M3D_MatIdentity(out);
    ElementRecord* e = Elem_AsFull(element);
    if (!e) return;
    const uint32_t flags = e->head.hierarchy.linkFlags;
    const int32_t t = e->head.hierarchy.linkType;
    NodeHeader* q = e->head.hierarchy.parent;
    const LinkFrames lf = FramesOf(element);
    double c[3] = {0, 0, 0};
    if (t == 1) Link_Type1Pivot(flags, &lf.params, q, nullptr, c);
    else if (t == 2) std::memcpy(c, lf.params.poff, sizeof c);
    Mat m, T;
    Copy(lf.params.prer, m);
    if (FollowsDeformation(flags, q)) Link_FollowDeformation(q, &lf.params, c, m);
    Translation(c, T);
    Chain(out, {m, lf.out, T});
    if (!q) return;
    const TransformRecord qr = RecordOf(q);
    Mat part;
    if (t == 1) ParentPart(flags, qr.unscaledPlacement, part);
    else if (t == 2) Copy(qr.transform, part);
    else return;
    M3D_MatMultiply(out, part, out);
}

void Hier_WorldToLocalMatrix(NodeHeader* element, double out[4][4]) {
    M3D_MatIdentity(out);
    ElementRecord* e = Elem_AsFull(element);
    if (!e) return;
    const uint32_t flags = e->head.hierarchy.linkFlags;
    NodeHeader* q = e->head.hierarchy.parent;
    Mat g;
    M3D_MatIdentity(g);
    if (q) {
        const TransformRecord qr = RecordOf(q);
        if (e->head.hierarchy.linkType == 1) {
            Mat x;
            if (Bit(flags, kLinkTranslationOnly)) M3D_MatTranslationPart(qr.unscaledPlacement, x);
            else Copy(qr.unscaledPlacement, x);
            M3D_MatInvert(x, x);
            double t[3] = {0, 0, 0};
            M3D_TransformPoint(x, t);
            M3D_MatTranslate(x, -t[0], -t[1], -t[2]);
            Copy(x, g);
        } else if (e->head.hierarchy.linkType == 2) {
            M3D_MatInvert(qr.transform, g);
        }
    }
    const LinkFrames lf = FramesOf(element);
    Mat li, prerT;
    M3D_MatRotationPart(lf.into, li);
    M3D_MatRotationPart(lf.params.prer, prerT);
    M3D_MatTranspose(prerT, prerT);
    Chain(out, {g, li, prerT});
}

void Hier_AttachKeepingPlacement(NodeHeader* element, NodeHeader* q) {
    ElementRecord* e = Elem_AsFull(element);
    if (!e) return;
    TransformParams& p = e->transformParams;
    const TransformRecord qr = RecordOf(q);
    Mat qInv, x, T;
    M3D_MatInvert(qr.transform, qInv);
    const double minusLoff[3] = {-p.loff[0], -p.loff[1], -p.loff[2]};
    Translation(minusLoff, T);
    Chain(x, {e->transform.transform, qInv, T});
    double poff[3] = {p.loff[0], p.loff[1], p.loff[2]};
    M3D_TransformPoint(x, poff);
    Mat qRotT, prer;
    M3D_MatRotationPart(qr.unscaledPlacement, qRotT);
    M3D_MatTranspose(qRotT, qRotT);
    PrerBetween(p, e->transform.unscaledPlacement, qRotT, prer);
    Link_SetPoff(&p, poff);
    Link_SetPrerFromMatrix(&p, prer);
    e->head.hierarchy.parent = q;
    const uint32_t bit = 1u << kLinkAnimationFirst;
    e->head.hierarchy.linkFlags = KeepsOwnPivot(Node_GetKind(element)) ? (e->head.hierarchy.linkFlags | bit)
                                                                       : (e->head.hierarchy.linkFlags & ~bit);
}

void Hier_DetachKeepingPlacement(NodeHeader* element) {
    ElementRecord* e = Elem_AsFull(element);
    if (!e || !e->head.hierarchy.parent) return;
    if (e->constraints.type == 9) e->constraints.type = 0;
    TransformParams& p = e->transformParams;
    const int16_t kind = Node_GetKind(element);
    if (kind == kKindCamera || kind == kKindLight) {
        for (double& v : p.poff) v = 0.0;
    } else if (KeepsOwnPivot(kind) || kind == kKindFurther) {
        for (int i = 0; i < 3; ++i) p.poff[i] = -p.loff[i];
    }
    Mat identity, prer;
    M3D_MatIdentity(identity);
    PrerBetween(p, e->transform.unscaledPlacement, identity, prer);
    Link_SetPrerFromMatrix(&p, prer);
    e->head.hierarchy.parent = nullptr;
    const uint32_t bit = 1u << kLinkAnimationFirst;
    e->head.hierarchy.linkFlags = KeepsOwnPivot(kind) ? (e->head.hierarchy.linkFlags | bit)
                                                      : (e->head.hierarchy.linkFlags & ~bit);
    Hier_RelinkToParent(element);
}

void Hier_ComposeChainStep(NodeHeader* element, double out[4][4]) {
    Mat scratch;
    Relink(element, out ? &out[0][0] : &scratch[0][0], true);
}

void Hier_ComputeChainMatrix(NodeHeader* element, double out[4][4]) {
    if (!Elem_AsFull(element)) return;
    std::vector<NodeHeader*> chain;
    try {
        for (NodeHeader* x = element; x; x = Node_GetParent(x)) chain.push_back(x);
    } catch (...) {
        return;   // a list that cannot grow leaves the matrices as they are
    }
    Mat discard;
    for (size_t i = chain.size(); i-- > 1;) Hier_ComposeChainStep(chain[i], discard);
    Hier_ComposeChainStep(element, out);
    for (size_t i = chain.size(); i-- > 0;) {
        Elem_RebuildTransform(chain[i]);
        Hier_RelinkToParent(chain[i]);
    }
}
