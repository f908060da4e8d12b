// The channels that the channel graph shows beside the edited one, each with its colour and vertical scale, kept
// in step with the items of the project window's channel list.
#pragma once

#include <cstdint>
#include <map>

struct ChannelRecord;
class FWOutlineView;

struct ChanSetEntry {
    int32_t flags = 0;              // bit 0 shown, bit 1 set when added, bit 31 selected in the channel list
    uint8_t colour[4] = {};         // alpha, red, green, blue
    double scale = 1.0;             // used in place of the graph's value scale
    int32_t reserved1 = 0;
    void* reserved2 = nullptr;
    int32_t reserved3 = 0;
    ChannelRecord* channel = nullptr;
};

// Ids are never reused within a set's life; id 0 never names an entry.
struct ChanSet {
    std::map<int32_t, ChanSetEntry> entries;
    double hue = 0;        // degrees: the colour of the next added channel
    int32_t nextId = 1;
};

// The new entry's id; 0, with nothing added, when an entry already holds the channel.
int32_t ChanSet_Add(ChanSet* set, ChannelRecord* channel, double scale);
// Removes every entry; the hue and the id counter keep their values.
void ChanSet_Clear(ChanSet* set);
// Removes the entry and the list's items with the id; answers true.
bool ChanSet_Remove(ChanSet* set, int32_t id, FWOutlineView* channelList);
// Removes, in id order, every entry selected in the list (bit 31) with its items; true when any went.
bool ChanSet_RemoveSelected(ChanSet* set, FWOutlineView* channelList);
int32_t ChanSet_FindId(const ChanSet* set, const ChannelRecord* channel);   // 0 for none or a null set
ChannelRecord* ChanSet_GetChannel(const ChanSet* set, int32_t id);
int32_t ChanSet_GetFlags(const ChanSet* set, int32_t id);
void ChanSet_SetFlags(ChanSet* set, int32_t id, int32_t flags);
void ChanSet_GetColour(const ChanSet* set, int32_t id, uint8_t* colour);
void ChanSet_SetColour(ChanSet* set, int32_t id, const uint8_t* colour);
double ChanSet_GetScale(const ChanSet* set, int32_t id);   // 1.0 for an id without entry
void ChanSet_SetScale(ChanSet* set, int32_t id, double scale);
bool ChanSet_Contains(const ChanSet* set, int32_t id);

// Deletes every channel item of the list's tree whose channel id is the id; a removed root gives the list its
// parent as the new root first.
void ChanList_RemoveItem(FWOutlineView* channelList, int32_t id);
