// Frames and files through FFmpeg for the render engine: encoding rendered frames into movie samples,
// importing still images and movie frames as pixels, and copying sound tracks into a flattened movie.
// Pixels are engine pixels: four bytes in memory order alpha, red, green, blue. Nothing here links the
// framework, so the engine may use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Error codes (0: no error), kept in the numbers the engine reports.
inline constexpr int32_t kMediaCodecNoError = 0;
inline constexpr int32_t kMediaFileNotFound = -43;
inline constexpr int32_t kMediaOutOfMemory = -108;
inline constexpr int32_t kMediaNoImporter = -2003;      // no decoder understands the file
inline constexpr int32_t kMediaInvalidMovie = -2010;    // no video in it, or a frame that cannot be decoded
inline constexpr int32_t kMediaNoCodec = -8961;         // no encoder for the requested compression
inline constexpr int32_t kMediaCodecFailed = -8969;     // the encoder refused a frame
inline constexpr int32_t kMediaWriteFailed = -36;       // the flattened movie could not be written

// --- Encoding frames into samples ------------------------------------------------------------------------------
struct Media_FrameEncoder;

// An encoder for frames of width x height at the given depth (16, 24 or 32) for a movie codec type such as
// 'raw ', 'rle ', 'jpeg', 'png ', 'cvid', 'rpza', 'tiff' or 'SVQ1'. Spatial quality runs from 0 to 1024
// (1024: lossless where the codec can). Null with *error = kMediaNoCodec when the type has no encoder here.
Media_FrameEncoder* Media_OpenFrameEncoder(uint32_t codecType, int32_t width, int32_t height, int32_t depth,
                                           int32_t spatialQuality, int32_t keyFrameRate, int32_t* error);
// Replaces *sample by the encoded frame; keyFrame tells whether it stands alone. The error code, or 0.
int32_t Media_EncodeFrame(Media_FrameEncoder* encoder, const uint8_t* pixels, size_t rowBytes,
                          std::vector<uint8_t>* sample, bool* keyFrame);
void Media_CloseFrameEncoder(Media_FrameEncoder* encoder);  // null is ignored
// The depth a sample description of this codec declares for frames given at depth (a codec without alpha
// declares 24 for 32), and the compressor name it carries.
int32_t Media_CodecDepth(uint32_t codecType, int32_t depth);
const char* Media_CodecName(uint32_t codecType);

// --- Still images ----------------------------------------------------------------------------------------------
struct Media_ImageInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;       // 32 when the image carries alpha, else 24
    uint32_t codecType = 0;  // 'jpeg' for JPEG images, else 0
};
// Whether a decoder understands the file as an image; fills info when it does.
bool Media_ReadImageInfo(const char* path, Media_ImageInfo* info);
// Draws the image at the top left of the buffer, scaled to width x height; opaque images get alpha 255.
int32_t Media_DrawImageFile(const char* path, uint8_t* pixels, int32_t width, int32_t height, size_t rowBytes);

// --- Movie frames ----------------------------------------------------------------------------------------------
struct Media_VideoFormat {
    int32_t depth = 0;
    int32_t width = 0;
    int32_t height = 0;
};
// The largest width, height and depth over the movie's video tracks; kMediaNoImporter for a file that is
// not a movie, kMediaInvalidMovie when it has no video.
int32_t Media_GetMovieFrameFormat(const char* path, Media_VideoFormat* format);
// Draws the frame showing at the given time of the first video track, the time taken modulo the track's
// duration (in the track's own time scale, rounded half up), scaled to width x height.
int32_t Media_DrawMovieFrame(const char* path, double seconds, uint8_t* pixels, int32_t width, int32_t height,
                             size_t rowBytes);

// --- Sound tracks ----------------------------------------------------------------------------------------------
// Writes to output every track of the movie followed by the sound tracks of the sound file (none when null);
// soundTracks receives how many were copied and soundFileTracks how many tracks the sound file has.
// interleave 0 asks for the media of each track kept together rather than interleaved in time.
int32_t Media_AddSoundAndFlatten(const char* moviePath, const char* soundPath, const char* outputPath,
                                 bool interleave, int32_t* soundTracks, int32_t* soundFileTracks);

// --- Movies frame by frame (the image engine's movie reader) ------------------------------------------------
struct Media_MovieReader;
struct Media_MovieInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;          // 32 with alpha, 16 for 5-5-5, 8 for palettes and grey, else 24
    int32_t frameCount = 0;     // samples of the video track (a still image has one)
    double frameTime = 1.0;     // seconds of the first sample
    uint32_t codecType = 0;     // the sample description's four-character code, 0 when none
    char codecName[32] = {};    // the compressor's name, at most 31 characters
};
// Opens the first video track; null with *error set when the file has none or cannot be read.
Media_MovieReader* Media_OpenMovieReader(const char* path, Media_MovieInfo* info, int32_t* error);
// Frame n from 0 of the video track, stepped by that track's samples; n past the last gives the last frame.
// Frames that decode to another size are scaled to the size the track declared when it was opened.
// Pixels are words 0xAARRGGBB (memory blue, green, red, alpha) of the movie's width and height.
int32_t Media_ReadMovieFrame(Media_MovieReader* reader, int32_t frame, uint8_t* pixels, size_t rowBytes);
void Media_CloseMovieReader(Media_MovieReader* reader);   // null is ignored

// --- Writing movies (the image engine's movie writer) -------------------------------------------------------
struct Media_MovieWriter;
// A movie file with one video track whose media time scale is timeScale and whose frames last
// frameDuration units each (the muxer is told the time scale, so it keeps it). An existing file is replaced.
Media_MovieWriter* Media_CreateMovieWriter(const char* path, uint32_t codecType, int32_t width, int32_t height,
                                           int32_t depth, int32_t spatialQuality, int32_t keyFrameRate,
                                           int32_t timeScale, int32_t frameDuration, int32_t* error);
// One frame of engine pixels (bytes alpha, red, green, blue); the error code, or 0.
int32_t Media_WriteMovieFrame(Media_MovieWriter* writer, const uint8_t* pixels, size_t rowBytes);
// Writes the movie's index and closes the file; the error code, or 0. The writer is freed either way.
int32_t Media_FinishMovieWriter(Media_MovieWriter* writer);

// Adds a sound track of raw big-endian two's-complement samples (bits 8, 16, 24 or 32) that starts at
// startSeconds to an existing movie: the movie is written anew beside itself with the new track and renamed
// over the old one, so a failure leaves the old movie as it was. The error code, or 0.
int32_t Media_AddSoundTrack(const char* moviePath, double startSeconds, int32_t sampleRate, int32_t channels,
                            int32_t bits, int64_t frames, const uint8_t* samples);

// --- Sounds ----------------------------------------------------------------------------------------------------
// Decodes every sound of the file's first audio track into interleaved signed 16-bit samples (native byte
// order) at the track's own rate and channel count. The error code, or 0.
int32_t Media_DecodeSound(const char* path, int32_t* sampleRate, int32_t* channels, std::vector<int16_t>* samples);
