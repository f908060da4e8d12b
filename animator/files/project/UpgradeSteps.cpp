// Channel renumbering and channel fix-ups of older project files.
#include "animator/files/project/UpgradeSteps.h"

#include <cstddef>
#include <vector>

#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/KeyEditing.h"

namespace {
struct IdPair {
    int32_t from, to;
};

int32_t Lookup(const IdPair* table, std::size_t n, int32_t id, bool* found) {
    for (std::size_t i = 0; i < n; ++i) {
        if (table[i].from == id) {
            *found = true;
            return table[i].to;
        }
    }
    *found = false;
    return id;
}

template <std::size_t N>
int32_t Lookup(const IdPair (&table)[N], int32_t id, bool* found) {
    return Lookup(table, N, id, found);
}

constexpr IdPair kCamera[] = {{1000, 1010}, {1010, 1100}, {1020, 1110}, {1030, 2000}, {1040, 1000}};
constexpr IdPair kLight[] = {{1000, 1010}, {1010, 1100}, {2080, 1000}, {3000, 1110}};
constexpr IdPair kGroup[] = {{1000, 1010}, {1010, 1020}, {1020, 1120}, {1030, 1130}, {1040, 1140},
                             {1050, 1200}, {1060, 1210}, {1070, 1220}, {1080, 1000}};
constexpr IdPair kSmoke[] = {{1000, 1010}, {1020, 1120}, {1030, 1130}, {1040, 1140},
                             {1050, 1200}, {1060, 1210}, {1070, 1220}};

constexpr int32_t kTransformFolder = 1970;
constexpr int32_t kTransformIds[] = {1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1100, 1110, 1120,
                                     1130, 1140, 1150, 1200, 1210, 1220, 1230, 1240, 1250, 1260};

bool IsTransformId(int32_t id) {
    for (int32_t t : kTransformIds)
        if (t == id) return true;
    return false;
}

void InvertCurve(KeyCurve* curve) { Key_MirrorValues(curve, 0.0, 1.0); }
}  // namespace

int32_t Prj_MapOldChannelId(int16_t elementKind, int32_t id) {
    bool found = false;
    switch (elementKind) {
    case kKindCamera: return Lookup(kCamera, id, &found);
    case kKindLight: {
        const int32_t mapped = Lookup(kLight, id, &found);
        if (found) return mapped;
        if (id >= 1020 && id <= 1999) return id + 980;
        if (id >= 2000 && id <= 2999) return id + 80;
        if (id >= 3010 && id <= 3999) return id - 830;
        return id;
    }
    case kKindGroup:
    case kKindEffector: return Lookup(kGroup, id, &found);
    case kKindSmoke: {
        const int32_t mapped = Lookup(kSmoke, id, &found);
        return found ? mapped : id + 920;
    }
    default: return id;
    }
}

void Group_FoldTransformChannels(NodeHeader* group) {
    ChannelRecord* list = Elem_GetChannels(group);
    ChannelRecord* folder = Chan_Find(list, kTransformFolder);
    if (!folder) return;
    for (ChannelRecord* c = list; c; c = Chan_GetNext(c))
        if (c->parent == folder) return;   // already has children
    std::vector<ChannelRecord*> moved;
    for (ChannelRecord* c = list; c; c = Chan_GetNext(c))
        if (c != folder && IsTransformId(Chan_GetId(c))) moved.push_back(c);
    for (ChannelRecord* c : moved) Chan_Remove(&list, c);
    ChannelRecord* after = folder;
    for (ChannelRecord* c : moved) {
        Chan_Insert(&list, c, after);
        c->parent = folder;
        after = c;
    }
    Chan_RebuildFolderCounts(list);
    Elem_SetChannels(group, list);
}

void Group_InvertChannel2330(NodeHeader* group) {
    ChannelRecord* channel = Chan_Find(Elem_GetChannels(group), 2330);
    if (!channel) return;
    InvertCurve(Chan_GetCurve(channel, 0));
    Chan_RebuildCurves(channel);
}

void Prj_InvertScalarChannel(ChannelRecord* channel) {
    if (!channel || channel->kind != kChannelScalar) return;
    InvertCurve(Chan_GetCurve(channel, 0));
}
