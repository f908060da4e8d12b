// Numeric, rectangle and colour helpers of the engine.
#include "renderengine/services/Helpers.h"

#include <cmath>
#include <cstring>
#include <locale.h>
#include <stdlib.h>

void Color_DecodePacked(const unsigned char packed[4], float* first, float* second, float* third) {
    if (packed[0] == 0) {
        *first = *second = *third = 0.0f;
        return;
    }
    int k = packed[0] & 0x1F;
    float scale = std::ldexp(1.0f, k - 25);
    auto channel = [&](int topBit, unsigned char low) {
        int m = ((packed[0] >> topBit) & 1) << 8 | low;
        return (float(m) + 0.5f) * scale;
    };
    *first = channel(7, packed[1]);
    *second = channel(6, packed[2]);
    *third = channel(5, packed[3]);
}

void Color_HSVToRGB(float* h, float* s, float* v) {
    float value = *v;
    if (value == 0.0f) {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }
    float saturation = *s;
    if (saturation == 0.0f) {
        *h = *s = *v = value;
        return;
    }
    double hue = *h;
    long i = static_cast<long>(hue < 0.0 ? hue - 0.999999999 : hue);
    if (i < 0 || i > 11) return;
    float f = static_cast<float>(hue - double(i));
    float p = value * (1.0f - saturation);
    float q = value * (1.0f - saturation * f);
    float t = value * (1.0f - saturation * (1.0f - f));
    float r = 0, g = 0, b = 0;
    switch (i % 6) {
        case 0: r = value; g = t; b = p; break;
        case 1: r = q; g = value; b = p; break;
        case 2: r = p; g = value; b = t; break;
        case 3: r = p; g = q; b = value; break;
        case 4: r = t; g = p; b = value; break;
        default: r = value; g = p; b = q; break;
    }
    *h = r;
    *s = g;
    *v = b;
}

void Color_RGBToHSV(float* r, float* g, float* b) {
    float red = *r, green = *g, blue = *b;
    float max = red > green ? red : green;
    if (blue > max) max = blue;
    float min = red < green ? red : green;
    if (blue < min) min = blue;
    if (max == 0.0f) {
        *r = *g = *b = 0.0f;
        return;
    }
    if (max == min) {
        *r = 0.0f;
        *g = 0.0f;
        *b = max;
        return;
    }
    float d = max - min;
    float h;
    if (red == max) {
        h = (green - blue) / d;
        if (blue >= green) h += 6.0f;
    } else if (green == max) {
        h = (blue - red) / d + 2.0f;
    } else {
        h = (red - green) / d + 4.0f;
    }
    *r = h;
    *g = d / max;
    *b = max;
}

void Rec_SetRect(EngineRect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    rect->top = top;
    rect->left = left;
    rect->bottom = bottom;
    rect->right = right;
    rect->width = right - left;
    rect->height = bottom - top;
}

void Rect_FromRect16(const int16_t rect16[4], EngineRect* rect) {
    Rec_SetRect(rect, rect16[1], rect16[0], rect16[3], rect16[2]);
}

void Rect_Offset(EngineRect* rect, int32_t dx, int32_t dy) {
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
}

bool Rect_IsEmpty(const EngineRect* rect) { return rect->width <= 0 || rect->height <= 0; }

void Rect_Union(const EngineRect* a, const EngineRect* b, EngineRect* out) {
    bool aEmpty = Rect_IsEmpty(a), bEmpty = Rect_IsEmpty(b);
    if (aEmpty && bEmpty) {
        std::memset(out, 0, sizeof *out);
        return;
    }
    if (aEmpty || bEmpty) {
        *out = aEmpty ? *b : *a;
        return;
    }
    Rec_SetRect(out, a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
                a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom);
}

double Num_FloatToDouble(float value) { return static_cast<double>(value); }

bool Num_CleanDouble(double* value) {
    if (*value == 0.0 && std::signbit(*value)) {
        *value = 0.0;
        return true;
    }
    return std::isfinite(*value);
}

double Num_DoubleFromBits(uint64_t bits) {
    if (bits == 0x8000000000000000ull || (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull) return 0.0;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

double Num_RealFromText(const char* text) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (text == nullptr || text[0] == 0) return 0.0;
    long double value = strtold_l(text, nullptr, cLocale);
    return static_cast<double>(value);
}

