// The scene of the open project: one list of element records in kind order, the per-kind index with
// the chain of each kind's elements in the order they were added, the kind-order table, the stack of
// saved scenes for the project merge, and the walks and finds over them. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "animator/scene/NodeHeader.h"

struct ChannelRecord;

inline constexpr int32_t kKindOrderUnregistered = 0x7FFFFFFF;

// The element kinds and their place in the list, in registration order.
inline constexpr int16_t kSceneKindOrder[] = {16, 13, 8, 1, 4, 5, 6, 21, 10, 3, 22};

struct KindIndexEntry {
    int32_t kind;
    // The kind chain: the kind's elements in the order they joined the scene. Kept here rather
    // than in link words of the records, so that putting an element back where it was in its
    // kind is a plain insert.
    std::vector<NodeHeader*> chain;
};

struct KindOrderEntry {
    int32_t kind;
    int32_t order;
};

struct SceneList {
    NodeHeader* first = nullptr;
    NodeHeader* last = nullptr;
    std::vector<KindIndexEntry> kinds;
    std::vector<KindOrderEntry> orders;
    KindOrderEntry cache{0, kKindOrderUnregistered};
    int32_t nextOrder = 0;
};

// What the scene needs of element records that the element module defines: the flag word and the
// channel list. The element module installs its accessors at start-up; until then full elements read
// their flag word from their common head, no element has channels, and bit 0 of the record word
// is the selection.
struct SceneElementAccess {
    uint32_t (*getFlags)(const NodeHeader* element);
    void (*setFlags)(NodeHeader* element, uint32_t flags);
    ChannelRecord* (*getChannels)(const NodeHeader* element);
    void (*setChannels)(NodeHeader* element, ChannelRecord* list);
    bool (*isSelected)(const NodeHeader* element);
};
void Scene_SetElementAccess(const SceneElementAccess* access);   // null restores the defaults
uint32_t Scene_ElementFlags(const NodeHeader* element);          // 0 for null
void Scene_SetElementFlags(NodeHeader* element, uint32_t flags);
ChannelRecord* Scene_ElementChannels(const NodeHeader* element);
void Scene_SetElementChannels(NodeHeader* element, ChannelRecord* list);
bool Scene_ElementIsSelected(const NodeHeader* element);   // default: bit 0 of the record word

SceneList& Scene_Current();

// ---- Registries -------------------------------------------------------------------------------------
int32_t Scene_RegisterKind(int32_t kind);     // again: nothing changes, the old order is returned
int32_t Scene_KindOrder(int32_t kind);        // kKindOrderUnregistered when not registered
void Scene_RegisterStandardKinds();           // kSceneKindOrder, in order
// Forgets kinds, elements (not freed) and the stack: for tests and program exit.
void Scene_Reset();

// ---- Changing the list ------------------------------------------------------------------------------
enum ScenePosition : int32_t { kSceneByKind = 0, kSceneAtHead = -1, kSceneAtTail = -2 };
void Scene_AddElement(NodeHeader* element);
// Position 0 by kind, -1 head, -2 tail, n after the n-th element (n < 1 counts as 1; a shorter list
// falls back to the kind order). The element joins the end of its kind chain.
void Scene_InsertElement(NodeHeader* element, int32_t position);
// As Scene_InsertElement, but the element takes place indexInKind (1-based) in its kind chain, as it
// had before it was taken out; past the end of the chain it is appended.
void Scene_InsertElementInKind(NodeHeader* element, int32_t position, int32_t indexInKind);
void Scene_RemoveElement(NodeHeader* element);   // not freed
// Frees every element from the first to the last (Elem_Free), then empties the scene.
void Scene_FreeAll();
void Scene_Push();   // saves the scene and empties the current one; registries stay
void Scene_Pop();    // nothing with an empty stack
int32_t Scene_StackDepth();

// ---- Walking and finding (null or 0 when there is no such element) ----------------------------------
NodeHeader* Scene_GetFirst();
NodeHeader* Scene_GetLast();
NodeHeader* Scene_GetNext(const NodeHeader* e);
NodeHeader* Scene_GetPrev(const NodeHeader* e);
NodeHeader* Scene_GetNth(int32_t n);   // n < 1 gives the first
int32_t Scene_Count();
int32_t Scene_GetIndex(const NodeHeader* e);
NodeHeader* Scene_FindById(int32_t id);
NodeHeader* Scene_FirstOfKind(int32_t kind);
NodeHeader* Scene_NextOfKind(const NodeHeader* e);
NodeHeader* Scene_PrevOfKind(const NodeHeader* e);
NodeHeader* Scene_NthOfKind(int32_t kind, int32_t n);
int32_t Scene_CountOfKind(int32_t kind);
int32_t Scene_IndexInKind(const NodeHeader* e);
bool Scene_HasKind(int32_t kind);
NodeHeader* Scene_FirstFull();
NodeHeader* Scene_LastFull();
NodeHeader* Scene_NextFull(const NodeHeader* e);
NodeHeader* Scene_PrevFull(const NodeHeader* e);
NodeHeader* Scene_NthFull(int32_t n);
int32_t Scene_CountFull();
int32_t Scene_IndexOfFull(const NodeHeader* e);
NodeHeader* Scene_FirstWithChannels();
NodeHeader* Scene_LastWithChannels();
NodeHeader* Scene_NextWithChannels(const NodeHeader* e);
NodeHeader* Scene_PrevWithChannels(const NodeHeader* e);

// Sets (on) or clears one bit of every element's flag word.
void Scene_SetFlagAll(int16_t bit, bool on);
