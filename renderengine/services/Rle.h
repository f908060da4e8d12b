// Run-length codecs over the buffered files: the engine's own packets (native image files, depth
// files, frames read back), PackBits (PICT rows, ILBM bodies) and the TGA packets (read only).
//
// The codec state lives in the file's read or write buffer, so one file has one codec state and callers
// hold none. A count of 0 ends the current segment: everything pending is written and the state is clear.
#pragma once

#include <cstdint>
#include <cstring>

struct EngineFile;

// A pixel as the engine holds it: four bytes in memory order alpha, red, green, blue.
using PixelWord = uint32_t;

inline PixelWord Pixel_Make(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t bytes[4] = {a, r, g, b};
    PixelWord p;
    std::memcpy(&p, bytes, 4);
    return p;
}
inline uint8_t Pixel_Byte(PixelWord p, int i) {
    uint8_t bytes[4];
    std::memcpy(bytes, &p, 4);
    return bytes[i];
}

// --- Engine packets: n 0..127 repeats one value n + 1 times, n 128..255 is followed by n - 127 values ----
void Rle_WriteByte8(EngineFile* file, uint32_t value, uint32_t count);
void Rle_WriteValue16(EngineFile* file, uint32_t value, uint32_t count);
void Rle_WriteValue32(EngineFile* file, uint32_t value, uint32_t count);
void Rle_WritePixel24(EngineFile* file, PixelWord pixel, uint32_t count);   // red, green, blue
void Rle_WritePixel32(EngineFile* file, PixelWord pixel, uint32_t count);   // alpha, red, green, blue

uint8_t Rle_ReadByte8(EngineFile* file);
int32_t Rle_ReadValue16(EngineFile* file);     // sign-extended
uint32_t Rle_ReadValue32(EngineFile* file);
PixelWord Rle_ReadPixel24(EngineFile* file);   // alpha 255
PixelWord Rle_ReadPixel32(EngineFile* file);
void Rle_SkipBytes8(EngineFile* file, int64_t n);
void Rle_SkipValues16(EngineFile* file, int64_t n);
void Rle_SkipPixels24(EngineFile* file, int64_t n);
void Rle_SkipPixels32(EngineFile* file, int64_t n);

// --- PackBits: n 0..127 is followed by n + 1 values, n 128..255 repeats one value 257 - n times -----------
void Rle_WritePackBitsByte(EngineFile* file, uint32_t value, uint32_t count);
void Rle_WritePackBits16(EngineFile* file, uint32_t value, uint32_t count);
uint8_t Rle_ReadPackBitsByte(EngineFile* file);

// --- TGA packets (read only): n 0..127 is followed by n + 1 values, n 128..255 repeats one n - 127 times --
// With the read state preset to count 0x7FFFFFFF and value 0 the readers deliver uncompressed values.
uint8_t Rle_ReadTgaByte8(EngineFile* file);
int32_t Rle_ReadTgaValue16(EngineFile* file);  // low byte first, sign-extended
PixelWord Rle_ReadTgaPixel24(EngineFile* file);  // alpha 255, then the three file bytes in file order
PixelWord Rle_ReadTgaPixel32(EngineFile* file);  // the four file bytes in file order
