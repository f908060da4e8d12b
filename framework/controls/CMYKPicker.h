// The picker that shows the colour as cyan, magenta, yellow and black in per cent, each row's gradient
// painted with the other three inks fixed. Alpha is carried along.
#pragma once

#include "framework/controls/FWColorPicker.h"

class CCMYKSlicePainter;
class ColorSlider;
class EditText;

class CMYKPicker : public FWColorPicker {
public:
    static constexpr int32_t kId = 30;
    static constexpr int32_t kIconId = 902;

    explicit CMYKPicker(FWColorPickerManager* manager);

    void SetColor(const ColorARGB& colour) override;
    void GetSize(int16_t* width, int16_t* height) override;
    void GetName(FWStr<31>& name) override;
    void BuildViews(int16_t h, int16_t v) override;
    bool HandleControlTracking(FWView* control, const FWEvent& event) override;
    // A typed component (per cent, not clamped) moves its slider; the colour follows with code 0.
    bool HandleControlHit(FWView* control) override;

    const ColorARGB& GetColor() const { return colour; }
    // 0 cyan, 1 magenta, 2 yellow, 3 black.
    float Component(int row) const { return inks[row]; }
    ColorSlider* Slider(int row) const { return sliders[row]; }
    EditText* Text(int row) const { return texts[row]; }

protected:
    void ForgetControls() override;

private:
    void ShowComponent(int row);
    // The colour from the four inks, then every gradient repainted with them.
    void ApplyInks();

    ColorARGB colour;
    float inks[4] = {};
    ColorSlider* sliders[4] = {};
    CCMYKSlicePainter* painters[4] = {};  // owned by the sliders
    EditText* texts[4] = {};
};
