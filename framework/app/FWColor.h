// Framework colours: the 32-bit colour, the float colour, the standard interface colours and the
// named colour constants.
#pragma once

#include <cstdint>

// Bytes in memory blue, green, red, alpha: read as a little-endian 32-bit number, 0xAARRGGBB.
struct FWColor32 {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t alpha = 0;

    static constexpr FWColor32 FromARGB(uint32_t v) {
        return FWColor32{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    }
    constexpr uint32_t ToARGB() const {
        return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
    }
    constexpr bool operator==(const FWColor32& o) const { return ToARGB() == o.ToARGB(); }
};

// Four channels from 0.0 to 1.0, in memory blue, green, red, alpha.
struct ColorARGB {
    float blue = 0;
    float green = 0;
    float red = 0;
    float alpha = 0;

    void Set(float a, float r, float g, float b) {
        alpha = a;
        red = r;
        green = g;
        blue = b;
    }
};

inline constexpr int32_t kStandardColorCount = 28;

// Fills the 28 standard interface colours; the application's constructor calls it once. Before
// that every entry is 0 (transparent black).
void FW_InitStandardColors();
// Entry `index` of the table; an index outside 0-27 gives transparent black.
FWColor32 FW_GetStandardColor(int32_t index);

extern const FWColor32 FW_Black, FW_Gray32, FW_Gray64, FW_Gray96, FW_Gray128, FW_Gray160, FW_Gray192, FW_Gray224,
    FW_White, FW_Red, FW_Green, FW_Blue, FW_Cyan, FW_Magenta, FW_Yellow;

class FWStream;
class FWIOStream;

// Four signed bytes: alpha, red, green, blue.
void FW_WriteColor32(FWStream& stream, FWColor32 colour);
void FW_ReadColor32(FWStream& stream, FWColor32& colour);
// Four float32 values: alpha, red, green, blue, in the stream's byte order.
void FW_WriteColorARGB(FWStream& stream, const ColorARGB& colour);
void FW_ReadColorARGB(FWStream& stream, ColorARGB& colour);
void FW_WriteColorARGB(FWIOStream& stream, const ColorARGB& colour);
void FW_ReadColorARGB(FWIOStream& stream, ColorARGB& colour);
