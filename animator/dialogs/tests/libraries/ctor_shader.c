/* A library that looks like a shader library and would leave a marker file if it were ever loaded. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void LeaveMarker(void) {
    const char* path = getenv("DIALOGS_SHADER_MARKER");
    FILE* f = fopen(path ? path : "/tmp/dialogs-shader-was-loaded", "w");
    if (f) fclose(f);
}

int OVShaderInformation(void) { return 0; }
int OVShaderInitialize(void) { return 0; }
int OVShaderFinish(void) { return 0; }
int OVShaderShade(void) { return 0; }
