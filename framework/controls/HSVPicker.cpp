// The hue, saturation and value picker.
#include "framework/controls/HSVPicker.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWDrawContext.h"
#include "framework/controls/ColorConversions.h"
#include "framework/controls/ColorSlider.h"
#include "framework/controls/EditText.h"
#include "framework/controls/StaticText.h"

HSVPicker::HSVPicker(FWColorPickerManager* owner) : FWColorPicker(owner) {
    id = kId;
    LoadIcon(kIconId, FW_FourCC("PICT"));
}

void HSVPicker::GetSize(int16_t* width, int16_t* height) {
    *width = 156;
    *height = 58;
}

void HSVPicker::GetName(FWStr<31>& name) { name = "HSV"; }

void HSVPicker::BuildViews(int16_t h, int16_t v) {
    static const char* const letters[3] = {"H", "S", "V"};
    static const ColorSlider::Type kinds[3] = {ColorSlider::kHue, ColorSlider::kSaturation, ColorSlider::kValue};
    static const float maxima[3] = {360.0f, 1.0f, 1.0f};
    ColorSlider** sliders[3] = {&hueSlider, &saturationSlider, &valueSlider};
    EditText** texts[3] = {&hueText, &saturationText, &valueText};
    FWAppWindow* host = GetWindow();
    for (int row = 0; row < 3; ++row) {
        const int16_t y = int16_t(v + 20 * row);
        FWStr<31> letter(letters[row]);
        AddView(new StaticText(host, FWRect(h, y, int16_t(h + 6), int16_t(y + 13)), &letter, 0));
        auto* slider = new ColorSlider(host, FWRect(int16_t(h + 6), y, int16_t(h + 116), int16_t(y + 18)), kinds[row]);
        slider->SetRange(0.0f, maxima[row], 0.0f, 0);
        AddView(slider);
        *sliders[row] = slider;
        FWStr<31> empty;
        auto* text = new EditText(host, FWRect(int16_t(h + 116), y, int16_t(h + 156), int16_t(y + 13)), &empty);
        AddView(text);
        *texts[row] = text;
    }
}

void HSVPicker::ForgetControls() {
    hueSlider = saturationSlider = valueSlider = nullptr;
    hueText = saturationText = valueText = nullptr;
}

void HSVPicker::ShowNumber(EditText* text, double number) {
    if (!text) return;
    FWStr<31> shown;
    shown.SetReal(number, 0, 1);
    text->SetText(shown);
    if (text->IsShown()) {
        FWDrawContext context(GetWindow());
        text->Draw(context);
    }
}

void HSVPicker::ColourTheGradients() {
    const FWColor32 c32 = FW_ColorARGBToColor32(colour);
    if (saturationSlider) saturationSlider->SetColor(c32);
    if (valueSlider) valueSlider->SetColor(c32);
}

void HSVPicker::SetColor(const ColorARGB& newColour) {
    colour = newColour;
    if (!IsInstalled()) return;
    float h = 0, s = 0, v = 0;
    FW_RGBToHSV(colour.red, colour.green, colour.blue, &h, &s, &v);
    hueSlider->SetValue(h);
    ShowNumber(hueText, h);
    saturationSlider->SetValue(s);
    saturationSlider->SetColor(FW_ColorARGBToColor32(colour));
    ShowNumber(saturationText, double(s) * 100.0);
    valueSlider->SetValue(v);
    valueSlider->SetColor(FW_ColorARGBToColor32(colour));
    ShowNumber(valueText, double(v) * 100.0);
}

bool HSVPicker::HandleControlTracking(FWView* control, const FWEvent& event) {
    if (!IsInstalled()) return false;
    const float h = hueSlider->GetValue(), s = saturationSlider->GetValue(), v = valueSlider->GetValue();
    FW_HSVToRGB(h, s, v, &colour.red, &colour.green, &colour.blue);
    if (control == hueSlider) ShowNumber(hueText, h);
    else if (control == saturationSlider) ShowNumber(saturationText, double(s) * 100.0);
    else if (control == valueSlider) ShowNumber(valueText, double(v) * 100.0);
    ColourTheGradients();
    int32_t code = event.message;
    NotifyChange(colour, &code);
    return true;
}

bool HSVPicker::HandleControlHit(FWView*) {
    if (!IsInstalled()) return false;
    const float h = float(hueText->GetReal());
    const float s = float(saturationText->GetReal() * 0.01);
    const float v = float(valueText->GetReal() * 0.01);
    FW_HSVToRGB(h, s, v, &colour.red, &colour.green, &colour.blue);
    hueSlider->SetValue(h);
    saturationSlider->SetValue(s);
    valueSlider->SetValue(v);
    ColourTheGradients();
    int32_t code = kPickerTrackStart;  // an edited text reports as code 0
    NotifyChange(colour, &code);
    return true;
}
