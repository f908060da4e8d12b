// The alpha, red, green and blue picker.
#include "framework/controls/ARGBPicker.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWDrawContext.h"
#include "framework/controls/ColorSlider.h"
#include "framework/controls/EditText.h"
#include "framework/controls/FWColorPickerManager.h"
#include "framework/controls/RadioButtonSet.h"
#include "framework/controls/StaticText.h"

#include <cmath>

ARGBPicker::ARGBPicker(FWColorPickerManager* owner) : FWColorPicker(owner) {
    id = kId;
    LoadIcon(kIconId, FW_FourCC("PICT"));
}

void ARGBPicker::GetSize(int16_t* width, int16_t* height) {
    *width = 153;
    *height = manager && manager->IsAlphaShown() ? 78 : 58;
}

void ARGBPicker::GetName(FWStr<31>& name) { name = "RGB"; }

float& ARGBPicker::Channel(int row) {
    switch (row) {
    case 0: return colour.alpha;
    case 1: return colour.red;
    case 2: return colour.green;
    default: return colour.blue;
    }
}

void ARGBPicker::BuildViews(int16_t h, int16_t v) {
    static const char* const letters[4] = {"A", "R", "G", "B"};
    static const ColorSlider::Type kinds[4] = {ColorSlider::kGray, ColorSlider::kRed, ColorSlider::kGreen,
                                               ColorSlider::kBlue};
    FWAppWindow* host = GetWindow();
    int16_t y = v;
    for (int row = manager && manager->IsAlphaShown() ? 0 : 1; row < 4; ++row, y = int16_t(y + 20)) {
        FWStr<31> letter(letters[row]);
        AddView(new StaticText(host, FWRect(h, y, int16_t(h + 6), int16_t(y + 13)), &letter, 0));
        auto* slider = new ColorSlider(host, FWRect(int16_t(h + 6), y, int16_t(h + 116), int16_t(y + 18)), kinds[row]);
        slider->SetRange(0.0f, 1.0f, 0.0f, 0);
        AddView(slider);
        sliders[row] = slider;
        FWStr<31> empty;
        auto* text = new EditText(host, FWRect(int16_t(h + 116), y, int16_t(h + 153), int16_t(y + 13)), &empty);
        AddView(text);
        texts[row] = text;
    }
    // The radio set stands on the handle's row, right of the picker's name.
    const int16_t iconWidth = icon ? int16_t(icon->Width()) : int16_t(0);
    FWStr<31> labels[2] = {"Percent", "Byte"};
    modeSet = new RadioButtonSet(host, FWPoint(int16_t(h + iconWidth + 48), int16_t(v - 30)), 2, labels);
    AddView(modeSet);
    modeSet->SetSelected(percent ? 0 : 1);
}

void ARGBPicker::ForgetControls() {
    for (int row = 0; row < 4; ++row) {
        sliders[row] = nullptr;
        texts[row] = nullptr;
    }
    modeSet = nullptr;
}

void ARGBPicker::Uninstall(FWAppWindow* host) {
    percent = IsPercentMode();
    FWColorPicker::Uninstall(host);
}

bool ARGBPicker::IsPercentMode() const { return modeSet ? modeSet->GetSelected() == 0 : percent; }

void ARGBPicker::SetPercentMode(bool inPercent) {
    if (!modeSet) {
        percent = inPercent;
        return;
    }
    modeSet->SetSelected(inPercent ? 0 : 1);
    for (FWView* view : views) view->Invalidate();
}

// Per cent with one decimal ("50.0"), or the truncated byte ("127").
void ARGBPicker::ShowChannel(int row) {
    EditText* text = texts[row];
    if (!text) return;
    FWStr<31> shown;
    const double c = Channel(row);
    if (IsPercentMode()) shown.SetReal(c * 100.0, 0, 1);
    else shown.SetInteger(int32_t(std::trunc(c * 255.0)));
    text->SetText(shown);
    if (text->IsShown()) {
        FWDrawContext context(GetWindow());
        text->Draw(context);
    }
}

void ARGBPicker::GiveSlidersColour(int exceptRow) {
    const FWColor32 c32 = FW_ColorARGBToColor32(colour);
    for (int row = 1; row < 4; ++row)
        if (row != exceptRow && sliders[row]) sliders[row]->SetColor(c32);
}

void ARGBPicker::SetColor(const ColorARGB& newColour) {
    colour = newColour;
    const FWColor32 c32 = FW_ColorARGBToColor32(colour);
    for (int row = 0; row < 4; ++row) {
        if (!sliders[row]) continue;
        sliders[row]->SetValue(Channel(row));
        if (row > 0) sliders[row]->SetColor(c32);
        ShowChannel(row);
    }
}

bool ARGBPicker::HandleControlTracking(FWView* control, const FWEvent& event) {
    for (int row = 0; row < 4; ++row) {
        if (!sliders[row] || control != sliders[row]) continue;
        Channel(row) = sliders[row]->GetValue();
        ShowChannel(row);
        if (row > 0) GiveSlidersColour(row);  // the dragged slider keeps its own gradient
        break;
    }
    int32_t code = event.message;
    NotifyChange(colour, &code);
    return true;
}

bool ARGBPicker::HandleControlHit(FWView* control) {
    const double factor = IsPercentMode() ? double(0.01f) : 1.0 / 255.0;
    if (control && control == modeSet) {
        for (int row = 0; row < 4; ++row) ShowChannel(row);
    } else {
        for (int row = 0; row < 4; ++row) {
            if (!texts[row] || control != texts[row]) continue;
            Channel(row) = float(texts[row]->GetReal() * factor);
            sliders[row]->SetValue(Channel(row));
            if (row > 0) GiveSlidersColour(0);
            if (sliders[row]->IsShown()) {
                FWDrawContext context(GetWindow());
                sliders[row]->Draw(context);
            }
            break;
        }
    }
    int32_t code = kPickerTrackStart;
    NotifyChange(colour, &code);
    return true;
}
