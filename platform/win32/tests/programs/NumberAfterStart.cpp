// Starts the window layer (and with it Qt's application object) and prints a number the way the
// suite formats numbers, so that a test can see the locale of the environment did not leak in.
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Test.h"

#include <cstdio>

int main() {
    Win32Test::UseBackend(Win32Test::BackendKind::Headless);
    GetSystemMetrics(SM_CXSCREEN);   // first use of the layer: Qt takes the locale from the environment
    std::printf("%.1f\n", 1.5);
    return 0;
}
