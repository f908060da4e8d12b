// Dialog controls of the plug-in interface. Finding controls and their common properties (id, bounds,
// visibility, enabling, extra data, hit callbacks) are built; the kind-specific features (titles, values, edit
// texts, colour buttons, list boxes, tab panels, push-button layout, user controls, mouse tracking) are not yet:
// their setters do nothing and their getters answer 0 (-1 where a null control answers -1).
#include "framework/plugin_api/ApiDialogs.h"
#include "framework/plugin_api/OVInterface.h"

#include "framework/app/FWView.h"
#include "framework/app/FWViewMngr.h"

#include <vector>

#include <initializer_list>

namespace {

// Every view of the tree in pre-order (a view, then its children first to last), with an explicit stack, until
// the visit answers true.
template <typename Visit>
void Walk(FWView* root, Visit visit) {
    std::vector<FWView*> stack;
    if (root != nullptr) stack.push_back(root);
    while (!stack.empty()) {
        FWView* view = stack.back();
        stack.pop_back();
        if (visit(view)) return;
        std::vector<FWView*> children;
        for (auto* child = static_cast<FWView*>(view->GetFirstChild()); child != nullptr;
             child = static_cast<FWView*>(child->GetNextSibling()))
            children.push_back(child);
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
}

}  // namespace

extern "C" {

int OV_CountControls(OV_Dialog dialog) {
    if (dialog == nullptr) return 0;
    int count = 0;
    Walk(Api_Dialog(dialog)->GetRootView(), [&](FWView*) { ++count; return false; });
    return count;
}

OV_Control OV_FindControlByIndex(OV_Dialog dialog, int n) {
    if (dialog == nullptr) return nullptr;
    FWView* root = Api_Dialog(dialog)->GetRootView();
    if (n <= 0) return Api_ControlHandle(root);
    int index = 0;
    FWView* found = nullptr;
    Walk(root, [&](FWView* view) {
        if (index++ != n) return false;
        found = view;
        return true;
    });
    return Api_ControlHandle(found);
}

OV_Control OV_FindControlByID(OV_Dialog dialog, int id) {
    if (dialog == nullptr) return nullptr;
    return Api_ControlHandle(Api_Dialog(dialog)->ViewMngr().FindView(id));
}

OV_Dialog OV_GetControlDialog(OV_Control control) {
    return Api_DialogHandle(Api_DialogOfView(Api_View(control)));
}

int OV_GetControlType(OV_Control control) {
    (void)control;
    return 0;
}

int OV_GetControlID(OV_Control control) {
    return control != nullptr ? Api_View(control)->GetID() : -1;
}

void OV_SetControlID(OV_Control control, int id) {
    if (control != nullptr) Api_View(control)->SetID(id);
}

void OV_GetControlBounds(OV_Control control, OV_Rect* bounds) {
    if (bounds == nullptr) return;
    *bounds = OV_Rect{0, 0, 0, 0};
    if (control == nullptr) return;
    const FWRect r = Api_View(control)->GetBoundsInWindow();
    *bounds = OV_Rect{r.left, r.top, r.right, r.bottom};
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
    return control != nullptr && Api_View(control)->IsVisible() ? 1 : 0;
}

int OV_GetControlEnable(OV_Control control) {
    return control != nullptr && !Api_View(control)->IsDisabled() ? 1 : 0;
}

void OV_SetControlEnable(OV_Control control, int enable) {
    (void)control;
    (void)enable;
}

void OV_InvalControl(OV_Control control) {
    (void)control;
}

void OV_SetControlDrawImmediate(OV_Control control, int flag) {
    if (control != nullptr) Api_View(control)->SetDrawImmediately(flag != 0);
}

int OV_GetControlDrawImmediate(OV_Control control) {
    return control != nullptr && Api_View(control)->GetDrawImmediately() ? 1 : 0;
}

int OV_GetControlExtraData(OV_Control control) {
    OV_ModalDialog* dialog = Api_DialogOfView(Api_View(control));
    if (dialog == nullptr) return 0;
    auto found = dialog->extraData.find(Api_View(control));
    return found != dialog->extraData.end() ? found->second : 0;
}

void OV_SetControlExtraData(OV_Control control, int data) {
    OV_ModalDialog* dialog = Api_DialogOfView(Api_View(control));
    if (dialog == nullptr) return;
    if (data == 0) dialog->extraData.erase(Api_View(control));
    else dialog->extraData[Api_View(control)] = data;
}

void OV_SetControlHitFunction(OV_Control control, OV_ControlHitFunction function) {
    OV_ModalDialog* dialog = Api_DialogOfView(Api_View(control));
    if (dialog == nullptr) return;
    if (function == nullptr) dialog->hitCallbacks.erase(Api_View(control));
    else dialog->hitCallbacks[Api_View(control)] = function;
}

void OV_SetKeyControl(OV_Control control) {
    (void)control;
}

OV_Control OV_GetKeyControl(OV_Dialog dialog) {
    if (dialog == nullptr) return nullptr;
    return Api_ControlHandle(Api_Dialog(dialog)->ViewMngr().GetKeyView());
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
