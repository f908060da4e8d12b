// The silent and scripted wave devices: one worker thread per device moves through its queue of buffers.
// (The machine's sound device is reached through the same interface.)
#include "platform/media/WaveDevice.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

void Media_WaveDevice::WaitDone(Media_WaveBuffer* buffer) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [buffer] { return buffer->done.load(); });
}

void Media_WaveDevice::MarkDone(Media_WaveBuffer* buffer) {
    buffer->done = true;
    changed.notify_all();
}

namespace {

const Media_WaveScript* gScript = nullptr;

// Moves through its queue at the format's pace (silent device) or at once (scripted device).
class ClockDevice final : public Media_WaveDevice {
public:
    ClockDevice(Media_WaveDirection direction, const Media_WaveFormat& format, const std::vector<uint8_t>* script)
        : direction(direction), format(format), scripted(script != nullptr) {
        if (script) source = *script;
        running = direction == Media_WaveDirection::Out;
        worker = std::thread([this] { Run(); });
    }
    ~ClockDevice() override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
            for (Media_WaveBuffer* b : queue) MarkDone(b);
            queue.clear();
        }
        changed.notify_all();
        worker.join();
    }

    bool Add(Media_WaveBuffer* buffer) override {
        std::lock_guard<std::mutex> lock(mutex);
        buffer->done = false;
        buffer->bytesRecorded = 0;
        queue.push_back(buffer);
        changed.notify_all();
        return true;
    }
    bool Start() override {
        std::lock_guard<std::mutex> lock(mutex);
        running = true;
        changed.notify_all();
        return true;
    }
    bool Stop() override {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
        if (direction == Media_WaveDirection::In && !queue.empty() && queue.front()->bytesRecorded > 0) {
            MarkDone(queue.front());
            queue.pop_front();
        }
        return true;
    }
    bool Reset() override {
        std::lock_guard<std::mutex> lock(mutex);
        for (Media_WaveBuffer* b : queue) MarkDone(b);
        queue.clear();
        position = 0;
        if (direction == Media_WaveDirection::In) running = false;
        changed.notify_all();
        return true;
    }

private:
    // One step of work on the front buffer; false when there is nothing to do now.
    bool Step(std::unique_lock<std::mutex>& lock) {
        if (!running || queue.empty()) return false;
        Media_WaveBuffer* b = queue.front();
        const uint32_t room = uint32_t(b->data.size()) - b->bytesRecorded;
        // The silent device moves a tenth of a second at a time; the scripted one everything it can.
        uint32_t n = scripted ? room : std::min<uint32_t>(room, uint32_t(std::max(1, format.BytesPerSecond() / 10)));
        if (direction == Media_WaveDirection::In) {
            if (scripted) {
                n = std::min<uint32_t>(n, uint32_t(source.size() - position));
                if (n == 0) return false;   // the script is used up: wait for Stop or Reset
                std::memcpy(b->data.data() + b->bytesRecorded, source.data() + position, n);
                position += n;
            } else {
                std::memset(b->data.data() + b->bytesRecorded, format.bitsPerSample == 8 ? 0x80 : 0, n);
            }
        }
        if (!scripted && n > 0) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::microseconds(int64_t(n) * 1000000 / std::max(1, format.BytesPerSecond())));
            lock.lock();
            if (queue.empty() || queue.front() != b || !running) return true;   // reset or paused meanwhile
        }
        b->bytesRecorded += n;
        if (b->bytesRecorded == b->data.size()) {
            queue.pop_front();
            MarkDone(b);
        }
        return true;
    }

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!quit) {
            if (!Step(lock)) changed.wait(lock);
        }
    }

    Media_WaveDirection direction;
    Media_WaveFormat format;
    bool scripted;
    std::vector<uint8_t> source;
    size_t position = 0;
    std::deque<Media_WaveBuffer*> queue;
    bool running = false;
    bool quit = false;
    std::thread worker;
};

}  // namespace

void Media_UseWaveScript(const Media_WaveScript* script) { gScript = script; }

int32_t Media_WaveDeviceCount(Media_WaveDirection direction) {
    if (gScript) return (direction == Media_WaveDirection::In ? gScript->haveInput : gScript->haveOutput) ? 1 : 0;
    return 1;   // the silent device stands in where the machine has none
}

std::unique_ptr<Media_WaveDevice> Media_OpenWaveDevice(Media_WaveDirection direction, const Media_WaveFormat& format) {
    if (format.channels < 1 || format.samplesPerSecond < 1 || format.bitsPerSample < 1) return nullptr;
    if (Media_WaveDeviceCount(direction) == 0) return nullptr;
    return std::make_unique<ClockDevice>(direction, format, gScript ? &gScript->input : nullptr);
}
