// Colour-model conversions: float channels for the pickers, exact integer byte arithmetic for the painters.
#include "ColorConversions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEps = 1e-7;

// Low eight bits, as a byte store keeps them (two's complement: -21 becomes 235).
std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu); }

// The byte hue of a colour whose largest and smallest channels differ (d > 0).
std::uint8_t ByteHue(int r, int g, int b, int max, int d)
{
    const int sixD = 6 * d;
    int hue;
    if (r == max)
        hue = (g - b) * 255 / sixD;
    else if (g == max)
        hue = (b - r) * 255 / sixD + 85;
    else
        hue = (r - g) * 255 / sixD + 170;
    return LowByte(hue);
}

// A byte hue split into its sextant (0-5) and the fraction through it (0-254).
struct Sextant {
    int index;
    int fraction;
};

Sextant SextantOf(int h)
{
    const int e = h == 255 ? 0 : 6 * h;
    return {e / 255, e % 255};
}

void Store(int r, int g, int b, std::uint8_t* outR, std::uint8_t* outG, std::uint8_t* outB)
{
    *outR = LowByte(r);
    *outG = LowByte(g);
    *outB = LowByte(b);
}

// Picks the channel order of a sextant given its three levels: the full one, the rising one and the
// falling one, as the hexcone puts them.
void StoreBySextant(int index, int full, int rising, int falling, int low,
                    std::uint8_t* r, std::uint8_t* g, std::uint8_t* b)
{
    switch (index) {
    case 0: Store(full, rising, low, r, g, b); break;
    case 1: Store(falling, full, low, r, g, b); break;
    case 2: Store(low, full, rising, r, g, b); break;
    case 3: Store(low, falling, full, r, g, b); break;
    case 4: Store(rising, low, full, r, g, b); break;
    default: Store(full, low, falling, r, g, b); break;
    }
}

void HueLightnessFromLevels(std::uint8_t h, int lo, int hi, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b)
{
    const int x = 6 * h;
    Store(FW_HueChannel8(lo, hi, x + 510) / 255, FW_HueChannel8(lo, hi, x) / 255,
          FW_HueChannel8(lo, hi, x - 510) / 255, r, g, b);
}

} // namespace

void FW_RGBToHSV(float r, float g, float b, float* h, float* s, float* v)
{
    const float max = std::max(r, std::max(g, b));
    const float min = std::min(r, std::min(g, b));
    const float d = max - min;
    *v = max;
    if (std::fabs(static_cast<double>(max)) < kEps) {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }
    *s = d / max;
    if (std::fabs(static_cast<double>(*s)) < kEps) {
        *h = 0.0f;
        return;
    }
    float sextant;
    if (r == max)
        sextant = (g - b) / d;
    else if (g == max)
        sextant = (b - r) / d + 2.0f;
    else
        sextant = (r - g) / d + 4.0f;
    float hue = 60.0f * sextant;
    if (hue < 0.0f)
        hue += 360.0f;
    *h = hue;
}

void FW_HSVToRGB(float h, float s, float v, float* r, float* g, float* b)
{
    if (std::fabs(static_cast<double>(s)) < kEps) {
        *r = *g = *b = v;
        return;
    }
    if (h > 360.0f)
        h = std::fmod(h, 360.0f);
    if (std::fabs(static_cast<double>(h) - 360.0) <= kEps)
        h = 0.0f;
    const float f = h / 60.0f;
    const float whole = std::floor(f);
    // A negative or not-a-number hue has no sextant: the colour is left as it was.
    if (!(whole >= 0.0f && whole <= 5.0f))
        return;
    const int i = static_cast<int>(whole);
    const float fr = f - whole;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * fr);
    const float t = v * (1.0f - s * (1.0f - fr));
    switch (i) {
    case 0: *r = v; *g = t; *b = p; break;
    case 1: *r = q; *g = v; *b = p; break;
    case 2: *r = p; *g = v; *b = t; break;
    case 3: *r = p; *g = q; *b = v; break;
    case 4: *r = t; *g = p; *b = v; break;
    default: *r = v; *g = p; *b = q; break;
    }
}

void FW_RGBToCMYK(float r, float g, float b, float* c, float* m, float* y, float* k)
{
    float cc = 1.0f - r, mm = 1.0f - g, yy = 1.0f - b;
    const float t = mm < yy ? mm : yy;
    const float kk = cc < t ? cc : t;
    if (std::fabs(static_cast<double>(kk) - 1.0) <= kEps) {
        cc = mm = yy = 0.0f;
    } else {
        cc = (cc - kk) / (1.0f - kk);
        mm = (mm - kk) / (1.0f - kk);
        yy = (yy - kk) / (1.0f - kk);
    }
    *c = cc;
    *m = mm;
    *y = yy;
    *k = kk;
}

void FW_CMYKToRGB(float c, float m, float y, float k, float* r, float* g, float* b)
{
    *r = 1.0f - std::min(1.0f, c * (1.0f - k) + k);
    *g = 1.0f - std::min(1.0f, m * (1.0f - k) + k);
    *b = 1.0f - std::min(1.0f, y * (1.0f - k) + k);
}

void FW_RGBToHSV8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t* h, std::uint8_t* s, std::uint8_t* v)
{
    const int max = std::max<int>(r, std::max<int>(g, b));
    const int min = std::min<int>(r, std::min<int>(g, b));
    *v = LowByte(max);
    if (max == 0) {
        *h = 0;
        *s = 0;
        return;
    }
    const int sat = (max - min) * 255 / max;
    *s = LowByte(sat);
    *h = sat != 0 ? ByteHue(r, g, b, max, max - min) : 0;
}

void FW_RGBToHue8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t* h)
{
    const int max = std::max<int>(r, std::max<int>(g, b));
    const int min = std::min<int>(r, std::min<int>(g, b));
    *h = (max != 0 && (max - min) * 255 / max != 0) ? ByteHue(r, g, b, max, max - min) : 0;
}

void FW_HSVToRGB8(std::uint8_t h, std::uint8_t s, std::uint8_t v, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b)
{
    if (s == 0) {
        Store(v, v, v, r, g, b);
        return;
    }
    const Sextant x = SextantOf(h);
    const int p = v * (255 - s) / 255;
    const int q = v * (65025 - s * x.fraction) / 65025;
    const int t = v * (65025 - s * (255 - x.fraction)) / 65025;
    StoreBySextant(x.index, v, t, q, p, r, g, b);
}

void FW_HueValueToRGB8(std::uint8_t h, std::uint8_t v, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b)
{
    const Sextant x = SextantOf(h);
    const int rising = v * x.fraction / 255;
    const int falling = v * (255 - x.fraction) / 255;
    StoreBySextant(x.index, v, rising, falling, 0, r, g, b);
}

void FW_HueToRGB8(std::uint8_t h, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b)
{
    const Sextant x = SextantOf(h);
    StoreBySextant(x.index, 255, x.fraction, 255 - x.fraction, 0, r, g, b);
}

int FW_HueChannel8(int lo, int hi, int x)
{
    if (x > 1530)
        x -= 1530;
    if (x < 0)
        x += 1530;
    if (x < 255)
        return lo + (hi - lo) * x / 255;
    if (x <= 764)
        return hi;
    if (x < 1020)
        return lo + (hi - lo) * (1020 - x) / 255;
    return lo;
}

void FW_HSLToRGB8(std::uint8_t h, std::uint8_t l, std::uint8_t s, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b)
{
    if (s == 0) {
        Store(l, l, l, r, g, b);
        return;
    }
    const int hi = l >= 128 ? (l + s) * 255 - l * s : l * (s + 255);
    const int lo = 510 * l - hi;
    HueLightnessFromLevels(h, lo, hi, r, g, b);
}

void FW_HueLightnessToRGB8(std::uint8_t h, std::uint8_t l, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b)
{
    const int lo = l >= 128 ? 510 * l - 65025 : 0;
    const int hi = l >= 128 ? 65025 : 510 * l;
    HueLightnessFromLevels(h, lo, hi, r, g, b);
}

void FW_RGBToHWB8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t* h, std::uint8_t* w, std::uint8_t* bl)
{
    const int max = std::max<int>(r, std::max<int>(g, b));
    const int min = std::min<int>(r, std::min<int>(g, b));
    *w = LowByte(min);
    *bl = LowByte(255 - max);
    *h = (max != min && max != 0) ? ByteHue(r, g, b, max, max - min) : 0;
}

void FW_HWBToRGB8(std::uint8_t h, std::uint8_t w, std::uint8_t bl, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b)
{
    const int v = 255 - bl;
    if (v < w) {
        Store(v, v, v, r, g, b);
        return;
    }
    const Sextant x = SextantOf(h);
    const int ramp = (x.index % 2 == 1) ? 255 - x.fraction : x.fraction;
    const int n = w + (v - w) * ramp / 255;
    // The middle channel n rises in even sextants and falls in odd ones; the ramp above already turned it.
    StoreBySextant(x.index, v, n, n, w, r, g, b);
}

int FW_Luminance8(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return (77 * r + 150 * g + 29 * b) >> 8;
}

void FW_RGBToCMYK8(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                   std::uint8_t* c, std::uint8_t* m, std::uint8_t* y, std::uint8_t* k)
{
    int cc = 255 - r, mm = 255 - g, yy = 255 - b;
    const int kk = std::min(cc, std::min(mm, yy));
    if (kk == 255) {
        cc = mm = yy = 0;
    } else {
        cc = (cc - kk) * 255 / (255 - kk);
        mm = (mm - kk) * 255 / (255 - kk);
        yy = (yy - kk) * 255 / (255 - kk);
    }
    *c = LowByte(cc);
    *m = LowByte(mm);
    *y = LowByte(yy);
    *k = LowByte(kk);
}

void FW_CMYKToRGB8(std::uint8_t c, std::uint8_t m, std::uint8_t y, std::uint8_t k,
                   std::uint8_t* r, std::uint8_t* g, std::uint8_t* b)
{
    const auto channel = [k](int ink) { return 255 - std::min(255, k + ink * (255 - k) / 255); };
    Store(channel(c), channel(m), channel(y), r, g, b);
}
