// The framework's default number of decimals.
#include "framework/util/FWDefaultDecimals.h"

int16_t FW_DefaultDecimals = 6;
