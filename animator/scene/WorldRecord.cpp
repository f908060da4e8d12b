// The world element's record.
#include "animator/scene/WorldRecord.h"

#include <algorithm>
#include <cstring>

#include "animator/scene/ElementKinds.h"

namespace {

NodeHeader* CreateWorld(const char* name) {
    auto* w = new WorldElementRecord{};
    Elem_InitSmall(&w->small, kKindWorld);
    if (name) {
        const size_t n = std::min<size_t>(std::strlen(name), 31);
        w->small.name[0] = uint8_t(n);
        std::memcpy(w->small.name + 1, name, n);
    }
    return &w->small.header;
}

void FreeWorld(NodeHeader* e) {
    WorldElementRecord* w = World_AsRecord(e);
    if (!w) return;
    Elem_FreeLists(e);
    delete w;
}

void CopyWorld(const NodeHeader* source, NodeHeader* target) {
    const WorldElementRecord* s = World_AsRecord(source);
    WorldElementRecord* d = World_AsRecord(target);
    if (!s || !d || s == d) return;
    Elem_CopyCommon(source, target);
    d->optionFlags = s->optionFlags;
    d->fopt = s->fopt;
    d->fmde = s->fmde;
}

}  // namespace

void World_RegisterRecordKind() {
    ElementKindFunctions f = Elem_GetKindFunctions(kKindWorld);
    f.create = CreateWorld;
    f.free = FreeWorld;
    f.copy = CopyWorld;
    Elem_RegisterKindFunctions(kKindWorld, f);
}

WorldElementRecord* World_AsRecord(NodeHeader* element) {
    if (!element || Node_GetKind(element) != kKindWorld || Node_GetCategory(element) != kCategorySmall) return nullptr;
    if (Elem_GetKindFunctions(kKindWorld).free != FreeWorld) return nullptr;
    return reinterpret_cast<WorldElementRecord*>(element);
}

const WorldElementRecord* World_AsRecord(const NodeHeader* element) {
    return World_AsRecord(const_cast<NodeHeader*>(element));
}
