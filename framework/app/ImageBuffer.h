// The framework's offscreen picture: pixels of depth 32, 8 or 1 in top-down rows that the platform's
// blits and the portable code share, an optional 1-bit mask, and its own drawing context.
#pragma once

#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/util/FWRect.h"
#include "platform/win32/Win32.h"

#include <cstdint>

// The platform bitmap that holds the pixels; null bitmap: creation failed.
struct ImageBufferNative {
    HBITMAP bitmap = nullptr;
};

class ImageBuffer {
public:
    ImageBuffer();                                              // no storage, depth 32
    ImageBuffer(const FWRect& bounds, int32_t depth, int32_t flags);
    virtual ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // New storage for the bounds (zero-filled; the old pixels are lost); a mask is rebuilt from it.
    void SetBounds(const FWRect& newBounds);
    // 32-bit: every pixel the colour; 8-bit: every pixel the colour's alpha; 1-bit: nothing.
    void Fill(FWColor32 colour);
    bool IsOpaque() const;                                      // false without storage
    // A mask with 1 where alpha is 0 (those pixels are cleared to 0); none for an opaque image.
    void BuildMaskFromAlpha();
    void CopyMaskFrom(ImageBuffer& other);
    void TintOpaque(const ColorARGB& colour);
    void GetPixelColor(FWPoint point, ColorARGB& colour) const; // point.v row, point.h column
    // Non-zero pixels of the other (32-bit) image, over the part both images cover.
    void OverlayNonZero(const ImageBuffer& other);
    FWDrawContext& GetDrawContext();
    void ReleaseDrawContext() {}
    ImageBufferNative* GetNativeBitmap() const { return native; }
    void AllocatePixels();
    void FreePixels();

    int32_t Width() const { return bounds.Width(); }
    int32_t Height() const { return bounds.Height(); }
    // Row r, column c from the top-left corner.
    uint8_t* PixelAt(int32_t row, int32_t column) const { return pixels + row * rowBytes + column * bytesPerPixel; }

    FWRect bounds;
    ImageBuffer* mask = nullptr;
    int32_t depth = 32;
    int32_t bytesPerPixel = 4;
    int32_t rowBytes = 0;
    uint8_t* pixels = nullptr;
    FWDrawContext drawContext;
    uint8_t flags = 0;
    ImageBufferNative* native = nullptr;
};
