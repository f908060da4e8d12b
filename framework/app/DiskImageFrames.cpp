// Native image frames ('OVDI' files) and 'argb' resources: run-length pixel data with the per-pixel
// channel and matte rules of DiskImage.
//
// Byte 22 of a frame header is the frame's compression: 1 for run-length data, 0 for elements stored
// one by one. A frame with compression 0 and no data (data size 0) has no pixels to read and stays 0.
#include "framework/app/DiskImage.h"

#include "framework/app/internal/DecoderStream.h"

#include <algorithm>
#include <cstring>

using namespace diskimage_internal;

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Elements of a frame, one at a time, from run-length items or stored directly. Runs may cross rows.
class ElementReader {
public:
    ElementReader(FWStream& stream, uint32_t width, bool compressed)
        : stream(stream), width(width), compressed(compressed) {}

    void Next(uint8_t* out) {
        if (!compressed) {
            ReadBytes(stream, out, width);
            return;
        }
        if (remaining == 0) {
            const uint8_t flag = stream.ReadUInt8();
            if (flag <= 127) {
                remaining = flag + 1u;
                literal = false;
                ReadBytes(stream, repeated, width);
            } else {
                remaining = flag - 127u;
                literal = true;
            }
        }
        if (literal) {
            ReadBytes(stream, out, width);
        } else {
            std::memcpy(out, repeated, width);
        }
        --remaining;
    }

private:
    FWStream& stream;
    uint32_t width;
    bool compressed;
    uint32_t remaining = 0;
    bool literal = false;
    uint8_t repeated[4] = {};
};

uint8_t Widen5(uint32_t c) { return uint8_t(c * 255 / 31); }

}  // namespace

void DiskImage::SkipFrame(FWStream& stream) {
    Skip(stream, 24);
    const int64_t dataSize = stream.ReadUInt32();
    const int64_t count = stream.ReadUInt16();
    Skip(stream, 2);
    Skip(stream, dataSize + 3 * count);
}

bool DiskImage::ReadPalette(FWStream& stream, int32_t count) {
    palette.assign(size_t(std::max(count, 0)), 0);
    for (uint32_t& entry : palette) {
        uint8_t rgb[3];
        ReadBytes(stream, rgb, 3);
        entry = FW_MakeColor32(255, rgb[0], rgb[1], rgb[2]);
    }
    return true;
}

void DiskImage::ReadFrame(FWStream& stream, bool allocate) {
    Skip(stream, 4);   // frame time
    FWRect frameBounds;
    frameBounds.top = stream.ReadSInt16();
    frameBounds.left = stream.ReadSInt16();
    frameBounds.bottom = stream.ReadSInt16();
    frameBounds.right = stream.ReadSInt16();
    if (allocate) {
        AllocateStorage(frameBounds);
    } else {
        // Bounds without storage: pixels of other bounds must not stay behind them.
        AllocateStorage(FWRect());
        bounds = frameBounds;
    }
    fileDepth = stream.ReadUInt8();
    Skip(stream, 9);   // kind and the rectangle of stored rows
    const uint8_t compression = stream.ReadUInt8();
    const uint8_t alphaBits = stream.ReadUInt8();
    const uint32_t dataSize = stream.ReadUInt32();
    const int32_t count = stream.ReadUInt16();
    const int32_t backgroundIndex = stream.ReadUInt16();
    if (compression == 0 && dataSize == 0) return;   // a frame without pixel data
    if (fileDepth == 24 && alphaBits == 8) fileDepth = 32;
    if (!allocate || !HasStorage()) return;
    if (!ReadPalette(stream, count)) return;
    fileBackground = FWColor32::FromARGB(backgroundIndex < count ? palette[size_t(backgroundIndex)] : kOpaqueBlack);
    runsCompressed = compression != 0;
    DecodeRuns(stream, int64_t(Width()) * Height(), fileDepth);
    palette.clear();
    palette.shrink_to_fit();
    runsCompressed = true;
}

void DiskImage::ReadArgb(FWStream& stream) {
    const uint32_t width = stream.ReadUInt32();
    const uint32_t height = stream.ReadUInt32();
    if (width < 1 || width > 32767 || height < 1 || height > 32767)
        throw DiskImageDamagedX("'argb' picture of an impossible size");
    AllocateStorage(FWRect(0, 0, int16_t(width), int16_t(height)));
    DecodeRuns(stream, int64_t(width) * height, 32);
}

void DiskImage::StorePixel(const uint8_t* bgra) {
    uint8_t pixel[4];
    std::memcpy(pixel, bgra, 4);
    TransformPixel(pixel);
    const int32_t width = Width();
    PixelRow(int32_t(storePosition / width))[storePosition % width] = FW_MakeColor32(pixel[3], pixel[2], pixel[1], pixel[0]);
    ++storePosition;
}

void DiskImage::DecodeRuns(FWStream& stream, int64_t pixelCount, int32_t valueForm) {
    storePosition = 0;
    if (!HasStorage()) return;
    pixelCount = std::min<int64_t>(pixelCount, int64_t(Width()) * Height());
    auto paletteColor = [&](uint32_t index) { return index < palette.size() ? palette[index] : kOpaqueBlack; };
    auto storeColor = [&](uint32_t color) {
        const uint8_t bgra[4] = {uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16), uint8_t(color >> 24)};
        StorePixel(bgra);
    };
    uint8_t element[4];
    switch (valueForm) {
    case 1:
    case 2:
    case 4: {
        // Bytes of packed indexes, most significant bits first; every row starts on a new byte.
        ElementReader reader(stream, 1, runsCompressed);
        const int32_t width = Width(), perByte = 8 / valueForm;
        while (storePosition < pixelCount) {
            for (int32_t column = 0; column < width && storePosition < pixelCount; column += perByte) {
                reader.Next(element);
                for (int32_t k = 0; k < perByte && column + k < width && storePosition < pixelCount; ++k)
                    storeColor(paletteColor(element[0] >> (8 - valueForm * (k + 1)) & ((1u << valueForm) - 1)));
            }
        }
        break;
    }
    case 8: {
        ElementReader reader(stream, 1, runsCompressed);
        while (storePosition < pixelCount) {
            reader.Next(element);
            storeColor(paletteColor(element[0]));
        }
        break;
    }
    case 16: {
        ElementReader reader(stream, 2, runsCompressed);
        while (storePosition < pixelCount) {
            reader.Next(element);
            const uint32_t w = uint32_t(element[0]) << 8 | element[1];
            storeColor(FW_MakeColor32(255, Widen5(w >> 10 & 31), Widen5(w >> 5 & 31), Widen5(w & 31)));
        }
        break;
    }
    case 24: {
        ElementReader reader(stream, 3, runsCompressed);
        while (storePosition < pixelCount) {
            reader.Next(element);
            storeColor(FW_MakeColor32(255, element[0], element[1], element[2]));
        }
        break;
    }
    case 32: {
        ElementReader reader(stream, 4, runsCompressed);
        while (storePosition < pixelCount) {
            reader.Next(element);
            storeColor(FW_MakeColor32(element[0], element[1], element[2], element[3]));
        }
        break;
    }
    default: break;   // other depths store nothing
    }
}

void DiskImage::CompositeOver(uint8_t* bgra, FWColor32 background) {
    const uint32_t a = bgra[3];
    const uint8_t back[3] = {background.blue, background.green, background.red};
    for (int k = 0; k < 3; ++k) bgra[k] = a ? uint8_t((bgra[k] * a + (255 - a) * back[k]) / 255) : back[k];
    bgra[3] = 0;
}

void DiskImage::TransformPixel(uint8_t* bgra) const {
    uint8_t stored[4];
    std::memcpy(stored, bgra, 4);
    uint8_t& b = bgra[0];
    uint8_t& g = bgra[1];
    uint8_t& r = bgra[2];
    uint8_t& a = bgra[3];
    switch (channelMode) {
    case 1: b = g = r = uint8_t((r * 1225 + g * 2404 + b * 467) >> 12); break;
    case 2: b = g = channelAsGrey ? r : 0; break;
    case 3: b = r = channelAsGrey ? g : 0; break;
    case 4: g = r = channelAsGrey ? b : 0; break;
    case 5:
        b = g = r = a;
        a = 0;
        break;
    default: break;
    }
    if (fileDepth != 32 || channelMode == 5) return;
    const FWColor32 background = useOwnBackground ? ownBackground : fileBackground;
    if (matte) CompositeOver(bgra, background);
    if (!stored[0] && !stored[1] && !stored[2] && !stored[3]) {
        b = background.blue;
        g = background.green;
        r = background.red;
    }
}
