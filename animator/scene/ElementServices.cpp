// Default services for element sub-records until their owners register their own.
#include "animator/scene/ElementServices.h"

#include <cassert>
#include <cstring>

namespace {

// Every new target starts with an empty name, whatever the caller passes.
NodeHeader* DefaultNewTarget(const uint8_t*, NodeHeader*, int32_t) {
    auto* target = new MorphTargetRecord{};
    Node_Init(&target->header, 18, kCategorySubRecord);
    target->count = 1;
    return &target->header;
}

void DefaultCopyTarget(const NodeHeader* source, NodeHeader* destination, NodeHeader*) {
    if (!source || !destination) return;
    auto* s = reinterpret_cast<const MorphTargetRecord*>(source);
    auto* d = reinterpret_cast<MorphTargetRecord*>(destination);
    std::memcpy(d->name, s->name, sizeof d->name);
    d->count = s->count;
    d->data = s->data;
}

void DefaultFreeTarget(NodeHeader* target) { delete reinterpret_cast<MorphTargetRecord*>(target); }

void DefaultFreeInstance(void** instance) {
    if (!instance) return;
    delete static_cast<DeformerInstance*>(*instance);
    *instance = nullptr;
}

void DefaultCopyInstance(const void* source, void** destination, NodeHeader*) {
    if (!source || !destination || !*destination) return;
    auto* copy = new DeformerInstance(*static_cast<const DeformerInstance*>(source));
    DefaultFreeInstance(destination);
    *destination = copy;
}

bool DefaultHasData(const void* instance) {
    return instance && static_cast<const DeformerInstance*>(instance)->deformation != nullptr;
}

const MorphServices kDefaultMorphs{DefaultNewTarget, DefaultCopyTarget, DefaultFreeTarget};
const DeformServices kDefaultDeform{DefaultFreeInstance, DefaultCopyInstance, DefaultHasData};

const MorphServices* gMorphs = &kDefaultMorphs;
const TexMapServices* gMaps = nullptr;
const DeformServices* gDeform = &kDefaultDeform;
int32_t gKeyNewElements = 1;

void AppendToList(NodeHeader** list, NodeHeader* record) {
    if (!list || !record) return;
    Node_ClearLinks(record);
    if (!*list) *list = record;
    else Node_InsertAfter(Node_GetLast(*list), record);
}

void FreeList(NodeHeader** list, void (*freeOne)(NodeHeader*)) {
    if (!list) return;
    NodeHeader* r = *list;
    while (r) {
        NodeHeader* next = r->next;
        freeOne(r);
        r = next;
    }
    *list = nullptr;
}

}  // namespace

void Morph_SetServices(const MorphServices* services) { gMorphs = services ? services : &kDefaultMorphs; }
NodeHeader* Morph_NewTarget(const uint8_t* name, NodeHeader* owner, int32_t flag) { return gMorphs->newTarget(name, owner, flag); }
void Morph_CopyTarget(const NodeHeader* source, NodeHeader* destination, NodeHeader* owner) {
    gMorphs->copyTarget(source, destination, owner);
}
void Morph_AppendTarget(NodeHeader** list, NodeHeader* target) { AppendToList(list, target); }
void Morph_FreeTargetList(NodeHeader** list) { FreeList(list, gMorphs->freeTarget); }

void Elem_SetTexMapServices(const TexMapServices* services) { gMaps = services; }

void Elem_CopyTexMapList(const NodeHeader* source, NodeHeader** destination, NodeHeader* owner) {
    if (!source || !destination) return;
    assert(gMaps && "texture maps exist but their services were never registered");
    if (!gMaps) return;
    for (const NodeHeader* t = source; t; t = t->next) AppendToList(destination, gMaps->copyMap(t, owner));
}

void Elem_FreeTexMapList(NodeHeader** list) {
    if (!list || !*list) return;
    assert(gMaps && "texture maps exist but their services were never registered");
    if (gMaps) FreeList(list, gMaps->freeMap);
}

NodeHeader* Elem_NewTexMap(NodeHeader* owner) { return gMaps ? gMaps->newMap(owner) : nullptr; }

void Elem_AppendTexMap(NodeHeader** list, NodeHeader* map) { AppendToList(list, map); }

void Deform_SetServices(const DeformServices* services) { gDeform = services ? services : &kDefaultDeform; }
void Deform_FreeInstance(void** instance) { gDeform->freeInstance(instance); }
void Deform_CopyInstance(const void* source, void** destination, NodeHeader* element) {
    gDeform->copyInstance(source, destination, element);
}
bool Deform_HasData(const void* instance) { return gDeform->hasData(instance); }

void Pref_SetKeyNewElements(int32_t value) { gKeyNewElements = value; }
int32_t Pref_KeyNewElements() { return gKeyNewElements; }
