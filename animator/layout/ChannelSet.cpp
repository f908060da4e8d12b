// The channel graph's channel set and the removal of its channel-list items.
#include "animator/layout/ChannelSet.h"

#include "animator/layout/ChannelTree.h"
#include "framework/controls/FWOutlineView.h"
#include "util/BitsColors.h"

#include <cstring>
#include <vector>

namespace {
const ChanSetEntry* Find(const ChanSet* set, int32_t id) {
    if (!set) return nullptr;
    auto it = set->entries.find(id);
    return it == set->entries.end() ? nullptr : &it->second;
}
ChanSetEntry* Find(ChanSet* set, int32_t id) {
    return const_cast<ChanSetEntry*>(Find(static_cast<const ChanSet*>(set), id));
}
}  // namespace

int32_t ChanSet_Add(ChanSet* set, ChannelRecord* channel, double scale) {
    if (!set || ChanSet_FindId(set, channel) != 0) return 0;
    ByteColor colour{};
    Color_FromHue(&colour, set->hue);
    colour.alpha = 255;
    set->hue += 60;
    if (set->hue >= 360) set->hue = 0;
    ChanSetEntry entry;
    entry.flags = 3;
    entry.colour[0] = colour.alpha;
    entry.colour[1] = colour.red;
    entry.colour[2] = colour.green;
    entry.colour[3] = colour.blue;
    entry.scale = scale;
    entry.channel = channel;
    try {
        set->entries.emplace(set->nextId, entry);
    } catch (...) {
        return 0;
    }
    return set->nextId++;
}

void ChanSet_Clear(ChanSet* set) {
    if (set) set->entries.clear();
}

bool ChanSet_Remove(ChanSet* set, int32_t id, FWOutlineView* channelList) {
    if (set) set->entries.erase(id);
    ChanList_RemoveItem(channelList, id);
    return true;
}

bool ChanSet_RemoveSelected(ChanSet* set, FWOutlineView* channelList) {
    if (!set) return false;
    std::vector<int32_t> selected;
    for (const auto& [id, entry] : set->entries)
        if (uint32_t(entry.flags) & 0x80000000u) selected.push_back(id);
    for (int32_t id : selected) {
        ChanList_RemoveItem(channelList, id);
        set->entries.erase(id);
    }
    return !selected.empty();
}

int32_t ChanSet_FindId(const ChanSet* set, const ChannelRecord* channel) {
    if (!set) return 0;
    for (const auto& [id, entry] : set->entries)
        if (entry.channel == channel) return id;
    return 0;
}

ChannelRecord* ChanSet_GetChannel(const ChanSet* set, int32_t id) {
    const ChanSetEntry* e = Find(set, id);
    return e ? e->channel : nullptr;
}
int32_t ChanSet_GetFlags(const ChanSet* set, int32_t id) {
    const ChanSetEntry* e = Find(set, id);
    return e ? e->flags : 0;
}
void ChanSet_SetFlags(ChanSet* set, int32_t id, int32_t flags) {
    if (ChanSetEntry* e = Find(set, id)) e->flags = flags;
}
void ChanSet_GetColour(const ChanSet* set, int32_t id, uint8_t* colour) {
    if (const ChanSetEntry* e = Find(set, id)) std::memcpy(colour, e->colour, 4);
}
void ChanSet_SetColour(ChanSet* set, int32_t id, const uint8_t* colour) {
    if (ChanSetEntry* e = Find(set, id)) std::memcpy(e->colour, colour, 4);
}
double ChanSet_GetScale(const ChanSet* set, int32_t id) {
    const ChanSetEntry* e = Find(set, id);
    return e ? e->scale : 1.0;
}
void ChanSet_SetScale(ChanSet* set, int32_t id, double scale) {
    if (ChanSetEntry* e = Find(set, id)) e->scale = scale;
}
bool ChanSet_Contains(const ChanSet* set, int32_t id) { return Find(set, id) != nullptr; }

void ChanList_RemoveItem(FWOutlineView* list, int32_t id) {
    if (!list) return;
    auto* root = dynamic_cast<FWChannelNode*>(list->GetRoot());
    if (!root) return;
    // Found first, deleted afterwards: the walk must not step through a deleted node.
    std::vector<FWChannelItem*> found;
    PreorderTraversal<FWChannelNode> walk;
    for (FWChannelNode* n = walk.Start(root); n; n = walk.Next())
        if (auto* item = dynamic_cast<FWChannelItem*>(n); item && item->GetChannelId() == id) found.push_back(item);
    for (FWChannelItem* item : found) {
        if (list->GetRoot() == item) list->SetRoot(item->GetParent());
        item->Unlink();
        delete item;
    }
    if (!found.empty()) {
        list->SetRoot(list->GetRoot());
        list->Invalidate();
    }
}
