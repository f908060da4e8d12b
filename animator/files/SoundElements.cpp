// The sound element's record and its accessors.
#include "animator/files/SoundElements.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "animator/scene/ElementKinds.h"

namespace {

std::unordered_set<const NodeHeader*>& LiveSounds() {
    static std::unordered_set<const NodeHeader*> live;
    return live;
}

NodeHeader* CreateSound(const char* name) {
    auto* s = new SoundElementRecord{};
    Elem_InitPlain(&s->plain, kKindSound);
    s->volume = kSoundUnity;
    s->rate = kSoundUnity;
    if (name) {
        const size_t n = std::min<size_t>(std::strlen(name), 31);
        s->plain.name[0] = uint8_t(n);
        std::memcpy(s->plain.name + 1, name, n);
    }
    LiveSounds().insert(&s->plain.header);
    return &s->plain.header;
}

void FreeSound(NodeHeader* e) {
    SoundElementRecord* s = Sound_AsRecord(e);
    if (!s) return;
    LiveSounds().erase(e);
    delete s;
}

void CopySound(const NodeHeader* source, NodeHeader* target) {
    const SoundElementRecord* s = Sound_AsRecord(source);
    SoundElementRecord* d = Sound_AsRecord(target);
    if (!s || !d || s == d) return;
    std::memcpy(d->plain.name, s->plain.name, sizeof d->plain.name);
    d->plain.flags = s->plain.flags;
    d->plain.label = s->plain.label;
    d->startTime = s->startTime;
    d->soundFlags = s->soundFlags;
    d->volume = s->volume;
    d->rate = s->rate;
    d->track = s->track;
    d->channel = s->channel;
    d->filePath = s->filePath;
    d->cue0 = s->cue0;
    d->cues = s->cues;
}

}  // namespace

void Sound_RegisterKind() {
    ElementKindFunctions f = Elem_GetKindFunctions(kKindSound);
    f.create = CreateSound;
    f.free = FreeSound;
    f.copy = CopySound;
    Elem_RegisterKindFunctions(kKindSound, f);
}

SoundElementRecord* Sound_AsRecord(NodeHeader* element) {
    if (!element || !LiveSounds().count(element)) return nullptr;
    return reinterpret_cast<SoundElementRecord*>(element);   // the header is the record's first field
}

const SoundElementRecord* Sound_AsRecord(const NodeHeader* element) {
    return Sound_AsRecord(const_cast<NodeHeader*>(element));
}

double Sound_GetStartTime(const NodeHeader* sound) {
    const SoundElementRecord* s = Sound_AsRecord(sound);
    return s ? s->startTime : 0.0;
}
void Sound_SetStartTime(NodeHeader* sound, double seconds) {
    if (SoundElementRecord* s = Sound_AsRecord(sound)) s->startTime = seconds;
}
int16_t Sound_GetVolume(const NodeHeader* sound) {
    const SoundElementRecord* s = Sound_AsRecord(sound);
    return s ? s->volume : 0;
}
void Sound_SetVolume(NodeHeader* sound, int16_t volume) {
    if (SoundElementRecord* s = Sound_AsRecord(sound)) s->volume = volume;
}
int16_t Sound_GetRate(const NodeHeader* sound) {
    const SoundElementRecord* s = Sound_AsRecord(sound);
    return s ? s->rate : 0;
}
void Sound_SetRate(NodeHeader* sound, int16_t rate) {
    if (SoundElementRecord* s = Sound_AsRecord(sound)) s->rate = rate;
}
int32_t Sound_CountCues(const NodeHeader* sound) {
    const SoundElementRecord* s = Sound_AsRecord(sound);
    return s ? int32_t(s->cues.size()) : 0;
}
SoundCue* Sound_GetCue(NodeHeader* sound, int32_t index) {
    SoundElementRecord* s = Sound_AsRecord(sound);
    if (!s || index < 0 || size_t(index) > s->cues.size()) return nullptr;
    return index == 0 ? &s->cue0 : &s->cues[size_t(index) - 1];
}
const SoundCue* Sound_GetCue(const NodeHeader* sound, int32_t index) {
    return Sound_GetCue(const_cast<NodeHeader*>(sound), index);
}
