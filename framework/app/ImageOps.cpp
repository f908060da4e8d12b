// Image-buffer transforms and per-pixel transfers.
#include "framework/app/ImageOps.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

bool Is8or32(const ImageBuffer& image) { return image.pixels && (image.depth == 8 || image.depth == 32); }

FWRect Transposed(const FWRect& b) { return FWRect(b.top, b.left, b.bottom, b.right); }

// Copies pixel (y, x) of the source to (row, column) given by `to`, for every source pixel.
template <typename Map>
void MapPixels(const ImageBuffer& source, ImageBuffer& destination, Map to) {
    int32_t bpp = source.bytesPerPixel;
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x) {
            auto [row, column] = to(y, x);
            std::memcpy(destination.PixelAt(row, column), source.PixelAt(y, x), size_t(bpp));
        }
}

ImageBuffer* NewLike(const ImageBuffer& source, const FWRect& bounds, int32_t flags) {
    auto* out = new ImageBuffer(bounds, source.depth, flags);
    if (!out->native || !out->native->bitmap) {
        delete out;
        return nullptr;
    }
    return out;
}

void ReverseRow(uint8_t* row, int32_t width, int32_t bpp) {
    for (int32_t i = 0, j = width - 1; i < j; ++i, --j) {
        uint8_t tmp[4];
        std::memcpy(tmp, row + i * bpp, size_t(bpp));
        std::memcpy(row + i * bpp, row + j * bpp, size_t(bpp));
        std::memcpy(row + j * bpp, tmp, size_t(bpp));
    }
}

int32_t FlipRowBytes(const ImageBuffer& image) {
    return image.depth == 1 ? (image.Width() + 7) / 8 : image.Width() * image.bytesPerPixel;
}

uint32_t Get(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
void Put(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

using PixelRule = std::function<void(uint32_t s, uint32_t& d)>;

uint32_t Blend(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        out |= ((sc * a + dc * (255 - a)) / 255) << shift;
    }
    return out;   // alpha 0
}

uint32_t Add(uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= std::min<uint32_t>(255, ((s >> shift) & 0xFF) + ((d >> shift) & 0xFF)) << shift;
    return out;   // alpha 0
}

// Results outside 0..255 are limited to it rather than wrapped.
uint32_t Sharpen(uint32_t s, uint32_t d, uint8_t amount) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int32_t sc = int32_t((s >> shift) & 0xFF), dc = int32_t((d >> shift) & 0xFF);
        int32_t v = dc + ((dc - sc) * int32_t(amount)) / 255;
        out |= uint32_t(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

void Whole(const ImageBuffer& source, ImageBuffer& destination, const PixelRule& rule) {
    if (!source.pixels || !destination.pixels || source.depth != 32 || destination.depth != 32) return;
    if (source.Width() != destination.Width() || source.Height() != destination.Height()) return;
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x) {
            uint32_t d = Get(destination.PixelAt(y, x));
            rule(Get(source.PixelAt(y, x)), d);
            Put(destination.PixelAt(y, x), d);
        }
}

void Rect(const ImageBuffer& source, ImageBuffer& destination, FWRect from, FWRect to, const PixelRule& rule) {
    if (!source.pixels || !destination.pixels || source.depth != 32 || destination.depth != 32) return;
    if (from.Width() != to.Width() || from.Height() != to.Height()) return;
    auto clip = [](FWRect& a, FWRect& b, const FWRect& bounds) {
        if (a.left < bounds.left) { b.left = int16_t(b.left + bounds.left - a.left); a.left = bounds.left; }
        if (a.top < bounds.top) { b.top = int16_t(b.top + bounds.top - a.top); a.top = bounds.top; }
        if (a.right > bounds.right) { b.right = int16_t(b.right - (a.right - bounds.right)); a.right = bounds.right; }
        if (a.bottom > bounds.bottom) { b.bottom = int16_t(b.bottom - (a.bottom - bounds.bottom)); a.bottom = bounds.bottom; }
    };
    clip(from, to, source.bounds);
    clip(to, from, destination.bounds);
    if (from.IsEmpty()) return;
    for (int32_t y = 0; y < from.Height(); ++y)
        for (int32_t x = 0; x < from.Width(); ++x) {
            uint8_t* dp = destination.PixelAt(to.top - destination.bounds.top + y, to.left - destination.bounds.left + x);
            uint32_t d = Get(dp);
            rule(Get(source.PixelAt(from.top - source.bounds.top + y, from.left - source.bounds.left + x)), d);
            Put(dp, d);
        }
}

PixelRule KeyedRule(FWColor32 key) {
    uint32_t k = key.ToARGB();
    return [k](uint32_t s, uint32_t& d) { if (s != k) d = s; };
}
const PixelRule kVisible = [](uint32_t s, uint32_t& d) { if (s >> 24) d = s; };
const PixelRule kBlend = [](uint32_t s, uint32_t& d) { d = Blend(s, d); };
const PixelRule kAdd = [](uint32_t s, uint32_t& d) { d = Add(s, d); };

}  // namespace

ImageBuffer* IB_RotateRight(const ImageBuffer& source, int32_t flags) {
    ImageBuffer* out = NewLike(source, Transposed(source.bounds), flags);
    if (out && Is8or32(source)) IB_RotateRightInto(source, *out);
    return out;
}

ImageBuffer* IB_RotateLeft(const ImageBuffer& source, int32_t flags) {
    ImageBuffer* out = NewLike(source, Transposed(source.bounds), flags);
    if (out && Is8or32(source)) IB_RotateLeftInto(source, *out);
    return out;
}

void IB_RotateRightInto(const ImageBuffer& source, ImageBuffer& destination) {
    if (!Is8or32(source) || !destination.pixels || destination.depth != source.depth) return;
    int32_t w = source.Width(), h = source.Height();
    if (destination.Height() != w || destination.Width() != h) return;
    MapPixels(source, destination, [h](int32_t y, int32_t x) { return std::pair{x, h - 1 - y}; });
}

void IB_RotateLeftInto(const ImageBuffer& source, ImageBuffer& destination) {
    if (!Is8or32(source) || !destination.pixels || destination.depth != source.depth) return;
    int32_t w = source.Width(), h = source.Height();
    if (destination.Height() != w || destination.Width() != h) return;
    MapPixels(source, destination, [w](int32_t y, int32_t x) { return std::pair{w - 1 - x, y}; });
}

ImageBuffer* IB_Rotate180(const ImageBuffer& source, int32_t flags) {
    ImageBuffer* out = NewLike(source, source.bounds, flags);
    if (out && Is8or32(source)) {
        int32_t w = source.Width(), h = source.Height();
        MapPixels(source, *out, [w, h](int32_t y, int32_t x) { return std::pair{h - 1 - y, w - 1 - x}; });
    }
    return out;
}

void IB_Rotate180InPlace(ImageBuffer& image) {
    if (!Is8or32(image)) return;
    int32_t h = image.Height(), bpp = image.bytesPerPixel, bytes = image.Width() * bpp;
    std::vector<uint8_t> tmp(size_t(std::max(bytes, 1)));
    for (int32_t y = 0; y < h / 2; ++y) {
        uint8_t* a = image.PixelAt(y, 0);
        uint8_t* b = image.PixelAt(h - 1 - y, 0);
        std::memcpy(tmp.data(), a, size_t(bytes));
        std::memcpy(a, b, size_t(bytes));
        std::memcpy(b, tmp.data(), size_t(bytes));
        ReverseRow(a, image.Width(), bpp);
        ReverseRow(b, image.Width(), bpp);
    }
    if (h % 2) ReverseRow(image.PixelAt(h / 2, 0), image.Width(), bpp);
}

ImageBuffer* IB_Mirror(const ImageBuffer& source, int32_t flags) {
    ImageBuffer* out = NewLike(source, source.bounds, flags);
    if (out && Is8or32(source)) {
        int32_t w = source.Width();
        MapPixels(source, *out, [w](int32_t y, int32_t x) { return std::pair{y, w - 1 - x}; });
    }
    return out;
}

void IB_MirrorInPlace(ImageBuffer& image) {
    if (!Is8or32(image)) return;
    for (int32_t y = 0; y < image.Height(); ++y) ReverseRow(image.PixelAt(y, 0), image.Width(), image.bytesPerPixel);
}

ImageBuffer* IB_Flip(const ImageBuffer& source, int32_t flags) {
    ImageBuffer* out = NewLike(source, source.bounds, flags);
    if (out && source.pixels) {
        int32_t h = source.Height(), bytes = FlipRowBytes(source);
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(out->pixels + (h - 1 - y) * out->rowBytes, source.pixels + y * source.rowBytes, size_t(bytes));
    }
    return out;
}

void IB_FlipInPlace(ImageBuffer& image) {
    if (!image.pixels) return;
    int32_t h = image.Height(), bytes = FlipRowBytes(image);
    std::vector<uint8_t> tmp(size_t(std::max(bytes, 1)));
    for (int32_t y = 0; y < h / 2; ++y) {
        uint8_t* a = image.pixels + y * image.rowBytes;
        uint8_t* b = image.pixels + (h - 1 - y) * image.rowBytes;
        std::memcpy(tmp.data(), a, size_t(bytes));
        std::memcpy(a, b, size_t(bytes));
        std::memcpy(b, tmp.data(), size_t(bytes));
    }
}

ImageBuffer* IB_Duplicate(const ImageBuffer& picture, int32_t flags) {
    auto* copy = new ImageBuffer(picture.bounds, picture.depth, flags);
    // Same bounds and depth, so the rows line up.
    if (picture.pixels && copy->pixels) {
        const size_t rowBytes = size_t(std::min(picture.rowBytes, copy->rowBytes));
        for (int32_t row = 0; row < picture.Height(); ++row)
            std::memcpy(copy->pixels + size_t(row) * size_t(copy->rowBytes), picture.pixels + size_t(row) * size_t(picture.rowBytes), rowBytes);
    }
    return copy;
}

void IB_Copy(const ImageBuffer& s, ImageBuffer& d) { Whole(s, d, [](uint32_t sv, uint32_t& dv) { dv = sv; }); }
void IB_CopyKeyed(const ImageBuffer& s, ImageBuffer& d, FWColor32 key) { Whole(s, d, KeyedRule(key)); }
void IB_CopyVisible(const ImageBuffer& s, ImageBuffer& d) { Whole(s, d, kVisible); }
void IB_BlendOver(const ImageBuffer& s, ImageBuffer& d) { Whole(s, d, kBlend); }
void IB_Add(const ImageBuffer& s, ImageBuffer& d) { Whole(s, d, kAdd); }

void IB_Sharpen(const ImageBuffer& s, ImageBuffer& d, uint8_t amount) {
    if (amount == 0) return;
    Whole(s, d, [amount](uint32_t sv, uint32_t& dv) { dv = Sharpen(sv, dv, amount); });
}

void IB_SetAlpha(ImageBuffer& image, uint8_t alpha) {
    if (!image.pixels || image.depth != 32) return;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) image.PixelAt(y, x)[3] = alpha;
}

void IB_CopyFromMemory(const uint8_t* rows, int32_t rowSize, ImageBuffer& image) {
    if (!rows || !image.pixels || image.depth != 32) return;
    for (int32_t y = 0; y < image.Height(); ++y)
        std::memcpy(image.PixelAt(y, 0), rows + size_t(y) * size_t(rowSize), size_t(image.Width()) * 4);
}

void IB_CopyKeyedRect(const ImageBuffer& s, ImageBuffer& d, const FWRect& from, const FWRect& to, FWColor32 key) {
    Rect(s, d, from, to, KeyedRule(key));
}
void IB_CopyNonBlackRect(const ImageBuffer& s, ImageBuffer& d, const FWRect& from, const FWRect& to) {
    Rect(s, d, from, to, KeyedRule(FWColor32{}));
}
void IB_CopyVisibleRect(const ImageBuffer& s, ImageBuffer& d, const FWRect& from, const FWRect& to) { Rect(s, d, from, to, kVisible); }
void IB_BlendOverRect(const ImageBuffer& s, ImageBuffer& d, const FWRect& from, const FWRect& to) { Rect(s, d, from, to, kBlend); }
void IB_AddRect(const ImageBuffer& s, ImageBuffer& d, const FWRect& from, const FWRect& to) { Rect(s, d, from, to, kAdd); }

void IB_SharpenRect(const ImageBuffer& s, ImageBuffer& d, const FWRect& from, const FWRect& to, uint8_t amount) {
    if (amount == 0) return;
    Rect(s, d, from, to, [amount](uint32_t sv, uint32_t& dv) { dv = Sharpen(sv, dv, amount); });
}

void IB_SetAlphaRect(ImageBuffer& image, const FWRect& rect, uint8_t alpha) {
    if (!image.pixels || image.depth != 32) return;
    int32_t top = std::max(rect.top, image.bounds.top), left = std::max(rect.left, image.bounds.left);
    int32_t bottom = std::min(rect.bottom, image.bounds.bottom), right = std::min(rect.right, image.bounds.right);
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) image.PixelAt(y - image.bounds.top, x - image.bounds.left)[3] = alpha;
}
