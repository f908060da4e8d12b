// The sound element (kind 8, a plain element without channels): a sound file placed on the time
// line, with its player values, track and channel words and its cues. Cue 0 lives in the record,
// cues 1 to n in a vector. Until the media engine gives a sound a player, the volume and rate are
// kept here only.
#pragma once
#include <cstdint>
#include <vector>

#include "animator/scene/ElementRecord.h"
#include "framework/tarvik/FS_Path.h"

inline constexpr int16_t kSoundUnity = 10000;   // volume and rate of 1.0

struct SoundCue {
    int32_t word = 0;
    double first = 0.0;
    double second = 0.0;
    uint8_t text[256] = {};   // counted, at most 255 characters
};

struct SoundElementRecord {
    PlainElementRecord plain;
    double startTime;       // seconds on the time line
    int32_t soundFlags;
    int16_t volume;         // 10000 = 1.0
    int16_t rate;
    int16_t track;
    int16_t channel;
    FS_Path filePath;
    SoundCue cue0;
    std::vector<SoundCue> cues;   // cues 1 to n
};

// Installs kind 8's create, copy and free functions (call after Elem_RegisterRecordKinds).
void Sound_RegisterKind();
// The sound record of an element made by the sound kind; null for anything else.
SoundElementRecord* Sound_AsRecord(NodeHeader* element);
const SoundElementRecord* Sound_AsRecord(const NodeHeader* element);

// Every accessor does nothing (or answers 0, empty) for an element that is not a sound record.
double Sound_GetStartTime(const NodeHeader* sound);
void Sound_SetStartTime(NodeHeader* sound, double seconds);
int16_t Sound_GetVolume(const NodeHeader* sound);
void Sound_SetVolume(NodeHeader* sound, int16_t volume);
int16_t Sound_GetRate(const NodeHeader* sound);
void Sound_SetRate(NodeHeader* sound, int16_t rate);
// Number of cues in the vector (cue 0 not counted).
int32_t Sound_CountCues(const NodeHeader* sound);
// Cue 0 is the record's own; null outside 0..count.
SoundCue* Sound_GetCue(NodeHeader* sound, int32_t index);
const SoundCue* Sound_GetCue(const NodeHeader* sound, int32_t index);
