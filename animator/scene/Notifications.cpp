// The change-notification hub.
#include "animator/scene/Notifications.h"

#include <cstdlib>
#include <cstring>

#include "util/Containers.h"

namespace {

NotificationHub* gHub = nullptr;
bool gExitRegistered = false;

bool IsFree(const Notification& n) { return n.code == 0 && n.argument == 0 && n.next == 0; }

void PostToHub(NotificationHub* hub, int32_t code, intptr_t argument, uint32_t mask) {
    if (!hub->entries) {
        auto* slots = static_cast<Notification*>(std::calloc(kNotifyGrowth, sizeof(Notification)));
        if (!slots) throw QueueException(1);
        hub->entries = slots;
        hub->capacity = kNotifyGrowth;
        hub->count = 0;
    }
    if (hub->count == 0) {
        hub->entries[0] = Notification{code, argument, mask, 0};
        hub->head = hub->tail = 1;
        hub->count = 1;
        return;
    }
    for (int32_t i = 0; i < hub->capacity; ++i)
        if (hub->entries[i].code == code && hub->entries[i].argument == argument) return;   // already waiting
    int32_t slot = 0;
    if (hub->count < hub->capacity) {
        for (int32_t i = 0; i < hub->capacity; ++i)
            if (IsFree(hub->entries[i])) { slot = i + 1; break; }
    }
    if (slot == 0) {
        if (hub->capacity > INT32_MAX - kNotifyGrowth) throw QueueException(1);
        const int32_t capacity = hub->capacity + kNotifyGrowth;
        auto* grown = static_cast<Notification*>(std::calloc(size_t(capacity), sizeof(Notification)));
        if (!grown) throw QueueException(1);
        std::memcpy(grown, hub->entries, size_t(hub->capacity) * sizeof(Notification));
        std::free(hub->entries);
        hub->entries = grown;
        hub->capacity = capacity;
        slot = hub->count + 1;
    }
    hub->entries[slot - 1] = Notification{code, argument, mask, 0};
    hub->entries[hub->tail - 1].next = slot;
    hub->tail = slot;
    ++hub->count;
}

}  // namespace

NotificationHub* Notify_EnsureHub() {
    if (!gExitRegistered) {
        gExitRegistered = true;
        std::atexit(Notify_DestroyHub);
    }
    if (!gHub) {
        gHub = static_cast<NotificationHub*>(std::calloc(1, sizeof(NotificationHub)));
        if (!gHub) throw QueueException(1);
    }
    return gHub;
}

NotificationHub* Notify_GetHub() { return gHub; }

void Notify_DestroyHub() {
    if (!gHub) return;
    std::free(gHub->entries);
    std::free(gHub);
    gHub = nullptr;
}

void Notify_Post(int32_t code, intptr_t argument, uint32_t mask) {
    PostToHub(Notify_EnsureHub(), code, argument, mask);
}

void Notify_PostTimeChanged(int32_t argument) {
    try {
        Notify_Post(33, intptr_t(argument), 0xfffff);
    } catch (...) {
    }
}

void Notify_PeekHead(int32_t* code, intptr_t* argument, uint32_t* mask) {
    Notification head{};
    if (gHub && gHub->entries && gHub->count > 0) head = gHub->entries[gHub->head - 1];
    if (code) *code = head.code;
    if (argument) *argument = head.argument;
    if (mask) *mask = head.mask;
}

void Notify_RemoveHead() {
    if (!gHub || !gHub->entries || gHub->count == 0) return;
    Notification& old = gHub->entries[gHub->head - 1];
    gHub->head = old.next;
    old = Notification{};
    --gHub->count;
}

bool Notify_IsEmpty() { return !gHub || gHub->count == 0; }

void Notify_SetSuspended(bool on) { Notify_EnsureHub()->suspended = on ? 1 : 0; }

bool Notify_IsSuspended() { return gHub && gHub->suspended != 0; }
