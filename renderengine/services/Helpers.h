// Numeric, rectangle and colour helpers of the engine. They hold no state.
// The offscreen-image wrappers over engine pixel buffers come with the image-output work.
#pragma once

#include <cstdint>

// Rectangle: top, left, bottom, right, width, height; right and bottom exclusive; empty when width or
// height is 0 or less.
struct EngineRect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
    int32_t width;
    int32_t height;
};

// Packed high-range colour: byte 0 = exponent k (low 5 bits) and the top mantissa bits of the three channels
// (bits 7, 6, 5); bytes 1-3 the low mantissa bytes. A channel is (m + 0.5) x 2^(k - 25); byte 0 of 0 is black.
void Color_DecodePacked(const unsigned char packed[4], float* first, float* second, float* third);
void Color_HSVToRGB(float* h, float* s, float* v);   // in place: h, s, v in; red, green, blue out
void Color_RGBToHSV(float* r, float* g, float* b);   // in place: red, green, blue in; h, s, v out

void Rec_SetRect(EngineRect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
void Rect_FromRect16(const int16_t rect16[4], EngineRect* rect);  // int16 top, left, bottom, right
void Rect_Offset(EngineRect* rect, int32_t dx, int32_t dy);        // width and height unchanged
void Rect_Union(const EngineRect* a, const EngineRect* b, EngineRect* out);
bool Rect_IsEmpty(const EngineRect* rect);

double Num_FloatToDouble(float value);
bool Num_CleanDouble(double* value);          // -0.0 becomes +0.0 (true); else whether finite
double Num_DoubleFromBits(uint64_t bits);     // -0.0, infinities and NaN give 0.0
// A real from text in the "C" locale, read as an extended real and narrowed to double; 0.0 when none.
double Num_RealFromText(const char* text);

// Puts a layer word (alpha, red, green, blue) over a colour word, in place.
void Pix_ApplyLayer(uint32_t* colour, uint32_t layer);

// --- Names other engine parts use for the same operations ---------------------------------------------------
// Note the argument order: top, left, bottom, right here; Rec_SetRect takes left, top, right, bottom.
inline void Rec_RectFromShorts(const int16_t rect16[4], EngineRect* rect) { Rect_FromRect16(rect16, rect); }
inline void Color_RgbToHsv(float* r, float* g, float* b) { Color_RGBToHSV(r, g, b); }
