// Time in seconds shown as frame numbers, time codes 'HH:MM:SS:FF' and clock texts, and read back.
// With fields on, the rate counts fields, a frame has two, and its number carries 'a' or 'b'.
// A time lies on a frame when |t − round(t·rate)/rate| < 0.001.
#pragma once

#include "util/CountedStrings.h"

#include <cstdint>

class FWString;

void Num_FrameText(PStr* out, double time, double rate, bool fields, int32_t offset);
// As Num_FrameText, but reals through FWString::SetReal with the framework's default decimals, and a
// whole field frame as a real: the second field of frame 3 reads '3.5b'.
void Num_FrameString(FWString& string, double time, double rate, bool fields, int32_t offset);
double Num_ParseFrameText(const PStr* text, double rate, bool fields, int32_t offset);
// An '@' expression works on the frame number shown for the current time.
double Num_ParseFrameEntry(const PStr* text, double currentTime, double rate, bool fields, int32_t offset);

void Num_TimecodeText(PStr* out, double time, double rate, bool fields);
void Num_TimecodeString(FWString& string, double time, double rate, bool fields);
// An optional sign, digits and ':' in any order, then optionally '.' and digits.
bool Num_IsTimecode(int32_t length, const char* characters);
// Fields from the right: frames, seconds, minutes, hours, days. A leading '-' makes every field
// negative ('-0:12' is -0.48 s at 25 frames); a text that fails the check gives 0.
double Num_ParseTimecode(const PStr* text, double rate);

// Mode 0: 'HH:MM:SS', 'MM:SS' or 'SS' as needed; 1: 'MM:SS'; 2: 'HH:MM:SS'; other modes no clock
// part. Hundredths follow when the fraction is at least 0.01 ('01:05.25').
void Num_ClockText(PStr* out, double seconds, int16_t mode);
// floor(count), or floor(count / 2) followed by 'i' with fields.
void Num_FieldCountText(PStr* out, double count, bool fields);
