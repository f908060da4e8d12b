// The shape plug-in's texts: counted strings (a length byte, then at most 255 characters, no terminator), the
// ring of scratch strings temporary results live in, number formatting for the dialog's edit texts, and the
// placeholder replacement of alert texts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace shape {

using Counted = uint8_t[256];

// The next of 20 scratch buffers of 256 bytes (after the 20th the first again).
uint8_t* ScratchString();

void ToCounted(const char* text, uint8_t* out);        // cut at 255 characters
uint8_t* ToCountedScratch(const char* text);
void FromCounted(const uint8_t* counted, char* out);   // out holds at least 256 bytes
void CopyCounted(const uint8_t* from, uint8_t* to);
// Byte-wise over the common length; when equal there, the shorter first. Negative, 0 or positive.
int CompareCounted(const uint8_t* a, const uint8_t* b);
// Deletes count characters from position p (from 1), cut at the end.
void DeleteCounted(uint8_t* text, int p, int count);
// Inserts what at position p (from 1; length + 1 appends), the result cut at 255 characters.
void InsertCounted(uint8_t* text, const uint8_t* what, int p);

// decimals >= 0: trailing zeros removed down to one behind the point ("2.0", "2.5", "10.0"); decimals < 0: exactly
// -decimals places with the point always shown. A lone "-0" becomes "0". A counted string in a scratch buffer.
uint8_t* FormatReal(double value, int decimals);

// Replaces ^0 to ^3 (not at the very start) by the parameters, continuing behind each inserted text.
void ReplacePlaceholders(uint8_t* text, const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3);

}  // namespace shape
