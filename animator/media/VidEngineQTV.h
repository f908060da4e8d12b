// Movies and pictures that the program does not read itself, through the media layer: reading any frame
// of a movie or still image, writing movies frame by frame with the program-wide compression settings, and
// adding a sound track to a movie.
#pragma once

#include "animator/media/VidEngine.h"
#include "framework/tarvik/FS_Path.h"

#include <memory>
#include <string>
#include <vector>

struct Media_MovieReader;
struct Media_MovieWriter;

namespace VideoImage {

// The program-wide movie compression settings, ten 32-bit values copied as one block by the render settings.
struct Vid_QTSettings {
    int32_t keyFrameRate = 0;
    int32_t dataRate = 0;
    int32_t frameRate = 30 << 16;          // frames per second, 16.16
    int32_t frameDuration = 33;
    int32_t depth = 24;
    uint32_t codecType = FourCC("rle ");
    int32_t spatialQuality = 1024;         // 0-1024
    int32_t minSpatialQuality = 256;
    int32_t temporalQuality = 0;
    int32_t minTemporalQuality = 256;
};

class Vid_CompressorQTV final : public Vid_Compressor {
public:
    int32_t GetVersion() override { return 1000; }
    void SetDefaults() override { settings = Vid_QTSettings{}; }
    // The settings dialog is not offered on this platform: the answer is false (nothing confirmed) and the
    // settings stay as they are.
    bool RunSettingsDialog(bool singleImage) override;
    // 0 changes nothing; otherwise the frame rate and the frame duration (1 / rate), both 16.16.
    void SetFrameRate(double framesPerSecond) override;

    Vid_QTSettings settings;
};
// Made with the defaults on the first call; never deleted. Whether it exists decides the movie time scale.
Vid_CompressorQTV& Vid_GetQTCompressor();
bool Vid_QTCompressorExists();

// Whether the media layer opens the file as a movie or picture with a video track.
bool Vid_QTCanOpen(const FS_Path& path);

// Adds a sound track of big-endian samples starting at start seconds; throws Vid_QuickTimeX when the movie
// cannot be rewritten (the old movie then stays as it was).
void Vid_QTAddSoundTrack(const FS_Path& movie, float start, uint32_t sampleRate, int32_t channels, int32_t bits,
                         int64_t frames, const uint8_t* samples);

class Vid_EngineQTV final : public Vid_Engine {
public:
    // Read mode: Vid_QuickTimeX when the file is not a movie or picture, or is larger than 32767 pixels.
    // Write mode: creates the movie file anew (Vid_QuickTimeX when it cannot).
    Vid_EngineQTV(const FS_Path& path, int32_t mode);
    // Finishes a movie being written; failures there are not reported (call Finish to see them).
    ~Vid_EngineQTV() override;

    double GetFrameTime() override;
    int32_t GetDepth() override;
    int32_t GetAlphaDepth() override;
    int32_t GetFrameCount() override;
    void GetBounds(FWRect& bounds) override;
    int32_t IsHighDynamicRange() override { return 0; }
    uint32_t GetCodecType() override;
    int32_t GetCodecVersion() override { return 0; }
    void GetFormatName(FWString& name) override;
    void SetBackgroundColor(const float*) override {}
    void SetBackgroundPixel(const uint8_t*) override {}
    void GetBackgroundColor(float colour[4]) override { colour[0] = colour[1] = colour[2] = colour[3] = 0.0f; }
    void GetBackgroundPixel(uint8_t pixel[4]) override { pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0; }
    // Frame numbers up to 1 read the first frame, numbers past the count the last.
    void BeginRead(int32_t frame, int32_t pixelsPerRow) override;
    void ReadRows(void* destination, int32_t rows, int32_t rowBytes) override;
    void EndRead() override {}
    void SetPaletteColors(int32_t, const float (*)[4]) override {}
    void SetPaletteWords(int32_t, const PixelWord*) override {}
    void SetPalettePixels(int32_t, const uint8_t (*)[4]) override {}
    // Source depths 24 and 32 (8-bit sources are written as indexes into a grey palette).
    void BeginWrite(int32_t width, int32_t height, int32_t depth, float frameTime) override;
    void WriteRows(const void* source, int32_t rows, int32_t rowBytes) override;
    // Compresses the frame and adds it to the movie; Vid_QuickTimeX when that fails (no frame is dropped
    // silently).
    void EndWrite() override;
    // Writes the movie's index and closes it; Vid_QuickTimeX on failure. Called by the destructor too.
    void Finish();

private:
    int32_t mode;
    std::string fileName;
    Media_MovieReader* reader = nullptr;
    Media_MovieWriter* writer = nullptr;
    int32_t width = 0, height = 0, depth = 0, frameCount = 0;
    double frameTime = 1.0;
    uint32_t codecType = 0;
    std::string codecName;
    std::vector<uint32_t> world;   // the frame: reading, words 0xAARRGGBB; writing, bytes alpha, red, green, blue
    int32_t rowCursor = 0;
    int32_t pixelsWanted = 0;
    int32_t sourceDepth = 0;
    int32_t framesWritten = 0;
};

}  // namespace VideoImage
