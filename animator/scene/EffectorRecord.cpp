// The effector element's record.
#include "animator/scene/EffectorRecord.h"

#include <algorithm>
#include <cstring>

#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/TimeIntervals.h"

namespace {

NodeHeader* CreateEffector(const char* name) {
    auto* e = new EffectorElementRecord{};
    AttachmentMap_Construct(&e->full.head.hierarchy.attachments);
    Elem_InitFull(&e->full, kKindEffector);
    e->full.rotationOrder = 5;
    e->type = 1;
    e->boxFlag = 1;
    for (int i = 0; i < 3; ++i) {
        e->boxSize[i] = 100.0;
        e->boxOrigin[i] = -50.0;
    }
    e->direction[2] = 1.0;
    e->options1 = 0x80000001u;
    e->colour1 = 0x7F7F7FFFu;
    e->colour2 = 0xFFFFFFFFu;
    e->modeWord = 1;
    Effector_UpdateBox(&e->full.head.header);
    if (name) {
        const size_t n = std::min<size_t>(std::strlen(name), 31);
        e->full.head.name[0] = uint8_t(n);
        std::memcpy(e->full.head.name + 1, name, n);
    }
    return &e->full.head.header;
}

void FreeEffector(NodeHeader* element) {
    EffectorElementRecord* e = Effector_AsRecord(element);
    if (!e) return;
    Elem_FreeLists(element);
    Ivl_FreeList(&e->full.savedAttachList);
    Ivl_FreeList(&e->full.savedLookAtList);
    Ivl_FreeList(&e->full.savedAutoRollList);
    delete e->full.savedTransform;
    AttachmentMap_Free(&e->full.head.hierarchy.attachments);
    delete e;
}

void CopyEffector(const NodeHeader* source, NodeHeader* target) {
    const EffectorElementRecord* s = Effector_AsRecord(source);
    EffectorElementRecord* d = Effector_AsRecord(target);
    if (!s || !d || s == d) return;
    Elem_CopyCommon(source, target);
    const ElementRecord common = d->full;
    *d = *s;
    d->full = common;
}

}  // namespace

void Effector_RegisterRecordKind() {
    ElementKindFunctions f = Elem_GetKindFunctions(kKindEffector);
    f.create = CreateEffector;
    f.free = FreeEffector;
    f.copy = CopyEffector;
    Elem_RegisterKindFunctions(kKindEffector, f);
}

EffectorElementRecord* Effector_AsRecord(NodeHeader* element) {
    if (!element || Node_GetKind(element) != kKindEffector || Node_GetCategory(element) != kCategoryFull) return nullptr;
    if (Elem_GetKindFunctions(kKindEffector).free != FreeEffector) return nullptr;
    return reinterpret_cast<EffectorElementRecord*>(element);
}

const EffectorElementRecord* Effector_AsRecord(const NodeHeader* element) {
    return Effector_AsRecord(const_cast<NodeHeader*>(element));
}

void Effector_UpdateBox(NodeHeader* effector) {
    EffectorElementRecord* e = Effector_AsRecord(effector);
    if (!e) return;
    for (int i = 0; i < 3; ++i) {
        e->box[i] = e->boxOrigin[i];
        e->box[i + 3] = e->boxOrigin[i] + e->boxSize[i];
    }
}

int16_t Effector_GetType(const NodeHeader* effector) {
    const EffectorElementRecord* e = Effector_AsRecord(effector);
    return e ? e->type : 0;
}

void Effector_SetInteractionMode(NodeHeader* effector, int16_t type) {
    if (EffectorElementRecord* e = Effector_AsRecord(effector)) e->type = type;
}

EffectorIconSettings& Effector_IconSettings() {
    static EffectorIconSettings settings;
    return settings;
}
