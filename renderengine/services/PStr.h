// Counted-string helpers and the string ring, with the number, duration and clock-time texts built on them.
//
// A counted string is a length byte followed by at most 255 characters (Mac Roman, no terminator).
// Most helpers return their result in the next of 20 static 256-byte ring buffers: a result stays valid
// until 20 further ring results have been made; keep a text longer by copying it (PStr_Copy).
#pragma once

#include <cstdint>
#include <ctime>

#include "renderengine/services/EngineCommon.h"

using PStr = unsigned char*;
using ConstPStr = const unsigned char*;

inline constexpr int kStringRingBuffers = 20;

// --- Ring and conversions ---------------------------------------------------------------------------
PStr PStr_NextRingBuffer();
PStr PStr_FromCString(const char* text);                       // cut to 255 characters; null gives ""
PStr PStr_FromCStringInto(const char* text, PStr buffer);      // buffer null: the ring
char* PStr_ToCString(ConstPStr s);                              // terminated copy in the ring
char* PStr_ToCStringInto(ConstPStr s, char* buffer);            // buffer of 256 bytes, or null: the ring
PStr PStr_Copy(PStr buffer, ConstPStr s);                       // buffer null: the ring

// s1 followed by each further string up to the null pointer; each is cut so the total stays at 255.
PStr PStr_Concat(ConstPStr s1, ...);

// Unsigned byte compare up to the shorter length (-1 / +1), else length of a minus length of b.
int PStr_Compare(ConstPStr a, ConstPStr b);
int PStr_IndexOfChar(unsigned char c, ConstPStr s);             // 1-based, 0 when absent
int PStr_Find(ConstPStr needle, ConstPStr s);                   // 1-based, 0 when absent; empty needle: 1 in a non-empty s
PStr PStr_Substring(ConstPStr s, int position, int count);      // 1-based; past the end gives ""
PStr PStr_FromChar(unsigned char c);
PStr PStr_FromFourCC(uint32_t code);                            // most significant byte first
PStr PStr_ToUpper(PStr s);                                      // a-z only, in place

std::size_t CStr_Length(const char* text);
char* CStr_Copy(char* target, const char* text);

// --- Number, duration and clock-time texts ("C" locale whatever the user's locale) -------------------
PStr PStr_FromInt(int64_t n);                 // "0", "-45"
PStr PStr_FromNumber(int32_t n);              // the same text, digits from the 10^9 place down
PStr PStr_FromIntGrouped(int64_t n);          // 1,234,567
PStr PStr_FromKilobytes(uint64_t bytes);      // bytes >> 10, grouped, "K"
PStr PStr_FromKilobytesInt(int64_t bytes);    // signed division rounding toward zero
PStr PStr_FromReal(double x, int digits);     // digits >= 0: trailing zeros dropped; < 0: kept
PStr PStr_ElapsedTime(int64_t seconds);       // "1 Min.  0 Sec.", "1Hr 0Min 0Sec", "1D 1H 1M 1S"
// Clock text relative to today: "3:07:09PM Today". now = 1 takes the system clock; time = 0 means now.
PStr PStr_ClockTime(std::time_t time, std::time_t now);

// --- Names other engine parts use for the same operations ---------------------------------------------------
inline PStr PStr_FromClockTime(std::time_t time, std::time_t now) { return PStr_ClockTime(time, now); }
inline PStr PStr_FromDuration(int64_t seconds) { return PStr_ElapsedTime(seconds); }
inline PStr PStr_FromGrouped(int64_t n) { return PStr_FromIntGrouped(n); }
inline char* PStr_ToCBuffer(ConstPStr s, char* buffer) { return PStr_ToCStringInto(s, buffer); }
