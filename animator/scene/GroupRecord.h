// The group element's record (kind 5): the full element with the group's own fields, its byte-block
// list, its linked material and the setting word the material channels mark. The group's mesh is kept
// in its attachment map under kAttachMesh (the program-wide mesh list owns it).
#pragma once
#include <cstdint>

#include "animator/scene/ByteBlockRecords.h"
#include "animator/scene/ElementRecord.h"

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

struct GroupElementRecord {
    ElementRecord full;
    // The first 176 bytes of the group's own fields: the extent record, then the setting words kept
    // as 'flag', 'cflg', 'blth', 'blly', 'blme' and 'smpl'. Word 0 is the setting word of undo field
    // 2120, whose bit 7 notes that a material channel (2010-2019) was edited.
    GroupExtent extent;
    int32_t words[17];
    int32_t moreWords[9];      // 'sflg', 'oflg', 'rflg', 'tpmd', 'tpmh', 'temd', 'lmmd', 'lwdh', 'smps'
    uint8_t ownShape;          // bit 2 of 'bflg'
    int32_t displaySize;       // 'dsps'
    int32_t displayPrecision;  // 'dspp'
    uint8_t displaySwitches[6];
    ImageSequenceSettings imageSequence;
    ByteBlockRecord* byteBlocks;   // owned
    NodeHeader* material;          // the linked material; also under attachment key 8
    int32_t linkMode;              // 1 linked, 2 unlinked
};
static_assert(sizeof(GroupExtent) + sizeof(int32_t[17]) == 176, "the group's first run is 176 bytes");

// Registers the group record as kind 5's create, copy and free (after Elem_RegisterRecordKinds).
void Group_RegisterRecordKind();
// The group record, or null for anything else (also for groups made by another create function).
GroupElementRecord* Group_AsRecord(NodeHeader* element);
const GroupElementRecord* Group_AsRecord(const NodeHeader* element);

ByteBlockRecord* Group_GetByteBlocks(const NodeHeader* group);
void Group_SetByteBlocks(NodeHeader* group, ByteBlockRecord* list);
// The linked material: the field and the attachment under key 8 are set together.
NodeHeader* Group_GetLinkedGroup(const NodeHeader* group);
void Group_SetLinkedGroup(NodeHeader* group, NodeHeader* material);
int32_t Group_GetSettingWord(const NodeHeader* group);   // undo field 2120
void Group_SetSettingWord(NodeHeader* group, int32_t word);
