// Integer rectangles: plain functions on the framework's 16-bit FWRect, and the 32-bit PixelRect that
// also stores its width and height, for image regions. y grows downwards; right and bottom are
// exclusive; setters take left, top, right, bottom.
#pragma once

#include "framework/util/FWRect.h"

#include <cstdint>

// width = right − left and height = bottom − top whenever an operation here sets the corners; they
// are stored, not derived, so an offset rectangle keeps a stale width as it is. The empty rectangle
// the operations produce is all six fields 0. Negative sizes are not corrected.
struct PixelRect {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t width = 0;
    int32_t height = 0;
};

void Rect16_Set(FWRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom);   // each cut to 16 bits
void Rect16_Offset(FWRect* r, int16_t dh, int16_t dv);
void Rect16_ToPixelRect(const FWRect* src, PixelRect* dst);
void PixelRect_ToRect16(const PixelRect* src, FWRect* dst);                             // low 16 bits

void PixelRect_Set(PixelRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom);
void PixelRect_Offset(PixelRect* r, int32_t dh, int32_t dv);
// Both recompute width and height; a zero width or height makes all six fields 0.
void PixelRect_Inset(PixelRect* r, int32_t dh, int32_t dv);
void PixelRect_Outset(PixelRect* r, int32_t dh, int32_t dv);
bool PixelRect_IsEmpty(const PixelRect* r);          // by the stored width and height
// Emptiness from the edges (an inverted rectangle counts as empty). out may be a or b.
void PixelRect_Union(const PixelRect* a, const PixelRect* b, PixelRect* out);
// Strict overlap of the edges (the inputs' own emptiness is not tested); false gives all zeros.
bool PixelRect_Intersect(const PixelRect* a, const PixelRect* b, PixelRect* out);
