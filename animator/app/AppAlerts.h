// The one way the program shows a message (kind 1 a modal warning box, kinds 2 and 3 a modal error box, any
// other kind nothing), the beep, and error-number descriptions.
#pragma once

#include "framework/util/FWString.h"

#include <cstdint>

void App_ShowAlert(int32_t kind, const FWString& text);
// Kinds 1 to 3 show an error box: the text alone for error number 0, else entry 1 of list 13 with ^0 the text,
// ^1 the number's description and ^2 the number. Other kinds show nothing.
void App_ShowAlertWithCode(int32_t kind, const FWString& text, int32_t errorNumber);
void App_Beep();
// The description of a system or file error number from the error tables; a generic text when none has it.
void App_DescribeError(FWString& text, int16_t errorNumber);
