// Mapping times and frames outside a range back into it by cycling, oscillating or holding.
#pragma once
#include <cstdint>

// Repeat modes for the part before and after a range.
enum RepeatMode : int16_t { kRepeatCycle = 0, kRepeatOscillate = 1, kRepeatHold = 2 };

struct SequenceSettings {
    int32_t start;    // first frame used, 1-based
    int32_t length;   // frames used; 0 means up to the end
    int32_t count;    // frames in the sequence
    double rate;      // sequence frames per unit of the caller's time
    int32_t mode;     // repeat mode after the used frames
};

void Seq_InitSettings(SequenceSettings* settings);
// Null outputs (or inputs) are skipped; nothing for null settings.
void Seq_GetSettings(const SequenceSettings* settings, int32_t* start, int32_t* length, int32_t* count,
                     int32_t* mode, double* rate);
void Seq_SetSettings(SequenceSettings* settings, const int32_t* start, const int32_t* length,
                     const int32_t* count, const int32_t* mode, const double* rate);
// 0-based sequence frame shown at the caller's frame t; 0 for null settings or fewer than 2 frames.
int32_t Seq_FrameAt(const SequenceSettings* settings, double t);
// Frame first + ... for the caller's frame t; used below 1 maps to first, used 1 oscillating stays on first.
int32_t Seq_MapFrame(double t, int32_t first, int32_t used, double rate, int32_t mode);

double Repeat_MapValue(double value, double start, double length, int16_t beforeMode, int16_t afterMode);
// Splits an interval outside the range into the cycles it covers; returns their number, or 0 when
// the interval touches the range or the mode does not repeat (outputs then unwritten). code bits:
// 1 after the range, 2 oscillating, 4 the first cycle runs backwards.
int32_t Repeat_MapInterval(double from, double extent, double start, double length, int16_t beforeMode,
                           int16_t afterMode, double* mappedFrom, double* mappedTo, int16_t* code);
