// Operations on an element's link records.
#include "animator/scene/LinkOperations.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "animator/scene/Channel.h"
#include "animator/scene/ChannelChangeQueue.h"
#include "animator/scene/ChannelQueries.h"
#include "animator/scene/CurrentTime.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementValues.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/UndoChannelRecords.h"
#include "animator/scene/UndoSettingsRecords.h"
#include "util/M3D.h"

namespace {

bool IsViewKind(int16_t kind) { return kind == kKindCamera || kind == kKindLight; }
bool IsObjectKind(int16_t kind) {
    return kind == kKindGroup || kind == kKindEffector || kind == kKindSmoke || kind == kKindIKHandle ||
           kind == kKindFurther;
}

// Curve table and key values of the channels of one layout group, recorded as one group of records.
void RecordLayoutGroup(NodeHeader* e, int16_t group, int32_t vectorId, const int32_t scalarIds[3]) {
    const int32_t field = Elem_LayoutField(Elem_GetChannelLayout(e), group);
    auto record = [e](int32_t id) {
        Undo_RecordCurveTable(e, -id);
        Undo_RecordCurveValues(e, -id);
    };
    if (field == 1) record(vectorId);
    else if (field == 2)
        for (int i = 0; i < 3; ++i) record(scalarIds[i]);
}

void RecordParams(NodeHeader* e) {
    TransformParams stored;
    Elem_GetTransformParams(e, &stored);
    Undo_RecordElementField(e, kFieldTransformParams, int32_t(sizeof stored), &stored);
}

// Keeps the rest rotation of an axis inside its limits: below the minimum it becomes the minimum, then
// above the maximum the maximum.
void ClampRest(LinkConstraint& c, int axis) {
    if (!(c.rcnt[axis] >= c.rmin[axis])) c.rcnt[axis] = c.rmin[axis];
    if (c.rcnt[axis] > c.rmax[axis]) c.rcnt[axis] = c.rmax[axis];
}

}  // namespace

void Link_QueuePositionChange(NodeHeader* e) {
    ChannelRecord* list = Elem_GetChannels(e);
    switch (Elem_LayoutField(Elem_GetChannelLayout(e), kLayoutPosition)) {
    case 1: Elem_QueueChannelChangeOnly(Chan_Find(list, 1010)); break;
    case 2:
        for (int32_t id : {1030, 1040, 1050}) Elem_QueueChannelChangeOnly(Chan_Find(list, id));
        break;
    default: break;
    }
}

void Link_SetLimitFromCurrent(NodeHeader* e, int16_t code) {
    LinkConstraint stored, c;
    Elem_GetBlock200(e, &stored);
    c = stored;
    double rc[3] = {c.rcnt[0], c.rcnt[1], c.rcnt[2]}, pc[3] = {0, 0, 0};
    const int16_t kind = Node_GetKind(e);
    if (code >= 9 && code <= 16) {
        Elem_GetPosition(e, nullptr, pc);
    } else if ((code >= 1 && code <= 8) || (code >= 17 && code <= 20)) {
        if (IsViewKind(kind)) rc[0] = rc[1] = rc[2] = 0.0;
        else if (IsObjectKind(kind)) Elem_GetRotation(e, nullptr, rc);
    }
    // Axes the code touches: all three for codes 1, 5, 9, 13, 17, 21; one otherwise.
    auto axes = [](int16_t first, int16_t code, int* from, int* to) {
        if (code == first) {
            *from = 0;
            *to = 2;
        } else {
            *from = *to = code - first - 1;
        }
    };
    int from = 0, to = -1;
    if (code >= 1 && code <= 8) {
        const bool minimum = code <= 4;
        axes(minimum ? 1 : 5, code, &from, &to);
        for (int a = from; a <= to; ++a) (minimum ? c.rmin : c.rmax)[a] = rc[a];
        for (int a = from; a <= to; ++a) {
            if (c.rmin[a] > c.rmax[a]) std::swap(c.rmin[a], c.rmax[a]);
            ClampRest(c, a);
        }
    } else if (code >= 9 && code <= 16) {
        const bool minimum = code <= 12;
        axes(minimum ? 9 : 13, code, &from, &to);
        for (int a = from; a <= to; ++a) (minimum ? c.pmin : c.pmax)[a] = pc[a];
        for (int a = from; a <= to; ++a)
            if (c.pmin[a] > c.pmax[a]) std::swap(c.pmin[a], c.pmax[a]);
    } else if (code >= 17 && code <= 20) {
        axes(17, code, &from, &to);
        for (int a = from; a <= to; ++a) {
            c.rcnt[a] = rc[a];
            ClampRest(c, a);
        }
    } else if (code >= 21 && code <= 24) {
        axes(21, code, &from, &to);
        for (int a = from; a <= to; ++a) c.rcnt[a] = 0.5 * c.rmin[a] + 0.5 * c.rmax[a];
    }
    Undo_RecordElementField(e, kFieldLinkConstraint, int32_t(sizeof stored), &stored);
    Elem_SetBlock200(e, &c);
    Link_QueuePositionChange(e);
}

void Link_Rebase(NodeHeader* e) {
    if (!Elem_AsFull(e)) return;
    const int16_t kind = Node_GetKind(e);
    TransformParams w;
    Elem_GetTransformParams(e, &w);
    double p[3] = {0, 0, 0}, r[3] = {0, 0, 0}, s[3] = {1, 1, 1};
    Elem_GetPosition(e, nullptr, p);
    if (IsObjectKind(kind)) {
        Elem_GetRotation(e, nullptr, r);
        Elem_GetScale(e, nullptr, s);
    }
    double n[3];
    if (NodeHeader* q = Node_GetParent(e)) {
        double m[4][4], qInv[4][4];
        Elem_GetTransformMatrix(e, m);
        Elem_GetTransformMatrix(q, qInv);
        M3D_MatInvert(qInv, qInv);
        M3D_MatMultiply(m, qInv, m);
        M3D_MatTranslate(m, -w.loff[0], -w.loff[1], -w.loff[2]);
        double poff[3] = {w.loff[0], w.loff[1], w.loff[2]};
        M3D_TransformPoint(m, poff);
        Link_SetPoff(&w, poff);
        for (int i = 0; i < 3; ++i) n[i] = -p[i];
    } else {
        double m[4][4], scale[4][4], rotation[4][4];
        Link_RotationOfDegrees(w.lrot, m);
        M3D_MatIdentity(scale);
        for (int i = 0; i < 3; ++i) scale[i][i] = s[i];
        M3D_MatIdentity(rotation);
        if (IsObjectKind(kind))
            M3D_MatRotateEuler(rotation, int16_t(Elem_GetRotationOrder(e)), kLinkDegToRad * r[0], kLinkDegToRad * r[1],
                               kLinkDegToRad * r[2]);
        M3D_MatMultiply(m, scale, m);
        M3D_MatMultiply(m, rotation, m);
        for (int i = 0; i < 3; ++i) n[i] = w.poff[i] + w.loff[i];
        M3D_TransformPoint(m, n);
        for (int i = 0; i < 3; ++i) w.poff[i] = -w.loff[i];
    }
    static constexpr int32_t kPositionIds[3] = {1030, 1040, 1050};
    static constexpr int32_t kRotationIds[3] = {1240, 1250, 1260};
    RecordLayoutGroup(e, kLayoutPosition, 1010, kPositionIds);
    RecordLayoutGroup(e, kLayoutRotation, 1100, kRotationIds);
    RecordParams(e);
    if (IsViewKind(kind)) Elem_OffsetTransformAnimation(e, n, n, nullptr, nullptr, 0.0, 1);
    else if (IsObjectKind(kind)) Elem_OffsetTransformAnimation(e, n, nullptr, nullptr, nullptr, 0.0, 1);
    Elem_RebuildChannelCurves(e);
    Elem_UpdateChannels(e, Time_Settings().positionMode);
    Elem_SetTransformParams(e, &w);
    Link_QueuePositionChange(e);
    Notify_Post(10, 403, 0x7FFFF0FF);
    Notify_Post(7, 0, 0x7FFFF000);
}

void Link_ApplyPreset(NodeHeader* e, int16_t which, int32_t item) {
    RecordParams(e);
    double first[3], last[3];
    if (!Elem_GetExtentBox(e, first, last)) return;
    double centre[3];
    for (int i = 0; i < 3; ++i) centre[i] = 0.5 * first[i] + 0.5 * last[i];
    TransformParams p;
    Elem_GetTransformParams(e, &p);
    double loff[3] = {centre[0], centre[1], centre[2]};
    bool setLoff = which == 1 && item >= 1 && item <= 7;
    switch (which == 1 ? item : 0) {
    case 2: loff[2] = first[2]; break;
    case 3: loff[2] = last[2]; break;
    case 4: loff[1] = last[1]; break;
    case 5: loff[1] = first[1]; break;
    case 6: loff[0] = first[0]; break;
    case 7: loff[0] = last[0]; break;
    default: break;
    }
    if (setLoff) Link_SetLoff(&p, loff);
    if (which == 2) {
        static constexpr double kPresets[3][3] = {{0, 0, 0}, {0, 90, 0}, {90, 0, 0}};
        if (item >= 1 && item <= 3) Link_SetLrot(&p, kPresets[item - 1]);
    }
    Elem_SetTransformParams(e, &p);
    Link_Rebase(e);
    Notify_Post(1, 0, 0x7FFFFF00);
}
