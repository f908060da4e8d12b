// Texts and ranges for the progress and cursor guards of long file work (util/UserFeedback.h).
#pragma once
#include <algorithm>
#include <cstdint>

#include "framework/util/FWString.h"
#include "util/StringLists.h"

// A progress text: an item of one of the program's string lists (empty when the list lacks it).
inline FWStr<255> ListString(int16_t list, int32_t item) {
    FWStr<255> text;
    MacRes_GetString(text, list, item);
    return text;
}

// A count as a progress bound: negative counts start the bar at 0, huge ones stop at the largest bound.
inline int32_t ClampToInt32(int64_t n) { return int32_t(std::clamp<int64_t>(n, 0, INT32_MAX)); }
