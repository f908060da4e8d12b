// Numbers as the texts the programs show: reals with a default number of decimals, integers with and
// without thousands separators, hexadecimal, byte counts, durations and times of day.
//
// Two families: one writes into the caller's counted string (PStr, 256 bytes) or FWString; the pool
// family returns a buffer of the rotating string pool (valid until twenty further pool results).
// The default number format is process-wide and unguarded: user-interface thread only.
#pragma once

#include "util/CountedStrings.h"

#include <cstdint>
#include <ctime>

class FWString;

// Decimals (initially 4) and notation (0, the initial value: "%#1.*Lf", the point always printed;
// any other value "%1.*Lf").
void Num_SetFormatDefaults(int16_t decimals, int16_t notation);
void Num_GetFormatDefaults(int16_t* decimals, int16_t* notation);

// Precision -1 takes the default decimals. With default decimals above 0 the text is tidied:
// trailing zeros removed down to one digit after the point (not in exponent texts), "-0.0" → "0.0".
void Num_FormatReal(PStr* out, double value, int16_t precision);
void Num_FormatDefault(PStr* out, double value);
// Notation 1 "%#1.*Lf", 2 "%1.*Lf", other notations the empty text.
void Num_SprintfReal(PStr* out, double value, int16_t notation, int16_t precision);
void Num_IntText(PStr* out, int32_t n);
// '0's in front (before a minus sign too) up to width characters; width -1: none.
void Num_IntTextPadded(PStr* out, int32_t n, int16_t width);
void Num_DecimalTextPadded(PStr* out, uint32_t n, int16_t width);
void Num_HexTextPadded(PStr* out, uint32_t n, int16_t width);   // upper-case digits
void Num_HexText8(PStr* out, uint32_t n);
// "a byte", "n bytes", "1 Kbyte", "n Kbytes", "1,024 Kbytes"; the FWString form says "1 byte" and
// "1 Kbytes".
void Num_ByteSizeText(PStr* out, int32_t n);
void Num_ByteSizeString(FWString& string, int32_t n);
void Num_SwapDecimalSeparators(PStr* out, const PStr* text);    // ',' ↔ '.'

PStr* Num_PoolIntText(int32_t n);
PStr* Num_PoolUnsignedText(uint32_t n);
// Precision >= 0: "%1.*lf", then zeros and the point removed from the end ('2.500' → '2.5',
// '2.000' → '2'), '-0' → '0'. Negative precision: "%#1.*lf" with |precision| decimals, untouched.
PStr* Num_PoolRealText(double value, int16_t precision);
PStr* Num_PoolThousandsText(int32_t n);          // '1,234,567', '-12,000'
PStr* Num_PoolKiloText(uint32_t n);              // n >> 10 with separators and 'K'
PStr* Num_PoolKiloTextSigned(int32_t n);         // n / 1024 toward zero
PStr* Num_DurationText(int32_t seconds);         // '1D 1H 1M 1S', '1Hr 2Min 5Sec', '2 Min.  5 Sec.'
// 'h:mm:ssAM' and " Today", " Tomorrow", " Yesterday" or ' M/D/YY' against the reference day, in
// local time. A reference of 1 means now; a time of 0 means the reference (or now when that is 0).
PStr* Num_DateTimeText(std::time_t time, std::time_t reference);
