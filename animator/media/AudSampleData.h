// Sound samples: the engine's error, AIFF sample data with its per-channel cache, the WAVE writer and the
// waveform drawing of the layout window's sound rows.
#pragma once

#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWRect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FWDrawContext;
class Aud_SoundFacade;

// The sound engine's one error: a fixed English text per failure, shown to the user as it is.
class Aud_Exception {
public:
    explicit Aud_Exception(std::string text) : text(std::move(text)) {}
    const std::string& GetText() const { return text; }

private:
    std::string text;
};

// 80-bit IEEE extended, big-endian, to double (exponent 0x7FFF: infinity), and back (the AIFF rate field).
double Aud_ExtendedToDouble(const uint8_t bytes[10]);
void Aud_DoubleToExtended(double value, uint8_t bytes[10]);

// The header of an AIFF file and, once needed, its sample bytes (big-endian, channels interleaved).
class Aud_SampleData {
public:
    // Reads and checks the header: 'FORM' ... 'AIFF', a 'COMM' chunk with at least one channel, a sample
    // size of 1-32 bits and a usable rate, then an 'SSND' chunk that holds every frame. Aud_Exception
    // otherwise (the stream layer's exceptions when the file cannot be opened).
    explicit Aud_SampleData(const FS_Path& aiff);

    // Frames a to b (exclusive, both clamped to the frame count); with swap each sample in native order.
    void GetFrames(int64_t a, int64_t b, std::vector<uint8_t>& out, bool swap);
    uint32_t GetFrameCount() const { return frameCount; }
    uint16_t GetChannelCount() const { return channels; }
    uint16_t GetSampleSize() const { return sampleSize; }
    float GetSampleRate() const { return sampleRate; }
    uint32_t BytesPerFrame() const { return uint32_t(channels) * ((sampleSize + 7u) / 8u); }

private:
    FS_Path path;
    uint64_t dataOffset = 0;
    uint32_t frameCount = 0;
    uint16_t channels = 0;
    float sampleRate = 0.0f;
    uint16_t sampleSize = 0;
    std::vector<uint8_t> raw;
    bool loaded = false;
};

// Per-frame arrays: entry 0 the average of the channels, entry k (1-6) channel k; 3-byte samples give 0.
class Aud_ChannelCache {
public:
    explicit Aud_ChannelCache(Aud_SampleData& data);
    const std::vector<int32_t>& GetSamples(int32_t channel);   // indexes outside 0..channels take channel 1

private:
    Aud_SampleData& data;
    std::vector<std::unique_ptr<std::vector<int32_t>>> entries;
};

// The wave format record (18 bytes in a WAVE file, little-endian).
struct Aud_WaveFormat {
    uint16_t formatTag = 1;   // PCM
    uint16_t channels = 1;
    uint32_t samplesPerSecond = 8000;
    uint32_t averageBytesPerSecond = 8000;
    uint16_t blockAlign = 1;
    uint16_t bitsPerSample = 8;
    uint16_t extraSize = 0;
};

// A RIFF WAVE file of PCM samples. Any failure closes and deletes the half-written file before its
// Aud_Exception goes on.
class Aud_WaveWriter {
public:
    Aud_WaveWriter(const std::string& path, const Aud_WaveFormat& format);
    ~Aud_WaveWriter();   // an unclosed writer deletes its file
    void Write(const uint8_t* bytes, size_t count);
    void Close();        // pads an odd data chunk and fixes both sizes

private:
    [[noreturn]] void Fail(const char* text);

    std::string path;
    int fd = -1;
    uint64_t dataBytes = 0;
};

// One recording: its format and the buffers in order, each holding exactly the bytes recorded into it.
struct Aud_RecordedData {
    Aud_WaveFormat format;
    std::vector<std::vector<uint8_t>> buffers;
    void WriteWave(const std::string& path) const;
};

// Draws the samples between the two times into the rectangle in black, one column per pixel.
void Aud_DrawWaveform(Aud_SoundFacade& sound, FWDrawContext& context, const FWRect& rectangle, double startTime,
                      double endTime, int32_t channel);
