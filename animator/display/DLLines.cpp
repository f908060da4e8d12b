// Software line drawing into raw 8-, 16- and 32-bit pixel buffers.
#include "animator/display/DLLines.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// The plain walk with its 16-bit error term; put(x, y) writes one pixel.
template <typename Put>
void WalkPlain(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t error, Put put) {
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    int16_t x = x0, y = y0;
    const int16_t dx = int16_t(x1 - x0), dy = int16_t(y1 - y0);
    if (dy == 0) {
        const int16_t step = dx < 0 ? -1 : 1;
        for (int32_t i = 0, n = (dx < 0 ? -dx : dx) + 1; i < n; ++i, x = int16_t(x + step)) put(x, y);
    } else if (dx == 0) {
        for (int32_t i = 0; i <= dy; ++i, ++y) put(x, y);
    } else if (dx > 0 && dy >= dx) {
        for (int32_t i = 0; i <= dy; ++i) {
            put(x, y);
            ++y;
            error = int16_t(error - dx);
            if (error < 0) {
                error = int16_t(error + dy);
                ++x;
            }
        }
    } else if (dx > 0) {
        for (int32_t i = 0; i <= dx; ++i) {
            put(x, y);
            ++x;
            error = int16_t(error - dy);
            if (error < 0) {
                error = int16_t(error + dx);
                ++y;
            }
        }
    } else if (dy >= -dx) {
        for (int32_t i = 0; i <= dy; ++i) {
            put(x, y);
            ++y;
            error = int16_t(error + dx);
            if (error < 0) {
                error = int16_t(error + dy);
                --x;
            }
        }
    } else {
        for (int32_t i = 0; i <= -dx; ++i) {
            put(x, y);
            --x;
            error = int16_t(error - dy);
            if (error < 0) {
                error = int16_t(error - dx);
                ++y;
            }
        }
    }
}

uint8_t* PixelAt(uint8_t* buffer, int32_t rowBytes, int32_t x, int32_t y, int32_t size) {
    return buffer + ptrdiff_t(y) * rowBytes + ptrdiff_t(x) * size;
}

void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The antialiased walk. A pixel format supplies solid(p) and blend(p, t, w) = (p * t + colour * w) / 256.
template <typename Format>
void WalkAntialiased(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t* buffer, int32_t rowBytes,
                     const Format& format) {
    auto at = [&](int32_t x, int32_t y) { return PixelAt(buffer, rowBytes, x, y, Format::kSize); };
    int32_t dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 || dy == 0) {
        const int32_t sx = dx < 0 ? -1 : (dx > 0 ? 1 : 0), sy = dy < 0 ? -1 : (dy > 0 ? 1 : 0);
        const int32_t n = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
        for (int32_t i = 0; i <= n; ++i) format.solid(at(x0 + sx * i, y0 + sy * i));
        return;
    }
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dx = -dx;
        dy = -dy;
    }
    const int32_t ady = dy < 0 ? -dy : dy;
    const bool yMajor = ady >= dx;
    const int32_t major = yMajor ? ady : dx, minor = yMajor ? dx : ady;
    const int32_t n = (major - 1) / 2, odd = (major - 1) % 2;
    const uint32_t step = uint32_t(std::trunc(double(minor) / double(major) * 65535.0 + 0.5));
    const int32_t sy = dy < 0 ? -1 : 1;
    // Steps of the first walker towards the second; the second walker takes the opposite ones.
    const int32_t majX = yMajor ? 0 : 1, majY = yMajor ? sy : 0;
    const int32_t minX = yMajor ? 1 : 0, minY = yMajor ? 0 : sy;

    int32_t ax = x0, ay = y0, bx = x1, by = y1;
    format.solid(at(ax, ay));
    format.solid(at(bx, by));
    ax += majX;
    ay += majY;
    bx -= majX;
    by -= majY;

    // Before any loop step (a major extent of 2) the middle column takes the weights of one step.
    uint32_t acc = step > 65535 ? step & 0xFFFF : step;
    uint32_t t = acc >> 8, w = 255 - t;
    acc = 0;
    for (int32_t i = 0; i < n; ++i) {
        acc += step;
        if (acc > 65535) {
            acc &= 0xFFFF;
            ax += minX;
            ay += minY;
            bx -= minX;
            by -= minY;
        }
        t = acc >> 8;
        w = 255 - t;
        format.blend(at(ax, ay), t, w);
        format.blend(at(ax + minX, ay + minY), w, t);
        format.blend(at(bx, by), t, w);
        format.blend(at(bx - minX, by - minY), w, t);
        ax += majX;
        ay += majY;
        bx -= majX;
        by -= majY;
    }
    if (odd) {
        if (step <= 32767) {
            format.blend(at(ax, ay), t, w);
            format.blend(at(ax + minX, ay + minY), w, t);
        } else {
            const int32_t px = bx - minX, py = by - minY;
            format.blend(at(px, py), t, w);
            format.blend(at(px - minX, py - minY), w, t);
        }
    }
}

struct Format8 {
    static constexpr int32_t kSize = 1;
    uint8_t color;
    void solid(uint8_t* p) const { *p = color; }
    void blend(uint8_t* p, uint32_t t, uint32_t w) const { *p = uint8_t((*p * t + color * w) >> 8); }
};

struct Format16 {
    static constexpr int32_t kSize = 2;
    uint32_t red, green, blue;   // channel + 1
    uint16_t solidValue;
    void solid(uint8_t* p) const { Store16(p, solidValue); }
    void blend(uint8_t* p, uint32_t t, uint32_t w) const {
        const uint16_t v = Load16(p);
        auto mix = [&](uint32_t channel5, uint32_t c) { return ((((channel5 << 3) * t + c * w) >> 8) >> 3) & 0x1F; };
        const uint32_t r = mix((v >> 10) & 0x1F, red), g = mix((v >> 5) & 0x1F, green), b = mix(v & 0x1F, blue);
        Store16(p, uint16_t((r << 10) | (g << 5) | b));
    }
};

struct Format32 {
    static constexpr int32_t kSize = 4;
    uint32_t channel[4];   // blue, green, red, alpha, each + 1: the pixel's byte order
    uint32_t solidValue;
    void solid(uint8_t* p) const { std::memcpy(p, &solidValue, 4); }
    void blend(uint8_t* p, uint32_t t, uint32_t w) const {
        for (int i = 0; i < 4; ++i) p[i] = uint8_t((p[i] * t + channel[i] * w) >> 8);
    }
};

} // namespace

void DL_DrawLine8(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t error, uint8_t* buffer, int32_t rowBytes,
                  uint8_t color) {
    if (!buffer) return;
    WalkPlain(x0, y0, x1, y1, error, [&](int32_t x, int32_t y) { *PixelAt(buffer, rowBytes, x, y, 1) = color; });
}

void DL_DrawLine16(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t error, uint8_t* buffer, int32_t rowBytes,
                   uint16_t color) {
    if (!buffer) return;
    WalkPlain(x0, y0, x1, y1, error, [&](int32_t x, int32_t y) { Store16(PixelAt(buffer, rowBytes, x, y, 2), color); });
}

void DL_DrawLine32(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t error, uint8_t* buffer, int32_t rowBytes,
                   const uint32_t* color) {
    if (!buffer || !color) return;
    const uint32_t value = *color;
    WalkPlain(x0, y0, x1, y1, error,
              [&](int32_t x, int32_t y) { std::memcpy(PixelAt(buffer, rowBytes, x, y, 4), &value, 4); });
}

void DL_DrawLineMarked8(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t error, uint8_t* buffer,
                        int32_t rowBytes, uint8_t color, uint32_t* marks, int32_t markRowLength, uint32_t mark) {
    if (!buffer || !marks) return;
    WalkPlain(x0, y0, x1, y1, error, [&](int32_t x, int32_t y) {
        *PixelAt(buffer, rowBytes, x, y, 1) = color;
        marks[ptrdiff_t(y) * markRowLength + x] = mark;
    });
}

void DL_DrawLineMarked16(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t error, uint8_t* buffer,
                         int32_t rowBytes, uint16_t color, uint32_t* marks, int32_t markRowLength, uint32_t mark) {
    if (!buffer || !marks) return;
    WalkPlain(x0, y0, x1, y1, error, [&](int32_t x, int32_t y) {
        Store16(PixelAt(buffer, rowBytes, x, y, 2), color);
        marks[ptrdiff_t(y) * markRowLength + x] = mark;
    });
}

void DL_DrawLineMarked32(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t error, uint8_t* buffer,
                         int32_t rowBytes, uint32_t color, uint32_t* marks, int32_t markRowLength, uint32_t mark) {
    if (!buffer || !marks) return;
    WalkPlain(x0, y0, x1, y1, error, [&](int32_t x, int32_t y) {
        std::memcpy(PixelAt(buffer, rowBytes, x, y, 4), &color, 4);
        marks[ptrdiff_t(y) * markRowLength + x] = mark;
    });
}

void DL_DrawLineAA8(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t* buffer, int32_t rowBytes, uint8_t color) {
    if (!buffer) return;
    WalkAntialiased(x0, y0, x1, y1, buffer, rowBytes, Format8{color});
}

void DL_DrawLineAA16(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t* buffer, int32_t rowBytes,
                     uint32_t color) {
    if (!buffer) return;
    const uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    const uint16_t solid = uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    WalkAntialiased(x0, y0, x1, y1, buffer, rowBytes, Format16{r + 1, g + 1, b + 1, solid});
}

void DL_DrawLineAA32(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t* buffer, int32_t rowBytes,
                     const uint8_t* color, const uint32_t* pixel) {
    if (!buffer || !color || !pixel) return;
    // color: alpha, red, green, blue; the pixel's bytes: blue, green, red, alpha.
    const Format32 format{{uint32_t(color[3]) + 1, uint32_t(color[2]) + 1, uint32_t(color[1]) + 1,
                           uint32_t(color[0]) + 1},
                          *pixel};
    WalkAntialiased(x0, y0, x1, y1, buffer, rowBytes, format);
}
