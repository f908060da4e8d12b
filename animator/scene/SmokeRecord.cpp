// The smoke element's record.
#include "animator/scene/SmokeRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/TimeIntervals.h"

namespace {

NodeHeader* CreateSmoke(const char* name) {
    auto* s = new SmokeElementRecord{};
    AttachmentMap_Construct(&s->full.head.hierarchy.attachments);
    Elem_InitFull(&s->full, kKindSmoke);
    s->full.rotationOrder = 5;
    const double low[3] = {-50, -50, -50}, high[3] = {50, 50, 50};
    Smoke_SetBox(&s->full.head.header, low, high);
    if (name) {
        const size_t n = std::min<size_t>(std::strlen(name), 31);
        s->full.head.name[0] = uint8_t(n);
        std::memcpy(s->full.head.name + 1, name, n);
    }
    return &s->full.head.header;
}

void FreeSmoke(NodeHeader* e) {
    SmokeElementRecord* s = Smoke_AsRecord(e);
    if (!s) return;
    Elem_FreeLists(e);
    Ivl_FreeList(&s->full.savedAttachList);
    Ivl_FreeList(&s->full.savedLookAtList);
    Ivl_FreeList(&s->full.savedAutoRollList);
    delete s->full.savedTransform;
    AttachmentMap_Free(&s->full.head.hierarchy.attachments);
    delete s;
}

void CopySmoke(const NodeHeader* source, NodeHeader* target) {
    const SmokeElementRecord* s = Smoke_AsRecord(source);
    SmokeElementRecord* d = Smoke_AsRecord(target);
    if (!s || !d || s == d) return;
    Elem_CopyCommon(source, target);
    d->smokeFlag = s->smokeFlag;
    d->ownFlags = s->ownFlags;
    std::memcpy(d->box, s->box, sizeof d->box);
    std::memcpy(d->size, s->size, sizeof d->size);
    std::memcpy(d->display, s->display, sizeof d->display);
    d->displayFlags = s->displayFlags;
}

}  // namespace

void Smoke_RegisterRecordKind() {
    ElementKindFunctions f = Elem_GetKindFunctions(kKindSmoke);
    f.create = CreateSmoke;
    f.free = FreeSmoke;
    f.copy = CopySmoke;
    Elem_RegisterKindFunctions(kKindSmoke, f);
}

SmokeElementRecord* Smoke_AsRecord(NodeHeader* element) {
    if (!element || Node_GetKind(element) != kKindSmoke || Node_GetCategory(element) != kCategoryFull) return nullptr;
    if (Elem_GetKindFunctions(kKindSmoke).free != FreeSmoke) return nullptr;
    return reinterpret_cast<SmokeElementRecord*>(element);
}

const SmokeElementRecord* Smoke_AsRecord(const NodeHeader* element) {
    return Smoke_AsRecord(const_cast<NodeHeader*>(element));
}

void Smoke_SetBox(NodeHeader* smoke, const double first[3], const double second[3]) {
    SmokeElementRecord* s = Smoke_AsRecord(smoke);
    if (!s) return;
    for (int i = 0; i < 3; ++i) {
        s->box[i] = std::min(first[i], second[i]);
        s->box[i + 3] = std::max(first[i], second[i]);
        s->size[i] = std::fabs(second[i] - first[i]);
    }
}
