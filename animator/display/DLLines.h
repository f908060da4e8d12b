// Software line drawing into raw pixel buffers of 8, 16 (1-5-5-5) or 32 bits (B, G, R, A in memory):
// plain lines, lines that also write a 32-bit mark into a parallel buffer, and antialiased lines.
// None of them clips: the caller keeps every pixel of the line (and, for the antialiased family, the
// neighbour pixels on the minor axis) inside the buffer. Both end points are drawn.
#pragma once

#include <cstdint>

// Plain lines: coordinates, deltas and the error term are 16-bit signed values; the error term starts
// at the caller's value and is tested by its sign. Pixel (x, y) is at buffer + y * rowBytes + x * size.
void DL_DrawLine8(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t error, uint8_t* buffer, int32_t rowBytes,
                  uint8_t color);
void DL_DrawLine16(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t error, uint8_t* buffer, int32_t rowBytes,
                   uint16_t color);
void DL_DrawLine32(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t error, uint8_t* buffer, int32_t rowBytes,
                   const uint32_t* color);

// The same walk; every written pixel also gets `mark` at element y * markRowLength + x of `marks`.
void DL_DrawLineMarked8(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t error, uint8_t* buffer,
                        int32_t rowBytes, uint8_t color, uint32_t* marks, int32_t markRowLength, uint32_t mark);
void DL_DrawLineMarked16(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t error, uint8_t* buffer,
                         int32_t rowBytes, uint16_t color, uint32_t* marks, int32_t markRowLength, uint32_t mark);
void DL_DrawLineMarked32(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t error, uint8_t* buffer,
                         int32_t rowBytes, uint32_t color, uint32_t* marks, int32_t markRowLength, uint32_t mark);

// Antialiased lines, drawn from both ends towards the middle. Blends divide by 256. The 16-bit colour is
// 0x00RRGGBB; the 32-bit colour is four bytes alpha, red, green, blue, with `pixel` the same colour as
// the pixel value that end points and solid lines receive.
void DL_DrawLineAA8(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t* buffer, int32_t rowBytes, uint8_t color);
void DL_DrawLineAA16(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t* buffer, int32_t rowBytes,
                     uint32_t color);
void DL_DrawLineAA32(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t* buffer, int32_t rowBytes,
                     const uint8_t* color, const uint32_t* pixel);
