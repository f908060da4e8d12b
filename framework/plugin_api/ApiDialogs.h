// The dialog class behind a plug-in's dialog handle, for the control, drawing and OpenGL functions.
#pragma once

#include "framework/app/FWModalDialog.h"
#include "framework/plugin_api/OVInterface.h"
#include "framework/tarvik/FS_Path.h"

#include <cstdint>
#include <map>

class FWView;

// A modal dialog built from a plug-in's layout resource that calls the plug-in back: for control hits, presses
// outside the controls, keys, and the question whether it may close with OK. Every callback runs with the home
// directory registered when the dialog was made, that of the plug-in that made it.
class OV_ModalDialog final : public FWModalDialog {
public:
    OV_ModalDialog();
    ~OV_ModalDialog() override;

    bool Validate(FWView* view) override;
    bool MouseDown(const FWEvent& event) override;
    bool HandleControlHit(FWView* view) override;
    bool HandleControlTracking(FWView* view, const FWEvent& event) override;
    bool KeyHook(const FWEvent& event) override;

    // Ends the modal run; with OK only when the validate callback agrees (none counts as yes).
    void Stop(bool ok);
    bool AskValidate();

    std::map<FWView*, OV_ControlHitFunction> hitCallbacks;
    std::map<FWView*, OV_ListDoubleClickFunction> doubleClickCallbacks;
    std::map<FWView*, OV_ListReorderFunction> reorderCallbacks;
    std::map<FWView*, int32_t> extraData;
    int32_t dialogExtraData = 0;
    OV_DialogHitFunction dialogHit = nullptr;
    OV_DialogValidateFunction validate = nullptr;
    OV_DialogKeyFilterFunction keyFilter = nullptr;
    const FS_Path* home;

private:
    void CallHit(FWView* view);
};

OV_ModalDialog* Api_Dialog(OV_Dialog dialog);
OV_Dialog Api_DialogHandle(OV_ModalDialog* dialog);
FWView* Api_View(OV_Control control);
OV_Control Api_ControlHandle(FWView* view);
// The plug-in dialog a control lies in, or null.
OV_ModalDialog* Api_DialogOfView(FWView* view);
