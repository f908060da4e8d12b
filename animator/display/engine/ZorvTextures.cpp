// Texture sources and image records.
#include "animator/display/engine/ZorvTextures.h"

#include "framework/app/ImageBuffer.h"

#include <algorithm>
#include <cstring>

namespace Engine3D {

namespace {

uint32_t ReadWord(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

void WriteWord(uint8_t* p, uint32_t word) { std::memcpy(p, &word, 4); }

FWRect Clipped(const FWRect& rect, const FWRect& bounds) {
    FWRect r = rect;
    r.top = std::max(r.top, bounds.top);
    r.left = std::max(r.left, bounds.left);
    r.bottom = std::min(r.bottom, bounds.bottom);
    r.right = std::min(r.right, bounds.right);
    return r;
}

} // namespace

uint32_t Zorv_PixelInOrder(uint32_t argb, int32_t order) {
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return order == 0 ? r | g << 8 | b << 16 | a << 24 : a | r << 8 | g << 16 | b << 24;
}

// ---- Zorv_TextureSource -------------------------------------------------------------------------------------

Zorv_TextureSource::Zorv_TextureSource() = default;

Zorv_TextureSource::~Zorv_TextureSource() {
    delete image;
    delete filter;
}

void Zorv_TextureSource::SetImage(ImageBuffer* newImage) {
    if (newImage != image) delete image;
    image = newImage;
    if (image) region = Clipped(region, image->bounds);
}

void Zorv_TextureSource::SetFilter(Zorv_TexelFilter* newFilter) {
    if (newFilter != filter) delete filter;
    filter = newFilter;
}

void Zorv_TextureSource::SetRegion(const FWRect& rect) {
    if (image) region = Clipped(rect, image->bounds);
}

std::unique_ptr<Zorv_PixelBlock> Zorv_TextureSource::MakePixelBlock(int32_t order, int32_t width, int32_t height,
                                                                    bool flip) const {
    if (!image || !image->pixels || image->depth != 32) return nullptr;
    auto block = Zorv_PixelBlock::Make(width, height);
    if (!block) return nullptr;
    const uint32_t clear = Zorv_PixelInOrder(0x00FFFFFFu, order);   // transparent white
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) WriteWord(block->Pixel(row, column), clear);
    const int32_t left = wrapS == 0 ? 1 : 0, top = wrapT == 0 ? 1 : 0;
    const int32_t innerWidth = width - 2 * left, innerHeight = height - 2 * top;
    const int32_t imageWidth = image->Width(), imageHeight = image->Height();
    // Too small for a border and an inside: the block stays transparent.
    if (innerWidth <= 0 || innerHeight <= 0 || imageWidth <= 0 || imageHeight <= 0) return block;
    for (int32_t row = 0; row < innerHeight; ++row) {
        const int32_t sourceRow = int32_t(int64_t(row) * imageHeight / innerHeight);
        const int32_t blockRow = top + (flip ? innerHeight - 1 - row : row);
        for (int32_t column = 0; column < innerWidth; ++column) {
            const int32_t sourceColumn = int32_t(int64_t(column) * imageWidth / innerWidth);
            uint32_t texel = Zorv_PixelInOrder(ReadWord(image->PixelAt(sourceRow, sourceColumn)), order);
            if (filter) texel = filter->Filter(order, texel);
            WriteWord(block->Pixel(blockRow, left + column), texel);
        }
    }
    return block;
}

// ---- Zorv_ImageRecord ---------------------------------------------------------------------------------------

Zorv_ImageRecord::Zorv_ImageRecord(int32_t m, ImageBuffer* i) : image(i), mode(m) {
    if (image) sourceRect = destinationRect = image->bounds;
}

std::unique_ptr<Zorv_PixelBlock> Zorv_ImageRecord::ReadPixels(int32_t order, int32_t width, int32_t height,
                                                              bool flip) const {
    if (!image || !image->pixels || image->depth != 32) return nullptr;
    auto block = Zorv_PixelBlock::Make(width, height);
    if (!block) return nullptr;
    const FWRect& b = image->bounds;
    const bool useMask = mask && mask->pixels && mask->depth == 8 && mask->bounds == image->bounds;
    for (int32_t row = 0; row < height; ++row) {
        const int32_t y = sourceRect.top + row;   // in the image's coordinates
        if (y < b.top || y >= b.bottom) continue;
        uint8_t* out = block->Pixel(flip ? height - 1 - row : row, 0);
        for (int32_t column = 0; column < width; ++column) {
            const int32_t x = sourceRect.left + column;
            if (x < b.left || x >= b.right) continue;
            uint32_t argb = ReadWord(image->PixelAt(y - b.top, x - b.left));
            if (useMask) argb = (argb & 0x00FFFFFFu) | uint32_t(*mask->PixelAt(y - b.top, x - b.left)) << 24;
            WriteWord(out + column * 4, Zorv_PixelInOrder(argb, order));
        }
    }
    return block;
}

} // namespace Engine3D
