// The standard interface colours and the colour constants.
#include "framework/app/FWColor.h"

#include "framework/util/FWIOStream.h"
#include "framework/util/FWStream.h"

namespace {

constexpr FWColor32 Opaque(uint8_t r, uint8_t g, uint8_t b) { return FWColor32{b, g, r, 255}; }

FWColor32 gStandard[kStandardColorCount];

}  // namespace

const FWColor32 FW_Black = Opaque(0, 0, 0);
const FWColor32 FW_Gray32 = Opaque(32, 32, 32);
const FWColor32 FW_Gray64 = Opaque(64, 64, 64);
const FWColor32 FW_Gray96 = Opaque(96, 96, 96);
const FWColor32 FW_Gray128 = Opaque(128, 128, 128);
const FWColor32 FW_Gray160 = Opaque(160, 160, 160);
const FWColor32 FW_Gray192 = Opaque(192, 192, 192);
const FWColor32 FW_Gray224 = Opaque(224, 224, 224);
const FWColor32 FW_White = Opaque(255, 255, 255);
const FWColor32 FW_Red = Opaque(255, 0, 0);
const FWColor32 FW_Green = Opaque(0, 255, 0);
const FWColor32 FW_Blue = Opaque(0, 0, 255);
const FWColor32 FW_Cyan = Opaque(0, 255, 255);
const FWColor32 FW_Magenta = Opaque(255, 0, 255);
const FWColor32 FW_Yellow = Opaque(255, 255, 0);

void FW_InitStandardColors() {
    // Face, highlight, shadow, the tab control's shades, disabled text, menu highlight, black.
    static const uint8_t greys[] = {204, 255, 119, 134, 165, 173, 188, 219, 223, 154, 144};
    for (int i = 0; i < 11; ++i) gStandard[i] = Opaque(greys[i], greys[i], greys[i]);
    gStandard[11] = Opaque(255, 255, 102);
    gStandard[12] = Opaque(0, 0, 0);
    // A ramp from white down in steps of 17.
    for (int k = 0; k < 15; ++k) {
        uint8_t g = uint8_t(255 - 17 * k);
        gStandard[13 + k] = Opaque(g, g, g);
    }
}

FWColor32 FW_GetStandardColor(int32_t index) {
    if (index < 0 || index >= kStandardColorCount) return FWColor32{};
    return gStandard[index];
}

void FW_WriteColor32(FWStream& stream, FWColor32 c) {
    stream.WriteSInt8(int8_t(c.alpha));
    stream.WriteSInt8(int8_t(c.red));
    stream.WriteSInt8(int8_t(c.green));
    stream.WriteSInt8(int8_t(c.blue));
}

void FW_ReadColor32(FWStream& stream, FWColor32& c) {
    c.alpha = uint8_t(stream.ReadSInt8());
    c.red = uint8_t(stream.ReadSInt8());
    c.green = uint8_t(stream.ReadSInt8());
    c.blue = uint8_t(stream.ReadSInt8());
}

template <class Stream>
static void WriteARGB(Stream& stream, const ColorARGB& c) {
    stream.WriteFloat32(c.alpha);
    stream.WriteFloat32(c.red);
    stream.WriteFloat32(c.green);
    stream.WriteFloat32(c.blue);
}

template <class Stream>
static void ReadARGB(Stream& stream, ColorARGB& c) {
    c.alpha = stream.ReadFloat32();
    c.red = stream.ReadFloat32();
    c.green = stream.ReadFloat32();
    c.blue = stream.ReadFloat32();
}

void FW_WriteColorARGB(FWStream& stream, const ColorARGB& c) { WriteARGB(stream, c); }
void FW_ReadColorARGB(FWStream& stream, ColorARGB& c) { ReadARGB(stream, c); }
void FW_WriteColorARGB(FWIOStream& stream, const ColorARGB& c) { WriteARGB(stream, c); }
void FW_ReadColorARGB(FWIOStream& stream, ColorARGB& c) { ReadARGB(stream, c); }
