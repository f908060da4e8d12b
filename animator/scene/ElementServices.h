// What element records need of the subsystems that own their sub-records and settings: morph targets
// and deformer instances (deformers), texture maps (texture maps; no default), the key preference (application
// shell), extent points (element kinds). Each is a table of functions that its owner registers at
// start-up; until then the defaults below give the least behaviour the records rely on: bare
// morph targets, deformer instances without deformation data, keying on.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"

// ---- Morph targets (sub-records of kind 18) ----
struct MorphServices {
    // A new target with an empty name, count 1 and no data.
    NodeHeader* (*newTarget)(const uint8_t* name, NodeHeader* owner, int32_t flag);
    // Copies name, settings and sub-lists of source into destination for the owner.
    void (*copyTarget)(const NodeHeader* source, NodeHeader* destination, NodeHeader* owner);
    void (*freeTarget)(NodeHeader* target);
};
void Morph_SetServices(const MorphServices* services);   // null puts the defaults back
NodeHeader* Morph_NewTarget(const uint8_t* name, NodeHeader* owner, int32_t flag);
void Morph_CopyTarget(const NodeHeader* source, NodeHeader* destination, NodeHeader* owner);
void Morph_AppendTarget(NodeHeader** list, NodeHeader* target);   // at the end; nothing for null
void Morph_FreeTargetList(NodeHeader** list);                    // every target; the list becomes null

// The default morph target: a bare sub-record.
struct MorphTargetRecord {
    NodeHeader header;
    uint8_t name[32];   // counted string
    int32_t count;
    void* data;         // not owned by the default services
};

// ---- Texture maps (sub-records of kind 12) ----
// The texture-map module registers these when it makes its first map (and at start-up); a list that
// holds maps therefore always finds them. Without them an element's map list must be empty.
struct TexMapServices {
    // A copy of the map, settings and channel ids, for the owner; not linked into any list.
    NodeHeader* (*copyMap)(const NodeHeader* source, NodeHeader* owner);
    void (*freeMap)(NodeHeader* map);
    // A map at the defaults for the owner (the undo journal fills it from a snapshot); not linked.
    NodeHeader* (*newMap)(NodeHeader* owner);
};
void Elem_SetTexMapServices(const TexMapServices* services);
// Copies every map of the source list, in order, to the end of the destination list for the owner.
void Elem_CopyTexMapList(const NodeHeader* source, NodeHeader** destination, NodeHeader* owner);
void Elem_FreeTexMapList(NodeHeader** list);   // every map; the list becomes null
NodeHeader* Elem_NewTexMap(NodeHeader* owner);   // null while no module is registered
void Elem_AppendTexMap(NodeHeader** list, NodeHeader* map);

// ---- Deformer instances ----
struct DeformServices {
    void (*freeInstance)(void** instance);   // frees and clears; nothing for null
    // Replaces the destination's existing instance by a copy of the source made for the element;
    // nothing when the source is null or the destination has none.
    void (*copyInstance)(const void* source, void** destination, NodeHeader* element);
    bool (*hasData)(const void* instance);   // deformation set up
};
void Deform_SetServices(const DeformServices* services);
void Deform_FreeInstance(void** instance);
void Deform_CopyInstance(const void* source, void** destination, NodeHeader* element);
bool Deform_HasData(const void* instance);

// The default instance record: its deformation data is a reference here.
struct DeformerInstance {
    void* deformation;   // null when no deformation is set up
};

// ---- Key preference of new elements ----
// The value of the preferences file's key preference: 0 makes new elements start with keying off.
// 1 until the application shell sets it.
void Pref_SetKeyNewElements(int32_t value);
int32_t Pref_KeyNewElements();
