// The colour slider: a slider whose track is a colour gradient (one component of the colour it was last
// given, varied along the width) in a sunken bevel, with a small triangular thumb under it pointing up at
// the value. The kind chooses the component; the colour pickers hand it their colour after every change.
#pragma once

#include "framework/app/FWColor.h"
#include "framework/controls/Slider.h"

#include <cstdint>
#include <cstdio>

class CSlicePainter;
class HorizontalColorSlice;

class ColorSlider : public Slider {
public:
    // The gradient each kind shows.
    enum Type : int32_t {
        kGray = 0, kRed, kGreen, kBlue, kHue, kSaturation, kValue,
        kCyan, kMagenta, kYellow, kBlack, kWhiteness, kBlackness,
    };
    static constexpr int32_t kTypeCount = 13;

    ColorSlider() = default;
    ColorSlider(FWViewWindow* window, const FWRect& rect, Type kind);
    ~ColorSlider() override;
    ColorSlider(const ColorSlider&) = delete;
    ColorSlider& operator=(const ColorSlider&) = delete;

    // Joins the window, takes the kind's painter and starting colour, then the bounds (building the
    // gradient). The range stays 0 to 100 until the owner sets it.
    virtual void Init(FWViewWindow* window, const FWRect& rect, int32_t kind);
    // A new painter with the kind's starting colour; an existing gradient is recomputed and the slider
    // invalidated. A kind outside 0-12 has no painter, and its gradient stays black.
    void SetType(int32_t kind);
    // Hands the colour to the painter and recomputes the gradient, drawing it at once when shown.
    void SetColor(FWColor32 colour);
    void UpdateSlice();

    int32_t GetType() const { return kind; }
    FWColor32 GetColor() const { return colour; }
    // The CMYK picker hands ink components to it directly; null for a kind outside 0-12.
    CSlicePainter* GetPainter() const { return painter; }
    HorizontalColorSlice* GetGradient() const { return gradient; }
    FWRect GetGradientFrame() const { return gradientFrame; }
    FWRect GetGradientImageBounds() const { return gradientImageBounds; }
    // Pixels from the left of the gradient frame to the thumb's tip; 0 for an empty range.
    int32_t ThumbOffset() const;

    FWView* Duplicate(FWPoint offset) override;
    void SetBounds(const FWRect& rect) override;
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "ColorSlider"; }
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;

    bool HitThumb(FWPoint point) override;
    float ValueFromPoint(FWPoint point) override;
    void DrawThumb(FWDrawContext& context) override;

private:
    void DrawGradient(FWDrawContext& context);

    int32_t kind = 0;
    HorizontalColorSlice* gradient = nullptr;
    CSlicePainter* painter = nullptr;
    FWColor32 colour = FWColor32::FromARGB(0xFFFFFFFF);
    FWRect gradientFrame;
    FWRect gradientImageBounds;
    int32_t drawnThumbOffset = 0;
};

// Sets the value of the ColorSlider with that ID (nothing when there is none), drawing its thumb when
// shown.
void Ctl_SetColorSlider(FWViewWindow* window, int32_t id, float value, FWDrawContext* context);
// The value of the given view, or of the view with that ID; 0.0 when it is no ColorSlider.
float Ctl_GetColorSlider(FWViewWindow* window, int32_t id, FWView* view = nullptr);
