// Wave audio devices: PCM buffers recorded from or played to the machine's sound device, or, where there is
// none, a silent device that keeps the pace of the format. Tests install a scripted pair of devices.
//
// A device returns each buffer it is given once, in the order given, by setting the buffer's done flag;
// a thread waits for one buffer with WaitDone, which returns at once when the buffer is already done, so a
// reset that returns every buffer together can never leave a waiter hanging.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct Media_WaveFormat {
    int32_t channels = 1;
    int32_t samplesPerSecond = 8000;
    int32_t bitsPerSample = 8;   // 8-bit samples are unsigned, wider ones signed little-endian
    int32_t BytesPerSecond() const { return samplesPerSecond * channels * ((bitsPerSample + 7) / 8); }
};

struct Media_WaveBuffer {
    std::vector<uint8_t> data;
    std::atomic<uint32_t> bytesRecorded{0};
    std::atomic<bool> done{false};
};

enum class Media_WaveDirection { In, Out };

class Media_WaveDevice {
public:
    virtual ~Media_WaveDevice() = default;
    // Queues a buffer (its done flag is cleared); false when the device refuses it.
    virtual bool Add(Media_WaveBuffer* buffer) = 0;
    // Input: starts or resumes recording. Output: resumes after Pause (playing starts with the first Add).
    virtual bool Start() = 0;
    // Input: stops recording and returns the buffer being filled with what it holds. Output: pauses.
    virtual bool Stop() = 0;
    // Returns every queued buffer and stops.
    virtual bool Reset() = 0;

    void WaitDone(Media_WaveBuffer* buffer);

protected:
    void MarkDone(Media_WaveBuffer* buffer);
    std::mutex mutex;
    std::condition_variable changed;
};

int32_t Media_WaveDeviceCount(Media_WaveDirection direction);
// Null when the device cannot be opened with the format.
std::unique_ptr<Media_WaveDevice> Media_OpenWaveDevice(Media_WaveDirection direction, const Media_WaveFormat& format);

// Tests: scripted devices in place of the machine's. The input device delivers the script's bytes as fast
// as buffers come, then waits; the output device finishes each buffer at once.
struct Media_WaveScript {
    bool haveInput = true;
    bool haveOutput = true;
    std::vector<uint8_t> input;
};
void Media_UseWaveScript(const Media_WaveScript* script);   // null: the machine's devices again
