// Element kind dispatch.
#include "animator/scene/ElementKinds.h"

#include <cstring>

#include "animator/scene/Hierarchy.h"

namespace {

constexpr int16_t kMaxKind = 24;
ElementKindFunctions gKinds[kMaxKind + 1] = {};

// Which kinds answer which operation; a kind outside the set gets the neutral answer even when it
// registered the function.
constexpr uint32_t Bit(int k) { return 1u << k; }
constexpr uint32_t kCreateKinds = Bit(1) | Bit(3) | Bit(4) | Bit(5) | Bit(6) | Bit(8) | Bit(10) | Bit(13) | Bit(16) | Bit(21);
constexpr uint32_t kCopyKinds = kCreateKinds & ~Bit(3);
constexpr uint32_t kActiveKinds = Bit(1) | Bit(4) | Bit(5) | Bit(6) | Bit(10) | Bit(21);
constexpr uint32_t kViewKinds = Bit(1) | Bit(4);
constexpr uint32_t kBuildKinds = Bit(5) | Bit(6) | Bit(10) | Bit(21);
constexpr uint32_t kDeformKinds = Bit(5) | Bit(6);
constexpr uint32_t kRowKinds = kCreateKinds & ~Bit(8);

const ElementKindFunctions* For(int16_t kind, uint32_t set) {
    if (kind < 1 || kind > kMaxKind || !(set & Bit(kind))) return nullptr;
    return &gKinds[kind];
}

int32_t RowIndex(const ElementKindFunctions* f, int32_t rowId) {
    if (!f || !f->layoutRows) return -1;
    for (int32_t i = 0; i < f->layoutRowCount; ++i)
        if (f->layoutRows[i] == rowId) return i;
    return -1;
}

bool BitSet(const uint8_t* set, int32_t index) { return set && (set[index / 8] >> (index % 8)) & 1; }

}  // namespace

void Elem_RegisterKindFunctions(int16_t kind, const ElementKindFunctions& functions) {
    if (kind >= 1 && kind <= kMaxKind) gKinds[kind] = functions;
}

void Elem_ClearKindFunctions() {
    for (ElementKindFunctions& f : gKinds) f = ElementKindFunctions{};
}

ElementKindFunctions Elem_GetKindFunctions(int16_t kind) {
    return kind >= 1 && kind <= kMaxKind ? gKinds[kind] : ElementKindFunctions{};
}

NodeHeader* Elem_Create(int16_t kind) { return Elem_CreateNamed(kind, nullptr); }

NodeHeader* Elem_CreateNamed(int16_t kind, const char* name) {
    const ElementKindFunctions* f = For(kind, kCreateKinds);
    if (!f || !f->create) return nullptr;
    return f->create(kind == kKindModel ? nullptr : name);
}

void Elem_Free(NodeHeader* element) {
    const ElementKindFunctions* f = For(Node_GetKind(element), kCreateKinds);
    if (f && f->free) f->free(element);
}

void Elem_Copy(const NodeHeader* source, NodeHeader* target) {
    const ElementKindFunctions* f = For(Node_GetKind(target), kCopyKinds);
    if (f && f->copy && source && Node_GetKind(source) == Node_GetKind(target)) f->copy(source, target);
}

bool Elem_IsActiveForKind(const NodeHeader* element) {
    const ElementKindFunctions* f = For(Node_GetKind(element), kActiveKinds);
    return f && f->isActive && f->isActive(element);
}

void Elem_RebuildTransform(NodeHeader* element) {
    const ElementKindFunctions* f = For(Node_GetKind(element), kActiveKinds);
    if (f && f->rebuildTransform) f->rebuildTransform(element);
}

void Elem_BuildViewTransform(NodeHeader* element, const double position[3], const double rotation[3], double roll) {
    const ElementKindFunctions* f = For(Node_GetKind(element), kViewKinds);
    if (f && f->buildViewTransform) f->buildViewTransform(element, position, rotation, roll);
}

void Elem_BuildTransform(NodeHeader* element, const double position[3], const double rotation[3],
                         const double scale[3], const double second[3]) {
    const ElementKindFunctions* f = For(Node_GetKind(element), kBuildKinds);
    if (f && f->buildTransform) f->buildTransform(element, position, rotation, scale, second);
}

int16_t Elem_UpdateDeformCaches(NodeHeader* element) {
    const ElementKindFunctions* f = For(Node_GetKind(element), kDeformKinds);
    if (f && f->updateDeformCaches) return f->updateDeformCaches(element);
    return Node_GetKind(element);
}

bool Elem_IsRotationDriven(const NodeHeader* element) {
    if (!element) return false;
    if (Node_GetAttachment(element, kAttachAimTarget)) return true;
    const ElementKindFunctions* ik = For(kKindIKHandle, kActiveKinds);
    for (const NodeHeader* e = element; e; e = Node_GetParent(e)) {
        if (Node_GetAttachment(e, kAttachChainStart)) return false;
        const NodeHeader* handle = Node_GetAttachment(e, kAttachChainEnd);
        if (handle && ik && ik->isSolvable && ik->dialogOption && !ik->isSolvable(handle) && ik->dialogOption(handle))
            return true;
    }
    return false;
}

bool Elem_IsPositionDriven(const NodeHeader*) { return false; }
bool Elem_IsExtraTransformDriven(const NodeHeader*) { return false; }

int32_t Elem_ChannelNameId(int16_t kind, int32_t channelId) {
    const ElementKindFunctions* f = For(kind, kRowKinds);
    return f && f->channelNameId ? f->channelNameId(channelId) : 0;
}

int32_t Elem_LayoutRowCount(int16_t kind) {
    const ElementKindFunctions* f = For(kind, kRowKinds);
    return f && f->layoutRows ? f->layoutRowCount : 0;
}

int32_t Elem_LayoutRowAt(int16_t kind, int32_t n) {
    if (n < 1 || n > Elem_LayoutRowCount(kind)) return 0;
    return For(kind, kRowKinds)->layoutRows[n - 1];
}

int32_t Elem_LayoutRowNameId(int16_t kind, int32_t rowId) {
    const ElementKindFunctions* f = For(kind, kRowKinds);
    return f && f->layoutRowNameId ? f->layoutRowNameId(rowId) : 0;
}

namespace {
int32_t RowBit(int16_t kind, int32_t index) {
    const ElementKindFunctions* f = For(kind, kRowKinds);
    return f && f->layoutRowBits ? f->layoutRowBits[index] : index;
}
}  // namespace

int32_t Elem_LayoutRowsShownCount(int16_t kind, const uint8_t* rowSet) {
    int32_t shown = 0;
    for (int32_t i = 0; i < Elem_LayoutRowCount(kind); ++i) shown += BitSet(rowSet, RowBit(kind, i)) ? 1 : 0;
    return shown;
}

int32_t Elem_LayoutFirstShownRow(int16_t kind, const uint8_t* rowSet) {
    for (int32_t i = 0; i < Elem_LayoutRowCount(kind); ++i)
        if (BitSet(rowSet, RowBit(kind, i))) return Elem_LayoutRowAt(kind, i + 1);
    return 0;
}

bool Elem_LayoutRowShown(int16_t kind, const uint8_t* rowSet, int32_t rowId) {
    const int32_t index = RowIndex(For(kind, kRowKinds), rowId);
    return index >= 0 && BitSet(rowSet, RowBit(kind, index));
}

void Elem_SetLayoutRowShown(int16_t kind, uint8_t* rowSet, int32_t rowId, bool shown) {
    const int32_t index = RowIndex(For(kind, kRowKinds), rowId);
    if (index < 0 || !rowSet) return;
    const int32_t b = RowBit(kind, index);
    const uint8_t bit = uint8_t(1u << (b % 8));
    rowSet[b / 8] = shown ? uint8_t(rowSet[b / 8] | bit) : uint8_t(rowSet[b / 8] & ~bit);
}

bool Elem_IsLayoutSpecialRow(int16_t kind, int32_t rowId) {
    switch (kind) {
    case kKindCamera:
    case kKindLight: return rowId >= 12 && rowId <= 14;
    case kKindGroup:
    case kKindEffector:
    case kKindSmoke:
    case kKindIKHandle: return rowId >= 12 && rowId <= 15;
    default: return false;
    }
}

// ---- Links and placement ----

namespace {
const ElementKindFunctions* Of(const NodeHeader* element, int16_t kind) {
    return Node_GetKind(element) == kind ? For(kind, Bit(kind)) : nullptr;
}
}  // namespace

NodeHeader* IKHandle_GetStartElement(const NodeHeader* h) {
    const ElementKindFunctions* f = Of(h, kKindIKHandle);
    return f && f->ikStartElement ? f->ikStartElement(h) : nullptr;
}
void IKHandle_UpdateRebuildFlag(NodeHeader* h) {
    if (const ElementKindFunctions* f = Of(h, kKindIKHandle); f && f->ikUpdateRebuildFlag) f->ikUpdateRebuildFlag(h);
}
bool IKHandle_RebuildChain(NodeHeader* h) {
    const ElementKindFunctions* f = Of(h, kKindIKHandle);
    return f && f->ikRebuildChain && f->ikRebuildChain(h);
}
bool IKHandle_IsSolvable(const NodeHeader* h) {
    const ElementKindFunctions* f = Of(h, kKindIKHandle);
    return f && f->isSolvable && f->isSolvable(h);
}
void IKHandle_ClearEnabled(NodeHeader* h) {
    if (const ElementKindFunctions* f = Of(h, kKindIKHandle); f && f->ikClearEnabled) f->ikClearEnabled(h);
}
void IKHandle_SnapToEnd(NodeHeader* h) {
    if (const ElementKindFunctions* f = Of(h, kKindIKHandle); f && f->ikSnapToEnd) f->ikSnapToEnd(h);
}
int32_t Group_GetLinkMode(const NodeHeader* g) {
    const ElementKindFunctions* f = Of(g, kKindGroup);
    return f && f->groupLinkMode ? f->groupLinkMode(g) : 0;
}
bool Group_ModelPlugInFlag2(const NodeHeader* g) {
    const ElementKindFunctions* f = Of(g, kKindGroup);
    return f && f->modelPlugInFlag2 && f->modelPlugInFlag2(g);
}
void Light_UpdateRenderRecord(NodeHeader* l) {
    if (const ElementKindFunctions* f = Of(l, kKindLight); f && f->updateRenderRecord) f->updateRenderRecord(l);
}
NodeHeader* Light_ParameterSource(const NodeHeader* l) {
    const ElementKindFunctions* f = Of(l, kKindLight);
    return f && f->parameterSource ? f->parameterSource(l) : nullptr;
}
int32_t Light_GetType(const NodeHeader* l) {
    const ElementKindFunctions* f = Of(l, kKindLight);
    return f && f->lightType ? f->lightType(l) : 0;
}
bool Elem_GetExtentBox(const NodeHeader* e, double first[3], double last[3]) {
    const int16_t kind = Node_GetKind(e);
    switch (kind) {
    case kKindCamera: case kKindLight: case kKindIKHandle: case kKindFurther:
        for (int i = 0; i < 3; ++i) {
            first[i] = -0.5;
            last[i] = 0.5;
        }
        return true;
    case kKindGroup: case kKindEffector: case kKindSmoke: {
        const ElementKindFunctions* f = For(kind, Bit(kind));
        return f && f->extentBox && f->extentBox(e, first, last);
    }
    default: return false;
    }
}
