// Element values at a time.
#include "animator/scene/ElementValues.h"

#include <cmath>
#include <cstring>

#include "animator/scene/BakeServices.h"
#include "animator/scene/ChannelAutoKey.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/DependencyOrder.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/Placement.h"
#include "animator/scene/SceneList.h"
#include "util/M3D.h"

namespace {

ElementValueServices gServices{};

struct PartChannels {
    int32_t vectorId;          // layout value 1
    int32_t scalarIds[3];      // layout value 2
    int32_t thirdIds[3];       // layout value 3 (rotation only)
    double fallback;           // default components
};

constexpr PartChannels kParts[4] = {
    {1010, {1030, 1040, 1050}, {0, 0, 0}, 0.0},
    {1100, {1240, 1250, 1260}, {1120, 1130, 1140}, 0.0},
    {1020, {1060, 1070, 1080}, {0, 0, 0}, 0.0},
    {1230, {1200, 1210, 1220}, {0, 0, 0}, 1.0},
};

ChannelRecord* Find(NodeHeader* e, int32_t id) { return Chan_Find(Elem_GetChannels(e), id); }

int32_t ReadPart(NodeHeader* e, int16_t group, const EvalRequest* request, double out[3]) {
    const PartChannels& p = kParts[group];
    for (int i = 0; i < 3; ++i) out[i] = p.fallback;
    const int32_t field = Elem_LayoutField(Elem_GetChannelLayout(e), group);
    int32_t result = 0;
    if (field == 1) {
        result = Chan_GetValue(Find(e, p.vectorId), request, kValueVector, out);
    } else if (field == 2 || (field == 3 && group == kLayoutRotation)) {
        const int32_t* ids = field == 2 ? p.scalarIds : p.thirdIds;
        for (int i = 0; i < 3; ++i) result = Chan_GetValue(Find(e, ids[i]), request, kValueDouble, &out[i]);
    }
    return result;
}

void WritePart(NodeHeader* e, int16_t group, const double v[3], int32_t mask, int32_t mode) {
    if (!v) return;
    const PartChannels& p = kParts[group];
    const int32_t field = Elem_LayoutField(Elem_GetChannelLayout(e), group);
    if (field == 1) {
        Elem_SetChannelValue(Find(e, p.vectorId), kValueVector, v, mode);
    } else if (field == 2 || (field == 3 && group == kLayoutRotation)) {
        const int32_t* ids = field == 2 ? p.scalarIds : p.thirdIds;
        for (int i = 0; i < 3; ++i)
            if ((mask >> i) & 1) Elem_SetChannelValue(Find(e, ids[i]), kValueDouble, &v[i], mode);
    }
}

bool IsKind(const NodeHeader* e, std::initializer_list<int16_t> kinds) {
    const int16_t k = Node_GetKind(e);
    for (int16_t x : kinds)
        if (x == k) return true;
    return false;
}

bool IsObjectKind(const NodeHeader* e) {
    return IsKind(e, {kKindGroup, kKindEffector, kKindSmoke, kKindIKHandle, kKindFurther});
}

// The matrix of mode 3 of Elem_GetExtent without the point's own translations.
void LinkMatrix(NodeHeader* e, double m[4][4]) {
    TransformParams p;
    Elem_GetTransformParams(e, &p);
    const uint32_t flags = Node_GetLinkFlags(e);
    if ((flags >> kLinkAnimationFirst) & 1u) M3D_MatMultiply(m, p.prer, m);
    double l[4][4];
    Link_OutOfFrameMatrix(&p, l);
    M3D_MatMultiply(m, l, m);
    NodeHeader* q = Node_GetParent(e);
    double pivot[3] = {0, 0, 0};
    if (Node_GetLinkType(e) == 1) {
        TransformRecord qr;
        Elem_GetTransformRecord(q, &qr);
        Link_Type1Pivot(flags, &p, q, q ? &qr : nullptr, pivot);
    } else if (Node_GetLinkType(e) == 2) {
        std::memcpy(pivot, p.poff, sizeof pivot);
    }
    M3D_MatTranslate(m, pivot[0], pivot[1], pivot[2]);
    if (!q) return;
    double qm[4][4], part[4][4];
    Elem_GetTransformMatrix(q, qm);
    const bool t = (flags >> kLinkTranslationOnly) & 1u, r = (flags >> kLinkRotationOnly) & 1u;
    if (t && r) return;
    if (t) M3D_MatTranslationPart(qm, part);
    else if (r) M3D_MatRotationPart(qm, part);
    else std::memcpy(part, qm, sizeof part);
    M3D_MatMultiply(m, part, m);
}

}  // namespace

void Elem_SetValueServices(const ElementValueServices* s) { gServices = s ? *s : ElementValueServices{}; }

bool Elem_GetChannelValue(NodeHeader* e, int32_t channelId, const EvalRequest* request, int16_t type, void* out) {
    if (Node_GetKind(e) == kKindCamera && channelId == 2000 && gServices.zoomSetting && gServices.zoomSetting() == 1) {
        switch (type) {
        case kValueFloat: *static_cast<float*>(out) = 0.5f; break;
        case kValueDouble: *static_cast<double*>(out) = 0.5; break;
        case kValueInt32: *static_cast<int32_t*>(out) = 0; break;
        case kValueInt16: *static_cast<int16_t*>(out) = 0; break;
        case kValueFlag: *static_cast<uint8_t*>(out) = 1; break;
        case kValueVector: static_cast<double*>(out)[0] = 0.5; break;
        default: break;
        }
        return true;
    }
    Chan_GetValue(Find(e, channelId), request, type, out);
    return true;
}

int32_t Elem_GetPosition(NodeHeader* e, const EvalRequest* r, double out[3]) { return ReadPart(e, kLayoutPosition, r, out); }
void Elem_GetRotation(NodeHeader* e, const EvalRequest* r, double out[3]) { ReadPart(e, kLayoutRotation, r, out); }
void Elem_GetScale(NodeHeader* e, const EvalRequest* r, double out[3]) { ReadPart(e, kLayoutScale, r, out); }
void Elem_GetSecondVector(NodeHeader* e, const EvalRequest* r, double out[3]) { ReadPart(e, kLayoutSecond, r, out); }

void Elem_GetRotationAndRoll(NodeHeader* e, const EvalRequest* r, double out[3], double* roll) {
    ReadPart(e, kLayoutRotation, r, out);
    double value = 0.0;
    const int32_t field = Elem_LayoutField(Elem_GetChannelLayout(e), kLayoutRotation);
    if (field == 1 || field == 2) Chan_GetValue(Find(e, 1110), r, kValueDouble, &value);
    if (roll) *roll = value;
}

void Elem_SetPosition(NodeHeader* e, const double v[3], int32_t m, int32_t mode) { WritePart(e, kLayoutPosition, v, m, mode); }
void Elem_SetRotation(NodeHeader* e, const double v[3], int32_t m, int32_t mode) { WritePart(e, kLayoutRotation, v, m, mode); }
void Elem_SetScale(NodeHeader* e, const double v[3], int32_t m, int32_t mode) { WritePart(e, kLayoutScale, v, m, mode); }
void Elem_SetSecondVector(NodeHeader* e, const double v[3], int32_t m, int32_t mode) { WritePart(e, kLayoutSecond, v, m, mode); }

void Elem_SetOnFlag(NodeHeader* e, bool on) { Elem_SetRendered(e, on ? 1 : 0); }
bool Elem_IsOn(const NodeHeader* e) { return Elem_AsFull(e) && Elem_IsRendered(e); }

bool Elem_IsOnAt(NodeHeader* e, const EvalRequest* request) {
    if (IsKind(e, {kKindCamera, kKindLight, kKindGroup, kKindEffector})) {
        if (!Elem_IsActive(e)) return false;
        uint8_t on = 0;
        Chan_GetValue(Find(e, 1000), request, kValueFlag, &on);
        return on != 0;
    }
    if (IsKind(e, {kKindSmoke, kKindIKHandle})) return Elem_IsActive(e);
    return false;
}

bool Elem_IsActiveFull(const NodeHeader* e, int32_t) {
    return IsKind(e, {kKindCamera, kKindLight, kKindGroup, kKindEffector, kKindSmoke, kKindIKHandle}) && Elem_IsActive(e);
}

bool Elem_UpdateOnState(NodeHeader* e) {
    bool on = Elem_IsActiveFull(e, 0);
    NodeHeader* parent = Node_GetParent(e);
    if (on && parent && ((Node_GetLinkFlags(e) >> kLinkOnWithParent) & 1u)) on = Elem_IsOn(parent);
    if (on && Node_GetKind(e) == kKindLight) {
        NodeHeader* source = Light_ParameterSource(e);
        if (source && source != e) on = Elem_UpdateOnState(source);
    }
    Elem_SetOnFlag(e, on);
    if (!on && Node_GetKind(e) == kKindGroup && gServices.dropPlugInSources) gServices.dropPlugInSources(e);
    return on;
}

void Elem_UpdateSubtreeOnStates(NodeHeader* element) {
    ElementList list;
    if (Hier_CollectSubtree(&list, element))
        for (int32_t i = 0; i <= Hier_ListLastIndex(&list); ++i) Elem_UpdateOnState(Hier_ListAt(&list, i));
    Hier_ListFree(&list);
}

void Scene_UpdateOnStates() { Elem_UpdateSubtreeOnStates(nullptr); }

void Elem_Evaluate(NodeHeader* e, const EvalRequest* request) {
    if (!Elem_IsElement(e)) return;
    bool changed = request && request->optionA != 0;
    bool regions = false;
    const uint32_t layout = Elem_GetChannelLayout(e);
    double position[3], aim[3] = {0, 0, 0}, rotation[3] = {0, 0, 0}, second[3], scale[3], roll = 0.0;
    changed |= ReadPart(e, kLayoutPosition, request, position) != 0;
    const int32_t rotationField = Elem_LayoutField(layout, kLayoutRotation);
    if (rotationField == 1 || rotationField == 2) {
        changed |= ReadPart(e, kLayoutRotation, request, aim) != 0;
        changed |= Chan_GetValue(Find(e, 1110), request, kValueDouble, &roll) != 0;
    } else if (rotationField == 3) {
        changed |= ReadPart(e, kLayoutRotation, request, rotation) != 0;
    }
    changed |= ReadPart(e, kLayoutSecond, request, second) != 0;
    changed |= ReadPart(e, kLayoutScale, request, scale) != 0;
    auto refresh = [&](int16_t category) {
        for (ChannelRecord* c = Elem_GetChannels(e); c; c = Chan_GetNext(c))
            if (c->category == category) Chan_GetValue(c, request, kValueNone, nullptr);
    };
    if (Elem_HasActiveDeformer(e)) {
        refresh(10);
        changed = regions = true;
    }
    if (Elem_HasMorphs(e)) {
        refresh(12);
        changed = regions = true;
    }
    auto readId = [&](int32_t id) {
        double v = 0.0;
        return Chan_GetValue(Find(e, id), request, kValueDouble, &v) != 0;
    };
    switch (Node_GetKind(e)) {
    case kKindCamera: changed |= readId(2000); break;
    case kKindGroup:
        refresh(2);
        if (gServices.hasPreviewTexture && gServices.hasPreviewTexture(e)) refresh(100);
        break;
    case kKindWorld:
        for (int32_t id : {2100, 2110, 2120, 2130}) readId(id);
        break;
    case kKindMaterial: refresh(2); break;
    case kKindIKHandle: {
        for (int32_t id : {2000, 2010, 2020, 2030}) changed |= readId(id);
        if (changed) IKHandle_UpdateRebuildFlag(e);
        break;
    }
    default: break;
    }
    if (changed) {
        if (IsKind(e, {kKindCamera, kKindLight})) Elem_BuildViewTransform(e, position, aim, roll);
        else Elem_BuildTransform(e, position, rotation, scale, second);
    }
    if (regions && gServices.readRegionChannels) gServices.readRegionChannels(e);
    bool on = Elem_IsOnAt(e, request);
    NodeHeader* parent = Node_GetParent(e);
    if (on && parent && ((Node_GetLinkFlags(e) >> kLinkOnWithParent) & 1u)) on = Elem_IsOn(parent);
    if (on && request && Node_GetKind(e) == kKindGroup) {
        auto isSequence = [](NodeHeader* g) {
            uint8_t name[32];
            Elem_GetNameCounted(g, name);
            return Node_GetKind(g) == kKindGroup && name[0] >= 2 && name[1] == '~' && name[2] == '~' &&
                   Node_GetChildCount(g) > 1;
        };
        if (isSequence(e)) {
            on = false;
            if (gServices.setSequenceCount) gServices.setSequenceCount(e, Node_GetChildCount(e));
        } else if (parent && isSequence(parent)) {
            const int32_t n = Node_GetChildCount(parent);
            const int32_t i = Node_GetChildIndex(parent, e);
            const int32_t f = EvalRequest_GetFrame(request);
            const int32_t phase = ((f - 1) % n + n) % n;
            on = phase == n - i;
        }
    }
    Elem_SetOnFlag(e, on);
}

void Elem_EvaluateList(const ElementList* list, const EvalRequest* request) {
    for (int32_t i = 0; list && i <= Hier_ListLastIndex(list); ++i) Elem_Evaluate(Hier_ListAt(list, i), request);
    ElementOrderList order;
    if (Dep_BuildOrder(nullptr, order)) Dep_ApplyOrder(&order);
}

void Scene_EvaluateAt(const EvalRequest* request) {
    ElementOrderList order;
    ElementList list;
    if (Dep_BuildOrder(nullptr, order) && Hier_ListFromOrder(&list, order)) Elem_EvaluateList(&list, request);
    Hier_ListFree(&list);
}

int32_t Elem_GetExtent(NodeHeader* e, double* x, double* y, double* z, int16_t mode) {
    double p[3] = {0, 0, 0};
    *x = *y = *z = 0.0;
    double m[4][4];
    Elem_GetTransformMatrix(e, m);
    const bool viewKind = IsKind(e, {kKindCamera, kKindLight});
    switch (mode) {
    case 0: break;
    case 1:
        if (IsKind(e, {kKindGroup, kKindEffector, kKindSmoke})) {
            double first[3], last[3];
            if (!Elem_GetExtentBox(e, first, last)) return 0;
            for (int i = 0; i < 3; ++i) p[i] = 0.5 * first[i] + 0.5 * last[i];
        } else if (!IsKind(e, {kKindCamera, kKindLight, kKindIKHandle})) {
            return 0;
        }
        break;
    case 2:
        if (IsKind(e, {kKindGroup, kKindEffector, kKindSmoke, kKindIKHandle})) {
            TransformParams params;
            Elem_GetTransformParams(e, &params);
            Link_GetLoff(&params, p);
        } else if (!viewKind) {
            return 0;
        }
        break;
    case 3:
        if (IsKind(e, {kKindGroup, kKindEffector, kKindSmoke, kKindIKHandle})) {
            double position[3], second[3] = {0, 0, 0};
            Elem_GetPosition(e, nullptr, position);
            if (IsKind(e, {kKindGroup, kKindEffector})) Elem_GetSecondVector(e, nullptr, second);
            M3D_MatIdentity(m);
            M3D_MatTranslate(m, second[0], second[1], second[2]);
            M3D_MatTranslate(m, position[0], position[1], position[2]);
            LinkMatrix(e, m);
        } else if (!viewKind) {
            return 0;
        }
        break;
    default: return 0;
    }
    M3D_TransformPoint(m, p);
    *x = p[0];
    *y = p[1];
    *z = p[2];
    return 1;
}

void Elem_GetEulerRotation(NodeHeader* e, double* x, double* y, double* z) {
    if (IsKind(e, {kKindCamera, kKindLight})) {
        *x = *y = *z = 0.0;
    } else if (IsObjectKind(e) && Node_GetKind(e) != kKindFurther) {
        double m[4][4];
        Elem_GetXformMatrix2(e, m);
        M3D_MatToEuler(m, 1, x, y, z);
    }
}

void Elem_PositionFromWorld(NodeHeader* e, double x, double y, double z, double* ox, double* oy, double* oz,
                            bool withoutRotation) {
    if (!IsKind(e, {kKindCamera, kKindLight, kKindGroup, kKindEffector, kKindSmoke, kKindIKHandle})) return;
    double m[4][4];
    M3D_MatIdentity(m);
    if (withoutRotation) {
        double angles[3] = {0, 0, 0}, r[4][4];
        Elem_GetRotation(e, nullptr, angles);
        M3D_MatIdentity(r);
        M3D_MatRotateEuler(r, int16_t(Elem_GetRotationOrder(e)), kLinkDegToRad * angles[0], kLinkDegToRad * angles[1],
                           kLinkDegToRad * angles[2]);
        M3D_MatTranspose(r, r);
        M3D_MatMultiply(m, r, m);
    }
    LinkMatrix(e, m);
    M3D_MatInvert(m, m);
    double p[3] = {x, y, z};
    M3D_TransformPoint(m, p);
    *ox = p[0];
    *oy = p[1];
    *oz = p[2];
}
