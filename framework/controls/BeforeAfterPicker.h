// The picker that shows the current colour beside the colour the dialog started with; a click on the
// starting colour takes it back everywhere. It has no icon and no name.
#pragma once

#include "framework/app/FWView.h"
#include "framework/controls/FWColorPicker.h"

class BeforeAfterPicker : public FWColorPicker {
public:
    static constexpr int32_t kId = 20;

    // One of the two squares: index 0 the current colour, 1 the starting colour.
    class ColorSquare : public FWView {
    public:
        explicit ColorSquare(FWViewWindow* window);
        void Init(const FWRect& rect, BeforeAfterPicker* owner, uint8_t squareIndex);
        // Stores the colour and fills it in at once when the square is shown.
        void SetColor(FWColor32 colour, FWDrawContext& context);
        // The bounds inset by 2 on every side, filled with the colour.
        void FillColor(FWDrawContext& context);
        void Draw(FWDrawContext& context) override;
        bool MouseDown(const FWEvent& event) override;
        FWColor32 GetColor() const { return colour; }

    private:
        FWColor32 colour;
        BeforeAfterPicker* picker = nullptr;
        uint8_t index = 0;
    };

    explicit BeforeAfterPicker(FWColorPickerManager* manager);

    // Both squares: the dialog's starting colour.
    void SetColor(const ColorARGB& colour) override;
    // Only the current square: a change made elsewhere.
    void UpdateColor(const ColorARGB& colour) override;
    void GetSize(int16_t* width, int16_t* height) override;
    void BuildViews(int16_t h, int16_t v) override;

    ColorSquare* CurrentSquare() const { return current; }
    ColorSquare* StartingSquare() const { return starting; }

protected:
    void ForgetControls() override;

private:
    ColorSquare* current = nullptr;
    ColorSquare* starting = nullptr;
};
