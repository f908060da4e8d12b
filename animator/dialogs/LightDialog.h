// The light's object dialog (401): one modeless window that shows the current light and writes every
// edit back into it as one undo step, followed by the change notifications the views redraw on.
#pragma once
#include <cstdint>

#include "animator/dialogs/OVDialog.h"
#include "animator/scene/NodeHeader.h"

class DFWDialogLight : public OVDialog {
public:
    DFWDialogLight();

    void SetCurrentLight(NodeHeader* light);
    NodeHeader* CurrentLight() const { return light; }
    void LoadFromLight();
    void ShowTypeControls();
    void ShowShadowPanel();
    void ShowDraggedValue(NodeHeader* element, int32_t code, const double* value);
    void MarkDistanceStale() { distanceStale = true; }

    // A roll drag: phase 0 starts, 1 moves, 2 ends (one undo step); degrees is the dragged roll.
    void TrackRoll(int32_t phase, double degrees);

    // The shadow method pop-up's choice (0 or 1).
    void ChangeShadowMethod(int16_t method);

    bool HandleControlHit(FWView* view) override;   // check boxes and pop-ups
    void ControlHit(FWView* view) override;          // typed numbers
    void DrawUserItem(FWDrawContext&, FWView*) override {}

private:
    bool EditChannel(int32_t viewId, int32_t channelId, int32_t kind);
    bool EditCone(int32_t viewId, int32_t channelId);
    bool EditByte(int32_t viewId, int32_t fieldId, uint8_t& byte);
    bool EditWordBit(int32_t viewId, int32_t fieldId, int32_t& word, int32_t bit);
    bool EditShadowRequiringByte(int32_t viewId, int32_t fieldId, uint8_t& byte);
    bool EditMethodOneValue(int32_t viewId);
    void AfterHit(bool redraw);
    void ShowDistance();
    bool EditPlacement(int32_t viewId);

    struct RollDrag {
        bool active = false;
        double position[3] = {}, target[3] = {};
        double savedRoll = 0;
    } roll;

    NodeHeader* light = nullptr;
    bool distanceStale = false;
};

// The dialog module: created hidden at start-up with no light current.
void LightDialog_Create();
void LightDialog_Destroy();
void LightDialog_Hide();
void LightDialog_HideForDelete();
void Light_ShowDialog(NodeHeader* light);
void LightDialog_SetCurrent(NodeHeader* light);
bool LightDialog_IsCurrent(const NodeHeader* element);
NodeHeader* LightDialog_GetCurrent();
void LightDialog_ClearCurrent();
void LightDialog_Refresh();
void LightDialog_UpdateTitle();
void LightDialog_MarkDistanceStale();
void LightDialog_ShowDraggedValue(NodeHeader* element, int32_t code, const double* value);
DFWDialogLight* LightDialog_Get();   // null when it could not be built
// Joins the object dialog registry under 401.
void LightDialog_Register();
