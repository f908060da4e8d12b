// The group element's record and its scene-owned fields.
#include "animator/scene/GroupRecord.h"

#include <algorithm>
#include <cstring>

#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"

namespace {

NodeHeader* CreateGroup(const char* name) {
    auto* g = new GroupElementRecord{};
    AttachmentMap_Construct(&g->full.head.hierarchy.attachments);
    Elem_InitFull(&g->full, kKindGroup);
    g->full.rotationOrder = 5;
    g->linkMode = 2;
    g->extent.dimension = -1;
    if (name) {
        const size_t n = std::min<size_t>(std::strlen(name), 31);
        g->full.head.name[0] = uint8_t(n);
        std::memcpy(g->full.head.name + 1, name, n);
    }
    return &g->full.head.header;
}

void FreeGroup(NodeHeader* e) {
    GroupElementRecord* g = Group_AsRecord(e);
    if (!g) return;
    StrRec_FreeList(&g->byteBlocks);
    Elem_FreeLists(e);
    Ivl_FreeList(&g->full.savedAttachList);
    Ivl_FreeList(&g->full.savedLookAtList);
    Ivl_FreeList(&g->full.savedAutoRollList);
    delete g->full.savedTransform;
    AttachmentMap_Free(&g->full.head.hierarchy.attachments);
    delete g;
}

void CopyGroup(const NodeHeader* source, NodeHeader* target) {
    const GroupElementRecord* s = Group_AsRecord(source);
    GroupElementRecord* d = Group_AsRecord(target);
    if (!s || !d) return;
    Elem_CopyCommon(source, target);
    d->extent = s->extent;
    std::memcpy(d->words, s->words, sizeof d->words);
    std::memcpy(d->moreWords, s->moreWords, sizeof d->moreWords);
    d->ownShape = s->ownShape;
    d->displaySize = s->displaySize;
    d->displayPrecision = s->displayPrecision;
    std::memcpy(d->displaySwitches, s->displaySwitches, sizeof d->displaySwitches);
    d->imageSequence = s->imageSequence;
    StrRec_FreeList(&d->byteBlocks);
    d->byteBlocks = ByteBlock_CopyList(s->byteBlocks, target);
    Group_SetLinkedGroup(target, s->material);
    d->linkMode = s->linkMode;
}

}  // namespace

void Group_RegisterRecordKind() {
    ElementKindFunctions f = Elem_GetKindFunctions(kKindGroup);
    f.create = CreateGroup;
    f.free = FreeGroup;
    f.copy = CopyGroup;
    Elem_RegisterKindFunctions(kKindGroup, f);
}

GroupElementRecord* Group_AsRecord(NodeHeader* element) {
    // Only records this module made have the group's fields behind the full element.
    if (!element || Node_GetKind(element) != kKindGroup || Node_GetCategory(element) != kCategoryFull) return nullptr;
    if (Elem_GetKindFunctions(kKindGroup).free != FreeGroup) return nullptr;
    return reinterpret_cast<GroupElementRecord*>(element);
}

const GroupElementRecord* Group_AsRecord(const NodeHeader* element) {
    return Group_AsRecord(const_cast<NodeHeader*>(element));
}

ByteBlockRecord* Group_GetByteBlocks(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g ? g->byteBlocks : nullptr;
}

void Group_SetByteBlocks(NodeHeader* group, ByteBlockRecord* list) {
    if (GroupElementRecord* g = Group_AsRecord(group)) g->byteBlocks = list;
}

NodeHeader* Group_GetLinkedGroup(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g ? g->material : nullptr;
}

void Group_SetLinkedGroup(NodeHeader* group, NodeHeader* material) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!g) return;
    g->material = material;
    // The dependency order finds the link through the attachment, so both always change together.
    Node_SetAttachment(group, material, kAttachLinked);
}

int32_t Group_GetSettingWord(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g ? g->words[0] : 0;
}

void Group_SetSettingWord(NodeHeader* group, int32_t word) {
    if (GroupElementRecord* g = Group_AsRecord(group)) g->words[0] = word;
}
