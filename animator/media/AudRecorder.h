// The sound recorder behind the recorder dialog: records 8000 Hz 8-bit mono from the wave input device on a
// thread of its own, plays the recording back on another, and saves it as a WAVE file.
#pragma once

#include "animator/media/AudSampleData.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class Media_WaveDevice;
struct Media_WaveBuffer;

using Aud_Callback = void (*)(void* value);

// End callbacks of playbacks run on the main thread: the playback thread queues them here and the main
// thread's idle work (or a test) runs them.
void Aud_RunPendingCallbacks();

class Aud_Player {
public:
    // Throws Aud_Exception when there is no output device or it cannot be opened.
    explicit Aud_Player(const Aud_WaveFormat& format);
    ~Aud_Player();   // ends a running playback and waits for its thread

    // Plays the recording from the start; a running playback is reset and its thread waited for first.
    void Play(std::shared_ptr<const Aud_RecordedData> data, Aud_Callback end, void* value);
    void Stop();
    void Pause();
    void Resume();
    bool IsPlaying() const { return playing; }

private:
    void Join();

    std::unique_ptr<Media_WaveDevice> device;
    std::thread thread;
    std::atomic<bool> playing{false};
};

class Aud_Recorder {
public:
    // Throws Aud_Exception when there is no input device or no output device.
    Aud_Recorder();
    ~Aud_Recorder();

    // Refused with Aud_Exception while a recording runs (its buffers are still being filled).
    void Start();
    void Stop();     // a recording, else a playback, else nothing
    void Pause();
    void Resume();
    void PlayRecording(Aud_Callback end, void* value);   // nothing without a recording
    void Save(const FS_Path& path);                      // nothing without a recording
    bool IsRecording() const { return recording; }
    uint64_t BytesRecordedSoFar();   // of the running or last recording
    const Aud_RecordedData* GetRecording() const { return recorded.get(); }

private:
    Aud_WaveFormat format;
    std::unique_ptr<Media_WaveDevice> device;
    std::thread thread;
    std::atomic<bool> recording{false};
    std::atomic<int> threadResult{0};
    std::shared_ptr<Aud_RecordedData> recorded;
    std::mutex queueMutex;   // the flag and the device's queue change together: no buffer is queued after Stop
    std::vector<std::unique_ptr<Media_WaveBuffer>> buffers;   // the recording's device buffers, in order
    std::unique_ptr<Aud_Player> player;
};

// The handle the dialog holds: one recorder, the operations forwarded.
class Aud_RecorderHandle {
public:
    Aud_RecorderHandle() : recorder(std::make_unique<Aud_Recorder>()) {}
    void Start() { recorder->Start(); }
    void Stop() { recorder->Stop(); }
    void Pause() { recorder->Pause(); }
    void Resume() { recorder->Resume(); }
    void PlayRecording(Aud_Callback end, void* value) { recorder->PlayRecording(end, value); }
    void Save(const FS_Path& path) { recorder->Save(path); }

private:
    std::unique_ptr<Aud_Recorder> recorder;
};
