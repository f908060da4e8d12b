// Turning an element's time intervals into keys on its transform channels.
#include "animator/scene/IntervalBake.h"

#include "animator/scene/BakeServices.h"
#include "animator/scene/ChannelEvaluation.h"
#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementValues.h"
#include "animator/scene/Placement.h"
#include "animator/scene/FrameCache.h"
#include "animator/scene/UndoChannelRecords.h"
#include "util/M3D.h"

namespace {

enum class KeyForm { WithStatic, Plain };

ChannelRecord* Channel(NodeHeader* element, int32_t id) { return Chan_Find(Elem_GetChannels(element), id); }

int32_t Field(NodeHeader* element, int16_t group) { return Elem_LayoutField(Elem_GetChannelLayout(element), group); }

void RecordOnce(ChannelRecord* channel) {
    if (channel->stateFlags >> kChannelBaked & 1u) return;
    channel->stateFlags |= 1u << kChannelBaked;
    Undo_RecordCurveTable(channel->element, -Chan_GetId(channel));
    Undo_RecordKeys(channel->element, -Chan_GetId(channel));
}

void PutFrame(KeyCurve* curve, int32_t frame, double value) {
    FrameCacheEntry entry;
    FrameCache_InitEntry(&entry, 1, frame, value);   // bit 0: a key lies on this frame
    Key_PutFrameEntry(curve, entry);
}

void KeyValue(ChannelRecord* channel, const double* value, int32_t frame, KeyForm form) {
    if (!channel || channel->kind == kChannelFolder) return;
    RecordOnce(channel);
    if (ScalarPart* s = Chan_Scalar(channel)) {
        PutFrame(&s->value, frame, value[0]);
        Bake_StoreChannelKey(channel, frame, kValueDouble, value);
        if (form == KeyForm::WithStatic) Chan_SetStaticValue(channel, kValueDouble, value);
    } else if (VectorPart* v = Chan_Vector(channel)) {
        PutFrame(&v->x, frame, value[0]);
        PutFrame(&v->y, frame, value[1]);
        PutFrame(&v->z, frame, value[2]);
        Bake_StoreChannelKey(channel, frame, kValueVector, value);
        if (form == KeyForm::WithStatic) Chan_SetStaticValue(channel, kValueVector, value);
    }
}

// The element's position or aim point from its channels by the layout field (1 vector, 2 scalars).
bool ReadTriple(NodeHeader* element, int32_t field, int32_t vectorId, int32_t firstScalarId, double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    if (field == 1) return Chan_GetVectorValue(Channel(element, vectorId), out);
    if (field != 2) return false;
    for (int i = 0; i < 3; ++i) Chan_GetScalarValue(Channel(element, firstScalarId + 10 * i), &out[i]);
    return true;
}

void KeyTriple(NodeHeader* element, int32_t field, int32_t vectorId, int32_t firstScalarId, const double value[3],
               int32_t frame, KeyForm scalarForm) {
    if (field == 1) KeyValue(Channel(element, vectorId), value, frame, KeyForm::WithStatic);
    else if (field == 2)
        for (int i = 0; i < 3; ++i) KeyValue(Channel(element, firstScalarId + 10 * i), &value[i], frame, scalarForm);
}

// Euler angles into 1120, 1130, 1140, each only where the constraints leave that rotation free.
void KeyAngles(NodeHeader* element, const double angles[3], int32_t frame, KeyForm form) {
    const LinkConstraint* b = &Elem_AsFull(element)->constraints;
    const bool free[3] = {Cons_CanRotateX(b), Cons_CanRotateY(b), Cons_CanRotateZ(b)};
    for (int i = 0; i < 3; ++i)
        if (free[i]) KeyValue(Channel(element, 1120 + 10 * i), &angles[i], frame, form);
}

bool IsCameraOrLight(NodeHeader* element) {
    const int16_t kind = Node_GetKind(element);
    return kind == kKindCamera || kind == kKindLight;
}

bool IsObject(NodeHeader* element) {
    const int16_t kind = Node_GetKind(element);
    return kind == kKindGroup || kind == kKindEffector || kind == kKindSmoke || kind == kKindIKHandle || kind == 22;
}

void Inverse(const double m[4][4], double out[4][4]) { M3D_MatInvert(m, out); }

// Rotation part of (inverse block matrix x element M2 x inverse of the parent's M2).
void RelativeRotation(const ElementRecord* e, const ElementRecord* p, double out[4][4]) {
    double blockInverse[4][4], parentInverse[4][4];
    Inverse(e->transformParams.prer, blockInverse);
    Inverse(Xform_MatrixNumber(p->transform, 2), parentInverse);
    M3D_MatMultiply(blockInverse, Xform_MatrixNumber(e->transform, 2), out);
    M3D_MatMultiply(out, parentInverse, out);
    M3D_MatRotationPart(out, out);
}

// The interval's offset and rotation passed through the parent's deformation when it has one.
void DeformThroughParent(NodeHeader* parent, double offset[3], double rotation[4][4]) {
    if (!Elem_HasActiveDeformer(parent) && !Elem_HasInheritedDeformer(parent)) return;
    double d[4][4];
    M3D_MatIdentity(d);
    if (!Deform_DeformPoint(parent, offset, d)) return;
    M3D_MatRotationPart(d, d);
    M3D_MatMultiply(rotation, d, rotation);
}

void AimAngles(NodeHeader* element, const double ahead[3], const double position[3], double out[3]) {
    const ElementRecord* f = Elem_AsFull(element);
    double aim[4][4], blockT[4][4];
    Camera_AimMatrix(ahead, position, nullptr, aim);
    M3D_MatTranspose(aim, aim);
    M3D_MatTranspose(f->transformParams.prer, blockT);
    M3D_MatMultiply(aim, blockT, aim);
    M3D_MatToEuler(aim, int16_t(f->rotationOrder), &out[0], &out[1], &out[2]);
}

}  // namespace

void Ivl_KeyScalar(ChannelRecord* channel, double value, int32_t frame) { KeyValue(channel, &value, frame, KeyForm::WithStatic); }
void Ivl_KeyVector(ChannelRecord* channel, const double value[3], int32_t frame) {
    KeyValue(channel, value, frame, KeyForm::WithStatic);
}
void Ivl_KeyScalarPlain(ChannelRecord* channel, double value, int32_t frame) { KeyValue(channel, &value, frame, KeyForm::Plain); }
void Bake_KeyScalar(ChannelRecord* channel, double value, int32_t frame) { Ivl_KeyScalar(channel, value, frame); }
void Bake_KeyVector(ChannelRecord* channel, const double value[3], int32_t frame) { Ivl_KeyVector(channel, value, frame); }

void Ivl_HoldChannel(int32_t first, int32_t last, ChannelRecord* channel) {
    if (!channel) return;
    Undo_RecordKeys(channel->element, Chan_GetId(channel));
    Undo_RecordCurveTable(channel->element, Chan_GetId(channel));
    Bake_HoldKeyAt(channel, Time_FromFrame(first));
    if (last != first) Bake_HoldKeyAt(channel, Time_FromFrame(last));
    Chan_RemoveFrameCacheRange(channel, first, last);
}

void Ivl_HoldAutoRollChannels(NodeHeader* element, int32_t first, int32_t last) {
    if (!Elem_AsFull(element)) return;
    auto hold = [&](int32_t id) { Ivl_HoldChannel(first, last, Channel(element, id)); };
    switch (Field(element, kLayoutPosition)) {
    case 1: hold(1010); break;
    case 2: hold(1030), hold(1040), hold(1050); break;
    default: break;
    }
    switch (Field(element, kLayoutRotation)) {
    case 1: hold(1100), hold(1110); break;
    case 2: hold(1240), hold(1250), hold(1260), hold(1110); break;
    case 3: hold(1120), hold(1130), hold(1140); break;
    default: break;
    }
}

void Ivl_HoldAttachChannels(NodeHeader* element, NodeHeader*, int32_t first, int32_t last) {
    Ivl_HoldAutoRollChannels(element, first, last);
    Ivl_CaptureAttachFrames(element);
}

void Ivl_CaptureAttachFrames(NodeHeader* element) {
    ElementRecord* e = Elem_AsFull(element);
    if (!e || !e->attachList) return;
    int32_t previous = 0;
    for (int32_t frame = 1; frame <= Time_Base().totalFrames; ++frame) {
        const int32_t index = Ivl_FindAt(e->attachList, Time_FromFrame(frame));
        if (index == previous) continue;
        previous = index;
        EvalRequest request;
        Chan_InitEvalRequest(&request, kEvalTime, 0, frame, Time_FromFrame(frame), Time_GetFrameDuration());
        Scene_EvaluateAt(&request);
        auto* interval = reinterpret_cast<AttachInterval*>(Ivl_GetNth(e->attachList, index));
        const ElementRecord* p = interval ? Elem_AsFull(interval->common.element) : nullptr;
        if (!p) continue;
        RelativeRotation(e, p, interval->rotation);
        double parentInverse[4][4];
        Inverse(Xform_MatrixNumber(p->transform, 6), parentInverse);
        if (IsCameraOrLight(element)) {
            ReadTriple(element, Field(element, kLayoutPosition), 1010, 1030, interval->offset);
            ReadTriple(element, Field(element, kLayoutRotation), 1100, 1240, interval->reference);
            M3D_TransformPoint(parentInverse, interval->reference);
        } else {
            Elem_GetExtent(element, interval->offset, 2);
        }
        M3D_TransformPoint(parentInverse, interval->offset);
    }
}

void Ivl_BakeAttach(NodeHeader* parent, NodeHeader* element, AttachInterval* interval, int32_t frame) {
    if (!interval || !Elem_AsFull(element)) return;
    NodeHeader* pNode = parent ? parent : interval->common.element;
    const ElementRecord* p = Elem_AsFull(pNode);
    const int16_t kind = Node_GetKind(element);
    if (!p || kind < 1 || kind > 22) return;
    double offset[3] = {interval->offset[0], interval->offset[1], interval->offset[2]};
    double rotation[4][4];
    M3D_MatRotationPart(interval->rotation, rotation);
    DeformThroughParent(pNode, offset, rotation);
    const int32_t positionField = Field(element, kLayoutPosition);
    if (IsCameraOrLight(element)) {
        double target[3] = {interval->reference[0], interval->reference[1], interval->reference[2]};
        M3D_TransformPoint(Xform_MatrixNumber(p->transform, 6), offset);
        M3D_TransformPoint(Xform_MatrixNumber(p->transform, 6), target);
        M3D_MatMultiply(rotation, Xform_MatrixNumber(p->transform, 6), rotation);
        const double roll = Camera_RollFromMatrix(rotation, offset, target);
        KeyTriple(element, positionField, 1010, 1030, offset, frame, KeyForm::WithStatic);
        const int32_t rotationField = Field(element, kLayoutRotation);
        KeyTriple(element, rotationField, 1100, 1240, target, frame, KeyForm::WithStatic);
        if (rotationField == 1 || rotationField == 2) Ivl_KeyScalar(Channel(element, 1110), roll, frame);
    } else if (IsObject(element)) {
        double toParent[4][4];
        M3D_TransformPoint(Xform_MatrixNumber(p->transform, 6), offset);
        Hier_WorldToLocalMatrix(element, toParent);
        M3D_TransformPoint(toParent, offset);
        M3D_MatMultiply(rotation, Xform_MatrixNumber(p->transform, 2), rotation);
        double angles[3];
        M3D_MatToEuler(rotation, int16_t(Elem_GetRotationOrder(element)), &angles[0], &angles[1], &angles[2]);
        KeyTriple(element, positionField, 1010, 1030, offset, frame, KeyForm::WithStatic);
        for (int i = 0; i < 3; ++i) Ivl_KeyScalar(Channel(element, 1120 + 10 * i), angles[i], frame);
    }
}

void Ivl_BakeAutoRoll(NodeHeader* element, AutoRollInterval* interval, double time, int32_t frame) {
    ElementRecord* e = Elem_AsFull(element);
    if (!e || !interval) return;
    const int32_t positionField = Field(element, kLayoutPosition);
    double position[3] = {0, 0, 0}, direction[3] = {0, 0, 0};
    EvalRequest request;
    Chan_InitEvalRequest(&request, kEvalTime, 1 << kEvalFlagPeek, frame, time, Time_GetFrameDuration());
    auto pathDirection = [&] {
        if (positionField != 1) return;
        Chan_EvalVectorDerivative(Channel(element, 1010), 1, &request, direction);
        M3D_VecNormalize(direction);
    };
    if (IsCameraOrLight(element)) {
        ReadTriple(element, positionField, 1010, 1030, position);
        pathDirection();
        double ahead[3], toLocal[4][4];
        for (int i = 0; i < 3; ++i) ahead[i] = position[i] + interval->size * direction[i];
        Inverse(Xform_MatrixNumber(e->transform, 5), toLocal);
        M3D_TransformPoint(toLocal, ahead);
        KeyTriple(element, Field(element, kLayoutRotation), 1100, 1240, ahead, frame, KeyForm::Plain);
    } else if (IsObject(element)) {
        Elem_GetExtent(element, position, 2);
        pathDirection();
        double ahead[3], angles[3];
        for (int i = 0; i < 3; ++i) ahead[i] = position[i] + direction[i];
        AimAngles(element, ahead, position, angles);
        KeyAngles(element, angles, frame, KeyForm::Plain);
    }
}

void Bake_LookAtTarget(NodeHeader* target, NodeHeader* element, double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    const ElementRecord* e = Elem_AsFull(element);
    if (!e || !Elem_GetExtent(target, out, 1)) return;
    double toLocal[4][4];
    Inverse(Xform_MatrixNumber(e->transform, 5), toLocal);
    M3D_TransformPoint(toLocal, out);
}

void Bake_LookAtAngles(NodeHeader* target, NodeHeader* element, double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    double from[3], to[3];
    if (!Elem_AsFull(element) || !Elem_GetExtent(target, from, 1) || !Elem_GetExtent(element, to, 2)) return;
    AimAngles(element, from, to, out);
}

void Ivl_BakeLookAt(NodeHeader* element, NodeHeader* target, double, int32_t frame) {
    if (!Elem_AsFull(element)) return;
    double v[3];
    switch (Field(element, kLayoutRotation)) {
    case 1:
        Bake_LookAtTarget(target, element, v);
        Bake_KeyVector(Channel(element, 1100), v, frame);
        break;
    case 2:
        Bake_LookAtTarget(target, element, v);
        for (int i = 0; i < 3; ++i) Bake_KeyScalar(Channel(element, 1240 + 10 * i), v[i], frame);
        break;
    case 3:
        Bake_LookAtAngles(target, element, v);
        KeyAngles(element, v, frame, KeyForm::WithStatic);
        break;
    default: break;
    }
}
