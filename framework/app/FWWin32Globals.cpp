// The platform layer's one record of application-wide native objects.
#include "framework/app/FWWin32Globals.h"

FWWin32Globals& FW_GetWin32Globals() {
    static FWWin32Globals globals;
    return globals;
}
