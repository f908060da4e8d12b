// Channel renumbering and channel fix-ups of older project files.
#include "animator/files/project/UpgradeSteps.h"

#include <cstddef>
#include <vector>

#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/KeyEditing.h"
#include "animator/scene/KeyEvaluation.h"
#include "animator/scene/KeyInterpolation.h"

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

// The red, green and blue curves of a colour channel.
KeyCurve* ColourCurve(ChannelRecord* channel, int component) { return Chan_GetCurve(channel, int16_t(3 + component)); }

double Filtered(double value, double filter) { return double(int32_t(value) * int32_t(filter) / 255); }

// Multiplies the filter colour's value at each key time (or its constant) into the colour's keys.
void MultiplyKeys(ChannelRecord* colour, ChannelRecord* filter) {
    for (int component = 0; component < 3; ++component) {
        KeyCurve* curve = ColourCurve(colour, component);
        KeyCurve* by = ColourCurve(filter, component);
        if (!curve || !by) continue;
        if (curve->keyCount < 2) {
            curve->constant = Filtered(curve->constant, Key_EvalCurve(by, curve->firstKeyTime, 0.0));
            continue;
        }
        for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) k->value = Filtered(k->value, Key_EvalCurve(by, k->time, 0.0));
    }
}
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

void Group_MergeFilterColour(NodeHeader* group) {
    ChannelRecord* list = Elem_GetChannels(group);
    ChannelRecord* filter = Chan_Find(list, 2020);
    ChannelRecord* colour = Chan_Find(list, 2010);
    if (!filter || !colour || filter->kind != kChannelColour || colour->kind != kChannelColour) return;
    KeyCurve* filterMain = ColourCurve(filter, 0);
    if (filterMain && filterMain->keyCount >= 2) {
        // Keys of the filter at times the colour has none become colour keys of the colour's value there.
        for (KeyRecord* k = filterMain->firstKey; k; k = Key_GetNext(k)) {
            if (Chan_HasKeyAt(colour, k->time, 0)) continue;
            for (int16_t s = 2; s <= 5; ++s) {
                KeyCurve* curve = Chan_GetCurve(colour, s);
                const double value = Key_EvalCurve(curve, k->time, 0.0);
                Key_InsertKey(curve, Key_New(value, k->time, curve->interpolation));
            }
        }
    }
    MultiplyKeys(colour, filter);
    Chan_RebuildCurves(colour);
    Chan_Remove(&list, filter);
    Chan_Destroy(&filter);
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
