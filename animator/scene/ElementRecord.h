// Scene element records of the three categories (plain, small, full): their common parts, the shared
// initialisers, the freeing of the lists they own and the shared copy. An element kind appends its own
// fields by embedding the record of its category as its first member.
#pragma once
#include <cstdint>

#include "animator/scene/Channel.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/TimeIntervals.h"
#include "animator/scene/TransformBlocks.h"

// Categories 1 (the singleton element of kind 11) and 2 (sounds).
struct PlainElementRecord {
    NodeHeader header;      // per-record word: the selection bits
    uint8_t name[32];       // counted string, at most 31 characters
    uint32_t flags;         // ElementFlagBit, 1 (active) at init
    int32_t label;          // 0-9
    NodeHeader* prevOfKind;
    NodeHeader* nextOfKind;
};

// Category 3: models, worlds, materials.
struct SmallElementRecord {
    NodeHeader header;
    uint8_t name[32];
    uint32_t flags;
    int32_t label;
    NodeHeader* prevOfKind;
    NodeHeader* nextOfKind;
    ChannelRecord* channels;   // owned
    NodeHeader* textureMaps;   // owned, sub-records of kind 12
    NodeHeader* morphs;        // owned, sub-records of kind 18
};

// The model geometry a group uses: a reference, never owned.
struct ModelLinkRecord {
    NodeHeader* model;   // a model element (kind 3)
};

// Category 4: cameras, lights, groups, effectors, smoke, IK handles.
struct ElementRecord {
    FullElementHead head;               // header, name, flags, label and the hierarchy block
    NodeHeader* prevOfKind;
    NodeHeader* nextOfKind;
    TransformParams transformParams;    // the element's own placement
    LinkConstraint constraints;
    TransformRecord transform;
    IntervalRecord* attachList;         // owned
    IntervalRecord* lookAtList;         // owned
    IntervalRecord* autoRollList;       // owned
    NodeHeader* savedParent;
    TransformRecord* savedTransform;    // owned while saved
    IntervalRecord* savedAttachList;    // owned while saved
    IntervalRecord* savedLookAtList;
    IntervalRecord* savedAutoRollList;
    NodeHeader* morphs;                 // owned
    void* deformer;                     // owned deformer instance
    void* deformCache;                  // built, freed and cleared by the render hand-off
    void* blurDeformCache;
    uint32_t channelLayout;             // four 4-bit fields: position, rotation, second vector, scale
    ChannelRecord* channels;            // owned
    int32_t rotationOrder;              // Euler order code; cameras keep 14, which no Euler function defines
    uint32_t displayFlags;              // bit 0 position path, bit 1 rotation path
    ModelLinkRecord* modelLink;         // not owned
    int32_t modelWords[3];
    NodeHeader* textureMaps;            // owned
};

// The record of a category, or null for a null record or one of another category.
PlainElementRecord* Elem_AsPlain(NodeHeader* element);   // categories 1 and 2
SmallElementRecord* Elem_AsSmall(NodeHeader* element);
ElementRecord* Elem_AsFull(NodeHeader* element);
const PlainElementRecord* Elem_AsPlain(const NodeHeader* element);
const SmallElementRecord* Elem_AsSmall(const NodeHeader* element);
const ElementRecord* Elem_AsFull(const NodeHeader* element);
bool Elem_IsElement(const NodeHeader* element);   // categories 1-4

// Initialisers: a fresh serial id, empty name, flag word 1, label 0, no lists. Small and full elements
// start with keying off when the key preference for new elements is 0. The full initialiser leaves the
// attachment map to the caller (the kind constructs it first).
void Elem_InitPlain(PlainElementRecord* record, int16_t kind);
void Elem_InitSmall(SmallElementRecord* record, int16_t kind);
void Elem_InitFull(ElementRecord* record, int16_t kind);

// Kind-chain links of the record; the scene list writes them as elements join and leave their kind
// (walk a kind with Scene_NextOfKind and count with Scene_IndexInKind).
NodeHeader* Elem_GetNextOfKind(const NodeHeader* element);
NodeHeader* Elem_GetPrevOfKind(const NodeHeader* element);
void Elem_SetKindLinks(NodeHeader* element, NodeHeader* previous, NodeHeader* next);

// Frees the owned lists and clears their pointers (plain elements own none). The attachment map, the
// saved fields and the deformation caches are left to the caller.
void Elem_FreeLists(NodeHeader* element);
// Copies the common part into a freshly initialised destination of the same kind: owned lists are
// deep-copied, the parent and the model link shared; channel names added at run time are duplicated.
void Elem_CopyCommon(const NodeHeader* source, NodeHeader* destination);
void Elem_CopyChannels(ChannelRecord* source, ChannelRecord** destination, NodeHeader* element);

// The record of a kind's category with no kind fields, made, copied and freed: what a kind's own
// create, copy and free functions do for the common part (kinds with fields of their own embed the
// record and add them). Cameras get rotation order 14, groups and smoke 5. Code outside the kinds
// creates and frees elements through the kind dispatch (Elem_Create, Elem_Free), not through these.
NodeHeader* Elem_CreateRecord(int16_t kind);
NodeHeader* Elem_CopyRecord(const NodeHeader* source);
void Elem_FreeRecord(NodeHeader** element);
// Registers these as the create, copy and free functions of the ten element kinds, so that the kind
// dispatch makes and frees plain records of the kind's category until the kind registers its own.
// A name given to Elem_CreateNamed becomes the element's name (cut to 31 characters).
void Elem_RegisterRecordKinds();
// The category that holds elements of the kind: 1, 2, 3 or 4; 0 for an unknown kind.
int16_t Elem_CategoryOfKind(int16_t kind);
