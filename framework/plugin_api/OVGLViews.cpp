// OpenGL views of the plug-in interface. They live in plug-in dialogs, which cannot be made yet: every view
// handle is null, OV_BeginGLDrawing answers 0 and the point conversions leave the points as they are.
#include "framework/plugin_api/OVInterface.h"

extern "C" {

void OV_SetGLDrawFunction(OV_Control view, OV_GLDrawFunction function) {
    (void)view;
    (void)function;
}

void OV_SetGLClickFunction(OV_Control view, OV_GLClickFunction function) {
    (void)view;
    (void)function;
}

void OV_SetGLControlMouseMoved(OV_Control view, OV_GLMouseMovedFunction function) {
    (void)view;
    (void)function;
}

int OV_BeginGLDrawing(OV_Control view) {
    (void)view;
    return 0;
}

void OV_EndGLDrawing(OV_Control view) {
    (void)view;
}

void OV_WindowToGL(OV_Dialog dialog, int* x, int* y) {
    (void)dialog;
    (void)x;
    (void)y;
}

void OV_GLToWindow(OV_Dialog dialog, int* x, int* y) {
    (void)dialog;
    (void)x;
    (void)y;
}

}  // extern "C"
