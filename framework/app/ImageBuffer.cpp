// Image buffers on device-independent bitmap sections of the window layer.
#include "framework/app/ImageBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A bitmap header with room for a whole palette behind it.
struct HeaderWithPalette {
    BITMAPINFOHEADER header{};
    RGBQUAD colours[256]{};
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(this); }
};

}  // namespace

ImageBuffer::ImageBuffer() = default;

ImageBuffer::ImageBuffer(const FWRect& b, int32_t d, int32_t f) : bounds(b), depth(d), flags(uint8_t(f)) {
    AllocatePixels();
}

ImageBuffer::~ImageBuffer() {
    delete mask;
    FreePixels();
}

void ImageBuffer::AllocatePixels() {
    if (!native) native = new ImageBufferNative;
    HeaderWithPalette info;
    info.header.biSize = 40;
    info.header.biWidth = Width();
    info.header.biHeight = -Height();
    info.header.biPlanes = 1;
    info.header.biCompression = BI_RGB;
    switch (depth) {
        case 1:
            info.colours[0] = RGBQUAD{0, 0, 0, 0};
            info.colours[1] = RGBQUAD{255, 255, 255, 0};
            bytesPerPixel = 0;
            info.header.biBitCount = 1;
            break;
        case 8:
            // Value v shows as grey 255 - v.
            for (int i = 0; i < 256; ++i) info.colours[i] = RGBQUAD{uint8_t(255 - i), uint8_t(255 - i), uint8_t(255 - i), 0};
            bytesPerPixel = 1;
            info.header.biBitCount = 8;
            break;
        default:
            bytesPerPixel = 4;
            info.header.biBitCount = 32;
            break;
    }
    rowBytes = depth == 1 ? (Width() + 7) / 8 : ((Width() * bytesPerPixel + 3) / 4) * 4;
    HDC display = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    void* bits = nullptr;
    native->bitmap = CreateDIBSection(display, info.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels = native->bitmap ? static_cast<uint8_t*>(bits) : nullptr;
    if (native->bitmap) {
        // The platform's own row size: 1-bit rows too are padded to 4 bytes.
        GetDIBits(display, native->bitmap, 0, uint32_t(Height()), nullptr, info.Info(), DIB_RGB_COLORS);
        if (Height() != 0) rowBytes = int32_t(info.header.biSizeImage) / std::abs(int32_t(Height()));
    }
    DeleteDC(display);
}

void ImageBuffer::FreePixels() {
    if (!native) return;
    if (native->bitmap) DeleteObject(native->bitmap);
    delete native;
    native = nullptr;
    pixels = nullptr;
}

void ImageBuffer::SetBounds(const FWRect& newBounds) {
    FreePixels();
    bounds = newBounds;
    AllocatePixels();
    if (mask) {
        delete mask;
        mask = nullptr;
        BuildMaskFromAlpha();
    }
}

void ImageBuffer::Fill(FWColor32 colour) {
    if (!pixels) return;
    for (int32_t r = 0; r < Height(); ++r) {
        uint8_t* row = pixels + r * rowBytes;
        if (depth == 8) {
            std::memset(row, colour.alpha, size_t(Width()));
        } else if (depth == 32) {
            uint32_t v = colour.ToARGB();
            for (int32_t c = 0; c < Width(); ++c) std::memcpy(row + c * 4, &v, 4);
        }
    }
}

bool ImageBuffer::IsOpaque() const {
    if (!pixels) return false;
    if (depth != 32) return true;
    for (int32_t r = 0; r < Height(); ++r)
        for (int32_t c = 0; c < Width(); ++c)
            if (PixelAt(r, c)[3] != 255) return false;
    return true;
}

void ImageBuffer::BuildMaskFromAlpha() {
    if (!pixels || depth != 32 || IsOpaque()) return;
    delete mask;
    mask = new ImageBuffer(bounds, 1, 1);
    if (!mask->native || !mask->native->bitmap) return;
    int32_t workRow = ((mask->rowBytes + 3) / 4) * 4;
    std::vector<uint8_t> work(size_t(workRow) * size_t(Height()), 0);
    for (int32_t i = 0; i < Height(); ++i)
        for (int32_t j = 0; j < Width(); ++j) {
            uint8_t* pixel = PixelAt(i, j);
            uint8_t& byte = work[size_t(i) * workRow + size_t(j / 8)];
            if (pixel[3] != 0) {
                byte = uint8_t(byte | (0x80 >> (j % 8)));
            } else {
                std::memset(pixel, 0, 4);   // transparent parts black, for the OR pass of drawing
            }
        }
    HeaderWithPalette info;
    info.header = BITMAPINFOHEADER{40, Width(), -Height(), 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    info.colours[0] = RGBQUAD{0, 0, 0, 0};
    info.colours[1] = RGBQUAD{255, 255, 255, 0};
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    SetDIBits(display, mask->native->bitmap, 0, uint32_t(Height()), work.data(), info.Info(), DIB_RGB_COLORS);
    // Inverted: opaque pixels 0, transparent 1.
    HDC memory = CreateCompatibleDC(display);
    HGDIOBJ previous = SelectObject(memory, mask->native->bitmap);
    PatBlt(memory, 0, 0, Width(), Height(), DSTINVERT);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteDC(display);
}

void ImageBuffer::CopyMaskFrom(ImageBuffer& other) {
    if (!pixels || !other.pixels) return;
    if (!other.mask) {
        delete mask;
        mask = nullptr;
        return;
    }
    auto* copy = new ImageBuffer(bounds, 1, 1);
    FWDrawContext context(copy);
    context.DrawImage(other.mask, bounds, 0);
    delete mask;
    mask = copy;
}

void ImageBuffer::TintOpaque(const ColorARGB& colour) {
    if (!pixels || depth != 32) return;
    uint8_t r = uint8_t(int32_t(colour.red * 255.0f)), g = uint8_t(int32_t(colour.green * 255.0f)),
            b = uint8_t(int32_t(colour.blue * 255.0f));
    for (int32_t i = 0; i < Height(); ++i)
        for (int32_t j = 0; j < Width(); ++j) {
            uint8_t* p = PixelAt(i, j);
            if (p[3] != 255) continue;
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
}

void ImageBuffer::GetPixelColor(FWPoint point, ColorARGB& colour) const {
    if (!pixels || depth != 32) return;
    if (point.v < 0 || point.h < 0 || point.v >= Height() || point.h >= Width()) return;
    const uint8_t* p = PixelAt(point.v, point.h);
    colour.blue = float(p[0] / 255.0);
    colour.green = float(p[1] / 255.0);
    colour.red = float(p[2] / 255.0);
    colour.alpha = float(p[3] / 255.0);
}

void ImageBuffer::OverlayNonZero(const ImageBuffer& other) {
    if (!pixels || !other.pixels || depth != 32 || other.depth != 32) return;
    // Only where both images have pixels: a larger source must not write past this buffer.
    int32_t rows = std::min(Height(), other.Height()), columns = std::min(Width(), other.Width());
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j) {
            uint32_t v;
            std::memcpy(&v, other.PixelAt(i, j), 4);
            if (v != 0) std::memcpy(PixelAt(i, j), &v, 4);
        }
}

FWDrawContext& ImageBuffer::GetDrawContext() {
    if (pixels) {
        drawContext.SetImage(this);
        drawContext.Reset();
    }
    return drawContext;
}
