// Accessors of the common part of element records.
#include "animator/scene/ElementAccess.h"

#include <cstring>

#include "animator/scene/ElementServices.h"
#include "animator/scene/SceneList.h"
#include "util/BitsColors.h"
#include "util/M3D.h"

namespace {

// Name, flag word and label of any element category; null for other records.
struct CommonFields {
    uint8_t* name;
    uint32_t* flags;
    int32_t* label;
};

CommonFields Common(const NodeHeader* element) {
    NodeHeader* e = const_cast<NodeHeader*>(element);
    if (ElementRecord* f = Elem_AsFull(e)) return {f->head.name, &f->head.flags, &f->head.label};
    if (SmallElementRecord* s = Elem_AsSmall(e)) return {s->name, &s->flags, &s->label};
    if (PlainElementRecord* p = Elem_AsPlain(e)) return {p->name, &p->flags, &p->label};
    return {nullptr, nullptr, nullptr};
}

bool InCategories(const NodeHeader* element, int16_t low, int16_t high) {
    const int16_t c = Node_GetCategory(element);
    return element && c >= low && c <= high;
}

void SetBit(NodeHeader* element, int16_t bit, uint8_t on, int16_t low, int16_t high) {
    if (!InCategories(element, low, high)) return;
    Bits_SetInInt(Common(element).flags, bit, on ? 1 : 0, 1);
}

bool GetBit(const NodeHeader* element, int16_t bit, int16_t low, int16_t high) {
    if (!InCategories(element, low, high)) return false;
    return Bits_GetFromInt(*Common(element).flags, bit, 1) != 0;
}

void CopyMatrix(const double src[4][4], double dst[4][4]) { std::memcpy(dst, src, sizeof(double[4][4])); }

void GetMatrix(const NodeHeader* element, int index, double out[4][4]) {
    if (const ElementRecord* f = Elem_AsFull(element)) CopyMatrix(Xform_MatrixNumber(f->transform, index), out);
    else M3D_MatIdentity(out);
}

// Value of a channel id in the layout table: (group, field value), or group -1.
struct LayoutEntry {
    int32_t id;
    int16_t group;
    int32_t value;
};
constexpr LayoutEntry kLayoutTable[] = {
    {1010, kLayoutPosition, 1}, {1030, kLayoutPosition, 2}, {1040, kLayoutPosition, 2}, {1050, kLayoutPosition, 2},
    {1100, kLayoutRotation, 1}, {1240, kLayoutRotation, 2}, {1250, kLayoutRotation, 2}, {1260, kLayoutRotation, 2},
    {1120, kLayoutRotation, 3}, {1130, kLayoutRotation, 3}, {1140, kLayoutRotation, 3}, {1150, kLayoutRotation, 5},
    {1020, kLayoutSecond, 1},   {1060, kLayoutSecond, 2},   {1070, kLayoutSecond, 2},   {1080, kLayoutSecond, 2},
    {1230, kLayoutScale, 1},    {1200, kLayoutScale, 2},    {1210, kLayoutScale, 2},    {1220, kLayoutScale, 2},
};

}  // namespace

int32_t Elem_LayoutField(uint32_t word, int16_t group) { return static_cast<int32_t>((word >> (4 * group)) & 0xF); }

// ---- Name, label, flag word ----

void Elem_SetNameCounted(NodeHeader* element, const PStr* name) {
    uint8_t* field = Common(element).name;
    if (!field || !name) return;
    // The field holds a length byte and 31 characters: longer names keep their first 31.
    const uint8_t length = name[0] > 31 ? 31 : name[0];
    std::memset(field, 0, 32);
    field[0] = length;
    std::memcpy(field + 1, name + 1, length);
}

void Elem_SetName(NodeHeader* element, const FWString& name) {
    PStr counted[256];
    const uint32_t length = name.GetLength() > 255 ? 255 : name.GetLength();
    counted[0] = static_cast<uint8_t>(length);
    std::memcpy(counted + 1, name.GetText(), length);
    Elem_SetNameCounted(element, counted);
}

void Elem_GetNameCounted(const NodeHeader* element, PStr* out) {
    if (!out) return;
    out[0] = 0;
    if (const uint8_t* field = Common(element).name) std::memcpy(out, field, 1u + field[0]);
}

void Elem_GetName(const NodeHeader* element, FWString& out) {
    const uint8_t* field = Common(element).name;
    if (!field) {
        out.Set("");
        return;
    }
    char text[32];
    std::memcpy(text, field + 1, field[0]);
    text[field[0]] = '\0';
    out.Set(text);
}

void Elem_SetFlagWord(NodeHeader* element, uint32_t flags) {
    if (uint32_t* f = Common(element).flags) *f = flags;
}
uint32_t Elem_GetFlagWord(const NodeHeader* element) {
    const uint32_t* f = Common(element).flags;
    return f ? *f : 0;
}
void Elem_SetLabel(NodeHeader* element, int32_t label) {
    if (int32_t* l = Common(element).label) *l = label;
}
int32_t Elem_GetLabel(const NodeHeader* element) {
    const int32_t* l = Common(element).label;
    return l ? *l : 0;
}

void Elem_SetActive(NodeHeader* e, uint8_t on) { SetBit(e, kElemActive, on, 1, 4); }
bool Elem_IsActive(const NodeHeader* e) { return GetBit(e, kElemActive, 1, 4); }
void Elem_SetHidden(NodeHeader* e, uint8_t on) { SetBit(e, kElemHidden, on, 3, 4); }
bool Elem_IsHidden(const NodeHeader* e) {
    if (Node_GetCategory(e) == kCategorySmall && e) return true;
    return GetBit(e, kElemHidden, 4, 4);
}
void Elem_SetNoKeying(NodeHeader* e, uint8_t on) { SetBit(e, kElemNoKeying, on, 3, 4); }
bool Elem_IsNoKeying(const NodeHeader* e) { return GetBit(e, kElemNoKeying, 3, 4); }
void Elem_SetMarked(NodeHeader* e, uint8_t on) { SetBit(e, kElemMarked, on, 1, 4); }
bool Elem_IsMarked(const NodeHeader* e) { return GetBit(e, kElemMarked, 1, 4); }
void Elem_SetDuplicateMark(NodeHeader* e, uint8_t on) { SetBit(e, kElemDuplicateMark, on, 1, 4); }
bool Elem_IsDuplicateMark(const NodeHeader* e) { return GetBit(e, kElemDuplicateMark, 1, 4); }
void Elem_SetRemoving(NodeHeader* e, uint8_t on) { SetBit(e, kElemRemoving, on, 1, 4); }
bool Elem_IsRemoving(const NodeHeader* e) { return GetBit(e, kElemRemoving, 1, 4); }
void Elem_SetFlag19(NodeHeader* e, uint8_t on) { SetBit(e, kElemFlag19, on, 4, 4); }
bool Elem_GetFlag19(const NodeHeader* e) { return GetBit(e, kElemFlag19, 4, 4); }
void Elem_SetSavedRendered(NodeHeader* e, uint8_t on) { SetBit(e, kElemSavedRendered, on, 4, 4); }
bool Elem_GetSavedRendered(const NodeHeader* e) { return GetBit(e, kElemSavedRendered, 4, 4); }
void Elem_SetFlag21(NodeHeader* e, uint8_t on) { SetBit(e, kElemFlag21, on, 4, 4); }
bool Elem_GetFlag21(const NodeHeader* e) { return GetBit(e, kElemFlag21, 4, 4); }
void Elem_SetRendered(NodeHeader* e, uint8_t on) { SetBit(e, kElemRendered, on, 4, 4); }
bool Elem_IsRendered(const NodeHeader* e) {
    const int16_t c = Node_GetCategory(e);
    if (e && (c == kCategorySingleton || c == kCategoryPlain)) return true;
    return GetBit(e, kElemRendered, 4, 4);
}
void Elem_SetFlag30(NodeHeader* e, uint8_t on) { SetBit(e, kElemFlag30, on, 3, 4); }
bool Elem_GetFlag30(const NodeHeader* e) { return GetBit(e, kElemFlag30, 3, 4); }

void Elem_SetSelected(NodeHeader* e, uint8_t on) {
    if (e) Bits_SetInInt(&e->recordWord, 0, on ? 1 : 0, 1);
}
bool Elem_IsSelected(const NodeHeader* e) { return e && (e->recordWord & 1u); }

void Elem_InstallSceneAccess() {
    static const SceneElementAccess access{Elem_GetFlagWord, Elem_SetFlagWord, Elem_GetChannels, Elem_SetChannels,
                                           Elem_IsSelected};
    Scene_SetElementAccess(&access);
}

// ---- Blocks and matrices ----

void Elem_SetTransformParams(NodeHeader* e, const TransformParams* block) {
    if (ElementRecord* f = Elem_AsFull(e); f && block) f->transformParams = *block;
}
void Elem_GetTransformParams(const NodeHeader* e, TransformParams* out) {
    if (!out) return;
    if (const ElementRecord* f = Elem_AsFull(e)) *out = f->transformParams;
    else Link_InitParams(out);
}
void Elem_SetBlock200(NodeHeader* e, const LinkConstraint* block) {
    if (ElementRecord* f = Elem_AsFull(e); f && block) f->constraints = *block;
}
void Elem_GetBlock200(const NodeHeader* e, LinkConstraint* out) {
    if (!out) return;
    if (const ElementRecord* f = Elem_AsFull(e)) *out = f->constraints;
    else Cons_Init(out, 0);
}
void Elem_SetTransformRecord(NodeHeader* e, const TransformRecord* record) {
    if (ElementRecord* f = Elem_AsFull(e); f && record) f->transform = *record;
}
void Elem_GetTransformRecord(const NodeHeader* e, TransformRecord* out) {
    if (!out) return;
    if (const ElementRecord* f = Elem_AsFull(e)) *out = f->transform;
    else {
        std::memset(out, 0, sizeof *out);
        Xform_Init(out);
    }
}
void Elem_SetTransformMatrix(NodeHeader* e, const double m[4][4]) {
    if (ElementRecord* f = Elem_AsFull(e)) CopyMatrix(m, Xform_MatrixNumber(f->transform, 6));
}
void Elem_GetTransformMatrix(const NodeHeader* e, double out[4][4]) { GetMatrix(e, 6, out); }
bool Elem_GetAxisMatrix(const NodeHeader* e, double out[4][4]) {
    GetMatrix(e, 1, out);
    return !M3D_MatIsIdentity(out);
}
bool Elem_HasAxis(const NodeHeader* e) {
    double m[4][4];
    return Elem_GetAxisMatrix(e, m);
}
void Elem_GetXformMatrix2(const NodeHeader* e, double out[4][4]) { GetMatrix(e, 2, out); }
void Elem_GetXformMatrix3(const NodeHeader* e, double out[4][4]) { GetMatrix(e, 3, out); }
void Elem_GetXformMatrix5(const NodeHeader* e, double out[4][4]) { GetMatrix(e, 5, out); }
void Elem_GetXformMatrix7(const NodeHeader* e, double out[4][4]) { GetMatrix(e, 7, out); }

bool Elem_GetPlacementMatrix(const NodeHeader* e, double out[4][4]) {
    if (!e) return false;
    M3D_MatIdentity(out);
    if (const ElementRecord* f = Elem_AsFull(e)) {
        const double* p = f->transformParams.loff;
        M3D_MatTranslate(out, p[0], p[1], p[2]);
    }
    double m6[4][4];
    GetMatrix(e, 6, m6);
    M3D_MatMultiply(out, m6, out);
    return true;
}

void Elem_GetAxisTransformMatrix(const NodeHeader* e, double out[4][4]) {
    double axis[4][4], m6[4][4];
    GetMatrix(e, 1, axis);
    GetMatrix(e, 6, m6);
    M3D_MatMultiply(axis, m6, out);
}

void Elem_GetViewMatrix(const NodeHeader* e, double out[4][4]) {
    GetMatrix(e, 6, out);
    M3D_MatInvert(out, out);
    M3D_MatScale(out, 1, -1, 1);
}

void Elem_GetViewMatrix9(const NodeHeader* e, double out[4][4]) {
    GetMatrix(e, 9, out);
    M3D_MatInvert(out, out);
    M3D_MatScale(out, 1, -1, 1);
}

// ---- Owned lists and pointers ----

#define FULL_FIELD(Getter, Setter, Type, field)                                     \
    Type Getter(const NodeHeader* e) {                                              \
        const ElementRecord* f = Elem_AsFull(e);                                    \
        return f ? f->field : static_cast<Type>(0);                                 \
    }                                                                               \
    void Setter(NodeHeader* e, Type value) {                                        \
        if (ElementRecord* f = Elem_AsFull(e)) f->field = value;                    \
    }
FULL_FIELD(Elem_GetIntervalList1, Elem_SetIntervalList1, IntervalRecord*, attachList)
FULL_FIELD(Elem_GetIntervalList2, Elem_SetIntervalList2, IntervalRecord*, lookAtList)
FULL_FIELD(Elem_GetIntervalList3, Elem_SetIntervalList3, IntervalRecord*, autoRollList)
FULL_FIELD(Elem_GetDeformer, Elem_SetDeformer, void*, deformer)
FULL_FIELD(Elem_GetDeformCache, Elem_SetDeformCache, void*, deformCache)
FULL_FIELD(Elem_GetBlurDeformCache, Elem_SetBlurDeformCache, void*, blurDeformCache)
FULL_FIELD(Elem_GetChannelLayout, Elem_SetChannelLayoutWord, uint32_t, channelLayout)
FULL_FIELD(Elem_GetRotationOrder, Elem_SetRotationOrder, int32_t, rotationOrder)
#undef FULL_FIELD

// Small and full elements keep these lists under the same names.
#define LIST_FIELD(Getter, Setter, Type, field)                                     \
    Type Getter(const NodeHeader* e) {                                              \
        if (const ElementRecord* f = Elem_AsFull(e)) return f->field;               \
        if (const SmallElementRecord* s = Elem_AsSmall(e)) return s->field;         \
        return nullptr;                                                             \
    }                                                                               \
    void Setter(NodeHeader* e, Type value) {                                        \
        if (ElementRecord* f = Elem_AsFull(e)) f->field = value;                    \
        else if (SmallElementRecord* s = Elem_AsSmall(e)) s->field = value;         \
    }
LIST_FIELD(Elem_GetMorphs, Elem_SetMorphs, NodeHeader*, morphs)
LIST_FIELD(Elem_GetChannels, Elem_SetChannels, ChannelRecord*, channels)
LIST_FIELD(Elem_GetTextureMaps, Elem_SetTextureMaps, NodeHeader*, textureMaps)
#undef LIST_FIELD

// ---- Other fields of full elements ----

void Elem_UpdateChannelLayout(NodeHeader* e) {
    ElementRecord* f = Elem_AsFull(e);
    if (!f) return;
    int32_t fields[4] = {0, 0, 0, 0};
    for (ChannelRecord* c = Chan_IterFirst(f->channels); c; c = Chan_IterNext(c))
        for (const LayoutEntry& entry : kLayoutTable)
            if (entry.id == Chan_GetId(c)) fields[entry.group] = entry.value;
    Elem_SetChannelLayoutWord(e, uint32_t(fields[0]) | uint32_t(fields[1]) << 4 | uint32_t(fields[2]) << 8 |
                                     uint32_t(fields[3]) << 12);
}

bool Elem_ShowsMotionPath(const NodeHeader* e, int16_t which) {
    const ElementRecord* f = Elem_AsFull(e);
    if (!f || (which != 1 && which != 2)) return false;
    const int32_t field = Elem_LayoutField(f->channelLayout, which == 1 ? kLayoutPosition : kLayoutRotation);
    return (field == 1 || field == 2) && (f->displayFlags >> (which - 1) & 1u);
}

void Elem_SetShowMotionPath(NodeHeader* e, int16_t which, bool on) {
    ElementRecord* f = Elem_AsFull(e);
    if (!f || (which != 1 && which != 2)) return;
    Bits_SetInInt(&f->displayFlags, static_cast<int16_t>(which - 1), on ? 1 : 0, 1);
}

void Elem_GetModelLink(const NodeHeader* e, ModelLinkRecord** link, int32_t* w1, int32_t* w2, int32_t* w3) {
    const ElementRecord* f = Elem_AsFull(e);
    if (link) *link = f ? f->modelLink : nullptr;
    if (w1) *w1 = f ? f->modelWords[0] : 0;
    if (w2) *w2 = f ? f->modelWords[1] : 0;
    if (w3) *w3 = f ? f->modelWords[2] : 0;
}

void Elem_SetModelLink(NodeHeader* e, ModelLinkRecord* const* link, const int32_t* w1, const int32_t* w2,
                       const int32_t* w3) {
    ElementRecord* f = Elem_AsFull(e);
    if (!f) return;
    if (link) f->modelLink = *link;
    if (w1) f->modelWords[0] = *w1;
    if (w2) f->modelWords[1] = *w2;
    if (w3) f->modelWords[2] = *w3;
}

// ---- Queries ----

bool Elem_HasMorphs(const NodeHeader* e) { return Elem_GetMorphs(e) != nullptr; }

bool Elem_ModelHasMorphs(const NodeHeader* e) {
    const ElementRecord* f = Elem_AsFull(e);
    return f && f->modelLink && Elem_HasMorphs(f->modelLink->model);
}

bool Elem_HasActiveDeformer(const NodeHeader* e) {
    const ElementRecord* f = Elem_AsFull(e);
    return f && f->deformer && Deform_HasData(f->deformer);
}

NodeHeader* Elem_FindDeformerSource(const NodeHeader* e) {
    if (!Elem_AsFull(e) || !(Node_GetLinkFlags(e) >> kLinkInheritsDeformation & 1u)) return nullptr;
    // Bounded like every upward walk, so a damaged parent chain cannot hang the query.
    int32_t steps = 0;
    for (NodeHeader* a = Node_GetParent(e); a && steps < (1 << 22); a = Node_GetParent(a), ++steps) {
        if (Elem_HasActiveDeformer(a)) return a;
        if (!(Node_GetLinkFlags(a) >> kLinkInheritsDeformation & 1u)) return nullptr;
    }
    return nullptr;
}

bool Elem_HasInheritedDeformer(const NodeHeader* e) { return Elem_FindDeformerSource(e) != nullptr; }

bool Elem_IsHiddenInLayout(const NodeHeader* e) {
    if (!e) return false;
    if (!Elem_AsFull(e)) return (e->recordWord >> 1) & 1u;
    if (Node_GetLinkFlags(e) >> kLinkHiddenInLayout & 1u) return true;
    int32_t steps = 0;
    for (NodeHeader* a = Node_GetParent(e); a && steps < (1 << 22); a = Node_GetParent(a), ++steps)
        if (Node_GetLinkFlags(a) >> kLinkCollapsed & 1u) return true;
    return false;
}

bool Elem_IsCollapsed(const NodeHeader* e) {
    return Elem_AsFull(e) && (Node_GetLinkFlags(e) >> kLinkCollapsed & 1u) && Node_GetDescendantCount(e) > 0;
}
