// The deformers' modal settings dialogs and their registration with the deformer registry.
#include "animator/deform/dialogs/DeformDialogs.h"

#include <memory>

#include "animator/deform/DeformKernels.h"
#include "framework/app/DiskImage.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWView.h"
#include "framework/controls/EditText.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/RadioButtonSet.h"
#include "util/CountedStrings.h"
#include "util/NumEntry.h"
#include "util/UserFeedback.h"

namespace {

// Reads an edit text into a double through the numeric entry rules: a text still equal to the value's
// own printed form keeps the value exactly; one that does not parse leaves it alone.
void ReadReal(FWViewWindow* window, int32_t id, double* value, int16_t kind) {
    FWStr<255> text;
    Ctl_GetEditText(window, id, &text);
    PStr p[256];
    Str_StringToPascal(text, p, 255);
    if (Num_CheckText(kind, p)) Num_ApplyTextToReal(p, value, kind);
}

}  // namespace

// ---- The shared mechanism ----

DeformFWModal::DeformFWModal(FWDocument* document, int32_t layout) : FWModalDialog(FWRect(0, 0, 100, 100)) {
    if (!Open(document, layout)) throw DeformDialogLayoutX{layout};
    const FWRect frame = GetFrameRect();
    const FWRect placed = GetStandardRect(frame.Width(), frame.Height());
    MoveTo(placed.left, placed.top);
}

DeformFWModal::~DeformFWModal() {
    for (int i = 0; i < iconCount; ++i) DiskImage::Release(icons[i]);
}

void DeformFWModal::AcquireIcons(std::initializer_list<int32_t> ids) {
    for (int32_t id : ids)
        if (iconCount < 4) icons[iconCount++] = DiskImage::Acquire(id, FW_FourCC("cicn"));
}

void DeformFWModal::DrawIcon(FWDrawContext& context, FWView* view, int index) {
    if (index >= 0 && index < iconCount && icons[index] != nullptr) context.DrawImage(icons[index], view->GetBounds(), 0);
}

void DeformFWModal::Redraw(int32_t id) {
    if (FWView* view = ViewMngr().FindView(id)) view->Invalidate();
}

void DeformFWModal::SetUp(DeformDialogRecord& r) {
    record = &r;
    Fill();
    record->changed = 0;
    FWWindow::InvalidateRect(static_cast<const FWRect*>(nullptr));
}

bool DeformFWModal::Validate(FWView*) {
    if (record == nullptr) return true;
    Store();
    record->changed = 1;
    return true;
}

// ---- Bend ----

DeformFWModalBend::DeformFWModalBend(FWDocument* document) : DeformFWModal(document, 8108) { AcquireIcons({8008, 8009}); }

void DeformFWModalBend::Fill() {
    shownMode = Deform_ParamByte(Settings(), deform_param::kBendMode) != 0;
    Ctl_SetCheckBox(this, 3, shownMode, nullptr);
}

void DeformFWModalBend::Store() {
    Deform_SetParamByte(Settings(), deform_param::kBendMode, Ctl_GetCheckBox(this, 3) ? 1 : 0);
}

void DeformFWModalBend::DrawUserItem(FWDrawContext& context, FWView* item) {
    if (item != nullptr && item->GetID() == 4) DrawIcon(context, item, shownMode ? 1 : 0);
}

bool DeformFWModalBend::HandleControlHit(FWView* view) {
    if (view != nullptr && view->GetID() == 3) {
        shownMode = Ctl_GetCheckBox(this, 3);
        Redraw(4);
        return true;
    }
    return DeformFWModal::HandleControlHit(view);
}

// ---- Bulge ----

DeformFWModalBulge::DeformFWModalBulge(FWDocument* document) : DeformFWModal(document, 8103) { AcquireIcons({8006, 8007}); }

void DeformFWModalBulge::Fill() {
    shownMode = Deform_ParamByte(Settings(), deform_param::kBulgeMode) != 0;
    Ctl_SetCheckBox(this, 3, shownMode, nullptr);
}

void DeformFWModalBulge::Store() {
    Deform_SetParamByte(Settings(), deform_param::kBulgeMode, Ctl_GetCheckBox(this, 3) ? 1 : 0);
}

void DeformFWModalBulge::DrawUserItem(FWDrawContext& context, FWView* item) {
    if (item != nullptr && item->GetID() == 4) DrawIcon(context, item, shownMode ? 1 : 0);
}

bool DeformFWModalBulge::HandleControlHit(FWView* view) {
    if (view != nullptr && view->GetID() == 3) {
        shownMode = Ctl_GetCheckBox(this, 3);
        Redraw(4);
        return true;
    }
    return DeformFWModal::HandleControlHit(view);
}

// ---- Taper ----

DeformFWModalTaper::DeformFWModalTaper(FWDocument* document) : DeformFWModal(document, 8102) {
    AcquireIcons({8002, 8003, 8004, 8005});
}

void DeformFWModalTaper::Fill() {
    using namespace deform_param;
    bool in = Deform_ParamByte(Settings(), kTaperEaseIn) != 0, out = Deform_ParamByte(Settings(), kTaperEaseOut) != 0;
    Ctl_SetCheckBox(this, 4, in, nullptr);
    Ctl_SetCheckBox(this, 5, out, nullptr);
    shownIndex = int(in) + 2 * int(out);
}

void DeformFWModalTaper::Store() {
    using namespace deform_param;
    Deform_SetParamByte(Settings(), kTaperEaseIn, Ctl_GetCheckBox(this, 4) ? 1 : 0);
    Deform_SetParamByte(Settings(), kTaperEaseOut, Ctl_GetCheckBox(this, 5) ? 1 : 0);
}

void DeformFWModalTaper::DrawUserItem(FWDrawContext& context, FWView* item) {
    if (item != nullptr && item->GetID() == 6) DrawIcon(context, item, shownIndex);
}

bool DeformFWModalTaper::HandleControlHit(FWView* view) {
    if (view != nullptr && (view->GetID() == 4 || view->GetID() == 5)) {
        shownIndex = int(Ctl_GetCheckBox(this, 4)) + 2 * int(Ctl_GetCheckBox(this, 5));
        Redraw(6);
        return true;
    }
    return DeformFWModal::HandleControlHit(view);
}

// ---- WaveLinear ----

DeformFWModalWaveLinear::DeformFWModalWaveLinear(FWDocument* document) : DeformFWModal(document, 8104) {}

void DeformFWModalWaveLinear::Fill() {
    using namespace deform_param;
    Ctl_SetEditTextReal(this, 3, float(Deform_ParamDouble(Settings(), kWaveLinearWaves)), nullptr);
    Ctl_SetEditTextReal(this, 4, float(Deform_ParamDouble(Settings(), kWaveLinearPhase)), nullptr);
    Ctl_SetRadioButtonSet(this, 6, Deform_ParamInt16(Settings(), kWaveLinearMode) != 0 ? 1 : 0, nullptr);
}

void DeformFWModalWaveLinear::Store() {
    using namespace deform_param;
    double waves = Deform_ParamDouble(Settings(), kWaveLinearWaves), phase = Deform_ParamDouble(Settings(), kWaveLinearPhase);
    ReadReal(this, 3, &waves, 3);
    ReadReal(this, 4, &phase, 4);
    Deform_SetParamDouble(Settings(), kWaveLinearWaves, waves);
    Deform_SetParamDouble(Settings(), kWaveLinearPhase, phase);
    Deform_SetParamInt16(Settings(), kWaveLinearMode, int16_t(Ctl_GetRadioButtonSet(this, 6) != 0 ? 1 : 0));
}

// ---- WaveCircular ----

DeformFWModalWaveCircular::DeformFWModalWaveCircular(FWDocument* document) : DeformFWModal(document, 8105) {}

void DeformFWModalWaveCircular::Fill() {
    Ctl_SetEditTextInteger(this, 3, Deform_ParamInt16(Settings(), deform_param::kWaveCircularWaves), nullptr);
}

void DeformFWModalWaveCircular::Store() {
    FWStr<255> text;
    Ctl_GetEditText(this, 3, &text);
    PStr p[256];
    Str_StringToPascal(text, p, 255);
    int16_t waves = Deform_ParamInt16(Settings(), deform_param::kWaveCircularWaves);
    if (Num_CheckText(1, p)) Num_ApplyTextToShort(p, &waves, 1);
    Deform_SetParamInt16(Settings(), deform_param::kWaveCircularWaves, waves);
}

// ---- Stretch ----

DeformFWModalStretch::DeformFWModalStretch(FWDocument* document) : DeformFWModal(document, 8106) {}

void DeformFWModalStretch::Fill() {
    Ctl_SetEditTextReal(this, 3, float(Deform_ParamDouble(Settings(), deform_param::kStretchSoftness)), nullptr);
}

void DeformFWModalStretch::Store() {
    double softness = Deform_ParamDouble(Settings(), deform_param::kStretchSoftness);
    ReadReal(this, 3, &softness, 4);
    Deform_SetParamDouble(Settings(), deform_param::kStretchSoftness, softness);
}

// The capture button stores the region box as it is now and marks the settings changed at once; the dialog
// stays open (its layout has no item 5, so the capture is the whole action).
bool DeformFWModalStretch::HandleControlHit(FWView* view) {
    if (view != nullptr && view->GetID() == 4 && record != nullptr) {
        Deform_StretchCapture(Settings(), *record->region);
        Deform_SetParamByte(Settings(), deform_param::kStretchCaptured, 1);
        record->changed = 1;
        return true;
    }
    return DeformFWModal::HandleControlHit(view);
}

// ---- Running and registration ----

int32_t Deform_RunSettingsDialog(int16_t type, DeformDialogRecord& record) {
    try {
        User_Cursor arrow(1);
        FWApp* app = FW_FindApp();
        FWDocument* document = app != nullptr ? app->GetCurrentDocument() : nullptr;
        std::unique_ptr<DeformFWModal> dialog;
        switch (type) {
            case kDeformTaper: dialog = std::make_unique<DeformFWModalTaper>(document); break;
            case kDeformBend: dialog = std::make_unique<DeformFWModalBend>(document); break;
            case kDeformBulge: dialog = std::make_unique<DeformFWModalBulge>(document); break;
            case kDeformWaveLinear: dialog = std::make_unique<DeformFWModalWaveLinear>(document); break;
            case kDeformWaveCircular: dialog = std::make_unique<DeformFWModalWaveCircular>(document); break;
            case kDeformStretch: dialog = std::make_unique<DeformFWModalStretch>(document); break;
            default: return 1;
        }
        dialog->SetUp(record);
        dialog->RunModal();
        return 0;
    } catch (...) {
        return 1;
    }
}

namespace {
void Alert(const char* text) { User_ShowError(FWStr<255>(text)); }
}  // namespace

void Deform_RegisterDialogs() {
    Deform_SetDialogRunner(Deform_RunSettingsDialog);
    Deform_SetAlert(Alert);
}
