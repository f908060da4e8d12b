// The mixer picker: one field of colours (hue across, lightness down, a grey ramp along the bottom)
// picked by pressing and dragging in it.
#pragma once

#include "framework/app/FWView.h"
#include "framework/controls/FWColorPicker.h"
#include "framework/controls/SlicePainters.h"

class ColorSlice;
class MixerPicker;

// The field control; its slice is rebuilt whenever its bounds change.
class ColorMixer : public FWView {
public:
    ColorMixer(FWViewWindow* window, MixerPicker* picker);
    ~ColorMixer() override;
    ColorMixer(const ColorMixer&) = delete;
    ColorMixer& operator=(const ColorMixer&) = delete;

    void SetBounds(const FWRect& rect) override;
    void Draw(FWDrawContext& context) override;
    // A press inside the field picks its colour (code 0), each move to a new point picks again (code 1,
    // pinned to the field's nearest edge), and the release repeats the last colour (code 2). A press on
    // the bevel picks nothing.
    bool MouseDown(const FWEvent& event) override;
    ColorSlice* GetSlice() const { return slice; }

private:
    FWColor32 ColourUnder(FWPoint point, const FWRect& field);

    MixerPicker* picker;
    ColorSlice* slice = nullptr;
    CHueLightnessGrayPainter painter;
};

class MixerPicker : public FWColorPicker {
public:
    static constexpr int32_t kId = 50;
    static constexpr int32_t kIconId = 903;

    explicit MixerPicker(FWColorPickerManager* manager);

    // Only stored: the field does not change with the colour.
    void SetColor(const ColorARGB& colour) override;
    void GetSize(int16_t* width, int16_t* height) override;
    void GetName(FWStr<31>& name) override;
    void BuildViews(int16_t h, int16_t v) override;
    // Red, green and blue from the bytes, alpha kept, reported with the code.
    void PickColor(FWColor32 colour, int32_t* code);

    const ColorARGB& GetColor() const { return colour; }
    ColorMixer* Mixer() const { return mixer; }

protected:
    void ForgetControls() override { mixer = nullptr; }

private:
    ColorARGB colour;
    ColorMixer* mixer = nullptr;
};
