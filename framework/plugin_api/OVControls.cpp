// Dialog controls of the plug-in interface. Plug-in dialogs are not built yet (no dialog can be made), so every
// control handle a plug-in could hold is null: setters do nothing and getters answer 0 (-1 where a null control
// answers -1).
#include "framework/plugin_api/OVInterface.h"

#include <initializer_list>

extern "C" {

int OV_CountControls(OV_Dialog dialog) {
    (void)dialog;
    return 0;
}

OV_Control OV_FindControlByIndex(OV_Dialog dialog, int n) {
    (void)dialog;
    (void)n;
    return nullptr;
}

OV_Control OV_FindControlByID(OV_Dialog dialog, int id) {
    (void)dialog;
    (void)id;
    return nullptr;
}

OV_Dialog OV_GetControlDialog(OV_Control control) {
    (void)control;
    return nullptr;
}

int OV_GetControlType(OV_Control control) {
    (void)control;
    return 0;
}

int OV_GetControlID(OV_Control control) {
    (void)control;
    return -1;
}

void OV_SetControlID(OV_Control control, int id) {
    (void)control;
    (void)id;
}

void OV_GetControlBounds(OV_Control control, OV_Rect* bounds) {
    (void)control;
    if (bounds != nullptr) *bounds = OV_Rect{0, 0, 0, 0};
}

void OV_SetControlBounds(OV_Control control, const OV_Rect* bounds) {
    (void)control;
    (void)bounds;
}

void OV_SetControlVisible(OV_Control control, int visible) {
    (void)control;
    (void)visible;
}

int OV_GetControlVisible(OV_Control control) {
    (void)control;
    return 0;
}

int OV_GetControlEnable(OV_Control control) {
    (void)control;
    return 0;
}

void OV_SetControlEnable(OV_Control control, int enable) {
    (void)control;
    (void)enable;
}

void OV_InvalControl(OV_Control control) {
    (void)control;
}

void OV_SetControlDrawImmediate(OV_Control control, int flag) {
    (void)control;
    (void)flag;
}

int OV_GetControlDrawImmediate(OV_Control control) {
    (void)control;
    return 0;
}

int OV_GetControlExtraData(OV_Control control) {
    (void)control;
    return 0;
}

void OV_SetControlExtraData(OV_Control control, int data) {
    (void)control;
    (void)data;
}

void OV_SetControlHitFunction(OV_Control control, OV_ControlHitFunction function) {
    (void)control;
    (void)function;
}

void OV_SetKeyControl(OV_Control control) {
    (void)control;
}

OV_Control OV_GetKeyControl(OV_Dialog dialog) {
    (void)dialog;
    return nullptr;
}

int OV_TrackMouseDown(OV_Control control, int* x, int* y) {
    (void)control;
    (void)x;
    (void)y;
    return 0;
}

void OV_SetControlTitle(OV_Control control, const char* title) {
    (void)control;
    (void)title;
}

int OV_GetControlTitleSize(OV_Control control) {
    (void)control;
    return 0;
}

void OV_GetControlTitle(OV_Control control, char* buffer, int* size) {
    (void)control;
    (void)buffer;
    (void)size;
}

int OV_GetControlValue(OV_Control control) {
    (void)control;
    return 0;
}

void OV_SetControlValue(OV_Control control, int value) {
    (void)control;
    (void)value;
}

int OV_GetControlMax(OV_Control control) {
    (void)control;
    return 0;
}

void OV_SetControlMax(OV_Control control, int max) {
    (void)control;
    (void)max;
}

int OV_GetControlImageID(OV_Control control) {
    (void)control;
    return 0;
}

void OV_SetControlImageID(OV_Control control, int id) {
    (void)control;
    (void)id;
}

void OV_GetPushButtonLayout(OV_Control control, int* alignment, int* placement) {
    (void)control;
    (void)alignment;
    (void)placement;
}

void OV_SetPushButtonLayout(OV_Control control, int alignment, int placement) {
    (void)control;
    (void)alignment;
    (void)placement;
}

void OV_SetEditTextString(OV_Control control, const char* text) {
    (void)control;
    (void)text;
}

int OV_GetEditTextStringSize(OV_Control control) {
    (void)control;
    return 0;
}

void OV_GetEditTextString(OV_Control control, char* buffer, int* size) {
    (void)control;
    (void)buffer;
    (void)size;
}

void OV_SetEditTextSelection(OV_Control control, int start, int end) {
    (void)control;
    (void)start;
    (void)end;
}

void OV_GetEditTextSelection(OV_Control control, int* start, int* end) {
    (void)control;
    (void)start;
    (void)end;
}

void OV_SetEditTextFilter(OV_Control control, int kind, OV_EditTextFilterFunction function) {
    (void)control;
    (void)kind;
    (void)function;
}

void OV_GetColorButtonColor(OV_Control control, int* red, int* green, int* blue, int* alpha) {
    (void)control;
    for (int* component : {red, green, blue, alpha})
        if (component != nullptr) *component = 0;
}

void OV_SetColorButtonColor(OV_Control control, int red, int green, int blue, int alpha) {
    (void)control;
    (void)red;
    (void)green;
    (void)blue;
    (void)alpha;
}

int OV_CountListItems(OV_Control control) {
    (void)control;
    return 0;
}

void OV_InsertListItem(OV_Control control, int n, const char* text) {
    (void)control;
    (void)n;
    (void)text;
}

void OV_RemoveListItem(OV_Control control, int n) {
    (void)control;
    (void)n;
}

void OV_SetListString(OV_Control control, int n, const char* text) {
    (void)control;
    (void)n;
    (void)text;
}

int OV_GetListStringSize(OV_Control control, int n) {
    (void)control;
    (void)n;
    return 0;
}

void OV_GetListString(OV_Control control, int n, char* buffer, int* size) {
    (void)control;
    (void)n;
    (void)buffer;
    (void)size;
}

void OV_SetListItemStyle(OV_Control control, int n, int style) {
    (void)control;
    (void)n;
    (void)style;
}

int OV_GetListItemStyle(OV_Control control, int n) {
    (void)control;
    (void)n;
    return 0;
}

int OV_GetListSelectedItem(OV_Control control) {
    (void)control;
    return -1;
}

void OV_SelectListItem(OV_Control control, int n, int select) {
    (void)control;
    (void)n;
    (void)select;
}

int OV_IsListItemSelected(OV_Control control, int n) {
    (void)control;
    (void)n;
    return 0;
}

void OV_SetListFlags(OV_Control control, int flags) {
    (void)control;
    (void)flags;
}

int OV_GetListFlags(OV_Control control) {
    (void)control;
    return 0;
}

void OV_SetListDoubleClickFunction(OV_Control control, OV_ListDoubleClickFunction function) {
    (void)control;
    (void)function;
}

void OV_SetListReorderFunction(OV_Control control, OV_ListReorderFunction function) {
    (void)control;
    (void)function;
}

int OV_GetNumTabPanels(OV_Control control) {
    (void)control;
    return 0;
}

int OV_GetCurrentTabPanel(OV_Control control) {
    (void)control;
    return 0;
}

void OV_SetCurrentTabPanel(OV_Control control, int n) {
    (void)control;
    (void)n;
}

void OV_SetUserControlDraw(OV_Control control, OV_UserControlDrawFunction function) {
    (void)control;
    (void)function;
}

void OV_SetUserControlClick(OV_Control control, OV_UserControlClickFunction function) {
    (void)control;
    (void)function;
}

void OV_SetUserControlMouseMoved(OV_Control control, OV_UserControlMouseMovedFunction function) {
    (void)control;
    (void)function;
}

}  // extern "C"
