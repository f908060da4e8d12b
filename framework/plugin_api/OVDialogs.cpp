// Modal dialogs of the plug-in interface. Building a dialog from a layout is not available yet: OV_MakeDialog
// answers null, and the other functions answer as for a null dialog.
#include "framework/plugin_api/OVInterface.h"

extern "C" {

OV_Dialog OV_MakeDialog(OV_ResourceFile file, int layoutId) {
    (void)file;
    (void)layoutId;
    return nullptr;
}

void OV_SetDialogTitle(OV_Dialog dialog, const char* title) {
    (void)dialog;
    (void)title;
}

void OV_MoveDialog(OV_Dialog dialog, int x, int y) {
    (void)dialog;
    (void)x;
    (void)y;
}

void OV_GetDialogPosition(OV_Dialog dialog, int* x, int* y) {
    (void)dialog;
    (void)x;
    (void)y;
}

void OV_GetDialogSize(OV_Dialog dialog, int* width, int* height) {
    (void)dialog;
    (void)width;
    (void)height;
}

void OV_SetDialogSize(OV_Dialog dialog, int width, int height) {
    (void)dialog;
    (void)width;
    (void)height;
}

void OV_GetDialogFrameOffset(OV_Dialog dialog, int* horizontal, int* vertical) {
    (void)dialog;
    if (horizontal != nullptr) *horizontal = 0;
    if (vertical != nullptr) *vertical = 0;
}

int OV_GetDialogExtraData(OV_Dialog dialog) {
    (void)dialog;
    return 0;
}

void OV_SetDialogExtraData(OV_Dialog dialog, int data) {
    (void)dialog;
    (void)data;
}

int OV_ExecuteDialog(OV_Dialog dialog) {
    (void)dialog;
    return 0;
}

void OV_StopDialog(OV_Dialog dialog, int ok) {
    (void)dialog;
    (void)ok;
}

void OV_SetDialogHitFunction(OV_Dialog dialog, OV_DialogHitFunction function) {
    (void)dialog;
    (void)function;
}

void OV_SetDialogValidateFunction(OV_Dialog dialog, OV_DialogValidateFunction function) {
    (void)dialog;
    (void)function;
}

void OV_SetDialogKeyFilterFunction(OV_Dialog dialog, OV_DialogKeyFilterFunction function) {
    (void)dialog;
    (void)function;
}

int OV_DialogToWindowPtr(OV_Dialog dialog, void** port) {
    (void)dialog;
    (void)port;
    return -1;
}

}  // extern "C"
