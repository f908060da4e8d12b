// Texture sources and image records: what callers hand the engines for textures and whole images, and
// their conversions into pixel blocks. Byte orders of a block: 0 red, green, blue, alpha; 1 alpha, red,
// green, blue. Images are 32-bit ImageBuffers (the word 0xAARRGGBB a pixel).
#pragma once

#include "animator/display/engine/ZorvEngine.h"
#include "framework/util/FWRect.h"

#include <memory>

class ImageBuffer;

namespace Engine3D {

inline constexpr int32_t kZorvTextureDecal = 1;
inline constexpr int32_t kZorvTextureModulate = 2;
inline constexpr int32_t kZorvTextureBlend = 3;

class Zorv_TextureSource {
public:
    Zorv_TextureSource();
    ~Zorv_TextureSource();   // deletes the image and the filter
    Zorv_TextureSource(const Zorv_TextureSource&) = delete;
    Zorv_TextureSource& operator=(const Zorv_TextureSource&) = delete;

    // Takes the image (may be null) and clips the region to its bounds.
    void SetImage(ImageBuffer* newImage);
    void SetFilter(Zorv_TexelFilter* newFilter);   // takes it
    // Without an image nothing happens; else the region becomes the rectangle clipped to the image.
    void SetRegion(const FWRect& rect);
    // A block of the size filled with transparent white, the whole image scaled into it (less a one-texel
    // border in each direction whose wrap is 0), rows bottom-up with flip, each texel in the byte order
    // and through the filter. Null without an image.
    std::unique_ptr<Zorv_PixelBlock> MakePixelBlock(int32_t order, int32_t width, int32_t height, bool flip) const;

    ImageBuffer* image = nullptr;
    Zorv_TexelFilter* filter = nullptr;
    FWRect region;                  // decides the texture's size
    int32_t textureGeneration = 0;  // 1 sphere map
    int32_t environment = kZorvTextureDecal;
    float alphaScale = 1.0f;
    int32_t wrapT = 0;              // 0, 1 clamp (0 with a transparent border); 2, 3 repeat
    int32_t wrapS = 0;
};

// Modes of image records.
inline constexpr int32_t kZorvImageCopy = 0;
inline constexpr int32_t kZorvImageAdd = 1;
inline constexpr int32_t kZorvImageAlpha = 2;

// Does not own its images.
struct Zorv_ImageRecord {
    ImageBuffer* image = nullptr;   // 32 bits a pixel
    ImageBuffer* mask = nullptr;    // one byte a pixel, replacing the image's alpha; may be null
    int32_t mode = kZorvImageCopy;  // 0 copy, 1 add (saturating), 2 alpha over
    FWRect sourceRect;
    FWRect destinationRect;

    Zorv_ImageRecord() = default;
    Zorv_ImageRecord(int32_t mode, ImageBuffer* image);   // both rectangles the image's bounds

    // width x height pixels of the source rectangle (rows bottom-up with flip) in the byte order; pixels
    // the rectangle puts outside the image are transparent black. Null without an image.
    std::unique_ptr<Zorv_PixelBlock> ReadPixels(int32_t order, int32_t width, int32_t height, bool flip) const;
};

// A pixel word 0xAARRGGBB as the four bytes of the order, read back as a little-endian word.
uint32_t Zorv_PixelInOrder(uint32_t argb, int32_t order);

} // namespace Engine3D
