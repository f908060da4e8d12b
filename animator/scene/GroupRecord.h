// The group element's record (kind 5): the full element followed by the group's own fields. The
// group's mesh is kept in its attachment map under kAttachMesh (the program-wide mesh list owns it);
// what the group does (its kind functions, caches and plug-ins) lives in animator/kinds/group.
#pragma once
#include <cstdint>

#include "animator/scene/ByteBlockRecords.h"
#include "animator/scene/ElementRecord.h"

struct DLVectorArray;
struct DLLinkArray;
struct PlugInstance;

// The extent record: 27 32-bit words, the layout of the display layer's bounds record.
struct GroupExtent {
    int32_t flatAxes;
    int32_t dimension;
    int32_t kind;
    float corners[8][3];
};
static_assert(sizeof(GroupExtent) == 108, "the extent record is 108 bytes");

// The image-sequence settings of groups, lights, cameras and texture maps.
struct ImageSequenceSettings {
    int32_t firstImage;
    int32_t lengthLimit;   // 0: no limit
    int32_t imageCount;
    double rate;
    int32_t endMode;       // 0 repeat, 1 back and forth, 2 hold the last image
};

// The run from the model group id through 'smpl': the undo journal records it as one field (20).
struct GroupModelFields {
    int32_t modelGroupId;        // the group-information record's id inside the model file
    int16_t modelGroupWord;      // carried unchanged to and from the group-information record
    uint8_t modelGroupName[32];  // counted string, as the model file names the group
    GroupExtent extent;          // 'xtnt': bounds of the static geometry in the group's own space
    uint32_t infoFlags;          // 'flag': the group-information record's flags as read
    int32_t infoWordA;
    int32_t infoWordB;
    uint32_t renderOptions;      // 'cflg': bits 0-5 tested per render pass
    float blurLength;            // 'blth'
    int32_t blurLayers;          // 'blly'
    int16_t blurMode;            // 'blme': 0 none, 1, 2
    int16_t samples;             // 'smpl': 0-7
};
inline constexpr int32_t kGroupModelFieldsBytes = 176;
static_assert(sizeof(GroupModelFields) == kGroupModelFieldsBytes, "undo field 20 is 176 bytes");

// A deformed points or normals cache.
struct GroupGeometryCache {
    DLVectorArray* array;   // owned
    int32_t state;          // 0 empty, 1 built, 2 filled
    int32_t level;          // -1 no deformation; else the hierarchy depth of the next deformation to apply
    int32_t morphFlag;
};

// The deformed outline cache.
struct GroupOutlineCache {
    GroupExtent bounds;     // the extent it was built from
    int32_t state;
    int32_t level;
    DLLinkArray* links;             // owned
    DLVectorArray* points;          // owned: deformed outline points
    DLVectorArray* restPoints;      // owned: undeformed outline points
};

// The display engine's material of the group: ambient, diffuse, specular and emission colours (red,
// green, blue, alpha) and the shininess.
struct GroupDisplayMaterial {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emission[4];
    float shininess;
};

// The seven surface words, in the order and meaning of a material's words.
enum GroupSurfaceWord : int32_t {
    kGroupSflg = 0, kGroupOflg, kGroupRflg, kGroupTpmd, kGroupTpmh, kGroupTemd, kGroupLmmd,
};

struct GroupElementRecord {
    ElementRecord full;
    GroupModelFields model;
    uint32_t surface[7];           // 'sflg', 'oflg', 'rflg', 'tpmd', 'tpmh', 'temd', 'lmmd'
    float lineWidth;               // 'lwdh'
    int16_t smps;                  // 'smps'
    NodeHeader* material;          // 'mmat': the linked material; also under attachment key 8
    int32_t linkMode;              // 'mmde': 1 the material drives the group, 2 the group keeps its own
    int32_t displayStyle;          // 'dsps': highest draw mode (1-9) the views draw the group in
    int32_t displayParam;          // 'dspp'
    uint8_t displayParamOn;        // 'dspe'
    uint8_t previewTextureOn;      // 'dtxe'
    uint8_t extentVisible;         // 'evis' (undo field 21)
    GroupGeometryCache pointsCache;
    GroupGeometryCache normalsCache;
    GroupOutlineCache outlineCache;
    ByteBlockRecord* byteBlocks;   // 'strg': data items, owned
    PlugInstance* plugIns;         // the model plug-in (only the first is used); on the host's instance list
    uint32_t cachedMatricesWord;   // bit 0: the cached matrices hold for the current plug-in call
    NodeHeader* ownerGroup;        // the group whose model plug-in made this one (not drawn on its own)
    uint32_t generationFlags;      // bit 0 colours, 1 normals, 2 texture coordinates
    double cachedMatrices[2][4][4];
    int32_t meshId;                // 'dlst': the mesh identifier read from a project
    void* morphWork;               // the morph editor's working object, not owned
    uint8_t texFlipX;              // 'dtxx'
    uint8_t texFlipY;              // 'dtxy'
    uint8_t modelTexCoords;        // 'dtxl'
    GroupExtent texCoordExtent;    // computed on first use
    uint8_t sequenceFlag;
    ImageSequenceSettings imageSequence;
    uint8_t renderRewrite;         // non-zero: the render control file writes the records inline
    int32_t renderCache[8];        // seven 0, then -1
    int32_t undoWord28;            // kept for undo field 28
    int32_t undoWord2130;          // kept for undo field 2130
    GroupDisplayMaterial displayMaterial;
};

// Registers the bare group record as kind 5's create, copy and free (after Elem_RegisterRecordKinds);
// the group kind replaces them with its full functions.
void Group_RegisterRecordKind();
// The group record, or null for anything else.
GroupElementRecord* Group_AsRecord(NodeHeader* element);
const GroupElementRecord* Group_AsRecord(const NodeHeader* element);
// A record at the values of a new group (no channels, no deformer); the kind's create builds on it.
GroupElementRecord* Group_NewRecord(const char* name);
// Frees what the scene owns of a group (lists, data items) and the record. The group kind frees the
// caches' arrays and drops the mesh use first.
void Group_FreeRecord(NodeHeader* group);

ByteBlockRecord* Group_GetByteBlocks(const NodeHeader* group);
void Group_SetByteBlocks(NodeHeader* group, ByteBlockRecord* list);
// The linked material: the field and the attachment under key 8 are set together.
NodeHeader* Group_GetLinkedGroup(const NodeHeader* group);
void Group_SetLinkedGroup(NodeHeader* group, NodeHeader* material);
int32_t Group_GetSettingWord(const NodeHeader* group);   // 'sflg', undo field 2120
void Group_SetSettingWord(NodeHeader* group, int32_t word);
