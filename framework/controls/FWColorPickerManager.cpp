// The colour pickers' hub: creation on first use, the current colour, and fanning changes out.
#include "framework/controls/FWColorPickerManager.h"

#include "framework/controls/ARGBPicker.h"
#include "framework/controls/BeforeAfterPicker.h"
#include "framework/controls/CMYKPicker.h"
#include "framework/controls/FWColorPicker.h"
#include "framework/controls/HSVPicker.h"
#include "framework/controls/MixerPicker.h"

FWColorPickerManager::~FWColorPickerManager() {
    for (FWColorPicker* picker : pickers) delete picker;
}

// Display order: before/after, ARGB, HSV, CMYK, mixer, swatches. Only the pickers written so far are
// made; the others join here in their places.
void FWColorPickerManager::CreatePickers(std::vector<FWColorPicker*>& into) {
    into.push_back(new BeforeAfterPicker(this));
    into.push_back(new ARGBPicker(this));
    into.push_back(new HSVPicker(this));
    into.push_back(new CMYKPicker(this));
    into.push_back(new MixerPicker(this));
}

const std::vector<FWColorPicker*>& FWColorPickerManager::GetPickers() {
    if (pickers.empty()) CreatePickers(pickers);
    return pickers;
}

FWColorPicker* FWColorPickerManager::FindPicker(int32_t id) const {
    for (FWColorPicker* picker : pickers)
        if (picker->GetId() == id) return picker;
    return nullptr;
}

void FWColorPickerManager::SetColor(const ColorARGB& newColour) {
    colour = newColour;
    for (FWColorPicker* picker : pickers)
        if (picker->IsInstalled()) picker->SetColor(colour);
}

void FWColorPickerManager::ReportChange(FWColorPicker* from, const ColorARGB& newColour, int32_t*) {
    colour = newColour;
    for (FWColorPicker* picker : pickers)
        if (picker != from && picker->IsInstalled()) picker->UpdateColor(colour);
}
