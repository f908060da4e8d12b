// Byte colours, the shared-exponent triple, 80- and 96-bit extended reals (little-endian, converted
// field by field) and the guards that clean non-finite and negative-zero values before storing.
#pragma once

#include <cstdint>

inline constexpr int kExt80Bytes = 10;   // significand (8 bytes, LE, explicit integer bit), sign/exponent word (LE)
inline constexpr int kExt96Bytes = 12;   // significand (8), two zero bytes, sign/exponent word

void Color_SetBytes(uint8_t out[4], uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
uint32_t Color_PackBytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);   // b0 least significant

// Three non-negative components, 9-bit mantissas, one exponent; values above 32767 are clamped and
// negative components are stored as 0 (the format has no sign). Largest value 32736.
void Pack_SharedExpTriple(uint8_t out[4], float x, float y, float z);
void Unpack_SharedExpTriple(const uint8_t in[4], float* x, float* y, float* z);

// Non-finite extended values read as ±infinity; non-finite doubles are written as infinities.
void Ext80_ToDouble(const uint8_t in[kExt80Bytes], double* out);
void Ext80_FromDouble(const double* in, uint8_t out[kExt80Bytes]);
void Ext96_ToExt80(const uint8_t in[kExt96Bytes], uint8_t out[kExt80Bytes]);
void Ext80_ToExt96(const uint8_t in[kExt80Bytes], uint8_t out[kExt96Bytes]);
void Ext96_ToDouble(const uint8_t in[kExt96Bytes], double* out);
void Ext96_FromDouble(const double* in, uint8_t out[kExt96Bytes]);

// True for finite values; a negative zero is replaced by +0 (and counts as finite).
bool Float_IsFinite(float* p);
bool Double_IsFinite(double* p);
// 0 for a negative zero or a non-finite value, else the value.
float Float_Sanitize(float value);
double Double_Sanitize(double value);
double Conv_FloatToDouble(float value);
uint32_t Conv_Word32(uint32_t value);
