// Small utilities shared by the controls, menus, windows and movie views.
#include "framework/util/FWUtilities.h"

#include <cmath>

namespace {

int16_t gAlternateLook = 0;

constexpr uint32_t FourCharCode(const char (&c)[5]) {
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
           uint32_t(uint8_t(c[3]));
}

// Depth codes of a video sample description: plain bit counts, and 34, 36, 40 for 2-, 4- and 8-bit grey.
int16_t BitsOfDepthCode(int16_t code) {
    switch (code) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: return code;
    case 34: return 2;
    case 36: return 4;
    case 40: return 8;
    default: return 0;
    }
}

}  // namespace

bool FWU_IsArrowKey(int16_t code) {
    int c = code & 0xFF;
    return c >= kFWKeyLeftArrow && c <= kFWKeyDownArrow;
}

bool FWU_IsNavigationKey(int16_t code) {
    int c = code & 0xFF;
    return FWU_IsArrowKey(code) || c == kFWKeyHome || c == kFWKeyEnd || c == kFWKeyPageUp || c == kFWKeyPageDown;
}

bool FWU_IsCharKeyDown(char character) {
    const FWKeyServices* keys = FW_GetKeyServices();
    if (!keys || !keys->keyForCharacter || !keys->asyncKeyState) return false;
    int16_t key = keys->keyForCharacter(static_cast<int8_t>(character));
    if (key < 0) return false;
    return (static_cast<uint16_t>(keys->asyncKeyState(key)) & 0x8000u) != 0;
}

double FWU_NiceNumber(double x, FWNiceRounding rounding) {
    if (!(x > 0) || !std::isfinite(x)) return x;
    double e = std::floor(std::log10(x));
    double power = std::pow(10.0, e);
    double f = x / power;
    double nice;
    if (rounding == FWNiceRounding::Round)
        nice = f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10;
    else
        nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
    return nice * power;
}

void FWU_AxisTicks(double min, double max, int32_t n, double* graphMin, double* graphMax, double* step,
                   int32_t* decimals) {
    double range = FWU_NiceNumber(max - min, FWNiceRounding::Ceiling);
    double d = FWU_NiceNumber(range / (n - 1), FWNiceRounding::Round);
    if (step) *step = d;
    if (graphMin) *graphMin = std::floor(min / d) * d;
    // Half a step beyond the last tick, so that a loop adding the step reaches it despite rounding.
    if (graphMax) *graphMax = std::ceil(max / d) * d + 0.5 * d;
    if (decimals) {
        double places = -std::floor(std::log10(d));
        *decimals = (std::isfinite(places) && places > 0) ? static_cast<int32_t>(places) : 0;
    }
}

uint32_t FWU_HashString(const char* text, uint32_t size) {
    uint32_t h = 0;
    for (const char* p = text; p && *p; ++p) {
        // Characters are signed bytes: 0x80-0xFF add a negative value.
        h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        uint32_t g = h & 0xF0000000u;
        if (g != 0) {
            h ^= g >> 24;
            h ^= g;
        }
    }
    return size != 0 ? h % size : h;
}

void FWU_SetAlternateLook(int16_t value) { gAlternateLook = value; }
int16_t FWU_GetAlternateLook() { return gAlternateLook; }

void FWU_GetMovieBounds(const char* path, FWMovieBox& box) {
    const FWMovieServices* media = FW_GetMovieServices();
    if (!media || !media->openMovieFile || !path) return;
    void* movie = media->openMovieFile(path);
    if (!movie) return;
    box = media->getMovieBox(movie);
    media->disposeMovie(movie);
}

void FWU_GetMovieBoundsAndDepth(const char* path, FWMovieBox& box, int16_t& depth) {
    const FWMovieServices* media = FW_GetMovieServices();
    if (!media || !media->openMovieFile || !path) return;
    void* movie = media->openMovieFile(path);
    if (!movie) return;
    box = media->getMovieBox(movie);
    int32_t tracks = media->getTrackCount(movie);
    if (media->getError() == 0) {
        for (int32_t track = 1; track <= tracks; ++track) {
            uint32_t type = media->getTrackMediaType(movie, track);
            if (media->getError() != 0 || type != FourCharCode("vide")) continue;
            int16_t code = media->getTrackSampleDepth(movie, track);
            if (media->getError() != 0) continue;
            int16_t bits = BitsOfDepthCode(code);
            if (bits > depth) depth = bits;
        }
    }
    media->disposeMovie(movie);
}

FWU_GraphicsWorldGuard::FWU_GraphicsWorldGuard(void* world) {
    const FWMovieServices* media = FW_GetMovieServices();
    if (!media || !media->getGraphicsWorld || !media->setGraphicsWorld) return;
    media->getGraphicsWorld(&savedPort, &savedDevice);
    media->setGraphicsWorld(world, nullptr);
    active = true;
}

FWU_GraphicsWorldGuard::~FWU_GraphicsWorldGuard() {
    const FWMovieServices* media = FW_GetMovieServices();
    if (active && media && media->setGraphicsWorld) media->setGraphicsWorld(savedPort, savedDevice);
}
