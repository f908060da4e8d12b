// Fixed identity of the 3D Studio and VIRU format modules, and doubles as big-endian 80-bit and
// 96-bit extended reals (the 96-bit form is what VIRU group information holds).
#pragma once
#include <cstdint>

#include "util/ResourceData.h"

inline constexpr uint32_t kFm3DSFileType = FourCC("3DSO");
inline constexpr uint32_t kFmFactFileType = FourCC("VIRU");   // 0x56495255
inline constexpr uint32_t kFmOBJFileType = FourCC("OBJ0");    // the last character is the digit zero

const char* Fm_3DSExtension();
const char* Fm_3DSFormatName();
const char* Fm_FactExtension();
const char* Fm_FactFormatName();

// The 80-bit image, most significant byte first: sign and exponent word, 64-bit mantissa with its
// explicit integer bit. Zeros of either sign give ten zero bytes; infinities and NaNs the exponent
// 0x7FFF with a zero mantissa.
void Fm_DoubleToExtended(const double* value, uint8_t out[10]);
// Exponent word, two zero bytes, then the mantissa.
void Fm_Extended80To96(const uint8_t in[10], uint8_t out[12]);
void Fm_DoubleToExtended96(const double* value, uint8_t out[12]);
