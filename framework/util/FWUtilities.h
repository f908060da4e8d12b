// Small utilities shared by the controls, menus, windows and movie views: key tests, nice numbers for
// graph axes, the string hash of the operation tables, the look switch, and movie bounds.
#pragma once

#include "framework/util/FWPlatformServices.h"

#include <cstdint>

// Key codes of keyboard events (low byte of the code).
inline constexpr int16_t kFWKeyHome = 1;
inline constexpr int16_t kFWKeyEnd = 4;
inline constexpr int16_t kFWKeyPageUp = 11;
inline constexpr int16_t kFWKeyPageDown = 12;
inline constexpr int16_t kFWKeyLeftArrow = 28;
inline constexpr int16_t kFWKeyRightArrow = 29;
inline constexpr int16_t kFWKeyUpArrow = 30;
inline constexpr int16_t kFWKeyDownArrow = 31;

bool FWU_IsArrowKey(int16_t code);
bool FWU_IsNavigationKey(int16_t code);
// True while the key that types the character is down; false when no key types it.
bool FWU_IsCharKeyDown(char character);

enum class FWNiceRounding { Ceiling, Round };
// 1, 2, 5 or 10 times a power of ten near x. A value that is not positive comes back unchanged.
double FWU_NiceNumber(double x, FWNiceRounding rounding);
// Tick spacing for an axis from min to max with about n ticks; every output may be null.
void FWU_AxisTicks(double min, double max, int32_t n, double* graphMin, double* graphMax, double* step,
                   int32_t* decimals);

// The ELF string hash, with each character taken as a signed byte; modulo size unless size is 0.
uint32_t FWU_HashString(const char* text, uint32_t size);

// The look switch for an alternative layout of title strips and pop-up menus; 0 at start.
void FWU_SetAlternateLook(int16_t value);
int16_t FWU_GetAlternateLook();

// The natural bounds of the movie in the file; the box is left alone when the file is no movie.
void FWU_GetMovieBounds(const char* path, FWMovieBox& box);
// The same, and the depth is raised to the largest pixel depth of the movie's video tracks.
void FWU_GetMovieBoundsAndDepth(const char* path, FWMovieBox& box, int16_t& depth);

// Makes a graphics world current for its life and restores the previous one afterwards.
class FWU_GraphicsWorldGuard {
public:
    explicit FWU_GraphicsWorldGuard(void* world);
    ~FWU_GraphicsWorldGuard();
    FWU_GraphicsWorldGuard(const FWU_GraphicsWorldGuard&) = delete;
    FWU_GraphicsWorldGuard& operator=(const FWU_GraphicsWorldGuard&) = delete;

private:
    void* savedPort = nullptr;
    void* savedDevice = nullptr;
    bool active = false;
};
