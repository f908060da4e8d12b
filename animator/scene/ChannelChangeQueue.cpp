// The queue of changed channels.
#include "animator/scene/ChannelChangeQueue.h"

#include <cstddef>
#include <vector>

#include "animator/scene/Notifications.h"

namespace {

std::vector<ChannelChangeEntry> gQueue;

}  // namespace

void Elem_QueueChannelChange(ChannelRecord* channel, void* context) {
    if (!channel) return;
    for (const ChannelChangeEntry& entry : gQueue)
        if (entry.channel == channel) return;
    gQueue.push_back(ChannelChangeEntry{context, channel});
    Notify_Post(50, 0, 0);
}

void Elem_QueueChannelChangeOnly(ChannelRecord* channel) { Elem_QueueChannelChange(channel, nullptr); }

void Elem_ClearChannelChangeQueue() { std::vector<ChannelChangeEntry>().swap(gQueue); }

void Elem_DropChannelChanges(int32_t n) {
    if (n <= 0) return;
    if (size_t(n) >= gQueue.size()) {
        Elem_ClearChannelChangeQueue();
        return;
    }
    gQueue.erase(gQueue.begin(), gQueue.begin() + n);
}

int32_t Elem_ChannelChangeCount() { return int32_t(gQueue.size()); }

const ChannelChangeEntry* Elem_ChannelChangeAt(int32_t index) {
    return index >= 0 && size_t(index) < gQueue.size() ? &gQueue[size_t(index)] : nullptr;
}
