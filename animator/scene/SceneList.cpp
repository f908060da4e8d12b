// The scene list, its per-kind index, kind-order table and scene stack.
#include "animator/scene/SceneList.h"

#include <algorithm>

#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"

namespace {

SceneList gScene;
std::vector<SceneList> gStack;

uint32_t DefaultGetFlags(const NodeHeader* e) {
    if (Node_GetCategory(e) != kCategoryFull) return 0;
    return reinterpret_cast<const FullElementHead*>(e)->flags;
}
void DefaultSetFlags(NodeHeader* e, uint32_t flags) {
    if (Node_GetCategory(e) == kCategoryFull) reinterpret_cast<FullElementHead*>(e)->flags = flags;
}
ChannelRecord* DefaultGetChannels(const NodeHeader*) { return nullptr; }
void DefaultSetChannels(NodeHeader*, ChannelRecord*) {}
bool DefaultIsSelected(const NodeHeader* e) { return (Node_GetRecordWord(e) & 1u) != 0; }

const SceneElementAccess kDefaultAccess{DefaultGetFlags, DefaultSetFlags, DefaultGetChannels, DefaultSetChannels,
                                          DefaultIsSelected};
SceneElementAccess gAccess = kDefaultAccess;

KindIndexEntry* EntryOf(int32_t kind) {
    for (KindIndexEntry& entry : gScene.kinds)
        if (entry.kind == kind) return &entry;
    return nullptr;
}

int32_t KindOf(const NodeHeader* e) { return Node_GetKind(e); }

void EmptyScene() {
    gScene.first = gScene.last = nullptr;
    for (KindIndexEntry& entry : gScene.kinds) entry.chain.clear();
}

void LinkAfter(NodeHeader* after, NodeHeader* e) {
    e->previous = after;
    e->next = after->next;
    if (after->next) after->next->previous = e;
    after->next = e;
    if (gScene.last == after) gScene.last = e;
}

void LinkAtHead(NodeHeader* e) {
    e->previous = nullptr;
    e->next = gScene.first;
    if (gScene.first) gScene.first->previous = e;
    gScene.first = e;
    if (!gScene.last) gScene.last = e;
}

void LinkByKindOrder(NodeHeader* e) {
    const int32_t order = Scene_KindOrder(KindOf(e));
    for (NodeHeader* p = gScene.last; p; p = p->previous)
        if (Scene_KindOrder(KindOf(p)) < order) {
            LinkAfter(p, e);
            return;
        }
    LinkAtHead(e);
}

void LinkIntoList(NodeHeader* e, int32_t position) {
    if (!gScene.first) {
        e->previous = e->next = nullptr;
        gScene.first = gScene.last = e;
        return;
    }
    if (position == kSceneAtHead) {
        LinkAtHead(e);
        return;
    }
    if (position == kSceneAtTail) {
        LinkAfter(gScene.last, e);
        return;
    }
    if (position == kSceneByKind) {
        for (NodeHeader* p = gScene.last; p; p = p->previous)
            if (KindOf(p) == KindOf(e)) {
                LinkAfter(p, e);
                return;
            }
        LinkByKindOrder(e);
        return;
    }
    if (position <= Scene_Count()) {
        LinkAfter(Scene_GetNth(position), e);
        return;
    }
    LinkByKindOrder(e);
}

NodeHeader* FindCategory(NodeHeader* from, bool forward, bool (*test)(const NodeHeader*)) {
    for (NodeHeader* p = from; p; p = forward ? p->next : p->previous)
        if (test(p)) return p;
    return nullptr;
}

bool IsFull(const NodeHeader* e) { return Node_GetCategory(e) == kCategoryFull; }
bool HasChannels(const NodeHeader* e) {
    const int16_t c = Node_GetCategory(e);
    return c == kCategoryFull || c == kCategorySmall;
}

}  // namespace

void Scene_SetElementAccess(const SceneElementAccess* access) { gAccess = access ? *access : kDefaultAccess; }
uint32_t Scene_ElementFlags(const NodeHeader* e) { return e ? gAccess.getFlags(e) : 0; }
void Scene_SetElementFlags(NodeHeader* e, uint32_t flags) {
    if (e) gAccess.setFlags(e, flags);
}
ChannelRecord* Scene_ElementChannels(const NodeHeader* e) { return e ? gAccess.getChannels(e) : nullptr; }
void Scene_SetElementChannels(NodeHeader* e, ChannelRecord* list) {
    if (e) gAccess.setChannels(e, list);
}

bool Scene_ElementIsSelected(const NodeHeader* e) { return e && gAccess.isSelected(e); }

SceneList& Scene_Current() { return gScene; }

int32_t Scene_RegisterKind(int32_t kind) {
    if (!EntryOf(kind)) gScene.kinds.push_back(KindIndexEntry{kind, {}});
    for (const KindOrderEntry& entry : gScene.orders)
        if (entry.kind == kind) return entry.order;
    gScene.orders.push_back(KindOrderEntry{kind, gScene.nextOrder});
    return gScene.nextOrder++;
}

int32_t Scene_KindOrder(int32_t kind) {
    if (kind == gScene.cache.kind) return gScene.cache.order;
    for (const KindOrderEntry& entry : gScene.orders)
        if (entry.kind == kind) {
            gScene.cache = entry;
            return entry.order;
        }
    return kKindOrderUnregistered;
}

void Scene_RegisterStandardKinds() {
    for (int16_t kind : kSceneKindOrder) Scene_RegisterKind(kind);
}

void Scene_Reset() {
    gScene = SceneList{};
    gStack.clear();
}

void Scene_AddElement(NodeHeader* element) { Scene_InsertElement(element, kSceneByKind); }

void Scene_InsertElement(NodeHeader* element, int32_t position) {
    Scene_InsertElementInKind(element, position, INT32_MAX);
}

void Scene_InsertElementInKind(NodeHeader* element, int32_t position, int32_t indexInKind) {
    if (!element) return;
    LinkIntoList(element, position);
    KindIndexEntry* entry = EntryOf(KindOf(element));
    if (!entry) return;
    const size_t at = indexInKind < 1 ? 0 : std::min(size_t(indexInKind - 1), entry->chain.size());
    entry->chain.insert(entry->chain.begin() + std::ptrdiff_t(at), element);
}

void Scene_RemoveElement(NodeHeader* e) {
    if (!e) return;
    if (gScene.first == e && gScene.last == e) {
        EmptyScene();
        e->previous = e->next = nullptr;
        return;
    }
    if (gScene.last == e) gScene.last = e->previous;
    if (gScene.first == e) gScene.first = e->next;
    if (e->previous) e->previous->next = e->next;
    if (e->next) e->next->previous = e->previous;
    e->previous = e->next = nullptr;
    if (KindIndexEntry* entry = EntryOf(KindOf(e))) {
        auto it = std::find(entry->chain.begin(), entry->chain.end(), e);
        if (it != entry->chain.end()) entry->chain.erase(it);
    }
}

void Scene_FreeAll() {
    NodeHeader* e = gScene.first;
    EmptyScene();
    while (e) {
        NodeHeader* next = e->next;
        e->previous = e->next = nullptr;
        Elem_Free(e);
        e = next;
    }
}

void Scene_Push() {
    gStack.push_back(gScene);
    EmptyScene();
}

void Scene_Pop() {
    if (gStack.empty()) return;
    gScene = std::move(gStack.back());
    gStack.pop_back();
}

int32_t Scene_StackDepth() { return int32_t(gStack.size()); }

NodeHeader* Scene_GetFirst() { return gScene.first; }
NodeHeader* Scene_GetLast() { return gScene.last; }
NodeHeader* Scene_GetNext(const NodeHeader* e) { return e ? e->next : nullptr; }
NodeHeader* Scene_GetPrev(const NodeHeader* e) { return e ? e->previous : nullptr; }

NodeHeader* Scene_GetNth(int32_t n) {
    NodeHeader* p = gScene.first;
    for (int32_t i = 1; p && i < n; ++i) p = p->next;
    return p;
}

int32_t Scene_Count() {
    int32_t n = 0;
    for (NodeHeader* p = gScene.first; p; p = p->next) ++n;
    return n;
}

int32_t Scene_GetIndex(const NodeHeader* e) {
    if (!e) return 0;
    int32_t n = 1;
    for (NodeHeader* p = gScene.first; p; p = p->next, ++n)
        if (p == e) return n;
    return 0;
}

NodeHeader* Scene_FindById(int32_t id) {
    for (NodeHeader* p = gScene.first; p; p = p->next)
        if (Node_GetId(p) == id) return p;
    return nullptr;
}

NodeHeader* Scene_FirstOfKind(int32_t kind) {
    const KindIndexEntry* entry = EntryOf(kind);
    return entry && !entry->chain.empty() ? entry->chain.front() : nullptr;
}

NodeHeader* Scene_NextOfKind(const NodeHeader* e) {
    const KindIndexEntry* entry = e ? EntryOf(KindOf(e)) : nullptr;
    if (!entry) return nullptr;
    auto it = std::find(entry->chain.begin(), entry->chain.end(), e);
    return it == entry->chain.end() || it + 1 == entry->chain.end() ? nullptr : *(it + 1);
}

NodeHeader* Scene_PrevOfKind(const NodeHeader* e) {
    const KindIndexEntry* entry = e ? EntryOf(KindOf(e)) : nullptr;
    if (!entry) return nullptr;
    auto it = std::find(entry->chain.begin(), entry->chain.end(), e);
    return it == entry->chain.end() || it == entry->chain.begin() ? nullptr : *(it - 1);
}

NodeHeader* Scene_NthOfKind(int32_t kind, int32_t n) {
    const KindIndexEntry* entry = EntryOf(kind);
    if (!entry || n < 1 || size_t(n) > entry->chain.size()) return nullptr;
    return entry->chain[size_t(n - 1)];
}

int32_t Scene_CountOfKind(int32_t kind) {
    const KindIndexEntry* entry = EntryOf(kind);
    return entry ? int32_t(entry->chain.size()) : 0;
}

int32_t Scene_IndexInKind(const NodeHeader* e) {
    const KindIndexEntry* entry = e ? EntryOf(KindOf(e)) : nullptr;
    if (!entry) return 0;
    auto it = std::find(entry->chain.begin(), entry->chain.end(), e);
    return it == entry->chain.end() ? 0 : int32_t(it - entry->chain.begin()) + 1;
}

bool Scene_HasKind(int32_t kind) { return Scene_CountOfKind(kind) > 0; }

NodeHeader* Scene_FirstFull() { return FindCategory(gScene.first, true, IsFull); }
NodeHeader* Scene_LastFull() { return FindCategory(gScene.last, false, IsFull); }
NodeHeader* Scene_NextFull(const NodeHeader* e) { return e ? FindCategory(e->next, true, IsFull) : nullptr; }
NodeHeader* Scene_PrevFull(const NodeHeader* e) { return e ? FindCategory(e->previous, false, IsFull) : nullptr; }

NodeHeader* Scene_NthFull(int32_t n) {
    if (n < 1) return nullptr;
    NodeHeader* p = Scene_FirstFull();
    for (int32_t i = 1; p && i < n; ++i) p = Scene_NextFull(p);
    return p;
}

int32_t Scene_CountFull() {
    int32_t n = 0;
    for (NodeHeader* p = Scene_FirstFull(); p; p = Scene_NextFull(p)) ++n;
    return n;
}

int32_t Scene_IndexOfFull(const NodeHeader* e) {
    if (!IsFull(e)) return 0;
    int32_t n = 1;
    for (NodeHeader* p = Scene_FirstFull(); p; p = Scene_NextFull(p), ++n)
        if (p == e) return n;
    return 0;
}

NodeHeader* Scene_FirstWithChannels() { return FindCategory(gScene.first, true, HasChannels); }
NodeHeader* Scene_LastWithChannels() { return FindCategory(gScene.last, false, HasChannels); }
NodeHeader* Scene_NextWithChannels(const NodeHeader* e) {
    return e ? FindCategory(e->next, true, HasChannels) : nullptr;
}
NodeHeader* Scene_PrevWithChannels(const NodeHeader* e) {
    return e ? FindCategory(e->previous, false, HasChannels) : nullptr;
}

void Scene_SetFlagAll(int16_t bit, bool on) {
    if (bit < 0 || bit > 31) return;
    for (NodeHeader* p = gScene.first; p; p = p->next) {
        uint32_t flags = Scene_ElementFlags(p);
        flags = on ? (flags | (1u << bit)) : (flags & ~(1u << bit));
        Scene_SetElementFlags(p, flags);
    }
}
