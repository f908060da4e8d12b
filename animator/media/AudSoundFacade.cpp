// The sound facade and its player; non-AIFF sounds are converted into a private temporary AIFF file.
#include "animator/media/AudSoundFacade.h"

#include "animator/media/ImageFile.h"
#include "animator/media/VidEngineQTV.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "platform/media/MediaCodec.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr uint32_t kTypeAIFF = VideoImage::FourCC("AIFF");

std::string NameOf(const FS_Path& path) {
    FWDynamicString text;
    FS_GetNativePath(path, text);
    return text.GetText();
}

// Writes 16-bit interleaved samples as an AIFF file on an open descriptor.
bool WriteAiff(int fd, int32_t rate, int32_t channels, const std::vector<int16_t>& samples) {
    const uint32_t frames = uint32_t(samples.size() / size_t(channels));
    const uint32_t dataBytes = frames * uint32_t(channels) * 2;
    std::vector<uint8_t> b;
    auto u32 = [&b](uint32_t v) { for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s)); };
    auto u16 = [&b](uint32_t v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); };
    b.insert(b.end(), {'F', 'O', 'R', 'M'});
    u32(4 + 26 + 16 + dataBytes);
    b.insert(b.end(), {'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M'});
    u32(18);
    u16(uint32_t(channels));
    u32(frames);
    u16(16);
    uint8_t extended[10];
    Aud_DoubleToExtended(double(rate), extended);
    b.insert(b.end(), extended, extended + 10);
    b.insert(b.end(), {'S', 'S', 'N', 'D'});
    u32(8 + dataBytes);
    u32(0);
    u32(0);
    for (size_t i = 0; i < size_t(frames) * size_t(channels); ++i) u16(uint16_t(samples[i]));
    size_t done = 0;
    while (done < b.size()) {
        const ssize_t w = ::write(fd, b.data() + done, b.size() - done);
        if (w <= 0) return false;
        done += size_t(w);
    }
    return true;
}

}  // namespace

// --- Player ----------------------------------------------------------------------------------------------------

Aud_SoundPAC::Aud_SoundPAC(const FS_Path& path) : source(path) {
    const std::string name = NameOf(path);
    if (path.GetFileType() == kTypeAIFF) {
        aiff = path;
    } else {
        int32_t rate = 0, channels = 0;
        std::vector<int16_t> samples;
        if (Media_DecodeSound(name.c_str(), &rate, &channels, &samples) != kMediaCodecNoError)
            throw Aud_Exception("Could not open the sound file!");
        // A fresh private file in the temporary folder, created exclusively and written through the same
        // descriptor, so no other user can slip a file or link in between.
        FS_Path folder;
        FS_GetFolderPath(-4, folder);
        FWDynamicString folderText;
        FS_GetNativeDirectoryPath(folder, folderText);
        std::string folderName = folderText.GetText();
        if (folderName.empty()) folderName = std::filesystem::temp_directory_path().string() + "/";
        std::string temporaryName = folderName + "sound-XXXXXX";
        const int fd = mkstemp(temporaryName.data());
        if (fd < 0) throw Aud_Exception("Could not open the sound file!");
        const bool written = WriteAiff(fd, rate, channels, samples);
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            std::remove(temporaryName.c_str());
            throw Aud_Exception("Could not open the sound file!");
        }
        FS_SetFromNativePath(aiff, temporaryName.c_str());
        aiff.SetFileType(kTypeAIFF);
        temporary = true;
    }
    try {
        Aud_SampleData header(aiff);
        duration = header.GetSampleRate() > 0 ? double(header.GetFrameCount()) / double(header.GetSampleRate()) : 0.0;
    } catch (...) {
        if (temporary) std::remove(NameOf(aiff).c_str());
        throw;
    }
    segmentDuration = float(duration);
    activeEnd = duration;
}

Aud_SoundPAC::~Aud_SoundPAC() {
    Stop();
    if (temporary) std::remove(NameOf(aiff).c_str());
}

double Aud_SoundPAC::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Aud_SoundPAC::Restart(double soundTime) {
    startedAt = Now();
    startedFrom = soundTime;
}

float Aud_SoundPAC::GetDuration() const { return float(duration); }

float Aud_SoundPAC::GetCurrentTime() const {
    if (IsStopped()) return float(startedFrom);
    const double now = IsPaused() ? pausedAt : Now();
    return float(std::min(activeEnd, startedFrom + (now - startedAt) * GetRate()));
}

void Aud_SoundPAC::SetRate(float value) {
    rate = int32_t(value * 65536.0f);
    if (rate == 0) rate = 655;   // 0.01
}

void Aud_SoundPAC::SetSegment(float start, float length) {
    segmentStart = start;
    segmentDuration = length;
    if (start == -1.0f) {
        activeStart = 0.0;
        activeEnd = duration;
    } else {
        activeStart = std::clamp(double(start), 0.0, duration);
        activeEnd = std::clamp(double(start) + double(length), activeStart, duration);
    }
}

void Aud_SoundPAC::Play(Aud_SoundCallback end, void* endData, Aud_SoundCallback idle, void* idleData) {
    endCallback = end;
    endValue = endData;
    idleCallback = idle;
    idleValue = idleData;
    Restart(activeStart);
    flags &= uint8_t(~(kStopped | kPaused));
    Start();
}

void Aud_SoundPAC::Idle() {
    if (IsStopped()) return;
    if (idleCallback != nullptr) idleCallback(idleValue);
    if (IsStopped() || GetCurrentTime() < float(activeEnd)) return;
    if (IsLooping()) Restart(activeStart);
    else Stop();
}

void Aud_SoundPAC::Pause() {
    pausedAt = Now();
    FWIdleProcess::Stop();
    flags |= kPaused;
}

void Aud_SoundPAC::Resume() {
    if (IsPaused()) startedAt += Now() - pausedAt;
    FWIdleProcess::Start();
    flags &= uint8_t(~kPaused);
}

void Aud_SoundPAC::Stop() {
    if (IsPaused()) Resume();
    if (endCallback != nullptr) {
        const Aud_SoundCallback callback = endCallback;
        endCallback = nullptr;   // at most once per Play
        callback(endValue);
    }
    if (!IsStopped()) startedFrom = GetCurrentTime();
    FWIdleProcess::Stop();
    flags |= kStopped;
}

// --- Facade ----------------------------------------------------------------------------------------------------

Aud_SoundFacade::Aud_SoundFacade(const FS_Path& path) {
    player = std::make_unique<Aud_SoundPAC>(path);
    samples = std::make_unique<Aud_SampleData>(player->GetAiffPath());
    cache = std::make_unique<Aud_ChannelCache>(*samples);
}

Aud_SoundFacade::~Aud_SoundFacade() {
    if (!player->IsStopped()) player->Stop();
    cache.reset();
    player.reset();
    samples.reset();
}

void Image_AddSoundToMovie(const FS_Path& movie, float start, Aud_SoundFacade& sound, int64_t first, int64_t end) {
    if (Image_DetectType(movie) != kImageTypeMovie) return;
    std::vector<uint8_t> bytes;
    sound.GetFrames(first, end, bytes, false);
    const uint32_t frameBytes = uint32_t(sound.GetChannelCount()) * ((sound.GetSampleSize() + 7u) / 8u);
    VideoImage::Vid_QTAddSoundTrack(movie, start, uint32_t(sound.GetSampleRate()), sound.GetChannelCount(),
                                    sound.GetSampleSize(), int64_t(bytes.size() / frameBytes), bytes.data());
}
