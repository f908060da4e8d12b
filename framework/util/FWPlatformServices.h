// Services of the application layer and the media layer that the framework utilities call. The
// utilities are built below those layers, so the layers install their calls at start-up; until then
// each service answers as if nothing were there (no key down, no movie, no cursor change).
#pragma once

#include <cstdint>

// A movie's bounds: top, left, bottom, right.
struct FWMovieBox {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

struct FWMovieServices {
    void* (*openMovieFile)(const char* path);                 // null: not a movie
    void (*disposeMovie)(void* movie);
    FWMovieBox (*getMovieBox)(void* movie);
    int32_t (*getTrackCount)(void* movie);
    uint32_t (*getTrackMediaType)(void* movie, int32_t track); // tracks from 1; four-character code
    int16_t (*getTrackSampleDepth)(void* movie, int32_t track);// depth code of the first sample description
    int32_t (*getError)();                                     // 0 when the last call succeeded
    void (*getGraphicsWorld)(void** port, void** device);
    void (*setGraphicsWorld)(void* port, void* device);        // a null device: the port's own
};

struct FWKeyServices {
    int16_t (*keyForCharacter)(int8_t character);              // platform virtual key, -1 for none
    int16_t (*asyncKeyState)(int32_t virtualKey);              // top bit set while the key is down
};

void FW_SetMovieServices(const FWMovieServices* services);     // null removes them
const FWMovieServices* FW_GetMovieServices();
void FW_SetKeyServices(const FWKeyServices* services);
const FWKeyServices* FW_GetKeyServices();

// The standard cursors: 0 arrow, 1 wait, 2 I-beam.
using FWSetCursorFunction = void (*)(int16_t kind);
void FW_SetCursorFunction(FWSetCursorFunction function);
void FW_SetCursor(int16_t kind);
