// Transforms and pixel transfers over image buffers. Buffers without pixels, or of a depth an
// operation does not take, are left alone; the "new" forms return null when no buffer can be made.
#pragma once

#include "framework/app/ImageBuffer.h"

#include <cstdint>

// Quarter turns: the new buffer is H wide and W high (bounds with top/left and bottom/right exchanged).
ImageBuffer* IB_RotateRight(const ImageBuffer& source, int32_t flags);   // clockwise; 8 and 32 bits
ImageBuffer* IB_RotateLeft(const ImageBuffer& source, int32_t flags);    // counter-clockwise
void IB_RotateRightInto(const ImageBuffer& source, ImageBuffer& destination);  // destination W high, H wide
void IB_RotateLeftInto(const ImageBuffer& source, ImageBuffer& destination);
ImageBuffer* IB_Rotate180(const ImageBuffer& source, int32_t flags);
void IB_Rotate180InPlace(ImageBuffer& image);
ImageBuffer* IB_Mirror(const ImageBuffer& source, int32_t flags);        // left to right
void IB_MirrorInPlace(ImageBuffer& image);
ImageBuffer* IB_Flip(const ImageBuffer& source, int32_t flags);          // top to bottom; 1, 8 and 32 bits
void IB_FlipInPlace(ImageBuffer& image);

// A private copy: a new buffer with the picture's bounds and depth holding its pixels, any depth.
ImageBuffer* IB_Duplicate(const ImageBuffer& picture, int32_t flags);

// Whole-image transfers between 32-bit buffers of equal size.
void IB_Copy(const ImageBuffer& source, ImageBuffer& destination);
void IB_CopyKeyed(const ImageBuffer& source, ImageBuffer& destination, FWColor32 key);
void IB_CopyVisible(const ImageBuffer& source, ImageBuffer& destination);
// Alpha 0 keeps the destination, 255 copies the source; between, the colour is mixed and alpha is 0.
void IB_BlendOver(const ImageBuffer& source, ImageBuffer& destination);
void IB_Add(const ImageBuffer& source, ImageBuffer& destination);      // saturating; alpha 0
// d + (d - s) x amount / 255 per channel, limited to 0..255; amount 0 does nothing.
void IB_Sharpen(const ImageBuffer& source, ImageBuffer& destination, uint8_t amount);
void IB_SetAlpha(ImageBuffer& image, uint8_t alpha);
void IB_CopyFromMemory(const uint8_t* rows, int32_t rowSize, ImageBuffer& image);

// Rectangle transfers: rectangles in their images' coordinates, of equal size (else nothing),
// clipped to both images, each clipped edge moving the other rectangle's edge with it.
void IB_CopyKeyedRect(const ImageBuffer& source, ImageBuffer& destination, const FWRect& from, const FWRect& to, FWColor32 key);
void IB_CopyNonBlackRect(const ImageBuffer& source, ImageBuffer& destination, const FWRect& from, const FWRect& to);
void IB_CopyVisibleRect(const ImageBuffer& source, ImageBuffer& destination, const FWRect& from, const FWRect& to);
void IB_BlendOverRect(const ImageBuffer& source, ImageBuffer& destination, const FWRect& from, const FWRect& to);
void IB_AddRect(const ImageBuffer& source, ImageBuffer& destination, const FWRect& from, const FWRect& to);
void IB_SharpenRect(const ImageBuffer& source, ImageBuffer& destination, const FWRect& from, const FWRect& to, uint8_t amount);
void IB_SetAlphaRect(ImageBuffer& image, const FWRect& rect, uint8_t alpha);
