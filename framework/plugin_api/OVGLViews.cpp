// OpenGL views of the plug-in interface. The conversion of points between a dialog's window and OpenGL window
// coordinates is built; the view class itself is not yet, so no control is an OpenGL view: the callback setters do
// nothing and OV_BeginGLDrawing answers 0.
#include "framework/plugin_api/ApiDialogs.h"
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
    if (dialog == nullptr || x == nullptr || y == nullptr) return;
    OV_ModalDialog* modal = Api_Dialog(dialog);
    const FWRect& client = modal->FWWindow::GetClientRect();
    *x = *x + modal->GetBorderWidth();
    *y = (client.Height() - modal->GetTitleHeight()) - *y;
}

void OV_GLToWindow(OV_Dialog dialog, int* x, int* y) {
    if (dialog == nullptr || x == nullptr || y == nullptr) return;
    OV_ModalDialog* modal = Api_Dialog(dialog);
    const FWRect& client = modal->FWWindow::GetClientRect();
    *x = *x - modal->GetBorderWidth();
    *y = (client.Height() - modal->GetTitleHeight()) - *y;
}

}  // extern "C"
