// The group element's record and its scene-owned fields.
#include "animator/scene/GroupRecord.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"

namespace {

NodeHeader* CreateGroup(const char* name) { return &Group_NewRecord(name)->full.head.header; }

void CopyGroup(const NodeHeader* source, NodeHeader* target) {
    const GroupElementRecord* s = Group_AsRecord(source);
    GroupElementRecord* d = Group_AsRecord(target);
    if (!s || !d) return;
    Elem_CopyCommon(source, target);
    d->model = s->model;
    std::memcpy(d->surface, s->surface, sizeof d->surface);
    d->lineWidth = s->lineWidth;
    d->smps = s->smps;
    d->extentVisible = s->extentVisible;
    d->displayStyle = s->displayStyle;
    d->displayParam = s->displayParam;
    d->displayParamOn = s->displayParamOn;
    d->previewTextureOn = s->previewTextureOn;
    d->modelTexCoords = s->modelTexCoords;
    d->texFlipX = s->texFlipX;
    d->texFlipY = s->texFlipY;
    d->sequenceFlag = s->sequenceFlag;
    d->imageSequence = s->imageSequence;
    StrRec_FreeList(&d->byteBlocks);
    d->byteBlocks = ByteBlock_CopyList(s->byteBlocks, target);
    Group_SetLinkedGroup(target, s->material);
    d->linkMode = s->linkMode;
}

void EmptyExtent(GroupExtent& e) {
    e = GroupExtent{};
    e.dimension = -1;
    e.kind = 1;
}

// Every record Group_NewRecord made and Group_FreeRecord has not freed: other create functions may be
// registered for kind 5 (tests), and only these records have the group's fields.
std::unordered_set<const NodeHeader*>& LiveGroups() {
    static std::unordered_set<const NodeHeader*> groups;
    return groups;
}

}  // namespace

GroupElementRecord* Group_NewRecord(const char* name) {
    auto* g = new GroupElementRecord{};
    AttachmentMap_Construct(&g->full.head.hierarchy.attachments);
    Elem_InitFull(&g->full, kKindGroup);
    g->full.rotationOrder = 5;
    EmptyExtent(g->model.extent);
    EmptyExtent(g->texCoordExtent);
    EmptyExtent(g->outlineCache.bounds);
    g->model.samples = 2;
    g->surface[kGroupSflg] = 0xE0002300u;
    g->lineWidth = 1.0f;
    g->smps = 1;
    g->linkMode = 2;
    g->displayStyle = 9;
    g->extentVisible = 1;
    g->pointsCache.level = g->normalsCache.level = g->outlineCache.level = -1;
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 4; ++i) g->cachedMatrices[m][i][i] = 1.0;
    g->renderCache[7] = -1;
    g->displayMaterial = {{0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0};
    LiveGroups().insert(&g->full.head.header);
    if (name) {
        const size_t n = std::min<size_t>(std::strlen(name), 31);
        g->full.head.name[0] = uint8_t(n);
        std::memcpy(g->full.head.name + 1, name, n);
    }
    return g;
}

void Group_FreeRecord(NodeHeader* e) {
    GroupElementRecord* g = Group_AsRecord(e);
    if (!g) return;
    StrRec_FreeList(&g->byteBlocks);
    Elem_FreeLists(e);
    Ivl_FreeList(&g->full.savedAttachList);
    Ivl_FreeList(&g->full.savedLookAtList);
    Ivl_FreeList(&g->full.savedAutoRollList);
    delete g->full.savedTransform;
    AttachmentMap_Free(&g->full.head.hierarchy.attachments);
    LiveGroups().erase(e);
    delete g;
}

void Group_RegisterRecordKind() {
    ElementKindFunctions f = Elem_GetKindFunctions(kKindGroup);
    f.create = CreateGroup;
    f.free = Group_FreeRecord;
    f.copy = CopyGroup;
    Elem_RegisterKindFunctions(kKindGroup, f);
}

GroupElementRecord* Group_AsRecord(NodeHeader* element) {
    if (!element || !LiveGroups().count(element)) return nullptr;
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
    return g ? int32_t(g->surface[kGroupSflg]) : 0;
}

void Group_SetSettingWord(NodeHeader* group, int32_t word) {
    if (GroupElementRecord* g = Group_AsRecord(group)) g->surface[kGroupSflg] = uint32_t(word);
}
