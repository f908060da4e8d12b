// The one way the program shows a message: kind 1 a modal warning box, kinds 2 and 3 a modal error box, any other
// kind nothing.
#pragma once

#include "framework/util/FWString.h"

#include <cstdint>

void App_ShowAlert(int32_t kind, const FWString& text);
