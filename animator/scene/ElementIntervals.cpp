// Time intervals in force on an element, and the save-and-restore brackets.
#include "animator/scene/ElementIntervals.h"

#include <cstring>
#include <new>

#include "util/BitsColors.h"
#include "util/M3D.h"

namespace {

AttachInterval* AttachHead(NodeHeader* element) {
    ElementRecord* f = Elem_AsFull(element);
    return f ? reinterpret_cast<AttachInterval*>(f->attachList) : nullptr;
}

IntervalRecord** ListSlot(ElementRecord* f, IntervalListKind which, bool saved) {
    switch (which) {
    case kAttachList: return saved ? &f->savedAttachList : &f->attachList;
    case kLookAtList: return saved ? &f->savedLookAtList : &f->lookAtList;
    case kAutoRollList: return saved ? &f->savedAutoRollList : &f->autoRollList;
    }
    return nullptr;
}

// Recomputes the block so that the element stays where it is under its new parent P.
void KeepInPlace(ElementRecord* f, ElementRecord* p) {
    double a[4][4], pinv[4][4], b[4][4], r[4][4], rt[4][4], n[4][4];
    M3D_MatRotationPart(Xform_MatrixNumber(f->transform, 2), a);
    M3D_MatInvert(Xform_MatrixNumber(p->transform, 6), pinv);
    M3D_MatRotationPart(Xform_MatrixNumber(p->transform, 2), b);
    M3D_MatTranspose(b, b);
    Link_IntoFrameMatrix(&f->transformParams, r);
    M3D_MatRotationPart(r, r);
    M3D_MatTranspose(r, rt);
    M3D_MatMultiply(rt, a, n);
    M3D_MatMultiply(n, b, n);
    M3D_MatMultiply(n, r, n);
    Link_SetPrerFromMatrix(&f->transformParams, n);

    double w[4][4];
    M3D_MatMultiply(Xform_MatrixNumber(f->transform, 6), pinv, w);
    const double* pos = f->transformParams.loff;
    M3D_MatTranslate(w, -pos[0], -pos[1], -pos[2]);
    double offset[3] = {pos[0], pos[1], pos[2]};
    M3D_TransformPoint(w, offset);
    Link_SetPoff(&f->transformParams, offset);

    M3D_MatIdentity(Xform_MatrixNumber(f->transform, 3));
}

}  // namespace

void Elem_SaveAttachBase(NodeHeader* element) {
    ElementRecord* f = Elem_AsFull(element);
    AttachInterval* head = AttachHead(element);
    if (!head) return;
    head->common.element = f->head.hierarchy.parent;
    head->common.flags = static_cast<int32_t>(f->head.hierarchy.linkFlags);
    head->block = f->transformParams;
    head->transform = f->transform;
    head->common.currentIndex = 0;
}

void Elem_RestoreAttachBase(NodeHeader* element) {
    ElementRecord* f = Elem_AsFull(element);
    AttachInterval* head = AttachHead(element);
    if (!head) return;
    uint32_t headFlags = static_cast<uint32_t>(head->common.flags);
    Bits_SetInInt(&headFlags, kLinkKeepOnRestore, Bits_GetFromInt(f->head.hierarchy.linkFlags, kLinkKeepOnRestore, 1), 1);
    head->common.flags = static_cast<int32_t>(headFlags);
    f->head.hierarchy.parent = head->common.element;
    f->head.hierarchy.linkFlags = headFlags;
    f->transformParams = head->block;
    f->transform = head->transform;
    head->common.currentIndex = 0;
}

void Elem_ApplyAttachInterval(NodeHeader* element, int32_t n, bool keepInPlace) {
    ElementRecord* f = Elem_AsFull(element);
    if (!f || !f->attachList) return;
    if (IntervalRecord* interval = Ivl_GetNth(f->attachList, n)) {
        f->head.hierarchy.parent = interval->element;
        Bits_SetInInt(&f->head.hierarchy.linkFlags, kLinkAttachParentPlaced, 1, 1);
        if (ElementRecord* p = Elem_AsFull(interval->element); p && keepInPlace) KeepInPlace(f, p);
    }
    f->attachList->currentIndex = n;
}

bool Elem_IsAttachApplied(const NodeHeader* element) {
    const ElementRecord* f = Elem_AsFull(element);
    return f && f->attachList && f->attachList->currentIndex != 0;
}

void Elem_BeginLookAt(NodeHeader* element) {
    ElementRecord* f = Elem_AsFull(element);
    if (f && f->lookAtList) f->lookAtList->currentIndex = 0;
}

void Elem_ApplyLookAtInterval(NodeHeader* element, int32_t n) {
    ElementRecord* f = Elem_AsFull(element);
    if (!f || !f->lookAtList) return;
    if (IntervalRecord* interval = Ivl_GetNth(f->lookAtList, n))
        Node_SetAttachment(element, interval->element, kAttachAimTarget);
    f->lookAtList->currentIndex = n;
}

void Elem_ClearLookAt(NodeHeader* element) {
    ElementRecord* f = Elem_AsFull(element);
    if (!f || !f->lookAtList) return;
    Node_SetAttachment(element, nullptr, kAttachAimTarget);
    f->lookAtList->currentIndex = 0;
}

void Elem_SaveParent(NodeHeader* element) {
    if (ElementRecord* f = Elem_AsFull(element)) f->savedParent = f->head.hierarchy.parent;
}

void Elem_RestoreParent(NodeHeader* element, bool restore) {
    ElementRecord* f = Elem_AsFull(element);
    if (!f) return;
    if (restore) f->head.hierarchy.parent = f->savedParent;
    f->savedParent = nullptr;
}

void Elem_SaveTransformRecord(NodeHeader* element) {
    ElementRecord* f = Elem_AsFull(element);
    if (!f) return;
    if (!f->savedTransform) f->savedTransform = new (std::nothrow) TransformRecord;
    if (f->savedTransform) *f->savedTransform = f->transform;
}

void Elem_RestoreTransformRecord(NodeHeader* element) {
    ElementRecord* f = Elem_AsFull(element);
    if (!f || !f->savedTransform) return;
    f->transform = *f->savedTransform;
    delete f->savedTransform;
    f->savedTransform = nullptr;
}

NodeHeader* Elem_GetSavedParent(const NodeHeader* element) {
    const ElementRecord* f = Elem_AsFull(element);
    return f ? f->savedParent : nullptr;
}

TransformRecord* Elem_GetSavedTransformRecord(const NodeHeader* element) {
    const ElementRecord* f = Elem_AsFull(element);
    return f ? f->savedTransform : nullptr;
}

void Elem_SaveIntervalList(NodeHeader* element, IntervalListKind which) {
    ElementRecord* f = Elem_AsFull(element);
    if (!f) return;
    IntervalRecord** current = ListSlot(f, which, false);
    IntervalRecord** saved = ListSlot(f, which, true);
    // The copy is made first: when it fails, nothing has moved.
    IntervalRecord* copy = nullptr;
    Ivl_CopyList(*current, &copy, which);
    Ivl_FreeList(saved);
    *saved = *current;
    *current = copy;
}

void Elem_RestoreIntervalList(NodeHeader* element, IntervalListKind which, bool restore) {
    ElementRecord* f = Elem_AsFull(element);
    if (!f) return;
    IntervalRecord** current = ListSlot(f, which, false);
    IntervalRecord** saved = ListSlot(f, which, true);
    if (restore) {
        Ivl_FreeList(current);
        *current = *saved;
        *saved = nullptr;
    } else {
        Ivl_FreeList(saved);
    }
}

IntervalRecord* Elem_GetSavedIntervalList(const NodeHeader* element, IntervalListKind which) {
    ElementRecord* f = Elem_AsFull(const_cast<NodeHeader*>(element));
    return f ? *ListSlot(f, which, true) : nullptr;
}

bool Elem_HasActiveParentIntervals(const NodeHeader* element) {
    const ElementRecord* f = Elem_AsFull(element);
    return f && Ivl_Count(f->attachList) > 0;
}
