// Run-time channel definitions on elements.
#include "animator/scene/ChannelDefinitions.h"

#include <algorithm>
#include <vector>

#include "animator/scene/SceneList.h"
#include "framework/util/FWString.h"
#include "util/Containers.h"
#include "util/StringLists.h"

namespace {

struct ChannelDefinition {
    NodeHeader* element = nullptr;
    int16_t category = 0;
    int16_t group = 0;
    int32_t rootFolderId = 0;
    int16_t rootNameNumber = 0;
    int32_t idBase = 0;
    Stack folders;   // top: the current folder
};

ChannelDefinition gDefinition;
int32_t gVelocityPreference = 0;
void (*gForget)(ChannelRecord*) = nullptr;

constexpr int32_t kTransformFolderId = 1970;

int16_t NameNumber(const char* name, bool custom) {
    StringList* names = StringList_Shared();
    if (!names) return 0;
    FWStr<255> text(name ? name : "");
    return custom ? int16_t(-names->AddString(text)) : int16_t(names->FindOrAddString(text));
}

// Forgets the channel everywhere it is shown and gives a custom name back; the record stays.
void Forget(ChannelRecord* channel) {
    if (gForget) gForget(channel);
    if (channel->nameIndex < 0)
        if (StringList* names = StringList_Shared()) names->ReleaseAdded(-channel->nameIndex);
}

ChannelRecord* LastInside(ChannelRecord* folder) { return Chan_WalkSkip(folder, folder->descendantCount); }

}  // namespace

void Elem_SetVelocityCurvesPreference(int32_t value) { gVelocityPreference = value; }
void Elem_SetChannelForgetHook(void (*forget)(ChannelRecord*)) { gForget = forget; }

void Elem_BeginChannelDefinition(NodeHeader* element, int32_t category, int32_t group, int32_t rootFolderId,
                                 int32_t rootNameNumber, int32_t idBase) {
    Stack_Clear(&gDefinition.folders);
    gDefinition.element = element;
    gDefinition.category = int16_t(category);
    gDefinition.group = int16_t(group);
    gDefinition.rootFolderId = rootFolderId;
    gDefinition.rootNameNumber = int16_t(rootNameNumber);
    gDefinition.idBase = idBase;
    if (rootFolderId)
        if (ChannelRecord* root = Chan_Find(Scene_ElementChannels(element), rootFolderId))
            Stack_Push(&gDefinition.folders, root);
}

int32_t Elem_DefineChannel(int32_t type, uint32_t ownerWord, const char* name, int16_t interpolation, bool customName,
                           bool withVelocity, const void* defaultValue, int32_t afterChannelId, int32_t parentFolderId) {
    ChannelDefinition& d = gDefinition;
    ChannelRecord* list = Scene_ElementChannels(d.element);
    if (d.rootFolderId && !Chan_Find(list, d.rootFolderId)) {
        ChannelRecord* root = Chan_Create(kChannelFolder, d.rootFolderId, 0, d.category, 0, d.rootNameNumber, d.element,
                                          nullptr, 0, 0, 0, nullptr, 0, 0, nullptr);
        Chan_Insert(&list, root, nullptr);
        Chan_RebuildFolderCounts(list);
        Scene_SetElementChannels(d.element, list);
        Stack_Push(&d.folders, root);
    }
    if (type == kDefineCloseFolder) {
        Stack_Pop(&d.folders);
        return 0;
    }
    int16_t kind = 0, filter = 0, valueType = 0;
    switch (type) {
    case kDefineFolder: kind = kChannelFolder; break;
    case kDefineReal: kind = kChannelScalar, filter = 5, valueType = 4; break;
    case kDefineNonNegative: kind = kChannelScalar, filter = 6, valueType = 4; break;
    case kDefineSigned: kind = kChannelScalar, filter = 3, valueType = 4; break;
    case kDefineUnsigned: kind = kChannelScalar, filter = 4, valueType = 4; break;
    case kDefineSwitch: kind = kChannelScalar, filter = 7, valueType = 4; break;
    case kDefineColour: kind = kChannelColour, filter = 2, valueType = 3; break;
    case kDefineColourAlpha: kind = kChannelColour, filter = 2, valueType = 2; break;
    case kDefineVector: kind = kChannelVector, filter = 5, valueType = 9; break;
    default: return 0;
    }
    ChannelRecord* parent = parentFolderId ? Chan_Find(list, parentFolderId) : nullptr;
    if (!parent) parent = static_cast<ChannelRecord*>(Stack_Top(&d.folders));
    const int16_t nameNumber = NameNumber(name, customName);
    const int32_t id = Elem_NextFreeChannelId(list, d.idBase);
    const double zero[3] = {0, 0, 0};
    const uint8_t white[4] = {255, 255, 255, 255};
    if (!defaultValue) defaultValue = kind == kChannelColour ? static_cast<const void*>(white) : zero;
    const uint32_t velocity = withVelocity && gVelocityPreference == 1 ? 1 : 0;
    ChannelRecord* channel =
        Chan_Create(kind, id, kind == kChannelFolder ? 0 : ownerWord, d.category,
                    kind == kChannelFolder ? int16_t(0) : d.group, nameNumber, d.element, parent, 0, velocity, filter,
                    nullptr, interpolation, valueType, kind == kChannelFolder ? nullptr : defaultValue);
    if (!channel) return 0;
    try {
        ChannelRecord* after = afterChannelId ? Chan_Find(list, afterChannelId) : nullptr;
        if (afterChannelId && !after) after = nullptr;   // no such channel: the end of the list
        else if (!afterChannelId && parent) after = LastInside(parent);
        Chan_Insert(&list, channel, after);
        Scene_SetElementChannels(d.element, list);
        Chan_RebuildFolderCounts(list);
        if (kind == kChannelFolder) Stack_Push(&d.folders, channel);
    } catch (...) {
        if (Chan_Find(list, id) == channel) {
            Chan_Remove(&list, channel);
            Scene_SetElementChannels(d.element, list);
        }
        Elem_DestroyDefinedChannel(&channel);
        throw;
    }
    return id;
}

int32_t Elem_CloseChannelFolder() {
    return Elem_DefineChannel(kDefineCloseFolder, 0, nullptr, 0, false, false, nullptr, 0, 0);
}

void Elem_EndChannelDefinition() { Stack_Free(&gDefinition.folders); }

int32_t Elem_NextFreeChannelId(ChannelRecord* list, int32_t base) {
    std::vector<int32_t> ids;
    for (ChannelRecord* c = list; c; c = Chan_GetNext(c))
        if (Chan_GetId(c) >= base) ids.push_back(Chan_GetId(c));
    if (ids.empty()) return base;
    std::sort(ids.begin(), ids.end());
    int64_t step = base;
    for (int32_t id : ids) {
        if (id != step) return int32_t(step);
        step += 10;
    }
    return ids.back() + 10;
}

void Elem_DestroyDefinedChannel(ChannelRecord** slot) {
    if (!slot || !*slot) return;
    Forget(*slot);
    Chan_Destroy(slot);
}

void Elem_RemoveFolderContents(ChannelRecord** list, ChannelRecord* folder, bool alsoFolder) {
    if (!list || !folder) return;
    const int32_t n = folder->descendantCount;
    for (int32_t i = 0; i < n; ++i) {
        ChannelRecord* c = Chan_GetNext(folder);
        if (!c) break;
        Chan_Remove(list, c);
        Elem_DestroyDefinedChannel(&c);
    }
    if (alsoFolder) {
        Chan_Remove(list, folder);
        Elem_DestroyDefinedChannel(&folder);
    }
}

void Elem_RemoveChannelSubtree(NodeHeader* element, int32_t channelId) {
    ChannelRecord* list = Scene_ElementChannels(element);
    ChannelRecord* channel = Chan_Find(list, channelId);
    if (!channel) return;
    ChannelRecord* detached = Chan_DetachFolder(&list, channel);
    Scene_SetElementChannels(element, list);
    Elem_FreeChannelList(&detached);
}

void Elem_RemoveChannelsOfCategory(ChannelRecord** list, int32_t category) {
    if (!list) return;
    for (ChannelRecord* c = *list; c;) {
        ChannelRecord* next = Chan_GetNext(c);
        if (c->category == category) {
            Chan_Remove(list, c);
            Elem_DestroyDefinedChannel(&c);
        }
        c = next;
    }
    Chan_RebuildFolderCounts(*list);
}

void Elem_FreeChannelList(ChannelRecord** list) {
    if (!list) return;
    for (ChannelRecord* c = *list; c; c = Chan_GetNext(c)) Forget(c);
    Chan_DestroyList(list);
}

void Elem_ClearTransformFolder(NodeHeader* element) {
    ChannelRecord* list = Scene_ElementChannels(element);
    ChannelRecord* folder = Chan_Find(list, kTransformFolderId);
    if (!folder) return;
    Elem_RemoveFolderContents(&list, folder, false);
    Chan_RebuildFolderCounts(list);
    Scene_SetElementChannels(element, list);
}

bool Chan_SameSubtreeShape(const ChannelRecord* a, const ChannelRecord* b) {
    if (!a || !b || a->descendantCount != b->descendantCount) return false;
    const int32_t n = a->descendantCount;
    for (int32_t i = 0; i <= n; ++i) {
        if (!a || !b) return false;
        if (a->kind != b->kind || a->ownerWord != b->ownerWord || Chan_GetValueFilter(a) != Chan_GetValueFilter(b) ||
            a->depth != b->depth)
            return false;
        a = Chan_GetNext(a);
        b = Chan_GetNext(b);
    }
    return true;
}

void Chan_CopySubtreeIds(const ChannelRecord* from, ChannelRecord* to) {
    if (!from || !to || from->descendantCount != to->descendantCount) return;
    const int32_t n = from->descendantCount;
    for (int32_t i = 0; i <= n && from && to; ++i) {
        Node_SetRecordWord(&to->header, Node_GetRecordWord(&from->header));
        to->ownerWord = from->ownerWord;
        from = Chan_GetNext(from);
        to = Chan_GetNext(to);
    }
}
