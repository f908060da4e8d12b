// The texel filter of the 3D views: shows a texture's alpha as grey, its colour as is or as luminance,
// inverts colour or alpha, or makes it opaque, one texel at a time while an engine loads the texture.
#pragma once
#include <cstdint>

#include "animator/display/engine/ZorvEngine.h"

class TexelFilter : public Engine3D::Zorv_TexelFilter {
public:
    TexelFilter() = default;
    // From a setting word: bits 0-6 alpha mode, bit 7 invert alpha, bits 8-14 colour mode, bit 15
    // invert colour.
    explicit TexelFilter(int32_t word) { SetFromWord(word); }
    void SetFromWord(int32_t word);
    // Layouts 0 (red, green, blue, alpha from the lowest byte) and 1 (alpha, red, green, blue); any
    // other layout returns the texel unchanged.
    uint32_t Filter(int32_t layout, uint32_t texel) override;

    int32_t colourMode = 1;      // 0 alpha as grey, 1 colour kept, other: luminance grey
    bool invertColour = false;   // colour mode 1 and luminance
    int32_t alphaMode = 1;       // 0 opaque, 1 kept (inverted with invertAlpha), other: kept; colour mode 0 is opaque
    bool invertAlpha = false;    // alpha mode 1, and the grey of colour mode 0
};
