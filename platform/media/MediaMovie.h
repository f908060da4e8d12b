// Movie files: open a movie, read its natural bounds and, track by track, its media type and the pixel
// depth of its sample description. Errors are kept as a last-error code, tested after each call.
#pragma once

#include <cstdint>

struct Media_Movie;

struct Media_Rect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

// Error codes of the last call (0: no error).
inline constexpr int32_t kMediaNoError = 0;
inline constexpr int32_t kMediaBadTrackIndex = -2009;
inline constexpr int32_t kMediaNotAMovie = -2048;
inline constexpr int32_t kMediaNoMovie = -2050;

// Four-character media types of tracks.
inline constexpr uint32_t kMediaVideoType = 0x76696465;   // 'vide'
inline constexpr uint32_t kMediaSoundType = 0x736F756E;   // 'soun'
inline constexpr uint32_t kMediaTextType = 0x74657874;    // 'text'

// Null when the file cannot be read as a movie.
Media_Movie* Media_OpenMovieFile(const char* path);
void Media_DisposeMovie(Media_Movie* movie);   // null is ignored
// The natural bounds, (0, 0) at the top left; sizes beyond 32767 pixels are clamped.
Media_Rect Media_GetMovieBox(const Media_Movie* movie);
int32_t Media_GetMovieTrackCount(const Media_Movie* movie);
// Tracks are numbered from 1. Type 0 for a track of another kind.
uint32_t Media_GetTrackMediaType(const Media_Movie* movie, int32_t track);
// Depth code of a video track's sample description: 1-32 bits, or 34, 36, 40 for 2-, 4-, 8-bit grey.
int16_t Media_GetTrackSampleDepth(const Media_Movie* movie, int32_t track);
int32_t Media_GetMoviesError();

// The current graphics world (a port and its device); the layer only keeps the pair.
void Media_GetGWorld(void** port, void** device);
void Media_SetGWorld(void* port, void* device);
