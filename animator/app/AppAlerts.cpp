// Alert boxes of the program.
#include "animator/app/AppAlerts.h"

#include "platform/win32/Win32.h"

void App_ShowAlert(int32_t kind, const FWString& text) {
    if (kind == 1) MessageBoxA(nullptr, text.GetText(), "Warning", MB_OK | MB_ICONWARNING);
    else if (kind == 2 || kind == 3) MessageBoxA(nullptr, text.GetText(), "Error", MB_OK | MB_ICONERROR);
}
