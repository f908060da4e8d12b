// Recording and playback threads on the wave devices. Each thread waits for its buffers in list order by
// their own done flags, so a reset that returns every buffer at once ends the thread without a hang.
#include "animator/media/AudRecorder.h"

#include "platform/media/WaveDevice.h"

#include <deque>
#include <mutex>

namespace {

constexpr uint32_t kBufferBytes = 8000;   // one second of the recorder's format

std::mutex gCallbackMutex;
std::deque<std::pair<Aud_Callback, void*>> gCallbacks;

Media_WaveFormat DeviceFormat(const Aud_WaveFormat& f) {
    Media_WaveFormat m;
    m.channels = f.channels;
    m.samplesPerSecond = int32_t(f.samplesPerSecond);
    m.bitsPerSample = f.bitsPerSample;
    return m;
}

Aud_WaveFormat RecorderFormat() {
    Aud_WaveFormat f;
    f.formatTag = 1;
    f.channels = 1;
    f.samplesPerSecond = 8000;
    f.bitsPerSample = 8;
    f.blockAlign = uint16_t(f.bitsPerSample * f.channels / 8);
    f.averageBytesPerSecond = f.samplesPerSecond * f.blockAlign;
    f.extraSize = 0;
    return f;
}

}  // namespace

void Aud_RunPendingCallbacks() {
    std::deque<std::pair<Aud_Callback, void*>> due;
    {
        std::lock_guard<std::mutex> lock(gCallbackMutex);
        due.swap(gCallbacks);
    }
    for (auto& [callback, value] : due) callback(value);
}

// --- Player ----------------------------------------------------------------------------------------------------

Aud_Player::Aud_Player(const Aud_WaveFormat& format) {
    if (Media_WaveDeviceCount(Media_WaveDirection::Out) == 0)
        throw Aud_Exception("There are NO sound playing devices in this system!");
    device = Media_OpenWaveDevice(Media_WaveDirection::Out, DeviceFormat(format));
    if (!device) throw Aud_Exception("Could not OPEN the sound output device!");
}

Aud_Player::~Aud_Player() {
    playing = false;
    if (device) device->Reset();
    Join();
}

void Aud_Player::Join() {
    if (thread.joinable()) thread.join();
}

void Aud_Player::Play(std::shared_ptr<const Aud_RecordedData> data, Aud_Callback end, void* value) {
    if (thread.joinable()) {
        playing = false;
        if (!device->Reset()) throw Aud_Exception("Could not RESET the sound output device!");
        Join();
    }
    playing = true;
    Media_WaveDevice* out = device.get();
    thread = std::thread([this, out, data, end, value] {
        // The device's buffers: copies of the recording's, written two ahead.
        std::vector<std::unique_ptr<Media_WaveBuffer>> queued;
        auto write = [&](size_t i) {
            auto b = std::make_unique<Media_WaveBuffer>();
            b->data = data->buffers[i];
            out->Add(b.get());
            queued.push_back(std::move(b));
        };
        const size_t n = data->buffers.size();
        for (size_t i = 0; i < std::min<size_t>(2, n); ++i) write(i);
        for (size_t i = 0; i < queued.size(); ++i) {
            out->WaitDone(queued[i].get());
            if (playing && queued.size() < n) write(queued.size());
        }
        playing = false;
        if (end != nullptr) {
            std::lock_guard<std::mutex> lock(gCallbackMutex);
            gCallbacks.emplace_back(end, value);
        }
    });
}

void Aud_Player::Stop() {
    playing = false;
    if (!device->Reset()) throw Aud_Exception("Could not RESET the sound output device!");
}

void Aud_Player::Pause() {
    if (!device->Stop()) throw Aud_Exception("Could not PAUSE the sound output device!");
}

void Aud_Player::Resume() {
    if (!device->Start()) throw Aud_Exception("Could not RESUME the sound output device!");
}

// --- Recorder --------------------------------------------------------------------------------------------------

Aud_Recorder::Aud_Recorder() : format(RecorderFormat()) {
    if (Media_WaveDeviceCount(Media_WaveDirection::In) == 0)
        throw Aud_Exception("There are NO recording devices in this system!");
    player = std::make_unique<Aud_Player>(format);
}

Aud_Recorder::~Aud_Recorder() {
    if (recording) {
        std::lock_guard<std::mutex> lock(queueMutex);
        recording = false;
        if (device) device->Reset();
    }
    if (thread.joinable()) thread.join();
}

void Aud_Recorder::Start() {
    if (recording) throw Aud_Exception("A recording is already running!");
    if (thread.joinable()) thread.join();
    auto data = std::make_shared<Aud_RecordedData>();
    data->format = format;
    device = Media_OpenWaveDevice(Media_WaveDirection::In, DeviceFormat(format));
    if (!device) throw Aud_Exception("Could not OPEN the recording device!");
    recorded = data;
    buffers.clear();
    threadResult = 0;
    recording = true;
    Media_WaveDevice* in = device.get();
    thread = std::thread([this, in] {
        // 1 queued, 0 not queued because the recording has stopped, -1 refused by the device.
        auto queue = [&]() -> int {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (!recording) return 0;
            auto b = std::make_unique<Media_WaveBuffer>();
            b->data.resize(kBufferBytes);
            if (!in->Add(b.get())) return -1;
            buffers.push_back(std::move(b));
            return 1;
        };
        if (queue() < 0 || queue() < 0) threadResult = 1;
        for (size_t i = 0;; ++i) {
            Media_WaveBuffer* b = nullptr;
            {
                std::lock_guard<std::mutex> lock(queueMutex);
                if (i >= buffers.size()) break;
                b = buffers[i].get();
            }
            in->WaitDone(b);
            if (threadResult == 0 && queue() < 0) {
                threadResult = 1;
                in->Reset();
            }
        }
    });
    if (!device->Start()) throw Aud_Exception("Could not START the recording device!");
}

void Aud_Recorder::Stop() {
    if (recording) {
        bool reset;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            recording = false;
            reset = device->Reset();   // returns every queued buffer
        }
        thread.join();
        if (!reset) throw Aud_Exception("Could not RESET the recording device!");
        if (threadResult != 0) throw Aud_Exception("Record Failed!");
        // The recording: each buffer's bytes as the device returned them, in order.
        for (const auto& b : buffers)
            recorded->buffers.emplace_back(b->data.begin(), b->data.begin() + long(b->bytesRecorded.load()));
        buffers.clear();
        device.reset();
        return;
    }
    if (player->IsPlaying()) player->Stop();
}

uint64_t Aud_Recorder::BytesRecordedSoFar() {
    std::lock_guard<std::mutex> lock(queueMutex);
    uint64_t total = 0;
    if (!buffers.empty()) {
        for (const auto& b : buffers) total += b->bytesRecorded;
    } else if (recorded) {
        for (const auto& b : recorded->buffers) total += b.size();
    }
    return total;
}

void Aud_Recorder::Pause() {
    if (recording) {
        if (!device->Stop()) throw Aud_Exception("Could not PAUSE the recording device!");
        return;
    }
    if (player->IsPlaying()) player->Pause();
}

void Aud_Recorder::Resume() {
    if (recording) {
        if (!device->Start()) throw Aud_Exception("Could not START the recording device!");
        return;
    }
    if (player->IsPlaying()) player->Resume();
}

void Aud_Recorder::PlayRecording(Aud_Callback end, void* value) {
    if (!recorded || recording) return;
    player->Play(recorded, end, value);
}

void Aud_Recorder::Save(const FS_Path& path) {
    if (!recorded || recording) return;
    FWDynamicString text;
    FS_GetNativePath(path, text);
    recorded->WriteWave(text.GetText());
}
