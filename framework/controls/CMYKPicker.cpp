// The cyan, magenta, yellow and black picker.
#include "framework/controls/CMYKPicker.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWDrawContext.h"
#include "framework/controls/ColorConversions.h"
#include "framework/controls/ColorSlider.h"
#include "framework/controls/EditText.h"
#include "framework/controls/SlicePainters.h"
#include "framework/controls/StaticText.h"

#include <cmath>

namespace {

// Cyan in the low byte, black in the high one: what a CMYK slice painter takes. A typed ink beyond
// 0..100 % paints as the nearest end rather than wrapping round in its byte.
uint32_t PackInks(const float inks[4]) {
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i) {
        const double ink = inks[i] > 1.0f ? 1.0 : (inks[i] > 0.0f ? double(inks[i]) : 0.0);
        packed |= uint32_t(std::trunc(ink * 255.0)) << (8 * i);
    }
    return packed;
}

}  // namespace

CMYKPicker::CMYKPicker(FWColorPickerManager* owner) : FWColorPicker(owner) {
    id = kId;
    LoadIcon(kIconId, FW_FourCC("PICT"));
}

void CMYKPicker::GetSize(int16_t* width, int16_t* height) {
    *width = 156;
    *height = 78;
}

void CMYKPicker::GetName(FWStr<31>& name) { name = "CMYK"; }

void CMYKPicker::BuildViews(int16_t h, int16_t v) {
    static const char* const letters[4] = {"C", "M", "Y", "K"};
    static const ColorSlider::Type kinds[4] = {ColorSlider::kCyan, ColorSlider::kMagenta, ColorSlider::kYellow,
                                               ColorSlider::kBlack};
    FWAppWindow* host = GetWindow();
    for (int row = 0; row < 4; ++row) {
        const int16_t y = int16_t(v + 20 * row);
        FWStr<31> letter(letters[row]);
        AddView(new StaticText(host, FWRect(h, y, int16_t(h + 6), int16_t(y + 13)), &letter, 0));
        auto* slider = new ColorSlider(host, FWRect(int16_t(h + 6), y, int16_t(h + 116), int16_t(y + 18)), kinds[row]);
        slider->SetRange(0.0f, 1.0f, 0.0f, 0);
        AddView(slider);
        sliders[row] = slider;
        painters[row] = dynamic_cast<CCMYKSlicePainter*>(slider->GetPainter());
        FWStr<31> empty;
        auto* text = new EditText(host, FWRect(int16_t(h + 116), y, int16_t(h + 156), int16_t(y + 13)), &empty);
        AddView(text);
        texts[row] = text;
    }
}

void CMYKPicker::ForgetControls() {
    for (int row = 0; row < 4; ++row) {
        sliders[row] = nullptr;
        painters[row] = nullptr;
        texts[row] = nullptr;
    }
}

void CMYKPicker::ShowComponent(int row) {
    EditText* text = texts[row];
    if (!text) return;
    FWStr<31> shown;
    shown.SetReal(double(inks[row]) * 100.0, 0, 1);
    text->SetText(shown);
    if (text->IsShown()) {
        FWDrawContext context(GetWindow());
        text->Draw(context);
    }
}

void CMYKPicker::SetColor(const ColorARGB& newColour) {
    colour = newColour;
    FW_RGBToCMYK(colour.red, colour.green, colour.blue, &inks[0], &inks[1], &inks[2], &inks[3]);
    const uint32_t packed = PackInks(inks);
    for (int row = 0; row < 4; ++row) {
        if (!sliders[row]) continue;
        sliders[row]->SetValue(inks[row]);
        if (painters[row]) painters[row]->SetCMYK(packed);
        sliders[row]->UpdateSlice();
        ShowComponent(row);
    }
}

void CMYKPicker::ApplyInks() {
    FW_CMYKToRGB(inks[0], inks[1], inks[2], inks[3], &colour.red, &colour.green, &colour.blue);
    const uint32_t packed = PackInks(inks);
    for (int row = 0; row < 4; ++row) {
        if (!sliders[row]) continue;
        if (painters[row]) painters[row]->SetCMYK(packed);
        sliders[row]->UpdateSlice();
    }
}

bool CMYKPicker::HandleControlTracking(FWView* control, const FWEvent& event) {
    for (int row = 0; row < 4; ++row) {
        if (!sliders[row] || control != sliders[row]) continue;
        inks[row] = sliders[row]->GetValue();
        ShowComponent(row);
        break;
    }
    ApplyInks();
    int32_t code = event.message;
    NotifyChange(colour, &code);
    return true;
}

bool CMYKPicker::HandleControlHit(FWView* control) {
    for (int row = 0; row < 4; ++row) {
        if (!texts[row] || control != texts[row]) continue;
        inks[row] = float(texts[row]->GetReal() * double(0.01f));
        sliders[row]->SetValue(inks[row]);
        break;
    }
    ApplyInks();
    int32_t code = kPickerTrackStart;
    NotifyChange(colour, &code);
    return true;
}
