// Alert boxes of the program, the beep and error descriptions.
#include "animator/app/AppAlerts.h"

#include "platform/win32/Win32.h"
#include "util/CountedStrings.h"
#include "util/StringLists.h"

void App_ShowAlert(int32_t kind, const FWString& text) {
    if (kind == 1) MessageBoxA(nullptr, text.GetText(), "Warning", MB_OK | MB_ICONWARNING);
    else if (kind == 2 || kind == 3) MessageBoxA(nullptr, text.GetText(), "Error", MB_OK | MB_ICONERROR);
}

void App_ShowAlertWithCode(int32_t kind, const FWString& text, int32_t errorNumber) {
    if (kind < 1 || kind > 3) return;
    if (errorNumber == 0) {
        App_ShowAlert(2, text);
        return;
    }
    FWStr<255> message, description, number;
    MacRes_GetString(message, 13, 1);
    App_DescribeError(description, static_cast<int16_t>(errorNumber));
    number.SetInteger(errorNumber);
    Str_ReplaceParam(message, text, 0);
    Str_ReplaceParam(message, description, 1);
    Str_ReplaceParam(message, number, 2);
    App_ShowAlert(2, message);
}

void App_Beep() { MessageBeep(0); }

void App_DescribeError(FWString& text, int16_t errorNumber) {
    text.Set("an unexpected error occurred");
    ErrMsg_GetMessage(text, errorNumber);
}
