// The shared value scanners: one table of eleven scanners that tell whether a text is, or can still
// become while it is typed, a number of a given kind.
#pragma once

#include "framework/util/REScanner.h"

#include <cstdint>

// Value kinds, as the edit fields store them.
enum FWValueKind : int16_t {
    kFWUnsignedInteger = 0,
    kFWSignedInteger = 1,
    kFWUnsignedReal = 2,
    kFWSignedReal = 3,
    kFWOnOff = 4,
    kFWRelativeOnly = 5,
};

// Builds the table once; later calls do nothing. The answer carries no meaning.
bool FWU_BuildValueScanners();
// The scanner for a kind 0-5, with or without relative input ("@+10"); builds the table first if needed.
// Kind 5 gives the same scanner either way. A kind outside 0-5 gives null.
REScanner* FWU_GetValueScanner(int16_t kind, bool relativeAllowed);
void FWU_FreeValueScanners();

// The exact pattern texts, shared with the unit rules.
extern const char* const kFWUnsignedIntegerPattern;
extern const char* const kFWSignedIntegerPattern;
extern const char* const kFWUnsignedRealPattern;
extern const char* const kFWSignedRealPattern;
extern const char* const kFWOnOffPattern;
extern const char* const kFWRelativePattern;
