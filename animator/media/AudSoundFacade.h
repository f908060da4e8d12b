// The single entry to a sound file: its player (an idle process that keeps the sound's time), an AIFF copy
// of its samples (the file itself for AIFF, else a private temporary file converted by the media layer),
// and the samples through the sample data and channel cache.
#pragma once

#include "animator/media/AudSampleData.h"
#include "framework/app/FWIdleProcess.h"

#include <cstdint>
#include <memory>
#include <vector>

using Aud_SoundCallback = void (*)(void* value);

// The player of one sound. Its time runs on the monotonic clock at the preferred rate while it plays; the
// idle loop checks for the end of the segment.
class Aud_SoundPAC final : public FWIdleProcess {
public:
    // Throws Aud_Exception "Could not open the sound file!" when the media layer cannot read the file.
    explicit Aud_SoundPAC(const FS_Path& source);
    ~Aud_SoundPAC() override;   // stops (the end callback fires if still set); removes a temporary AIFF

    void Idle() override;
    void Play(Aud_SoundCallback end, void* endValue, Aud_SoundCallback idle, void* idleValue);
    void Pause();
    void Resume();
    void Stop();
    bool IsStopped() const { return flags & kStopped; }
    bool IsPaused() const { return flags & kPaused; }
    bool IsLooping() const { return flags & kLooping; }
    void SetLooping(bool on) { flags = on ? (flags | kLooping) : (flags & ~kLooping); }
    float GetDuration() const;
    float GetCurrentTime() const;
    float GetVolume() const { return float(volume) / 256.0f; }
    void SetVolume(float value) { volume = int16_t(int32_t(value * 256.0f)); }
    float GetRate() const { return float(rate) / 65536.0f; }
    void SetRate(float value);
    void GetSegment(float& start, float& duration) const { start = segmentStart; duration = segmentDuration; }
    void SetSegment(float start, float duration);
    const FS_Path& GetPath() const { return source; }
    const FS_Path& GetAiffPath() const { return aiff; }

private:
    enum : uint8_t { kLooping = 1, kStopped = 2, kPaused = 4 };
    double Now() const;          // seconds on the monotonic clock
    void Restart(double soundTime);

    FS_Path source, aiff;
    bool temporary = false;
    uint8_t flags = kStopped;
    float segmentStart = 0.0f, segmentDuration = 0.0f;
    double duration = 0.0;       // seconds
    int16_t volume = 256;        // 8.8
    int32_t rate = 65536;        // 16.16
    double activeStart = 0.0, activeEnd = 0.0;   // the part of the sound that plays
    double startedAt = 0.0, startedFrom = 0.0, pausedAt = 0.0;
    Aud_SoundCallback endCallback = nullptr, idleCallback = nullptr;
    void *endValue = nullptr, *idleValue = nullptr;
};

class Aud_SoundFacade {
public:
    explicit Aud_SoundFacade(const FS_Path& path);
    virtual ~Aud_SoundFacade();

    void Play(Aud_SoundCallback end, void* endValue, Aud_SoundCallback idle, void* idleValue) {
        player->Play(end, endValue, idle, idleValue);
    }
    void Pause() { player->Pause(); }
    void Resume() { player->Resume(); }
    void Stop() { player->Stop(); }
    bool IsStopped() const { return player->IsStopped(); }
    bool IsPaused() const { return player->IsPaused(); }
    bool IsLooping() const { return player->IsLooping(); }
    void SetLooping(bool on) { player->SetLooping(on); }
    float GetDuration() const { return player->GetDuration(); }
    float GetCurrentTime() const { return player->GetCurrentTime(); }
    float GetVolume() const { return player->GetVolume(); }
    void SetVolume(float v) { player->SetVolume(v); }
    float GetRate() const { return player->GetRate(); }
    void SetRate(float r) { player->SetRate(r); }
    void GetSegment(float& start, float& duration) const { player->GetSegment(start, duration); }
    void SetSegment(float start, float duration) { player->SetSegment(start, duration); }
    const FS_Path& GetPath() const { return player->GetPath(); }
    Aud_SoundPAC& Player() { return *player; }

    uint32_t GetFrameCount() const { return samples->GetFrameCount(); }
    uint16_t GetChannelCount() const { return samples->GetChannelCount(); }
    uint16_t GetSampleSize() const { return samples->GetSampleSize(); }
    float GetSampleRate() const { return samples->GetSampleRate(); }
    void GetFrames(int64_t a, int64_t b, std::vector<uint8_t>& out, bool swap) { samples->GetFrames(a, b, out, swap); }
    const std::vector<int32_t>& GetChannelSamples(int32_t channel) { return cache->GetSamples(channel); }

private:
    std::unique_ptr<Aud_SoundPAC> player;
    std::unique_ptr<Aud_SampleData> samples;
    std::unique_ptr<Aud_ChannelCache> cache;
};

// Adds the sound's frames first..end (exclusive) as a sound track starting at start seconds when the file
// is a movie ('MooV' by Image_DetectType); other files are left alone. Vid_QuickTimeX when adding fails.
void Image_AddSoundToMovie(const FS_Path& movie, float start, Aud_SoundFacade& sound, int64_t first, int64_t end);
