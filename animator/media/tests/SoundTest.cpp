// The sound engine: AIFF sample data against sox, the channel arrays, WAVE files of recordings read by sox
// and python, the recorder and player on scripted and silent devices, and the sound facade.
#include "animator/media/AudRecorder.h"
#include "animator/media/AudSoundFacade.h"

#include "animator/media/tests/MediaTestSupport.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "platform/media/WaveDevice.h"
#include "framework/app/ImageBuffer.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace media_test;

namespace {

constexpr uint32_t kAIFF = 0x41494646;   // 'AIFF'

bool RefusedSound(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const Aud_Exception&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A hand-written AIFF: the chunks given in order after the form header.
Bytes Aiff(const std::vector<Bytes>& chunks, const char* form = "AIFF") {
    Bytes body(form, form + 4);
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b = {'F', 'O', 'R', 'M'};
    PutU32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
Bytes Comm(int channels, uint32_t frames, int bits) {
    Bytes c = {'C', 'O', 'M', 'M', 0, 0, 0, 18};
    PutU16(c, uint32_t(channels));
    PutU32(c, frames);
    PutU16(c, uint32_t(bits));
    c.insert(c.end(), {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});   // 44100
    return c;
}
Bytes Ssnd(const Bytes& samples) {
    Bytes c = {'S', 'S', 'N', 'D'};
    PutU32(c, uint32_t(8 + samples.size()));
    PutU32(c, 0);
    PutU32(c, 0);
    c.insert(c.end(), samples.begin(), samples.end());
    if (samples.size() & 1) c.push_back(0);
    return c;
}

template <class Predicate>
bool WaitFor(Predicate done, int milliseconds = 20000) {
    for (int waited = 0; waited < milliseconds; waited += 5) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

}  // namespace

TEST(SoundSamples, ExtendedNumbersOfTheRateField) {
    const uint8_t rate[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Aud_ExtendedToDouble(rate), 44100.0);
    const uint8_t zero[10] = {};
    EXPECT_EQ(Aud_ExtendedToDouble(zero), 0.0);
    for (double v : {8000.0, 22050.0, 48000.0, 11025.5, -3.0}) {
        uint8_t bytes[10];
        Aud_DoubleToExtended(v, bytes);
        EXPECT_EQ(Aud_ExtendedToDouble(bytes), v);
    }
    uint8_t bytes[10];
    Aud_DoubleToExtended(44100.0, bytes);
    EXPECT_EQ(Bytes(bytes, bytes + 10), Bytes(rate, rate + 10));
}

TEST(SoundSamples, SoxAiffReadsAsSoxReportsIt) {
    if (!HaveTool("sox")) GTEST_SKIP() << "sox missing";
    TempFolder folder;
    const std::string aiff = folder.File("s.aiff"), raw = folder.File("s.raw");
    int status = 0;
    RunCommand("sox -n -r 22050 -c 2 -b 16 " + aiff + " synth 0.25 sine 440 sine 660 2>&1", &status);
    ASSERT_EQ(status, 0);
    Aud_SampleData data(PathOf(aiff, kAIFF));
    auto info = [&](const char* option) { return std::stod(RunCommand("sox --i " + std::string(option) + " " + aiff)); };
    EXPECT_EQ(data.GetChannelCount(), info("-c"));
    EXPECT_EQ(data.GetSampleRate(), info("-r"));
    EXPECT_EQ(data.GetSampleSize(), info("-b"));
    EXPECT_EQ(data.GetFrameCount(), info("-s"));
    RunCommand("sox " + aiff + " -t raw -e signed -b 16 -B " + raw, &status);
    ASSERT_EQ(status, 0);
    std::vector<uint8_t> frames;
    data.GetFrames(0, data.GetFrameCount(), frames, false);
    EXPECT_EQ(frames, ReadFile(raw));
    data.GetFrames(5, 5, frames, false);
    EXPECT_TRUE(frames.empty());

    Aud_ChannelCache cache(data);
    const auto& average = cache.GetSamples(0);
    const auto& right = cache.GetSamples(2);
    const Bytes bytes = ReadFile(raw);
    for (size_t f = 0; f < 50; ++f) {
        const int16_t l = int16_t(bytes[f * 4] << 8 | bytes[f * 4 + 1]), r = int16_t(bytes[f * 4 + 2] << 8 | bytes[f * 4 + 3]);
        EXPECT_EQ(average[f], (l + r) / 2);
        EXPECT_EQ(right[f], r);
    }
}

TEST(SoundSamples, RefusesDamagedAiffFiles) {
    const Bytes samples = {1, 2, 3, 4};
    struct Case {
        const char* text;
        Bytes file;
    };
    const Bytes odd = {'A', 'N', 'N', 'O', 0, 0, 0, 1, 'x', 0};   // odd size: a pad byte follows
    const Case cases[] = {
        {"The file is not AIFF", Aiff({Comm(1, 2, 16), Ssnd(samples)}, "AIFC")},
        {"Could not find the Data Chunk", Aiff({Ssnd(samples), Comm(1, 2, 16)})},
        {"Could not find the Common chunk ('COMM')", Aiff({Ssnd(samples)})},
        {"The sound has no channels", Aiff({Comm(0, 2, 16), Ssnd(samples)})},
        {"The sample size of the sound is not supported", Aiff({Comm(1, 2, 40), Ssnd(samples)})},
        {"The sound's frames do not fit in the Data Chunk", Aiff({Comm(1, 3, 16), Ssnd(samples)})},
        {"Could not read the IFF file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}},
        {"", Aiff({odd, Comm(2, 1, 16), Ssnd(samples)})},   // read, not refused
    };
    TempFolder folder;
    const std::string file = folder.File("bad.aiff");
    for (const Case& c : cases) {
        WriteFile(file, c.file);
        try {
            Aud_SampleData data(PathOf(file, kAIFF));
            EXPECT_STREQ(c.text, "") << "accepted";
            std::vector<uint8_t> frames;
            data.GetFrames(0, 1, frames, true);
            EXPECT_EQ(frames, (std::vector<uint8_t>{2, 1, 4, 3}));
        } catch (const Aud_Exception& e) {
            EXPECT_EQ(e.GetText(), c.text);
        }
    }
    auto read = [](const std::string& name) {
        Aud_SampleData data(PathOf(name, kAIFF));
        Aud_ChannelCache cache(data);
        cache.GetSamples(0);
        cache.GetSamples(1);
    };
    EXPECT_GT(MutationLoop(Aiff({odd, Comm(2, 1, 16), Ssnd(samples)}), file, read, RefusedSound), 0);
    EXPECT_GT(MutationLoop(Aiff({Comm(1, 4, 8), Ssnd(samples)}), file, read, RefusedSound), 0);
}

TEST(SoundRecorder, SavesAScriptedRecordingOf8001BytesAsSoxAndPythonReadIt) {
    Media_WaveScript script;
    for (int i = 0; i < 8001; ++i) script.input.push_back(uint8_t(i * 13));
    Media_UseWaveScript(&script);
    TempFolder folder;
    const std::string wave = folder.File("take.wav");
    {
        Aud_RecorderHandle handle;
        Aud_Recorder recorder;
        recorder.Start();
        EXPECT_THROW(recorder.Start(), Aud_Exception);   // refused while recording
        ASSERT_TRUE(WaitFor([&] { return recorder.BytesRecordedSoFar() == 8001; }));
        recorder.Stop();
        ASSERT_NE(recorder.GetRecording(), nullptr);
        // 8000 and 1, and the third buffer, still empty, when the device had handed it over before the stop.
        const std::size_t buffers = recorder.GetRecording()->buffers.size();
        EXPECT_TRUE(buffers == 2u || buffers == 3u) << buffers;
        recorder.Save(PathOf(wave, 0));

        int ended = 0;
        recorder.PlayRecording([](void* value) { ++*static_cast<int*>(value); }, &ended);
        ASSERT_TRUE(WaitFor([&] {
            Aud_RunPendingCallbacks();
            return ended == 1;
        }));
    }
    Media_UseWaveScript(nullptr);
    const Bytes bytes = ReadFile(wave);
    ASSERT_EQ(bytes.size(), 8048u);
    EXPECT_EQ(Bytes(bytes.begin() + 46, bytes.end() - 1), script.input);
    EXPECT_EQ(bytes.back(), 0);   // pad byte of the odd data chunk
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 8048 - 8);
    if (HaveTool("sox")) {
        EXPECT_EQ(RunCommand("sox --i -r " + wave), "8000\n");
        EXPECT_EQ(RunCommand("sox --i -c " + wave), "1\n");
        EXPECT_EQ(RunCommand("sox --i -b " + wave), "8\n");
    }
    if (HaveTool("python3")) {
        EXPECT_EQ(RunCommand("python3 -c \"import wave; w = wave.open('" + wave +
                             "'); print(w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes())\""),
                  "8000 1 1 8001\n");
    }
}

TEST(SoundRecorder, StopsAtOnceAndRefusesWithoutDevices) {
    Media_WaveScript script;   // no input: the recording waits for bytes that never come
    Media_UseWaveScript(&script);
    {
        Aud_Recorder recorder;
        recorder.Start();
        recorder.Pause();
        recorder.Resume();
        recorder.Stop();   // returns every queued buffer: the thread ends, nothing hangs
        EXPECT_EQ(recorder.BytesRecordedSoFar(), 0u);
        recorder.Stop();   // neither recording nor playing: nothing
    }
    script.haveOutput = false;
    try {
        Aud_Recorder recorder;
        ADD_FAILURE() << "made without an output device";
    } catch (const Aud_Exception& e) {
        EXPECT_EQ(e.GetText(), "There are NO sound playing devices in this system!");
    }
    Media_UseWaveScript(nullptr);
}

TEST(SoundPlayer, SilentPlaybackEndsWithOneCallback) {
    Media_UseWaveScript(nullptr);
    auto data = std::make_shared<Aud_RecordedData>();
    data->buffers = {std::vector<uint8_t>(800, 0x80), std::vector<uint8_t>(1, 0x80), std::vector<uint8_t>(400, 0x80)};
    Aud_Player player(data->format);
    int ended = 0;
    player.Play(data, [](void* value) { ++*static_cast<int*>(value); }, &ended);
    ASSERT_TRUE(WaitFor([&] {
        Aud_RunPendingCallbacks();
        return ended == 1;
    }));
    EXPECT_FALSE(player.IsPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Aud_RunPendingCallbacks();
    EXPECT_EQ(ended, 1);
}

TEST(SoundFacade, ConvertsOtherSoundsIntoAPrivateTemporaryAiff) {
    if (!HaveTool("sox")) GTEST_SKIP() << "sox missing";
    TempFolder folder;
    const std::string wav = folder.File("s.wav"), raw = folder.File("s.raw");
    int status = 0;
    RunCommand("sox -n -r 11025 -c 1 -b 16 " + wav + " synth 0.1 sine 300 2>&1", &status);
    ASSERT_EQ(status, 0);
    RunCommand("sox " + wav + " -t raw -e signed -b 16 -B " + raw, &status);
    std::string temporary;
    {
        Aud_SoundFacade sound(PathOf(wav, 0x57415645));   // 'WAVE'
        EXPECT_EQ(sound.GetSampleRate(), 11025.0f);
        EXPECT_EQ(sound.GetChannelCount(), 1);
        EXPECT_EQ(sound.GetFrameCount(), 1103u);
        EXPECT_NEAR(sound.GetDuration(), 1103.0 / 11025.0, 1e-6);
        std::vector<uint8_t> frames;
        sound.GetFrames(0, sound.GetFrameCount(), frames, false);
        EXPECT_EQ(frames, ReadFile(raw));
        FWDynamicString text;
        FS_GetNativePath(sound.Player().GetAiffPath(), text);
        temporary = text.GetText();
        EXPECT_TRUE(std::filesystem::exists(temporary));
        EXPECT_EQ(std::filesystem::status(temporary).permissions() & std::filesystem::perms::group_read,
                  std::filesystem::perms::none);

        sound.SetRate(0.0f);
        EXPECT_NEAR(sound.GetRate(), 0.01, 1e-4);
        sound.SetVolume(0.5f);
        EXPECT_EQ(sound.GetVolume(), 0.5f);
        sound.SetSegment(-1.0f, 3.0f);
        float start = 0, length = 0;
        sound.GetSegment(start, length);
        EXPECT_EQ(start, -1.0f);
        EXPECT_EQ(length, 3.0f);

        int ended = 0;
        sound.SetLooping(true);
        sound.Play([](void* value) { ++*static_cast<int*>(value); }, &ended, nullptr, nullptr);
        sound.Stop();
        sound.Stop();
        EXPECT_EQ(ended, 1);   // once per Play
    }
    EXPECT_FALSE(std::filesystem::exists(temporary));
    WriteFile(folder.File("noise.bin"), Bytes(100, 7));
    try {
        Aud_SoundFacade sound(PathOf(folder.File("noise.bin"), 0));
        ADD_FAILURE() << "opened";
    } catch (const Aud_Exception& e) {
        EXPECT_EQ(e.GetText(), "Could not open the sound file!");
    }
}

TEST(SoundFacade, AddsAnAiffAsASoundTrackOfAMovie) {
    if (!HaveTool("sox") || !HaveTool("ffmpeg")) GTEST_SKIP() << "sox or ffmpeg missing";
    TempFolder folder;
    const std::string aiff = folder.File("s.aiff"), movie = folder.File("m.mov");
    int status = 0;
    RunCommand("sox -n -r 22050 -c 2 -b 16 " + aiff + " synth 0.5 sine 440 2>&1 && ffmpeg -v error -y -f lavfi -i "
               "testsrc=size=16x16:rate=10 -frames:v 20 -c:v qtrle " + movie, &status);
    ASSERT_EQ(status, 0);
    Aud_SoundFacade sound(PathOf(aiff, kAIFF));
    Image_AddSoundToMovie(PathOf(movie, 0), 1.5f, sound, 0, sound.GetFrameCount());
    const std::string probe = RunCommand("ffprobe -v error -select_streams a:0 -show_entries "
                                         "stream=codec_name,start_time,channels,duration_ts -of default=nw=1 " + movie);
    EXPECT_NE(probe.find("codec_name=pcm_s16be"), std::string::npos) << probe;
    EXPECT_NE(probe.find("start_time=1.500000"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;
}

TEST(SoundWaveform, DrawsOneColumnPerPixelScaledToTheRectangle) {
    Win32Test::UseBackend(Win32Test::BackendKind::Headless);
    Win32Test::Reset();
    TempFolder folder;
    const std::string file = folder.File("wave.aiff");
    const Bytes samples = {127, 0, 0x80, 0, 64, 0, 0xC0, 0};   // 8-bit mono
    WriteFile(file, Aiff({Comm(1, 8, 8), Ssnd(samples)}));
    {
        Aud_SoundFacade sound(PathOf(file, kAIFF));
        ImageBuffer image(FWRect(0, 0, 4, 21), 32, 0);
        image.Fill(FWColor32{255, 255, 255, 255});
        // Past the sound's end the span is cut to what the sound holds.
        Aud_DrawWaveform(sound, image.GetDrawContext(), FWRect(0, 0, 4, 21), 0.0, sound.GetDuration() * 3.0, 0);
        auto black = [&](int row, int column) {
            uint32_t p;
            std::memcpy(&p, image.PixelAt(row, column), 4);
            return (p & 0x00FFFFFFu) == 0;
        };
        // Columns from samples 127, -128, 64 and -64: centre row 10, half height 10.
        const int from[4] = {0, 10, 5, 10}, to[4] = {10, 20, 10, 15};
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 21; ++y) EXPECT_EQ(black(y, x), y >= from[x] && y <= to[x]) << x << "," << y;
    }
    Win32Test::Reset();
}
