// The framework's default number of decimals for reals printed without a caller's precision.
#pragma once

#include <cstdint>

// Process-wide, 6 at start-up; user-interface thread only.
extern int16_t FW_DefaultDecimals;
