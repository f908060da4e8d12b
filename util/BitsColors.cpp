// Bit fields inside 8-, 16- and 32-bit words, small byte-block helpers, and the 4-byte colour functions.
#include "util/BitsColors.h"

#include <cmath>
#include <cstring>

namespace {

uint32_t SetBits(uint32_t word, int width, int16_t start, int32_t value, int16_t count) {
    if (start < 0) return word;
    if (count <= 1) {
        if (start >= width) return word;
        const uint32_t bit = 1u << start;
        return value == 1 ? (word | bit) : (word & ~bit);
    }
    const int last = start + count - 1 < 31 ? start + count - 1 : 31;
    for (int i = start; i <= last && i < width; ++i) {
        const uint32_t bit = 1u << i;
        if ((static_cast<uint32_t>(value) >> (i - start)) & 1u) word |= bit;
        else word &= ~bit;
    }
    return word;
}

uint32_t GetBits(uint32_t word, int width, int16_t start, int16_t count) {
    if (start < 0 || start >= width) return 0;
    if (width < 32) word &= (1u << width) - 1u;
    if (count <= 1) return (word >> start) & 1u;
    const int last = start + count - 1 < 31 ? start + count - 1 : 31;
    const int n = last - start + 1;
    const uint32_t mask = n >= 32 ? 0xFFFFFFFFu : ((1u << n) - 1u);
    return (word >> start) & mask;
}

}  // namespace

void Bits_SetInByte(uint8_t* word, int16_t start, int32_t value, int16_t count) {
    if (word) *word = static_cast<uint8_t>(SetBits(*word, 8, start, value, count));
}
void Bits_SetInShort(uint16_t* word, int16_t start, int32_t value, int16_t count) {
    if (word) *word = static_cast<uint16_t>(SetBits(*word, 16, start, value, count));
}
void Bits_SetInInt(uint32_t* word, int16_t start, int32_t value, int16_t count) {
    if (word) *word = SetBits(*word, 32, start, value, count);
}
uint8_t Bits_GetFromByte(uint32_t word, int16_t start, int16_t count) {
    return static_cast<uint8_t>(GetBits(word, 8, start, count));
}
uint16_t Bits_GetFromShort(uint32_t word, int16_t start, int16_t count) {
    return static_cast<uint16_t>(GetBits(word, 16, start, count));
}
uint32_t Bits_GetFromInt(uint32_t word, int16_t start, int16_t count) { return GetBits(word, 32, start, count); }

void Bytes_Swap(void* a, void* b, int32_t count) {
    if (!a || !b || count <= 0) return;
    uint8_t* x = static_cast<uint8_t*>(a);
    uint8_t* y = static_cast<uint8_t*>(b);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t t = x[i];
        x[i] = y[i];
        y[i] = t;
    }
}

bool Bytes_Equal(const void* a, const void* b, int32_t count) {
    if (!a || !b) return a == b;
    return count <= 0 || std::memcmp(a, b, size_t(count)) == 0;
}

void Bytes_Xor(void* buffer, int32_t count, int32_t key) {
    if (!buffer || count <= 0) return;
    const uint8_t k = static_cast<uint8_t>(key & 0xFF);
    uint8_t* p = static_cast<uint8_t*>(buffer);
    for (int32_t i = 0; i < count; ++i) p[i] ^= k;
}

namespace {
uint8_t ClampByte(int16_t v) { return v >= 256 ? 255 : (v < 0 ? 0 : static_cast<uint8_t>(v)); }
uint8_t UnitToByte(double x) { return static_cast<uint8_t>((x > 1.0 ? 1.0 : x) * 255.0); }

// Hue in degrees 0..360 of r, g, b in 0..1 with max > min.
double HueDegrees(double r, double g, double b, double max, double min) {
    const double d = max - min;
    const double rc = (max - r) / d, gc = (max - g) / d, bc = (max - b) / d;
    double h;
    if (r == max) h = bc - gc;
    else if (g == max) h = 2.0 + rc - bc;
    else h = 4.0 + gc - rc;
    h *= 60.0;
    if (h < 0.0) h += 360.0;
    if (h > 360.0) h = 360.0;
    if (h < 0.0) h = 0.0;
    return h;
}
}  // namespace

void Color_PackARGB(ByteColor* out, int16_t red, int16_t green, int16_t blue, int16_t alpha) {
    if (!out) return;
    *out = ByteColor{ClampByte(alpha), ClampByte(red), ClampByte(green), ClampByte(blue)};
}

uint32_t* Color_PackARGBInt(uint32_t* out, int16_t red, int16_t green, int16_t blue, int16_t alpha) {
    if (!out) return out;
    *out = uint32_t(ClampByte(blue)) << 24 | uint32_t(ClampByte(green)) << 16 | uint32_t(ClampByte(red)) << 8 |
           ClampByte(alpha);
    return out;
}

void Color_Invert(ByteColor* c) {
    if (!c) return;
    *c = ByteColor{uint8_t(255 - c->alpha), uint8_t(255 - c->red), uint8_t(255 - c->green), uint8_t(255 - c->blue)};
}

void Color_Scale(ByteColor* c, double k) {
    if (!c || k >= 1.0) return;
    if (!(k > 0.0)) {
        c->red = c->green = c->blue = 0;
        return;
    }
    c->red = static_cast<uint8_t>(c->red * k);
    c->green = static_cast<uint8_t>(c->green * k);
    c->blue = static_cast<uint8_t>(c->blue * k);
}

void Color_Lerp(const ByteColor* a, const ByteColor* b, double t, ByteColor* out) {
    if (!a || !b || !out) return;
    auto mix = [t](uint8_t x, uint8_t y) {
        const double v = (double(y) - x) * t + x + 0.5;
        return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    out->red = mix(a->red, b->red);
    out->green = mix(a->green, b->green);
    out->blue = mix(a->blue, b->blue);
}

int32_t Color_Luminance(const ByteColor* c) {
    if (!c) return 0;
    return (c->red * 1225 + c->green * 2404 + c->blue * 467) >> 12;
}

void Color_HSVToRGB(const ByteColor* hsv, ByteColor* out) {
    if (!hsv || !out) return;
    const double s = hsv->green / 255.0;
    const double v = hsv->blue / 255.0;
    const uint8_t alpha = hsv->alpha;
    if (s == 0.0) {
        const uint8_t grey = UnitToByte(v);
        *out = ByteColor{alpha, grey, grey, grey};
        return;
    }
    double h = hsv->red / 255.0 * 360.0;
    if (h == 360.0) h = 0.0;
    h /= 60.0;
    const int i = static_cast<int>(h);
    const double f = h - i;
    const uint8_t V = UnitToByte(v), P = UnitToByte(v * (1.0 - s)), Q = UnitToByte(v * (1.0 - s * f)),
                  T = UnitToByte(v * (1.0 - s * (1.0 - f)));
    switch (i) {
    case 0: *out = ByteColor{alpha, V, T, P}; break;
    case 1: *out = ByteColor{alpha, Q, V, P}; break;
    case 2: *out = ByteColor{alpha, P, V, T}; break;
    case 3: *out = ByteColor{alpha, P, Q, V}; break;
    case 4: *out = ByteColor{alpha, T, P, V}; break;
    default: *out = ByteColor{alpha, V, P, Q}; break;
    }
}

void Color_RGBToHSV(const ByteColor* rgb, ByteColor* out) {
    if (!rgb || !out) return;
    const double r = rgb->red / 255.0, g = rgb->green / 255.0, b = rgb->blue / 255.0;
    const double max = std::fmax(r, std::fmax(g, b)), min = std::fmin(r, std::fmin(g, b));
    const uint8_t value = static_cast<uint8_t>(max * 255.0);
    const uint8_t saturation = max == 0.0 ? 0 : static_cast<uint8_t>((max - min) / max * 255.0);
    uint8_t hue = 0;
    if (saturation != 0) hue = static_cast<uint8_t>(HueDegrees(r, g, b, max, min) / 360.0 * 255.0);
    *out = ByteColor{rgb->alpha, hue, saturation, value};
}

void Color_FromHue(ByteColor* out, double degrees) {
    if (!out) return;
    const double h = degrees / 360.0 * 255.0;
    const ByteColor hsv{255, static_cast<uint8_t>(h < 0 ? 0 : (h > 255 ? 255 : h)), 255, 255};
    Color_HSVToRGB(&hsv, out);
}

int32_t Color_Hue16(const ByteColor* c) {
    if (!c) return 0;
    const double r = c->red / 255.0, g = c->green / 255.0, b = c->blue / 255.0;
    const double max = std::fmax(r, std::fmax(g, b)), min = std::fmin(r, std::fmin(g, b));
    if (max == 0.0 || max == min) return 0;
    return static_cast<int32_t>(HueDegrees(r, g, b, max, min) / 360.0 * 65535.0);
}

void Color_BytesToRGB16(const ByteColor* c, RGB16* rgb16) {
    if (!c || !rgb16) return;
    *rgb16 = RGB16{uint16_t(c->red * 257), uint16_t(c->green * 257), uint16_t(c->blue * 257)};
}

void Color_BGRBytesToRGB16(const uint8_t* bytes, RGB16* rgb16) {
    if (!bytes || !rgb16) return;
    *rgb16 = RGB16{uint16_t(bytes[2] * 257), uint16_t(bytes[1] * 257), uint16_t(bytes[0] * 257)};
}

void Color_RGB16ToBytes(const RGB16* rgb16, ByteColor* c) {
    if (!rgb16 || !c) return;
    *c = ByteColor{255, uint8_t(rgb16->red / 257), uint8_t(rgb16->green / 257), uint8_t(rgb16->blue / 257)};
}

void Color_RGB16ToBGRBytes(const RGB16* rgb16, uint8_t* bytes) {
    if (!rgb16 || !bytes) return;
    bytes[0] = uint8_t(rgb16->blue >> 8);
    bytes[1] = uint8_t(rgb16->green >> 8);
    bytes[2] = uint8_t(rgb16->red >> 8);
    bytes[3] = 255;
}
