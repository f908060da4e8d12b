// AIFF reading, channel arrays, WAVE writing and waveform drawing.
#include "animator/media/AudSampleData.h"

#include "animator/media/AudSoundFacade.h"
#include "framework/app/FWDrawContext.h"
#include "framework/tarvik/Strm_FileStream.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

// --- Extended numbers ------------------------------------------------------------------------------------------

double Aud_ExtendedToDouble(const uint8_t b[10]) {
    const bool negative = (b[0] & 0x80) != 0;
    const int exponent = ((b[0] & 0x7F) << 8) | b[1];
    const uint32_t high = uint32_t(b[2]) << 24 | uint32_t(b[3]) << 16 | uint32_t(b[4]) << 8 | b[5];
    const uint32_t low = uint32_t(b[6]) << 24 | uint32_t(b[7]) << 16 | uint32_t(b[8]) << 8 | b[9];
    double value;
    if (exponent == 0 && high == 0 && low == 0) value = 0.0;
    else if (exponent == 0x7FFF) value = HUGE_VAL;
    else value = std::ldexp(double(high), exponent - 16414) + std::ldexp(double(low), exponent - 16446);
    return negative ? -value : value;
}

void Aud_DoubleToExtended(double value, uint8_t b[10]) {
    std::memset(b, 0, 10);
    if (value == 0.0 || !std::isfinite(value)) return;
    if (value < 0) {
        b[0] = 0x80;
        value = -value;
    }
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);   // value = fraction x 2^exponent, fraction in [0.5, 1)
    const uint64_t mantissa = uint64_t(std::ldexp(fraction, 64));   // below 2^64: the fraction is below 1
    const int biased = exponent - 1 + 16383;
    b[0] |= uint8_t((biased >> 8) & 0x7F);
    b[1] = uint8_t(biased);
    for (int i = 0; i < 8; ++i) b[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
}

// --- AIFF ------------------------------------------------------------------------------------------------------

namespace {

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

struct Chunk {
    uint64_t at = 0;     // position of the id
    uint32_t size = 0;
};

// Looks for a chunk from 'from' on; chunks of odd size are followed by a pad byte. An id 'FORM' ends the
// search.
bool FindChunk(Strm_FileStream& in, uint64_t from, const char* id, Chunk& chunk) {
    const uint64_t size = in.GetSize();
    uint64_t at = from;
    while (at + 8 <= size) {
        uint8_t head[8];
        in.SetPosition(at);
        in.Read(head, 8);
        if (std::memcmp(head, "FORM", 4) == 0) return false;
        const uint32_t chunkSize = Be32(head + 4);
        if (std::memcmp(head, id, 4) == 0) {
            chunk.at = at;
            chunk.size = chunkSize;
            return true;
        }
        at += 8 + uint64_t(chunkSize) + (chunkSize & 1);
    }
    return false;
}

}  // namespace

Aud_SampleData::Aud_SampleData(const FS_Path& aiff) : path(aiff) {
    Strm_FileStream in(aiff, kStrm_Read);
    uint8_t head[12];
    if (in.GetSize() < 12) throw Aud_Exception("Could not read the IFF file");
    in.Read(head, 12);
    if (std::memcmp(head, "FORM", 4) != 0) throw Aud_Exception("Could not read the IFF file");
    if (std::memcmp(head + 8, "AIFF", 4) != 0) throw Aud_Exception("The file is not AIFF");
    Chunk comm, ssnd;
    if (!FindChunk(in, 12, "COMM", comm) || comm.size < 18 || in.GetSize() - comm.at - 8 < 18)
        throw Aud_Exception("Could not find the Common chunk ('COMM')");
    uint8_t fields[18];
    in.SetPosition(comm.at + 8);
    in.Read(fields, 18);
    channels = Be16(fields);
    frameCount = Be32(fields + 2);
    sampleSize = Be16(fields + 6);
    const double rate = Aud_ExtendedToDouble(fields + 8);
    if (channels < 1) throw Aud_Exception("The sound has no channels");
    if (sampleSize < 1 || sampleSize > 32) throw Aud_Exception("The sample size of the sound is not supported");
    if (!(rate > 0.0) || rate > 1.0e7) throw Aud_Exception("The sample rate of the sound is not valid");
    sampleRate = float(rate);
    // The data chunk is looked for after the common chunk's fields only.
    if (!FindChunk(in, comm.at + 8 + 18, "SSND", ssnd)) throw Aud_Exception("Could not find the Data Chunk");
    const uint64_t chunkEnd = std::min<uint64_t>(ssnd.at + 8 + ssnd.size, in.GetSize());
    if (ssnd.size < 8 || chunkEnd < ssnd.at + 16) throw Aud_Exception("The Data Chunk is cut short");
    uint8_t offset[4];
    in.SetPosition(ssnd.at + 8);
    in.Read(offset, 4);
    dataOffset = ssnd.at + 12 + uint64_t(Be32(offset)) + 4;
    const uint64_t needed = uint64_t(frameCount) * BytesPerFrame();
    if (dataOffset > chunkEnd || chunkEnd - dataOffset < needed)
        throw Aud_Exception("The sound's frames do not fit in the Data Chunk");
}

void Aud_SampleData::GetFrames(int64_t a, int64_t b, std::vector<uint8_t>& out, bool swap) {
    if (!loaded) {
        raw.resize(size_t(uint64_t(frameCount) * BytesPerFrame()));
        if (!raw.empty()) {
            Strm_FileStream in(path, kStrm_Read);
            in.SetPosition(dataOffset);
            in.Read(raw.data(), raw.size());
        }
        loaded = true;
    }
    a = std::clamp<int64_t>(a, 0, frameCount);
    b = std::clamp<int64_t>(b, a, frameCount);
    const size_t frameBytes = BytesPerFrame();
    out.assign(raw.begin() + long(size_t(a) * frameBytes), raw.begin() + long(size_t(b) * frameBytes));
    if (!swap) return;
    const size_t sampleBytes = (sampleSize + 7u) / 8u;
    for (size_t i = 0; i + sampleBytes <= out.size(); i += sampleBytes) std::reverse(out.begin() + long(i), out.begin() + long(i + sampleBytes));
}

Aud_ChannelCache::Aud_ChannelCache(Aud_SampleData& data) : data(data) {
    entries.resize(size_t(data.GetChannelCount()) + 1);
}

const std::vector<int32_t>& Aud_ChannelCache::GetSamples(int32_t channel) {
    const int32_t channels = data.GetChannelCount();
    if (channel < 0 || channel > channels) channel = 1;
    auto& entry = entries[size_t(channel)];
    if (entry) return *entry;
    const uint32_t frames = data.GetFrameCount();
    entry = std::make_unique<std::vector<int32_t>>(frames, 0);
    const size_t sampleBytes = (data.GetSampleSize() + 7u) / 8u;
    if (sampleBytes == 3 || frames == 0) return *entry;
    std::vector<uint8_t> bytes;
    data.GetFrames(0, frames, bytes, true);
    auto sample = [&](size_t frame, int32_t position) -> int32_t {
        const uint8_t* p = bytes.data() + (frame * size_t(channels) + size_t(position)) * sampleBytes;
        switch (sampleBytes) {
            case 1: return int8_t(p[0]);
            case 2: { int16_t v; std::memcpy(&v, p, 2); return v; }
            default: { int32_t v; std::memcpy(&v, p, 4); return v; }
        }
    };
    for (size_t f = 0; f < frames; ++f) {
        if (channel == 0) {
            int64_t sum = 0;
            for (int32_t c = 0; c < channels; ++c) sum += sample(f, c);
            (*entry)[f] = int32_t(sum / channels);
        } else {
            (*entry)[f] = sample(f, channel > 6 ? 0 : channel - 1);
        }
    }
    return *entry;
}

// --- WAVE ------------------------------------------------------------------------------------------------------

namespace {

void PutLe16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void PutLe32(uint8_t* p, uint32_t v) { PutLe16(p, v & 0xFFFF); PutLe16(p + 2, v >> 16); }

bool WriteAll(int fd, const uint8_t* bytes, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        bytes += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

Aud_WaveWriter::Aud_WaveWriter(const std::string& path, const Aud_WaveFormat& f) : path(path) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw Aud_Exception("Could not OPEN the new WAVE file!");
    uint8_t header[46] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    PutLe32(header + 16, 18);
    PutLe16(header + 20, f.formatTag);
    PutLe16(header + 22, f.channels);
    PutLe32(header + 24, f.samplesPerSecond);
    PutLe32(header + 28, f.averageBytesPerSecond);
    PutLe16(header + 32, f.blockAlign);
    PutLe16(header + 34, f.bitsPerSample);
    PutLe16(header + 36, f.extraSize);
    std::memcpy(header + 38, "data", 4);
    if (!WriteAll(fd, header, sizeof header)) Fail("Could not WRITE to the WAVE file!");
}

Aud_WaveWriter::~Aud_WaveWriter() {
    if (fd >= 0) {
        ::close(fd);
        std::remove(path.c_str());
    }
}

void Aud_WaveWriter::Fail(const char* text) {
    ::close(fd);
    fd = -1;
    std::remove(path.c_str());
    throw Aud_Exception(text);
}

void Aud_WaveWriter::Write(const uint8_t* bytes, size_t count) {
    if (fd < 0) throw Aud_Exception("Could not WRITE to the WAVE file!");
    if (dataBytes + count > 0xFFFFFFF0u) Fail("Could not WRITE to the WAVE file!");
    if (!WriteAll(fd, bytes, count)) Fail("Could not WRITE to the WAVE file!");
    dataBytes += count;
}

void Aud_WaveWriter::Close() {
    if (fd < 0) throw Aud_Exception("Could not CLOSE the WAVE file!");
    const uint8_t pad = 0;
    if ((dataBytes & 1) && !WriteAll(fd, &pad, 1)) Fail("Could not ASCEND in the WAVE file!");
    uint8_t size[4];
    PutLe32(size, uint32_t(dataBytes));
    if (::pwrite(fd, size, 4, 42) != 4) Fail("Could not ASCEND in the WAVE file!");
    PutLe32(size, uint32_t(46 + dataBytes + (dataBytes & 1) - 8));
    if (::pwrite(fd, size, 4, 4) != 4) Fail("Could not ASCEND in the WAVE file!");
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0) {
        std::remove(path.c_str());
        throw Aud_Exception("Could not CLOSE the WAVE file!");
    }
}

void Aud_RecordedData::WriteWave(const std::string& path) const {
    Aud_WaveWriter writer(path, format);
    for (const auto& buffer : buffers) writer.Write(buffer.data(), buffer.size());
    writer.Close();
}

// --- Waveform --------------------------------------------------------------------------------------------------

namespace {

struct WaveRange {
    FWDrawContext& context;
    const FWRect& rectangle;
    double maximum;

    void Column(int32_t x, int32_t high, int32_t low) {
        const int32_t h = (rectangle.bottom - rectangle.top) / 2;
        const int32_t centre = rectangle.top + h;
        context.MoveTo(x, centre - int32_t(high / maximum * h));
        context.LineTo(x, centre + int32_t(low / -(maximum + 1) * h));
    }
    void Draw(int32_t left, int32_t right, const int32_t* samples, int64_t count) {
        const int32_t mid = left + (right - left) / 2;
        const int64_t half = count / 2;
        if (mid == left) {
            int32_t high = 0, low = 0;
            const int64_t n = half > 0 ? half : std::min<int64_t>(count, 1);
            for (int64_t i = 0; i < n; ++i) {
                high = std::max(high, samples[i]);
                low = std::min(low, samples[i]);
            }
            Column(left, high, low);
            return;
        }
        Draw(left, mid, samples, half);
        Draw(mid, right, samples + half, count - half);
    }
};

}  // namespace

void Aud_DrawWaveform(Aud_SoundFacade& sound, FWDrawContext& context, const FWRect& rectangle, double startTime,
                      double endTime, int32_t channel) {
    const int32_t size = sound.GetSampleSize();
    const double maximum = size >= 2 ? std::ldexp(1.0, size - 1) - 1.0 : 0.0;
    const double duration = sound.GetDuration();
    const int64_t frames = sound.GetFrameCount();
    if (!(duration > 0.0) || maximum <= 0.0 || frames <= 0 || rectangle.right <= rectangle.left) return;
    // The span is clamped into the sound: times past its end read nothing past the channel array.
    const int64_t first = std::clamp<int64_t>(int64_t(double(frames) * startTime / duration), 0, frames);
    const int64_t count = std::clamp<int64_t>(int64_t(double(frames) * (endTime - startTime) / duration), 0, frames - first);
    if (count == 0) return;
    const std::vector<int32_t>& samples = sound.GetChannelSamples(sound.GetChannelCount() == 1 ? 0 : channel);
    context.SetForeColor(0, 0, 0);
    WaveRange{context, rectangle, maximum}.Draw(rectangle.left, rectangle.right, samples.data() + first, count);
}
