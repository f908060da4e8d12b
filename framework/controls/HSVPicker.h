// The picker that shows the colour as hue (degrees), saturation and value (per cent): a row of label,
// colour slider and edit text for each.
#pragma once

#include "framework/controls/FWColorPicker.h"

class ColorSlider;
class EditText;

class HSVPicker : public FWColorPicker {
public:
    static constexpr int32_t kId = 40;
    static constexpr int32_t kIconId = 901;

    explicit HSVPicker(FWColorPickerManager* manager);

    // Shows the colour in the sliders and texts (when installed); alpha is carried along.
    void SetColor(const ColorARGB& colour) override;
    void GetSize(int16_t* width, int16_t* height) override;
    void GetName(FWStr<31>& name) override;
    void BuildViews(int16_t h, int16_t v) override;
    // A slider drag: the colour from the three slider values; only the dragged row's text is renewed.
    bool HandleControlTracking(FWView* control, const FWEvent& event) override;
    // A finished edit or a released slider: the colour from the three texts, which are not clamped
    // (a typed saturation of 150 converts as 1.5; the slider stops at its end).
    bool HandleControlHit(FWView* control) override;

    const ColorARGB& GetColor() const { return colour; }
    ColorSlider* HueSlider() const { return hueSlider; }
    ColorSlider* SaturationSlider() const { return saturationSlider; }
    ColorSlider* ValueSlider() const { return valueSlider; }
    EditText* HueText() const { return hueText; }
    EditText* SaturationText() const { return saturationText; }
    EditText* ValueText() const { return valueText; }

protected:
    void ForgetControls() override;

private:
    void ShowNumber(EditText* text, double number);
    void ColourTheGradients();

    ColorARGB colour;
    ColorSlider* hueSlider = nullptr;
    EditText* hueText = nullptr;
    ColorSlider* saturationSlider = nullptr;
    EditText* saturationText = nullptr;
    ColorSlider* valueSlider = nullptr;
    EditText* valueText = nullptr;
};
