// Element records: initialisers, kind chains, freeing and copying of the owned lists.
#include "animator/scene/ElementRecord.h"

#include <cstring>
#include <utility>

#include "animator/scene/CameraRecord.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementServices.h"
#include "animator/scene/LightRecord.h"
#include "util/StringLists.h"

namespace {

// Kind chain links sit at the same place in plain and small records, after the hierarchy in full ones.
NodeHeader** KindLinks(NodeHeader* element) {
    if (ElementRecord* full = Elem_AsFull(element)) return &full->prevOfKind;
    if (PlainElementRecord* plain = Elem_AsPlain(element)) return &plain->prevOfKind;
    if (SmallElementRecord* small = Elem_AsSmall(element)) return &small->prevOfKind;
    return nullptr;
}

void InitNoKeying(NodeHeader* element) { Elem_SetNoKeying(element, Pref_KeyNewElements() == 0); }

// Morph targets and texture maps of the source, copied in order into the destination's lists.
void CopySubRecords(const NodeHeader* sourceMorphs, const NodeHeader* sourceMaps, NodeHeader* destination,
                    NodeHeader** morphs, NodeHeader** maps) {
    for (const NodeHeader* m = sourceMorphs; m; m = m->next) {
        NodeHeader* target = Morph_NewTarget(nullptr, nullptr, 0);
        Morph_CopyTarget(m, target, destination);
        Morph_AppendTarget(morphs, target);
    }
    Elem_CopyTexMapList(sourceMaps, maps, destination);
}

template <int16_t Kind>
NodeHeader* CreateOfKind(const char* name) {
    NodeHeader* e = Elem_CreateRecord(Kind);
    if (e && name) Elem_SetName(e, FWStr<255>(name));
    return e;
}

void FreeOfKind(NodeHeader* element) { Elem_FreeRecord(&element); }

// The target exists already: its own lists go before the source's copies take their place.
void CopyOfKind(const NodeHeader* source, NodeHeader* target) {
    Elem_FreeLists(target);
    Elem_CopyCommon(source, target);
}

template <int16_t Kind>
void RegisterKind() {
    ElementKindFunctions functions{};
    functions.create = CreateOfKind<Kind>;
    functions.free = FreeOfKind;
    functions.copy = CopyOfKind;
    Elem_RegisterKindFunctions(Kind, functions);
}

template <int16_t... Kinds>
void RegisterKinds(std::integer_sequence<int16_t, Kinds...>) {
    (RegisterKind<Kinds>(), ...);
}

}  // namespace

PlainElementRecord* Elem_AsPlain(NodeHeader* element) {
    const int16_t c = Node_GetCategory(element);
    return (c == kCategorySingleton || c == kCategoryPlain) ? reinterpret_cast<PlainElementRecord*>(element) : nullptr;
}
SmallElementRecord* Elem_AsSmall(NodeHeader* element) {
    return Node_GetCategory(element) == kCategorySmall ? reinterpret_cast<SmallElementRecord*>(element) : nullptr;
}
ElementRecord* Elem_AsFull(NodeHeader* element) {
    return Node_GetCategory(element) == kCategoryFull ? reinterpret_cast<ElementRecord*>(element) : nullptr;
}
const PlainElementRecord* Elem_AsPlain(const NodeHeader* e) { return Elem_AsPlain(const_cast<NodeHeader*>(e)); }
const SmallElementRecord* Elem_AsSmall(const NodeHeader* e) { return Elem_AsSmall(const_cast<NodeHeader*>(e)); }
const ElementRecord* Elem_AsFull(const NodeHeader* e) { return Elem_AsFull(const_cast<NodeHeader*>(e)); }

bool Elem_IsElement(const NodeHeader* element) {
    const int16_t c = Node_GetCategory(element);
    return c >= kCategorySingleton && c <= kCategoryFull;
}

void Elem_InitPlain(PlainElementRecord* record, int16_t kind) {
    if (!record) return;
    Node_Init(&record->header, kind, kCategoryPlain);
    record->header.recordWord = 0;
    record->prevOfKind = record->nextOfKind = nullptr;
    std::memset(record->name, 0, sizeof record->name);
    record->flags = 1;
    record->label = 0;
}

void Elem_InitSmall(SmallElementRecord* record, int16_t kind) {
    if (!record) return;
    Node_Init(&record->header, kind, kCategorySmall);
    record->header.recordWord = 0;
    record->prevOfKind = record->nextOfKind = nullptr;
    std::memset(record->name, 0, sizeof record->name);
    record->flags = 1;
    record->label = 0;
    record->channels = nullptr;
    record->textureMaps = nullptr;
    record->morphs = nullptr;
    InitNoKeying(&record->header);
}

void Elem_InitFull(ElementRecord* record, int16_t kind) {
    if (!record) return;
    Node_InitFull(&record->head.header, kind);
    record->head.header.recordWord = 0;
    record->prevOfKind = record->nextOfKind = nullptr;
    std::memset(record->head.name, 0, sizeof record->head.name);
    record->head.flags = 1;
    record->head.label = 0;
    Link_InitParams(&record->transformParams);
    Cons_Init(&record->constraints, 0);
    Xform_Init(&record->transform);
    record->attachList = record->lookAtList = record->autoRollList = nullptr;
    record->savedParent = nullptr;
    record->savedTransform = nullptr;
    record->savedAttachList = record->savedLookAtList = record->savedAutoRollList = nullptr;
    record->morphs = nullptr;
    record->deformer = nullptr;
    record->deformCache = record->blurDeformCache = nullptr;
    record->channelLayout = 0;
    record->channels = nullptr;
    record->rotationOrder = 0;
    record->displayFlags = 0;
    record->modelLink = nullptr;
    record->modelWords[0] = record->modelWords[1] = record->modelWords[2] = 0;
    record->textureMaps = nullptr;
    InitNoKeying(&record->head.header);
}

NodeHeader* Elem_GetNextOfKind(const NodeHeader* element) {
    NodeHeader** links = KindLinks(const_cast<NodeHeader*>(element));
    return links ? links[1] : nullptr;
}

NodeHeader* Elem_GetPrevOfKind(const NodeHeader* element) {
    NodeHeader** links = KindLinks(const_cast<NodeHeader*>(element));
    return links ? links[0] : nullptr;
}

void Elem_SetKindLinks(NodeHeader* element, NodeHeader* previous, NodeHeader* next) {
    if (NodeHeader** links = KindLinks(element)) {
        links[0] = previous;
        links[1] = next;
    }
}

void Elem_FreeLists(NodeHeader* element) {
    if (SmallElementRecord* small = Elem_AsSmall(element)) {
        Morph_FreeTargetList(&small->morphs);
        Elem_FreeTexMapList(&small->textureMaps);
        Elem_FreeChannelList(&small->channels);
    } else if (ElementRecord* full = Elem_AsFull(element)) {
        Ivl_FreeList(&full->attachList);
        Ivl_FreeList(&full->lookAtList);
        Ivl_FreeList(&full->autoRollList);
        Morph_FreeTargetList(&full->morphs);
        Deform_FreeInstance(&full->deformer);
        Elem_FreeTexMapList(&full->textureMaps);
        Elem_FreeChannelList(&full->channels);
    }
}

void Elem_CopyChannels(ChannelRecord* source, ChannelRecord** destination, NodeHeader* element) {
    if (!destination) return;
    Chan_CopyList(source, destination, element);
    StringList* names = StringList_Shared();
    if (!names) return;
    for (ChannelRecord* c = *destination; c; c = Chan_GetNext(c)) {
        if (c->nameIndex >= 0) continue;
        FWStr<255> name;
        names->GetString(c->nameIndex, name);
        c->nameIndex = static_cast<int16_t>(-names->AddString(name));
    }
}

void Elem_CopyCommon(const NodeHeader* source, NodeHeader* destination) {
    if (!source || !destination || !Elem_IsElement(source)) return;
    if (const PlainElementRecord* s = Elem_AsPlain(source)) {
        PlainElementRecord* d = Elem_AsPlain(destination);
        if (!d) return;
        std::memcpy(d->name, s->name, sizeof d->name);
        d->flags = s->flags;
        d->label = s->label;
    } else if (const SmallElementRecord* s = Elem_AsSmall(source)) {
        SmallElementRecord* d = Elem_AsSmall(destination);
        if (!d) return;
        std::memcpy(d->name, s->name, sizeof d->name);
        d->flags = s->flags;
        d->label = s->label;
        CopySubRecords(s->morphs, s->textureMaps, destination, &d->morphs, &d->textureMaps);
        Elem_CopyChannels(s->channels, &d->channels, destination);
    } else if (const ElementRecord* s = Elem_AsFull(source)) {
        ElementRecord* d = Elem_AsFull(destination);
        if (!d) return;
        d->head.hierarchy.linkFlags = s->head.hierarchy.linkFlags;
        d->head.hierarchy.parent = s->head.hierarchy.parent;
        std::memcpy(d->head.name, s->head.name, sizeof d->head.name);
        d->head.flags = s->head.flags;
        d->head.label = s->head.label;
        d->channelLayout = s->channelLayout;
        d->transformParams = s->transformParams;
        d->constraints = s->constraints;
        d->transform = s->transform;
        Ivl_CopyList(s->attachList, &d->attachList, kAttachList);
        Ivl_CopyList(s->lookAtList, &d->lookAtList, kLookAtList);
        Ivl_CopyList(s->autoRollList, &d->autoRollList, kAutoRollList);
        CopySubRecords(s->morphs, s->textureMaps, destination, &d->morphs, &d->textureMaps);
        Deform_CopyInstance(s->deformer, &d->deformer, destination);
        Elem_CopyChannels(s->channels, &d->channels, destination);
        d->rotationOrder = s->rotationOrder;
        d->displayFlags = s->displayFlags;
        d->modelLink = s->modelLink;
        std::memcpy(d->modelWords, s->modelWords, sizeof d->modelWords);
    }
}

void Elem_RegisterRecordKinds() {
    RegisterKinds(std::integer_sequence<int16_t, kKindModel, kKindGroup, kKindEffector, kKindSound, kKindSmoke,
                                        kKindWorld, kKindMaterial, kKindIKHandle>{});
    Camera_RegisterRecordKind();
    Light_RegisterRecordKind();
}

int16_t Elem_CategoryOfKind(int16_t kind) {
    switch (kind) {
    case kKindSingleton: return kCategorySingleton;
    case kKindSound: return kCategoryPlain;
    case kKindModel: case kKindWorld: case kKindMaterial: return kCategorySmall;
    case kKindCamera: case kKindLight: case kKindGroup: case kKindEffector: case kKindSmoke: case kKindIKHandle:
        return kCategoryFull;
    default: return 0;
    }
}

NodeHeader* Elem_CreateRecord(int16_t kind) {
    switch (Elem_CategoryOfKind(kind)) {
    case kCategorySingleton:
    case kCategoryPlain: {
        auto* e = new PlainElementRecord{};
        Elem_InitPlain(e, kind);
        if (kind == kKindSingleton) Node_SetKind(&e->header, kind, kCategorySingleton);
        return &e->header;
    }
    case kCategorySmall: {
        auto* e = new SmallElementRecord{};
        Elem_InitSmall(e, kind);
        return &e->header;
    }
    case kCategoryFull: {
        // Cameras and lights carry fields of their own after the full element.
        if (kind == kKindCamera) return &Camera_NewRecord()->full.head.header;
        if (kind == kKindLight) return &Light_NewRecord()->full.head.header;
        auto* e = new ElementRecord{};
        AttachmentMap_Construct(&e->head.hierarchy.attachments);
        Elem_InitFull(e, kind);
        if (kind == kKindCamera) e->rotationOrder = 14;
        if (kind == kKindGroup || kind == kKindSmoke) e->rotationOrder = 5;
        return &e->head.header;
    }
    default: return nullptr;
    }
}

NodeHeader* Elem_CopyRecord(const NodeHeader* source) {
    if (!Elem_IsElement(source)) return nullptr;
    NodeHeader* copy = Elem_CreateRecord(Node_GetKind(source));
    try {
        Elem_CopyCommon(source, copy);
    } catch (...) {
        Elem_FreeRecord(&copy);
        throw;
    }
    return copy;
}

void Elem_FreeRecord(NodeHeader** element) {
    if (!element || !*element) return;
    NodeHeader* e = *element;
    if (Camera_AsRecord(e) || Light_AsRecord(e)) {
        if (Camera_AsRecord(e)) Camera_FreeRecord(e);
        else Light_FreeRecord(e);
        *element = nullptr;
        return;
    }
    Elem_FreeLists(e);
    if (PlainElementRecord* plain = Elem_AsPlain(e)) delete plain;
    else if (SmallElementRecord* small = Elem_AsSmall(e)) delete small;
    else if (ElementRecord* full = Elem_AsFull(e)) {
        Ivl_FreeList(&full->savedAttachList);
        Ivl_FreeList(&full->savedLookAtList);
        Ivl_FreeList(&full->savedAutoRollList);
        delete full->savedTransform;
        AttachmentMap_Free(&full->head.hierarchy.attachments);
        delete full;
    }
    *element = nullptr;
}
