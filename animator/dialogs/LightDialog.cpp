// The light dialog: loading its controls from the current light and the edits of its controls.
#include "animator/dialogs/LightDialog.h"

#include <cmath>

#include "animator/dialogs/DialogControls.h"
#include "animator/dialogs/ObjectDialogs.h"
#include "animator/kinds/light/LightKind.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelAutoKey.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementValues.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/UndoJournal.h"
#include "animator/scene/UndoSettingsRecords.h"
#include "framework/app/FWView.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/EditText.h"
#include "framework/controls/Popup.h"
#include "util/StringLists.h"

namespace {

constexpr int32_t kDialogId = 401;
constexpr int32_t kLabels = 25105, kTypeTexts = 25504;

// Undo field ids of the option bytes the dialog edits.
constexpr int32_t kFieldShowCone = 25, kFieldCastsShadows = 23, kFieldEffectAShadows = 35,
                  kFieldEffectBShadows = 36, kFieldFalloffOn = 50;

DFWDialogLight* Make() { return new DFWDialogLight; }
void Reload(OVDialog& d) { static_cast<DFWDialogLight&>(d).LoadFromLight(); }

ObjDlgSlot gSlot{kDialogId, 1, Reload};

DFWDialogLight* Dialog() { return static_cast<DFWDialogLight*>(gSlot.dialog); }

double Current(NodeHeader* light, int32_t id) {
    double v = 0;
    Chan_GetCurrentValue(Chan_Find(Elem_GetChannels(light), id), kValueDouble, &v);
    return v;
}

double Distance(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void PostRedraw() {
    Notify_Post(4, 0, 0x7fffff00);
    Notify_Post(7, 0, 0x7ffff000);
    Notify_Post(1, 0, 0x7fffff00);
}

}  // namespace

DFWDialogLight::DFWDialogLight() : OVDialog(kDialogId, false) { StoreInitialFrame(); }

void DFWDialogLight::SetCurrentLight(NodeHeader* newLight) {
    // An edit still waiting belongs to the light that was current.
    Dlg_FlushPendingChanges();
    light = newLight;
}

void DFWDialogLight::ShowTypeControls() {
    LightElementRecord* l = Light_AsRecord(light);
    if (!l) return;
    const int16_t type = l->lightType;
    const bool ruleA = l->castsShadows || l->image.enabled;
    bool s47 = true, s33 = true, s35 = false, s34 = ruleA, s36 = false;
    int32_t titleItem = 2;
    if (type == 2) s47 = s33 = false;
    else if (type == 4) s34 = false;
    else if (type != 1 && type != 3 && type != 6) {
        s35 = s34 = s36 = true;
        titleItem = 1;
    }
    Dlg_ShowView(this, 47, s47);
    Dlg_ShowView(this, 33, s33);
    Dlg_ShowView(this, 35, s35);
    Dlg_ShowView(this, 34, s34);
    Dlg_ShowView(this, 36, s36);
    if (s34) {
        FWStr<255> title;
        MacRes_GetString(title, kTypeTexts, titleItem);
        Dlg_SetEditTextTitle(this, 34, title, nullptr);
    }
}

void DFWDialogLight::ShowShadowPanel() {
    if (const LightElementRecord* l = Light_AsRecord(light))
        if (l->shadow.method == 0 || l->shadow.method == 1) Dlg_SetGroupPanel(this, 62, l->shadow.method);
}

void DFWDialogLight::ShowDistance() {
    double position[3], target[3], roll = 0;
    Light_GetAimChannels(light, position, target, &roll);
    Ctl_SetEditTextReal(this, 26, float(Distance(position, target)), nullptr);
    distanceStale = false;
}

void DFWDialogLight::LoadFromLight() {
    LightElementRecord* l = Light_AsRecord(light);
    if (!l) return;
    ShowTypeControls();
    Ctl_SetPopup(this, 3, l->lightType - 1, nullptr);
    Ctl_SetCheckBox(this, 4, l->showCone, nullptr);
    double position[3], target[3], roll = 0;
    Light_GetAimChannels(light, position, target, &roll);
    for (int k = 0; k < 3; ++k) {
        Ctl_SetEditTextReal(this, 13 + k, float(position[k]), nullptr);
        Ctl_SetEditTextReal(this, 18 + k, float(target[k]), nullptr);
    }
    ShowDistance();
    Ctl_SetCheckBox(this, 47, l->falloffOn, nullptr);
    Ctl_SetEditTextReal(this, 31, float(Current(light, 2040)), nullptr);
    Ctl_SetEditTextReal(this, 33, float(Current(light, 2020)), nullptr);
    Ctl_SetEditTextReal(this, 35, float(Current(light, 2000)), nullptr);
    Ctl_SetEditTextReal(this, 34, float(Current(light, 2010)), nullptr);
    Ctl_SetEditTextReal(this, 36, float(Current(light, 2030)), nullptr);
    Ctl_SetCheckBox(this, 60, l->castsShadows, nullptr);
    Ctl_SetPopup(this, 61, l->shadow.method, nullptr);
    ShowShadowPanel();
    Ctl_SetCheckBox(this, 64, l->shadow.optionWord0 & 1, nullptr);
    Ctl_SetCheckBox(this, 65, l->shadow.secondWord0 & 1, nullptr);
    Ctl_SetCheckBox(this, 78, l->shadow.optionWord1 & 1, nullptr);
    Ctl_SetCheckBox(this, 81, (l->shadow.optionWord1 >> 1) & 1, nullptr);
    Ctl_SetCheckBox(this, 84, (l->shadow.optionWord1 >> 2) & 1, nullptr);
    Ctl_SetEditTextInteger(this, 83, l->shadow.count, nullptr);
    Ctl_SetCheckBox(this, 95, l->effectAShadows, nullptr);
    Ctl_SetCheckBox(this, 113, l->effectBShadows, nullptr);
    InvalidateRect(nullptr);
}

void DFWDialogLight::ShowDraggedValue(NodeHeader* element, int32_t code, const double* value) {
    if (!IsShown() || !element || element != light || !value) return;
    double position[3], target[3], roll = 0;
    Light_GetAimChannels(light, position, target, &roll);
    switch (code) {
    case 1:
        for (int k = 0; k < 3; ++k) Ctl_SetEditTextReal(this, 13 + k, float(value[k]), nullptr);
        Ctl_SetEditTextReal(this, 26, float(Distance(value, target)), nullptr);
        break;
    case 2:
        for (int k = 0; k < 3; ++k) Ctl_SetEditTextReal(this, 18 + k, float(value[k]), nullptr);
        Ctl_SetEditTextReal(this, 26, float(Distance(position, value)), nullptr);
        break;
    case 3: Ctl_SetEditTextReal(this, 25, float(*value), nullptr); break;
    case 41: Ctl_SetEditTextReal(this, 35, float(*value), nullptr); break;
    case 42: Ctl_SetEditTextReal(this, 34, float(*value), nullptr); break;
    default: break;
    }
}

bool DFWDialogLight::EditChannel(int32_t viewId, int32_t channelId, int32_t kind) {
    double v = Current(light, channelId);
    if (!Dlg_ReadEditTextNumber(this, viewId, kind, &v)) return false;
    Undo_BeginStep();
    if (ChannelRecord* c = Chan_Find(Elem_GetChannels(light), channelId)) Elem_SetChannelValue(c, kValueDouble, &v, 0);
    Undo_EndStep();
    return true;
}

bool DFWDialogLight::EditCone(int32_t viewId, int32_t channelId) {
    // A shadow map cannot cover a half space: with shadows the cone stays below 180 degrees.
    const bool shadows = Light_CastsShadows(light);
    const double upper = shadows ? double(179.99f) : 360.0;
    FWStr<255> label;
    MacRes_GetString(label, kLabels, shadows ? 6 : 8);
    double v = Current(light, channelId);
    if (!Dlg_ReadEditTextNumberInRange(this, viewId, kNumberReal, &v, 0, upper, shadows ? 30 : 45, label)) return false;
    Undo_BeginStep();
    if (ChannelRecord* c = Chan_Find(Elem_GetChannels(light), channelId)) Elem_SetChannelValue(c, kValueDouble, &v, 0);
    Undo_EndStep();
    return true;
}

bool DFWDialogLight::EditByte(int32_t viewId, int32_t fieldId, uint8_t& byte) {
    const uint8_t value = Ctl_GetCheckBox(this, viewId) ? 1 : 0;
    if (value == byte) return false;
    Undo_BeginStep();
    Undo_RecordElementField(light, fieldId, 1, &byte);
    byte = value;
    Undo_EndStep();
    return true;
}

bool DFWDialogLight::EditWordBit(int32_t viewId, int32_t fieldId, int32_t& word, int32_t bit) {
    const int32_t mask = int32_t(1u << bit);
    const int32_t value = Ctl_GetCheckBox(this, viewId) ? (word | mask) : (word & ~mask);
    if (value == word) return false;
    Undo_BeginStep();
    Undo_RecordElementField(light, fieldId, 4, &word);
    word = value;
    Undo_EndStep();
    return true;
}

bool DFWDialogLight::EditShadowRequiringByte(int32_t viewId, int32_t fieldId, uint8_t& byte) {
    const uint8_t value = Ctl_GetCheckBox(this, viewId) ? 1 : 0;
    if (value == byte) return false;
    Undo_BeginStep();
    Undo_RecordElementField(light, fieldId, 1, &byte);
    byte = value;
    if (value) {
        Light_EnableShadows(light);
        Ctl_SetCheckBox(this, 60, Light_CastsShadows(light), nullptr);
    }
    Undo_EndStep();
    return true;
}

// Fields 79, 82 and 83 are values of the second shadow method: entering one switches its option on.
bool DFWDialogLight::EditMethodOneValue(int32_t viewId) {
    LightElementRecord* l = Light_AsRecord(light);
    const int32_t bit = viewId == 79 ? 1 : 2;
    bool changed = false;
    if (viewId == 83) {
        double v = l->shadow.count;
        if (!Dlg_ReadEditTextNumber(this, 83, kNumberNonNegative, &v)) return false;
        const int32_t count = int32_t(std::max(-32760.0, std::min(32760.0, std::floor(v))));
        Undo_BeginStep();
        Undo_RecordElementField(light, kFieldLightShadowCount, 4, &l->shadow.count);
        if (!(l->shadow.optionWord1 & bit)) Undo_RecordElementField(light, kFieldLightShadowWord, 4, &l->shadow.optionWord1);
        l->shadow.count = count;
        Undo_EndStep();
        changed = true;
    } else {
        const int32_t channelId = viewId == 79 ? 4090 : 4100;
        double v = Current(light, channelId);
        if (!Dlg_ReadEditTextNumber(this, viewId, kNumberNonNegative, &v)) return false;
        Undo_BeginStep();
        if (ChannelRecord* c = Chan_Find(Elem_GetChannels(light), channelId)) Elem_SetChannelValue(c, kValueDouble, &v, 0);
        if (!(l->shadow.optionWord1 & bit)) Undo_RecordElementField(light, kFieldLightShadowWord, 4, &l->shadow.optionWord1);
        Undo_EndStep();
        changed = true;
    }
    l->shadow.optionWord1 |= bit;
    Ctl_SetCheckBox(this, bit == 1 ? 78 : 81, true, nullptr);
    return changed;
}

// Position (13-15), target (18-20), roll (25) and distance (26); the position never moves for a distance.
bool DFWDialogLight::EditPlacement(int32_t viewId) {
    double position[3], target[3], r = 0;
    Light_GetAimChannels(light, position, target, &r);
    bool changed = false;
    if (viewId >= 13 && viewId <= 15) {
        double v = position[viewId - 13];
        if (!Dlg_ReadEditTextNumber(this, viewId, kNumberReal, &v)) return false;
        position[viewId - 13] = v;
        Undo_BeginStep();
        Elem_SetPosition(light, position, 1 << (viewId - 13), 0);
        Undo_EndStep();
        changed = true;
    } else if (viewId >= 18 && viewId <= 20) {
        double v = target[viewId - 18];
        if (!Dlg_ReadEditTextNumber(this, viewId, kNumberReal, &v)) return false;
        target[viewId - 18] = v;
        Undo_BeginStep();
        Elem_SetRotation(light, target, 1 << (viewId - 18), 0);
        Undo_EndStep();
        changed = true;
    } else if (viewId == 25) {
        return EditChannel(25, 1110, kNumberReal);
    } else if (viewId == 26) {
        double d = Distance(position, target);
        double n = d;
        if (!Dlg_ReadEditTextNumber(this, 26, kNumberNonNegative, &n)) return false;
        // Neither length may be zero: the target would fall onto the position or the scale divide by 0.
        if (n == 0) n = 0.00001;
        if (d == 0) d = 0.00001;
        for (int k = 0; k < 3; ++k) target[k] = position[k] + (n / d) * (target[k] - position[k]);
        Undo_BeginStep();
        Elem_SetRotation(light, target, 7, 0);
        Undo_EndStep();
        changed = true;
    }
    if (changed) {
        Light_GetAimChannels(light, position, target, &r);
        for (int k = 0; k < 3; ++k) Ctl_SetEditTextReal(this, 18 + k, float(target[k]), nullptr);
        ShowDistance();
    }
    return changed;
}

void DFWDialogLight::TrackRoll(int32_t phase, double degrees) {
    if (!light) return;
    ChannelRecord* channel = Chan_Find(Elem_GetChannels(light), 1110);
    if (phase == 0) {
        Light_GetAimChannels(light, roll.position, roll.target, &roll.savedRoll);
        roll.savedRoll = Current(light, 1110);
        roll.active = true;
        return;
    }
    if (!roll.active || !channel) return;
    if (phase == 1) {
        Chan_SetStaticValue(channel, kValueDouble, &degrees);
        Light_UpdateOrientation(light, roll.position, roll.target, degrees);
    } else {
        // The drag wrote the roll without undo: the old roll goes back first, so that the step records
        // the roll from before the drag and undo restores it.
        Chan_SetStaticValue(channel, kValueDouble, &roll.savedRoll);
        Undo_BeginStep();
        Elem_SetChannelValue(channel, kValueDouble, &degrees, 0);
        Undo_EndStep();
        Light_UpdateOrientationFromChannels(light);
        roll.active = false;
    }
    Ctl_SetEditTextReal(this, 25, float(degrees), nullptr);
}

void DFWDialogLight::ChangeShadowMethod(int16_t method) {
    LightElementRecord* l = Light_AsRecord(light);
    if (!l || method == l->shadow.method || (method != 0 && method != 1)) return;
    Undo_BeginStep();
    Undo_RecordElementField(light, kFieldLightShadowMethod, 2, &l->shadow.method);
    Light_EnableShadows(light);
    Ctl_SetCheckBox(this, 60, l->castsShadows, nullptr);
    // The reset below overwrites the chosen method's words: they go into the step first, so that undo
    // gives them back. Undo replays the step last record first, while the light still has the new
    // method, so ids 202 and 203 land in the new method's words before id 200 restores the old method.
    Undo_RecordElementField(light, kFieldLightShadowWord, 4, method == 1 ? &l->shadow.optionWord1 : &l->shadow.optionWord0);
    Undo_RecordElementField(light, kFieldLightShadowSecond, 4, method == 1 ? &l->shadow.secondWord1 : &l->shadow.secondWord0);
    Undo_RecordElementField(light, kFieldLightShadowCount, 4, &l->shadow.count);
    Undo_EndStep();
    Light_SetShadowMethod(light, method);
    AfterHit(true);
    Notify_PostTimeChanged(0);
    ShowShadowPanel();
}

void DFWDialogLight::AfterHit(bool redraw) {
    if (redraw) PostRedraw();
}

bool DFWDialogLight::HandleControlHit(FWView* view) {
    LightElementRecord* l = Light_AsRecord(light);
    if (!l || !view) return true;
    bool redraw = false;
    switch (view->GetID()) {
    case 3: {
        const int16_t type = int16_t(Ctl_GetPopup(this, 3) + 1);
        if (type == l->lightType) break;
        Undo_BeginStep();
        Undo_RecordElementField(light, kFieldLightType, 2, &l->lightType);
        Light_SetType(light, type);
        Undo_EndStep();
        ShowTypeControls();
        Notify_PostTimeChanged(0);
        redraw = true;
        break;
    }
    case 4: redraw = EditByte(4, kFieldShowCone, l->showCone); break;
    case 47: redraw = EditByte(47, kFieldFalloffOn, l->falloffOn); break;
    case 60:
        if (EditByte(60, kFieldCastsShadows, l->castsShadows)) {
            redraw = true;
            Notify_PostTimeChanged(0);
        }
        break;
    case 61: ChangeShadowMethod(int16_t(Ctl_GetPopup(this, 61))); break;
    case 64: EditWordBit(64, kFieldLightShadowWord, l->shadow.optionWord0, 0); break;
    case 65: EditWordBit(65, kFieldLightShadowSecond, l->shadow.secondWord0, 0); break;
    case 78: EditWordBit(78, kFieldLightShadowWord, l->shadow.optionWord1, 0); break;
    case 81: EditWordBit(81, kFieldLightShadowWord, l->shadow.optionWord1, 1); break;
    case 84: EditWordBit(84, kFieldLightShadowWord, l->shadow.optionWord1, 2); break;
    case 95: EditShadowRequiringByte(95, kFieldEffectAShadows, l->effectAShadows); break;
    case 113: EditShadowRequiringByte(113, kFieldEffectBShadows, l->effectBShadows); break;
    default: return false;
    }
    AfterHit(redraw);
    return true;
}

void DFWDialogLight::ControlHit(FWView* view) {
    if (!light || !view) return;
    const int32_t id = view->GetID();
    switch (id) {
    case 31: EditChannel(31, 2040, kNumberReal); break;
    case 32: EditChannel(32, 2170, kNumberReal); break;
    case 33: EditChannel(33, 2020, kNumberReal); break;
    case 36: EditChannel(36, 2030, kNumberReal); break;
    case 34: EditCone(34, 2010); break;
    case 35: EditCone(35, 2000); break;
    case 13:
    case 14:
    case 15:
    case 18:
    case 19:
    case 20:
    case 25:
    case 26: EditPlacement(id); break;
    case 79:
    case 82:
    case 83: EditMethodOneValue(id); break;
    default: HandleControlHit(view); break;
    }
}

// ---- The module ---------------------------------------------------------------------------------------

void LightDialog_Create() { ObjDlgSlot_Create(gSlot, [] { return static_cast<OVDialog*>(Make()); }); }
void LightDialog_Destroy() { ObjDlgSlot_Delete(gSlot); }
void LightDialog_Hide() {
    if (Dialog()) Dialog()->SetCurrentLight(nullptr);
    ObjDlgSlot_Hide(gSlot);
}
void LightDialog_HideForDelete() { LightDialog_Hide(); }
void LightDialog_SetCurrent(NodeHeader* light) {
    if (Dialog()) Dialog()->SetCurrentLight(light);
    ObjDlgSlot_SetElement(gSlot, light);
}
void Light_ShowDialog(NodeHeader* light) {
    if (Dialog()) Dialog()->SetCurrentLight(light);
    ObjDlgSlot_Show(gSlot, light);
}
bool LightDialog_IsCurrent(const NodeHeader* element) { return ObjDlgSlot_IsElement(gSlot, element); }
NodeHeader* LightDialog_GetCurrent() { return gSlot.element; }
void LightDialog_ClearCurrent() {
    gSlot.element = nullptr;
    if (Dialog()) Dialog()->SetCurrentLight(nullptr);
}
void LightDialog_Refresh() { ObjDlgSlot_Refresh(gSlot); }
void LightDialog_UpdateTitle() { ObjDlgSlot_UpdateTitle(gSlot); }
void LightDialog_MarkDistanceStale() {
    if (Dialog()) Dialog()->MarkDistanceStale();
}
void LightDialog_ShowDraggedValue(NodeHeader* element, int32_t code, const double* value) {
    if (Dialog()) Dialog()->ShowDraggedValue(element, code, value);
}
DFWDialogLight* LightDialog_Get() { return Dialog(); }

void LightDialog_Register() {
    ObjDlgModule m{};
    m.dialogId = kDialogId;
    m.showDialog = Light_ShowDialog;
    m.setDialogElement = LightDialog_SetCurrent;
    m.isDialogElement = LightDialog_IsCurrent;
    m.updateDialogTitle = LightDialog_UpdateTitle;
    m.refreshDialog = LightDialog_Refresh;
    m.redrawDialogPreview = [](bool) { LightDialog_MarkDistanceStale(); };
    m.hideDialogOnDelete = LightDialog_HideForDelete;
    ObjDlg_RegisterModule(m);
}
