// Modal dialogs of the plug-in interface: built from a plug-in's layout resource, run modally, and calling the
// plug-in back through the functions it set.
#include "framework/plugin_api/ApiDialogs.h"

#include "framework/app/FWDrawContext.h"
#include "framework/app/FWEvent.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWView.h"
#include "framework/controls/FWUserControl.h"
#include "framework/plugin_api/ApiSupport.h"
#include "framework/tarvik/Rsrc_Resources.h"

#include <memory>

OV_Context Api_LendContext(FWDrawContext* context);

namespace {

constexpr uint32_t kDialogLayoutType = 0x57494E54;   // 'WINT'

void DeleteDialog(void* object) { delete static_cast<OV_ModalDialog*>(object); }

// Makes the file current for the scope's life and puts back the one current before.
class CurrentResourceFile {
public:
    explicit CurrentResourceFile(int32_t reference) : previous(Rsrc_CurResFile()) { Rsrc_UseResFile(reference); }
    ~CurrentResourceFile() { Rsrc_UseResFile(previous); }
    CurrentResourceFile(const CurrentResourceFile&) = delete;
    CurrentResourceFile& operator=(const CurrentResourceFile&) = delete;

private:
    int32_t previous;
};

struct ResourceFileWord {
    int32_t reference;
};

}  // namespace

OV_ModalDialog* Api_Dialog(OV_Dialog dialog) { return reinterpret_cast<OV_ModalDialog*>(dialog); }
OV_Dialog Api_DialogHandle(OV_ModalDialog* dialog) { return reinterpret_cast<OV_Dialog>(dialog); }
FWView* Api_View(OV_Control control) { return reinterpret_cast<FWView*>(control); }
OV_Control Api_ControlHandle(FWView* view) { return reinterpret_cast<OV_Control>(view); }

OV_ModalDialog* Api_DialogOfView(FWView* view) {
    if (view == nullptr || view->GetWindow() == nullptr) return nullptr;
    return dynamic_cast<OV_ModalDialog*>(view->GetWindow());
}

// --- The dialog ---------------------------------------------------------------------------------------------------

OV_ModalDialog::OV_ModalDialog() : FWModalDialog(FWRect(50, 50, 100, 100)), home(Api_GetHomeDirectoryRef()) {}

OV_ModalDialog::~OV_ModalDialog() {
    hitCallbacks.clear();
    doubleClickCallbacks.clear();
    reorderCallbacks.clear();
    extraData.clear();
}

bool OV_ModalDialog::AskValidate() {
    if (validate == nullptr) return true;
    Api_HomeDirectoryScope scope(home);
    return validate(Api_DialogHandle(this)) != 0;
}

bool OV_ModalDialog::Validate(FWView*) { return AskValidate(); }

// The modal loop waits for events: it is woken to see that the run has ended.
void OV_ModalDialog::Stop(bool ok) {
    if (ok && !AskValidate()) return;
    EndModal(ok);
    if (FWEventDispatcher* dispatcher = FW_GetEventDispatcher()) dispatcher->PostWake();
}

bool OV_ModalDialog::MouseDown(const FWEvent&) {
    if (dialogHit == nullptr) return false;
    Api_HomeDirectoryScope scope(home);
    dialogHit(Api_DialogHandle(this));
    return true;
}

void OV_ModalDialog::CallHit(FWView* view) {
    auto found = hitCallbacks.find(view);
    if (found == hitCallbacks.end()) return;
    Api_HomeDirectoryScope scope(home);
    FWDrawContext context(static_cast<FWWindow*>(this));
    found->second(Api_ControlHandle(view), Api_LendContext(&context));
}

bool OV_ModalDialog::HandleControlHit(FWView* view) {
    const bool handled = FWModalDialog::HandleControlHit(view);
    if (hitCallbacks.count(view) == 0) return handled;
    CallHit(view);
    return true;
}

bool OV_ModalDialog::HandleControlTracking(FWView* view, const FWEvent& event) {
    const bool handled = FWModalDialog::HandleControlTracking(view, event);
    if (view != nullptr && hitCallbacks.count(view) != 0) {
        CallHit(view);
        return true;
    }
    return handled;
}

// Every key press goes to the plug-in's filter first; a nonzero answer ends the key's handling.
bool OV_ModalDialog::KeyHook(const FWEvent& event) {
    if (keyFilter == nullptr) return false;
    if (event.type != kFWKeyDownEvent && event.type != kFWAutoKeyEvent) return false;
    Api_HomeDirectoryScope scope(home);
    const int character = int(int8_t(event.GetCharCode()));
    return keyFilter(Api_DialogHandle(this), character, Api_ConvertModifiers(event.modifiers)) != 0;
}

// --- The functions ------------------------------------------------------------------------------------------------

extern "C" {

OV_Dialog OV_MakeDialog(OV_ResourceFile file, int layoutId) {
    if (file == nullptr) return nullptr;
    try {
        CurrentResourceFile current(reinterpret_cast<ResourceFileWord*>(file)->reference);
        Rsrc_Handle layout = Rsrc_GetResource(kDialogLayoutType, int16_t(layoutId));
        if (layout == nullptr) return nullptr;
        Rsrc_ReleaseResource(layout);
        auto dialog = std::make_unique<OV_ModalDialog>();
        if (!dialog->Open(nullptr, layoutId)) return nullptr;
        Api_RememberObject(dialog.get(), DeleteDialog);
        return Api_DialogHandle(dialog.release());
    } catch (...) {
        return nullptr;
    }
}

void OV_SetDialogTitle(OV_Dialog dialog, const char* title) {
    if (dialog == nullptr || title == nullptr) return;
    Api_Dialog(dialog)->SetTitle(OV_TempString(title), false);
}

void OV_MoveDialog(OV_Dialog dialog, int x, int y) {
    if (dialog != nullptr) Api_Dialog(dialog)->MoveTo(x, y);
}

void OV_GetDialogPosition(OV_Dialog dialog, int* x, int* y) {
    if (dialog == nullptr || x == nullptr || y == nullptr) return;
    int32_t h = 0, v = 0;
    Api_Dialog(dialog)->GetPosition(h, v);
    *x = h;
    *y = v;
}

void OV_GetDialogSize(OV_Dialog dialog, int* width, int* height) {
    if (dialog == nullptr || width == nullptr || height == nullptr) return;
    const FWRect& client = Api_Dialog(dialog)->FWWindow::GetClientRect();
    *width = client.Width();
    *height = client.Height();
}

void OV_SetDialogSize(OV_Dialog dialog, int width, int height) {
    if (dialog != nullptr) Api_Dialog(dialog)->SetSize(int16_t(width), int16_t(height));
}

void OV_GetDialogFrameOffset(OV_Dialog dialog, int* horizontal, int* vertical) {
    int h = 0, v = 0;
    if (dialog != nullptr) {
        h = Api_Dialog(dialog)->GetBorderWidth();
        v = Api_Dialog(dialog)->GetTitleHeight();
    }
    if (horizontal != nullptr) *horizontal = h;
    if (vertical != nullptr) *vertical = v;
}

int OV_GetDialogExtraData(OV_Dialog dialog) { return dialog != nullptr ? Api_Dialog(dialog)->dialogExtraData : 0; }

void OV_SetDialogExtraData(OV_Dialog dialog, int data) {
    if (dialog != nullptr) Api_Dialog(dialog)->dialogExtraData = data;
}

int OV_ExecuteDialog(OV_Dialog dialog) {
    if (dialog == nullptr) return 0;
    OV_ModalDialog* modal = Api_Dialog(dialog);
    modal->Show();
    return modal->RunModal() ? 1 : 0;
}

void OV_StopDialog(OV_Dialog dialog, int ok) {
    if (dialog != nullptr) Api_Dialog(dialog)->Stop(ok != 0);
}

void OV_SetDialogHitFunction(OV_Dialog dialog, OV_DialogHitFunction function) {
    if (dialog != nullptr) Api_Dialog(dialog)->dialogHit = function;
}

void OV_SetDialogValidateFunction(OV_Dialog dialog, OV_DialogValidateFunction function) {
    if (dialog != nullptr) Api_Dialog(dialog)->validate = function;
}

void OV_SetDialogKeyFilterFunction(OV_Dialog dialog, OV_DialogKeyFilterFunction function) {
    if (dialog != nullptr) Api_Dialog(dialog)->keyFilter = function;
}

// There is no movie toolbox on this platform to give a window port.
int OV_DialogToWindowPtr(OV_Dialog dialog, void** port) {
    if (dialog == nullptr || port == nullptr) return -1;
    return -2;
}

}  // extern "C"
