// Measuring text in the library's small font: the application face at 9 points, no style.
#pragma once

#include "framework/app/FWDrawContext.h"
#include "util/CountedStrings.h"

#include <cstdint>

const FWFontSpec& Font_Small();
// Width in pixels of a counted string; 0 for null.
int16_t Str_SmallTextWidth(const PStr* text);
// Measured at each call.
int32_t Font_SmallLineHeight();     // ascent + descent
int32_t Font_SmallAscent();         // ascent - 1
int32_t Font_SmallDescent();        // descent + 1
int32_t Font_SmallLeading();
int32_t Font_SmallCenterOffset();   // (ascent + descent) / 2 - descent: centres the font on a line
