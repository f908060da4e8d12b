// Row conversions for display and the float colour byte conversions of the image engines.
#include "animator/media/VidEngine.h"

#include <cstring>

namespace VideoImage {

namespace {

inline uint32_t Red(PixelWord p) { return (p >> 16) & 0xFF; }
inline uint32_t Green(PixelWord p) { return (p >> 8) & 0xFF; }
inline uint32_t Blue(PixelWord p) { return p & 0xFF; }
inline PixelWord Grey(uint32_t g) { return (g << 16) | (g << 8) | g; }

PixelWord Composite(PixelWord p, PixelWord background) {
    const uint32_t a = p >> 24;
    if (a == 0) return background & 0x00FFFFFF;
    if (a == 255) return p & 0x00FFFFFF;
    auto mix = [a](uint32_t c, uint32_t b) { return (c * a + b * (255 - a)) / 255; };
    return (mix(Red(p), Red(background)) << 16) | (mix(Green(p), Green(background)) << 8) |
           mix(Blue(p), Blue(background));
}

}  // namespace

void Image_ConvertRows(void* pixels, int32_t rowBytes, int32_t width, int32_t rows, int32_t mode,
                       const PixelWord* background) {
    if (mode < 1 || mode > 9 || pixels == nullptr) return;
    const bool composite = background != nullptr && mode != 6;
    uint8_t* row = static_cast<uint8_t*>(pixels);
    for (int32_t y = 0; y < rows; ++y, row += rowBytes) {
        for (int32_t x = 0; x < width; ++x) {
            PixelWord p;
            std::memcpy(&p, row + 4 * x, 4);
            if (composite) p = Composite(p, *background);
            else if (mode == 1) continue;   // nothing to do without a background
            switch (mode) {
                case 1: p &= 0x00FFFFFF; break;
                case 2: p = Grey((77 * Red(p) + 150 * Green(p) + 29 * Blue(p)) >> 8); break;
                case 3: p &= 0x00FF0000; break;
                case 4: p &= 0x0000FF00; break;
                case 5: p &= 0x000000FF; break;
                case 6: p = Grey(p >> 24); break;
                case 7: p = Grey(Red(p)); break;
                case 8: p = Grey(Green(p)); break;
                case 9: p = Grey(Blue(p)); break;
                default: break;
            }
            std::memcpy(row + 4 * x, &p, 4);
        }
    }
}

void Image_ConvertRows(void* pixels, int32_t rowBytes, int32_t width, int32_t rows, int32_t mode) {
    Image_ConvertRows(pixels, rowBytes, width, rows, mode, nullptr);
}

uint8_t Vid_ColorToByte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<uint8_t>(scaled);
}

float Vid_ByteToColor(uint8_t value) { return value * (1.0f / 255.0f); }

}  // namespace VideoImage
