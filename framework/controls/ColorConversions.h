// Conversions between red-green-blue and the pickers' other colour models (HSV, HSL, HWB, CMYK, luminance).
//
// Two families. The float functions take channels 0.0-1.0 and hues in degrees; they serve the pickers that
// edit the shared float colour. The byte functions take and give every value as 0-255, the hue included
// (one sextant of 60 degrees is 42.5 steps: red 0, green 85, cyan 128, blue 170); they serve the painters
// that fill gradients pixel by pixel. Byte arithmetic is done in 32-bit ints with divisions truncating
// toward zero, and a result stored into a byte keeps its low eight bits on purpose (a hue computed as -21
// is stored as 235), so painted gradients match pixel for pixel. No function fails; results go out
// through the pointer arguments.
#pragma once

#include <cstdint>

// Float family.

// Value is the largest channel; black and greys give hue 0 and saturation 0. The hue is in [0, 360).
void FW_RGBToHSV(float r, float g, float b, float* h, float* s, float* v);
// Hues above 360 are reduced modulo 360 and 360 itself is 0. A negative (or not-a-number) hue falls
// outside the six sextants and leaves r, g and b untouched.
void FW_HSVToRGB(float h, float s, float v, float* r, float* g, float* b);
// Black (k within 1e-7 of 1) gives c = m = y = 0 with k = 1.
void FW_RGBToCMYK(float r, float g, float b, float* c, float* m, float* y, float* k);
void FW_CMYKToRGB(float c, float m, float y, float k, float* r, float* g, float* b);

// Byte family.

void FW_RGBToHSV8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t* h, std::uint8_t* s, std::uint8_t* v);
// The hue alone; 0 for black and greys.
void FW_RGBToHue8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t* h);
// A hue of 255 is the same as 0.
void FW_HSVToRGB8(std::uint8_t h, std::uint8_t s, std::uint8_t v, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b);
// Full saturation.
void FW_HueValueToRGB8(std::uint8_t h, std::uint8_t v, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b);
// Full saturation and value.
void FW_HueToRGB8(std::uint8_t h, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b);
void FW_HSLToRGB8(std::uint8_t h, std::uint8_t l, std::uint8_t s, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b);
// Full saturation.
void FW_HueLightnessToRGB8(std::uint8_t h, std::uint8_t l, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b);
// One channel of a hue-lightness colour scaled by 255: lo and hi are levels in 0-65025, x a position on
// the hue circle in 0-1530 (one turn past either end is wrapped).
int FW_HueChannel8(int lo, int hi, int x);
void FW_RGBToHWB8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t* h, std::uint8_t* w, std::uint8_t* bl);
// Whiteness and blackness above 255 together give the grey 255 - blackness.
void FW_HWBToRGB8(std::uint8_t h, std::uint8_t w, std::uint8_t bl, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b);
// Weighted 77:150:29 out of 256; white is 255.
int FW_Luminance8(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Black gives c = m = y = 0, k = 255.
void FW_RGBToCMYK8(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                   std::uint8_t* c, std::uint8_t* m, std::uint8_t* y, std::uint8_t* k);
void FW_CMYKToRGB8(std::uint8_t c, std::uint8_t m, std::uint8_t y, std::uint8_t k,
                   std::uint8_t* r, std::uint8_t* g, std::uint8_t* b);
