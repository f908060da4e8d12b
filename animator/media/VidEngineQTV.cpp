// The movie engine on the media layer: frames read by number from the video track, frames written through
// the layer's encoder with the time scales of the program-wide settings.
#include "animator/media/VidEngineQTV.h"

#include "platform/media/MediaCodec.h"
#include "framework/tarvik/Strm_FileStream.h"

#include <cmath>
#include <cstring>

namespace VideoImage {

namespace {

std::string NameOf(const FS_Path& path) {
    FWDynamicString text;
    FS_GetNativePath(path, text);
    return text.GetText();
}

Vid_CompressorQTV* gCompressor = nullptr;

int32_t ToFixed(double value) { return int32_t(std::lround(value * 65536.0)); }

}  // namespace

// --- Compression settings --------------------------------------------------------------------------------------

bool Vid_CompressorQTV::RunSettingsDialog(bool) { return false; }

void Vid_CompressorQTV::SetFrameRate(double rate) {
    if (rate == 0.0 || !std::isfinite(rate) || rate < 0.0 || rate > 32767.0) return;
    settings.frameRate = ToFixed(rate);
    settings.frameDuration = ToFixed(1.0 / rate);
    if (settings.spatialQuality == 0) settings.spatialQuality = 1;
    if (settings.spatialQuality == 1024) settings.spatialQuality = 1023;
}

Vid_CompressorQTV& Vid_GetQTCompressor() {
    if (gCompressor == nullptr) gCompressor = new Vid_CompressorQTV();
    return *gCompressor;
}
bool Vid_QTCompressorExists() { return gCompressor != nullptr; }

// --- Free functions --------------------------------------------------------------------------------------------

bool Vid_QTCanOpen(const FS_Path& path) {
    Media_MovieInfo info;
    int32_t error = 0;
    Media_MovieReader* reader = Media_OpenMovieReader(NameOf(path).c_str(), &info, &error);
    Media_CloseMovieReader(reader);
    return reader != nullptr;
}

void Vid_QTAddSoundTrack(const FS_Path& movie, float start, uint32_t sampleRate, int32_t channels, int32_t bits,
                         int64_t frames, const uint8_t* samples) {
    const std::string name = NameOf(movie);
    if (sampleRate == 0 || sampleRate > uint32_t(INT32_MAX))
        throw Vid_QuickTimeX(name + ": sample rate out of range");
    const int32_t status = Media_AddSoundTrack(name.c_str(), double(start), int32_t(sampleRate), channels, bits, frames, samples);
    if (status != kMediaCodecNoError)
        throw Vid_QuickTimeX(name + ": the sound track could not be added (error " + std::to_string(status) + ")");
}

// --- The engine ------------------------------------------------------------------------------------------------

Vid_EngineQTV::Vid_EngineQTV(const FS_Path& path, int32_t mode) : mode(mode), fileName(NameOf(path)) {
    if (mode == kVid_Write) {
        // Created (and emptied) now, as the movie file is; the media layer writes it at the first frame.
        try {
            Strm_FileStream create(path, kStrm_Write);
        } catch (const Env_ExceptionX&) {
            throw Vid_QuickTimeX(fileName + ": the movie file cannot be created");
        }
        return;
    }
    Media_MovieInfo info;
    int32_t error = 0;
    reader = Media_OpenMovieReader(fileName.c_str(), &info, &error);
    if (reader == nullptr) throw Vid_QuickTimeX(fileName + ": not a movie or picture the media layer reads");
    if (info.width < 1 || info.height < 1 || info.width > kVid_MaxImageSide || info.height > kVid_MaxImageSide) {
        Media_CloseMovieReader(reader);
        throw Vid_QuickTimeX(fileName + ": picture size outside 1-32767 pixels");
    }
    width = info.width;
    height = info.height;
    depth = info.depth;
    frameCount = info.frameCount;
    frameTime = info.frameTime;
    codecType = info.codecType;
    codecName = info.codecName;
}

Vid_EngineQTV::~Vid_EngineQTV() {
    Media_CloseMovieReader(reader);
    try {
        Finish();
    } catch (const Vid_ExceptionX&) {
    }
}

double Vid_EngineQTV::GetFrameTime() { return mode == kVid_Read ? frameTime : 1.0; }
int32_t Vid_EngineQTV::GetDepth() { return mode == kVid_Read ? depth : 0; }
int32_t Vid_EngineQTV::GetAlphaDepth() { return mode == kVid_Read && depth == 32 ? 8 : 0; }
int32_t Vid_EngineQTV::GetFrameCount() { return mode == kVid_Read ? frameCount : 0; }
void Vid_EngineQTV::GetBounds(FWRect& bounds) {
    if (mode == kVid_Read) bounds = FWRect(0, 0, int16_t(width), int16_t(height));
}
uint32_t Vid_EngineQTV::GetCodecType() { return mode == kVid_Read ? codecType : 0; }
void Vid_EngineQTV::GetFormatName(FWString& name) {
    if (mode == kVid_Read) name.Set(codecName.c_str());
}

void Vid_EngineQTV::BeginRead(int32_t frame, int32_t wanted) {
    if (mode != kVid_Read || reader == nullptr) return;
    const int32_t index = frame <= 1 ? 0 : frame > frameCount ? frameCount - 1 : frame - 1;
    world.assign(size_t(width) * size_t(height), 0);
    const int32_t status = Media_ReadMovieFrame(reader, index < 0 ? 0 : index, reinterpret_cast<uint8_t*>(world.data()),
                                                size_t(width) * 4);
    if (status != kMediaCodecNoError) {
        world.clear();
        throw Vid_QuickTimeX(fileName + ": frame " + std::to_string(frame) + " cannot be decoded");
    }
    rowCursor = 0;
    pixelsWanted = wanted;
}

void Vid_EngineQTV::ReadRows(void* destination, int32_t rows, int32_t rowBytes) {
    if (mode != kVid_Read || rowCursor >= height || rows <= 0) return;
    if (rows > height - rowCursor) rows = height - rowCursor;
    const int32_t pixels = std::max(0, std::min(pixelsWanted, width));
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t r = 0; r < rows; ++r, out += rowBytes) {
        if (world.empty()) {
            std::memset(out, 0, size_t(pixels) * 4);
            continue;
        }
        const uint32_t* in = world.data() + size_t(rowCursor) * size_t(width);
        for (int32_t x = 0; x < pixels; ++x) {
            const uint32_t p = depth == 32 ? in[x] : (in[x] | 0xFF000000u);
            std::memcpy(out + 4 * x, &p, 4);
        }
        ++rowCursor;
    }
}

void Vid_EngineQTV::BeginWrite(int32_t w, int32_t h, int32_t sourceDepthIn, float) {
    if (mode != kVid_Write) return;
    if (w < 1 || h < 1 || w > kVid_MaxImageSide || h > kVid_MaxImageSide)
        throw Vid_QuickTimeX(fileName + ": frame size outside 1-32767 pixels");
    if (writer != nullptr && (w != width || h != height))
        throw Vid_QuickTimeX(fileName + ": every frame of a movie has the first frame's size");
    width = w;
    height = h;
    world.assign(size_t(w) * size_t(h), 0);
    sourceDepth = sourceDepthIn;
    rowCursor = 0;
}

void Vid_EngineQTV::WriteRows(const void* source, int32_t rows, int32_t rowBytes) {
    if (mode != kVid_Write || world.empty() || rows <= 0) return;
    if (rows > height - rowCursor) rows = height - rowCursor;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    for (int32_t r = 0; r < rows; ++r, in += rowBytes, ++rowCursor) {
        uint8_t* out = reinterpret_cast<uint8_t*>(world.data() + size_t(rowCursor) * size_t(width));
        for (int32_t x = 0; x < width; ++x, out += 4) {
            uint32_t p;
            if (sourceDepth == 8) {
                p = 0xFF000000u | uint32_t(in[x]) * 0x010101u;   // grey palette
            } else {
                std::memcpy(&p, in + 4 * x, 4);
                if (sourceDepth != 32) p |= 0xFF000000u;
            }
            out[0] = uint8_t(p >> 24); out[1] = uint8_t(p >> 16); out[2] = uint8_t(p >> 8); out[3] = uint8_t(p);
        }
    }
}

void Vid_EngineQTV::EndWrite() {
    if (mode != kVid_Write || world.empty()) return;
    if (writer == nullptr) {
        // With the program-wide settings each frame lasts 1 / frame rate at a time scale of rate x 100;
        // without them the layer's defaults, 1/30 s at 600.
        uint32_t codec = FourCC("rle ");
        int32_t codecDepth = sourceDepth == 32 ? 32 : 24, quality = 1024, keyFrames = 0, timeScale = 600, duration = 20;
        if (Vid_QTCompressorExists()) {
            const Vid_QTSettings& s = Vid_GetQTCompressor().settings;
            codec = s.codecType;
            codecDepth = s.depth;
            quality = s.spatialQuality;
            keyFrames = s.keyFrameRate;
            timeScale = int32_t(double(s.frameRate) / 65536.0 * 100.0);
            duration = 100;
        }
        int32_t error = 0;
        writer = Media_CreateMovieWriter(fileName.c_str(), codec, width, height, codecDepth, quality, keyFrames,
                                         timeScale, duration, &error);
        if (writer == nullptr)
            throw Vid_QuickTimeX(fileName + ": no movie writer for these settings (error " + std::to_string(error) + ")");
    }
    const int32_t status = Media_WriteMovieFrame(writer, reinterpret_cast<const uint8_t*>(world.data()), size_t(width) * 4);
    if (status != kMediaCodecNoError)
        throw Vid_QuickTimeX(fileName + ": frame " + std::to_string(framesWritten + 1) + " could not be compressed");
    ++framesWritten;
}

void Vid_EngineQTV::Finish() {
    if (writer == nullptr) return;
    Media_MovieWriter* w = writer;
    writer = nullptr;
    if (Media_FinishMovieWriter(w) != kMediaCodecNoError) throw Vid_QuickTimeX(fileName + ": the movie could not be finished");
}

}  // namespace VideoImage
