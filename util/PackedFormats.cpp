// Packed number formats and byte colours.
#include "util/PackedFormats.h"

#include <cmath>
#include <cstring>

void Color_SetBytes(uint8_t out[4], uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    out[0] = b0; out[1] = b1; out[2] = b2; out[3] = b3;
}

uint32_t Color_PackBytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return uint32_t(b0) | uint32_t(b1) << 8 | uint32_t(b2) << 16 | uint32_t(b3) << 24;
}

void Pack_SharedExpTriple(uint8_t out[4], float x, float y, float z) {
    // No sign in the format: a negative (or NaN) component is stored as 0.
    if (!(x > 0)) x = 0;
    if (!(y > 0)) y = 0;
    if (!(z > 0)) z = 0;
    float largest = x > y ? x : y;
    if (z > largest) largest = z;
    if (largest > 32767.0f) {
        largest = 32767.0f;
        if (x > 32767.0f) x = 32767.0f;
        if (y > 32767.0f) y = 32767.0f;
        if (z > 32767.0f) z = 32767.0f;
    }
    int e = 0;
    if (largest > 0) std::frexp(largest, &e);
    if (largest == 0 || e <= -16) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    double scale = std::ldexp(1.0, 9 - e);
    uint32_t mx = uint32_t(x * scale), my = uint32_t(y * scale), mz = uint32_t(z * scale);
    out[0] = uint8_t((mx >> 8) * 128 + (my >> 8) * 64 + (mz >> 8) * 32 + e + 16);
    out[1] = uint8_t(mx);
    out[2] = uint8_t(my);
    out[3] = uint8_t(mz);
}

void Unpack_SharedExpTriple(const uint8_t in[4], float* x, float* y, float* z) {
    static const struct PowerTable {
        float step[32];
        PowerTable() { for (int e = 0; e < 32; ++e) step[e] = std::ldexp(1.0f, e - 25); }
    } powers;
    if (in[0] == 0) { *x = *y = *z = 0; return; }
    float step = powers.step[in[0] & 31];
    *x = float((256 * ((in[0] >> 7) & 1) + in[1] + 0.5) * step);
    *y = float((256 * ((in[0] >> 6) & 1) + in[2] + 0.5) * step);
    *z = float((256 * ((in[0] >> 5) & 1) + in[3] + 0.5) * step);
}

namespace {
uint32_t LittleWord32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void PutLittleWord32(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24); }
} // namespace

void Ext80_ToDouble(const uint8_t in[kExt80Bytes], double* out) {
    uint32_t lo = LittleWord32(in), hi = LittleWord32(in + 4);
    unsigned word = in[8] | in[9] << 8;
    int exponent = word & 0x7FFF;
    double value;
    if (exponent == 0 && hi == 0 && lo == 0) value = 0;
    else if (exponent == 0x7FFF) value = HUGE_VAL;
    else value = std::ldexp(double(hi), exponent - 16383 - 31) + std::ldexp(double(lo), exponent - 16383 - 63);
    *out = (word & 0x8000) ? -value : value;
}

void Ext80_FromDouble(const double* in, uint8_t out[kExt80Bytes]) {
    double v = *in;
    unsigned word = 0;
    uint32_t hi = 0, lo = 0;
    if (v < 0) { word = 0x8000; v = -v; }
    if (v != 0) {
        int e;
        double f = std::frexp(v, &e);
        if (e > 16384 || !(f < 1)) {
            word |= 0x7FFF;   // infinity or NaN
        } else {
            int biased = e + 16382;
            if (biased < 0) { f = std::ldexp(f, biased); biased = 0; }
            word |= unsigned(biased);
            f = std::ldexp(f, 32);
            double h = std::floor(f);
            f = std::ldexp(f - h, 32);
            hi = uint32_t(h);
            lo = uint32_t(std::floor(f));
        }
    }
    PutLittleWord32(out, lo);
    PutLittleWord32(out + 4, hi);
    out[8] = uint8_t(word);
    out[9] = uint8_t(word >> 8);
}

void Ext96_ToExt80(const uint8_t in[kExt96Bytes], uint8_t out[kExt80Bytes]) {
    std::memmove(out, in, 8);
    out[8] = in[10];
    out[9] = in[11];
}

void Ext80_ToExt96(const uint8_t in[kExt80Bytes], uint8_t out[kExt96Bytes]) {
    uint8_t word0 = in[8], word1 = in[9];
    std::memmove(out, in, 8);
    out[8] = 0;
    out[9] = 0;
    out[10] = word0;
    out[11] = word1;
}

void Ext96_ToDouble(const uint8_t in[kExt96Bytes], double* out) {
    uint8_t ext80[kExt80Bytes];
    Ext96_ToExt80(in, ext80);
    Ext80_ToDouble(ext80, out);
}

void Ext96_FromDouble(const double* in, uint8_t out[kExt96Bytes]) {
    uint8_t ext80[kExt80Bytes];
    Ext80_FromDouble(in, ext80);
    Ext80_ToExt96(ext80, out);
}

bool Float_IsFinite(float* p) {
    uint32_t bits;
    std::memcpy(&bits, p, 4);
    if (bits == 0x80000000u) { *p = 0.0f; return true; }
    return (bits & 0x7F800000u) != 0x7F800000u;
}

bool Double_IsFinite(double* p) {
    uint64_t bits;
    std::memcpy(&bits, p, 8);
    if (bits == 0x8000000000000000ull) { *p = 0.0; return true; }
    return (bits & 0x7FF0000000000000ull) != 0x7FF0000000000000ull;
}

float Float_Sanitize(float value) { return Float_IsFinite(&value) ? value : 0.0f; }
double Double_Sanitize(double value) { return Double_IsFinite(&value) ? value : 0.0; }
double Conv_FloatToDouble(float value) { return value; }
uint32_t Conv_Word32(uint32_t value) { return value; }
