// The change-notification hub: a first-in-first-out queue of (message code, argument, mask) that
// drops a notification whose code and argument are already waiting, so a burst of edits costs one
// redraw per affected thing. Posters never redraw anything themselves.
#pragma once
#include <cstdint>

// One queued entry. The argument may carry an element or model pointer, so it is pointer-wide.
struct Notification {
    int32_t code;        // 1 to 52; 0 marks a free slot
    intptr_t argument;   // window id, panel, dialog id, kind, or a record pointer; 0 when none
    uint32_t mask;       // carried to the dispatcher, never consulted by the hub
    int32_t next;        // 1-based slot of the next entry in queue order; 0 = none
};

struct NotificationHub {
    int32_t tail;        // 1-based slot of the last entry; 0 before anything was queued
    int32_t head;        // 1-based slot of the first entry; 0 when empty
    int32_t count;
    int32_t capacity;
    Notification* entries;   // slot 1 is entries[0]; null until the first post
    uint8_t suspended;       // while set the dispatcher leaves everything queued
};

inline constexpr int32_t kNotifyGrowth = 128;

// Creates the hub (all zero, no slots) on first use and registers its release at exit.
NotificationHub* Notify_EnsureHub();
NotificationHub* Notify_GetHub();   // null before the first post
void Notify_DestroyHub();

// Throws QueueException(1) when the slots cannot be had; the queue is then unchanged.
void Notify_Post(int32_t code, intptr_t argument, uint32_t mask);
inline void Notify_PostRecord(int32_t code, const void* record, uint32_t mask) {
    Notify_Post(code, reinterpret_cast<intptr_t>(record), mask);
}
// Message 33 with mask 0xfffff; a failure to post is swallowed.
void Notify_PostTimeChanged(int32_t argument);

// Queue operations on the hub. With no hub or no slots the head reads (0, 0, 0).
void Notify_PeekHead(int32_t* code, intptr_t* argument, uint32_t* mask);
void Notify_RemoveHead();
bool Notify_IsEmpty();
void Notify_SetSuspended(bool on);
bool Notify_IsSuspended();
