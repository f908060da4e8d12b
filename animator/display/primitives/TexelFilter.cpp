#include "animator/display/primitives/TexelFilter.h"

#include "util/BitsColors.h"

void TexelFilter::SetFromWord(int32_t word) {
    const uint32_t w = uint32_t(word);
    colourMode = int32_t(Bits_GetFromInt(w, 8, 7));
    invertColour = Bits_GetFromInt(w, 15, 1) != 0;
    alphaMode = int32_t(Bits_GetFromInt(w, 0, 7));
    invertAlpha = Bits_GetFromInt(w, 7, 1) != 0;
}

uint32_t TexelFilter::Filter(int32_t layout, uint32_t texel) {
    if (layout != 0 && layout != 1) return texel;
    uint8_t b[4] = {uint8_t(texel), uint8_t(texel >> 8), uint8_t(texel >> 16), uint8_t(texel >> 24)};
    // Positions of red, green, blue and alpha in the word's bytes.
    const int r = layout == 0 ? 0 : 1, g = r + 1, bl = r + 2, a = layout == 0 ? 3 : 0;
    if (colourMode == 0) {
        uint8_t v = invertAlpha ? uint8_t(255 - b[a]) : b[a];
        b[r] = b[g] = b[bl] = v;
        b[a] = 255;
    } else if (colourMode == 1) {
        if (invertColour) b[r] = uint8_t(255 - b[r]), b[g] = uint8_t(255 - b[g]), b[bl] = uint8_t(255 - b[bl]);
    } else {
        // Weights in single precision over bytes scaled by 1/255 (the float nearest it, a little above,
        // so inverted mid-grey gives 126); the grey is truncated, not rounded.
        const float k = 1.0f / 255.0f;
        const float luminance = float(float(float(b[r] * k) * 0.299f) + float(float(b[g] * k) * 0.587f)) + float(float(b[bl] * k) * 0.114f);
        const float grey = invertColour ? (1.0f - luminance) * 255.0f : luminance * 255.0f;
        b[r] = b[g] = b[bl] = uint8_t(int32_t(grey) & 0xFF);
    }
    // An alpha shown as grey stays opaque: inverting the alpha it has just made 255 would hide the grey.
    if (alphaMode == 0 || colourMode == 0) b[a] = 255;
    else if (alphaMode == 1 && invertAlpha) b[a] = uint8_t(255 - b[a]);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
