// Counted strings and number texts of the shape plug-in.
#include "plugins/shapes/ShapeText.h"

#include <cstdio>
#include <cstring>

namespace shape {

namespace {

constexpr int kScratchCount = 20;
uint8_t gScratch[kScratchCount][256];
int gNextScratch = 0;

}  // namespace

uint8_t* ScratchString() {
    uint8_t* buffer = gScratch[gNextScratch];
    gNextScratch = (gNextScratch + 1) % kScratchCount;
    return buffer;
}

void ToCounted(const char* text, uint8_t* out) {
    size_t n = text != nullptr ? std::strlen(text) : 0;
    if (n > 255) n = 255;
    std::memmove(out + 1, text, n);
    out[0] = uint8_t(n);
}

uint8_t* ToCountedScratch(const char* text) {
    uint8_t* out = ScratchString();
    ToCounted(text, out);
    return out;
}

void FromCounted(const uint8_t* counted, char* out) {
    const size_t n = counted[0];
    std::memmove(out, counted + 1, n);
    out[n] = '\0';
}

void CopyCounted(const uint8_t* from, uint8_t* to) { std::memmove(to, from, size_t(from[0]) + 1); }

int CompareCounted(const uint8_t* a, const uint8_t* b) {
    const int common = a[0] < b[0] ? a[0] : b[0];
    for (int i = 1; i <= common; ++i)
        if (a[i] != b[i]) return int(a[i]) - int(b[i]);
    return int(a[0]) - int(b[0]);
}

void DeleteCounted(uint8_t* text, int p, int count) {
    const int length = text[0];
    if (p < 1 || p > length || count <= 0) return;
    if (count > length - p + 1) count = length - p + 1;
    std::memmove(text + p, text + p + count, size_t(length - p - count + 1));
    text[0] = uint8_t(length - count);
}

void InsertCounted(uint8_t* text, const uint8_t* what, int p) {
    const int length = text[0];
    if (p < 1) p = 1;
    if (p > length + 1) p = length + 1;
    uint8_t result[256 + 256];
    const int before = p - 1;
    std::memcpy(result, text + 1, size_t(before));
    std::memcpy(result + before, what + 1, what[0]);
    std::memcpy(result + before + what[0], text + p, size_t(length - before));
    int total = length + what[0];
    if (total > 255) total = 255;
    std::memcpy(text + 1, result, size_t(total));
    text[0] = uint8_t(total);
}

uint8_t* FormatReal(double value, int decimals) {
    char text[400];
    if (decimals < 0) {
        std::snprintf(text, sizeof text, "%#1.*f", -decimals > 60 ? 60 : -decimals, value);
    } else {
        std::snprintf(text, sizeof text, "%1.*f", decimals > 60 ? 60 : decimals, value);
        if (char* point = std::strchr(text, '.')) {
            size_t end = std::strlen(text);
            while (end > size_t(point - text) + 1 && text[end - 1] == '0') --end;
            if (end == size_t(point - text) + 1) {
                text[end] = '0';   // keep the point and one zero
                ++end;
            }
            text[end] = '\0';
        }
    }
    if (std::strcmp(text, "-0") == 0) std::strcpy(text, "0");
    return ToCountedScratch(text);
}

void ReplacePlaceholders(uint8_t* text, const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3) {
    const uint8_t* parameters[4] = {p0, p1, p2, p3};
    // Positions 1 to length - 1 (from 1): a caret at the very end has no digit behind it.
    for (int i = 1; i < text[0];) {
        const uint8_t next = text[i + 1];
        if (text[i] == '^' && next >= '0' && next <= '3') {
            const uint8_t* what = parameters[next - '0'];
            DeleteCounted(text, i, 2);
            if (what != nullptr) {
                InsertCounted(text, what, i);
                i += what[0];
            }
        } else {
            ++i;
        }
    }
}

}  // namespace shape
