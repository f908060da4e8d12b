// Bit fields inside 8-, 16- and 32-bit words, small byte-block helpers, and the 4-byte colour functions.
#pragma once
#include <cstdint>

// Bit 0 is the least significant. A count of 0 or 1 sets the bit only for a value of exactly 1
// (2 clears it); a wider field copies the low bits of value; positions beyond the word are ignored.
void Bits_SetInByte(uint8_t* word, int16_t start, int32_t value, int16_t count);
void Bits_SetInShort(uint16_t* word, int16_t start, int32_t value, int16_t count);
void Bits_SetInInt(uint32_t* word, int16_t start, int32_t value, int16_t count);
uint8_t Bits_GetFromByte(uint32_t word, int16_t start, int16_t count);
uint16_t Bits_GetFromShort(uint32_t word, int16_t start, int16_t count);
uint32_t Bits_GetFromInt(uint32_t word, int16_t start, int16_t count);

void Bytes_Swap(void* a, void* b, int32_t count);              // nothing for null or count <= 0
// True when the first count bytes agree. Null compares equal only to null (a null against a real
// buffer is a difference, not a match).
bool Bytes_Equal(const void* a, const void* b, int32_t count);
// XORs each byte with the low 8 bits of key; an obfuscation for stored values, not a cipher.
void Bytes_Xor(void* buffer, int32_t count, int32_t key);

// Byte colour: 4 bytes in memory alpha, red, green, blue. As HSV: alpha, hue (0..255 for 0..360
// degrees), saturation, value.
struct ByteColor {
    uint8_t alpha, red, green, blue;
};
// 16-bit colour of the drawing interfaces.
struct RGB16 {
    uint16_t red, green, blue;
};

void Color_PackARGB(ByteColor* out, int16_t red, int16_t green, int16_t blue, int16_t alpha);
// The same bytes as one 32-bit word: blue * 2^24 + green * 2^16 + red * 2^8 + alpha.
uint32_t* Color_PackARGBInt(uint32_t* out, int16_t red, int16_t green, int16_t blue, int16_t alpha);
void Color_Invert(ByteColor* colour);
void Color_Scale(ByteColor* colour, double k);
void Color_Lerp(const ByteColor* a, const ByteColor* b, double t, ByteColor* out);   // alpha of out untouched
int32_t Color_Luminance(const ByteColor* colour);
void Color_HSVToRGB(const ByteColor* hsv, ByteColor* out);
void Color_RGBToHSV(const ByteColor* rgb, ByteColor* out);
void Color_FromHue(ByteColor* out, double degrees);
int32_t Color_Hue16(const ByteColor* colour);
void Color_BytesToRGB16(const ByteColor* colour, RGB16* rgb16);
void Color_BGRBytesToRGB16(const uint8_t* bytes, RGB16* rgb16);   // blue, green, red
void Color_RGB16ToBytes(const RGB16* rgb16, ByteColor* colour);
void Color_RGB16ToBGRBytes(const RGB16* rgb16, uint8_t* bytes);   // blue, green, red, 255
