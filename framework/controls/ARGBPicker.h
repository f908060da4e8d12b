// The picker that shows the colour as red, green and blue (and alpha when the manager shows alpha):
// a row of label, colour slider and edit text per channel, and a radio set choosing whether the texts
// read as per cent (one decimal) or as bytes.
#pragma once

#include "framework/controls/FWColorPicker.h"

class ColorSlider;
class EditText;
class RadioButtonSet;

class ARGBPicker : public FWColorPicker {
public:
    static constexpr int32_t kId = 10;
    static constexpr int32_t kIconId = 900;

    explicit ARGBPicker(FWColorPickerManager* manager);

    void SetColor(const ColorARGB& colour) override;
    // 153 wide; 78 high with the alpha row, else 58.
    void GetSize(int16_t* width, int16_t* height) override;
    void GetName(FWStr<31>& name) override;
    void BuildViews(int16_t h, int16_t v) override;
    bool HandleControlTracking(FWView* control, const FWEvent& event) override;
    // Keeps the radio set's last choice as the mode, so a hidden picker answers what the user chose.
    void Uninstall(FWAppWindow* window) override;
    // A typed value (per cent or byte, not clamped) or a switch of the radio set (texts reformatted,
    // colour kept); both report the colour with code 0.
    bool HandleControlHit(FWView* control) override;

    // The radio set's choice while it exists, else the mode stored for the next time it is built.
    bool IsPercentMode() const;
    void SetPercentMode(bool percent);

    const ColorARGB& GetColor() const { return colour; }
    // Row 0 alpha (null without the alpha row), 1 red, 2 green, 3 blue.
    ColorSlider* Slider(int row) const { return sliders[row]; }
    EditText* Text(int row) const { return texts[row]; }
    RadioButtonSet* ModeSet() const { return modeSet; }

protected:
    void ForgetControls() override;

private:
    float& Channel(int row);
    void ShowChannel(int row);
    void GiveSlidersColour(int exceptRow);

    ColorARGB colour;
    ColorSlider* sliders[4] = {};
    EditText* texts[4] = {};
    RadioButtonSet* modeSet = nullptr;
    bool percent = true;
};
