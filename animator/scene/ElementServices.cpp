// Default services for element sub-records until their owners register their own.
#include "animator/scene/ElementServices.h"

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

NodeHeader* DefaultNewMap(NodeHeader* owner) {
    auto* map = new TexMapRecord{};
    Node_Init(&map->header, 12, kCategorySubRecord);
    map->owner = owner;
    return &map->header;
}

void DefaultCopySettings(const NodeHeader* source, NodeHeader* destination) {
    if (!source || !destination) return;
    auto* s = reinterpret_cast<const TexMapRecord*>(source);
    auto* d = reinterpret_cast<TexMapRecord*>(destination);
    std::memcpy(d->settings, s->settings, sizeof d->settings);
    std::memcpy(d->vector, s->vector, sizeof d->vector);
}

void DefaultFreeMap(NodeHeader* map) { delete reinterpret_cast<TexMapRecord*>(map); }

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
const TexMapServices kDefaultMaps{DefaultNewMap, DefaultCopySettings, DefaultFreeMap};
const DeformServices kDefaultDeform{DefaultFreeInstance, DefaultCopyInstance, DefaultHasData};

const MorphServices* gMorphs = &kDefaultMorphs;
const TexMapServices* gMaps = &kDefaultMaps;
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

void TexMap_SetServices(const TexMapServices* services) { gMaps = services ? services : &kDefaultMaps; }
NodeHeader* TexMap_New(NodeHeader* owner) { return gMaps->newMap(owner); }
void TexMap_CopySettings(const NodeHeader* source, NodeHeader* destination) { gMaps->copySettings(source, destination); }
void TexMap_Append(NodeHeader** list, NodeHeader* map) { AppendToList(list, map); }
void TexMap_FreeList(NodeHeader** list) { FreeList(list, gMaps->freeMap); }

void Deform_SetServices(const DeformServices* services) { gDeform = services ? services : &kDefaultDeform; }
void Deform_FreeInstance(void** instance) { gDeform->freeInstance(instance); }
void Deform_CopyInstance(const void* source, void** destination, NodeHeader* element) {
    gDeform->copyInstance(source, destination, element);
}
bool Deform_HasData(const void* instance) { return gDeform->hasData(instance); }

void Pref_SetKeyNewElements(int32_t value) { gKeyNewElements = value; }
int32_t Pref_KeyNewElements() { return gKeyNewElements; }
