// The queue of changed channels that idle-time processing works through once per channel: editing
// code queues a channel and message 50 is posted; a channel already queued is not queued again.
#pragma once
#include <cstdint>

struct ChannelRecord;

struct ChannelChangeEntry {
    void* context;            // the second argument of the queueing call; stored, never read
    ChannelRecord* channel;
};

void Elem_QueueChannelChange(ChannelRecord* channel, void* context);
void Elem_QueueChannelChangeOnly(ChannelRecord* channel);
void Elem_ClearChannelChangeQueue();   // empties without processing; also releases the storage
int32_t Elem_ChannelChangeCount();
// Removes the first n entries (those processed); later entries stay queued.
void Elem_DropChannelChanges(int32_t n);
const ChannelChangeEntry* Elem_ChannelChangeAt(int32_t index);   // 0-based; null outside
